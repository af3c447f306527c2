# Sourced by the browser build's tests and benchmark with WEB set to the web
# build folder: installs Chromium and playwright-core (which drives it and
# never downloads a browser of its own) where missing, and exports where they are.
bash "$(dirname "${BASH_SOURCE[0]}")/web-install-deps.sh" test
pw="$WEB/node"
if [ ! -f "$pw/node_modules/playwright-core/package.json" ]; then
  echo "web: installing playwright-core"
  mkdir -p "$pw"
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --silent --prefix "$pw" --no-save --no-package-lock \
    --no-audit --no-fund playwright-core@1.64.1 >/dev/null
fi
export ZORBO_WEB_BUILD="$WEB" ZORBO_PLAYWRIGHT="$pw/node_modules/playwright-core"
export ZORBO_CHROMIUM="${ZORBO_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
