#!/usr/bin/env bash
# stop.sh - how long vorpix-web takes to stop: the time from SIGINT to the end of the process,
# over a demo installation, for a host that has served pages and holds, at the stop, the
# connections a browser leaves (an idle keep-alive one, one that has sent half a request, one
# that has sent nothing yet). Prints each run's milliseconds and their median.
# Not a test: it never runs in ctest.
#   bench/web/stop.sh [RUNS]   (default 7)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/usage.sh"
build=${VORPIX_BUILD_DIR:-$root/build}
runs=${1:-7}
work=$(mktemp -d /tmp/vorpix-stop.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/bin/vorpix-demo" "$work/demo" >/dev/null

times=()
for ((i = 1; i <= runs; i++)); do
  "$build/bin/vorpix-web" --install "$work/demo" --listen 127.0.0.1:0 2>"$work/log" &
  host=$!
  port=""
  for _ in $(seq 200); do
    port=$(sed -n 's|.*serving .* on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/log")
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { echo "stop: the host did not start" >&2; cat "$work/log" >&2; exit 1; }
  for page in 1 2 3 11; do curl -s -o /dev/null "http://127.0.0.1:$port/vrx.asp?pageId=$page"; done
  exec {idle}<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET /vrx.asp?pageId=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' >&$idle
  exec {half}<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET /vrx.asp?pageId=2 HTTP/1.1\r\nHost: 127.0.0.1\r\n' >&$half
  exec {bare}<>"/dev/tcp/127.0.0.1/$port"
  sleep 0.3
  start=$(date +%s%N)
  kill -INT "$host"
  wait "$host" || true
  end=$(date +%s%N)
  exec {idle}>&- {half}>&- {bare}>&-
  times+=($(((end - start) / 1000000)))
  echo "stop: run $i: ${times[-1]} ms"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
echo "stop: median ${median} ms over $runs runs"
