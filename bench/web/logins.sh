#!/usr/bin/env bash
# logins.sh - how the host answers logins when it is busy or guessed at, over the demo on SQLite:
#   1. 500 connections, each asking about once a second, one request in 50 a member's right
#      login (wrk): how many logins were let in (302) and how many refused as too many (503);
#   2. the same 500 connections asking as fast as they are answered: the password checks' cost
#      then bounds the logins answered;
#   3. sa's right password from 127.0.0.3, eight times, while 16 clients guess it from forty other
#      loopback addresses.
# Not a test: it installs wrk itself (apt-get) and never runs in ctest.
#   bench/web/logins.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/usage.sh"
build=${VORPIX_BUILD_DIR:-$root/build}
. "$root/bench/web/host.sh"
seconds=${LOAD_SECONDS:-30}

need_load_tools

VORPIX_TARGETS="vorpix-web vorpix-demo" "$root/scripts/build" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/vorpix-logins.XXXXXX")
web_pid=""
guessers=()
cleanup() {
  for g in "${guessers[@]}"; do kill "$g" 2>/dev/null || true; done
  [ -n "$web_pid" ] && kill "$web_pid" 2>/dev/null && wait "$web_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bin/vorpix-demo" "$work/demo" >/dev/null
# The logins' answers, as the host's log gives them: "N 302, N 503".
answers() { grep '"POST /vrxLogin.asp"' "$1" | awk '{ n[$5]++ } END { for (s in n) { printf "%s%d %s", sep, n[s], s; sep = ", " } }'; }

load() {  # NAME PACE: PACE "paced" waits about a second between a connection's requests
  start_host logins "$work/demo" "$work/$1.log"
  cat > "$work/$1.lua" <<LUA
local n = 0
request = function()
  n = n + 1
  if n % 50 == 0 then
    return wrk.format("POST", "/vrxLogin.asp", {["Content-Type"] = "application/x-www-form-urlencoded",
      ["Referer"] = "http://127.0.0.1:$web_port/vrx.asp?pageId=6"},
      "vorpix_pageId=6&vorpix_username=ann&vorpix_password=demo&vorpix_loginTarget=current")
  end
  return wrk.format("GET", "/vrx.asp?pageId=1")
end
LUA
  [ "$2" = paced ] && echo 'delay = function() return math.random(500, 1500) end' >> "$work/$1.lua"
  rate=$(wrk -t4 -c500 -d"${seconds}s" -s "$work/$1.lua" "http://127.0.0.1:$web_port/" | sed -n 's/^Requests\/sec: *//p')
  kill "$web_pid"; wait "$web_pid" 2>/dev/null || true; web_pid=""
  echo "logins: $1, $rate requests/s, the logins answered: $(answers "$work/$1.log")"
}
load "500 connections at a visitor's pace" paced
load "500 connections as fast as they go" fast

start_host logins "$work/demo" "$work/guessed.log"
site="http://127.0.0.1:$web_port"
for g in $(seq 1 16); do
  ( i=$g; while :; do
      curl -s -o /dev/null --interface "127.0.0.$(( 10 + i % 40 ))" -d "username=sa&password=guess$i" "$site/vorpix/login.asp"
      i=$(( i + 16 ))
    done ) &
  guessers+=($!)
done
sleep 3
owner=$(for i in 1 2 3 4 5 6 7 8; do
  curl -s -o /dev/null -w '%{http_code} ' --interface 127.0.0.3 -d 'username=sa&password=demo' "$site/vorpix/login.asp"
done)
echo "logins: sa's own logins while 16 clients guess from 40 addresses: $owner"
