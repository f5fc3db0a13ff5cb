#!/usr/bin/env bash
# End to end: the real low-level keyboard hook, in a Wine process of its own,
# composing what xdotool types into an EDIT control of another Wine process.
# Usage: tests/e2e/hook_test.sh <repo root>
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$root/tests/e2e/lib.sh"

bin=$root/build/windows/tests/e2e/target
target_exe=$bin/qm_e2e_target.exe
driver_exe=$bin/qm_hook_driver.exe
[ -f "$target_exe" ] && [ -f "$driver_exe" ] || qm_fail "build the windows preset first ($bin)"

# The whole run is bounded even if something below hangs.
if [ -z "${QM_HOOK_TEST_BOUNDED:-}" ]; then
  QM_HOOK_TEST_BOUNDED=1 exec timeout -k 60 300 bash "$0" "$root"
fi

work=$(mktemp -d /tmp/qm-hook-e2e.XXXXXX)
cleanup() {
  [ -n "${driver_pid:-}" ] && kill "$driver_pid" 2>/dev/null
  [ -n "${target_pid:-}" ] && kill "$target_pid" 2>/dev/null
  qm_e2e_cleanup
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAIL: hook test stopped" >&2; exit 143' TERM INT

qm_start_xvfb
# A key of its own for é, in place before Wine reads the keymap: xdotool would
# otherwise remap a key for it on the fly, which Wine may notice too late.
timeout 10 xkbcomp -xkb "$DISPLAY" "$work/keymap.xkb" 2>/dev/null &&
  sed -i '/^xkb_symbols/a\    key <I248> { [ eacute ] };' "$work/keymap.xkb" &&
  timeout 10 xkbcomp "$work/keymap.xkb" "$DISPLAY" 2>/dev/null || qm_fail "could not add a key for é"
qm_make_wineprefix
winwork="Z:${work//\//\\}"

"$QM_WINE" "$target_exe" "$winwork" >"$work/target.log" 2>&1 &
target_pid=$!
"$QM_WINE" "$driver_exe" "$winwork" >"$work/driver.log" 2>&1 &
driver_pid=$!

# timed_wait <seconds> <command...>: polls every 50 ms until the command succeeds.
timed_wait() {
  local limit_ms=$(($1 * 1000)) start now; shift
  start=$(date +%s%3N)
  while true; do
    "$@" && return 0
    now=$(date +%s%3N)
    [ $((now - start)) -ge "$limit_ms" ] && return 1
    sleep 0.05
  done
}

timed_wait 60 test -f "$work/target.txt" || qm_fail "target window did not start: $(cat "$work/target.log")"
timed_wait 60 grep -qs '^hook=1 ' "$work/driver.state" || qm_fail "hook did not start: $(cat "$work/driver.log")"

window_id() { timeout 5 xdotool search --name '^qm-e2e-target$' 2>/dev/null | head -n1; }
window_found() { [ -n "$(window_id)" ]; }
timed_wait 20 window_found || qm_fail "target window not found: $(xwininfo -root -tree 2>&1 | head -40)"
wid=$(window_id)
timeout 10 xdotool windowfocus --sync "$wid" || qm_fail "could not focus the target window"

failures=0
pass() { echo "ok - $*"; }
fail() { echo "not ok - $*"; failures=$((failures + 1)); }

target_text() { cat "$work/target.txt" 2>/dev/null; }
# Re-read on every poll.
text_is() { [ "$(target_text)" = "$1" ]; }
driver_state() { cat "$work/driver.state" 2>/dev/null; }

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

# Starts a case from an empty control and a fresh word.
begin() {  # begin <enabled> <layout> <encoding>
  send_cmd driver "config $1 $2 $3 1"
  timed_wait 10 grep -qs "^hook=1 enabled=$1 layout=$2 encoding=$3 word=\$" "$work/driver.state" ||
    qm_fail "driver state did not follow: $(driver_state)"
  send_cmd target clear
  timed_wait 10 text_is "" || qm_fail "target did not clear"
}

# Ctrl+Space is seen only through the hook: once it switches typing on, the hook is live.
begin 0 phonetic unicode
press ctrl+space
timed_wait 20 grep -qs '^hook=1 enabled=1 ' "$work/driver.state" && pass "Ctrl+Space switches typing on" ||
  fail "Ctrl+Space switches typing on (state: $(driver_state))"
press ctrl+space
timed_wait 10 grep -qs '^hook=1 enabled=0 ' "$work/driver.state" && pass "Ctrl+Space switches typing off" ||
  fail "Ctrl+Space switches typing off (state: $(driver_state))"
# A space let through by either toggle would stand before the x.
type_keys 'x'
compare_text "Ctrl+Space never reaches the application" 'x'

# Typing off: every key arrives unchanged, Tab and Backspace included.
begin 0 phonetic unicode
type_keys 'Hello, mun aaji? k1'
press Tab BackSpace Return
type_keys 'x'
compare_text "typing off passes every key" $'Hello, mun aaji? k1\r\nx'

begin 0 phonetic unicode
press ctrl+space
timed_wait 10 grep -qs '^hook=1 enabled=1 ' "$work/driver.state" || fail "typing on for the sentence"
type_keys 'mun aaji kaNa khaibi?'
compare_text "phonetic sentence" 'ମୁଁ ଆଜି କଣ ଖାଇବି?'

begin 1 phonetic unicode
type_keys 'mun'
# The word is still composing after our own injected keys came back through the hook.
timed_wait 10 grep -qs ' word=mun$' "$work/driver.state" && pass "our injected keys are not composed again" ||
  fail "our injected keys are not composed again (state: $(driver_state))"
press Tab
compare_text "Tab steps to the next candidate" 'ମୁନ'
press BackSpace
compare_text "Backspace edits the word" 'ମୁ'

# A key that ends the word: a fresh word follows instead of a continued one.
begin 1 phonetic unicode
type_keys 'k'
press Return
type_keys 'a'
compare_text "Enter ends the word" $'କ\r\nଅ'

begin 1 phonetic unicode
type_keys 'k'
press Left
type_keys 'a'
compare_text "an arrow ends the word" 'ଅକ'

begin 1 phonetic unicode
type_keys 'k'
press ctrl+c
type_keys 'a'
compare_text "a Ctrl shortcut ends the word" 'କଅ'

begin 1 phonetic akruti99
type_keys 'ke'
compare_text "Akruti 99: pre-base sign first (bytes F9 4B)" $'\u00f9K'

begin 1 remington unicode
type_keys 'fs'
compare_text "Remington f, s" 'କି'

# Shift and Caps Lock neither end nor extend the word; they give capitals.
begin 1 phonetic unicode
type_keys 'k'
press Caps_Lock
type_keys 'a'
press Caps_Lock
compare_text "Caps Lock: k then A gives କା" 'କା'
begin 1 phonetic unicode
type_keys 'kA'
compare_text "Shift: k then A gives କା" 'କା'

# A character we do not compose reaches the window and ends the word.
begin 1 phonetic unicode
type_keys 'k'
timed_wait 10 text_is 'କ' || true
press eacute
timed_wait 10 text_is 'କé' || true
type_keys 'a'
compare_text "an uncomposed character ends the word" 'କéଅ'

# Keys another program injects (LLKHF_INJECTED) reach the window uncomposed.
begin 1 phonetic unicode
type_keys 'k'
timed_wait 10 text_is 'କ' || true
send_cmd target "inject a"
compare_text "keys injected by others are not composed" 'କa'

# Watchdog: after the hook disappears silently, the next unseen key brings it back.
begin 1 phonetic unicode
send_cmd driver drop-hook
type_keys 'x'
timed_wait 10 text_is 'x' || true
sleep 3.5  # a watchdog period and its grace, with room for a loaded machine
type_keys 'k'
compare_text "the watchdog reinstalls a lost hook" 'xକ'

send_cmd driver quit || true
if [ "$failures" -gt 0 ]; then
  echo "hook end-to-end: $failures case(s) failed"
  echo "--- driver log"; cat "$work/driver.log"
  exit 1
fi
echo "hook end-to-end: all cases passed (${SECONDS}s)"
