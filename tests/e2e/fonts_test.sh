#!/usr/bin/env bash
# The font catalog and font application for real: the GDI scan under Wine in a fresh
# prefix, the fontconfig scan natively, and the hidden PowerShell run with its pipes.
# Fonts used: Noto Sans Oriya (named as Odia), a copy of it renamed to a family name
# with no Odia keyword (found only by its glyphs) and a Latin-only font.
set -euo pipefail
# Wine turns command-line bytes into UTF-16 by the locale: make it UTF-8 whatever CI has.
export LC_ALL=C.UTF-8
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$root/tests/e2e/lib.sh"

win_probe=$root/build/windows/tests/font_catalog_probe.exe
native_probe=$root/build/native/tests/font_catalog_probe
[ -f "$win_probe" ] || qm_fail "missing $win_probe (build the windows preset)"
[ -x "$native_probe" ] || qm_fail "missing $native_probe (build the native preset)"
PY=/usr/bin/python3  # Debian's, which has fontTools
oriya=/usr/share/fonts/truetype/noto/NotoSansOriya-Regular.ttf
latin=/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
[ -f "$oriya" ] && [ -f "$latin" ] || qm_fail "fonts-noto-core is not installed"

work=$(mktemp -d /tmp/qm-fonts-e2e.XXXXXX)
cleanup() { qm_e2e_cleanup; rm -rf "$work"; }
trap cleanup EXIT

# --- test fonts ---
rename_font() {  # source, destination, new family name
  "$PY" - "$@" <<'PYEOF'
import sys
from fontTools.ttLib import TTFont
src, dst, family = sys.argv[1:4]
font = TTFont(src)
ps = family.replace(" ", "") + "-Regular"
names = font["name"]
for nid in (16, 17, 21, 22):
    names.removeNames(nameID=nid)
for nid, value in ((1, family), (2, "Regular"), (3, ps + ";quillmark-test"), (4, family), (6, ps)):
    names.setName(value, nid, 3, 1, 0x409)
    names.setName(value, nid, 1, 0, 0)
font.save(dst)
PYEOF
}
fonts=$work/fonts
mkdir -p "$fonts"
cp "$oriya" "$fonts/NotoSansOriya-Regular.ttf"
rename_font "$oriya" "$fonts/QuietHarborSans.ttf" "Quiet Harbor Sans"
rename_font "$latin" "$fonts/PlainHarborLatin.ttf" "Plain Harbor Latin"

# Checks a catalog JSON (file $1) against expected categories given as name=category.
check_catalog() {
  local file=$1; shift
  "$PY" - "$file" "$@" <<'PYEOF'
import json, sys
cat = json.load(open(sys.argv[1], encoding="utf-8"))
by_name = {f["name"]: f for f in cat["all_fonts"]}
ok = True
for pair in sys.argv[2:]:
    name, want = pair.split("=")
    got = by_name.get(name)
    if got is None:
        print(f"  {name}: not listed"); ok = False; continue
    enc = {"odia_unicode": "unicode", "general_system": None}[want]
    if got["category"] != want or got["encoding"] != enc:
        print(f"  {name}: {got}, want {want}"); ok = False
    else:
        print(f"  {name}: {want}")
names = [f["name"] for f in cat["all_fonts"]]
if names != sorted(names, key=lambda n: n.encode()) or len(set(names)) != len(names):
    print("  list not sorted by bytes or not unique"); ok = False
if any(n.startswith("@") for n in names):
    print("  vertical variant listed"); ok = False
odia = [f["name"] for f in cat["all_fonts"] if f["category"] == "odia_unicode"]
if cat["odia_unicode_fonts"] != [f for f in cat["all_fonts"] if f["category"] == "odia_unicode"]:
    print("  odia_unicode_fonts does not match all_fonts"); ok = False
if odia and cat["active_font"] != odia[0]:
    print(f"  active font {cat['active_font']}, want {odia[0]}"); ok = False
print(f"  {len(names)} families, {len(odia)} Odia Unicode, active {cat['active_font']}")
sys.exit(0 if ok else 1)
PYEOF
}

expected=("Noto Sans Oriya=odia_unicode" "Quiet Harbor Sans=odia_unicode" "Plain Harbor Latin=general_system")

