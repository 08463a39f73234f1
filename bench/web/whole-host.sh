#!/usr/bin/env bash
# whole-host.sh - the whole vorpix-web as it ships (its own allocator, request reading, session,
# answer writing) counted per view of one page:
#  - instructions: callgrind counts the host process while one visitor with a session of its own
#    asks the page N times over one kept-alive connection, after a warm-up whose requests are not
#    counted; with --before BUILD another build's host is counted the same way in the same run and
#    the ratio printed;
#  - processor time: wrk loads the host (a session per visitor, as road.sh) and then nginx serving
#    the same answer as a file; the user and system time of each process tree per request, and
#    their ratio.
# Each build serves a demo installation made by its own vorpix-demo; build vorpix-web and
# vorpix-demo (and road_database for PostgreSQL) first.
# Not a test: it needs valgrind, wrk, nginx and curl and never runs in ctest.
# --keep DIR keeps the callgrind files (for callgrind_annotate) and the pages in DIR;
# --instructions-only counts the instructions and skips the load.
#   bench/web/whole-host.sh [--before BUILD] [--engine sqlite|postgresql] [--requests N] [--keep DIR]
#                           [--instructions-only] [PAGE_ID]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/usage.sh"
build=${VORPIX_BUILD_DIR:-$root/build}
. "$root/bench/web/host.sh"
before=""
engine=sqlite
requests=200
warmup=30
keep=""
load_too=1
while [ $# -gt 0 ]; do
  case "$1" in
    --before) before=${2:?--before needs a build folder}; shift 2 ;;
    --engine) engine=${2:-}; shift 2 ;;
    --requests) requests=${2:?--requests needs a number}; shift 2 ;;
    --keep) keep=${2:?--keep needs a folder}; shift 2 ;;
    --instructions-only) load_too=""; shift ;;
    -*) echo "whole-host: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
case "$engine" in
  sqlite | postgresql) ;;
  *) echo "whole-host: --engine takes sqlite or postgresql" >&2; exit 2 ;;
esac
page=${1:-1}
duration=${ROAD_DURATION:-5s}
threads=${ROAD_THREADS:-4}
for tool in valgrind callgrind_control wrk curl; do
  command -v "$tool" >/dev/null || { echo "whole-host: $tool is not installed" >&2; exit 1; }
done
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || { echo "whole-host: nginx is not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorpix-whole-host.XXXXXX")
chmod 755 "$work"  # nginx workers run as another user
web_pid=""
nginx_pid=""
pgbin=""
stop_pid() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  stop_pid "$web_pid"
  stop_pid "$nginx_pid"
  stop_postgres "$work/pg"
  rm -rf "$work"
}
trap cleanup EXIT

[ "$engine" = sqlite ] || start_postgres "$work/pg" whole_host whole-host

# make_install NAME BUILD: a demo installation of that build in $work/NAME (on PostgreSQL in a database
# of its own).
make_install() {
  local name=$1 from=$2
  "$from/bin/vorpix-demo" "$work/$name" >/dev/null
  if [ "$engine" = postgresql ]; then
    run_pg "$pgbin/psql" -h 127.0.0.1 -p "$(sed 's/.*port=\([0-9]*\).*/\1/' <<<"$pg_conn")" -U vorpix -d postgres \
      -qc "create database road_$name" >/dev/null
    local conn=${pg_conn/dbname=whole_host/dbname=road_$name}
    "$from/bin/road_database" "$work/$name/vorpix.db" "$conn" >/dev/null
    sed -i "s|^\(\s*Application(\"vorpix_odbc\") = \).*|\1\"$conn\"|" "$work/$name/global.asa"
  fi
}

# curl_config FILE URL COOKIE COUNT: a curl configuration asking URL COUNT times with the cookie,
# which one curl sends over one kept-alive connection.
curl_config() {
  local i
  {
    echo "header = \"Cookie: $3\""
    for i in $(seq 1 "$4"); do printf 'url = "%s"\noutput = "/dev/null"\n' "$2"; done
  } >"$1"
}

