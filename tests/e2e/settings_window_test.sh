#!/usr/bin/env bash
# End to end, the interactive quillmark.exe under Xvfb and Wine: the native settings
# window opened from the bar's settings button, by WM_APP + 3, from the tray menu and
# with --open-settings (centred, 624 x 336); clicks on its zones seen in GET /api/state;
# the converter through the X clipboard (Paste and Copy Output); Escape and the close
# glyph hide it and the next opening shows the same tab. Screenshots of every tab, dark
# and light, are kept in build/e2e-screenshots/settings_window_test (QM_E2E_SHOTS to
# put them elsewhere).
# Usage: tests/e2e/settings_window_test.sh <repo root>
set -uo pipefail
export LC_ALL=C.UTF-8
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
. "$root/tests/e2e/lib.sh"

# The whole run is bounded even if something below hangs.
qm_bounded 480 30 "$root"

app_exe=$root/build/windows/desktop/quillmark.exe
post_exe=$root/build/windows/tests/e2e/target/qm_post_message.exe
qm_require_windows_build "$app_exe" "$post_exe"
qm_require_tools curl xdotool xwininfo xclip import convert python3
qm_shots_dir "$root/build/e2e-screenshots/settings_window_test"

app_pid=
qm_work_dir settings "settings window test" app_pid

qm_start_xvfb
qm_make_wineprefix

# check <name> <seconds> <command...>: lib.sh's check_within, counted and carried on.
check() { check_within "$@" || true; }

port=
api() { curl -s --max-time 5 "http://127.0.0.1:$port$1"; }
api_post() { curl -s --max-time 5 -H 'Content-Type: application/json' -d "$2" "http://127.0.0.1:$port$1"; }
answers() { curl -s --max-time 2 -o /dev/null "http://127.0.0.1:$port/api/state"; }
json_field() {  # json_field <path like a.b> < json
  python3 -c 'import json,sys
v=json.load(sys.stdin)
for k in sys.argv[1].split("."): v=v[k]
print(v if not isinstance(v,bool) else str(v).lower())' "$1"
}
state_is() { [ "$(api /api/state | json_field "$1" 2>/dev/null)" = "$2" ]; }
state_of() { api /api/state | json_field "$1" 2>/dev/null; }
state_is_not() { local v; v=$(state_of "$1") && [ -n "$v" ] && [ "$v" != "$2" ]; }

window_hidden() { ! window_shown "$1"; }
window_closed() { ! xwininfo -id "$1" 2>/dev/null | grep -c IsViewable >/dev/null; }
# clip <text>: the X clipboard holds the text (xclip serves it from the background).
clip() {
  printf '%s' "$1" | xclip -selection clipboard -i
  timed_wait 5 clip_is "$1" || fail "the X clipboard did not take the text"
}
clip_is() { [ "$(timeout 5 xclip -selection clipboard -o -t UTF8_STRING 2>/dev/null)" = "$1" ]; }

bar_title='^Quillmark Odia — Desktop IME$'
settings_title='^Quillmark Odia — Settings$'
start_app() {  # start_app [arguments...]: quillmark.exe on a free port; sets app_pid, port, bar geometry
  port=$(qm_free_port)
  QUILLMARK_UI_PORT=$port "$QM_WINE" "$app_exe" "$@" >"$work/app.log" 2>&1 &
  app_pid=$!
  timed_wait 60 answers || qm_fail "service did not answer: $(tail -5 "$work/app.log")"
  timed_wait 30 window_shown "$bar_title" || qm_fail "no bar window: $(xwininfo -root -tree | head -30)"
  bar_id=$(window_id "$bar_title")
  read -r bar_x bar_y bar_w bar_h < <(geometry "$bar_id")
  qm_window_still "$bar_id"  # the bar's opening animation
}
stop_app() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  WINEPREFIX=$WINEPREFIX "$QM_WINESERVER" -k >/dev/null 2>&1
  WINEPREFIX=$WINEPREFIX "$QM_WINESERVER" -w
  app_pid=
  # The next start looks for the bar by its title: this one's window goes first.
  timed_wait 10 window_hidden "$bar_title" || fail "the bar's window outlived the program"
}
click_bar() { xdotool mousemove --sync $((bar_x + $1)) $((bar_y + $2)) click 1; }

