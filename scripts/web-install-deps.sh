#!/usr/bin/env bash
# The Debian packages the browser build needs (only missing ones are
# installed); with "test", also what its tests need. Node.js is taken from
# PATH if there.
set -euo pipefail
pkgs=(emscripten python3 python3-fonttools python3-pil fonts-nanum zopfli cmake make)
[ "${1:-}" = "test" ] && pkgs+=(chromium)
command -v node >/dev/null && command -v npm >/dev/null || pkgs+=(nodejs npm)
exec bash "$(dirname "$0")/install-deps.sh" "${pkgs[@]}"
