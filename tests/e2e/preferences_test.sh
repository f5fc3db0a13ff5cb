#!/usr/bin/env bash
# End to end, the kept preferences: the typing settings and "Start with Odia on" come
# back after a restart; another toggle key switches typing in the program in front, and
# Ctrl+Space then reaches the program like any other combination; a program on the list
# of programs where Odia stays off gets Latin letters, and another program in front
# gets Odia again, with no switching by the user.
# Usage: tests/e2e/preferences_test.sh <repo root>
set -uo pipefail
export LC_ALL=C.UTF-8
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
. "$root/tests/e2e/lib.sh"

qm_bounded 180 30 "$root"

app_exe=$root/build/windows/desktop/quillmark.exe
target_exe=$root/build/windows/tests/e2e/target/qm_e2e_target.exe
qm_require_windows_build "$app_exe" "$target_exe"
qm_require_tools curl xdotool xwininfo python3

app_pid=
target_pid=
other_pid=
qm_work_dir prefs "preferences test" app_pid target_pid other_pid

qm_start_xvfb
qm_make_wineprefix
winwork="Z:${work//\//\\}"

config() { api GET /api/state | python3 -c 'import json,sys; c=json.load(sys.stdin)["config"]; print(str(c["enabled"]).lower(), c["layout"], c["encoding"], str(c["odia_numerals"]).lower())' 2>/dev/null; }
config_is() { [ "$(config)" = "$1" ]; }
enabled_is() { [ "$(config | cut -d' ' -f1)" = "$1" ]; }
prefs_file=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming 2>/dev/null | head -n1)/Quillmark/preferences.json
file_has() { grep -q "$1" "$prefs_file" 2>/dev/null; }
stop_app() {
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=
}
record() {  # record <remember> <start_enabled> <toggle_key> [programs, a JSON array's inside]
  printf '{"remember_typing":%s,"start_enabled":%s,"toggle_key":"%s","off_in_programs":[%s],"pause_full_screen":false}' \
    "$1" "$2" "$3" "${4:-}"
}

# --- remembered across a restart
qm_start_app "$app_exe" --headless
expect_eq "a first run starts as it always did" "$(config)" "false phonetic unicode true"
expect_eq "the preferences are the defaults" "$(api GET /api/preferences)" "$(record false false ctrl_space)"
reply=$(api POST /api/preferences "$(record true true ctrl_space)")
expect_eq "the posted preferences are echoed" "$reply" "$(record true true ctrl_space)"
api POST /api/config '{"enabled":false,"layout":"remington","encoding":"akruti99","odia_numerals":false}' >/dev/null
check "the changed typing settings reach the file" file_has '"layout": "remington"'
stop_app
qm_start_app "$app_exe" --headless
expect_eq "after a restart the typing settings come back, Odia on" "$(config)" "true remington akruti99 false"
expect_eq "and so do the preferences" "$(api GET /api/preferences)" "$(record true true ctrl_space)"
api POST /api/preferences "$(record false false ctrl_space)" >/dev/null
stop_app
qm_start_app "$app_exe" --headless
expect_eq "with remembering off the next run starts from the defaults" "$(config)" "false phonetic unicode true"

# --- another toggle key, in the program in front
"$QM_WINE" "$target_exe" "$winwork" >"$work/target.log" 2>&1 &
target_pid=$!
timed_wait 60 test -f "$work/target.txt" || qm_fail "target window did not start: $(cat "$work/target.log")"
target_found() { [ -n "$(window_id '^qm-e2e-target$')" ]; }
timed_wait 20 target_found || qm_fail "target window not found"
tid=$(window_id '^qm-e2e-target$')
timeout 10 xdotool windowfocus --sync "$tid" >/dev/null 2>&1 || qm_fail "could not focus the target"
text() { cat "$work/target.txt" 2>/dev/null; }
text_is() { [ "$(text)" = "$1" ]; }
send_to() {  # send_to <folder> <command>
  printf '%s\n' "$2" >"$1/target.cmd.tmp" && mv "$1/target.cmd.tmp" "$1/target.cmd"
  timed_wait 10 test ! -e "$1/target.cmd" || qm_fail "target did not take command: $2"
}
send_cmd() { send_to "$work" "$1"; }

api POST /api/preferences "$(record false false alt_shift_o)" >/dev/null
# The hook may still be starting: the key is tried again until it switches.
alt_shift_o() { timeout 10 xdotool key --delay 60 alt+shift+o; timed_wait 2 enabled_is "$1"; }
timed_wait 30 alt_shift_o true && pass "Alt+Shift+O switches Odia on" || fail "Alt+Shift+O switches Odia on: $(config)"
send_cmd clear
timeout 10 xdotool type --delay 60 -- k
check "and the program gets Odia" text_is 'କ'
timeout 10 xdotool key --delay 60 ctrl+space
sleep 0.5
enabled_is true && pass "Ctrl+Space switches nothing" || fail "Ctrl+Space switches nothing: $(config)"
timeout 10 xdotool type --delay 60 -- k
# The edit control types a space for Ctrl+Space; the word ended there.
check "Ctrl+Space reached the program and ended the word" text_is 'କ କ'
alt_shift_o false && pass "Alt+Shift+O switches Odia off" || fail "Alt+Shift+O switches Odia off: $(config)"
timeout 10 xdotool type --delay 60 -- k
check "and the program gets Latin letters again, no O among them" text_is 'କ କk'

# --- a program where Odia stays off, and another one beside it
mkdir -p "$work/other"
cp "$target_exe" "$work/other/qm_other_program.exe"
QM_E2E_TARGET_TITLE=qm-e2e-other QM_E2E_TARGET_LEFT=680 "$QM_WINE" "$work/other/qm_other_program.exe" "$winwork\\other" \
  >"$work/other.log" 2>&1 &
other_pid=$!
timed_wait 60 test -f "$work/other/target.txt" || qm_fail "second window did not start: $(cat "$work/other.log")"
other_found() { [ -n "$(window_id '^qm-e2e-other$')" ]; }
timed_wait 20 other_found || qm_fail "second window not found"
other_text() { cat "$work/other/target.txt" 2>/dev/null; }
other_text_is() { [ "$(other_text)" = "$1" ]; }
# Named as a user might type it: another case, no extension.
api POST /api/preferences "$(record false false ctrl_space '"QM_E2E_TARGET"')" >/dev/null
api POST /api/config '{"enabled":true,"layout":"phonetic","encoding":"unicode","odia_numerals":true}' >/dev/null
# Without a window manager only the program itself moves Wine's foreground.
send_cmd activate
send_cmd clear
timeout 10 xdotool type --delay 60 -- kha
check "the program on the list gets Latin letters" text_is 'kha'
enabled_is true && pass "and Odia stays on for the others" || fail "and Odia stays on for the others: $(config)"
send_to "$work/other" activate
timeout 10 xdotool type --delay 60 -- kha
check "the program beside it gets Odia" other_text_is 'ଖ'
send_cmd activate
timeout 10 xdotool type --delay 60 -- k
check "back in the listed program, Latin letters again" text_is 'khak'
api POST /api/preferences "$(record false false ctrl_space)" >/dev/null
timeout 10 xdotool type --delay 60 -- ' k'
check "taken off the list, it gets Odia" text_is 'khak କ'
kill "$other_pid" 2>/dev/null

if [ "${failures:-0}" -gt 0 ]; then
  echo "preferences end-to-end: $failures case(s) failed"
  echo "--- quillmark.exe"; cat "$work/app.out" "$work/app.err"
  exit 1
fi
echo "preferences end-to-end: all cases passed (${SECONDS}s)"
