#!/usr/bin/env bash
# Installs the Debian packages the browser build needs (only missing ones);
# with "test", also what its tests need. Node.js is taken from PATH if there.
set -euo pipefail
pkgs=(emscripten python3 python3-fonttools python3-pil fonts-nanum cmake make)
[ "${1:-}" = "test" ] && pkgs+=(chromium)
command -v node >/dev/null && command -v npm >/dev/null || pkgs+=(nodejs npm)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing Debian packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
