#!/usr/bin/env bash
# End to end at 150 % (LogPixels 144 in the prefix; Wine scales nothing itself): the
# floating bar at its scaled size and home, its zones clicked at their scaled places,
# the menu, the keyboard layout viewer, the settings window and the exit confirmation
# placed by the scaled rules, and a display change sending an off-screen bar home, all
# in one program start. Screenshots of the bar and the
# settings window go to build/e2e-shots/ (QM_E2E_SHOTS to put them elsewhere).
# Usage: tests/e2e/dpi_test.sh <repo root>
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
root=$(cd "$root" && pwd)
. "$root/tests/e2e/lib.sh"

qm_bounded 300 30 "$root"

app_exe=$root/build/windows/desktop/quillmark.exe
probe_exe=$root/build/windows/tests/e2e/target/qm_window_probe.exe
access_exe=$root/build/windows/tests/e2e/target/qm_access_probe.exe
qm_require_windows_build "$app_exe" "$probe_exe" "$access_exe"
qm_require_tools curl xdotool import convert xwininfo

qm_shots_dir "$root/build/e2e-shots"
qm_work_dir dpi "dpi test" app_pid

qm_start_xvfb
qm_make_wineprefix
"$QM_WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
"$QM_WINESERVER" -w
screen_w=1280
screen_h=800

# A length in units at 150 %, rounded half away from zero as the windows round it. The
# pixel px(u) lies in unit u, so a whole-unit point of a zone clicks inside it.
px() { echo $(( ($1 * 144 + 48) / 96 )); }

blend() {  # blend <rrggbb> <rrggbb> <t>: blend_rgb's arithmetic
  python3 - "$@" <<'PY'
import struct, sys
f = lambda v: struct.unpack('f', struct.pack('f', v))[0]
a, b, t = sys.argv[1], sys.argv[2], f(float(sys.argv[3]))
out = ''
for i in (0, 2, 4):
    x, y = int(a[i:i+2], 16), int(b[i:i+2], 16)
    v = f(f(x * f(1 - t)) + f(y * t))
    out += '%02x' % min(255, max(0, int(v + 0.5)))
print(out)
PY
}
dark_bg=1e2024; dark_keycap=26292e; dark_green=4ade80

shoot() { import -window root "$work/screen.png" 2>/dev/null; }
screen_pixel() {  # screen_pixel <x> <y>: rrggbb of a fresh screenshot
  shoot
  convert "$work/screen.png" -format "%[hex:u.p{$1,$2}]" info: 2>/dev/null | tr 'A-F' 'a-f' | cut -c1-6
}
screen_pixel_is() { [ "$(screen_pixel "$1" "$2")" = "$3" ]; }
state_field() {  # state_field <path like a.b>
  api GET /api/state | python3 -c 'import json,sys
v=json.load(sys.stdin)
for k in sys.argv[1].split("."): v=v[k]
print(v if not isinstance(v,bool) else str(v).lower())' "$1" 2>/dev/null
}
state_is() { [ "$(state_field "$1")" = "$2" ]; }
state_of_class() { window_state "$1" | cut -d' ' -f1-5; }
class_is() { [ "$(state_of_class "$1")" = "$2" ]; }
class_hidden() { [ "$(window_state "$1" | cut -d' ' -f1)" != 1 ]; }
# Each click is followed by a wait for what it does (a state, a window, a pixel).
click_at() { xdotool mousemove --sync "$1" "$2" click 1 >/dev/null 2>&1; }
park_pointer() { xdotool mousemove --sync 200 700 >/dev/null 2>&1; }

qm_start_app "$app_exe"

# --- the bar: 552 × 78, 30 px from the top right of the work area
bar_w=$(px 368) bar_h=$(px 52)
bar_x=$((screen_w - bar_w - $(px 20))) bar_y=$(px 20)
expect_eq "the bar's scaled size" "$bar_w x $bar_h" "552 x 78"
check_within "the bar is 552 × 78 at its scaled home" 30 class_is QuillmarkSleekBarClass "1 $bar_x $bar_y $bar_w $bar_h" ||
  echo "# bar: $(window_state QuillmarkSleekBarClass)"
