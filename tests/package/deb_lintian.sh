#!/usr/bin/env bash
# Packs this build folder as `make deb` does, into a scratch folder, and holds
# the package to lintian (no error, no warning) and to what it must carry: the
# game and nothing else that runs, its manual page, copyright file and
# changelog, and font links that stay inside the package's tree.
# Usage: deb_lintian.sh CPACK BUILD_DIR. Exit 77 (skipped) without the tools.
set -euo pipefail
cpack=$1 build=$2
for tool in "$cpack" lintian dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
scratch=$(mktemp -d /tmp/zorbo_deb.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"; echo "FAIL: cpack"; exit 1
fi
debs=("$scratch"/zorbo_*.deb)
[ -f "${debs[0]}" ] || { cat "$scratch/cpack.log"; echo "FAIL: no zorbo_*.deb"; exit 1; }
deb=${debs[0]}

fail=0
# lintian complains about being run as root; that line is not about the package.
if ! lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1; then
  fail=1
fi
grep -v '^running with root privileges' "$scratch/lintian.log" || true
[ $fail -eq 0 ] || echo "FAIL: lintian reports errors or warnings"

dpkg-deb -c "$deb" >"$scratch/contents"
# Only the game runs from this package (other programs of the tree have their own).
programs=$(awk '$1 ~ /^-..x/ {print $6}' "$scratch/contents")
if [ "$programs" != "./usr/games/zorbo" ]; then
  echo "FAIL: the programs in the package are:"; echo "$programs"; fail=1
fi
for f in ./usr/share/man/man6/zorbo.6.gz ./usr/share/doc/zorbo/copyright ./usr/share/doc/zorbo/changelog.gz; do
  awk -v f="$f" '$6 == f && $1 ~ /^-/ {found=1} END {exit !found}' "$scratch/contents" ||
    { echo "FAIL: $f is missing"; fail=1; }
done
while read -r link target; do
  case $target in
    /*) echo "FAIL: absolute link $link -> $target"; fail=1; continue ;;
  esac
  # The target, seen from the link's folder, is the system font.
  resolved=$(realpath -m "/$(dirname "${link#./}")/$target")
  [ -f "$resolved" ] || { echo "FAIL: $link -> $target: no $resolved"; fail=1; }
done < <(awk '$1 ~ /^l/ {print $6, $8}' "$scratch/contents")
# The QR code's library, which the game links, comes as a dependency.
depends=$(dpkg-deb -f "$deb" Depends)
[[ ", $depends" == *", libqrencode4 "* ]] || { echo "FAIL: the package does not depend on libqrencode4: $depends"; fail=1; }

[ $fail -eq 0 ] && echo "package $(basename "$deb"): lintian clean, contents as expected"
exit $fail
