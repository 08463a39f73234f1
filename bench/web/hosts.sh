#!/usr/bin/env bash
# hosts.sh - hosts that add up: 1, 2, 4 and 8 vorpix-web hosts, each over its own copy of the demo
# installation, over one PostgreSQL database (a throw-away server, started as road.sh starts one),
# the demo grown by a generated tree of 400 pages. wrk asks every host at once with its share of
# 32 connections, each request a view of a page of the tree taken in turn, by visitors with
# sessions of their own; prints the views a second of each count of hosts, its ratio to one host,
# and the processor time a view of the hosts and of the database server (its processes' times from
# /proc: the server runs on this machine), so that what limits shows.
# Not a test: it installs wrk itself (apt-get) and never runs in ctest.
#   bench/web/hosts.sh [HOST_COUNTS...]   (default 1 2 4 8)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/usage.sh"
build=${VORPIX_BUILD_DIR:-$root/build}
. "$root/bench/web/host.sh"
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 2 4 8)
duration=${ROAD_DURATION:-10s}
connections=32
pages=400
need_load_tools

"$root/scripts/build" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/vorpix-hosts.XXXXXX")
chmod 755 "$work"
pids=()
pgbin=""
stop_hosts() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  pids=()
}
cleanup() {
  stop_hosts
  stop_postgres "$work/pg"
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bin/vorpix-demo" "$work/demo" >/dev/null
start_postgres "$work/pg" vorpix_hosts hosts
first=$("$build/bin/road_database" "$work/demo/vorpix.db" "$pg_conn" "$pages" | sed -n 's/.* \([0-9][0-9]*\) pages added.*/\1/p')
sed -i "s|^\(\s*Application(\"vorpix_odbc\") = \).*|\1\"$pg_conn\"|" "$work/demo/global.asa"
# The generated tree's pages are numbered from 1000 (webhost/demo/GeneratedPages.h).
tree_ids=$(seq 1000 $(( 1000 + ${first:-$pages} - 1 )))

# A wrk script whose requests take the tree's pages in turn, each thread from a page of its own.
pages_lua() {
  local file=$1 host=$2
  sessions_script "$file.sessions" 64 "http://127.0.0.1:$host/vrx.asp?pageId=1000" || return 1
  {
    sed -n '1,/^}/p' "$file.sessions"
    echo "ids = { $(echo $tree_ids | tr ' ' ',') }"
    lua_thread_ids
    cat <<'LUA'
function init(args)
  n = id * 97
end
function request()
  n = n + 1
  local path = "/vrx.asp?pageId=" .. ids[(n % #ids) + 1]
  return wrk.format(nil, path, { ["Cookie"] = cookies[(n % #cookies) + 1] })
end
LUA
  } >"$file"
}
# The processor time, in clock ticks, of the processes given and of the database server's.
ticks_of() { for pid in "$@"; do awk '{print $14 + $15}' "/proc/$pid/stat"; done | awk '{t += $1} END {print t + 0}'; }
server_ticks() {
  local pids
  pids=$(pgrep -f "postgres: vorpix vorpix_hosts" || true)
  [ -n "$pids" ] && ticks_of $pids || echo 0
}

hz=$(getconf CLK_TCK)
echo "hosts: $pages pages of a generated tree, $connections connections in all, $duration each; load average $(cut -d' ' -f1-3 /proc/loadavg)"
one=""
for n in "${counts[@]}"; do
  ports=()
  for i in $(seq 1 "$n"); do
    rm -rf "$work/web$i"
    cp -a "$work/demo" "$work/web$i"
    # Each copy names its own folder, as a copied installation must.
    sed -i "s|$work/demo|$work/web$i|g" "$work/web$i/global.asa"
    start_host hosts "$work/web$i" "$work/web$i.log"
    pids+=("$web_pid")
    ports+=("$web_port")
  done
  per=$(( connections / n ))
  [ "$per" -ge 1 ] || per=1
  for i in $(seq 1 "$n"); do pages_lua "$work/load$i.lua" "${ports[$((i - 1))]}"; done
  hostsBefore=$(ticks_of "${pids[@]}")
  serverBefore=$(server_ticks)
  loads=()
  for i in $(seq 1 "$n"); do
    wrk -t1 -c"$per" -d"$duration" -s "$work/load$i.lua" "http://127.0.0.1:${ports[$((i - 1))]}/" >"$work/wrk$i.txt" &
    loads+=("$!")
  done
  wait "${loads[@]}"
  hostsAfter=$(ticks_of "${pids[@]}")
  serverAfter=$(server_ticks)
  rate=$(cat "$work"/wrk*.txt | awk '/^Requests\/sec:/ {r += $2} END {printf "%.0f", r}')
  served=$(cat "$work"/wrk*.txt | awk '/requests in/ {s += $1} END {print s + 0}')
  errors=$(cat "$work"/wrk*.txt | awk '/Non-2xx/ {e += $NF} END {print e + 0}')
  [ -n "$one" ] || one=$rate
  awk -v n="$n" -v r="$rate" -v one="$one" -v s="$served" -v e="$errors" -v h=$(( hostsAfter - hostsBefore )) \
      -v d=$(( serverAfter - serverBefore )) -v hz="$hz" 'BEGIN {
    plural = (n == 1) ? "" : "s"
    ratio = (one > 0) ? r / one : 0
    hosts = (s > 0) ? sprintf("%.0f", h * 1e6 / hz / s) : "n/a"
    server = (s > 0) ? sprintf("%.0f", d * 1e6 / hz / s) : "n/a"
    refused = (e > 0) ? sprintf(" (%d answers not 200)", e) : ""
    printf "%d host%s: %.0f views/s (%.2fx one host), %s us of the hosts and %s us of the server a view%s\n",
      n, plural, r, ratio, hosts, server, refused }'
  rm -f "$work"/wrk*.txt
  stop_hosts
done
