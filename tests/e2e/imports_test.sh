#!/usr/bin/env bash
# The Windows program starts on Windows 10 1507 and 1511: it imports none of the calls
# that came later (the per-monitor DPI calls of 1607 and 1703, the thread names of 1607),
# which it looks up at run time instead; nor shcore.dll, whose GetDpiForMonitor is one of
# those looked up. Reads the import table with mingw-w64's objdump; no Wine needed.
# Usage: tests/e2e/imports_test.sh <repo root>
set -uo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
. "$root/tests/e2e/lib.sh"

exe=$root/build/windows/desktop/quillmark.exe
[ -f "$exe" ] || qm_fail "build the windows preset first ($exe is missing)"
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || qm_fail "$objdump is needed"

table=$("$objdump" -p "$exe") || qm_fail "objdump could not read $exe"
# "DLL!Name" for every imported function.
imports=$(awk '/DLL Name:/ { dll = $3; next } dll != "" && NF == 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ { print dll "!" $3 }' <<<"$table")
[ "$(grep -c '^KERNEL32.dll!' <<<"$imports")" -gt 50 ] && pass "the import table was read" ||
  qm_fail "no imports read from $exe"

later=(GetDpiForWindow GetDpiForSystem GetDpiForMonitor GetSystemDpiForProcess GetDpiFromDpiAwarenessContext
  SetProcessDpiAwarenessContext SetThreadDpiAwarenessContext GetThreadDpiAwarenessContext
  GetWindowDpiAwarenessContext AreDpiAwarenessContextsEqual GetAwarenessFromDpiAwarenessContext
  AdjustWindowRectExForDpi GetSystemMetricsForDpi SystemParametersInfoForDpi EnableNonClientDpiScaling
  GetDpiForShellUIComponent LogicalToPhysicalPointForPerMonitorDPI PhysicalToLogicalPointForPerMonitorDPI
  SetProcessDpiAwareness GetProcessDpiAwareness SetThreadDescription GetThreadDescription)
for name in "${later[@]}"; do
  found=$(grep "!$name\$" <<<"$imports")
  [ -z "$found" ] && pass "$name is not imported" || fail "$found is imported: Windows 10 1507 would not start the program"
done
! grep -qi '^shcore.dll!' <<<"$imports" && pass "shcore.dll is not imported" || fail "shcore.dll is imported"

echo "# failures: $failures"
[ "$failures" -eq 0 ]
