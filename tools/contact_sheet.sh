#!/bin/sh
# Makes docs/contact_sheet.png: every picture under assets/ with its name, for review.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
cd "$root/assets"
tmp=$(mktemp -d /tmp/zorbo_sheet.XXXXXX)
font=/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf
common="-font $font -pointsize 11 -background #8a929e -fill #101418 -geometry 150x150+6+6"

# robots: one skin per row
args=""
for d in $(/usr/bin/python3 -c "import sys; sys.path.insert(0, '$here'); import gen_robots; print(' '.join(gen_robots.IDS))"); do
  for p in body dead arm cable hand preview siren_on siren_off; do
    f=robots/$d/$p.png
    if [ -f "$f" ]; then args="$args -label ${d}/${p} $f"; else args="$args null:"; fi
  done
done
# shellcheck disable=SC2086
montage $common $args -tile 8x "$tmp/robots.png"

args=""
for f in $(find fx arena buffs minions ui -name '*.png' | sort); do
  args="$args -label ${f%.png} $f"
done
# shellcheck disable=SC2086
montage $common $args -tile 8x "$tmp/rest.png"

convert -font $font -background '#20262e' -fill white -pointsize 28 \
  label:"Zorbo asset contact sheet — robots (body, dead, arm, cable, hand, preview, sirens)" "$tmp/h1.png"
convert -font $font -background '#20262e' -fill white -pointsize 28 \
  label:"Effects, arena, buffs, minions, interface" "$tmp/h2.png"
convert "$tmp/h1.png" "$tmp/robots.png" "$tmp/h2.png" "$tmp/rest.png" -background '#20262e' -gravity center \
  -append -strip "$tmp/sheet.png"
mkdir -p "$root/docs"
pngquant --quality 60-90 --speed 1 --strip --force --output "$root/docs/contact_sheet.png" -- "$tmp/sheet.png" ||
  cp "$tmp/sheet.png" "$root/docs/contact_sheet.png"
rm -rf "$tmp"
echo "contact sheet: docs/contact_sheet.png"
