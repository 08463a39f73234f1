#!/usr/bin/env bash
# hostile.sh - what a hostile visitor's load costs the host, measured over the demo on SQLite:
#   1. a flood of cookieless requests (wrk, FLOOD_REQUESTS of them, 100,000 by default): the
#      host's resident memory before and after, whether an administrator and a member logged in
#      before the flood are still logged in after it, and how long the host then takes to stop;
#   2. the time of a wrong password for "sa" against a name that does not exist (each the
#      median of a few tries, below the free guesses);
#   3. a public page's time alone, and while 16 clients guess passwords as fast as they can.
# Not a test: it installs wrk itself (apt-get) and never runs in ctest.
#   bench/web/hostile.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VORPIX_BUILD_DIR:-$root/build}
. "$root/bench/web/host.sh"
flood=${FLOOD_REQUESTS:-100000}

if ! command -v wrk >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends wrk curl
fi

VORPIX_TARGETS="vorpix-web vorpix-demo" "$root/scripts/build" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/vorpix-hostile.XXXXXX")
web_pid=""
guessers=()
cleanup() {
  for g in "${guessers[@]}"; do kill "$g" 2>/dev/null || true; done
  [ -n "$web_pid" ] && kill "$web_pid" 2>/dev/null && wait "$web_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bin/vorpix-demo" "$work/demo" >/dev/null
start_host hostile "$work/demo" "$work/web.log"
port=$web_port
site="http://127.0.0.1:$port"
rss() { awk '/^VmRSS/ { printf "%.0f MB", $2 / 1024 }' "/proc/$web_pid/status"; }
cookieOf() { sed -n 's/^[Ss]et-[Cc]ookie: *\(vorpix_session=[^;]*\).*/\1/p' "$1" | tr -d '\r' | head -n 1; }

# Logged in before the flood: the administrator and the member ann.
curl -s -D "$work/a.txt" -o /dev/null -d 'username=sa&password=demo' "$site/vorpix/login.asp"
admin=$(cookieOf "$work/a.txt")
curl -s -D "$work/m0.txt" -o /dev/null "$site/vrx.asp?pageId=6"
curl -s -D "$work/m.txt" -o /dev/null -b "$(cookieOf "$work/m0.txt")" -H "Referer: $site/vrx.asp?pageId=6" \
  -d 'vorpix_pageId=6&vorpix_username=ann&vorpix_password=demo&vorpix_loginTarget=current' "$site/vrxLogin.asp"
member=$(cookieOf "$work/m.txt")
echo "hostile: memory before the flood: $(rss)"

echo "hostile: $flood cookieless requests..."
rate=$(wrk -t4 -c64 -d120s -s /dev/stdin "$site/vrx.asp?pageId=1" <<LUA | sed -n 's/^Requests\/sec: *//p'
local sent = 0
request = function()
  sent = sent + 1
  if sent > $(( flood / 4 )) then wrk.thread:stop() end
  return wrk.format(nil, nil, nil)
end
LUA
)
echo "hostile: flood at $rate requests/s; memory after it: $(rss)"
adminPage=$(curl -s -b "$admin" "$site/vorpix/login.asp")
memberDoc=$(curl -s -o /dev/null -w '%{http_code}' -b "$member" "$site/myDocuments/01/001/members.txt")
case "$adminPage" in *"Logged in as"*) echo "hostile: the administrator is still logged in" ;; *) echo "hostile: the administrator was logged out" ;; esac
[ "$memberDoc" = 200 ] && echo "hostile: the member is still logged in" || echo "hostile: the member was logged out ($memberDoc)"

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
known=$(for i in 1 2 3 4; do curl -s -o /dev/null -w '%{time_total}\n' -d "username=sa&password=wrong$i" "$site/vorpix/login.asp"; done | median)
unknown=$(for i in 1 2 3 4; do curl -s -o /dev/null -w '%{time_total}\n' -d "username=nobody$i&password=wrong$i" "$site/vorpix/login.asp"; done | median)
echo "hostile: a wrong password for sa takes ${known}s, one for a name that does not exist ${unknown}s"

alone=$(for i in 1 2 3 4 5; do curl -s -o /dev/null -w '%{time_total}\n' "$site/vrx.asp?pageId=2"; done | median)
for g in $(seq 1 16); do
  ( while :; do curl -s -o /dev/null -d "vorpix_pageId=6&vorpix_username=ann&vorpix_password=g$g$RANDOM" "$site/vrxLogin.asp"; done ) &
  guessers+=($!)
done
sleep 3
busy=$(for i in 1 2 3 4 5; do curl -s -o /dev/null -w '%{time_total}\n' "$site/vrx.asp?pageId=2"; done | median)
refused=$(curl -s -o /dev/null -w '%{http_code}' -d 'vorpix_pageId=6&vorpix_username=ann&vorpix_password=x' "$site/vrxLogin.asp")
for g in "${guessers[@]}"; do kill "$g" 2>/dev/null || true; done
guessers=()
echo "hostile: a public page takes ${alone}s alone and ${busy}s beside 16 guessing clients (a further guess: $refused)"

start=$(date +%s.%N)
kill -TERM "$web_pid"
wait "$web_pid" || true
web_pid=""
echo "hostile: the host stopped $(echo "$(date +%s.%N) - $start" | bc) s after SIGTERM"
