#!/usr/bin/env bash
# Tests of the browser build: the Node runner against the native one, and the
# served page in headless Chromium. Usage: scripts/web-test.sh [WEB_BUILD] [NATIVE_BUILD]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
web="$(cd "${1:-build-web}" && pwd)"
native="$(cd "${2:-build}" && pwd)"
bash scripts/web-install-deps.sh test
# Playwright drives Debian's Chromium; it never downloads a browser.
pw="$web/node"
if [ ! -f "$pw/node_modules/playwright-core/package.json" ]; then
  echo "web-test: installing playwright-core"
  mkdir -p "$pw"
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --silent --prefix "$pw" --no-save --no-package-lock \
    --no-audit --no-fund playwright-core@1.64.1 >/dev/null
fi
export ZORBO_WEB_BUILD="$web" ZORBO_NATIVE_BUILD="$native" ZORBO_PLAYWRIGHT="$pw/node_modules/playwright-core"
export ZORBO_CHROMIUM="${ZORBO_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
exec node --test --test-concurrency=1 web/tests/
