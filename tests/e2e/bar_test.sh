#!/usr/bin/env bash
# End to end: the floating bar of the interactive quillmark.exe under Xvfb and Wine,
# clicked with xdotool and read back through the control API, the window list, a
# small probe in the prefix and pixel probes of screenshots. Screenshots of the bar
# (dark and light, idle and composing) go to build/e2e-shots/ (QM_E2E_SHOTS to put them elsewhere).
# Usage: tests/e2e/bar_test.sh <repo root>
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$root/tests/e2e/lib.sh"

# The whole run is bounded even if something below hangs.
qm_bounded 420 60 "$root"

app_exe=$root/build/windows/desktop/quillmark.exe
bin=$root/build/windows/tests/e2e/target
target_exe=$bin/qm_e2e_target.exe
probe_exe=$bin/qm_bar_probe.exe
qm_require_windows_build "$app_exe" "$target_exe" "$probe_exe"
qm_require_tools curl xdotool import convert xwininfo

qm_shots_dir "$root/build/e2e-shots"
work=$(mktemp -d /tmp/qm-bar-e2e.XXXXXX)
app_pids=()
cleanup() {
  for p in "${app_pids[@]}" ${target_pid:-}; do kill "$p" 2>/dev/null; done
  qm_e2e_cleanup
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAIL: bar test stopped" >&2; exit 143' TERM INT

qm_start_xvfb
qm_make_wineprefix
qm_link_fallback_fonts || qm_fail "fonts-dejavu-core is not installed"
winwork="Z:${work//\//\\}"

# --- geometry of the bar on a 1280-pixel-wide screen
home_x=892   # 1280 - 368 - 20
home_y=20
bar_at() { echo $((home_x + $1)) $((home_y + $2)); }  # bar_at <x> <y>: screen point of a bar pixel

# --- colours: the palettes, and blend_rgb's arithmetic (single precision, half away from zero)
blend() {  # blend <#rrggbb> <#rrggbb> <t>
  python3 - "$@" <<'PY'
import struct, sys
f = lambda v: struct.unpack('f', struct.pack('f', v))[0]
a, b, t = sys.argv[1].lstrip('#'), sys.argv[2].lstrip('#'), f(float(sys.argv[3]))
out = ''
for i in (0, 2, 4):
    x, y = int(a[i:i+2], 16), int(b[i:i+2], 16)
    v = f(f(x * f(1 - t)) + f(y * t))
    out += '%02x' % min(255, max(0, int(v + 0.5)))
print(out)
PY
}
# dark charcoal
dark_bg=1e2024; dark_hover=2e3238; dark_keycap=26292e; dark_accent=f97316; dark_green=4ade80
# light ocean
light_bg=ecfeff; light_keycap=ffffff; light_accent=0891b2; light_green=16a34a

shoot() { import -window root "$work/screen.png" 2>/dev/null; }
# pixel <x> <y>: the colour of a bar pixel as rrggbb, from a fresh screenshot
pixel() {
  shoot
  read -r sx sy < <(bar_at "$1" "$2")
  convert "$work/screen.png" -format '%[hex:u.p{'"$sx,$sy"'}]' info: 2>/dev/null | tr 'A-F' 'a-f' | cut -c1-6
}
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
# count_colour <x> <y> <w> <h> <rrggbb>: how many pixels of a bar region have that colour (last screenshot)
count_colour() {
  read -r sx sy < <(bar_at "$1" "$2")
  convert "$work/screen.png" -crop "$3x$4+$sx+$sy" +repage -fill black +opaque "#$5" -fill white -opaque "#$5" \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}
# save_shot <name>: the bar, cut out of the screen and doubled for a closer look
save_shot() {
  shoot
  convert "$work/screen.png" -crop 388x72+$((home_x - 10))+$((home_y - 10)) +repage -scale 200% "$shots/$1.png"
}

bar_state() { "$QM_WINE" "$probe_exe" state 2>/dev/null | tr -d '\r'; }
bar_state_is() { [ "$(bar_state)" = "$1" ]; }

# --- the application, interactive
start_app() {  # start_app <log name>; sets app_pid
  "$QM_WINE" "$app_exe" >"$work/$1.out" 2>"$work/$1.err" &
  app_pid=$!
  app_pids+=("$app_pid")
}
export QUILLMARK_UI_PORT
QUILLMARK_UI_PORT=$(qm_free_port)
start_app app
qm_wait_banner app
config_field() {  # config_field <name>: a member of the typing configuration, as JSON text
  api GET /api/state | python3 -c 'import json,sys; v=json.load(sys.stdin)["config"][sys.argv[1]]; print(json.dumps(v))' "$1" 2>/dev/null
}
enabled_is() { [ "$(config_field enabled)" = "$1" ]; }
set_config() {  # set_config <enabled> <layout> <encoding>
  api POST /api/config "{\"enabled\":$1,\"layout\":\"$2\",\"encoding\":\"$3\",\"odia_numerals\":true}" >/dev/null
}
set_appearance() {  # set_appearance <mode> <theme>
  api POST /api/appearance "{\"mode\":\"$1\",\"color_theme\":\"$2\",\"transparent\":false,\"opacity_percent\":82,\"opaque_on_hover\":true}" >/dev/null
}
park_pointer() { xdotool mousemove --sync 200 600 >/dev/null 2>&1; }
click_bar() {  # click_bar <x> <y>
  read -r sx sy < <(bar_at "$1" "$2")
  xdotool mousemove --sync "$sx" "$sy" click 1 >/dev/null 2>&1
}

bar_windows() { timeout 5 xdotool search --name '^Quillmark Odia' 2>/dev/null; }
bar_found() { [ -n "$(bar_windows)" ]; }
timed_wait 30 bar_found || qm_fail "no bar window: $(xwininfo -root -tree 2>&1 | head -30)"
wid=$(bar_windows | head -n1)
park_pointer

# The bar: its title, 368 × 52 at the home position, open (its left edge drawn).
title=$(xdotool getwindowname "$wid" 2>/dev/null)
[ "$title" = "Quillmark Odia — Desktop IME" ] && pass "the bar's title" || fail "the bar's title: '$title'"
check "the bar is 368 x 52 at its home position" bar_state_is "visible=1 x=$home_x y=$home_y w=368 h=52"
check "the bar has opened (its left part drawn)" pixel_is 20 3 "$dark_bg"
check "its lower strip is drawn" pixel_is 200 45 "$(blend $dark_bg $dark_keycap 0.45)"
save_shot bar-dark-idle-english

# Open, drawn and left alone, the bar's thread sleeps: its wake-up count stands still.
bar_wakeups() { timeout 20 "$QM_WINE" "$probe_exe" wakeups 2>/dev/null | tr -d '\r' | sed -n 's/^wakeups=//p'; }
wakeups_stand_still() {
  local before after
  before=$(bar_wakeups)
  sleep 2
  after=$(bar_wakeups)
  [ -n "$before" ] && [ "$before" = "$after" ]
}
check_within "an idle bar's thread is not woken" 30 wakeups_stand_still

# --- the language toggle
pill_off=$dark_keycap
pill_on=$(blend $dark_bg $dark_green 0.14)
check "the pill starts in English" pixel_is 38 15 "$pill_off"
click_bar 55 15
check "clicking the toggle switches typing on" enabled_is true
park_pointer
check "the pill shows Odia" pixel_is 38 15 "$pill_on"
[ "$(api POST /api/toggle)" = '{"enabled":false}' ] && pass "POST /api/toggle switches typing off" ||
  fail "POST /api/toggle switches typing off"
# A few ticks of 16 ms, with room for a loaded machine.
if timed_wait 2 pixel_is 38 15 "$pill_off"; then pass "the toggle through the API shows on the bar"; else
  fail "the toggle through the API shows on the bar (pill $(pixel 38 15))"; fi
click_bar 55 15
check "clicking again switches typing on" enabled_is true
park_pointer
check "the pill shows Odia again" pixel_is 38 15 "$pill_on"

# --- composing in another window
"$QM_WINE" "$target_exe" "$winwork" >"$work/target.log" 2>&1 &
target_pid=$!
timed_wait 60 test -f "$work/target.txt" || qm_fail "target window did not start: $(cat "$work/target.log")"
target_id() { window_id '^qm-e2e-target$'; }
target_found() { [ -n "$(target_id)" ]; }
timed_wait 20 target_found || qm_fail "target window not found"
tid=$(target_id)
text_is() { [ "$(cat "$work/target.txt" 2>/dev/null)" = "$1" ]; }
focus_target() { timeout 10 xdotool windowfocus --sync "$tid" >/dev/null 2>&1; }
clear_target() {
  printf 'clear\n' >"$work/target.cmd.tmp" && mv "$work/target.cmd.tmp" "$work/target.cmd"
  timed_wait 10 test ! -e "$work/target.cmd"
  timed_wait 10 text_is ""
}
# The target window may sit over the bar: move it below.
xdotool windowmove "$tid" 100 300 >/dev/null 2>&1
park_pointer
save_shot bar-dark-idle-odia
strip_hint_shot=$work/strip-hint.png
convert "$work/screen.png" -crop 310x19+$((home_x + 10))+$((home_y + 31)) +repage "$strip_hint_shot"

chip_dark=$(blend $dark_bg $dark_accent 0.18)
shoot
[ "$(count_colour 10 32 310 17 "$chip_dark")" = 0 ] && pass "the hint has no chip" || fail "the hint has no chip"

clear_target
focus_target
timeout 30 xdotool type --delay 80 -- 'mun'
if timed_wait 10 text_is 'ମୁଁ'; then pass "typing mun writes ମୁଁ with the bar running"; else
  fail "typing mun writes ମୁଁ with the bar running (got '$(cat "$work/target.txt")')"; fi
last_target() { api GET /api/state | python3 -c 'import json,sys; print(json.load(sys.stdin)["fonts"]["last_target_app"])' 2>/dev/null; }
last_target_is_target() { [ "$(last_target)" = "qm-e2e-target" ]; }
check "the bar's tick records the window in front as the font target" last_target_is_target
chip_shown() { shoot; [ "$(count_colour 10 32 310 17 "$chip_dark")" -gt 20 ]; }
check "the selected chip has its highlight" chip_shown
convert "$work/screen.png" -crop 310x19+$((home_x + 10))+$((home_y + 31)) +repage "$work/strip-word.png"
differ=$(compare -metric AE "$strip_hint_shot" "$work/strip-word.png" null: 2>&1 | cut -d' ' -f1)
[ "${differ:-0}" -gt 200 ] && pass "the strip shows the word instead of the hint ($differ pixels differ)" ||
  fail "the strip shows the word instead of the hint ($differ pixels differ)"
save_shot bar-dark-composing

# --- appearance through the API
set_appearance light ocean
if pixel_is 200 3 "$light_bg"; then pass "an appearance change restyles the bar at once"; else
  # at once: the repaint runs inside the request; allow one more look for the screenshot's own delay
  if timed_wait 1 pixel_is 200 3 "$light_bg"; then pass "an appearance change restyles the bar at once"; else
    fail "an appearance change restyles the bar at once (panel $(pixel 200 3))"; fi
fi
chip_light=$(blend $light_bg $light_accent 0.18)
light_chip_shown() { shoot; [ "$(count_colour 10 32 310 17 "$chip_light")" -gt 20 ]; }
check "the light chip has its highlight" light_chip_shown
check "the light pill shows Odia" pixel_is 38 15 "$(blend $light_bg $light_green 0.14)"
save_shot bar-light-composing
focus_target
xdotool key --delay 60 Return >/dev/null 2>&1  # ends the word
park_pointer
strip_is_hint() { shoot; [ "$(count_colour 10 32 310 17 "$chip_light")" = 0 ]; }
check "after the word the strip shows the hint again" strip_is_hint
save_shot bar-light-idle

# --- suggestions: the chips that are no reading of the layout wear a green outline
api POST /api/suggestions '{"suggest":true,"learn":false,"best_first":false}' >/dev/null
focus_target
timeout 30 xdotool type --delay 80 -- 'bhasa'
outlined() { shoot; [ "$(count_colour 10 32 310 17 "$(blend $1 $2 0.6)")" -gt 20 ]; }
check "a suggestion chip is outlined in the light theme" outlined $light_bg $light_green
save_shot bar-light-suggestions
set_appearance dark charcoal
check "back to dark" pixel_is 200 3 "$dark_bg"
check "and in the dark theme" outlined $dark_bg $dark_green
save_shot bar-dark-suggestions
focus_target
xdotool key --delay 60 Return >/dev/null 2>&1
api POST /api/suggestions '{"suggest":false,"learn":false,"best_first":false}' >/dev/null

# --- minimise, then the tray icon's click brings it back at home
xdotool windowmove "$wid" 40 120 >/dev/null 2>&1
moved() { bar_state | grep -q " x=40 y=120 "; }
timed_wait 5 moved || echo "# note: the window manager-less move did not reach the bar: $(bar_state)"
read -r mx my < <(bar_state | sed -n 's/.* x=\([-0-9]*\) y=\([-0-9]*\) .*/\1 \2/p')
xdotool mousemove --sync $((mx + 333)) $((my + 40)) click 1 >/dev/null 2>&1
park_pointer
check "minimise hides the bar" bar_state_is "visible=0 x=$mx y=$my w=368 h=52" || echo "# bar: $(bar_state)"
# NIN_SELECT: a click on the icon, as the shell tells it in its version-4 notifications.
"$QM_WINE" "$probe_exe" tray 0x0400 || fail "posting the tray callback"
check "the tray click shows the bar at home again" bar_state_is "visible=1 x=$home_x y=$home_y w=368 h=52"
check "and it opens" pixel_is 20 3 "$dark_bg"

# --- a second start brings the first bar forward and exits
click_bar 333 40
park_pointer
check "minimised again" bar_state_is "visible=0 x=$home_x y=$home_y w=368 h=52"
first_pid=$app_pid
start_app second
second_pid=$app_pid
if timed_wait 60 bash -c "! kill -0 $second_pid 2>/dev/null"; then
  wait "$second_pid"; rc=$?
  [ "$rc" = 0 ] && pass "a second start exits with 0" || fail "a second start exits with 0 (rc $rc)"
else
  fail "a second start exits"
fi
check "the second start brought the first bar forward" bar_state_is "visible=1 x=$home_x y=$home_y w=368 h=52"
[ "$(bar_windows | wc -l)" = 1 ] && pass "one bar window" || fail "one bar window ($(bar_windows | wc -l))"
[ -z "$(sed -n '/Settings & UI/p' "$work/second.out")" ] && pass "the second start printed no banner" ||
  fail "the second start printed no banner"
kill -0 "$first_pid" 2>/dev/null && pass "the first instance keeps running" || fail "the first instance keeps running"

# --- two starts at the same moment end with one instance
kill "$first_pid" 2>/dev/null
wait "$first_pid" 2>/dev/null
"$QM_WINESERVER" -k >/dev/null 2>&1
"$QM_WINESERVER" -w >/dev/null 2>&1
no_bar() { [ -z "$(bar_windows)" ]; }
timed_wait 20 no_bar || fail "the first bar went away"
QUILLMARK_UI_PORT=$(qm_free_port)
start_app race1
race1=$app_pid
start_app race2
race2=$app_pid
one_left() {
  local alive=0
  kill -0 "$race1" 2>/dev/null && alive=$((alive + 1))
  kill -0 "$race2" 2>/dev/null && alive=$((alive + 1))
  [ "$alive" = 1 ] && [ "$(bar_windows | wc -l)" = 1 ]
}
if timed_wait 90 one_left; then pass "two simultaneous starts end with one instance"; else
  fail "two simultaneous starts end with one instance (bars: $(bar_windows | wc -l))"; fi
for p in "$race1" "$race2"; do
  if ! kill -0 "$p" 2>/dev/null; then
    wait "$p"; rc=$?
    [ "$rc" = 0 ] && pass "the later of the two exits with 0" || fail "the later of the two exits with 0 (rc $rc)"
  fi
done

if [ "$failures" -gt 0 ]; then
  echo "bar end-to-end: $failures case(s) failed"
  for f in "$work"/*.out "$work"/*.err; do echo "--- $f"; cat "$f"; done
  exit 1
fi
echo "bar end-to-end: all cases passed (${SECONDS}s); screenshots in $shots"
