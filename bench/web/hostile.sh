#!/usr/bin/env bash
# hostile.sh - what a hostile visitor's load costs the host, measured over the demo on SQLite, one
# section after the other against one host:
#   flood          a flood of cookieless requests (wrk, FLOOD_REQUESTS of them, 100,000 by
#                  default): the host's resident memory before and after, and whether an
#                  administrator and a member logged in before the flood are still logged in;
#   guesses        the time of a wrong password for "sa" against a name that does not exist (each
#                  the median of a few tries, below the free guesses);
#   guessers       a public page's time alone, and while 16 clients guess passwords as fast as
#                  they can;
#   slow-readers   a 100 MB file on the static road beside the same file through the secured
#                  download: the host's peak resident memory while 12 clients read it slowly, the
#                  time of one whole read at full speed, of its last megabyte asked as a range, and
#                  how much of 30 MB a client reading at 2 MB/s gets;
#   feeds          the home page's second body an XML feed of a hostile source (two megabytes of
#                  empty elements; a style sheet that doubles what it builds; a reply of sixteen
#                  megabytes): the host's resident memory before, its peak while 12 views of the
#                  page run at once, how long they took and the memory 5 s after; then a
#                  feed source that takes connections and says nothing, and a feed whose style
#                  sheet would run for ever, each under 16 views of its page: the home page's time
#                  meanwhile, how many views the source held and how long, and how many were told
#                  at once that it was busy;
# and last how long the host then takes to stop after SIGTERM.
# Not a test: it installs wrk itself (apt-get) and never runs in ctest.
#   bench/web/hostile.sh [SECTION...]   (every section by default)
# A new section is a function section_NAME below (a "-" of its name written "_") and its name in `all`.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/usage.sh"
build=${VORPIX_BUILD_DIR:-$root/build}
. "$root/bench/web/host.sh"
flood=${FLOOD_REQUESTS:-100000}
all=(flood guesses guessers slow-readers feeds)
sections=("$@")
[ ${#sections[@]} -gt 0 ] || sections=("${all[@]}")
for s in "${sections[@]}"; do
  case " ${all[*]} " in *" $s "*) ;; *) echo "hostile: no section $s (sections: ${all[*]})" >&2; exit 2 ;; esac
done

need_load_tools

VORPIX_TARGETS="vorpix-web vorpix-demo" "$root/scripts/build" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/vorpix-hostile.XXXXXX")
web_pid=""
helpers=()
stop_helpers() {
  for h in "${helpers[@]}"; do kill "$h" 2>/dev/null || true; done
  for h in "${helpers[@]}"; do wait "$h" 2>/dev/null || true; done
  helpers=()
}
cleanup() {
  stop_helpers
  [ -n "$web_pid" ] && kill "$web_pid" 2>/dev/null && wait "$web_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bin/vorpix-demo" "$work/demo" >/dev/null
# SQL on the demo's database while the host serves it (the host reads feed rows on every view).
sql() { python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.executescript(sys.argv[2]); c.commit()' "$work/demo/vorpix.db" "$1"; }
sql "update VORPIX_SETUP set value = '1' where parameter = 'vorpix_feeds'"   # read once, at the host's start
start_host hostile "$work/demo" "$work/web.log"
port=$web_port
site="http://127.0.0.1:$port"
rssKB() { awk '/^VmRSS/ { print $2 }' "/proc/$web_pid/status"; }
rss() { echo "$(( $(rssKB) / 1024 )) MB"; }
cookieOf() { sed -n 's/^[Ss]et-[Cc]ookie: *\(vorpix_session=[^;]*\).*/\1/p' "$1" | tr -d '\r' | head -n 1; }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

section_flood() {
  # Logged in before the flood: the administrator and the member ann.
  curl -s -D "$work/a.txt" -o /dev/null -d 'username=sa&password=demo' "$site/vorpix/login.asp"
  local admin member
  admin=$(cookieOf "$work/a.txt")
  curl -s -D "$work/m0.txt" -o /dev/null "$site/vrx.asp?pageId=6"
  curl -s -D "$work/m.txt" -o /dev/null -b "$(cookieOf "$work/m0.txt")" -H "Referer: $site/vrx.asp?pageId=6" \
    -d 'vorpix_pageId=6&vorpix_username=ann&vorpix_password=demo&vorpix_loginTarget=current' "$site/vrxLogin.asp"
  member=$(cookieOf "$work/m.txt")
  echo "hostile: memory before the flood: $(rss)"

  echo "hostile: $flood cookieless requests..."
  local rate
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
  local adminPage memberDoc
  adminPage=$(curl -s -b "$admin" "$site/vorpix/login.asp")
  memberDoc=$(curl -s -o /dev/null -w '%{http_code}' -b "$member" "$site/myDocuments/01/001/members.txt")
  case "$adminPage" in *"Logged in as"*) echo "hostile: the administrator is still logged in" ;; *) echo "hostile: the administrator was logged out" ;; esac
  [ "$memberDoc" = 200 ] && echo "hostile: the member is still logged in" || echo "hostile: the member was logged out ($memberDoc)"
}

