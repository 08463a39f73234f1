#!/usr/bin/env bash
# road.sh - the public road under load: wrk with 32 connections for 10 s against
# "/vrx.asp?pageId=N" of a demo page served by vorpix-web, then against nginx serving the same
# rendered HTML as a static file on another loopback port; prints both rates and their ratio.
# The road is measured as visitors walk it: each with a session cookie of its own, fetched first
# (a session's requests are served one at a time, as a browser sends them). Two more lines give
# one session shared by every connection, and no cookie at all, where every request starts a new
# session.
# With --engine postgresql the demo's rows are copied into a throw-away PostgreSQL server (started
# as scripts/test starts one) and the host serves them from there.
# Not a test: it installs wrk and nginx itself (apt-get) and never runs in ctest.
#   bench/web/road.sh [--engine sqlite|postgresql] [PAGE_ID]   (default sqlite, page 1: the home page)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/usage.sh"
build=${VORPIX_BUILD_DIR:-$root/build}
. "$root/bench/web/host.sh"
engine=sqlite
if [ "${1:-}" = "--engine" ]; then
  engine=${2:-}
  shift 2
fi
case "$engine" in
  sqlite | postgresql) ;;
  *) echo "road: --engine takes sqlite or postgresql" >&2; exit 2 ;;
esac
page=${1:-1}
duration=${ROAD_DURATION:-10s}
connections=32
threads=${ROAD_THREADS:-4}

need=()
command -v wrk >/dev/null || need+=(wrk)
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || need+=(nginx)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${need[@]}" curl
fi

"$root/scripts/build" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/vorpix-road.XXXXXX")
chmod 755 "$work"  # nginx workers run as another user
web_pid=""
nginx_pid=""
pgbin=""
cleanup() {
  [ -n "$web_pid" ] && kill "$web_pid" 2>/dev/null && wait "$web_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  stop_postgres "$work/pg"
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bin/vorpix-demo" "$work/demo" >/dev/null
if [ "$engine" = postgresql ]; then
  start_postgres "$work/pg" vorpix_road road
  "$build/bin/road_database" "$work/demo/vorpix.db" "$pg_conn" >/dev/null
  sed -i "s|^\(\s*Application(\"vorpix_odbc\") = \).*|\1\"$pg_conn\"|" "$work/demo/global.asa"
fi
start_host road "$work/demo" "$work/web.log"
url="http://127.0.0.1:$web_port/vrx.asp?pageId=$page"

mkdir -p "$work/static"
status=$(curl -s -D "$work/headers.txt" -o "$work/static/page.html" -w '%{http_code}' "$url")
[ "$status" = "200" ] || { echo "road: $url answered $status" >&2; exit 1; }
cookie=$(cookie_of "$work/headers.txt")
[ -n "$cookie" ] || { echo "road: $url set no session cookie" >&2; exit 1; }

# Sessions for wrk's threads, of their own (bench/web/host.sh).
sessions=$(( threads * 32 ))
sessions_script "$work/sessions.lua" "$sessions" "$url" || exit 1

# nginx on the first free loopback port after the host's (bench/web/host.sh).
start_nginx "$work" "$web_port" road

rate() {
  wrk -t"$threads" -c"$connections" -d"$duration" "$@" | tee -a "$work/wrk.txt" | awk '/^Requests\/sec:/ {print $2}'
}
echo "road: $(wc -c <"$work/static/page.html") bytes of page $page on $engine, $connections connections, $duration each; load average $(cut -d' ' -f1-3 /proc/loadavg)"
# The host's processor time (user and system) in clock ticks, to divide by the requests served.
cpuTicks() { awk '{print $14 + $15}' "/proc/$web_pid/stat"; }
ticksBefore=$(cpuTicks)
road=$(rate -s "$work/sessions.lua" "$url" -- "$threads")
ticksAfter=$(cpuTicks)
served=$(awk '/requests in/ {n = $1} END {print n}' "$work/wrk.txt")
static=$(rate "http://127.0.0.1:$nginx_port/page.html")
shared=$(rate -H "Cookie: $cookie" "$url")
fresh=$(rate "$url")
# SQL statements per request: the host's calls into the engine's library counted by a probe
# (perf, as root) over requests one at a time; each statement the data layer runs is reset once
# on SQLite (the read snapshot's BEGIN and COMMIT among them, which BM_Road does not count), and
# on PostgreSQL sent once by one of the two sending calls, whether alone (the
# waiting calls send through them) or in a pipeline with others. Each probe sits at the
# function's own address: probed by name, perf also probes the library's own PLT entry of it, and
# a call from inside the library (as from the waiting calls) would count twice.
statementsPerRequest() {
  command -v perf >/dev/null && [ "$(id -u)" -eq 0 ] || { echo "n/a (needs perf, as root)"; return; }
  local lib symbol event n=50
  if [ "$engine" = sqlite ]; then lib=libsqlite3 symbol=sqlite3_reset; else lib=libpq symbol="PQsendQueryParams PQsendQueryPrepared"; fi
  lib=$(ldd "$build/bin/vorpix-web" | awk -v l="$lib" 'index($1, l) == 1 {print $3}')
  local events=() address
  for s in $symbol; do
    event="road_${s}_$$"
    address=$(nm -D --defined-only "$lib" | awk -v s="$s" '$3 == s {print "0x" $1; exit}')
    [ -n "$address" ] || continue
    perf probe -q -x "$lib" --add "$event=$address" 2>/dev/null && events+=(-e "probe_$(basename "$lib" | cut -d. -f1 | tr -c 'a-zA-Z0-9\n' _):$event")
  done
  [ ${#events[@]} -gt 0 ] || { echo "n/a (no probe)"; return; }
  local calls
  calls=$(perf stat -x, "${events[@]}" -p "$web_pid" -- \
    sh -c "for i in \$(seq 1 $n); do curl -s -o /dev/null -H 'Cookie: $cookie' '$url'; done" 2>&1 |
    awk -F, '{s += $1} END {print s}')
  for e in "${events[@]}"; do [ "$e" = -e ] || perf probe -q -d "$e" 2>/dev/null || true; done
  awk -v c="$calls" -v n="$n" 'BEGIN { printf "%.1f", c / n }'
}
statements=$(statementsPerRequest)
errors=$(grep -c "Non-2xx\|Socket errors" "$work/wrk.txt" || true)
ratio() { awk -v a="$1" -v b="$static" 'BEGIN { printf "%.3f", a / b }'; }
echo "vorpix-web /vrx.asp?pageId=$page: $road req/s ($sessions sessions)"
echo "nginx static copy:          $static req/s"
echo "ratio: $(ratio "$road")"
awk -v t=$(( ticksAfter - ticksBefore )) -v hz="$(getconf CLK_TCK)" -v n="$served" \
  'BEGIN { if (n > 0) printf "processor time per request: %.3f ms (%d requests)\n", 1000 * t / hz / n, n }'
echo "SQL statements per request:  $statements"
echo "one shared session:         $shared req/s (ratio $(ratio "$shared"))"
echo "without a cookie:           $fresh req/s (a new session each; ratio $(ratio "$fresh"))"
[ "$errors" -eq 0 ] || { echo "road: wrk reported:" >&2; grep "Non-2xx\|Socket errors" "$work/wrk.txt" >&2; }