# The settings window's place, read when it is shown.
sx=0 sy=0
settings_place() {
  local id; id=$(window_id "$settings_title")
  read -r sx sy sw sh < <(geometry "$id")
}
# Each click is followed by a wait for what it does.
click() {  # click <x> <y>: a click at a point of the settings window, in window pixels
  xdotool mousemove --sync $((sx + $1)) $((sy + $2)) click 1
}
# pixel <x> <y>: "r,g,b" of the screen at a point of the settings window.
pixel() {
  import -window root -crop "1x1+$((sx + $1))+$((sy + $2))" +repage -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
bar_pixel_is() {  # bar_pixel_is <x> <y> <r,g,b>: a pixel of the bar
  [ "$(import -window root -crop "1x1+$((bar_x + $1))+$((bar_y + $2))" +repage -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p')" = "$3" ]
}
# near_count <x> <y> <w> <h> <r,g,b>: pixels of a region of the settings window within a
# small distance of a colour (the solid parts of text drawn in it).
near_count() {
  import -window root -crop "$3x$4+$((sx + $1))+$((sy + $2))" +repage -depth 8 txt:- 2>/dev/null | python3 -c '
import re, sys
want = [int(v) for v in sys.argv[1].split(",")]
n = 0
for line in sys.stdin:
    m = re.search(r"\((\d+),(\d+),(\d+)", line)
    if m and not line.startswith("#") and sum(abs(int(m.group(i + 1)) - want[i]) for i in range(3)) < 40:
        n += 1
print(n)' "$5"
}
feedback_shown() { [ "$(near_count 308 260 294 30 "$1")" -gt 20 ]; }
feedback_gone() { [ "$(near_count 308 260 294 30 "$1")" -eq 0 ]; }
# The window has no leave tracking: the last zone under the pointer stays hovered. An
# empty point of the window first, then away, keeps hover marks out of the pictures.
unhover() {
  xdotool mousemove --sync $((sx + 6)) $((sy + 200))
  qm_wait_still 10 "$sx" "$sy" 624 336 || echo "# the settings window still changes after 10 s"
  xdotool mousemove --sync 5 795
}
shot_screen() { import -window root "$shots/$1.png" 2>/dev/null || fail "screenshot $1"; }
shot() {  # shot <name>: the settings window alone
  import -window root -crop "624x336+$sx+$sy" +repage "$shots/$1.png" 2>/dev/null || fail "screenshot $1"
}

# Tabs: the click points of the five tab buttons, and a point of each button's
# highlight away from its label.
tab_x=(172 259 336 418 488)
tab_probe_x=(129 223 303 377 467)
tab_names=(typing appearance converter info words)
# Colours of a current tab's fill, blend(bg_window, accent, 0.2) of the charcoal palette.
tab_fill_dark=74,49,33      # #1E2024 toward #F97316
tab_fill_light=245,217,203  # #F8F9FB toward #EA580C
show_tab() { click "${tab_x[$1]}" 19; }
tab_is() {  # tab_is <index> <dark|light>
  local want; [ "$2" = dark ] && want=$tab_fill_dark || want=$tab_fill_light
  pixel_is "${tab_probe_x[$1]}" 9 "$want"
}

# --- opening from the bar's settings button
start_app
echo "# bar at $bar_x,$bar_y ${bar_w}x$bar_h, port $port"
window_hidden "$settings_title" && pass "no settings window before it is asked for" || fail "settings window shown at start"
click_bar 352 15
if timed_wait 10 window_shown "$settings_title"; then
  pass "the bar's settings button opens the settings window"
else
  qm_fail "the settings window did not open: $(xwininfo -root -tree | head -40)"
fi
settings_place
[ "$sw" = 624 ] && [ "$sh" = 336 ] && pass "settings window is 624x336" || fail "settings window is ${sw}x$sh"
# Centred on the 1280 x 800 screen.
[ "$sx" = 328 ] && [ "$sy" = 232 ] && pass "settings window centred" || fail "settings window at $sx,$sy"
check "the first opening shows the typing tab" 5 tab_is 0 dark
pixel_is 6 200 30,32,36 && pass "dark body is #1E2024" || fail "dark body is [$(pixel 6 200)]"

# --- every tab, dark
for i in 0 1 2 3 4; do
  show_tab "$i"
  check "tab ${tab_names[$i]} shown (dark)" 5 tab_is "$i" dark
  unhover
  shot "tab${i}_${tab_names[$i]}_dark"
done

# --- words tab: each switch flips its setting in the program and in suggestions.json
show_tab 4
suggest_of() { api /api/suggestions | json_field "$1" 2>/dev/null; }
saved_suggest_of() { python3 -c 'import json,sys; print(str(json.load(open(sys.argv[1]))[sys.argv[2]]).lower())' \
  "$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming 2>/dev/null | grep -v /Public/ | head -n1)/Quillmark/suggestions.json" \
  "$1" 2>/dev/null; }
for row in "suggest 91" "learn 129" "best_first 167"; do
  read -r key y <<<"$row"
  before=$(suggest_of "$key")
  [ "$before" = true ] && after=false || after=true
  click 159 "$y"
  check "the words tab's $key switch turns it $after" 5 eval '[ "$(suggest_of '"$key"')" = '"$after"' ]'
  check "and saves it" 3 eval '[ "$(saved_suggest_of '"$key"')" = '"$after"' ]'
  click 159 "$y"
  check "and back" 5 eval '[ "$(suggest_of '"$key"')" = '"$before"' ]'
done

dictionary_has() { api "/api/dictionary?q=$1" | grep -q "\"odia\":\"$2\""; }
# --- words tab: "Learn words from a document…" takes a file through the system's open
# dialog and learns it on a worker: its new word reaches GET /api/dictionary and the
# tab's line says what was learned.
printf 'ଭଉଣୀ ସମସ୍ତରେକୁ\n' >"$work/letter.txt"
click 465 163
if timed_wait 10 window_shown '^Open$'; then
  xdotool type --delay 20 "Z:${work//\//\\}\\letter.txt"
  xdotool key --delay 60 Return
  check "a document's new word is learned" 10 dictionary_has samastareku 'ସମସ୍ତରେକୁ'
  check "and the words tab says so" 5 eval '[ "$(near_count 332 224 270 40 249,115,22)" -gt 20 ]'
  unhover
  shot words_learned
  api_post /api/dictionary/remove '{"roman":"samastareku","odia":"ସମସ୍ତରେକୁ"}' >/dev/null
else
  fail "Learn words from a document… opens the open dialog"
fi

# --- words tab: "Edit my words…" opens the dictionary's editor, a standard window of
# system controls; a word typed into it reaches GET /api/dictionary, and Escape closes it.
editor_title='^Quillmark Odia — My words$'
click 465 201
if timed_wait 10 window_shown "$editor_title"; then
  pass "Edit my words… opens the editor"
  editor_id=$(window_id "$editor_title")
  read -r ex ey ew eh < <(geometry "$editor_id")
  # A click in the Roman field, then the keyboard alone: Tab on to the Odia field and
  # Enter adds, as in any dialog.
  xdotool mousemove --sync $((ex + 135)) $((ey + 284)) click 1
  xdotool type --delay 40 'bhauni'
  xdotool key --delay 60 Tab
  xdotool type --delay 60 'ଭଉଣୀ'
  xdotool key --delay 60 Return
  check "the word typed into the editor is in the dictionary" 5 dictionary_has bhauni 'ଭଉଣୀ'
  # A word the page adds shows when the search asks for it (the dictionary is one).
  api_post /api/dictionary/add '{"roman":"samasta","odia":"ସମସ୍ତ"}' >/dev/null
  xdotool mousemove --sync $((ex + 240)) $((ey + 24)) click 1
  xdotool type --delay 40 'sam'
  sleep 0.5
  import -window root -crop "${ew}x${eh}+$ex+$ey" +repage "$shots/words_editor.png" 2>/dev/null || fail "screenshot words_editor"
  xdotool key --delay 60 Escape
  check "Escape closes the editor" 5 eval '! window_shown "$editor_title"'
  api_post /api/dictionary/remove '{"roman":"bhauni","odia":"ଭଉଣୀ"}' >/dev/null
  api_post /api/dictionary/remove '{"roman":"samasta","odia":"ସମସ୍ତ"}' >/dev/null
else
  fail "Edit my words… opens the editor: $(xwininfo -root -tree | grep -c Quillmark) Quillmark windows"
fi

# --- info tab: the preferences' switches and the toggle key reach GET /api/preferences
show_tab 3
pref_of() { api /api/preferences | json_field "$1" 2>/dev/null; }
for row in "remember_typing 91" "start_enabled 127" "pause_full_screen 163"; do
  read -r key y <<<"$row"
  click 465 "$y"
  check "the info tab's $key switch turns it on" 5 eval '[ "$(pref_of '"$key"')" = true ]'
  click 465 "$y"
  check "and off" 5 eval '[ "$(pref_of '"$key"')" = false ]'
done
click 465 199
check "the toggle key button steps to the next key" 5 eval '[ "$(pref_of toggle_key)" = ctrl_shift_space ]'
for _ in 1 2 3 4 5; do click 465 199; done
check "and six clicks come back to the first" 5 eval '[ "$(pref_of toggle_key)" = ctrl_space ]'

show_tab 0
state_is config.enabled false || fail "typing starts off"
# The bar's pill (dark charcoal): bg_keycap while English, a green tint while Odia.
pill_off=38,41,46
pill_on=36,59,49
bar_pixel_is 38 15 "$pill_off" || fail "the bar's pill starts in English"
click 536 19
check "the typing toggle switches typing on" 5 state_is config.enabled true
check "the bar shows Odia typing at once" 2 bar_pixel_is 38 15 "$pill_on"
click 536 19
check "the typing toggle switches typing off" 5 state_is config.enabled false
check "the bar shows English again" 2 bar_pixel_is 38 15 "$pill_off"

# Changes made elsewhere (here the API) show in the window within a few ticks, with the
# pointer away from it: the typing toggle in its header and the numerals switch.
unhover
region_png() {  # region_png <x> <y> <w> <h> <name>: a region of the settings window
  import -window root -crop "$3x$4+$((sx + $1))+$((sy + $2))" +repage "$work/$5.png" 2>/dev/null
}
region_differs() {  # region_differs <x> <y> <w> <h> <earlier name>
  region_png "$1" "$2" "$3" "$4" now
  [ "$(compare -metric AE "$work/$5.png" "$work/now.png" null: 2>&1 | cut -d' ' -f1)" -gt 20 ]
}
region_same() { ! region_differs "$@"; }
region_png 500 5 80 28 toggle-off
region_png 235 230 60 26 numerals-before
api_post /api/toggle '' >/dev/null
check "a toggle through the API repaints the window's typing toggle" 2 region_differs 500 5 80 28 toggle-off
api_post /api/toggle '' >/dev/null
check "and back" 2 region_same 500 5 80 28 toggle-off
numerals_now=$(state_of config.odia_numerals)
[ "$numerals_now" = true ] && flipped=false || flipped=true
api_post /api/config "{\"enabled\":false,\"layout\":\"phonetic\",\"encoding\":\"unicode\",\"odia_numerals\":$flipped}" >/dev/null
check "numerals changed through the API repaint the window's switch" 2 region_differs 235 230 60 26 numerals-before
api_post /api/config "{\"enabled\":false,\"layout\":\"phonetic\",\"encoding\":\"unicode\",\"odia_numerals\":$numerals_now}" >/dev/null
check "and back" 2 region_same 235 230 60 26 numerals-before
numerals=$(state_of config.odia_numerals)
click 159 243
check "the numerals row inverts odia_numerals" 5 state_is_not config.odia_numerals "$numerals"
click 159 243
check "a second click gives it back" 5 state_is config.odia_numerals "$numerals"
auto=$(state_of fonts.auto_apply_to_apps)
click 159 205
check "the auto-apply row inverts auto_apply_to_apps" 5 state_is_not fonts.auto_apply_to_apps "$auto"
click 159 205
check "a second click gives it back" 5 state_is fonts.auto_apply_to_apps "$auto"
state_is config.layout phonetic || fail "layout starts phonetic"
before=$(viewable_windows | sort)
new_window() { comm -13 <(echo "$before") <(viewable_windows | sort) | head -n1; }
menu_open() { [ -n "$(new_window)" ]; }
xdotool mousemove --sync $((sx + 159)) $((sy + 91)) click 1
timed_wait 10 menu_open
menu=$(new_window)
if [ -n "$menu" ]; then
  qm_window_still "$menu"
  read -r mx my _ _ < <(geometry "$menu")
  # Under the layout row (22, 76)-(296, 106), not over the tab strip.
  [ "$mx" = $((sx + 22)) ] && [ "$my" = $((sy + 108)) ] && pass "the layout menu opens under its row" ||
    fail "the layout menu opens under its row: at $mx,$my, want $((sx + 22)),$((sy + 108))"
else
  fail "the layout row opens a menu"
fi
# The layout menu: the first Down selects "Phonetic", the second "Remington".
xdotool key --delay 150 Down Down Return
check "the layout row's popup makes the layout remington" 5 state_is config.layout remington
[ -n "$menu" ] && { timed_wait 5 window_closed "$menu" || fail "the layout menu closed"; }
unhover
shot tab0_typing_remington_dark

# --- appearance tab: mode, swatch, transparency, opacity
show_tab 1
click 229 91
check "Light Mode makes the mode light" 5 state_is appearance.mode light
check "the window turns light (#F8F9FB body)" 5 pixel_is 6 200 248,249,251
click 89 91
check "Dark Mode makes the mode dark" 5 state_is appearance.mode dark
click 569 19
check "the quick-theme glyph makes it light" 5 state_is appearance.mode light
click 569 19
check "the quick-theme glyph makes it dark again" 5 state_is appearance.mode dark
click 229 266
check "the Rose swatch sets color_theme rose" 5 state_is appearance.color_theme rose
check "the window takes the rose palette (#1F101C body)" 5 pixel_is 6 200 31,16,28
click 89 134
check "the Charcoal swatch sets color_theme charcoal" 5 state_is appearance.color_theme charcoal
click 465 95
check "the transparency row switches transparent on" 5 state_is appearance.transparent true
click 345 164
check "opacity − from 82 gives 76" 5 state_is appearance.opacity_percent 76
click 585 164
check "opacity + gives 82 again" 5 state_is appearance.opacity_percent 82
click 465 164
check "the middle of the slider gives 66" 5 state_is appearance.opacity_percent 66
click 368 164
check "the slider's left end gives 35" 5 state_is appearance.opacity_percent 35
click 345 164
check "opacity − at 35 stays 35" 5 state_is appearance.opacity_percent 35
click 561 164
check "the slider's right end gives 96" 5 state_is appearance.opacity_percent 96
click 585 164
check "opacity + at 96 stays 96" 5 state_is appearance.opacity_percent 96
click 465 213
check "the hover row switches opaque_on_hover off" 5 state_is appearance.opaque_on_hover false
# Pressing on a zone and releasing elsewhere does nothing: the click after it is handled
# after it, and gives opaque_on_hover back (a release that acted would have done that
# first, and the click would take it off again).
xdotool mousemove --sync $((sx + 465)) $((sy + 213)) mousedown 1 mousemove --sync $((sx + 465)) $((sy + 290)) mouseup 1
state_is appearance.opaque_on_hover false || fail "a release away from the pressed zone acted"
click 465 213
check "a release away from the pressed zone does nothing" 5 state_is appearance.opaque_on_hover true
click 465 95
check "transparency back off" 5 state_is appearance.transparent false
# The clicks were saved on the program's save thread: the file start-up reads follows.
appearance_file=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming 2>/dev/null | grep -v /Public/ | head -n1)/Quillmark/ui_appearance.json
saved_is_state() {
  [ "$(tr -d ' \r\n' <"$appearance_file" 2>/dev/null)" = "$(api /api/state |
    python3 -c 'import json, sys; print(json.dumps(json.load(sys.stdin)["appearance"], separators=(",", ":")))')" ]
}
check "the appearance file holds what the clicks made" 5 saved_is_state

