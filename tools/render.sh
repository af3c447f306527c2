#!/bin/sh
# render.sh SVGDIR OUTDIR : every SVGDIR/x/y.svg becomes OUTDIR/x/y.png at the
# SVG's own pixel size, then gets a palette with alpha (pngquant) when that
# keeps it looking the same.
set -eu
svgdir=$1
mkdir -p "$2"; outdir=$(cd "$2" && pwd)
cd "$svgdir"
find . -name '*.svg' | sort | xargs -P "$(nproc)" -I{} sh -c '
  f="{}"; o="'"$outdir"'/${f%.svg}.png"
  mkdir -p "$(dirname "$o")"
  rsvg-convert "$f" -o "$o.tmp.png"
  if pngquant --quality 80-100 --speed 1 --strip --force --skip-if-larger --output "$o" -- "$o.tmp.png" 2>/dev/null; then
    rm -f "$o.tmp.png"
  else
    convert "$o.tmp.png" -strip "$o"; rm -f "$o.tmp.png"
  fi
'
