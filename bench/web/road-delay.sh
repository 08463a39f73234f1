#!/usr/bin/env bash
# road-delay.sh - the public road on PostgreSQL with the database across a delayed link, so that
# what its round trips cost is measured, not guessed. The server runs in a network namespace of its
# own, reached from vorpix-web through two vde_switch switches (a tap device on each side) joined
# by wirefilter, which holds every packet the set time in each direction. wrk loads the home page
# and a page four levels deep (the demo grown by a generated tree) as road.sh does: 32
# connections, each request in a session of its own that has seen the page; then one connection,
# one request at a time. Each load runs over the link without delay, then with it, and the figures
# are printed side by side: views a second, latency (mean, median, 99th percentile), and from the
# one-at-a-time runs the round trips a view waits (its added time over the added round trip).
# Not a test: it runs as root (namespaces and tap devices need it), installs what it lacks
# (apt-get) and never runs in ctest. The namespace, processes and files it makes are removed
# however it ends.
#   bench/web/road-delay.sh [--delay MS] [--pages N]   (default 5 ms each way, a tree of 100 pages)
#   ROAD_DURATION (default 10s) and ROAD_THREADS (default 4) as for road.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/usage.sh"
build=${VORPIX_BUILD_DIR:-$root/build}
. "$root/bench/web/host.sh"
delay=5
pages=100
while [ $# -gt 0 ]; do
  case "$1" in
    --delay) delay=${2:-}; shift 2 ;;
    --pages) pages=${2:-}; shift 2 ;;
    *) echo "road-delay: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
[[ "$delay" =~ ^[0-9]+$ ]] && [ "$delay" -gt 0 ] || { echo "road-delay: --delay takes whole milliseconds above 0" >&2; exit 2; }
[[ "$pages" =~ ^[0-9]+$ ]] && [ "$pages" -gt 0 ] || { echo "road-delay: --pages takes a number of pages above 0" >&2; exit 2; }
duration=${ROAD_DURATION:-10s}
connections=32
threads=${ROAD_THREADS:-4}
say() { echo "road-delay: $*" >&2; }