# --- converter: paste from the X clipboard, copy the output back
show_tab 2
odia='ଓଡ଼ିଆ ଭାଷା ଓ ସାହିତ୍ୟ'
clip "$odia"
click 450 69
want=$(api_post /api/convert "{\"input\":\"$odia\",\"source\":\"unicode\",\"target\":\"akruti99\"}" | json_field output)
[ -n "$want" ] || fail "POST /api/convert gave no output"
accent=249,115,22  # charcoal, dark
check "Paste shows its feedback in the accent" 5 feedback_shown "$accent"
unhover
shot tab2_converter_pasted_dark
click 555 69
copied() { [ "$(timeout 5 xclip -selection clipboard -o -t UTF8_STRING 2>/dev/null)" = "$want" ]; }
check "Paste converts the clipboard's Odia and Copy Output puts the Akruti 99 text back" 10 copied
got=$(timeout 5 xclip -selection clipboard -o -t UTF8_STRING 2>/dev/null)
echo "# clipboard after Copy Output: $(printf '%s' "$got" | od -An -tx1 | tr -s ' \n' ' ' | head -c 200)"
unhover
shot tab2_converter_copied_dark
click 103 69   # the source encoding cycles: the feedback goes
check "cycling the source clears the feedback" 5 feedback_gone "$accent"
click 89 275   # Sample Akruti
check "Sample Akruti shows its feedback" 5 feedback_shown "$accent"
click 206 69   # Swap
check "Swap shows its feedback" 5 feedback_shown "$accent"
unhover
shot tab2_converter_swapped_dark
click 229 275  # Sample Unicode
unhover
shot tab2_converter_sample_unicode_dark
# Latin letters are glyph codes of Akruti 99: the feedback line names them in place of the
# paste's confirmation, and Odia the font has no glyph for in the Odia font.
clip "$(printf 'ଓଡ଼ିଆ abc \xe0\xad\x9c')"  # ends in U+0B5C, which no row has
click 450 69
check "a paste with characters Akruti 99 cannot show says so in the feedback line" 5 feedback_shown "$accent"
unhover
shot tab2_converter_unrepresentable_dark
# "Convert a document…" opens the system's file dialog, whose library the program loads
# only then; cancelled, the window goes on as before.
click 527 106
check "the document button opens the system's Open dialog" 15 window_shown '^Open$'
qm_window_still "$(window_id '^Open$')"
shot_screen tab2_document_dialog
timeout 10 xdotool windowfocus --sync "$(window_id '^Open$')" 2>/dev/null
xdotool key Escape
check "Escape cancels the dialog" 10 window_hidden '^Open$'
check "the settings window is still there after the dialog" 5 window_shown "$settings_title"

