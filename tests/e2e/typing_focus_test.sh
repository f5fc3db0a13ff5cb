#!/usr/bin/env bash
# End to end, as a user types: the target window is focused once, then every click on
# Quillmark's windows (the bar's toggle, a menu closed by a click outside and by a choice,
# the keyboard viewer and its close button, the exit confirmation cancelled with its
# button, a drag of the bar) is followed by more typing without focusing the target
# again. Every key must land in the target, composed or (a space) as typed.
# Last, `--open-settings` given to a second start opens the settings window of the first,
# and the end of the session ends the program without asking.
# Keys for our own windows cannot be tested here: under a bare X server Wine cannot give
# the X keyboard focus back to another program's window once one of ours has taken it.
# Usage: tests/e2e/typing_focus_test.sh <repo root>
set -uo pipefail
export LC_ALL=C.UTF-8
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
. "$root/tests/e2e/lib.sh"

qm_bounded 360 30 "$root"

app_exe=$root/build/windows/desktop/quillmark.exe
target_exe=$root/build/windows/tests/e2e/target/qm_e2e_target.exe
probe_exe=$root/build/windows/tests/e2e/target/qm_bar_probe.exe
qm_require_windows_build "$app_exe" "$target_exe" "$probe_exe"
qm_require_tools curl xdotool xwininfo python3

