#!/usr/bin/env bash
# End to end under Xvfb and Wine, with the interactive quillmark.exe: the keyboard
# layout viewer opened and closed from the floating bar's keyboard-map button, placed
# under the bar, closed by its close button, and following the layout.
# Screenshots of both charts land in tests/e2e/screenshots/ (QM_E2E_SHOTS to put them
# elsewhere).
# Usage: tests/e2e/kbd_viewer_test.sh <repo root>
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
root=$(cd "$root" && pwd)
. "$root/tests/e2e/lib.sh"

# The whole run is bounded even if something below hangs.
qm_bounded 300 30 "$root"

app_exe=$root/build/windows/desktop/quillmark.exe
probe_exe=$root/build/windows/tests/e2e/target/qm_window_probe.exe
qm_require_windows_build "$app_exe" "$probe_exe"
qm_require_tools curl xdotool import compare

qm_shots_dir "$root/tests/e2e/screenshots"
qm_work_dir kbd-viewer "keyboard viewer test" app_pid

qm_start_xvfb
qm_make_wineprefix
qm_link_fallback_fonts || qm_fail "fonts-dejavu-core is not installed"
screen_w=1280
screen_h=800

# --- the application, interactive (the floating bar and its windows)
qm_start_app "$app_exe"
set_config() {  # set_config <layout>
  local body="{\"enabled\":false,\"layout\":\"$1\",\"encoding\":\"unicode\",\"odia_numerals\":true}"
  [ "$(api POST /api/config "$body")" = "$body" ] || fail "POST /api/config $body"
}

# ============================================================ the keyboard layout viewer

# The program's windows by class through qm_window_probe.exe (window_state).
viewer_class=QuillmarkKbdViewerClass
viewer_shown() { [ "$(window_state $viewer_class | cut -d' ' -f1)" = 1 ]; }
viewer_hidden() { [ "$(window_state $viewer_class | cut -d' ' -f1)" != 1 ]; }
viewer_at() { [ "$(window_state $viewer_class | cut -d' ' -f2,3)" = "$1 $2" ]; }
bar_shown() { [ "$(window_state QuillmarkSleekBarClass | cut -d' ' -f1)" = 1 ]; }
shot_viewer() { timeout 10 import -window root -crop "${vw}x${vh}+${vx}+${vy}" +repage "$1"; }
pixels_apart() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

if timed_wait 30 bar_shown; then
  pass "the floating bar is on the screen"
  # The bar opens with an animation; it stands still at its home position when done.
  qm_wait_still 10 $((screen_w - 388)) 20 368 52 || echo "# the bar still changes after 10 s"
  read -r _ bx by bw bh <<<"$(window_state QuillmarkSleekBarClass)"
  expect_eq "the bar is 368 × 52 at its home position" "$bx $by $bw $bh" "$((screen_w - 388)) 20 368 52"
  # Onto the button from outside it, as a hand would: the bar sees the pointer arrive
  # before the press.
  click_keyboard_map() {
    timeout 10 xdotool mousemove --sync $((bx + 200)) $((by + 40)) sleep 0.2 mousemove --sync $((bx + 329)) $((by + 15)) \
      sleep 0.2 mousedown 1 sleep 0.1 mouseup 1
  }

  click_keyboard_map
  check "the keyboard-map button opens the viewer" viewer_shown
  read -r _ vx vy vw vh <<<"$(window_state $viewer_class)"
  expect_eq "the viewer is 532 × 268" "$vw $vh" "532 268"
  expect_eq "the viewer stands 8 px under the bar" "$vy" "$((by + bh + 8))"
  expect_eq "the viewer's right edge is under the bar's" "$((vx + vw))" "$((bx + bw))"
  expect_eq "the viewer's title" "$(timeout 5 xdotool search --name '^Quillmark Odia — Keyboard Layout$' 2>/dev/null | wc -l)" 1

  # Both charts, as they look: the phonetic chart first, then a layout change made
  # through the API, which the bar's frame tick hands on to the viewer.
  set_config phonetic
  qm_wait_still 10 "$vx" "$vy" "$vw" "$vh" || echo "# the viewer still changes after 10 s"
  shot_viewer "$shots/viewer_phonetic.png"
  set_config remington
  charts_differ() {
    shot_viewer "$shots/viewer_remington.png" &&
      [ "$(pixels_apart "$shots/viewer_phonetic.png" "$shots/viewer_remington.png")" -gt 2000 ]
  }
  check "a layout change through the API repaints the viewer with the other chart" charts_differ
  set_config phonetic
  back_to_phonetic() {
    shot_viewer "$work/again.png" && [ "$(pixels_apart "$shots/viewer_phonetic.png" "$work/again.png")" -lt 500 ]
  }
  check "and back to the phonetic chart" back_to_phonetic
  # Light mode: dark text on light keycaps.
  api POST /api/appearance '{"mode":"light","color_theme":"ocean","transparent":false}' >/dev/null
  light_chart() {
    shot_viewer "$shots/viewer_phonetic_light.png" &&
      [ "$(pixels_apart "$shots/viewer_phonetic.png" "$shots/viewer_phonetic_light.png")" -gt 2000 ]
  }
  check "light mode through the API repaints the viewer" light_chart
  qm_wait_still 10 "$vx" "$vy" "$vw" "$vh" || echo "# the viewer still changes after 10 s"
  shot_viewer "$shots/viewer_phonetic_light.png"
  api POST /api/appearance '{"mode":"dark","color_theme":"charcoal","transparent":false}' >/dev/null

  click_keyboard_map
  check "a second click hides the viewer" viewer_hidden
  click_keyboard_map
  check "a third click shows it again" viewer_shown

  # The viewer never takes the keyboard (keys go on to the program the user types in),
  # so it is hidden by its close button or the bar's.
  # Pressed on the close button, moved off and let go there: nothing happens.
  timeout 10 xdotool mousemove --sync $((vx + 510)) $((vy + 19)) mousedown 1 mousemove --sync $((vx + 300)) $((vy + 150)) mouseup 1
  sleep 0.5  # nothing to wait for: room for a wrong hide to show
  viewer_shown && pass "a press on the close button released elsewhere keeps it" ||
    fail "a press on the close button released elsewhere keeps it"
  timeout 10 xdotool mousemove --sync $((vx + 510)) $((vy + 19)) click 1
  check "its close button hides it" viewer_hidden

  # Dragged by any point: the viewer keeps where it was put.
  click_keyboard_map
  check "the viewer opens for the drag" viewer_shown
  # Paced as a hand: the platform's move loop starts on the press and takes the motion.
  timeout 10 xdotool mousemove --sync $((vx + 200)) $((vy + 150)) mousedown 1
  sleep 0.3
  timeout 10 xdotool mousemove --sync $((vx + 150)) $((vy + 200))
  sleep 0.3
  timeout 10 xdotool mousemove --sync $((vx + 100)) $((vy + 250)) mouseup 1
  check "pressing anywhere else drags it (-100, +100)" viewer_at $((vx - 100)) $((vy + 100))
  click_keyboard_map
  check "hidden by the button" viewer_hidden
  click_keyboard_map
  check "and shown where it was dragged to" viewer_at $((vx - 100)) $((vy + 100))

  # The program is still there and answering.
  [ -n "$(api GET /api/state)" ] && pass "the service still answers" || fail "the service still answers"
else
  fail "the floating bar is on the screen"
fi

if [ "$failures" -gt 0 ]; then
  echo "FAIL: $failures check(s) failed" >&2
  exit 1
fi
echo "keyboard viewer e2e: all checks passed"
