#!/usr/bin/env bash
# End to end, with the floating bar: what the user types is neither taken from the
# program in front nor shown where it should not be. The bar appears without taking
# the keyboard; a password field (ES_PASSWORD) gets the plain keys and the bar's strip
# says "Odia paused in password fields" and nothing of them; Ctrl+Space held for two
# seconds switches typing once. Screenshots of the strip go to $QM_E2E_SHOTS.
# Usage: tests/e2e/typing_guard_test.sh <repo root>
set -uo pipefail
export LC_ALL=C.UTF-8
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
. "$root/tests/e2e/lib.sh"

qm_bounded 240 30 "$root"

app_exe=$root/build/windows/desktop/quillmark.exe
target_exe=$root/build/windows/tests/e2e/target/qm_e2e_target.exe
probe_exe=$root/build/windows/tests/e2e/target/qm_bar_probe.exe
qm_require_windows_build "$app_exe" "$target_exe" "$probe_exe"
qm_require_tools curl xdotool xwininfo import convert python3

qm_shots_dir "$root/build/e2e-shots"
work=$(mktemp -d /tmp/qm-guard-e2e.XXXXXX)
app_pid=
target_pid=
cleanup() {
  for p in $app_pid $target_pid; do kill "$p" 2>/dev/null; done
  qm_e2e_cleanup
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAIL: typing guard test stopped" >&2; exit 143' TERM INT

qm_start_xvfb
qm_make_wineprefix
winwork="Z:${work//\//\\}"

# The target first: it has the keyboard when the program starts.
"$QM_WINE" "$target_exe" "$winwork" >"$work/target.log" 2>&1 &
target_pid=$!
timed_wait 60 test -f "$work/target.txt" || qm_fail "target window did not start: $(cat "$work/target.log")"
target_found() { [ -n "$(window_id '^qm-e2e-target$')" ]; }
timed_wait 20 target_found || qm_fail "target window not found"
tid=$(window_id '^qm-e2e-target$')
xdotool windowmove "$tid" 100 300 >/dev/null 2>&1
timeout 10 xdotool windowfocus --sync "$tid" >/dev/null 2>&1 || qm_fail "could not focus the target"

text() { cat "$work/target.txt" 2>/dev/null; }
secret() { cat "$work/password.txt" 2>/dev/null; }
text_is() { [ "$(text)" = "$1" ]; }
secret_is() { [ "$(secret)" = "$1" ]; }
send_cmd() {
  printf '%s\n' "$1" >"$work/target.cmd.tmp" && mv "$work/target.cmd.tmp" "$work/target.cmd"
  timed_wait 10 test ! -e "$work/target.cmd" || qm_fail "target did not take command: $1"
}
foreground() { timeout 20 "$QM_WINE" "$probe_exe" foreground 2>/dev/null | tr -d '\r'; }
target_in_front() { [ "$(foreground)" = qm-e2e-target ]; }

# --- the bar appears without taking the keyboard
qm_start_app "$app_exe"
bar_title='^Quillmark Odia — Desktop IME$'
timed_wait 30 window_shown "$bar_title" || qm_fail "no bar window"
bar_id=$(window_id "$bar_title")
qm_window_still "$bar_id"
check "the bar's start leaves the target in front" target_in_front
config_enabled() { api GET /api/state | python3 -c 'import json,sys; print(str(json.load(sys.stdin)["config"]["enabled"]).lower())' 2>/dev/null; }
enabled_is() { [ "$(config_enabled)" = "$1" ]; }
live_word() { api GET /api/state | python3 -c 'import json,sys; d=json.load(sys.stdin); print(d.get("raw_word", d.get("live", {}).get("raw", "")))' 2>/dev/null; }
set_config() {
  api POST /api/config "{\"enabled\":$1,\"layout\":\"phonetic\",\"encoding\":\"unicode\",\"odia_numerals\":true}" >/dev/null
  check "typing $([ "$1" = true ] && echo on || echo off)" enabled_is "$1"
}
set_config true
# The hook may still be starting: the first key is retried until it is composed.
first_key() { send_cmd clear; timeout 10 xdotool type --delay 60 -- k; timed_wait 2 text_is 'କ'; }
timed_wait 40 first_key && pass "keys typed on after the bar appeared are composed in the target" ||
  fail "keys typed on after the bar appeared are composed in the target: '$(text)'"

# --- a password field
read -r bar_x bar_y bar_w bar_h < <(geometry "$bar_id")
strip() {  # strip <name>: the bar's lower strip, saved and summed
  qm_wait_still 5 "$bar_x" $((bar_y + 30)) "$bar_w" $((bar_h - 30)) || true
  import -window root -crop "${bar_w}x$((bar_h - 30))+$bar_x+$((bar_y + 30))" +repage "$shots/guard-$1.png" 2>/dev/null
  qm_region_sum "$bar_x" $((bar_y + 30)) "$bar_w" $((bar_h - 30))
}
set_config true  # a fresh word: the strip shows its hint
send_cmd clear
hint=$(strip hint)
send_cmd password
sleep 0.5
paused=$(strip password-focused)
[ "$paused" != "$hint" ] && pass "the strip changes when a password field takes the focus" ||
  fail "the strip changes when a password field takes the focus"
timeout 20 xdotool type --delay 60 -- 'secret kh'
if timed_wait 10 secret_is 'secret kh'; then pass "a password field gets the plain keys"; else
  fail "a password field gets the plain keys: '$(secret)'"
fi
typed=$(strip password-typed)
[ "$typed" = "$paused" ] && pass "the strip shows nothing of the keys typed into the password field" ||
  fail "the strip shows nothing of the keys typed into the password field"
text_is '' && pass "nothing reached the other control" || fail "nothing reached the other control: '$(text)'"
send_cmd text
sleep 0.5
[ "$(strip focus-left)" = "$hint" ] && pass "the strip comes back once the focus leaves the field" ||
  fail "the strip comes back once the focus leaves the field"
timeout 10 xdotool type --delay 60 -- 'mun'
timed_wait 10 text_is 'ମୁଁ' && pass "composing again after the password field" ||
  fail "composing again after the password field: '$(text)', the password field has '$(secret)'"

# --- Ctrl+Space held for two seconds: the system repeats the press several times a
# second; typing switches once, and stays switched while the keys are held.
set_config false
send_cmd clear
timeout 10 xdotool keydown x
sleep 1
timeout 10 xdotool keyup x
repeats=$(text | tr -cd x | wc -c)
echo "# x held for a second arrived $repeats times"
[ "$repeats" -gt 3 ] || echo "# the X server repeats no held key here: the next cases show little"
send_cmd clear
hold_ctrl_space() {  # hold_ctrl_space <the state expected while held>: samples it 10 times in 2 s
  local samples="" i
  timeout 10 xdotool keydown ctrl keydown space
  for i in 1 2 3 4 5 6 7 8 9 10; do
    sleep 0.2
    samples="$samples $(config_enabled)"
  done
  timeout 10 xdotool keyup space keyup ctrl
  echo "# while held: $samples"
  [ -z "$(echo "$samples" | tr ' ' '\n' | grep -v "^$1\$" | grep .)" ]
}
hold_ctrl_space true && pass "Ctrl+Space held for two seconds switches typing once" ||
  fail "Ctrl+Space held for two seconds switches typing once"
check "and it stays switched on once released" enabled_is true
hold_ctrl_space false && pass "held again, it switches back once" || fail "held again, it switches back once"
text_is '' && pass "no held space reached the application" || fail "no held space reached the application: '$(text)'"

if [ "${failures:-0}" -gt 0 ]; then
  echo "typing guard end-to-end: $failures case(s) failed"
  echo "--- quillmark.exe"; cat "$work/app.out" "$work/app.err"
  exit 1
fi
echo "typing guard end-to-end: all cases passed (${SECONDS}s)"
