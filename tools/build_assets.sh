#!/bin/sh
# Rebuilds every file under assets/ from the generator scripts in tools/.
# Needs: python3, rsvg-convert (librsvg2-bin), ImageMagick, pngquant, sox,
# espeak-ng, oggenc (vorbis-tools), fonts-nanum. Output is deterministic.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
assets="$root/assets"
work=${ZORBO_ASSET_WORK:-$(mktemp -d /tmp/zorbo_assets.XXXXXX)}
mkdir -p "$work/svg" "$assets"
export SOURCE_DATE_EPOCH=0 PYTHONDONTWRITEBYTECODE=1
cd "$here"

echo "== pictures"
/usr/bin/python3 gen_robots.py "$work/svg"
/usr/bin/python3 gen_art.py "$work/svg"
/usr/bin/python3 gen_ui.py "$work/svg"
for d in robots fx arena buffs minions ui; do rm -rf "$assets/$d"; done
"$here/render.sh" "$work/svg" "$assets"
"$here/make_icons.sh" "$work/svg/ui/icon.svg"

echo "== sounds"
rm -rf "$assets/sounds"
/usr/bin/python3 gen_sounds.py "$work/snd" "$assets/sounds"
echo "== announcer"
/usr/bin/python3 gen_voices.py "$work/voice" "$assets/sounds/voice"

echo "== manifest"
/usr/bin/python3 make_manifest.py "$assets" > "$assets/manifest.txt"
"$here/contact_sheet.sh"
"$here/check_assets.sh"
[ -z "${ZORBO_ASSET_WORK:-}" ] && rm -rf "$work"
echo "done"
