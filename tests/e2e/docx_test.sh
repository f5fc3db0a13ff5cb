#!/usr/bin/env bash
# Word documents end to end: fixtures written by python-docx and LibreOffice, converted
# by quillmark-cli, read back by python-docx and LibreOffice (docx/check.py), every span's
# look compared before and after in LibreOffice's reading (docx/fidelity.py); then the
# Windows binary under Wine must write the same bytes as the native one.
# Usage: docx_test.sh [repo root]
set -uo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
. "$root/tests/e2e/lib.sh"

native=$root/build/native/cli/quillmark-cli
windows=$root/build/windows/cli/quillmark-cli.exe
[ -x "$native" ] || qm_fail "no native build at $native"
[ -f "$windows" ] || qm_fail "no Windows build at $windows"
# Debian's python3-docx is for /usr/bin/python3, which need not be the first on PATH.
py=/usr/bin/python3
"$py" -c 'import docx' 2>/dev/null || qm_fail "python3-docx is missing (scripts/install-deps.sh)"
command -v soffice >/dev/null || qm_fail "LibreOffice is missing (scripts/install-deps.sh)"

work=$(mktemp -d /tmp/qm-docx-e2e.XXXXXX)
cleanup() {
  [ "${QM_OWN_PREFIX:-0}" = 1 ] && qm_e2e_cleanup
  rm -rf "$work"
}
trap cleanup EXIT

"$py" "$root/tests/e2e/docx/make_fixtures.py" "$native" "$work" || qm_fail "could not write the fixtures"
mkdir -p "$work/lohome"
(cd "$work" && HOME=$work/lohome timeout 180 soffice --headless --convert-to docx lo_akruti.fodt >/dev/null 2>&1)
[ -f "$work/lo_akruti.docx" ] || qm_fail "LibreOffice did not save lo_akruti.docx"
"$py" "$root/tests/e2e/docx/check.py" "$native" "$work" || qm_fail "document checks failed"
mkdir -p "$work/fidelity"
"$py" "$root/tests/e2e/docx/fidelity.py" "$native" "$work/fidelity" || qm_fail "formatting checks failed"

qm_use_or_make_wineprefix
cd "$work" || exit 1
LC_ALL=C.UTF-8 timeout 120 "$QM_WINE" "$windows" convert --from akruti99 --to unicode pydocx_akruti.docx \
  -o win.docx 2>win.err || qm_fail "the Windows binary failed: $(cat win.err)"
cmp -s win.docx pydocx_akruti.u.docx || qm_fail "the Windows binary wrote other bytes than the native one"
printf 'PK\005\006' >broken.docx
LC_ALL=C.UTF-8 timeout 120 "$QM_WINE" "$windows" convert --from akruti99 --to unicode broken.docx -o win2.docx \
  2>win.err
rc=$?
[ "$rc" = 1 ] && [ ! -e win2.docx ] && grep -q 'damaged zip' win.err ||
  qm_fail "the Windows binary on a broken package: exit $rc, $(cat win.err)"
# A folder: the Windows binary walks it and writes the tree as the native one did.
LC_ALL=C.UTF-8 timeout 120 "$QM_WINE" "$windows" convert --from akruti99 --to unicode tree/in -o tree/win \
  >/dev/null 2>win.err
for f in a.docx sub/note.txt sub/deeper/b.docx; do
  cmp -s "tree/win/$f" "tree/out/$f" || qm_fail "the Windows binary wrote another tree/$f: $(cat win.err)"
done
grep -q "Converted 3 files, left 0 alone, 1 failed" win.err || qm_fail "the Windows folder summary: $(cat win.err)"
echo "PASS: docx_test"
