#!/usr/bin/env bash
# End to end under Xvfb and Wine, with the interactive quillmark.exe: the window routes
# acting on a stand-in browser window that shows the settings page (found by its class,
# page area and title; framed, clipped, moved, dragged, minimised and closed), and never
# on a foreign browser window whose title holds only part of the page's.
# Usage: tests/e2e/window_routes_test.sh <repo root>
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
root=$(cd "$root" && pwd)
. "$root/tests/e2e/lib.sh"

# The whole run is bounded even if something below hangs.
qm_bounded 300 30 "$root"

app_exe=$root/build/windows/desktop/quillmark.exe
standin_exe=$root/build/windows/tests/e2e/target/qm_browser_standin.exe
probe_exe=$root/build/windows/tests/e2e/target/qm_window_probe.exe
qm_require_windows_build "$app_exe" "$standin_exe" "$probe_exe"
qm_require_tools curl xdotool python3

work=$(mktemp -d /tmp/qm-window-routes-e2e.XXXXXX)
cleanup() {
  for p in ${app_pid:-} ${standin_pid:-} ${standin2_pid:-} ${foreign_pid:-}; do kill "$p" 2>/dev/null; done
  qm_e2e_cleanup
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAIL: window routes test stopped" >&2; exit 143' TERM INT

qm_start_xvfb
qm_make_wineprefix
winwork="Z:${work//\//\\}"
screen_w=1280
screen_h=800

# --- the application, interactive (the floating bar and its windows)
qm_start_app "$app_exe"

# ============================================================ a foreign window

# A browser tab on notes of that name: a Chromium frame with a page area, the title
# holding only a part of the page's. Every route leaves it alone.
mkdir -p "$work/foreign"
"$QM_WINE" "$standin_exe" "$winwork\\foreign" "Quillmark Desktop notes" >"$work/foreign.log" 2>&1 &
foreign_pid=$!
timed_wait 60 test -s "$work/foreign/browser.txt" || qm_fail "foreign window did not start: $(cat "$work/foreign.log")"
foreign_before=$(cat "$work/foreign/browser.txt")
expect_eq "with only a foreign window, a frame request" \
  "$(api POST /api/window/frame '{"width":540,"height":290,"radius":6,"center":true}')" '{"ok":false}'
expect_eq "a move" "$(api POST /api/window/move '{"dx":-10,"dy":5}')" '{"ok":false}'
expect_eq "a drag" "$(api POST /api/window/drag)" '{"ok":false}'
expect_eq "a minimise" "$(api POST /api/window/minimize)" '{"ok":false}'
expect_eq "and a close find no window" "$(api POST /api/window/close)" '{"ok":false}'
foreign_untouched() {
  [ "$(cat "$work/foreign/browser.txt")" = "$foreign_before" ] && [ ! -e "$work/foreign/closed.txt" ]
}

# ============================================================ the window routes

# The stand-in browser window reports its window and region to browser.txt.
"$QM_WINE" "$standin_exe" "$winwork" >"$work/standin.log" 2>&1 &
standin_pid=$!
timed_wait 60 test -s "$work/browser.txt" || qm_fail "stand-in browser did not start: $(cat "$work/standin.log")"
state() { cat "$work/browser.txt" 2>/dev/null; }
# The expected frame for a request, from what the stand-in reports: window and page
# rectangles give the insets (never under 8 × s at the sides and bottom, 40 × s on top).
frame_fits() {  # frame_fits <width> <height> <radius> <dpr> <centred 1|0> [x y]: the window has the wanted frame
  python3 - "$(state)" "$@" "$screen_w" "$screen_h" <<'PY'
import math, sys
f = sys.argv[1].split()
width, height, radius, dpr, centred = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]), sys.argv[6] == "1"
rest = sys.argv[7:]
sx, sy = int(rest[-2]), int(rest[-1])
want_xy = (int(rest[0]), int(rest[1])) if len(rest) == 4 else None
x, y, w, h, visible = int(f[0]), int(f[1]), int(f[2]), int(f[3]), f[4] == "1"
if not visible or f[6] == "none":
    sys.exit(1)
