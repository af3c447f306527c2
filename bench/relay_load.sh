#!/usr/bin/env bash
# The relay's load sweep: for each room count, a fresh zorbo-relay on
# 127.0.0.1 and zorbo-relay-load against it (60 messages a second each way a
# room, every device from its own 127.x address), then one line of figures:
# p50/p99 through the relay, messages lost, the relay's CPU and memory (and
# its CPU per forwarded message, steadier than p99 on a shared machine), and
# the machine's load average before and after (the relay and the tool share
# the machine with whatever else runs: run it when `uptime` is low).
# Target: 2000 rooms with p99 at most 5 ms and nothing lost.
#   bench/relay_load.sh [BUILD_DIR] [SECONDS] [ROOMS...]
#   RELAY_THREADS=8 LOAD_THREADS=6 bench/relay_load.sh build 20 500 1000 2000 3000
# RELAY_BIN=path runs another relay (an older build, say) against this tool;
# RELAY_ARGS adds flags to the relay's command line.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath "${1:-$here/../build}")"
seconds="${2:-20}"
shift $(($# > 2 ? 2 : $#))
rooms=("$@")
[ ${#rooms[@]} -gt 0 ] || rooms=(500 1000 2000)
relay_threads="${RELAY_THREADS:-8}"
load_threads="${LOAD_THREADS:-6}"
relay_bin="${RELAY_BIN:-$build/zorbo-relay}"
read -r -a relay_args <<<"${RELAY_ARGS:-}"
for bin in "$relay_bin" "$build/zorbo-relay-load"; do
  [ -x "$bin" ] || { echo "relay_load.sh: no $bin (build it first: make build)" >&2; exit 2; }
done
work="$(mktemp -d /tmp/zorbo_relay_load.XXXXXX)"
relay=""
cleanup() {
  if [ -n "$relay" ]; then kill "$relay" 2>/dev/null || true; wait "$relay" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

printf 'relay threads %s, tool threads %s, %s s a run, %s cores\n' "$relay_threads" "$load_threads" "$seconds" "$(nproc)"
printf '%6s %9s %9s %9s %8s %10s %8s %8s %16s %16s\n' rooms p50_ms p99_ms p999_ms lost relay_cpu us_msg rss_MB load_before load_after
status=0
for n in "${rooms[@]}"; do
  "$relay_bin" --listen 127.0.0.1:0 --threads "$relay_threads" "${relay_args[@]}" >"$work/relay.out" 2>"$work/relay.err" &
  relay=$!
  for _ in $(seq 100); do grep -qs '^listening on' "$work/relay.out" && break; sleep 0.05; done
  port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/relay.out")"
  [ -n "$port" ] || { echo "relay_load.sh: the relay did not start: $(cat "$work/relay.err")" >&2; exit 1; }
  before="$(cut -d' ' -f1-3 /proc/loadavg | tr ' ' /)"
  rc=0
  "$build/zorbo-relay-load" --url "ws://127.0.0.1:$port/" --rooms "$n" --seconds "$seconds" \
    --threads "$load_threads" --relay-pid "$relay" >"$work/load.out" 2>&1 || rc=$?
  after="$(cut -d' ' -f1-3 /proc/loadavg | tr ' ' /)"
  kill "$relay" && wait "$relay" 2>/dev/null || true
  relay=""
  [ "$rc" = 0 ] || status=1
  # CPU per forwarded message: each room forwards 2 x 60 a second.
  awk -v n="$n" -v before="$before" -v after="$after" '
    /^sent / { lost = $0; sub(/.*lost /, "", lost); sub(/,.*/, "", lost) }
    /^added latency/ { p50 = $4; p99 = $7; p999 = $10 }
    /^relay cpu/ { cpu = $3; rss = $10; c = cpu; sub(/%/, "", c); us = sprintf("%.1f", c * 1e4 / (n * 120)) }
    END { printf "%6s %9s %9s %9s %8s %10s %8s %8s %16s %16s\n", n, p50, p99, p999, lost, cpu, us, rss, before, after }
  ' "$work/load.out"
  if [ "$rc" != 0 ]; then sed 's/^/    /' "$work/load.out"; fi
done
exit "$status"
