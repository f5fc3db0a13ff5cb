#!/usr/bin/env bash
# End to end: the real low-level keyboard hook of quillmark.exe --headless, in a
# Wine process of its own, composing what xdotool types into an EDIT control of
# another Wine process. The watchdog case runs the hook in a small driver that
# can remove the hook behind the watchdog's back.
# Usage: tests/e2e/hook_test.sh <repo root>
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$root/tests/e2e/lib.sh"

# The whole run is bounded even if something below hangs.
qm_bounded 300 60 "$root"

app_exe=$root/build/windows/desktop/quillmark.exe
bin=$root/build/windows/tests/e2e/target
target_exe=$bin/qm_e2e_target.exe
driver_exe=$bin/qm_hook_driver.exe
qm_require_windows_build "$app_exe" "$target_exe" "$driver_exe"
qm_require_tools curl

qm_work_dir hook "hook test" app_pid driver_pid target_pid other_pid

qm_start_xvfb
# A key of its own for é, in place before Wine reads the keymap: xdotool would
# otherwise remap a key for it on the fly, which Wine may notice too late. Shift+6 is a
# dead circumflex, as on the French, German and international layouts.
timeout 10 xkbcomp -xkb "$DISPLAY" "$work/keymap.xkb" 2>/dev/null &&
  sed -i '/^xkb_symbols/a\    key <I248> { [ eacute ] };' "$work/keymap.xkb" &&
  sed -i '/key <AE06>/s/asciicircum/dead_circumflex/' "$work/keymap.xkb" &&
  grep -q 'key <AE06>.*dead_circumflex' "$work/keymap.xkb" &&
  timeout 10 xkbcomp "$work/keymap.xkb" "$DISPLAY" 2>/dev/null || qm_fail "could not add a key for é"
qm_make_wineprefix
winwork="Z:${work//\//\\}"

# --- the target window
"$QM_WINE" "$target_exe" "$winwork" >"$work/target.log" 2>&1 &
target_pid=$!
timed_wait 60 test -f "$work/target.txt" || qm_fail "target window did not start: $(cat "$work/target.log")"
window_found() { [ -n "$(window_id '^qm-e2e-target$')" ]; }
timed_wait 20 window_found || qm_fail "target window not found: $(xwininfo -root -tree 2>&1 | head -40)"
wid=$(window_id '^qm-e2e-target$')

target_text() { cat "$work/target.txt" 2>/dev/null; }
# Re-read on every poll.
text_is() { [ "$(target_text)" = "$1" ]; }

send_cmd() {  # send_cmd <target|driver> <command>
  printf '%s\n' "$2" >"$work/$1.cmd.tmp" && mv "$work/$1.cmd.tmp" "$work/$1.cmd"
  timed_wait 10 test ! -e "$work/$1.cmd" || qm_fail "$1 did not take command: $2"
}

# Compares character by character; on a difference names the first one.
compare_text() {  # compare_text <name> <expected>
  local name=$1 expected=$2 actual
  if timed_wait 10 text_is "$expected"; then
    pass "$name"
    return 0
  fi
  actual=$(target_text)
  fail "$name"
  python3 - "$expected" "$actual" <<'PY'
import sys
exp, act = sys.argv[1], sys.argv[2]
show = lambda s: " ".join(f"U+{ord(c):04X}" for c in s)
print(f"   expected: {exp!r}  [{show(exp)}]")
print(f"   actual:   {act!r}  [{show(act)}]")
for i, (a, b) in enumerate(zip(exp, act)):
    if a != b:
        print(f"   first difference at character {i}: expected U+{ord(a):04X}, got U+{ord(b):04X}")
        break
else:
    if len(exp) != len(act):
        print(f"   lengths differ: expected {len(exp)} characters, got {len(act)}")
PY
  return 1
}

focus() { timeout 10 xdotool windowfocus --sync "$wid" >/dev/null 2>&1; }
type_keys() { focus; timeout 30 xdotool type --delay 60 -- "$1"; }
press() { focus; timeout 10 xdotool key --delay 60 "$@"; }

clear_target() {
  send_cmd target clear
  timed_wait 10 text_is "" || qm_fail "target did not clear"
}

# --- the application, headless
qm_start_app "$app_exe" --headless
enabled_is() {  # enabled_is <true|false>
  [ "$(api GET /api/state | python3 -c 'import json,sys; print(str(json.load(sys.stdin)["config"]["enabled"]).lower())' 2>/dev/null)" = "$1" ]
}

# Starts a case from an empty control and a fresh word.
begin() {  # begin <enabled true|false> <layout> <encoding>
  local body="{\"enabled\":$1,\"layout\":\"$2\",\"encoding\":\"$3\",\"odia_numerals\":true}"
  [ "$(api POST /api/config "$body")" = "$body" ] || qm_fail "POST /api/config $body: $(api POST /api/config "$body")"
  clear_target
}

