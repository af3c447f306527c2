#!/usr/bin/env bash
# Serves the built page and starts a relay beside it, both on 127.0.0.1; the
# server passes the page's WebSockets at /relay on to it, so the page finds
# the relay at its own address (its default).
#   scripts/web-run.sh WEB_BUILD NATIVE_BUILD [PORT]
set -euo pipefail
web=${1:?web build folder} native=${2:?native build folder} port=${3:-8080}
relay_port=$((port + 1))
out=$(mktemp)
"$native/zorbo-relay" --listen "127.0.0.1:$relay_port" >"$out" &
relay=$!
trap 'kill "$relay" 2>/dev/null; wait "$relay" 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 50); do
  grep -q '^listening on ' "$out" && break
  kill -0 "$relay" 2>/dev/null || { echo "web-run: the relay did not start" >&2; exit 1; }
  sleep 0.1
done
relay_at=$(sed -n 's/^listening on //p' "$out")
echo "web-run: relay at ws://$relay_at/, reached by the page as ws://127.0.0.1:$port/relay"
node web/serve.mjs "$web/site" --port "$port" --relay "$relay_at"
