#!/usr/bin/env bash
# hosts.sh - hosts that add up: 1, 2, 4 and 8 vorpix-web hosts, each over its own copy of the demo
# installation, over one PostgreSQL database (a throw-away server, started as road.sh starts one),
# the demo grown by a generated tree of 400 pages. wrk asks every host at once with connections of
# its own, each request a view of a page of the tree taken in turn, by visitors with sessions of
# their own; prints the views a second of each count of hosts, its ratio to one host, the
# processor time a view of the hosts and of the database server (its processes' times from /proc:
# the server runs on this machine), how many of their processors each kept busy (and, pinned, what
# other work on the machine took of them), and what the server's sessions were doing
# (pg_stat_activity, sampled), so that what limits shows.
#
# Hosts add up when each has a machine of its own. The pinned layout (the default where the
# machine has the processors for two of the counts or more) gives each its own: every host its own
# processors (taskset, --cores-per-host, default 1) and the request threads vorpix-web takes on a
# machine of that many processors, wrk one processor of its own, and the database server all the
# rest; no host borrows another's. A count that does not fit so is left out, and says so. The
# shared layout (--shared) lets hosts, server and wrk take any processor, as one machine serving
# them all would.
# Not a test: it installs wrk itself (apt-get) and never runs in ctest.
#   bench/web/hosts.sh [--shared | --pinned] [--cores-per-host N] [--connections N] [HOST_COUNTS...]
#   (default 1 2 4 8, 16 connections a host; ROAD_DURATION, default 10s, each count)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/usage.sh"
build=${VORPIX_BUILD_DIR:-$root/build}
. "$root/bench/web/host.sh"
layout=""
perHostCores=1
perHostConnections=16
counts=()
while [ $# -gt 0 ]; do
  case "$1" in
    --shared) layout=shared ;;
    --pinned) layout=pinned ;;
    --cores-per-host) perHostCores=${2:?--cores-per-host takes a number}; shift ;;
    --connections) perHostConnections=${2:?--connections takes a number}; shift ;;
    [0-9]*) counts+=("$1") ;;
    *) echo "hosts: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