# instructions NAME BUILD: instructions a view of the host of BUILD under callgrind.
instructions() {
  local name=$1 from=$2 url cookie out total
  out="$work/$name.callgrind"
  # Under valgrind, which takes longer to start.
  host_runner=(valgrind --tool=callgrind --callgrind-out-file="$out")
  host_wait=600
  build=$from start_host whole-host "$work/$name" "$work/$name-valgrind.log" --threads 1
  unset host_runner host_wait
  url="http://127.0.0.1:$web_port/vrx.asp?pageId=$page"
  curl -s -D "$work/$name-headers.txt" -o "$work/$name-page.html" "$url"
  cookie=$(cookie_of "$work/$name-headers.txt")
  [ -n "$cookie" ] || { echo "whole-host: $url set no session cookie" >&2; exit 1; }
  curl_config "$work/$name-warmup.curl" "$url" "$cookie" "$warmup"
  curl_config "$work/$name-counted.curl" "$url" "$cookie" "$requests"
  curl -s -K "$work/$name-warmup.curl"
  callgrind_control --zero "$web_pid" >/dev/null 2>&1
  curl -s -K "$work/$name-counted.curl"
  callgrind_control --dump="counted" "$web_pid" >/dev/null 2>&1
  stop_pid "$web_pid"
  web_pid=""
  if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp "$out"* "$work/$name-page.html" "$keep/"
  fi
  # The dump of the counted requests is the one whose trigger names them.
  total=$(grep -l "^desc: Trigger: dump counted" "$out"* 2>/dev/null |
    xargs -r awk '/^summary:/ {s += $2} END {print s + 0}')
  [ "${total:-0}" -gt 0 ] || { echo "whole-host: callgrind counted nothing for $name (see $out*)" >&2; exit 1; }
  awk -v t="$total" -v n="$requests" 'BEGIN { printf "%.0f", t / n }'
}

# ticks PID...: the user and system time of the processes, in clock ticks.
ticks() {
  local t=0 p
  for p in "$@"; do t=$(( t + $(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || echo 0) )); done
  echo "$t"
}
# load PIDS WRK_ARGS...: the processes' ticks per request that wrk asks.
load() {
  local pids=$1 t0 t1 served
  shift
  t0=$(ticks $pids)
  wrk -t"$threads" -c32 -d"$duration" "$@" >"$work/wrk.txt"
  t1=$(ticks $pids)
  served=$(awk '/requests in/ {print $1}' "$work/wrk.txt")
  grep -q "Non-2xx\|Socket errors" "$work/wrk.txt" && { echo "whole-host: wrk reported:" >&2; cat "$work/wrk.txt" >&2; }
  awk -v t=$(( t1 - t0 )) -v n="$served" 'BEGIN { printf "%.9f", t / n }'
}

# processor NAME BUILD: the host's processor time a view beside nginx's for the same answer.
processor() {
  local name=$1 from=$2 url host nginx
  build=$from start_host whole-host "$work/$name" "$work/$name-load.log"
  url="http://127.0.0.1:$web_port/vrx.asp?pageId=$page"
  mkdir -p "$work/static"
  curl -s -o "$work/static/page.html" "$url"
  sessions_script "$work/sessions.lua" $(( threads * 32 )) "$url" || exit 1
  host=$(load "$web_pid" -s "$work/sessions.lua" "$url" -- "$threads")
  stop_pid "$web_pid"
  web_pid=""
  start_nginx "$work" "$web_port" whole-host
  nginx=$(load "$nginx_pid $(pgrep -P "$nginx_pid" | tr '\n' ' ')" "http://127.0.0.1:$nginx_port/page.html")
  stop_pid "$nginx_pid"
  nginx_pid=""
  awk -v h="$host" -v g="$nginx" -v hz="$(getconf CLK_TCK)" -v n="$name" 'BEGIN {
    printf "%s: processor time a view %.1f us, nginx serving it as a file %.1f us: %.1fx\n",
      n, 1e6 * h / hz, 1e6 * g / hz, (g > 0 ? h / g : 0) }'
}


make_install now "$build"
[ -z "$before" ] || make_install before "$before"
echo "whole-host: page $page on $engine, $requests counted requests after $warmup over one kept-alive connection;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
now=$(instructions now "$build")
echo "now ($build): $now instructions a view"
if [ -n "$before" ]; then
  was=$(instructions before "$before")
  echo "before ($before): $was instructions a view"
  awk -v a="$now" -v b="$was" 'BEGIN { printf "ratio: %.3f\n", a / b }'
  cmp -s "$work/now-page.html" "$work/before-page.html" ||
    echo "(the two builds' pages differ: $(wc -c <"$work/now-page.html") against $(wc -c <"$work/before-page.html") bytes)"
fi
[ -n "$load_too" ] || exit 0
processor now "$build"
[ -z "$before" ] || processor before "$before"
