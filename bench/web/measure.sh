#!/usr/bin/env bash
# Builds the page and measures first-visit bytes and match frame rate in
# headless Chromium (see measure.mjs). Usage: bench/web/measure.sh [WEB_BUILD]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
bash scripts/web-build.sh "${1:-build-web}" >/dev/null 2>&1
WEB="$(cd "${1:-build-web}" && pwd)"
source scripts/web-browser-env.sh
exec node bench/web/measure.mjs