# Ctrl+Space is seen only through the hook: once it switches typing on, the hook
# is live. Until then the press may reach the window as a space; the case below
# starts from an empty window.
begin false phonetic unicode
hook_live() { press ctrl+space; timed_wait 2 enabled_is true; }
timed_wait 40 hook_live && pass "Ctrl+Space switches typing on" || fail "Ctrl+Space switches typing on"
clear_target
press ctrl+space
check "Ctrl+Space switches typing off" enabled_is false
press ctrl+space
check "Ctrl+Space switches typing on again" enabled_is true
[ "$(api POST /api/toggle)" = '{"enabled":false}' ] && pass "POST /api/toggle switches typing off" ||
  fail "POST /api/toggle switches typing off"
# A space let through by any toggle would stand before the x.
type_keys 'x'
compare_text "Ctrl+Space never reaches the application" 'x'

# Typing off: every key arrives unchanged, Tab and Backspace included.
begin false phonetic unicode
type_keys 'Hello, mun aaji? k1'
press Tab BackSpace Return
type_keys 'x'
compare_text "typing off passes every key" $'Hello, mun aaji? k1\r\nx'

begin false phonetic unicode
press ctrl+space
timed_wait 10 enabled_is true || fail "typing on for the sentence"
type_keys 'mun aaji kaNa khaibi?'
compare_text "phonetic sentence" 'ମୁଁ ଆଜି କଣ ଖାଇବି?'

begin true phonetic unicode
type_keys 'mun'
press Tab
compare_text "Tab steps to the next candidate" 'ମୁନ'
press BackSpace
compare_text "Backspace edits the word" 'ମୁ'

# A key that ends the word: a fresh word follows instead of a continued one.
begin true phonetic unicode
type_keys 'k'
press Return
type_keys 'a'
compare_text "Enter ends the word" $'କ\r\nଅ'

begin true phonetic unicode
type_keys 'k'
press Left
type_keys 'a'
compare_text "an arrow ends the word" 'ଅକ'

begin true phonetic unicode
type_keys 'k'
press ctrl+c
type_keys 'a'
compare_text "a Ctrl shortcut ends the word" 'କଅ'

begin true phonetic akruti99
type_keys 'ke'
compare_text "Akruti 99: pre-base sign first (bytes F9 4B)" $'\u00f9K'

begin true remington unicode
type_keys 'fs'
compare_text "Remington f, s" 'କି'

# Shift and Caps Lock neither end nor extend the word; they give capitals.
begin true phonetic unicode
type_keys 'k'
press Caps_Lock
type_keys 'a'
press Caps_Lock
compare_text "Caps Lock: k then A gives କା" 'କା'
begin true phonetic unicode
type_keys 'kA'
compare_text "Shift: k then A gives କା" 'କା'

# A character we do not compose reaches the window and ends the word.
begin true phonetic unicode
type_keys 'k'
timed_wait 10 text_is 'କ' || true
press eacute
timed_wait 10 text_is 'କé' || true
type_keys 'a'
compare_text "an uncomposed character ends the word" 'କéଅ'

# Keys another program injects (LLKHF_INJECTED) reach the window uncomposed.
begin true phonetic unicode
type_keys 'k'
timed_wait 10 text_is 'କ' || true
send_cmd target "inject a"
compare_text "keys injected by others are not composed" 'କa'

# Whole passages at 10 ms a key: the keys queue behind the earlier keys' injections and
# reach the hook late, yet every one is composed.
fast_passage() {  # fast_passage <name> <Roman> <Odia>
  begin true phonetic unicode
  focus
  timeout 60 xdotool type --delay 10 -- "$2"
  compare_text "$1" "$3"
}
fast_passage "a passage at 10 ms a key (1)" 'mun aaji kaNa khaibi? aame sabu ghara ku jiba.' \
  'ମୁଁ ଆଜି କଣ ଖାଇବି? ଆମେ ସବୁ ଘର କୁ ଜିବ.'
fast_passage "a passage at 10 ms a key (2)" 'odisha ra rajadhani bhubaneswara atey.' 'ଓଡ଼ିଶା ର ରଜଧନି ଭୁବନେସ୍ବର ଅତେଯ.'
fast_passage "a passage at 10 ms a key (3)" 'pilamane school ku jaanti o padhanti.' 'ପିଲମନେ ସ୍ଚୂଲ କୁ ଜାନ୍ତି ଓ ପଧନ୍ତି.'
fast_passage "a passage at 10 ms a key (4)" 'mo naa ramesh, mun kataka re rahe.' 'ମୋ ନା ରମେଶ, ମୁଁ କତକ ରେ ରହେ.'
# A busy program reads its keys late: they reach the hook long after they were typed.
send_cmd target "slow 40"
fast_passage "a passage at 10 ms a key into a busy program" 'mun aaji kaNa khaibi? aame sabu ghara ku jiba.' \
  'ମୁଁ ଆଜି କଣ ଖାଇବି? ଆମେ ସବୁ ଘର କୁ ଜିବ.'
