#!/usr/bin/env bash
# A key's path through the hook under Wine (hook entry to SendInput returned), with the
# bar idle, with word suggestions on, and with the bar animating. Needs a measuring build of quillmark.exe
# (-DQM_KEY_PATH_TRACE=ON), which writes each injected key's time to its temp folder.
# Prints p50/p99 in microseconds for each case. A measurement run by hand, not a test.
# Usage: bench/key_path_wine.sh <quillmark.exe> <e2e target folder> [keys per case]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/e2e/lib.sh"
exe=${1:?quillmark.exe}
bin=${2:?folder with qm_e2e_target.exe and qm_bar_probe.exe}
keys=${3:-300}

work=$(mktemp -d /tmp/qm-keypath.XXXXXX)
cleanup() {
  [ -n "${animator:-}" ] && kill "$animator" 2>/dev/null
  for p in ${app_pid:-} ${target_pid:-}; do kill "$p" 2>/dev/null; done
  qm_e2e_cleanup
  rm -rf "$work"
}
trap cleanup EXIT

qm_start_xvfb
qm_make_wineprefix
winwork="Z:${work//\//\\}"
qm_start_app "$exe"
sleep 5
"$QM_WINE" "$bin/qm_e2e_target.exe" "$winwork" >"$work/target.log" 2>&1 &
target_pid=$!
timed_wait 60 test -f "$work/target.txt" || qm_fail "no target window"
target_found() { [ -n "$(window_id '^qm-e2e-target$')" ]; }
timed_wait 20 target_found || qm_fail "no target window"
tid=$(window_id '^qm-e2e-target$')
[ "$(api POST /api/toggle)" = '{"enabled":true}' ] || qm_fail "typing did not switch on"

samples() { find "$WINEPREFIX/drive_c/users" -name quillmark_key_path.txt -exec cat {} + 2>/dev/null; }
# type_keys: words of Latin letters and spaces, as a user types them.
type_keys() {
  local text; text=$(python3 -c "import sys; print(' '.join(['amar', 'desa', 'odisa', 'bhasa'] * 200)[:int(sys.argv[1])])" "$keys")
  timeout 10 xdotool windowfocus --sync "$tid" >/dev/null 2>&1
  timeout -k 5 300 xdotool type --delay 30 -- "$text" >/dev/null 2>&1
}
report() {  # report <name> <first sample line>
  samples | tail -n +"$2" | sort -n | awk -v name="$1" '{v[NR]=$1} END {
    if (NR == 0) { print name ": no samples"; exit }
    p50 = v[int((NR - 1) * 0.50) + 1]; p99 = v[int((NR - 1) * 0.99) + 1]
    printf "%s: %d keys, p50 %d us, p99 %d us, max %d us\n", name, NR, p50, p99, v[NR] }'
}

type_keys
[ -n "${QM_BENCH_DEBUG:-}" ] && { echo "target: $(wc -c <"$work/target.txt") bytes"; find "$WINEPREFIX" -name 'quillmark_key_path*'; }
report "bar idle" 1
# The same keys with word suggestions and learning on (the lexicon was read at start).
before=$(($(samples | wc -l) + 1))
[ "$(api POST /api/suggestions '{"suggest":true,"learn":true,"best_first":false}')" = \
  '{"suggest":true,"learn":true,"best_first":false}' ] || qm_fail "suggestions did not switch on"
type_keys
report "suggestions on" "$before"
api POST /api/suggestions '{"suggest":false,"learn":false,"best_first":false}' >/dev/null
before=$(($(samples | wc -l) + 1))
# The bar kept animating: its opening is asked for again and again while the keys go in.
( while true; do "$QM_WINE" "$bin/qm_bar_probe.exe" tray 0x0202 >/dev/null 2>&1; done ) &
animator=$!
type_keys
kill "$animator" 2>/dev/null; animator=
report "bar animating" "$before"
