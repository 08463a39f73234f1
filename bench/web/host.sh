# host.sh - starts vorpix-web over an installation on a free loopback port, for the web benchmarks.
# Sourced; start_host NAME INSTALL LOG [ARGS...] sets web_pid and web_port, or says why and exits;
# need_load_tools installs wrk and curl where they are missing.
need_load_tools() {
  command -v wrk >/dev/null && command -v curl >/dev/null && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends wrk curl
}
start_host() {
  local name=$1 install=$2 log=$3
  shift 3
  "$build/bin/vorpix-web" --install "$install" --listen 127.0.0.1:0 "$@" 2>"$log" &
  web_pid=$!
  for _ in $(seq 1 100); do
    grep -q "on http://127.0.0.1:" "$log" && break
    sleep 0.1
  done
  web_port=$(sed -n 's|.*on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$log" | head -n 1)
  [ -n "$web_port" ] || { echo "$name: vorpix-web did not start:" >&2; cat "$log" >&2; exit 1; }
}