section_guesses() {
  local known unknown
  known=$(for i in 1 2 3 4; do curl -s -o /dev/null -w '%{time_total}\n' -d "username=sa&password=wrong$i" "$site/vorpix/login.asp"; done | median)
  unknown=$(for i in 1 2 3 4; do curl -s -o /dev/null -w '%{time_total}\n' -d "username=nobody$i&password=wrong$i" "$site/vorpix/login.asp"; done | median)
  echo "hostile: a wrong password for sa takes ${known}s, one for a name that does not exist ${unknown}s"
}

section_guessers() {
  local alone busy refused
  alone=$(for i in 1 2 3 4 5; do curl -s -o /dev/null -w '%{time_total}\n' "$site/vrx.asp?pageId=2"; done | median)
  for g in $(seq 1 16); do
    ( while :; do curl -s -o /dev/null -d "vorpix_pageId=6&vorpix_username=ann&vorpix_password=g$g$RANDOM" "$site/vrxLogin.asp"; done ) &
    helpers+=($!)
  done
  sleep 3
  busy=$(for i in 1 2 3 4 5; do curl -s -o /dev/null -w '%{time_total}\n' "$site/vrx.asp?pageId=2"; done | median)
  refused=$(curl -s -o /dev/null -w '%{http_code}' -d 'vorpix_pageId=6&vorpix_username=ann&vorpix_password=x' "$site/vrxLogin.asp")
  stop_helpers
  echo "hostile: a public page takes ${alone}s alone and ${busy}s beside 16 guessing clients (a further guess: $refused)"
}

section_slow_readers() {
  local web=$work/demo/wwwroot mb=$((1024 * 1024))
  truncate -s $((100 * mb)) "$web/large.bin" "$web/myDocuments/01/large.pdf"   # sparse: no disk, no time
  truncate -s $((30 * mb)) "$web/steady.bin" "$web/myDocuments/01/steady.pdf"
  local road name path steadyPath before peak now whole tail steady
  for road in "static road:/large.bin:/steady.bin" "secured download:/myDocuments/01/large.pdf:/myDocuments/01/steady.pdf"; do
    IFS=: read -r name path steadyPath <<<"$road"
    before=$(rssKB)
    peak=$before
    for r in $(seq 1 12); do
      curl -s --limit-rate 100k -o /dev/null "$site$path" &
      helpers+=($!)
    done
    for _ in $(seq 1 30); do   # three seconds of readers, the host's memory looked at every tenth
      now=$(rssKB)
      [ "$now" -gt "$peak" ] && peak=$now
      sleep 0.1
    done
    stop_helpers
    whole=$(curl -s -o /dev/null -w '%{time_total}' "$site$path")
    tail=$(curl -s -o /dev/null -H "Range: bytes=$((99 * mb))-" -w '%{time_total} %{http_code} %{size_download}' "$site$path")
    steady=$(curl -s --limit-rate 2M -o /dev/null -w '%{size_download} bytes in %{time_total}s' "$site$steadyPath" || true)
    echo "hostile: $name, 12 slow readers of 100 MB: host at $((before / 1024)) MB before, $((peak / 1024)) MB at most among them"
    echo "hostile: $name, 100 MB read whole in ${whole}s; its last MB as a range: ${tail% * *}s (${tail#* })"
    echo "hostile: $name, 30 MB read at 2 MB/s: $steady of $((30 * mb))"
  done
}

