#!/bin/sh
# make_icons.sh [ICON.svg] : the game's icon (tools/gen_ui.py's app_icon) in
# the desktop icon theme's sizes, packaging/icons/NxN.png. Without an SVG it
# writes the interface art into a scratch folder first to get one.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$(dirname "$here")/packaging/icons"
svg=${1:-}
scratch=""
if [ -z "$svg" ]; then
  scratch=$(mktemp -d /tmp/zorbo_icons.XXXXXX)
  (cd "$here" && SOURCE_DATE_EPOCH=0 PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 gen_ui.py "$scratch")
  svg="$scratch/ui/icon.svg"
fi
mkdir -p "$out"
rm -f "$out"/*.png
for n in 16 22 24 32 48 64 128 256 512; do
  o="$out/${n}x${n}.png"
  rsvg-convert -w "$n" -h "$n" "$svg" -o "$o.tmp.png"
  if pngquant --quality 80-100 --speed 1 --strip --force --skip-if-larger --output "$o" -- "$o.tmp.png" 2>/dev/null; then
    rm -f "$o.tmp.png"
  else
    convert "$o.tmp.png" -strip "$o"; rm -f "$o.tmp.png"
  fi
done
[ -n "$scratch" ] && rm -rf "$scratch"
echo "icons in $out"
