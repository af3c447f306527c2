#!/usr/bin/env bash
# Builds the game for the browser with Debian's emscripten into BUILD (default
# build-web). BUILD/site is the page to serve; BUILD/cmake/zorbo_node.js is the
# headless runner for Node. The libraries are built once into BUILD/deps.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build="${1:-build-web}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"
jobs="${JOBS:-4}"
# Emscripten runs on Debian's Python; its optimising link needs Debian's acorn.
export PATH="/usr/bin:$PATH"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

bash scripts/web-install-deps.sh
JOBS="$jobs" bash scripts/web-deps.sh "$build"

# The QR encoder: qrcode-generator from npm (MIT, the licence in the file's
# header), pinned and checked against web/qrcode.sha256.
qr_pkg="qrcode-generator@2.0.4"
qr="$build/npm/qrcode"
if ! (cd "$qr" 2>/dev/null && sha256sum --quiet -c "$root/web/qrcode.sha256" 2>/dev/null); then
  echo "web: fetching $qr_pkg"
  rm -rf "$qr"
  mkdir -p "$qr"
  (cd "$qr" && npm pack --silent "$qr_pkg" >/dev/null && tar -xzf qrcode-generator-*.tgz --strip-components=2 package/dist/qrcode.js)
  (cd "$qr" && sha256sum --quiet -c "$root/web/qrcode.sha256") ||
    { echo "web: $qr_pkg's qrcode.js does not match web/qrcode.sha256" >&2; exit 1; }
fi

echo "web: compiling"
emcmake cmake -S . -B "$build/cmake" -DCMAKE_BUILD_TYPE=Release \
  -DZORBO_WEB_PREFIX="$build/deps/prefix" -DZORBO_WEB_QR_SCRIPT="$qr/qrcode.js" >"$build/cmake.log" 2>&1 ||
  { tail -30 "$build/cmake.log" >&2; exit 1; }
cmake --build "$build/cmake" -j "$jobs" --target zorbo zorbo_node zorbo_qr_probe

echo "web: packing the page"
stage="$build/stage"
rm -rf "$stage" "$build/site.new"
mkdir -p "$stage/all" "$stage/core" "$build/site.new/assets"
cp -R assets/. "$stage/all/"
mkdir -p "$stage/all/lib"
cp "$qr/qrcode.js" "$stage/all/lib/qrcode.js"
python3 tools/web_pictures.py "$stage/all"
fonts=(/usr/share/fonts/truetype/nanum/NanumGothic.ttf /usr/share/fonts/truetype/nanum/NanumGothicBold.ttf)
python3 tools/web_fonts.py src "$stage/fonts" "${fonts[@]}"
mkdir -p "$stage/all/fonts"
cp "$stage/fonts/"*.ttf "$stage/all/fonts/"
cp /usr/share/doc/fonts-nanum/copyright "$stage/all/fonts/NanumGothic-LICENSE.txt"
python3 web/pack.py "$root" "$stage" "$build/site.new"
rm -rf "$build/site"
mv "$build/site.new" "$build/site"
echo "web: built $build/site ($(du -sh "$build/site" | cut -f1)); serve it with make web-run"