# --- native: fontconfig over exactly these fonts ---
echo "native catalog (fontconfig):"
cat >"$work/fonts.conf" <<EOF2
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$fonts</dir><cachedir>$work/fc-cache</cachedir></fontconfig>
EOF2
FONTCONFIG_FILE=$work/fonts.conf "$native_probe" >"$work/native.json"
check_catalog "$work/native.json" "${expected[@]}" || qm_fail "native catalog"

# --- Windows build under Wine: GDI over the prefix's fonts ---
qm_make_wineprefix
winfonts=$WINEPREFIX/drive_c/windows/Fonts
mkdir -p "$winfonts"
cp "$fonts/QuietHarborSans.ttf" "$fonts/PlainHarborLatin.ttf" "$winfonts/"
reg_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
"$QM_WINE" reg add "$reg_key" /v 'Quiet Harbor Sans (TrueType)' /t REG_SZ /d QuietHarborSans.ttf /f >/dev/null 2>&1
"$QM_WINE" reg add "$reg_key" /v 'Plain Harbor Latin (TrueType)' /t REG_SZ /d PlainHarborLatin.ttf /f >/dev/null 2>&1
"$QM_WINESERVER" -w

win() { timeout 120 "$QM_WINE" "$win_probe" "$@"; }

echo "windows catalog (GDI under Wine):"
win >"$work/windows.json"
check_catalog "$work/windows.json" "${expected[@]}" || qm_fail "windows catalog"

# --- the hidden child process: arguments, pipes, start failure ---
# Every quote kind (typographic ones written out), backslashes, a subexpression, a
# semicolon and a line break.
hostile="O'Brien ‘x’ ‚y‛ \"dq\" back\\slash\\ \$(Stop-Computer); rm -rf /"$'\n'"next line"
echo "hidden child process:"
out=$(win --spawn-echo "$hostile") || qm_fail "arguments changed on the way: $out"
echo "  $out"
out=$(win --spawn-flood 3000000) || qm_fail "output lost or stuck: $out"
echo "  $out"

# No Windows PowerShell in the prefix: the start fails and the fallback message is given,
# even with a powershell.exe in the current folder and on PATH.
echo "apply without PowerShell:"
mkdir -p "$work/plant"
cp "$win_probe" "$work/plant/powershell.exe"
msg=$(cd "$work/plant" && PATH="$work/plant:$PATH" WINEPATH='Z:'"${work//\//\\}"'\plant' win --apply "Kalinga" | tr -d '\r')
echo "  $msg"
[ "$msg" = "Active font set to 'Kalinga'" ] || qm_fail "planted powershell.exe was run, or wrong message: $msg"

# PowerShell at its real place (here the stand-in): it is run and its output trimmed.
echo "apply with PowerShell in the system folder:"
psdir=$WINEPREFIX/drive_c/windows/system32/WindowsPowerShell/v1.0
mkdir -p "$psdir"
cp "$win_probe" "$psdir/powershell.exe"
win --apply "$hostile" | tr -d '\r' >"$work/applied.txt"
"$native_probe" --print-script "$hostile" >"$work/script.txt"
"$PY" - "$work/applied.txt" "$work/script.txt" <<'PYEOF' || qm_fail "PowerShell got the wrong arguments"
import json, sys
msg = open(sys.argv[1], encoding="utf-8").read().rstrip("\n")
script = open(sys.argv[2], encoding="utf-8").read()
prefix = "FAKE POWERSHELL "
assert msg.startswith(prefix), msg          # trimmed: no leading blanks, no line end
args = json.loads(msg[len(prefix):])
want = ["-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command", script]
assert args == want, (args[:5], args[5] == script)
print("  arguments intact; message trimmed")
PYEOF
# PowerShell that never ends (a modal dialog in the program it drives): the apply is
# ended at its time limit and says so; no PowerShell is left running.
echo "apply with a PowerShell that hangs:"
start=$(date +%s)
msg=$(QM_FAKE_POWERSHELL_HANG=1 WINEDEBUG=-all win --apply "Kalinga" | tr -d '\r')
spent=$(($(date +%s) - start))
echo "  $msg (after ${spent} s)"
[ "$msg" = "Font 'Kalinga' not applied: the program did not answer within 30 seconds" ] || qm_fail "hung apply: $msg"
[ "$spent" -ge 29 ] && [ "$spent" -lt 90 ] || qm_fail "hung apply ended after $spent s"
powershell_pids() { qm_prefix_pids 'WindowsPowerShell.v1.0.powershell.exe'; }
no_powershell() { [ -z "$(powershell_pids)" ]; }
powershell_running() { ! no_powershell; }
# The job is ended with the apply; its Linux process may take a moment to go.
timed_wait 5 no_powershell || qm_fail "PowerShell left running"
echo "  no PowerShell left running"
# The program itself killed while PowerShell hangs: the job goes with it.
QM_FAKE_POWERSHELL_HANG=1 WINEDEBUG=-all "$QM_WINE" "$win_probe" --apply "Kalinga" >/dev/null 2>&1 &
probe_pid=$!
timed_wait 10 powershell_running || qm_fail "the hanging PowerShell did not start"
kill -9 "$(qm_prefix_pids 'font_catalog_probe.exe --apply Kalinga' | head -1)" 2>/dev/null
wait "$probe_pid" 2>/dev/null || true
timed_wait 10 no_powershell || qm_fail "PowerShell outlived the killed program"
echo "  PowerShell ended with the killed program"