[ "$(id -u)" -eq 0 ] || { say "must run as root: it makes a network namespace and tap devices"; exit 1; }
need=()
command -v ip >/dev/null || need+=(iproute2)
command -v vde_switch >/dev/null && command -v wirefilter >/dev/null || need+=(vde2)
command -v wrk >/dev/null || need+=(wrk)
command -v curl >/dev/null || need+=(curl)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${need[@]}"
fi
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
[ -n "$pgbin" ] && [ -x "$pgbin/initdb" ] || { say "PostgreSQL is not installed (scripts/install-deps)"; exit 1; }
# vde_switch's tap devices are opened through the kernel's tun device: a container may not have it.
[ -c /dev/net/tun ] || { say "/dev/net/tun is missing: vde_switch cannot make its tap devices here (a container needs the device passed in, e.g. --device /dev/net/tun)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorpix-road-delay.XXXXXX")
chmod 755 "$work"  # PostgreSQL runs as its own user
ns=vorpix-pg-$$
tap_host=vrxh$$
tap_pg=vrxp$$
ns_made=""
web_pid=""
pg_started=""
# Ends a daemon that wrote its pid to a file, and waits until it is gone.
stopDaemon() {
  local pid
  pid=$(cat "$1" 2>/dev/null) || return 0
  kill "$pid" 2>/dev/null || { rm -f "$1"; return 0; }
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || { rm -f "$1"; return 0; }
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$1"
}
cleanup() {
  [ -n "$web_pid" ] && kill "$web_pid" 2>/dev/null && wait "$web_pid" 2>/dev/null || true
  [ -n "$pg_started" ] && runuser -u postgres -- "$pgbin/pg_ctl" -D "$work/pg/data" -m immediate stop >/dev/null 2>&1 || true
  stopDaemon "$work/wirefilter.pid"
  stopDaemon "$work/switch-host.pid"
  stopDaemon "$work/switch-pg.pid"
  ip link del "$tap_host" 2>/dev/null || true
  [ -n "$ns_made" ] && ip netns del "$ns" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

ip netns add "$ns" 2>"$work/netns.err" || { say "cannot make a network namespace (ip netns add): $(cat "$work/netns.err")"; exit 1; }
ns_made=1
ip -n "$ns" link set lo up

VORPIX_TARGETS="vorpix-web vorpix-demo road_database" "$root/scripts/build" >/dev/null

# A /30 of 10.213.0.0/16 that no interface here uses yet.
for net in $(seq $(( $$ % 250 + 1 )) 254) $(seq 1 254); do
  ip -4 -o addr show | grep -q " 10\.213\.$net\." || break
done
host_addr=10.213.$net.1
pg_addr=10.213.$net.2

# Waits until a file exists (a daemon's pid file or socket), or says which did not come.
waitFor() {
  for _ in $(seq 1 100); do [ -e "$1" ] && return 0; sleep 0.05; done
  say "$2 did not start"
  exit 1
}
# A switch with a tap device, SIDE "host" here or "pg" in the namespace; the switch may start and
# still have no device (the tun device refused it), so the device itself is looked for.
switch() {
  local side=$1 tap=$2 in=()
  [ "$side" = pg ] && in=(ip netns exec "$ns")
  "${in[@]}" vde_switch --sock "$work/switch-$side" --tap "$tap" --daemon --pidfile "$work/switch-$side.pid" \
    2>"$work/switch-$side.err" || { say "vde_switch did not start: $(cat "$work/switch-$side.err")"; exit 1; }
  waitFor "$work/switch-$side.pid" "vde_switch ($side)"
  waitFor "$work/switch-$side/ctl" "vde_switch's socket ($side)"
  for _ in $(seq 1 20); do "${in[@]}" ip link show "$tap" >/dev/null 2>&1 && return 0; sleep 0.05; done
  say "vde_switch made no tap device ($side): /dev/net/tun is there but does not make devices here"
  exit 1
}
switch host "$tap_host"
switch pg "$tap_pg"
ip addr add "$host_addr/30" dev "$tap_host"
ip link set "$tap_host" up
ip -n "$ns" addr add "$pg_addr/30" dev "$tap_pg"
ip -n "$ns" link set "$tap_pg" up

# The wire between the switches, holding each packet MS milliseconds each way (0: none); a new
# delay is a new wire, put in while no request is on the way.
wire() {
  stopDaemon "$work/wirefilter.pid"
  wirefilter --vde-plug "$work/switch-host:$work/switch-pg" --delay "$1" --daemon --pidfile "$work/wirefilter.pid" \
    2>"$work/wirefilter.err" || { say "wirefilter did not start: $(cat "$work/wirefilter.err")"; exit 1; }
  waitFor "$work/wirefilter.pid" wirefilter
  for _ in $(seq 1 100); do
    timeout 1 bash -c "exec 3<>/dev/tcp/$pg_addr/5432" 2>/dev/null && return 0
    sleep 0.05
  done
  say "the database cannot be reached across the wire"
  exit 1
}
# The link's round trip in milliseconds: the median of 21 TCP connections' set-up (one round trip each).
roundTrip() {
  local times=() t0 t1 fd
  for _ in $(seq 1 21); do
    t0=$EPOCHREALTIME
    exec {fd}<>"/dev/tcp/$pg_addr/5432"
    t1=$EPOCHREALTIME
    exec {fd}>&-
    times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) * 1000 }')")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 11p
}

mkdir -p "$work/pg"
chown postgres "$work/pg"
runuser -u postgres -- "$pgbin/initdb" -D "$work/pg/data" -U vorpix -A trust -E UTF8 >/dev/null
echo "host all all $host_addr/32 trust" >>"$work/pg/data/pg_hba.conf"
ip netns exec "$ns" runuser -u postgres -- "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w \
  -o "-c listen_addresses=$pg_addr -p 5432 -k $work/pg -c fsync=off -c max_connections=200" start >/dev/null ||
  { say "PostgreSQL did not start:"; cat "$work/pg/log" >&2; exit 1; }
pg_started=1
wire 0
runuser -u postgres -- "$pgbin/psql" -h "$pg_addr" -U vorpix -d postgres -qc "create database vorpix_road" >/dev/null
pg_conn="host=$pg_addr port=5432 dbname=vorpix_road user=vorpix"