rl, rt, rr, rb = map(int, f[6:10])
pl, pt, pr, pb = map(int, f[10:14])
s = min(max(dpr, 1.0), 3.0)
rnd = lambda v: int(math.floor(v + 0.5))
m, t = rnd(8 * s), rnd(40 * s)
L, T, R, B = max(pl - x, m), max(pt - y, t), max(x + w - pr, m), max(y + h - pb, m)
vw, vh = rnd(width * s), rnd(height * s)
ok = (w, h) == (vw + L + R, vh + T + B)
if centred:
    ok = ok and (x, y) == ((sx - vw) // 2 - L, (sy - vh) // 2 - T)
if want_xy:
    ok = ok and (x, y) == want_xy
# The region is the viewport in window pixels (its box may end one pixel short of
# the exclusive edge the region was made with).
ok = ok and (rl, rt) == (L, T) and rr in (L + vw, L + vw + 1) and rb in (T + vh, T + vh + 1)
if not ok:
    print(f"  window {x},{y} {w}x{h} region {rl},{rt},{rr},{rb} page {pl},{pt},{pr},{pb}; insets {L},{T},{R},{B} viewport {vw}x{vh}", file=sys.stderr)
sys.exit(0 if ok else 1)
PY
}
origin() { state | awk '{print $1, $2}'; }

expect_eq "POST /api/window/frame (centred, dpr 1.5)" \
  "$(api POST /api/window/frame '{"width":540,"height":290,"radius":6,"center":true,"dpr":1.5}')" '{"ok":true}'
check "the browser window is sized to 810 × 435 of page, centred and clipped" frame_fits 540 290 6 1.5 1

read -r x0 y0 <<<"$(origin)"
moved_by() { [ "$(origin)" = "$(($1)) $(($2))" ]; }
expect_eq "POST /api/window/move by (-10, 5)" "$(api POST /api/window/move '{"dx":-10,"dy":5}')" '{"ok":true}'
check "the window moved left by 10 and down by 5" moved_by "x0 - 10" "y0 + 5"
read -r x0 y0 <<<"$(origin)"
check "keeping its size and region" frame_fits 540 290 6 1.5 0 "$x0" "$y0"
expect_eq "POST /api/window/move by (0, 0) does nothing" "$(api POST /api/window/move '{"dx":0,"dy":0}')" '{"ok":false}'

expect_eq "a second frame request without centring" \
  "$(api POST /api/window/frame '{"width":540,"height":290,"radius":6,"dpr":1.5}')" '{"ok":true}'
sleep 0.3  # nothing to wait for: room for a wrong move to show
check "leaves the window where it is" frame_fits 540 290 6 1.5 0 "$x0" "$y0"
expect_eq "a frame request at dpr 1" "$(api POST /api/window/frame '{"width":540,"height":290,"radius":6,"center":true}')" '{"ok":true}'
check "sizes the viewport to 540 × 290 and centres it" frame_fits 540 290 6 1 1
expect_eq "a frame of 100 page pixels is refused" "$(api POST /api/window/frame '{"width":100,"height":290,"radius":6}')" '{"ok":false}'

# Dragging: the left button held on the window, the pointer moved, the button let go.
read -r x0 y0 <<<"$(origin)"
read -r _ _ w0 h0 _ <<<"$(state)"
px=$((x0 + w0 / 2)); py=$((y0 + h0 / 2))
timeout 10 xdotool mousemove --sync "$px" "$py" mousedown 1
sleep 0.2  # paced as a hand: the program sees the button held when asked to drag
expect_eq "POST /api/window/drag while the button is held" "$(api POST /api/window/drag)" '{"ok":true}'
expect_eq "a second drag request while one runs" "$(api POST /api/window/drag)" '{"ok":true}'
timeout 10 xdotool mousemove --sync $((px + 40)) $((py + 30))
check "the window follows the pointer (+40, +30)" moved_by "x0 + 40" "y0 + 30"
timeout 10 xdotool mousemove --sync $((px + 70)) $((py - 20))
check "and on (+70, -20)" moved_by "x0 + 70" "y0 - 20"
timeout 10 xdotool mouseup 1
sleep 0.3  # paced as a hand: the move loop ends on the release
timeout 10 xdotool mousemove --sync $((px + 150)) $((py + 100))
sleep 0.5  # nothing to wait for: room for a wrong move to show
moved_by "x0 + 70" "y0 - 20" && pass "after the button is let go the window stays" ||
  fail "after the button is let go the window stays: $(origin)"

expect_eq "POST /api/window/minimize" "$(api POST /api/window/minimize)" '{"ok":true}'
iconic() { [ "$(state | awk '{print $6}')" = 1 ]; }
check "the window is minimised" iconic

expect_eq "POST /api/window/close" "$(api POST /api/window/close)" '{"ok":true}'
closed() { [ -e "$work/closed.txt" ] && ! kill -0 "$standin_pid" 2>/dev/null; }
check "the browser window is asked to close (WM_CLOSE) and ends" closed
expect_eq "a closed browser window is no longer found" "$(api POST /api/window/move '{"dx":5,"dy":5}')" '{"ok":false}'
expect_eq "nor minimised" "$(api POST /api/window/minimize)" '{"ok":false}'
foreign_untouched && pass "the foreign window was never moved, sized, clipped, minimised or closed" ||
  fail "the foreign window was left alone: $(cat "$work/foreign/browser.txt")"