# --- Escape and the close glyph hide it; the next opening shows the same tab
timeout 10 xdotool windowfocus --sync "$(window_id "$settings_title")" 2>/dev/null
sleep 0.2  # Wine takes the X focus over a moment later, and tells nobody
xdotool key Escape
check "Escape hides the settings window" 5 window_hidden "$settings_title"
click_bar 352 15
check "the bar's button shows it again" 10 window_shown "$settings_title"
settings_place
check "the next opening shows the converter tab again" 5 tab_is 2 dark
click 609 19
check "the close glyph hides the settings window" 5 window_hidden "$settings_title"

# --- WM_APP + 3 to the bar, as the single-instance hand-over would post it
"$QM_WINE" "$post_exe" QuillmarkSleekBarClass 3 >/dev/null 2>&1 || fail "posting WM_APP + 3 to the bar"
check "WM_APP + 3 to the bar opens the settings window" 10 window_shown "$settings_title"
settings_place
[ "$sx" = 328 ] && [ "$sy" = 232 ] && pass "a hidden window comes back centred" || fail "reopened at $sx,$sy"
# A second opening while it is shown only brings it to the front.
"$QM_WINE" "$post_exe" QuillmarkSleekBarClass 3 >/dev/null 2>&1
sleep 1  # nothing to wait for: room for a wrong second window to show
[ "$(xdotool search --name "$settings_title" 2>/dev/null | wc -l)" = 1 ] && pass "a second opening shows one window" ||
  fail "two settings windows"