"$build/bin/vorpix-demo" "$work/demo" >/dev/null
deep=$("$build/bin/road_database" "$work/demo/vorpix.db" "$pg_conn" "$pages" |
  sed -n 's/.*a page four levels deep: \([0-9]*\).*/\1/p')
[ -n "$deep" ] && [ "$deep" -gt 0 ] || { say "the generated tree has no page four levels deep"; exit 1; }
sed -i "s|^\(\s*Application(\"vorpix_odbc\") = \).*|\1\"$pg_conn\"|" "$work/demo/global.asa"
start_host road-delay "$work/demo" "$work/web.log"
base="http://127.0.0.1:$web_port/vrx.asp?pageId="

# Sessions that have seen both pages, as road.sh's (bench/web/host.sh).
sessions=$(( threads * 32 ))
sessions_script "$work/sessions.lua" "$sessions" "${base}1" "$base$deep" || { say "the sessions could not be made"; exit 1; }

# One wrk run: "views mean median p99" (latencies in ms) of URL with C connections on T threads.
load() {
  local out="$work/wrk-$RANDOM.txt"
  wrk -t"$2" -c"$3" -d"$duration" --latency -s "$work/sessions.lua" "$1" -- "$2" >"$out"
  cat "$out" >>"$work/wrk.txt"
  awk '
    function ms(v) {
      if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000
      if (v ~ /m$/) return v * 60000; return v }
    $1 == "Latency" && $2 != "Distribution" { mean = ms($2) }
    $1 == "50%" { p50 = ms($2) }
    $1 == "99%" { p99 = ms($2) }
    $1 == "Requests/sec:" { views = $2 }
    END { printf "%s %.2f %.2f %.2f\n", views, mean, p50, p99 }' "$out"
}
declare -A fig
for d in 0 "$delay"; do
  wire "$d"
  fig[rtt,$d]=$(roundTrip)
  for page in 1 "$deep"; do
    fig[many,$d,$page]=$(load "$base$page" "$threads" "$connections")
    fig[one,$d,$page]=$(load "$base$page" 1 1)
  done
done

field() { echo "${fig[$1]}" | cut -d' ' -f"$2"; }
echo "road-delay: PostgreSQL across vde_switch + wirefilter, $duration a run; link round trip ${fig[rtt,0]} ms without delay, ${fig[rtt,$delay]} ms with $delay ms each way; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %-24s %s\n' "" "without delay" "$delay ms each way"
for page in 1 "$deep"; do
  name="home page $page"
  [ "$page" = 1 ] || name="page $page, four levels deep"
  echo "$name:"
  for way in many one; do
    label="$connections connections"
    [ "$way" = one ] && label="one at a time"
    a=${fig[$way,0,$page]} b=${fig[$way,$delay,$page]}
    printf '  %-32s %-24s %s (%sx)\n' "$label, views a second" "$(field "$way,0,$page" 1)" "$(field "$way,$delay,$page" 1)" \
      "$(awk -v a="${a%% *}" -v b="${b%% *}" 'BEGIN { printf "%.2f", b / a }')"
    printf '  %-32s %-24s %s\n' "  latency mean/median/99% (ms)" \
      "$(field "$way,0,$page" 2)/$(field "$way,0,$page" 3)/$(field "$way,0,$page" 4)" \
      "$(field "$way,$delay,$page" 2)/$(field "$way,$delay,$page" 3)/$(field "$way,$delay,$page" 4)"
  done
  awk -v a="$(field "one,0,$page" 2)" -v b="$(field "one,$delay,$page" 2)" -v r0="${fig[rtt,0]}" -v r1="${fig[rtt,$delay]}" \
    'BEGIN { printf "  round trips a view (added mean latency one at a time / added round trip): %.1f\n", (b - a) / (r1 - r0) }'
done
if grep -q "Non-2xx\|Socket errors" "$work/wrk.txt"; then
  say "wrk reported:"
  grep "Non-2xx\|Socket errors" "$work/wrk.txt" >&2
fi