[ ${#counts[@]} -gt 0 ] || counts=(1 2 4 8)
duration=${ROAD_DURATION:-10s}
pages=400
cores=$(nproc)
# Pinned, a count needs its hosts' processors, wrk's one and at least two for the server.
fits() { [ $(( $1 * perHostCores + 1 + 2 )) -le "$cores" ]; }
# Pinned by default where two counts or more fit, so that there is a ratio to print.
if [ -z "$layout" ]; then
  fitting=0
  for n in "${counts[@]}"; do fits "$n" && fitting=$(( fitting + 1 )); done
  if [ "$fitting" -ge 2 ] || { [ "$fitting" -eq 1 ] && [ ${#counts[@]} -eq 1 ]; }; then layout=pinned; else layout=shared; fi
fi
need_load_tools

VORPIX_TARGETS="vorpix-web vorpix-demo road_database" VORPIX_JOBS=${VORPIX_JOBS:-6} "$root/scripts/build" >/dev/null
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
maxConnections=$(psql "$pg_conn" -Atc "show max_connections")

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
# The processor time, in clock ticks, of the processes given and of the database server's sessions.
ticks_of() { for pid in "$@"; do awk '{print $14 + $15}' "/proc/$pid/stat"; done | awk '{t += $1} END {print t + 0}'; }
server_pids() { pgrep -f "postgres: vorpix vorpix_hosts" || true; }
server_ticks() {
  local pids
  pids=$(server_pids)
  [ -n "$pids" ] && ticks_of $pids || echo 0
}
# The nanoseconds the threads of the processes given spent ready to run but waiting for a
# processor (other work's, or each other's).
waited_of() { for pid in "$@"; do cat /proc/"$pid"/task/*/schedstat 2>/dev/null; done | awk '{t += $2} END {printf "%.0f", t + 0}'; }
# Puts the database server, every process of it (new sessions are forked from the first), on the
# processors listed.
pin_server() {
  local main
  main=$(head -n 1 "$work/pg/data/postmaster.pid")
  for pid in "$main" $(pgrep -P "$main" || true); do taskset -a -p -c "$1" "$pid" >/dev/null 2>&1 || true; done
}
# What the server's sessions of the bench's database do, sampled every half second until the file
# $1.stop appears: one line a session and sample, its state and what it waits for.
sample_sessions() {
  local out=$1
  : >"$out"
  while [ ! -e "$out.stop" ]; do
    psql "$pg_conn" -AtF ' ' -c "select coalesce(state, '-'), \
      coalesce(wait_event_type || ':' || wait_event || case when wait_event_type = 'Lock' \
        then ':' || coalesce(split_part(ltrim(query), ' ', 1), '') else '' end, 'running') \
      from pg_stat_activity where datname = 'vorpix_hosts' and pid <> pg_backend_pid() \
      and backend_type = 'client backend'" >>"$out" 2>/dev/null || true
    echo "sample" >>"$out"
    sleep 0.5
  done
}

# The processors, the idlest first over a second before the runs: on a machine shared with other
# work the hosts take those that other work leaves free, the server those after wrk's.
processor_times() { awk '/^cpu[0-9]/ {busy = $2 + $3 + $4 + $7 + $8 + $9; print substr($1, 4), busy, busy + $5 + $6}' /proc/stat; }
processor_times >"$work/cpu1"
sleep 1
processor_times >"$work/cpu2"
# Each processor's share busy over the second, "processor share" a line.
shares() { awk 'NR == FNR {busy[$1] = $2; total[$1] = $3; next}
  {d = $3 - total[$1]; printf "%s %.3f\n", $1, (d > 0) ? ($2 - busy[$1]) / d : 0}' "$work/cpu1" "$work/cpu2"; }
order=($(shares | sort -k2,2n -k1,1n | awk '{print $1}'))
othersBusy=$(shares | awk '$2 > 0.5 {n++} END {print n + 0}')
# The busy clock ticks of the processors listed ($1, as taskset lists them) from snapshot $2 to $3.
busy_of() {
  awk -v list="$1" 'BEGIN {n = split(list, l, ","); for (i = 1; i <= n; i++) want[l[i]] = 1}
    NR == FNR {if ($1 in want) before += $2; next} ($1 in want) {after += $2} END {print after - before}' "$2" "$3"
}
# The processors from place $1 of the idlest-first order to place $2 (exclusive), as taskset lists them.
processors() { echo "${order[@]:$1:$(( $2 - $1 ))}" | tr ' ' ','; }

hz=$(getconf CLK_TCK)
if [ "$layout" = pinned ]; then
  # The request threads the host takes on a machine of its own with that many processors
  # (webhost/HostOptions.cpp: twice the processors over a database server, at least 8).
  hostThreads=$(( 2 * perHostCores < 8 ? 8 : 2 * perHostCores ))
  echo "hosts: pinned layout, each host $perHostCores of the $cores processors and --threads $hostThreads (its pool keeps as many connections), wrk 1, the server the rest"
else
  hostThreads=""
  echo "hosts: shared layout, hosts, server and wrk on any of the $cores processors"
fi
echo "hosts: $pages pages of a generated tree, $perHostConnections connections a host, $duration each, server max_connections $maxConnections; load average $(cut -d' ' -f1-3 /proc/loadavg), $othersBusy processors busy with other work"
one=""
for n in "${counts[@]}"; do
  if [ "$layout" = pinned ] && ! fits "$n"; then
    echo "$n hosts: left out, $(( n * perHostCores )) processors for hosts, 1 for wrk and 2 for the server do not fit in $cores"
    continue
  fi
  ports=()
  hostCores=()
  for i in $(seq 1 "$n"); do
    rm -rf "$work/web$i"
    cp -a "$work/demo" "$work/web$i"
    # Each copy names its own folder, as a copied installation must.
    sed -i "s|$work/demo|$work/web$i|g" "$work/web$i/global.asa"
    extra=()
    host_runner=()
    if [ "$layout" = pinned ]; then
      from=$(( (i - 1) * perHostCores ))
      hostCores+=("$(processors "$from" $(( from + perHostCores )))")
      host_runner=(taskset -c "${hostCores[-1]}")
      extra=(--threads "$hostThreads")
    fi
    start_host hosts "$work/web$i" "$work/web$i.log" "${extra[@]}"
    pids+=("$web_pid")
    ports+=("$web_port")
  done
  host_runner=()
  load_runner=()
  if [ "$layout" = pinned ]; then
    wrkAt=$(( n * perHostCores ))
    wrkCore=$(processors "$wrkAt" $(( wrkAt + 1 )))
    serverCores=$(processors $(( wrkAt + 1 )) "$cores")
    serverCount=$(( cores - wrkAt - 1 ))
    pin_server "$serverCores"
    load_runner=(taskset -c "$wrkCore")
    echo "$n host$([ "$n" = 1 ] || echo s): hosts on processors ${hostCores[*]}, wrk on $wrkCore, the server on $serverCores"
  else
    pin_server "0-$(( cores - 1 ))"
    serverCount=$cores
  fi
  for i in $(seq 1 "$n"); do pages_lua "$work/load$i.lua" "${ports[$((i - 1))]}"; done
  ${load_runner[@]+"${load_runner[@]}"} bash -c "$(declare -f sample_sessions); pg_conn='$pg_conn'; sample_sessions '$work/sessions.txt'" &
  sampler=$!
  processor_times >"$work/run1"
  hostsBefore=$(ticks_of "${pids[@]}")
  serverBefore=$(server_ticks)
  hostsWaitedBefore=$(waited_of "${pids[@]}")
  serverWaitedBefore=$(waited_of $(server_pids))
  started=$(date +%s.%N)
  loads=()
  for i in $(seq 1 "$n"); do
    ${load_runner[@]+"${load_runner[@]}"} wrk -t1 -c"$perHostConnections" -d"$duration" -s "$work/load$i.lua" \
      "http://127.0.0.1:${ports[$((i - 1))]}/" >"$work/wrk$i.txt" &
    loads+=("$!")
  done
  wait "${loads[@]}"
  ended=$(date +%s.%N)
  processor_times >"$work/run2"
  hostsAfter=$(ticks_of "${pids[@]}")
  serverAfter=$(server_ticks)
  hostsWaited=$(( $(waited_of "${pids[@]}") - hostsWaitedBefore ))
  serverWaited=$(( $(waited_of $(server_pids)) - serverWaitedBefore ))
  touch "$work/sessions.txt.stop"
  wait "$sampler" || true
  rm -f "$work/sessions.txt.stop"
  # Other work on the processors of the hosts and of the server (pinned): what it took from them.
  others=""
  if [ "$layout" = pinned ]; then
    hostsBusy=$(busy_of "$(echo "${hostCores[*]}" | tr ' ' ',')" "$work/run1" "$work/run2")
    serverBusy=$(busy_of "$serverCores" "$work/run1" "$work/run2")
    others=$(awk -v hb="$hostsBusy" -v h=$(( hostsAfter - hostsBefore )) -v sb="$serverBusy" \
      -v d=$(( serverAfter - serverBefore )) -v hz="$hz" -v secs="$(awk -v a="$started" -v b="$ended" 'BEGIN {print b - a}')" \
      'BEGIN {o = (hb - h) / hz / secs; p = (sb - d) / hz / secs; printf "%.1f %.1f", (o > 0) ? o : 0, (p > 0) ? p : 0}')
  fi
  rate=$(cat "$work"/wrk*.txt | awk '/^Requests\/sec:/ {r += $2} END {printf "%.0f", r}')
  served=$(cat "$work"/wrk*.txt | awk '/requests in/ {s += $1} END {print s + 0}')
  errors=$(cat "$work"/wrk*.txt | awk '/Non-2xx/ {e += $NF} END {print e + 0}')
  [ -n "$one" ] || one=$rate
  awk -v n="$n" -v r="$rate" -v one="$one" -v s="$served" -v e="$errors" -v h=$(( hostsAfter - hostsBefore )) \
      -v d=$(( serverAfter - serverBefore )) -v hz="$hz" -v secs="$(awk -v a="$started" -v b="$ended" 'BEGIN {print b - a}')" \
      -v hostProcs="$([ "$layout" = pinned ] && echo $(( n * perHostCores )) || echo "$cores")" \
      -v serverProcs="$serverCount" -v hw="$hostsWaited" -v sw="$serverWaited" -v others="$others" 'BEGIN {
    plural = (n == 1) ? "" : "s"
    ratio = (one > 0) ? r / one : 0
    hosts = (s > 0) ? sprintf("%.0f", h * 1e6 / hz / s) : "n/a"
    server = (s > 0) ? sprintf("%.0f", d * 1e6 / hz / s) : "n/a"
    refused = (e > 0) ? sprintf(" (%d answers not 200)", e) : ""
    printf "%d host%s: %.0f views/s (%.2fx one host), %s us of the hosts and %s us of the server a view%s;",
      n, plural, r, ratio, hosts, server, refused
    printf " busy: hosts %.1f of %d processors, server %.1f of %d;", h / hz / secs, hostProcs, d / hz / secs, serverProcs
    if (split(others, o, " ") == 2)
      printf " other work took %s of the hosts'"'"' processors and %s of the server'"'"'s;", o[1], o[2]
    printf " ready but waiting for a processor, on average: %.1f threads of the hosts, %.1f of the server\n",
      hw / 1e9 / secs, sw / 1e9 / secs }'
  # The server's sessions, on average over the samples: running, waiting for what, or idle (waiting
  # for their host's next statement).
  awk '$0 == "sample" {samples++; next}
       {sessions++; if ($1 == "active") { if ($2 == "running") running++; else waits[$2]++ } else idle[$1]++}
       END {
         if (samples == 0) exit
         line = sprintf("  server sessions on average: %.1f in all, %.1f running", sessions / samples, running / samples)
         for (w in waits) line = line sprintf(", %.1f waiting (%s)", waits[w] / samples, w)
         for (i in idle) line = line sprintf(", %.1f %s", idle[i] / samples, i)
         print line
       }' "$work/sessions.txt"
  rm -f "$work"/wrk*.txt
  stop_hosts
done
