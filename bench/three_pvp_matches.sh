#!/usr/bin/env bash
# Three whole two-player matches with Restart and Home, random play, --ads
# none: one headless process timed by farm-bench, less a 1-frame run of the
# same flags (start-up and exit), as game time over the time the matches took.
# Target: at least 5000 (times real time).
#   bench/three_pvp_matches.sh [ZORBO_BINARY] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
zorbo="$(realpath "${1:-$here/../build/zorbo}")"
runs="${2:-20}"
work="$(mktemp -d /tmp/zorbo_three_matches.XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 "$here/three_pvp_matches.py" >"$work/play.txt"
# The run ends with the script's quit, after that frame.
frames=$(($(tail -n 1 "$work/play.txt" | cut -d' ' -f1) + 1))
flags=(--headless --scene Main --ads none --lang English --data-dir "$work/data")
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$zorbo" "${flags[@]}" --input "$work/play.txt" --trace "$work/check.jsonl" 2>/dev/null
grep -q '"ev":"scene","name":"Main"' "$work/check.jsonl"  # the script played through (Home)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
farm-bench -n "$runs" --timeout 600 --vs "$zorbo ${flags[*]} --frames 1" -- "$zorbo" "${flags[@]}" --input "$work/play.txt" |
  tee "$work/out.txt"
# farm-bench prints min, median and max: the fifth field is the median.
awk -v frames="$frames" '
  $1 == "A" && $2 == "cpu"  { ac = $5 }  $1 == "B" && $2 == "cpu"  { bc = $5 }
  $1 == "A" && $2 == "wall" { aw = $5 }  $1 == "B" && $2 == "wall" { bw = $5 }
  END {
    game = frames / 60
    printf "game time %.1f s (%d game frames)\n", game, frames
    printf "matches, cpu  (median A - B): %.4f s -> %.0fx real time\n", ac - bc, game / (ac - bc)
    printf "matches, wall (median A - B): %.4f s -> %.0fx real time\n", aw - bw, game / (aw - bw)
  }' "$work/out.txt"
