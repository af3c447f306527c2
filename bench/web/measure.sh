#!/usr/bin/env bash
# Builds the page and measures a phone's first visit on the slow link, the
# early-tap walk, Lighthouse's scores and match frame rates in headless
# Chromium (see measure.mjs).
# Usage: bench/web/measure.sh [WEB_BUILD] [BEFORE_SITE]
#        bench/web/measure.sh --lighthouse [RUNS] [WEB_BUILD]
#        bench/web/measure.sh --draw [WEB_BUILD] [BEFORE_SITE]
#        bench/web/measure.sh --walk [WEB_BUILD] [BEFORE_SITE]
# With BEFORE_SITE (an older build's site folder) both are measured in the
# same run and printed side by side. --lighthouse runs Lighthouse alone,
# RUNS times (5), and prints each run and the median. --draw runs
# draw_cost.mjs (the title's first frame, frame rates in the title and a
# match) on the build, after BEFORE_SITE when given. --walk runs
# walk_profile.mjs (the early-tap walk at CPU 4x: its gaps and longest
# tasks, the sites taking turns; ZORBO_WALK_PROFILE=1 adds what ran in them).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
only=""
bench=""
case "${1:-}" in
  --draw) bench=draw_cost.mjs ;;
  --walk) bench=walk_profile.mjs ;;
esac
if [ -n "$bench" ]; then
  shift
  bash scripts/web-build.sh "${1:-build-web}" >/dev/null 2>&1
  WEB="$(cd "${1:-build-web}" && pwd)"
  source scripts/web-browser-env.sh
  exec node "bench/web/$bench" ${2:+"$(cd "$2" && pwd)"} "$WEB/site"
fi
if [ "${1:-}" = "--lighthouse" ]; then
  only=lighthouse
  runs="${2:-5}"
  shift $(( $# >= 2 ? 2 : 1 ))
fi
bash scripts/web-build.sh "${1:-build-web}" >/dev/null 2>&1
WEB="$(cd "${1:-build-web}" && pwd)"
source scripts/web-browser-env.sh
lh="$WEB/lighthouse/node_modules/lighthouse/cli/index.js"
if [ ! -f "$lh" ]; then
  echo "web: installing lighthouse"
  npm install --silent --prefix "$WEB/lighthouse" --no-save --no-package-lock --no-audit --no-fund lighthouse@11.7.1 >/dev/null
fi
export ZORBO_LIGHTHOUSE="$lh"
if [ "$only" = lighthouse ]; then exec node bench/web/lighthouse.mjs "$WEB/site" "$runs"; fi
if [ -n "${2:-}" ]; then export ZORBO_BENCH_BEFORE="$(cd "$2" && pwd)"; fi
exec node bench/web/measure.mjs
