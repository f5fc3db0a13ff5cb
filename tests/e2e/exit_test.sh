#!/usr/bin/env bash
# End to end, the interactive quillmark.exe under Xvfb and Wine: the bar's layout and
# encoding menus chosen with the keyboard, the tray icon (Wine shows it in a window of
# its own, so it can be seen and right-clicked) and its menu, and the exit
# confirmation (centred, 352 x 134; Escape keeps the program, Enter or "Exit App" end
# it with code 0). Screenshots of the menus and of the confirmation (dark and light)
# are kept in build/e2e-screenshots/exit_test (QM_E2E_SHOTS to put them elsewhere).
# Usage: tests/e2e/exit_test.sh <repo root>
set -uo pipefail
export LC_ALL=C.UTF-8
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
. "$root/tests/e2e/lib.sh"

# The whole run is bounded even if something below hangs.
qm_bounded 420 30 "$root"

app_exe=$root/build/windows/desktop/quillmark.exe
qm_require_windows_build "$app_exe"
qm_require_tools curl xdotool xwininfo import python3
qm_shots_dir "$root/build/e2e-screenshots/exit_test"

app_pid=
qm_work_dir exit "exit test" app_pid

qm_start_xvfb
qm_make_wineprefix
# Menus are drawn in the system's menu face (Tahoma in Wine), which has no arrows or
# box-drawing lines; Windows links such faces to fonts that have them. Link DejaVu Sans.
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$WINEPREFIX/drive_c/windows/Fonts/" ||
  qm_fail "fonts-dejavu-core is not installed"
"$QM_WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma \
  /t REG_MULTI_SZ /d 'DejaVuSans.ttf,DejaVu Sans' /f >/dev/null 2>&1

port=
api() { curl -s --max-time 5 "http://127.0.0.1:$port$1"; }
api_post() { curl -s --max-time 5 -H 'Content-Type: application/json' -d "$2" "http://127.0.0.1:$port$1"; }
answers() { curl -s --max-time 2 -o /dev/null "http://127.0.0.1:$port/api/state"; }
silent() { ! answers; }
json_field() {  # json_field <path like a.b> < json
  python3 -c 'import json,sys
v=json.load(sys.stdin)
for k in sys.argv[1].split("."): v=v[k]
print(v if not isinstance(v,bool) else str(v).lower())' "$1"
}
state_is() { [ "$(api /api/state | json_field "$1" 2>/dev/null)" = "$2" ]; }

window_gone() { ! window_shown "$1"; }
window_closed() { ! xwininfo -id "$1" 2>/dev/null | grep -c IsViewable >/dev/null; }
shot() { import -window root "$shots/$1.png" 2>/dev/null || fail "screenshot $1"; }
# region_has <x> <y> <w> <h> <#RRGGBB>: a pixel of exactly that colour in the region.
region_has() {
  import -window root png:- 2>/dev/null | convert png:- -crop "${3}x${4}+${1}+${2}" +repage txt:- | grep -ci "$5" >/dev/null
}
set_appearance() {  # set_appearance <mode> <theme>
  api_post /api/appearance "{\"mode\":\"$1\",\"color_theme\":\"$2\",\"transparent\":false,\"opacity_percent\":82,\"opaque_on_hover\":true}" >/dev/null
}
# Wine's stand-in for the notification area: a small window of explorer.exe.
tray_geometry() {
  local id; id=$(window_id '^Wine System Tray$')
  [ -n "$id" ] || return 1
  geometry "$id"
}
tray_shows() {  # tray_shows <#RRGGBB>: the tray window holds a pixel of the accent
  local tx ty tw th
  read -r tx ty tw th < <(tray_geometry) || return 1
  region_has "$tx" "$ty" "$tw" "$th" "$1"
}

bar_title='^Quillmark Odia'
screen_w=$(xwininfo -root | awk '/^ *Width/{print $NF}')
start_app() {  # starts quillmark.exe on a free port; sets app_pid, port, bar geometry
  port=$(qm_free_port)
  QUILLMARK_UI_PORT=$port "$QM_WINE" "$app_exe" >"$work/app.log" 2>&1 &
  app_pid=$!
  timed_wait 60 answers || qm_fail "service did not answer: $(tail -5 "$work/app.log")"
  timed_wait 30 window_shown "$bar_title" || qm_fail "no bar window: $(xwininfo -root -tree | head -30)"
  bar_id=$(window_id "$bar_title")
  read -r bar_x bar_y bar_w bar_h < <(geometry "$bar_id")
  # The opening animation: 9 ticks of 16 ms.
  qm_window_still "$bar_id"
}
# click_bar <x> <y>: a click at a point of the bar, in window pixels.
click_bar() {
  xdotool mousemove --sync $((bar_x + $1)) $((bar_y + $2)) click 1
}
# wait_app_exit: waits for the program to end; sets code to its exit code.
process_ended() { ! kill -0 "$1" 2>/dev/null; }
wait_app_exit() {
  if timed_wait 20 process_ended "$app_pid"; then
    wait "$app_pid"; code=$?
  else
    code="still running"
  fi
  app_pid=
}

