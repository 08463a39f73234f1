#!/usr/bin/env bash
# catalog.sh - what a hostile document costs the search catalog, measured over the demo on SQLite:
# the peak memory (largest resident set of vorpix-index and the extractors it ran) and the time of
# a whole rebuild, beside the same rebuild of the demo alone, in one run:
#   1. the demo's own pages and documents;
#   2. the demo with a spreadsheet of a few megabytes whose shared strings unpack to SHEET_MB
#      megabytes (1024 by default), such as a visitor could hand an administrator.
# Not a test: it never runs in ctest.
#   bench/catalog.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/usage.sh"
build=${VORPIX_BUILD_DIR:-$root/build}
sheet=${SHEET_MB:-1024}

VORPIX_TARGETS="vorpix-index vorpix-demo" "$root/scripts/build" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/vorpix-catalog.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bin/vorpix-demo" "$work/demo" >/dev/null

# One rebuild: its seconds and the peak of the program and all it waited for.
measure() {
  python3 - "$build/bin/vorpix-index" "$work/demo" <<'PY'
import os, subprocess, sys, time
start = time.monotonic()
run = subprocess.Popen([sys.argv[1], "--install", sys.argv[2]], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
said = run.stderr.read().decode(errors="replace").strip()
_, status, usage = os.wait4(run.pid, 0)
took = time.monotonic() - start
print(f"peak {usage.ru_maxrss / 1024:.0f} MB, {took:.1f} s, exit {os.waitstatus_to_exitcode(status)}" + (f" ({said})" if said else ""))
PY
}

echo "catalog: the demo alone: $(measure)"
python3 - "$work/demo/wwwroot/myDocuments/01/figures.xlsx" "$sheet" <<'PY'
import sys, zipfile
unit = b"<si><t>spreadsheet</t></si>"
chunk = unit * 40000
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    with z.open("xl/sharedStrings.xml", "w") as f:
        f.write(b'<?xml version="1.0" encoding="UTF-8"?><sst>')
        for _ in range(int(sys.argv[2]) * (1 << 20) // len(chunk)):
            f.write(chunk)
        f.write(b"</sst>")
PY
size=$(du -k "$work/demo/wwwroot/myDocuments/01/figures.xlsx" | cut -f1)
echo "catalog: with a spreadsheet of $((size / 1024)) MB that unpacks to $sheet MB: $(measure)"