section_feeds() {
  local feeds=$work/feeds
  mkdir -p "$feeds"
  python3 - "$feeds" <<'PY'
import sys
d = sys.argv[1]
open(d + "/small-elements.xml", "w").write("<r>" + "<a/>" * ((2 * 1024 * 1024 - 16) // 4) + "</r>")
open(d + "/oversize.xml", "w").write("<r>" + "<a/>" * (4 * 1024 * 1024) + "</r>")
open(d + "/tiny.xml", "w").write("<r/>")
xsl = '<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">%s</xsl:stylesheet>'
open(d + "/count.xsl", "w").write(xsl % '<xsl:template match="/"><p><xsl:value-of select="count(//*)"/></p></xsl:template>')
open(d + "/doubling.xsl", "w").write(xsl % (
    '<xsl:template match="/"><xsl:call-template name="n"><xsl:with-param name="d" select="0"/></xsl:call-template></xsl:template>'
    '<xsl:template name="n"><xsl:param name="d"/><xsl:if test="$d &lt; 22"><b>'
    '<xsl:call-template name="n"><xsl:with-param name="d" select="$d + 1"/></xsl:call-template>'
    '<xsl:call-template name="n"><xsl:with-param name="d" select="$d + 1"/></xsl:call-template></b></xsl:if></xsl:template>'))
open(d + "/spin.xsl", "w").write(xsl % (
    '<xsl:template match="/"><xsl:call-template name="n"><xsl:with-param name="d" select="0"/></xsl:call-template></xsl:template>'
    '<xsl:template name="n"><xsl:param name="d"/><xsl:if test="$d &lt; 40">'
    '<xsl:call-template name="n"><xsl:with-param name="d" select="$d + 1"/></xsl:call-template>'
    '<xsl:call-template name="n"><xsl:with-param name="d" select="$d + 1"/></xsl:call-template></xsl:if></xsl:template>'))
PY
  # The hostile source serves those files; the silent one takes connections and never answers.
  python3 - "$feeds" >"$work/source.port" 2>/dev/null <<'PY' &
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
handler.log_message = lambda *a: None
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
print(server.server_address[1], flush=True)
server.serve_forever()
PY
  helpers+=($!)
  python3 - >"$work/silent.port" <<'PY' &
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(64)
print(s.getsockname()[1], flush=True)
held = []
while True:
    held.append(s.accept()[0])
PY
  helpers+=($!)
  local source silent
  for _ in $(seq 1 50); do [ -s "$work/source.port" ] && [ -s "$work/silent.port" ] && break; sleep 0.1; done
  source="http://127.0.0.1:$(cat "$work/source.port")"
  silent="http://127.0.0.1:$(cat "$work/silent.port")"
  sql "insert into VORPIX_FEEDS_XML (feedId, feedSite, feedLang, feedName, feedURL_XML, feedURL_XSL, feedFile_XML, feedFile_XSL, feedParameters, feedPreserveWhiteSpace) values
         (901, '01', 'en', 'small elements', '$source/small-elements.xml', '$source/count.xsl', '', '', '', 0),
         (902, '01', 'en', 'doubling', '$source/tiny.xml', '$source/doubling.xsl', '', '', '', 0),
         (903, '01', 'en', 'oversize', '$source/oversize.xml', '$source/count.xsl', '', '', '', 0),
         (905, '01', 'en', 'spinning', '$source/tiny.xml', '$source/spin.xsl', '', '', '', 0);
       insert into VORPIX_FEEDS_HTML (feedId, feedSite, feedLang, feedName, feedURL, feedFile, feedParameters) values
         (904, '01', 'en', 'silent', '$silent/news.asp', '', '')"
  local feed what before peak after took start views
  for feed in "901:two megabytes of empty elements" "902:a style sheet that doubles" "903:a reply of sixteen megabytes"; do
    what=${feed#*:}
    sql "update VORPIX_BODIES_LIVE set bodyType = 3, feedId = ${feed%%:*} where pageId = 1 and bodyId = 2"
    before=$(rssKB)
    echo 5 >"/proc/$web_pid/clear_refs"   # the peak from here on
    start=$(date +%s.%N)
    views=()
    for r in $(seq 1 12); do curl -s -o /dev/null "$site/vrx.asp?pageId=1" & views+=($!); done
    wait "${views[@]}" || true
    took=$(echo "$(date +%s.%N) - $start" | bc)
    peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$web_pid/status")
    sleep 5   # freed memory goes back a second after its last use
    after=$(rssKB)
    echo "hostile: feed of $what, 12 views at once: host at $((before / 1024)) MB before, $((peak / 1024)) MB at most, $((after / 1024)) MB after; all answered in ${took}s"
  done
  sql "update VORPIX_BODIES_LIVE set bodyType = 1, feedId = 0 where pageId = 1 and bodyId = 2;
       update VORPIX_BODIES_LIVE set bodyType = 2, feedId = 904 where pageId = 2 and bodyId = 2"
  # 16 views of page 2 at once, its feed `$1` held by its source ($2: what a held view shows): the
  # home page's time meanwhile, how many views were held (the longest of them) and how many told
  # at once that the source was busy.
  held_views() {
    local home busy waited r
    views=()
    for r in $(seq 1 16); do
      curl -s -o "$work/held-$r.html" -w '%{time_total}\n' "$site/vrx.asp?pageId=2" >"$work/held-$r.time" &
      views+=($!)
    done
    sleep 0.5
    home=$(for i in 1 2 3 4 5; do curl -s -o /dev/null -w '%{time_total}\n' "$site/vrx.asp?pageId=1"; done | median)
    wait "${views[@]}" || true
    busy=$(cat "$work"/held-*.html | grep -o "is already answering" | wc -l || true)
    waited=$(for r in $(seq 1 16); do if grep -q "$2" "$work/held-$r.html"; then cat "$work/held-$r.time"; fi; done | sort -n | tail -n 1)
    echo "hostile: 16 views of a page whose $1: the home page meanwhile ${home}s; $((16 - busy)) views were held (the longest ${waited:-0}s), $busy were told at once the source was busy"
  }
  held_views "feed source says nothing" "sent nothing"
  sql "update VORPIX_BODIES_LIVE set bodyType = 3, feedId = 905 where pageId = 2 and bodyId = 2"
  held_views "feed's style sheet would run for ever" "runs longer than"
  sql "update VORPIX_BODIES_LIVE set bodyType = 1, feedId = 0 where pageId = 2 and bodyId = 2"
  stop_helpers
}

for s in "${sections[@]}"; do "section_${s//-/_}"; done

start=$(date +%s.%N)
kill -TERM "$web_pid"
wait "$web_pid" || true
web_pid=""
echo "hostile: the host stopped $(echo "$(date +%s.%N) - $start" | bc) s after SIGTERM"
