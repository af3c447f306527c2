#!/usr/bin/env bash
# Makes the browser build's library folder afresh from the upstream
# repositories, on a machine with internet: one .tar.gz per library at its
# release tag (SDL_ttf with its FreeType and HarfBuzz submodules filled in),
# without the large files no browser build needs, and a SHA256SUMS.
# Usage: scripts/web-deps-fetch.sh OUT_DIR GIT_HOST   (GIT_HOST: https://host)
# Then build with ZORBO_WEB_DEPS=OUT_DIR make web.
set -euo pipefail
out="${1:?usage: web-deps-fetch.sh OUT_DIR GIT_HOST}"
host="${2:?usage: web-deps-fetch.sh OUT_DIR GIT_HOST}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# name, repository, tag: the versions Debian 12 ships for the desktop build.
libs=(
  "SDL2-2.26.5 libsdl-org/SDL release-2.26.5"
  "SDL2_image-2.6.3 libsdl-org/SDL_image release-2.6.3"
  "SDL2_ttf-2.20.1 libsdl-org/SDL_ttf release-2.20.1"
  "SDL2_mixer-2.6.2 libsdl-org/SDL_mixer release-2.6.2"
  "box2d-2.4.1 erincatto/box2d v2.4.1"
  "libsodium-1.0.18 jedisct1/libsodium 1.0.18-RELEASE"
)
for entry in "${libs[@]}"; do
  read -r name repo tag <<<"$entry"
  echo "web-deps-fetch: $name"
  git -c advice.detachedHead=false clone --quiet --depth 1 --branch "$tag" "$host/$repo.git" "$work/$name"
  if [ "$name" = SDL2_ttf-2.20.1 ]; then
    git -C "$work/$name" submodule --quiet update --init --depth 1 external/freetype external/harfbuzz
  fi
  # Large files a browser build never reads.
  rm -rf "$work/$name/src/video/khronos/vulkan/vulkan.hpp" "$work/$name/Xcode" \
    "$work/$name"/VisualC*/external/optional/*.framework "$work/$name/Xcode/"*/*.framework
  find "$work/$name" -name .git -prune -exec rm -rf {} +
  tar -C "$work" --sort=name --owner=0 --group=0 --numeric-owner --mtime='2000-01-01 00:00Z' \
    -cf - "$name" | gzip -n -9 >"$out/$name.tar.gz"
done
(cd "$out" && sha256sum ./*.tar.gz | sed 's#  \./#  #' >SHA256SUMS)
echo "web-deps-fetch: wrote $out (see SHA256SUMS)"
