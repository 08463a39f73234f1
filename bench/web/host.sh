# host.sh - starts vorpix-web over an installation on a free loopback port, for the web benchmarks.
# Sourced; start_host NAME INSTALL LOG [ARGS...] sets web_pid and web_port, or says why and exits;
# need_load_tools installs wrk and curl where they are missing; cookie_of and sessions_script give
# wrk the sessions of visitors; start_nginx serves a page as a file; start_postgres starts a
# throw-away database server.
need_load_tools() {
  command -v wrk >/dev/null && command -v curl >/dev/null && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends wrk curl
}
# The host runs under the command in the array host_runner where one is set (as valgrind), and is
# waited for host_wait tenths of a second (default 100).
start_host() {
  local name=$1 install=$2 log=$3
  shift 3
  ${host_runner[@]+"${host_runner[@]}"} "$build/bin/vorpix-web" --install "$install" --listen 127.0.0.1:0 "$@" 2>"$log" &
  web_pid=$!
  for _ in $(seq 1 "${host_wait:-100}"); do
    grep -q "on http://127.0.0.1:" "$log" && break
    sleep 0.1
  done
  web_port=$(sed -n 's|.*on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$log" | head -n 1)
  [ -n "$web_port" ] || { echo "$name: vorpix-web did not start:" >&2; cat "$log" >&2; exit 1; }
}
# start_nginx FOLDER FROM NAME: nginx serving FOLDER/static (which holds page.html) as files on the
# first free loopback port after FROM, its own files in FOLDER; sets nginx_pid and nginx_port, or
# says why and exits.
start_nginx() {
  local folder=$1 from=$2 name=$3 bin
  bin=$(command -v nginx || echo /usr/sbin/nginx)
  nginx_pid=""
  for nginx_port in $(seq $(( from + 1 )) $(( from + 50 ))); do
    cat > "$folder/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $folder/nginx.pid;
error_log $folder/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  default_type text/html;
  server {
    listen 127.0.0.1:$nginx_port;
    root $folder/static;
  }
}
CONF
    "$bin" -c "$folder/nginx.conf" -p "$folder" 2>>"$folder/nginx-start.log" &
    nginx_pid=$!
    for _ in $(seq 1 50); do
      kill -0 "$nginx_pid" 2>/dev/null || break
      curl -s "http://127.0.0.1:$nginx_port/page.html" | cmp -s - "$folder/static/page.html" && return 0
      sleep 0.1
    done
    kill "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
    nginx_pid=""
  done
  echo "$name: nginx did not start:" >&2
  cat "$folder/nginx-start.log" >&2
  exit 1
}
# Runs a PostgreSQL program as the server's own user where the bench runs as root.
run_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
# start_postgres FOLDER DATABASE NAME: a throw-away PostgreSQL server in FOLDER (written to its
# pgbin, stopped by stop_postgres FOLDER) on a free port, with an empty DATABASE; sets pgbin and
# pg_conn, or says why and exits.
start_postgres() {
  local folder=$1 database=$2 name=$3 port
  pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
  [ -n "$pgbin" ] && [ -x "$pgbin/initdb" ] || { echo "$name: PostgreSQL is not installed" >&2; exit 1; }
  mkdir -p "$folder"
  [ "$(id -u)" -eq 0 ] && chown postgres "$folder"
  port=$(( 20000 + RANDOM % 20000 ))
  run_pg "$pgbin/initdb" -D "$folder/data" -U vorpix -A trust -E UTF8 >/dev/null
  run_pg "$pgbin/pg_ctl" -D "$folder/data" -l "$folder/log" -w \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $folder -c fsync=off -c max_connections=400" start >/dev/null
  run_pg "$pgbin/psql" -h 127.0.0.1 -p "$port" -U vorpix -d postgres -qc "create database $database" >/dev/null
  pg_conn="host=127.0.0.1 port=$port dbname=$database user=vorpix"
}
stop_postgres() {
  [ -n "${pgbin:-}" ] && run_pg "$pgbin/pg_ctl" -D "$1/data" -m immediate stop >/dev/null 2>&1 || true
}
# The Lua of a wrk script that numbers wrk's threads from 1, as `id` in each thread.
lua_thread_ids() {
  cat <<'LUA'
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("id", threads)
end
LUA
}
# The session cookie that the response headers in file $1 set.
cookie_of() { sed -n 's/^[Ss]et-[Cc]ookie: *\(vorpix_session=[^;]*\).*/\1/p' "$1" | tr -d '\r' | head -n 1; }
# sessions_script FILE COUNT URL [URL...]: a wrk script of COUNT sessions, each of which has seen
# every URL (so their unique hits are counted before a measurement). Each wrk thread takes its
# requests' cookies in turn from a share of its own, larger than the connections it holds, so
# that no two requests in flight share a session; wrk is run with `-s FILE URL -- THREADS`.
sessions_script() {
  local file=$1 count=$2 headers status cookie url
  shift 2
  headers=$(mktemp)
  {
    echo "cookies = {"
    for _ in $(seq 1 "$count"); do
      status=$(curl -s -D "$headers" -o /dev/null -w '%{http_code}' "$1")
      [ "$status" = 200 ] || { echo "$1 answered $status" >&2; rm -f "$headers"; return 1; }
      cookie=$(cookie_of "$headers")
      [ -n "$cookie" ] || { echo "$1 set no session cookie" >&2; rm -f "$headers"; return 1; }
      for url in "${@:2}"; do
        status=$(curl -s -o /dev/null -w '%{http_code}' -H "Cookie: $cookie" "$url")
        [ "$status" = 200 ] || { echo "$url answered $status" >&2; rm -f "$headers"; return 1; }
      done
      echo "  \"$cookie\","
    done
    echo "}"
    lua_thread_ids
    cat <<'LUA'
function init(args)
  share = math.floor(#cookies / tonumber(args[1]))
  base = (id - 1) * share
  n = 0
end
function request()
  n = n + 1
  return wrk.format(nil, nil, { ["Cookie"] = cookies[base + (n % share) + 1] })
end
LUA
  } >"$file"
  rm -f "$headers"
}
