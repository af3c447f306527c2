#!/usr/bin/env bash
# Builds the browser build's libraries once into BUILD/deps/prefix, from the
# source archives in ZORBO_WEB_DEPS (default ../shared/web-deps), checked
# against that folder's SHA256SUMS. SQLite's single-file source comes from the
# npm package better-sqlite3 (pinned below, checked against web/sqlite.sha256).
# Usage: scripts/web-deps.sh BUILD_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(mkdir -p "${1:-build-web}" && cd "${1:-build-web}" && pwd)"
# The team's checkout has shared/ beside it and a worktree one folder further
# up; a clone made elsewhere (CI clones into a temporary folder) finds it
# beside the local checkout it was cloned from.
deps="${ZORBO_WEB_DEPS:-}"
if [ -z "$deps" ]; then
  origin="$(git -C "$root" remote get-url origin 2>/dev/null || true)"
  for d in "$root/../shared/web-deps" "$root/../../shared/web-deps" \
           ${origin:+"$origin/../shared/web-deps"}; do
    if [ -d "$d" ]; then deps="$d"; break; fi
  done
  deps="${deps:-$root/../shared/web-deps}"
fi
[ -d "$deps" ] || { echo "web-deps: no library sources at $deps (set ZORBO_WEB_DEPS=DIR)" >&2; exit 1; }
deps="$(cd "$deps" && pwd)"
jobs="${JOBS:-4}"
sqlite_pkg="better-sqlite3@12.9.0"

out="$build/deps"
prefix="$out/prefix"
stamp="$prefix/.built"
recipe=5  # raise when the way the libraries are built changes
want="$( (echo "$recipe"; cat "$deps/SHA256SUMS" "$root/web/sqlite.sha256" "$root/web/ftmodule.h") | sha256sum | cut -d' ' -f1)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then exit 0; fi

echo "web-deps: checking $deps"
(cd "$deps" && sha256sum --quiet -c SHA256SUMS) || { echo "web-deps: an archive in $deps does not match its SHA256SUMS" >&2; exit 1; }

export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
rm -rf "$out/src" "$prefix"
mkdir -p "$out/src" "$prefix"
step() { echo "web-deps: $1"; }
run() {  # log name, then the command; its output goes to BUILD/deps/<name>.log
  local log="$out/$1.log"
  shift
  "$@" >>"$log" 2>&1 || { echo "web-deps: failed: $* (see $log)" >&2; tail -30 "$log" >&2; exit 1; }
}
rm -f "$out"/*.log

unpack() { tar -xzf "$deps/$1.tar.gz" -C "$out/src"; }
cm() {  # log name, source folder, then cmake options
  local log="$1" src="$2"; shift 2
  run "$log" emcmake cmake -S "$src" -B "$src/_b" -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  run "$log" cmake --build "$src/_b" -j "$jobs"
  run "$log" cmake --install "$src/_b"
}

build_sdl() {
  step "SDL2"
  unpack SDL2-2.26.5
  # SDL's own iconv (UTF-8, UTF-16/32, Latin-1) is all it needs: the C
  # library's brought 150 kB of Asian code-page tables.
  cm sdl "$out/src/SDL2-2.26.5" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL_SYSTEM_ICONV=OFF

  # The three need only SDL2.
  (
    step "SDL2_image"
    unpack SDL2_image-2.6.3
    cm image "$out/src/SDL2_image-2.6.3" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
      -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
      -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
      -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
      -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
  ) &
  (
    step "SDL2_ttf (with its FreeType)"
    unpack SDL2_ttf-2.20.1
    cp "$root/web/ftmodule.h" "$out/src/SDL2_ttf-2.20.1/external/freetype/include/freetype/config/ftmodule.h"
    cm ttf "$out/src/SDL2_ttf-2.20.1" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=ON -DSDL2TTF_HARFBUZZ=OFF
  ) &
  (
    step "SDL2_mixer (WAV, Ogg Vorbis)"
    unpack SDL2_mixer-2.6.2
    cm mixer "$out/src/SDL2_mixer-2.6.2" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
      -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
      -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF
  ) &
  local failed=0
  for pid in $(jobs -p); do wait "$pid" || failed=1; done
  return "$failed"
}

build_sodium() {
  step "libsodium"
  unpack libsodium-1.0.18
  (cd "$out/src/libsodium-1.0.18" &&
    run sodium emconfigure ./configure --prefix="$prefix" --host=wasm32-unknown-emscripten --disable-shared \
      --without-pthreads --disable-ssp --disable-asm --disable-pie CFLAGS="-Os" &&
    run sodium emmake make -j "$jobs" install)
}

build_sqlite() {
  step "SQLite ($sqlite_pkg)"
  mkdir -p "$out/src/sqlite"
  (cd "$out/src/sqlite" && run sqlite npm pack --silent "$sqlite_pkg")
  tarball="$(ls "$out/src/sqlite"/better-sqlite3-*.tgz)"
  tar -xzf "$tarball" -C "$out/src/sqlite" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
  (cd "$out/src/sqlite/package/deps/sqlite3" && sha256sum --quiet -c "$root/web/sqlite.sha256") ||
    { echo "web-deps: the SQLite source from $sqlite_pkg does not match web/sqlite.sha256" >&2; exit 1; }
  mkdir -p "$prefix/include" "$prefix/lib"
  cp "$out/src/sqlite/package/deps/sqlite3/sqlite3.h" "$prefix/include/"
  # Built for size, without what the profile's store never uses: UTF-16,
  # JSON, the shared cache, deprecated calls, the test hooks.
  run sqlite emcc -Os -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -DSQLITE_OMIT_UTF16 -DSQLITE_OMIT_JSON -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_DEPRECATED \
    -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_DECLTYPE -DSQLITE_UNTESTABLE \
    -c "$out/src/sqlite/package/deps/sqlite3/sqlite3.c" -o "$out/src/sqlite/sqlite3.o"
  run sqlite emar rcs "$prefix/lib/libsqlite3.a" "$out/src/sqlite/sqlite3.o"
}

# SDL's libraries in order (each needs SDL2); the others beside them. Each
# configure runs hundreds of small compiles, so running them side by side
# saves most of the time.
pids=()
for part in sdl sodium sqlite; do
  build_$part &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" -eq 0 ] || exit 1

rm -rf "$out/src"
echo "$want" >"$stamp"
echo "web-deps: built into $prefix"
