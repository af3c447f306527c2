#!/usr/bin/env bash
# Installs the Debian packages a build needs, only those that are missing:
#   install-deps.sh             what building and running the game needs
#   install-deps.sh --tests     that and the test libraries and tools
#   install-deps.sh --package   that and what `cpack -G DEB` needs
# Other builds name their own packages: install-deps.sh PACKAGE...
set -euo pipefail
pkgs=(cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
      libsdl2-mixer-dev libsqlite3-dev libsodium-dev libqrencode-dev libboost-dev fonts-nanum)
test_pkgs=(libgtest-dev libgmock-dev googletest libbenchmark-dev libzbar-dev lintian dpkg-dev file)
package_pkgs=(dpkg-dev file)
case "${1:-}" in
  "") ;;
  --tests) pkgs+=("${test_pkgs[@]}") ;;
  --package) pkgs+=("${package_pkgs[@]}") ;;
  -*) echo "install-deps.sh: unknown option $1 (--tests, --package or package names)" >&2; exit 2 ;;
  *) pkgs=("$@") ;;
esac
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