# Pressing on empty space drags the window (the platform's move loop).
# Paced as a hand: the move loop starts on the press and takes the motion.
xdotool mousemove --sync $((sx + 6)) $((sy + 200)) mousedown 1 sleep 0.3 mousemove --sync $((sx + 46)) $((sy + 230)) sleep 0.3 mouseup 1
moved() { [ "$(geometry "$(window_id "$settings_title")" | cut -d' ' -f1,2)" != "328 232" ]; }
timed_wait 5 moved
read -r nx ny _ _ < <(geometry "$(window_id "$settings_title")")
[ "$nx" != 328 ] || [ "$ny" != 232 ] && pass "pressing on empty space drags the window (now $nx,$ny)" ||
  fail "the window did not move when dragged"
sx=$nx sy=$ny
# Opening a window that is shown brings it to the front where it is.
"$QM_WINE" "$post_exe" QuillmarkSleekBarClass 3 >/dev/null 2>&1
sleep 1  # nothing to wait for: room for a wrong move to show
read -r mx my _ _ < <(geometry "$(window_id "$settings_title")")
[ "$mx" = "$nx" ] && [ "$my" = "$ny" ] && pass "opening it while shown keeps its place" ||
  fail "opening it while shown moved it to $mx,$my"
click 609 19
check "closed again" 5 window_hidden "$settings_title"

