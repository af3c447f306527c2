#!/usr/bin/env bash
# Tests of the browser build: the Node runner against the native one, and the
# served page in headless Chromium. Usage: scripts/web-test.sh [WEB_BUILD] [NATIVE_BUILD]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
WEB="$(cd "${1:-build-web}" && pwd)"
export ZORBO_NATIVE_BUILD="$(cd "${2:-build}" && pwd)"
source scripts/web-browser-env.sh
exec node --test --test-concurrency=1 web/tests/