# ============================================================ the native settings window first

# A second browser window, shown, beside the native settings window: the routes act on
# the native one while it is shown, except a frame (the page's), and on the browser
# window once it is hidden.
mkdir -p "$work/second"
"$QM_WINE" "$standin_exe" "$winwork\\second" >"$work/standin2.log" 2>&1 &
standin2_pid=$!
timed_wait 60 test -s "$work/second/browser.txt" || qm_fail "second stand-in did not start: $(cat "$work/standin2.log")"
second_origin() { awk '{print $1, $2}' "$work/second/browser.txt" 2>/dev/null; }
second_before=$(second_origin)

native=QuillmarkSettingsWndClass
native_shown() { [ "$(window_state $native | cut -d' ' -f1)" = 1 ]; }
native_hidden() { [ "$(window_state $native | cut -d' ' -f1)" = 0 ]; }
native_at() { [ "$(window_state $native | cut -d' ' -f2,3)" = "$1 $2" ]; }
read -r _ bx by _ _ <<<"$(window_state QuillmarkSleekBarClass)"
if [ -n "${bx:-}" ]; then
  # The bar's settings button.
  timeout 10 xdotool mousemove --sync $((bx + 200)) $((by + 40)) sleep 0.2 mousemove --sync $((bx + 352)) $((by + 15)) \
    sleep 0.2 mousedown 1 sleep 0.1 mouseup 1
  check "the bar's settings button opens the native settings window" native_shown
  read -r _ nx ny _ _ <<<"$(window_state $native)"
  expect_eq "with it open, POST /api/window/move" "$(api POST /api/window/move '{"dx":-10,"dy":5}')" '{"ok":true}'
  check "moves the native window, not the browser window" native_at $((nx - 10)) $((ny + 5))
  expect_eq "the browser window stayed where it was" "$(second_origin)" "$second_before"
  native_size() { window_state $native | cut -d' ' -f4,5; }
  size_before=$(native_size)
  expect_eq "with it open, a frame request of the page" \
    "$(api POST /api/window/frame '{"width":540,"height":290,"radius":6,"center":true}')" '{"ok":true}'
  expect_eq "never sizes the native window" "$(native_size)" "$size_before"
  second_framed() { [ "$(second_origin)" != "$second_before" ]; }
  check "but frames the browser window" second_framed
  second_before=$(second_origin)
  style() { timeout 20 "$QM_WINE" "$probe_exe" $native style 2>/dev/null | tr -d '\r'; }
  expect_eq "the native window has a taskbar button, is not topmost and not owned by the bar" \
    "$(style)" "appwindow=1 topmost=0 toolwindow=0 owned=0 iconic=0"
  expect_eq "POST /api/window/minimize" "$(api POST /api/window/minimize)" '{"ok":true}'
  iconic_native() { [ "$(style | sed 's/.*iconic=//')" = 1 ]; }
  check "minimises the native window" iconic_native
  timeout 10 xdotool mousemove --sync $((bx + 200)) $((by + 40)) sleep 0.2 mousemove --sync $((bx + 352)) $((by + 15)) \
    sleep 0.2 mousedown 1 sleep 0.1 mouseup 1
  restored() { ! iconic_native && native_shown; }
  check "and the bar's settings button brings it back" restored
  second_before=$(second_origin)
  expect_eq "POST /api/window/close" "$(api POST /api/window/close)" '{"ok":true}'
  check "hides the native window" native_hidden
  expect_eq "once hidden, POST /api/window/move" "$(api POST /api/window/move '{"dx":10,"dy":-5}')" '{"ok":true}'
  second_moved() { [ "$(second_origin)" != "$second_before" ]; }
  check "moves the browser window" second_moved
  check "and leaves the native window where it was" native_at $((nx - 10)) $((ny + 5))
  expect_eq "a frame request" \
    "$(api POST /api/window/frame '{"width":540,"height":290,"radius":6,"center":true}')" '{"ok":true}'
  sleep 0.5  # nothing to wait for: room for a wrong showing to show
  native_hidden && pass "does not show the native window again" || fail "does not show the native window again"
  foreign_untouched && pass "nor any of these routes touched the foreign window" ||
    fail "nor any of these routes touched the foreign window: $(cat "$work/foreign/browser.txt")"
else
  fail "the floating bar is there for the native settings window"
fi

if [ "$failures" -gt 0 ]; then
  echo "FAIL: $failures check(s) failed" >&2
  exit 1
fi
echo "window routes e2e: all checks passed"