bar() { echo $((bar_x + $(px "$1"))) $((bar_y + $(px "$2"))); }  # bar <ux> <uy>: screen point
park_pointer
# Drawn at the scale: the pill under its scaled place, the strip out to the right edge.
read -r x y < <(bar 38 15)
check "the pill is drawn at its scaled place" screen_pixel_is "$x" "$y" "$dark_keycap"
# A screen reader finds the toggle where it is drawn, in pixels.
toggle_at=$(timeout 30 "$QM_WINE" "$access_exe" QuillmarkSleekBarClass 2>/dev/null | tr -d '\r' |
  awk -F'\t' '$5 == "EN" || $5 == "OD" {print $4}')
read -r x y < <(bar 35 5)
expect_eq "a screen reader finds the toggle at its scaled place" "$toggle_at" \
  "$x,$y,$(( $(px 76) - $(px 35) )),$(( $(px 26) - $(px 5) ))"
read -r x y < <(bar 363 45)
check "the lower strip reaches the scaled right end" screen_pixel_is "$x" "$y" "$(blend $dark_bg $dark_keycap 0.45)"
shoot
convert "$work/screen.png" -crop $((bar_w + 20))x$((bar_h + 20))+$((bar_x - 10))+$((bar_y - 10)) +repage "$shots/dpi150-bar.png"

# --- the toggle by its last pixel column (unit 75, x 113 in the bar): unscaled, that
# pixel would be the layout picker's
click_at $((bar_x + $(px 76) - 1)) $((bar_y + $(px 15)))
check "the toggle's last scaled pixel switches typing on" state_is config.enabled true
park_pointer
check "the pill shows Odia" screen_pixel_is $((bar_x + $(px 38))) $((bar_y + $(px 15))) "$(blend $dark_bg $dark_green 0.14)"
read -r x y < <(bar 35 5)
click_at "$x" "$y"
check "the toggle's first scaled pixel switches it off" state_is config.enabled false
park_pointer

# --- the layout menu opens under the scaled zone: 85, 28 units from the bar's corner
read -r x y < <(bar 120 15)
xdotool mousemove --sync "$x" "$y" click 1 >/dev/null 2>&1
menu_at="+$((bar_x + $(px 85)))+$((bar_y + $(px 28)))"
menu_shown() { xwininfo -root -tree 2>/dev/null | grep -q " $menu_at\$"; }
check "the layout menu opens at $menu_at" menu_shown || xwininfo -root -tree 2>/dev/null | grep -v '1x1+' | head -20
xdotool key Escape >/dev/null 2>&1
menu_gone() { ! menu_shown; }
check_within "the menu closes" 5 menu_gone || { park_pointer; xdotool click 1 >/dev/null 2>&1; }
state_is config.layout phonetic && pass "a dismissed menu leaves the layout" || fail "a dismissed menu leaves the layout"

# --- the keyboard layout viewer: 798 × 402, 12 px under the bar, right edges aligned
viewer=QuillmarkKbdViewerClass
vw=$(px 532) vh=$(px 268)
vx=$((bar_x + bar_w - vw)) vy=$((bar_y + bar_h + $(px 8)))
read -r x y < <(bar 329 15)
click_at "$x" "$y"
check "the keyboard-map button opens the viewer under the bar at its scaled size" class_is $viewer "1 $vx $vy $vw $vh" ||
  echo "# viewer: $(window_state $viewer)"
click_at $((vx + $(px 510))) $((vy + $(px 19)))
park_pointer
check "the viewer's scaled close button hides it" class_hidden $viewer

# --- the settings window: 936 × 504, centred on the work area
settings=QuillmarkSettingsWndClass
sw=$(px 624) sh=$(px 336)
sx=$(((screen_w - sw) / 2)) sy=$(((screen_h - sh) / 2))
read -r x y < <(bar 352 15)
click_at "$x" "$y"
park_pointer
check "the settings button opens the settings window centred at its scaled size" class_is $settings "1 $sx $sy $sw $sh" ||
  echo "# settings: $(window_state $settings)"
