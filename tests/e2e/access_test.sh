#!/usr/bin/env bash
# End to end under Xvfb and Wine, with the interactive quillmark.exe: its windows read
# as a screen reader reads them, through MSAA (qm_access_probe.exe): the bar's zones with
# the texts it draws, at their places; the Odia toggle invoked and its state following;
# the exit confirmation's buttons, Cancel invoked; the settings window's tabs.
# A screenshot of the bar after the toggle lands in tests/e2e/screenshots/ (QM_E2E_SHOTS
# to put it elsewhere).
# Usage: tests/e2e/access_test.sh <repo root>
set -uo pipefail
export LC_ALL=C.UTF-8
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
root=$(cd "$root" && pwd)
. "$root/tests/e2e/lib.sh"

qm_bounded 240 30 "$root"

app_exe=$root/build/windows/desktop/quillmark.exe
probe_exe=$root/build/windows/tests/e2e/target/qm_window_probe.exe
access_exe=$root/build/windows/tests/e2e/target/qm_access_probe.exe
qm_require_windows_build "$app_exe" "$probe_exe" "$access_exe"
qm_require_tools curl import
qm_shots_dir "$root/tests/e2e/screenshots"
qm_work_dir access "accessibility test" app_pid

qm_start_xvfb
qm_make_wineprefix
qm_start_app "$app_exe"

bar=QuillmarkSleekBarClass
confirm=QuillmarkExitConfirmClass
settings=QuillmarkSettingsWndClass
tree() { timeout 30 "$QM_WINE" "$access_exe" "$1" 2>/dev/null | tr -d '\r'; }
# invoke <class> <name>: the child's default action taken; the events that followed in $work/events.
invoke() {
  timeout 30 "$QM_WINE" "$access_exe" "$1" do "$2" 2>/dev/null | tr -d '\r' >"$work/events"
  [ "$(head -n1 "$work/events")" = done ]
}
told() { grep -qx "event $1" "$work/events"; }
# child <class> <name>: the child's line "id role state bounds name value action".
child() { tree "$1" | awk -F'\t' -v n="$2" '$5 == n'; }
field() { cut -f"$1"; }
checked() { [ $(( 0x$(child "$1" "$2" | field 3) & 0x10 )) -ne 0 ]; }
unchecked() { [ -n "$(child "$1" "$2")" ] && ! checked "$1" "$2"; }
bar_shown() { [ "$(window_state $bar | cut -d' ' -f1)" = 1 ]; }
shown() { [ "$(window_state "$1" | cut -d' ' -f1)" = 1 ]; }
gone() { ! shown "$1"; }
enabled_is() { api GET /api/state | grep -q "\"enabled\":$1"; }

timed_wait 30 bar_shown || qm_fail "the floating bar is not on the screen"
read -r _ bx by _ _ <<<"$(window_state $bar)"
listing=$(tree $bar)
echo "$listing" | sed 's/^/# /'
expect_eq "the bar answers as a window named by its title, with a child per zone and the strip" \
  "$(echo "$listing" | head -n1)" "$(printf 'window\tQuillmark Odia — Desktop IME\t9')"
expect_eq "the names are the texts the bar draws (the icons named for what they do)" \
  "$(echo "$listing" | tail -n +2 | field 5 | tr '\n' '|')" \
  "Quillmark Odia|EN|Phonetic (Odia)|Odia Unicode|Keyboard Layout|Settings|English Active · Press Ctrl+Space or click EN for Odia|Minimise|Close|"
expect_eq "the roles" "$(echo "$listing" | tail -n +2 | field 2 | tr '\n' '|')" \
  "graphic|check button|menu button|menu button|check button|push button|static text|push button|push button|"
expect_eq "the Odia toggle is where its zone is" "$(child $bar EN | field 4)" "$((bx + 35)),$((by + 5)),41,21"
expect_eq "and says Odia is off, its action Check" "$(child $bar EN | field 6,7)" "$(printf 'Odia off\tCheck')"
unchecked $bar EN && pass "the toggle is not checked while Odia is off" || fail "the toggle is not checked while Odia is off"

invoke $bar EN && pass "the toggle's default action is taken" || fail "the toggle's default action is taken"
check "invoking the toggle turns Odia on" enabled_is true
sed 's/^/# /' "$work/events"
told "statechange 2" && told "namechange 2" && told "valuechange 2" &&
  pass "a reader is told the toggle's state, name and value changed" ||
  fail "a reader is told the toggle's state, name and value changed"
check "the toggle reads OD, checked" checked $bar OD
expect_eq "its value says Odia is on" "$(child $bar OD | field 6)" "Odia on"
qm_wait_still 5 "$bx" "$by" 368 52 || echo "# the bar still changes after 5 s"
timeout 10 import -window root -crop "368x52+$bx+$by" +repage "$shots/access_bar_odia_on.png"
invoke $bar OD && check "and invoked again, off" enabled_is false

invoke $bar Close && check "the bar's Close opens the exit confirmation" shown $confirm
sed 's/^/# /' "$work/events"
told "focus 4 $confirm" && pass "a reader is told the focus is on Exit App" || fail "a reader is told the focus is on Exit App"
expect_eq "the confirmation reads its question, its note and both buttons" \
  "$(tree $confirm | tail -n +2 | cut -f2,5 | tr '\t\n' ':|')" \
  "static text:Exit Quillmark Odia?|static text:Odia typing will pause until you launch Quillmark Odia again.|push button:Cancel|push button:Exit App|"
[ $(( 0x$(child $confirm 'Exit App' | field 3) & 0x100 )) -ne 0 ] && pass "Exit App is the default" ||
  fail "Exit App is the default"
invoke $confirm Cancel && check "Cancel invoked closes the confirmation" gone $confirm
[ -n "$(api GET /api/state)" ] && pass "and the program goes on" || fail "and the program goes on"

invoke $bar Settings && check "the bar's Settings opens the settings window" shown $settings
tabs() {
  local id role state bounds name rest
  tree $settings | while IFS=$'\t' read -r id role state bounds name rest; do
    [ "$role" = "page tab" ] || continue
    printf '%s:%s|' "$name" "$( (( 0x$state & 0x2 )) && echo selected)"
  done
}
expect_eq "the settings window's tabs, the first selected" "$(tabs)" \
  "Typing & Fonts:selected|Appearance:|Converter:|Info:|Words:|"
has_child() { [ -n "$(child "$1" "$2")" ]; }
invoke $settings Info && check "a tab invoked is shown with its switches" has_child $settings "Start with Odia on"
told "reorder 0" && pass "a reader is told the tab's controls came" || fail "a reader is told the tab's controls came"
expect_eq "the tab strip follows" "$(tabs)" "Typing & Fonts:|Appearance:|Converter:|Info:selected|Words:|"

if [ "$failures" -gt 0 ]; then
  echo "FAIL: $failures check(s) failed" >&2
  exit 1
fi
echo "accessibility e2e: all checks passed"