# --- the bar's menus
start_app
echo "# bar at $bar_x,$bar_y ${bar_w}x$bar_h, port $port"

before=$(viewable_windows | sort)
# A menu window: a viewable top-level window that was not there before the click.
new_window() { comm -13 <(echo "$before") <(viewable_windows | sort) | head -n1; }
menu_open() { [ -n "$(new_window)" ]; }

state_is config.layout phonetic || fail "layout starts phonetic"
click_bar 138 15
if timed_wait 10 menu_open; then
  menu=$(new_window)
  read -r mx my mw mh < <(geometry "$menu")
  echo "# layout menu at $mx,$my ${mw}x$mh"
  qm_window_still "$menu"
  shot layout_menu
  # Just below the layout zone (85, 5, 191, 26) of the bar.
  [ "$mx" -eq $((bar_x + 85)) ] && [ "$my" -eq $((bar_y + 28)) ] && pass "layout menu below its zone" ||
    fail "layout menu at $mx,$my, expected $((bar_x + 85)),$((bar_y + 28))"
  xdotool key --delay 150 Down Down Return
  check_within "layout chosen with the keyboard becomes remington" 5 state_is config.layout remington
  check_within "layout menu closed" 5 window_closed "$menu"
else
  fail "layout menu did not open"
fi