send_cmd target "slow 0"

# A paste mid-word ends the word: the next key's correction would erase the pasted text.
begin true phonetic unicode
send_cmd target "clip XYZ"
type_keys 'k'
timed_wait 10 text_is 'କ' || true
press shift+Insert
timed_wait 10 text_is 'କXYZ' || fail "Shift+Insert pasted: $(target_text)"
type_keys 'h'
compare_text "Shift+Insert mid-word keeps the pasted text" 'କXYZହ'
# So do Delete and the function keys (h would otherwise turn କ into ଖ).
begin true phonetic unicode
type_keys 'k'
timed_wait 10 text_is 'କ' || true
press Delete
type_keys 'h'
compare_text "Delete ends the word" 'କହ'
press F6
type_keys 'a'
compare_text "F6 ends the word" 'କହଅ'

# Shift+6 is a dead circumflex in the X keymap. Wine 8 does not hold it as a dead key (its
# translation is a plain ^, and the application writes ^a for ^ then a), so these cases
# only show that the key reaches the phonetic scheme (^ is the explicit virama) and the
# application alike; the dead-key answer of Windows (-1 and the spacing ^) is tested natively.
begin true phonetic unicode
type_keys 'k'
press shift+6
type_keys 'a'
compare_text "a dead key is composed in the phonetic layout" 'କ୍ଅ'
# Off, the application gets the key as it is.
begin false phonetic unicode
press shift+6
type_keys 'a'
dead_key_kept() { [ "$(target_text)" = 'â' ] || [ "$(target_text)" = '^a' ]; }
check "with Odia off the application keeps its dead key" dead_key_kept

# --- a click or a focus change between two keys of a word: the next key starts
# a fresh word (h gives ହ, not ଖ in place of କ), and no character of the text
# around the caret, in this window or another, is erased.
mkdir -p "$work/other"
QM_E2E_TARGET_TITLE=qm-e2e-other QM_E2E_TARGET_LEFT=680 "$QM_WINE" "$target_exe" "$winwork\\other" \
  >"$work/other.log" 2>&1 &
other_pid=$!
timed_wait 60 test -f "$work/other/target.txt" || qm_fail "second window did not start: $(cat "$work/other.log")"
other_id() { window_id '^qm-e2e-other$'; }
other_found() { [ -n "$(other_id)" ]; }
timed_wait 20 other_found || qm_fail "second window not found"
# The newer window took the foreground; xdotool's focus alone does not move
# Wine's foreground back without a window manager.
send_cmd target activate
other_text() { cat "$work/other/target.txt" 2>/dev/null; }
other_is() { [ "$(other_text)" = "$1" ]; }
set_text() {  # set_text <target|other/target> <text>: the text, caret at its end
  send_cmd "$1" "set $2"
}
# Clicks a point of a window's control, given from its top left corner.
click_at() {  # click_at <dir> <dx> <dy>
  local l t r b
  read -r l t r b <"$1/target.rect" || qm_fail "no rectangle in $1"
  timeout 10 xdotool mousemove "$((l + $2))" "$((t + $3))" click 1
}
# Types without focusing the first window first.
type_here() { timeout 30 xdotool type --delay 60 -- "$1"; }
# Passes when actual is original with inserted standing at one place inside it
# (before its last character when the third argument is "inside").
inserted_check() {  # inserted_check <name> <actual> <original> <inserted> [inside]
  if python3 - "$2" "$3" "$4" "${5:-}" <<'PY'; then pass "$1"; else fail "$1"; fi
import sys
act, orig, ins, where = sys.argv[1:5]
for i in range(len(act) - len(ins) + 1):
    if act[i:i + len(ins)] == ins and act[:i] + act[i + len(ins):] == orig:
        if where != "inside" or i < len(orig):
            sys.exit(0)
print(f"   expected {orig!r} with {ins!r} inserted{' inside' if where else ''}, got {act!r}")
sys.exit(1)
PY
}

begin true phonetic unicode
set_text target 'hello world'
timed_wait 10 text_is 'hello world' || fail "set the first window's text"
type_keys 'k'
timed_wait 10 text_is 'hello worldକ' || fail "k after the earlier text: $(target_text)"
click_at "$work" 30 8
sleep 0.5  # the caret moves on the window's own thread, which tells nobody
type_here 'h'
timed_wait 10 bash -c '[ "$(cat "$1")" != "hello worldକ" ]' _ "$work/target.txt" || true
inserted_check "a click into earlier text ends the word and erases nothing" "$(target_text)" 'hello worldକ' 'ହ' inside