work=$(mktemp -d /tmp/qm-focus-e2e.XXXXXX)
app_pid=
target_pid=
cleanup() {
  for p in $app_pid $target_pid; do kill "$p" 2>/dev/null; done
  qm_e2e_cleanup
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAIL: typing focus test stopped" >&2; exit 143' TERM INT

qm_start_xvfb
qm_make_wineprefix
winwork="Z:${work//\//\\}"

qm_start_app "$app_exe"
bar_title='^Quillmark Odia — Desktop IME$'
timed_wait 30 window_shown "$bar_title" || qm_fail "no bar window"
bar_id=$(window_id "$bar_title")
bar_place() { read -r bar_x bar_y bar_w bar_h < <(geometry "$bar_id"); }
bar_place
click_bar() { xdotool mousemove --sync $((bar_x + $1)) $((bar_y + $2)) click 1 >/dev/null 2>&1; }
park_pointer() { xdotool mousemove --sync 200 700 >/dev/null 2>&1; }
qm_window_still "$bar_id"  # the opening animation

config_enabled() { api GET /api/state | python3 -c 'import json,sys; print(str(json.load(sys.stdin)["config"]["enabled"]).lower())' 2>/dev/null; }
enabled_is() { [ "$(config_enabled)" = "$1" ]; }
api POST /api/config '{"enabled":true,"layout":"phonetic","encoding":"unicode","odia_numerals":true}' >/dev/null
check "typing switched on" enabled_is true

"$QM_WINE" "$target_exe" "$winwork" >"$work/target.log" 2>&1 &
target_pid=$!
timed_wait 60 test -f "$work/target.txt" || qm_fail "target window did not start: $(cat "$work/target.log")"
target_found() { [ -n "$(window_id '^qm-e2e-target$')" ]; }
timed_wait 20 target_found || qm_fail "target window not found"
tid=$(window_id '^qm-e2e-target$')
xdotool windowmove "$tid" 100 300 >/dev/null 2>&1
# The only time the test gives the target the keyboard.
timeout 10 xdotool windowfocus --sync "$tid" >/dev/null 2>&1 || qm_fail "could not focus the target"

text() { cat "$work/target.txt" 2>/dev/null; }
foreground() { timeout 20 "$QM_WINE" "$probe_exe" foreground 2>/dev/null | tr -d '\r'; }
target_in_front() { [ "$(foreground)" = qm-e2e-target ]; }
expected=
# typed <name> <keys> <Odia they add>: types on wherever the keyboard is, and checks
# that the target holds everything typed so far.
typed() {
  timed_wait 5 target_in_front || echo "# before '$2': the foreground window is '$(foreground)'"
  timeout 30 xdotool type --delay 80 -- "$2"
  expected=$expected$3
  local want=$expected
  text_is() { [ "$(text)" = "$want" ]; }
  if timed_wait 10 text_is; then pass "$1"; else fail "$1: target holds '$(text)', want '$want'"; fi
}

typed "typing into the target" 'mun ' 'ମୁଁ '

click_bar 55 15
check "a click on the toggle switches typing off" enabled_is false
click_bar 55 15
check "a second click switches it on again" enabled_is true
park_pointer
typed "typing on after two clicks on the toggle" 'aaji ' 'ଆଜି '

before=$(viewable_windows | sort)
new_window() { comm -13 <(echo "$before") <(viewable_windows | sort) | head -n1; }
menu_open() { [ -n "$(new_window)" ]; }
menu_closed() { ! xwininfo -id "$1" 2>/dev/null | grep -c IsViewable >/dev/null; }
# Under Wine the keyboard cannot follow a menu of a window that the test did not focus
# (the X focus stays on the target), so the menus are closed as a mouse user does: a
# click outside, and a choice.
click_bar 138 15
if timed_wait 10 menu_open; then
  menu=$(new_window)
  qm_window_still "$menu"
  click_bar 200 45  # the strip, where a click does nothing
  check "a click outside closes the layout menu" menu_closed "$menu"
else
  fail "the layout menu did not open"
fi
typed "typing on after a menu closed by a click outside" 'kaNa ' 'କଣ '
before=$(viewable_windows | sort)
click_bar 138 15
if timed_wait 10 menu_open; then
  menu=$(new_window)
  read -r mx my _ _ < <(geometry "$menu")
  qm_window_still "$menu"
  xdotool mousemove --sync $((mx + 40)) $((my + 10)) click 1 >/dev/null 2>&1  # "Phonetic", the current layout
  check "a choice closes the layout menu" menu_closed "$menu"
else
  fail "the layout menu did not open again"
fi
park_pointer
typed "typing on after a choice in the menu" 'aamara ' 'ଆମର '

viewer_title='^Quillmark Odia — Keyboard Layout$'
click_bar 329 15
if timed_wait 10 window_shown "$viewer_title"; then
  pass "the viewer opens"
  park_pointer
  typed "typing on with the viewer open" 'khaibi ' 'ଖାଇବି '
  read -r vx vy _ _ < <(geometry "$(window_id "$viewer_title")")
  xdotool mousemove --sync $((vx + 510)) $((vy + 19)) click 1 >/dev/null 2>&1
  viewer_gone() { ! window_shown "$viewer_title"; }
  check "its close button hides it" viewer_gone
  park_pointer
  typed "typing on after closing the viewer" 'oDiaa ' 'ଓଡିଆ '
else
  fail "the viewer did not open"
fi

confirm_title='^Confirm Exit$'
confirm_gone() { ! window_shown "$confirm_title"; }

# What the screen shows where Cancel will be (the confirmation opens centred, 352 × 134).
screen_pixel() { import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null | tail -n1 | awk '{print $3}'; }
read -r sw sh < <(xwininfo -root | awk '/^ *Width/{w=$NF} /^ *Height/{h=$NF} END{print w, h}')
cancel_x=$(((sw - 352) / 2 + 192)); cancel_y=$(((sh - 134) / 2 + 104))
behind_cancel=$(screen_pixel "$cancel_x" "$cancel_y")
click_bar 353 40
if timed_wait 10 window_shown "$confirm_title"; then
  read -r cx cy _ _ < <(geometry "$(window_id "$confirm_title")")
  qm_window_still "$(window_id "$confirm_title")"  # the fade-in
  xdotool mousemove --sync $((cx + 192)) $((cy + 104)) sleep 0.3 click 1 >/dev/null 2>&1
  # Wine keeps the thread up to two seconds in the hide of an activated window when no
  # window manager answers: the click must show at once all the same.
  behind_shows() { [ "$(screen_pixel "$cancel_x" "$cancel_y")" = "$behind_cancel" ]; }
  check_within "Cancel takes the confirmation off the screen at once" 1 behind_shows
  check "Cancel closes the confirmation" confirm_gone
else
  fail "the confirmation did not open a second time"
fi
park_pointer
typed "typing on after Cancel" 'bhaaShaa ' 'ଭାଷା '

# A drag of the bar by its strip moves it and leaves the keyboard where it was.
start_x=$bar_x start_y=$bar_y
xdotool mousemove --sync $((bar_x + 200)) $((bar_y + 45)) mousedown 1 \
  mousemove --sync $((bar_x + 150)) $((bar_y + 95)) mousemove --sync $((bar_x + 100)) $((bar_y + 145)) \
  mouseup 1 >/dev/null 2>&1
bar_moved() { bar_place; [ "$bar_x" = $((start_x - 100)) ] && [ "$bar_y" = $((start_y + 100)) ]; }
if timed_wait 5 bar_moved; then pass "a drag moves the bar"; else
  fail "a drag moves the bar: at $bar_x,$bar_y, from $start_x,$start_y"; fi
xdotool mousemove --sync $((bar_x + 200)) $((bar_y + 45)) mousedown 1 mousemove --sync 5000 -200 mouseup 1 \
  >/dev/null 2>&1
screen_w=$(xwininfo -root | awk '/^ *Width/{print $NF}')
bar_in_corner() { bar_place; [ "$bar_x" = $((screen_w - 368)) ] && [ "$bar_y" = 0 ]; }
if timed_wait 5 bar_in_corner; then pass "a drag past the screen's corner keeps the bar on it"; else
  fail "a drag past the corner: bar at $bar_x,$bar_y"; fi
park_pointer
typed "typing on after dragging the bar" 'saahitya' 'ସାହିତ୍ୟ'

# A second start with --open-settings hands over to this one, which opens its settings window.
settings_title='^Quillmark Odia — Settings$'
window_shown "$settings_title" && fail "no settings window before the hand-over"
"$QM_WINE" "$app_exe" --open-settings >"$work/second.out" 2>&1 &
second_pid=$!
second_ended() { ! kill -0 "$second_pid" 2>/dev/null; }
if timed_wait 60 second_ended; then
  wait "$second_pid"; rc=$?
  expect_eq "the second start exits with 0" "$rc" 0
else
  fail "the second start exits"
fi
check "--open-settings opens the running instance's settings window" window_shown "$settings_title"

# The session ends (sign-out, or an update's restart manager): the program ends at once,
# with 0 and without the confirmation.
query=$(timeout 30 "$QM_WINE" "$probe_exe" endsession 2>/dev/null | tr -d '\r')
expect_eq "the bar agrees to the session's end" "$query" "query=1"
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
if timed_wait 20 app_ended; then
  wait "$app_pid"; rc=$?
  expect_eq "the program ends with 0 when the session ends" "$rc" 0
  app_pid=
else
  fail "the program ends when the session ends"
fi
window_shown '^Confirm Exit$' && fail "no confirmation at the session's end" || pass "no confirmation at the session's end"

[ "$failures" -eq 0 ] || { echo "FAIL: $failures typing focus check(s) failed" >&2; exit 1; }
echo "typing focus test: all checks passed (${SECONDS}s)"
