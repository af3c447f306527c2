#!/bin/bash
# Regenerates docs/balance.md and docs/balance.png: builds the report tool,
# plays the matches, plots with gnuplot (installed from Debian when missing).
# Usage: tools/balance/run.sh [--matches N] [--seconds S]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD:-$root/build}"
if ! command -v gnuplot >/dev/null; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get install -y gnuplot-nox
fi
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target balance_report -j "${JOBS:-4}"
"$build/balance_report" --out "$root/docs" "$@"
gnuplot -c "$root/tools/balance/balance.gp" "$root/docs/balance.dat" "$root/docs/balance.png"
rm -f "$root/docs/balance.dat"
echo "wrote docs/balance.md and docs/balance.png"