begin true phonetic unicode
set_text other/target 'notes'
timed_wait 10 other_is 'notes' || fail "set the second window's text"
type_keys 'k'
timed_wait 10 text_is 'କ' || fail "k in the first window: $(target_text)"
click_at "$work/other" 20 8
sleep 0.5  # the focus and caret move on the window's own thread, which tells nobody
type_here 'h'
timed_wait 10 bash -c '[ "$(cat "$1")" != notes ]' _ "$work/other/target.txt" || true
inserted_check "a click into another window: its text is intact" "$(other_text)" 'notes' 'ହ'
compare_text "a click into another window: the first keeps its word" 'କ'

begin true phonetic unicode
set_text other/target 'notes'
timed_wait 10 other_is 'notes' || fail "set the second window's text"
send_cmd target activate
type_keys 'k'
timed_wait 10 text_is 'କ' || fail "k in the first window: $(target_text)"
# The other program takes the foreground itself, as a dialog that pops up would.
send_cmd other/target activate
sleep 0.5  # the foreground moves on the window's own thread, which tells nobody
type_here 'h'
check "focus moved to another window: a fresh word there, its text intact" other_is 'notesହ'
compare_text "focus moved to another window: the first keeps its word" 'କ'
kill "$other_pid" 2>/dev/null
other_pid=
send_cmd target activate

# --- learning, with the switches as a new user has them: a spelling reached with Tab and
# ended with a space is what the same keys give the next time, after a restart too.
begin true phonetic unicode
type_keys 'bhasa '
timed_wait 10 text_is 'ଭସ ' && pass "suggestions on: bhasa without Tab is still the layout's ଭସ" ||
  fail "suggestions on: bhasa without Tab is still the layout's ଭସ (got '$(target_text)')"
clear_target
type_keys 'bhasa'
press Tab
type_keys ' '
timed_wait 10 eval '[ -n "$(target_text)" ] && ! text_is "bhasa" && ! text_is "ଭସ" && ! text_is "ଭସ "' || true
chosen=$(target_text); chosen=${chosen% }
[ -n "$chosen" ] && [ "$chosen" != 'ଭସ' ] && [ "$(target_text)" = "$chosen " ] &&
  pass "Tab reaches a suggestion for bhasa ($chosen)" || fail "Tab reaches a suggestion for bhasa (got '$(target_text)')"
type_keys 'bhasa '
compare_text "the choice comes first the next time" "$chosen $chosen "
learned_file=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming 2>/dev/null | grep -v /Public/ | head -n1)/Quillmark/learned_words.txt
learned_saved() { grep -qs "bhasa" "$learned_file" && grep -qsF "$chosen" "$learned_file"; }
check "the choice is saved in learned_words.txt" learned_saved
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
qm_start_app "$app_exe" --headless
begin false phonetic unicode
timed_wait 40 hook_live || fail "the hook is live after the restart"
clear_target
type_keys 'bhasa '
compare_text "after a restart the saved choice comes first" "$chosen "

# --- the driver: the hook where the test can look at the word and remove the hook
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=
"$QM_WINE" "$driver_exe" "$winwork" >"$work/driver.log" 2>&1 &
driver_pid=$!
timed_wait 60 grep -qs '^hook=1 ' "$work/driver.state" || qm_fail "driver hook did not start: $(cat "$work/driver.log")"
driver_begin() {
  send_cmd driver "config 1 phonetic unicode 1"
  timed_wait 10 grep -qs '^hook=1 enabled=1 layout=phonetic encoding=unicode word=$' "$work/driver.state" ||
    qm_fail "driver state did not follow: $(cat "$work/driver.state")"
  clear_target
}

# Our own injected keys come back through the hook: the word is still mun afterwards.
driver_begin
type_keys 'mun'
compare_text "driver: mun" 'ମୁଁ'
check "our injected keys are not composed again" grep -qs ' word=mun$' "$work/driver.state"

# Watchdog: after the hook disappears silently, the next unseen key brings it back.
driver_begin
send_cmd driver drop-hook
type_keys 'x'
timed_wait 10 text_is 'x' || true
sleep 3.5  # a watchdog period and its grace, with room for a loaded machine
type_keys 'k'
compare_text "the watchdog reinstalls a lost hook" 'xକ'

send_cmd driver quit || true
if [ "$failures" -gt 0 ]; then
  echo "hook end-to-end: $failures case(s) failed"
  echo "--- quillmark.exe"; cat "$work/app.out" "$work/app.err"
  echo "--- driver"; cat "$work/driver.log"
  exit 1
fi
echo "hook end-to-end: all cases passed (${SECONDS}s)"