# --- the tray menu's Settings: a right click on the icon, posted as the shell's version-4
# notification would (WM_APP + 1 with WM_CONTEXTMENU in lparam), then the second item.
# The menu takes the keys once the bar has the keyboard focus.
timeout 10 xdotool windowfocus --sync "$bar_id" 2>/dev/null
before=$(viewable_windows | sort)
"$QM_WINE" "$post_exe" QuillmarkSleekBarClass 1 1 123 >/dev/null 2>&1 || fail "posting the tray callback"
if timed_wait 10 menu_open; then qm_window_still "$(new_window)"; else echo "# no tray menu window seen"; fi
shot_screen tray_menu
xdotool key --delay 150 Down Down Return
check "the tray menu's Settings opens the settings window" 10 window_shown "$settings_title"
if ! window_shown "$settings_title"; then
  xdotool key Escape
  "$QM_WINE" "$post_exe" QuillmarkSleekBarClass 3 >/dev/null 2>&1
  timed_wait 10 window_shown "$settings_title" || qm_fail "the settings window did not open again"
fi
settings_place

# --- every tab, light
api_post /api/appearance '{"mode":"light","color_theme":"charcoal","transparent":false,"opacity_percent":82,"opaque_on_hover":true}' >/dev/null
check "an appearance change through the API repaints the window light" 5 pixel_is 6 200 248,249,251
for i in 0 1 2 3 4; do
  show_tab "$i"
  check "tab ${tab_names[$i]} shown (light)" 5 tab_is "$i" light
  unhover
  shot "tab${i}_${tab_names[$i]}_light"
done
stop_app

# --- --open-settings at start
start_app --open-settings
check "--open-settings opens the settings window at start" 15 window_shown "$settings_title"
settings_place
check "a new run starts on the typing tab" 5 tab_is 0 light
stop_app

echo "# screenshots in $shots"
[ "$failures" -eq 0 ] || { echo "FAIL: $failures settings window check(s) failed" >&2; exit 1; }
echo "settings window test: all checks passed"