qm_wait_still 10 "$sx" "$sy" "$sw" "$sh" || echo "# the settings window still changes after 10 s"
shoot
convert "$work/screen.png" -crop ${sw}x${sh}+$sx+$sy +repage "$shots/dpi150-settings.png"
at_settings() { echo $((sx + $(px "$1"))) $((sy + $(px "$2"))); }
read -r x y < <(at_settings 259 19)
click_at "$x" "$y"
# The appearance tab is current once its button has the current tab's fill (the dark
# charcoal blend of the window's background toward the accent).
read -r x y < <(at_settings 223 9)
check "the appearance tab at its scaled place" screen_pixel_is "$x" "$y" 4a3121
read -r x y < <(at_settings 162 76)
click_at "$x" "$y"
park_pointer
check "Light Mode at its scaled place on the appearance tab" state_is appearance.mode light
qm_wait_still 10 "$sx" "$sy" "$sw" "$sh" || echo "# the settings window still changes after 10 s"
shoot
convert "$work/screen.png" -crop ${sw}x${sh}+$sx+$sy +repage "$shots/dpi150-settings-appearance-light.png"
read -r x y < <(at_settings 22 76)
click_at "$x" "$y"
check "Dark Mode by its first scaled pixel" state_is appearance.mode dark
# The info tab's preferences at their scaled places.
read -r x y < <(at_settings 418 19)
click_at "$x" "$y"
read -r x y < <(at_settings 465 127)
click_at "$x" "$y"
park_pointer
pref_is() { [ "$(api GET /api/preferences | python3 -c 'import json,sys; print(str(json.load(sys.stdin)[sys.argv[1]]).lower())' "$1" 2>/dev/null)" = "$2" ]; }
check "\"Start with Odia on\" at its scaled place on the info tab" pref_is start_enabled true
qm_wait_still 10 "$sx" "$sy" "$sw" "$sh" || echo "# the settings window still changes after 10 s"
shoot
convert "$work/screen.png" -crop ${sw}x${sh}+$sx+$sy +repage "$shots/dpi150-settings-info.png"
read -r x y < <(at_settings 465 127)
click_at "$x" "$y"
check "and off again" pref_is start_enabled false
read -r x y < <(at_settings 609 19)
click_at "$x" "$y"
park_pointer
check "the scaled close glyph hides the settings window" class_hidden $settings

# --- the exit confirmation: 528 × 201, centred; Cancel at its scaled place
confirm=QuillmarkExitConfirmClass
cw=$(px 352) ch=$(px 134)
cx=$(((screen_w - cw) / 2)) cy=$(((screen_h - ch) / 2))
read -r x y < <(bar 353 40)
click_at "$x" "$y"
park_pointer
check "the close button opens the confirmation centred at its scaled size" class_is $confirm "1 $cx $cy $cw $ch" ||
  echo "# confirmation: $(window_state $confirm)"
click_at $((cx + $(px 192))) $((cy + $(px 104)))
park_pointer
check "Cancel at its scaled place closes it" class_hidden $confirm
# --- a display change: a bar seen on no work area goes home, one partly off comes in
bar_class=QuillmarkSleekBarClass
display_change() { timeout 20 "$QM_WINE" "$probe_exe" $bar_class displaychange >/dev/null 2>&1; }
timeout 20 "$QM_WINE" "$probe_exe" $bar_class move 3000 2000 >/dev/null 2>&1
class_is $bar_class "1 3000 2000 $bar_w $bar_h" || echo "# moved bar: $(window_state $bar_class)"
display_change
check "after a display change a bar off every work area is back home" class_is $bar_class "1 $bar_x $bar_y $bar_w $bar_h" ||
  echo "# bar: $(window_state $bar_class)"
timeout 20 "$QM_WINE" "$probe_exe" $bar_class move 1000 300 >/dev/null 2>&1
display_change
check "one partly off is pulled inside the work area" class_is $bar_class "1 $((screen_w - bar_w)) 300 $bar_w $bar_h" ||
  echo "# bar: $(window_state $bar_class)"

kill -0 "$app_pid" 2>/dev/null && pass "the program keeps running" || fail "the program keeps running"

if [ "$failures" -gt 0 ]; then
  echo "dpi end-to-end: $failures case(s) failed"
  for f in "$work"/*.out "$work"/*.err; do echo "--- $f"; cat "$f"; done
  exit 1
fi
echo "dpi end-to-end: all cases passed (${SECONDS}s); screenshots in $shots"
