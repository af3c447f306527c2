# Sourced by the browser build's tests and benchmark with WEB set to the web
# build folder: installs Chromium, playwright-core (which drives it and never
# downloads a browser of its own) and the npm pieces below where missing, and
# exports where they are.
bash "$(dirname "${BASH_SOURCE[0]}")/web-install-deps.sh" test
# Also the tests' QR reader (jsqr) and PNG decoder (pngjs), and ws: Node has
# no WebSocket of its own, and the Node runner's online match (web/node_ws.js
# looks here) and the tests' stand-in relay take npm's. One install for all:
# npm drops what an install does not name.
pw="$WEB/node"
node_pkgs=(playwright-core@1.64.1 jsqr@1.4.0 pngjs@7.0.0 ws@8.23.4)
for p in "${node_pkgs[@]}"; do
  if [ ! -f "$pw/node_modules/${p%@*}/package.json" ]; then
    echo "web: installing ${node_pkgs[*]}"
    mkdir -p "$pw"
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --silent --prefix "$pw" --no-save --no-package-lock \
      --no-audit --no-fund "${node_pkgs[@]}" >/dev/null
    break
  fi
done
export ZORBO_WEB_BUILD="$WEB" ZORBO_PLAYWRIGHT="$pw/node_modules/playwright-core" ZORBO_NODE_MODULES="$pw/node_modules"
export ZORBO_WS="$pw/node_modules/ws"
export ZORBO_CHROMIUM="${ZORBO_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
