#!/usr/bin/env bash
# What an idle program costs under Wine: starts quillmark.exe with its bar shown in a
# fresh prefix and display, lets it settle, then reports the CPU time the program (and
# its wineserver) used over the idle seconds, and the bar thread's wake-ups when the
# probe can ask for them. A measurement run by hand, not a test.
# Usage: bench/idle_wine.sh <quillmark.exe> [seconds] [qm_bar_probe.exe]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/e2e/lib.sh"
exe=${1:?quillmark.exe}
seconds=${2:-60}
probe=${3:-}
[ -f "$exe" ] || qm_fail "$exe is missing"

work=$(mktemp -d /tmp/qm-idle.XXXXXX)
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null
  qm_e2e_cleanup
  rm -rf "$work"
}
trap cleanup EXIT

qm_start_xvfb
qm_make_wineprefix
qm_start_app "$exe"

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
# The wineserver of this prefix: the one whose environment names it.
server_pid() {
  local p
  for p in $(pgrep -x wineserver64) $(pgrep -x wineserver); do
    tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qx "WINEPREFIX=$WINEPREFIX" && { echo "$p"; return; }
  done
}
wakeups() {
  [ -n "$probe" ] || return 0
  timeout 20 "$QM_WINE" "$probe" wakeups 2>/dev/null | tr -d '\r' | sed -n 's/^wakeups=//p'
}

sleep 10  # start-up, the opening animation and the first font scan are over
server=$(server_pid)
hz=$(getconf CLK_TCK)
app0=$(cpu_ticks "$app_pid")
srv0=$(cpu_ticks "${server:-0}")
wake0=$(wakeups)
sleep "$seconds"
wake1=$(wakeups)
app1=$(cpu_ticks "$app_pid")
srv1=$(cpu_ticks "${server:-0}")
echo "idle ${seconds}s: quillmark.exe cpu=$(echo "scale=3; ($app1 - $app0) / $hz" | bc)s" \
  "wineserver cpu=$(echo "scale=3; ($srv1 - $srv0) / $hz" | bc)s" \
  "bar wake-ups=${wake0:-?}->${wake1:-?}"
