#!/usr/bin/env bash
# End to end, the interactive quillmark.exe under Xvfb and Wine: a large document
# converted from the native settings window runs off the bar thread. While it runs, a
# click on the bar's toggle still switches typing and the bar repaints; a second start
# says the converter is busy; the result replaces the progress line; and `--exit` given
# during a conversion ends the program promptly.
# Usage: tests/e2e/long_work_test.sh <repo root>
set -uo pipefail
export LC_ALL=C.UTF-8
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
. "$root/tests/e2e/lib.sh"

# The whole run is bounded even if something below hangs.
qm_bounded 300 30 "$root"

app_exe=$root/build/windows/desktop/quillmark.exe
qm_require_windows_build "$app_exe"
qm_require_tools curl xdotool xwininfo import python3
qm_shots_dir "$root/build/e2e-screenshots/long_work_test"

app_pid=
qm_work_dir long-work "long work test" app_pid

qm_start_xvfb
qm_make_wineprefix

port=
api() { curl -s --max-time 5 "http://127.0.0.1:$port$1"; }
answers() { curl -s --max-time 2 -o /dev/null "http://127.0.0.1:$port/api/state"; }
enabled_is() {
  [ "$(api /api/state | python3 -c 'import json,sys; print(str(json.load(sys.stdin)["config"]["enabled"]).lower())' 2>/dev/null)" = "$1" ]
}
shot() { import -window root "$shots/$1.png" 2>/dev/null || fail "screenshot $1"; }

# A Word document of 400,000 Akruti runs: a few seconds of work natively, more under Wine.
python3 - "$work/big.docx" <<'PY' || qm_fail "could not write the document"
import sys, zipfile
runs = "".join('<w:r><w:rPr><w:rFonts w:ascii="AkrutiOriSarala-99"/></w:rPr><w:t>KY fs %d</w:t></w:r>' % i
               for i in range(400000))
doc = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w='
       '"http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p>' + runs +
       '</w:p></w:body></w:document>')
types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
         'content-types"><Default Extension="xml" ContentType="application/xml"/><Override PartName='
         '"/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.'
         'document.main+xml"/></Types>')
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", types)
    z.writestr("word/document.xml", doc)
PY
win_path() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

bar_title='^Quillmark Odia — Desktop IME$'
settings_title='^Quillmark Odia — Settings$'
start_app() {
  port=$(qm_free_port)
  QUILLMARK_UI_PORT=$port "$QM_WINE" "$app_exe" --open-settings >"$work/app.log" 2>&1 &
  app_pid=$!
  timed_wait 60 answers || qm_fail "service did not answer: $(tail -5 "$work/app.log")"
  timed_wait 30 window_shown "$bar_title" || qm_fail "no bar window"
  bar_id=$(window_id "$bar_title")
  read -r bar_x bar_y _ _ < <(geometry "$bar_id")
  qm_window_still "$bar_id"
  timed_wait 20 window_shown "$settings_title" || qm_fail "no settings window"
  read -r sx sy _ _ < <(geometry "$(window_id "$settings_title")")
}
click_at() { xdotool mousemove --sync "$1" "$2" click 1; }
# dialog <title pattern> <path>: the system's file dialog takes a path and Enter.
dialog() {
  timed_wait 20 window_shown "$1" || { fail "no dialog '$1'"; return 1; }
  local id; id=$(window_id "$1")
  xdotool windowfocus --sync "$id" 2>/dev/null
  sleep 0.5
  xdotool type --delay 5 "$2"
  xdotool key Return
}
# Converter tab, Sample Akruti (Akruti 99 to Unicode), Convert Document, both dialogs.
start_conversion() {  # start_conversion <output name>
  click_at $((sx + 336)) $((sy + 19))
  sleep 0.5
  click_at $((sx + 89)) $((sy + 275))
  sleep 0.5
  click_at $((sx + 527)) $((sy + 106))
  dialog '^Open$' "$(win_path "$work/big.docx")" || return 1
  dialog '^Save As$' "$(win_path "$work/$1")"
}

start_app
echo "# bar at $bar_x,$bar_y, settings at $sx,$sy, port $port"
start_conversion out1.docx
started=$(date +%s.%N)

# While it runs: the bar takes a click on its toggle and shows it.
enabled_is false || fail "typing starts off"
click_at $((bar_x + 55)) $((bar_y + 15))
if timed_wait 3 enabled_is true; then pass "the bar's toggle answers while a document converts"; else
  fail "the bar's toggle did not answer during the conversion"; fi
[ -f "$work/out1.docx" ] && echo "# note: the conversion had already ended (the check above proves little)"
shot during-conversion
# A second start while it runs: the converter says it is busy, and no dialog opens.
click_at $((sx + 527)) $((sy + 106))
sleep 1
window_shown '^Open$' && { fail "a second conversion's dialog opened while one ran"; xdotool key Escape; } ||
  pass "no second conversion while one runs"
if timed_wait 120 test -s "$work/out1.docx"; then
  pass "the conversion ends and writes its copy ($(python3 -c "import sys,time; print(round(time.time()-float(sys.argv[1]),1))" "$started") s)"
else
  fail "no converted copy after 120 s"
fi
converted_runs() {  # runs of the copy in the Unicode font
  python3 -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).read("word/document.xml").decode().count("Nirmala UI"))' "$1" 2>/dev/null
}
[ "$(converted_runs "$work/out1.docx")" -ge 400000 ] && pass "every run of the copy is in the Unicode font" ||
  fail "the copy has $(converted_runs "$work/out1.docx") runs in the Unicode font"
sleep 1
shot after-conversion

# --exit during a conversion ends the program at once.
start_conversion out2.docx
sleep 0.5
if [ -f "$work/out2.docx" ]; then
  echo "# note: the second conversion ended before --exit"
fi
t0=$(date +%s%N)
QUILLMARK_UI_PORT=$port timeout 30 "$QM_WINE" "$app_exe" --exit >/dev/null 2>&1
rc=$?
ms=$(( ($(date +%s%N) - t0) / 1000000 ))
[ "$rc" = 0 ] && [ "$ms" -lt 8000 ] && pass "--exit during a conversion ends the program (${ms} ms)" ||
  fail "--exit during a conversion: exit code $rc after ${ms} ms"
timed_wait 10 eval '! answers' && pass "the service has gone" || fail "the service still answers"
app_pid=
# The conversion was cut short, not waited for: no copy, and no half-written one in its place.
[ ! -e "$work/out2.docx" ] && pass "the cut conversion left no copy" || fail "a copy was written: the exit waited"

echo "# failures: $failures"
[ "$failures" -eq 0 ]
