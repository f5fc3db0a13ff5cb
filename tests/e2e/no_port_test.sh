#!/usr/bin/env bash
# End to end under Xvfb and Wine: the interactive quillmark.exe started while all 21 of
# its ports are taken still installs the hook, shows the bar and composes Odia into
# another program; its settings window, used from the keyboard alone, shows on its info
# tab that the page is unavailable (a picture of it is kept in
# build/e2e-screenshots/no_port_test, QM_E2E_SHOTS to change); the exit confirmation is
# cancelled from the keyboard.
# Usage: tests/e2e/no_port_test.sh <repo root>
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
root=$(cd "$root" && pwd)
. "$root/tests/e2e/lib.sh"

# The whole run is bounded even if something below hangs.
qm_bounded 240 30 "$root"

app_exe=$root/build/windows/desktop/quillmark.exe
bin=$root/build/windows/tests/e2e/target
target_exe=$bin/qm_e2e_target.exe
probe_exe=$bin/qm_window_probe.exe
post_exe=$bin/qm_post_message.exe
qm_require_windows_build "$app_exe" "$target_exe" "$probe_exe" "$post_exe"
qm_require_tools xdotool python3 import

work=$(mktemp -d /tmp/qm-no-port-e2e.XXXXXX)
cleanup() {
  for p in ${app_pid:-} ${target_pid:-} ${holder_pid:-}; do kill "$p" 2>/dev/null; done
  qm_e2e_cleanup
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAIL: no-port test stopped" >&2; exit 143' TERM INT

qm_start_xvfb
qm_make_wineprefix
winwork="Z:${work//\//\\}"

# --- all 21 ports of a free block held by another program
base=$(python3 - <<'PY'
import random, socket
for _ in range(200):
    b = random.randint(20000, 60000)
    socks = []
    try:
        for p in range(b, b + 21):
            s = socket.socket(); s.bind(("127.0.0.1", p)); socks.append(s)
    except OSError:
        continue
    finally:
        for s in socks: s.close()
    print(b); break
PY
)
[ -n "$base" ] || qm_fail "no free block of 21 ports"
python3 - "$base" >"$work/hold.out" <<'PY' &
import socket, sys, time
b = int(sys.argv[1]); held = []
for p in range(b, b + 21):
    s = socket.socket(); s.bind(("127.0.0.1", p)); s.listen(1); held.append(s)
print("ready", flush=True)
time.sleep(600)
PY
holder_pid=$!
timed_wait 10 grep -q ready "$work/hold.out" || qm_fail "could not hold the ports"

# --- the program, then the target window
QUILLMARK_UI_PORT=$base "$QM_WINE" "$app_exe" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
bar_shown() { [ "$(window_state QuillmarkSleekBarClass | cut -d' ' -f1)" = 1 ]; }
check_within "with every port taken the program starts its bar" 60 bar_shown ||
  qm_fail "no bar: $(cat "$work/app.err")"
kill -0 "$app_pid" 2>/dev/null && pass "and keeps running" || fail "and keeps running"
[ -z "$(qm_banner_port "$work/app.out")" ] && pass "no address is announced" || fail "an address was announced"

# --- typing: the bar exists once the hook is in, so Ctrl+Space switches Odia on
"$QM_WINE" "$target_exe" "$winwork" >"$work/target.log" 2>&1 &
target_pid=$!
timed_wait 60 test -f "$work/target.txt" || qm_fail "target window did not start: $(cat "$work/target.log")"
wid=$(timed_wait 20 window_id '^qm-e2e-target$' >/dev/null; window_id '^qm-e2e-target$')
[ -n "$wid" ] || qm_fail "target window not found"

text_is() { [ "$(cat "$work/target.txt" 2>/dev/null)" = "$1" ]; }
xdotool windowmove "$wid" 100 300 >/dev/null 2>&1
timeout 10 xdotool windowfocus --sync "$wid" >/dev/null 2>&1 || qm_fail "could not focus the target"
timeout 10 xdotool key ctrl+space
timeout 30 xdotool type --delay 80 -- 'mun '
check "Ctrl+Space, then 'mun ' types ମୁଁ into the other program" text_is 'ମୁଁ ' ||
  echo "  the target holds: $(cat "$work/target.txt")"

# --- the settings window from the keyboard alone: Tab to the tab strip, the arrows to
# the info tab, which says the page is unavailable; Escape closes
"$QM_WINE" "$post_exe" QuillmarkSleekBarClass 3 >/dev/null 2>&1 || fail "could not ask for the settings window"
settings_shown() { [ "$(window_state QuillmarkSettingsWndClass | cut -d' ' -f1)" = 1 ]; }
check "the settings window opens" settings_shown
read -r _ sx sy sw sh <<<"$(window_state QuillmarkSettingsWndClass)"
pixel() {  # pixel <x> <y> in the settings window: "r,g,b"
  import -window root -crop "1x1+$((sx + $1))+$((sy + $2))" +repage -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | tail -n1
}
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
if [ -n "${sx:-}" ]; then
  # A click on the footer's empty part, as a user's; Wine with no window manager gives
  # the X focus only when asked, as the other tests do.
  timeout 10 xdotool mousemove --sync $((sx + 300)) $((sy + 322)) click 1 sleep 0.3 mousemove --sync 5 795
  timeout 10 xdotool windowfocus --sync "$(window_id '^Quillmark Odia — Settings$')" 2>/dev/null; sleep 0.2
  timeout 10 xdotool key --delay 120 Tab Right Right Right
  # The info tab's fill, and the focus ring two pixels out from it in the accent.
  check "Tab, then three right arrows show the info tab" pixel_is 377 9 74,49,33
  check "with the focus ring around it" pixel_is 372 20 249,115,22
  qm_wait_still 5 "$sx" "$sy" "$sw" "$sh"
  odia_pixel=$(pixel 530 12)
  qm_shots_dir "$root/build/e2e-screenshots/no_port_test"
  import -window root -crop "${sw}x${sh}+$sx+$sy" +repage "$shots/no_port_info_tab.png" &&
    pass "the info tab pictured ($shots/no_port_info_tab.png)" || fail "the info tab pictured"
  timeout 10 xdotool key Tab
  check "Tab moves the ring on to the Odia button" pixel_is 514 20 249,115,22
  timeout 10 xdotool key space
  odia_off_shown() { [ "$(pixel 514 20)" = 249,115,22 ] && [ "$(pixel 530 12)" != "$odia_pixel" ]; }
  check "and Space there switches Odia off" odia_off_shown
  timeout 10 xdotool key Escape
  settings_hidden() { [ "$(window_state QuillmarkSettingsWndClass | cut -d' ' -f1)" = 0 ]; }
  check "Escape closes it" settings_hidden
fi

# --- the exit confirmation from the keyboard: Tab to Cancel, Enter
read -r _ bx by _ _ <<<"$(window_state QuillmarkSleekBarClass)"
timeout 10 xdotool mousemove --sync $((bx + 353)) $((by + 40)) click 1
confirm_shown() { [ "$(window_state QuillmarkExitConfirmClass | cut -d' ' -f1)" = 1 ]; }
if check "the bar's close button opens the confirmation" confirm_shown; then
  read -r _ cx cy _ _ <<<"$(window_state QuillmarkExitConfirmClass)"
  timeout 10 xdotool sleep 0.3 mousemove --sync $((cx + 100)) $((cy + 60)) click 1 sleep 0.3 mousemove --sync 5 795
  timeout 10 xdotool windowfocus --sync "$(window_id '^Confirm Exit$')" 2>/dev/null; sleep 0.2
  timeout 10 xdotool key --delay 120 Tab Return
  confirm_gone() { ! confirm_shown; }
  check "Tab, then Enter, cancel it" confirm_gone
  kill -0 "$app_pid" 2>/dev/null && pass "and the program runs on" || fail "and the program runs on"
fi

if [ "$failures" -gt 0 ]; then
  echo "FAIL: $failures check(s) failed" >&2
  exit 1
fi
echo "no-port e2e: all checks passed"