# The two scripting snippets, taken from the script and run in Node.js against stand-ins
# for the programs' scripting objects: 'applied' only when the font was really set.
if command -v node >/dev/null; then
  echo "scripting snippets (Node.js stand-ins):"
  "$native_probe" --print-script "O'Brien \\ Sans" >"$work/snippet-script.txt"
  "$PY" - "$work/snippet-script.txt" "$work/snippets.json" <<'PYEOF2'
import json, sys
script = open(sys.argv[1], encoding="utf-8").read()
lits, i = [], 0
while i < len(script):
    if script[i] == "'":
        j, lit = i + 1, ""
        while True:
            if script[j] == "'" and j + 1 < len(script) and script[j + 1] == "'":
                lit += "'"; j += 2; continue
            if script[j] == "'": break
            lit += script[j]; j += 1
        lits.append(lit); i = j + 1
    else:
        i += 1
snippets = [l for l in lits if "app." in l]
assert len(snippets) == 2, snippets
json.dump({"photoshop": snippets[0], "illustrator": snippets[1]}, open(sys.argv[2], "w"))
PYEOF2
  node - "$work/snippets.json" <<'JSEOF' || qm_fail "a snippet reports a font it did not set"
const fs = require('fs');
const vm = require('vm');
const { photoshop, illustrator } = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const want = "O'Brien \\ Sans";
let failed = 0;
function check(name, code, app, expect, after) {
  const result = vm.runInNewContext(code, { app, LayerKind: { TEXT: 'text', NORMAL: 'normal' } });
  const ok = result === expect && (!after || after());
  if (!ok) failed++;
  console.log(`  ${ok ? 'ok' : 'FAIL'} ${name}: ${JSON.stringify(result)}`);
}
const text = { kind: 'text', textItem: { font: 'Old' } };
check('Photoshop, no document', photoshop, { documents: [] }, '');
check('Photoshop, a picture layer', photoshop,
  { documents: [1], activeDocument: { activeLayer: { kind: 'normal', textItem: {} } } }, '');
check('Photoshop, a text layer', photoshop, { documents: [1], activeDocument: { activeLayer: text } }, 'applied',
  () => text.textItem.font === want);
check('Photoshop, a scripting error', photoshop,
  { documents: [1], get activeDocument() { throw new Error('busy'); } }, '');
const attrs = { textFont: null };
const fonts = [{ family: 'Arial', name: 'ArialMT' }, { family: want, name: 'OBrien-Sans' }];
check('Illustrator, no document', illustrator, { documents: [], selection: [], textFonts: fonts }, '');
check('Illustrator, nothing selected', illustrator, { documents: [1], selection: [], textFonts: fonts }, '');
check('Illustrator, a shape selected', illustrator, { documents: [1], selection: [{}], textFonts: fonts }, '');
check('Illustrator, font not installed', illustrator,
  { documents: [1], selection: [{ textRange: { characterAttributes: attrs } }], textFonts: fonts.slice(0, 1) }, '',
  () => attrs.textFont === null);
check('Illustrator, text selected', illustrator,
  { documents: [1], selection: [{ textRange: { characterAttributes: attrs } }], textFonts: fonts }, 'applied',
  () => attrs.textFont === fonts[1]);
process.exit(failed ? 1 : 0);
JSEOF
fi
echo "PASS fonts_test"