# The encoding menu: pick Noto Sans Oriya while a legacy encoding is current; it becomes
# the active font and its encoding, Unicode, the current one.
font_index=$(api /api/fonts | python3 -c 'import json,sys
names=[f["name"] for f in json.load(sys.stdin)["odia_unicode_fonts"]]
print(names.index("Noto Sans Oriya") if "Noto Sans Oriya" in names else -1)')
[ "$font_index" -ge 0 ] && pass "Noto Sans Oriya is an Odia Unicode font of the prefix" ||
  fail "Noto Sans Oriya not among the Odia Unicode fonts"
api_post /api/config '{"enabled":false,"layout":"remington","encoding":"akruti98","odia_numerals":true}' >/dev/null
check_within "encoding set to akruti98 through the API" 5 state_is config.encoding akruti98
qm_window_still "$bar_id"
before=$(viewable_windows | sort)
click_bar 253 15
if timed_wait 10 menu_open; then
  menu=$(new_window)
  read -r mx my mw mh < <(geometry "$menu")
  echo "# encoding menu at $mx,$my ${mw}x$mh"
  qm_window_still "$menu"
  shot encoding_menu
  # Below the encoding zone (195, 5, 311, 26); the platform moves a menu that would
  # leave the screen to its right edge.
  want_x=$((bar_x + 195))
  [ $((want_x + mw)) -gt "$screen_w" ] && want_x=$((screen_w - mw))
  [ "$mx" -eq "$want_x" ] && [ "$my" -eq $((bar_y + 28)) ] && pass "encoding menu below its zone" ||
    fail "encoding menu at $mx,$my, expected $want_x,$((bar_y + 28))"
  # Down moves over the five encodings, then the greyed section title (it takes the
  # highlight, as on Windows; separators do not), then the fonts in list order.
  keys=()
  for _ in $(seq 1 $((5 + 1 + font_index + 1))); do keys+=(Down); done
  xdotool key --delay 120 "${keys[@]}" Return
  active_font_is() { [ "$(api /api/fonts | json_field active_font 2>/dev/null)" = "$1" ]; }
  check_within "picking Noto Sans Oriya makes it the active font" 5 active_font_is "Noto Sans Oriya"
  check_within "the font's encoding (unicode) becomes current" 5 state_is config.encoding unicode
  check_within "encoding menu closed" 5 window_closed "$menu"
else
  fail "encoding menu did not open"
fi

# Dismissing a menu changes nothing.
before=$(viewable_windows | sort)
click_bar 138 15
if timed_wait 10 menu_open; then
  menu=$(new_window)
  xdotool key Escape
  check_within "Escape closes the layout menu" 5 window_closed "$menu"
  # What a dismissed menu would change is done as it closes; the bar repaints after it.
  qm_window_still "$bar_id"
  state_is config.layout remington && state_is config.encoding unicode && pass "a dismissed menu changes nothing" ||
    fail "a dismissed menu changed the configuration"
else
  fail "layout menu did not open a second time"
fi

# --- the exit confirmation, dark
confirm_title='^Confirm Exit$'
open_confirm() {
  click_bar 353 40
  timed_wait 10 window_shown "$confirm_title"
}
check_confirm_geometry() {
  local id; id=$(window_id "$confirm_title")
  read -r cx cy cw ch < <(geometry "$id")
  [ "$cw" = 352 ] && [ "$ch" = 134 ] && pass "confirmation is 352x134" || fail "confirmation is ${cw}x$ch"
  [ "$cx" = 464 ] && [ "$cy" = 333 ] && pass "confirmation centred" || fail "confirmation at $cx,$cy"
}
# Wine takes the X focus over a moment after it moved, and tells nobody.
focus_confirm() { timeout 10 xdotool windowfocus --sync "$(window_id "$confirm_title")" 2>/dev/null; sleep 0.2; }

if open_confirm; then
  pass "close button opens the confirmation"
  check_confirm_geometry
  qm_window_still "$(window_id "$confirm_title")"  # the fade-in: five 16 ms steps
  shot confirm_dark
  focus_confirm
  xdotool key Escape
  check_within "Escape closes the confirmation" 5 window_gone "$confirm_title"
else
  fail "close button did not open the confirmation"
fi

# --- the tray icon: Odia off is a grey hexagon, on the logo in the accent colour,
# restyled by an appearance change
check_within "tray icon shows Odia off: the grey drawing" 10 tray_shows '#8A8F98'
tray_shows '#F97316' && fail "the off drawing has no accent" || pass "the off drawing has no accent"
read -r tx ty tw th < <(tray_geometry) && import -window root -crop "${tw}x${th}+$tx+$ty" +repage "$shots/tray_odia_off.png"
api_post /api/toggle '' >/dev/null
check_within "switched on, the tray icon shows Odia on in the charcoal accent" 5 tray_shows '#F97316'
read -r tx ty tw th < <(tray_geometry) && import -window root -crop "${tw}x${th}+$tx+$ty" +repage "$shots/tray_odia_on.png"
set_appearance dark rose
check_within "tray icon turns rose after the appearance change" 5 tray_shows '#EC4899'
# Asked after the tray checks, which take the program some seconds past the Escape.
answers && kill -0 "$app_pid" 2>/dev/null && pass "program keeps running after Escape" ||
  fail "program ended after Escape"

# --- light, opened from the tray menu's "Exit"; Enter ends the program
set_appearance light charcoal
timed_wait 5 tray_shows '#EA580C' || echo "# the tray icon did not take the light accent"
if read -r tx ty tw th < <(tray_geometry); then
  before=$(viewable_windows | sort)
  # The first icon sits at the left end of the tray window.
  xdotool mousemove --sync $((tx + 10)) $((ty + th / 2)) click 3
  if timed_wait 10 menu_open; then
    qm_window_still "$(new_window)"
    shot tray_menu
    # "Open", "Settings", (separator), "Exit"
    xdotool key --delay 120 Down Down Down Return
    check_within "tray menu \"Exit\" opens the confirmation" 10 window_shown "$confirm_title"
  else
    fail "tray menu did not open"
  fi
else
  fail "no tray window"
fi
window_shown "$confirm_title" || open_confirm || fail "confirmation did not open again"
if window_shown "$confirm_title"; then
  check_confirm_geometry
  qm_window_still "$(window_id "$confirm_title")"
  shot confirm_light
  focus_confirm
  xdotool key Return
  wait_app_exit
  [ "$code" = 0 ] && pass "Enter ends the program with 0" || fail "after Enter: exit code [$code]"
  check_within "port stops answering after Enter" 5 silent
  tray_gone() { ! tray_shows '#EA580C'; }
  check_within "tray icon gone after the exit" 10 tray_gone
fi

# --- a second run: a click on "Exit App"
start_app
if open_confirm; then
  id=$(window_id "$confirm_title")
  read -r cx cy cw ch < <(geometry "$id")
  qm_window_still "$id"
  xdotool mousemove --sync $((cx + 289)) $((cy + 104)) click 1
  wait_app_exit
  [ "$code" = 0 ] && pass "\"Exit App\" ends the program with 0" || fail "after Exit App: exit code [$code]"
  check_within "port stops answering after Exit App" 5 silent
else
  fail "confirmation did not open in the second run"
fi

echo "# screenshots in $shots"
[ "$failures" -eq 0 ] || { echo "FAIL: $failures exit test check(s) failed" >&2; exit 1; }
echo "exit test: all checks passed"
