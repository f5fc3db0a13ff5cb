#!/usr/bin/env bash
# End to end: the setup program under Wine as a user meets it. Silent install, what it
# leaves on the machine, the installed program serving, installing over a running
# Quillmark (which starts again) and over a program file still in use (renamed aside,
# removed at the next start with older versioned copies), silent uninstall (a file still
# in use is left to the user's RunOnce entry), and the /NOAUTOSTART and /REMOVESETTINGS
# options.
# Usage: tests/e2e/installer_test.sh <repo root>
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$root/tests/e2e/lib.sh"

qm_bounded 400 30 "$root"

setup=$(ls "$root"/build/windows/dist/Quillmark_Odia_Setup_v*.exe 2>/dev/null | head -1)
[ -n "$setup" ] || qm_fail "build the windows preset first (no setup program in build/windows/dist)"
version=$(basename "$setup" .exe); version=${version#Quillmark_Odia_Setup_v}

qm_work_dir installer "installer test" app_pid held_pid

qm_start_xvfb
# Wine's menu builder copies shortcuts into the Linux desktop's menus: keep those in
# this run's own folders, not the machine's.
export XDG_DATA_HOME=$work/xdg-data XDG_CONFIG_HOME=$work/xdg-config
qm_make_wineprefix

checks=0
failures=0
ok() { checks=$((checks + 1)); echo "ok - $1"; }
bad() { checks=$((checks + 1)); failures=$((failures + 1)); echo "not ok - $1"; }
expect() {  # expect <name> <command...>
  local name=$1; shift
  if "$@"; then ok "$name"; else bad "$name"; fi
}

wine() { "$QM_WINE" "$@"; }
# Windows folders of this prefix as Linux paths.
win_env_path() { wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r' | xargs -0 -I{} "$QM_WINE" winepath -u "{}" 2>/dev/null | tr -d '\r'; }
localappdata=$(win_env_path LOCALAPPDATA)
appdata=$(win_env_path APPDATA)
[ -d "$localappdata" ] && [ -d "$appdata" ] || qm_fail "no LOCALAPPDATA/APPDATA in the prefix"
instdir="$localappdata/Programs/Quillmark"
shortcut="$appdata/Microsoft/Windows/Start Menu/Programs/Quillmark Odia.lnk"
settings_dir="$appdata/Quillmark"
uninst_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmark'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

reg_value() {  # reg_value <key> <name>: the value's data, or nothing
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^  */, ""); print }'
}
# A silent setup ends when it is done. The uninstaller runs from a copy of itself in
# the temporary folder, so its end is seen in what it removes: its own entry last.
run_setup() { wine "$setup" "$@"; }
run_uninstaller() {
  wine "$instdir/uninstall.exe" "$@"
  for _ in $(seq 120); do
    [ ! -e "$instdir/uninstall.exe" ] && ! wine reg query "$uninst_key" >/dev/null 2>&1 && return 0
    sleep 0.5
  done
  return 1
}

api_state() { curl -s --max-time 3 "http://127.0.0.1:$1/api/state"; }
wait_api() {  # wait_api <port>: until the service answers
  for _ in $(seq 150); do api_state "$1" | grep -q '"version"' && return 0; sleep 0.2; done
  return 1
}

echo "--- silent install"
run_setup /S
for f in quillmark.exe quillmark-cli.exe README.txt uninstall.exe licenses/Inter-OFL.txt \
  licenses/NotoSansOriya-OFL.txt licenses/nlohmann-json.txt licenses/mingw-w64-runtime.txt \
  licenses/Odia-lexicon-NOTICE.txt licenses/Apache-2.0.txt; do
  expect "installed $f" test -f "$instdir/$f"
done
expect "installed program is the built one" cmp -s "$instdir/quillmark.exe" "$root/build/windows/desktop/quillmark.exe"
expect "Start menu shortcut" test -f "$shortcut"
run_value=$(reg_value "$run_key" Quillmark)
expect "autostart on by default ($run_value)" test "$run_value" = '"C:\users\'"$(basename "$(dirname "$(dirname "$localappdata")")")"'\AppData\Local\Programs\Quillmark\quillmark.exe"'
for name in DisplayName DisplayVersion Publisher DisplayIcon UninstallString QuietUninstallString InstallLocation \
  EstimatedSize NoModify NoRepair; do
  expect "uninstall entry has $name" test -n "$(reg_value "$uninst_key" $name)"
done
expect "DisplayName" test "$(reg_value "$uninst_key" DisplayName)" = "Quillmark Odia"
expect "DisplayVersion" test "$(reg_value "$uninst_key" DisplayVersion)" = "$version"
expect "QuietUninstallString is silent" grep -q 'uninstall.exe" /S$' <<<"$(reg_value "$uninst_key" QuietUninstallString)"
expect "NoModify" test "$(reg_value "$uninst_key" NoModify)" = 0x1
size=$(reg_value "$uninst_key" EstimatedSize)
expect "EstimatedSize in KB ($size)" test $((size)) -gt 1000

echo "--- the installed program serves"
port=$(qm_free_port)
QUILLMARK_UI_PORT=$port "$QM_WINE" "$instdir/quillmark.exe" --headless >/dev/null 2>&1 &
app_pid=$!
expect "installed program answers GET /api/state" wait_api "$port"
expect "state names the version" grep -q "\"version\":\"$version\"" <<<"$(api_state "$port")"
kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; app_pid=""

echo "--- install over the running interactive program"
mkdir -p "$settings_dir"
printf '{\n  "mode": "light",\n  "color_theme": "ocean",\n  "transparent": false,\n  "opacity_percent": 82,\n  "opaque_on_hover": true\n}' >"$settings_dir/ui_appearance.json"
port=$(qm_free_port)
QUILLMARK_UI_PORT=$port "$QM_WINE" "$instdir/quillmark.exe" >/dev/null 2>&1 &
app_pid=$!
expect "interactive program runs" wait_api "$port"
printf 'an old readme' >"$instdir/README.txt"
# The setup passes its environment on: the program it starts again listens on $port too.
QUILLMARK_UI_PORT=$port wine "$setup" /S
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.2; done
expect "running program was ended" bash -c "! kill -0 $app_pid 2>/dev/null"
wait "$app_pid" 2>/dev/null; app_pid=""
expect "the upgrade started the program again" wait_api "$port"
expect "started again with its bar" bash -c "xwininfo -root -tree | grep -qi 'quillmark'"
"$QM_WINE" "$instdir/quillmark.exe" --exit >/dev/null 2>&1
expect "the restarted program ends on --exit" test $? -eq 0
gone() { ! curl -s --max-time 1 "http://127.0.0.1:$1/api/state" >/dev/null; }
wait_gone() { for _ in $(seq 50); do gone "$1" && return 0; sleep 0.2; done; return 1; }
expect "port no longer answers" wait_gone "$port"
expect "files replaced" bash -c "! grep -q 'an old readme' '$instdir/README.txt'"
expect "program replaced" cmp -s "$instdir/quillmark.exe" "$root/build/windows/desktop/quillmark.exe"
expect "settings kept over the upgrade" grep -q ocean "$settings_dir/ui_appearance.json"
expect "autostart kept" test -n "$(reg_value "$run_key" Quillmark)"

echo "--- upgrade over a program file in use: renamed aside, then removed at the next start"
# A run without a bar is not ended by --exit, and a running program's file cannot be
# deleted or overwritten, only renamed (Wine keeps that rule of Windows).
port=$(qm_free_port)
QUILLMARK_UI_PORT=$port "$QM_WINE" "$instdir/quillmark.exe" --headless >/dev/null 2>&1 &
held_pid=$!
expect "a headless run holds the installed program" wait_api "$port"
printf 'an older copy' >"$instdir/quillmark-odia-v1.0.3.exe"
printf 'a newer copy' >"$instdir/quillmark-odia-v2.1.0.exe"
run_setup /S
expect "held program renamed aside" test -f "$instdir/quillmark.exe.1.old"
expect "new program written in its place" cmp -s "$instdir/quillmark.exe" "$root/build/windows/desktop/quillmark.exe"
expect "the held run goes on serving" wait_api "$port"
expect "nothing started again when no bar was running" bash -c "! xwininfo -root -tree | grep -qi 'quillmark'"
kill "$held_pid" 2>/dev/null; wait "$held_pid" 2>/dev/null
for _ in $(seq 50); do gone "$port" && break; sleep 0.2; done
port=$(qm_free_port)
QUILLMARK_UI_PORT=$port "$QM_WINE" "$instdir/quillmark.exe" --headless >/dev/null 2>&1 &
app_pid=$!
expect "installed program starts" wait_api "$port"
left_behind_removed() {
  [ ! -e "$instdir/quillmark.exe.1.old" ] && [ ! -e "$instdir/quillmark-odia-v1.0.3.exe" ] &&
    [ ! -e "$instdir/quillmark-odia-v2.1.0.exe" ] && [ -f "$instdir/quillmark-odia-v$version.exe" ]
}
wait_removed() { for _ in $(seq 50); do left_behind_removed && return 0; sleep 0.2; done; return 1; }
expect "the next start removed the renamed file and older versioned copies, kept its own" wait_removed
kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; app_pid=""

echo "--- quillmark.exe --exit"
port=$(qm_free_port)
QUILLMARK_UI_PORT=$port "$QM_WINE" "$instdir/quillmark.exe" >/dev/null 2>&1 &
app_pid=$!
expect "interactive program runs again" wait_api "$port"
"$QM_WINE" "$instdir/quillmark.exe" --exit >/dev/null 2>&1
expect "--exit answers 0 once the program has ended" test $? -eq 0
# Windows has seen the process end; the Linux process that carried it may take a moment.
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
expect "--exit ended the program" bash -c "! kill -0 $app_pid 2>/dev/null"
wait "$app_pid" 2>/dev/null
expect "the ended program's exit code is 0" test $? -eq 0
app_pid=""
"$QM_WINE" "$instdir/quillmark.exe" --exit >/dev/null 2>&1
expect "--exit with nothing running answers 0" test $? -eq 0

echo "--- silent uninstall"
expect "uninstaller finishes" run_uninstaller /S
expect "program folder removed" test ! -e "$instdir"
expect "shortcut removed" test ! -e "$shortcut"
expect "autostart removed" test -z "$(reg_value "$run_key" Quillmark)"
expect "uninstall entry removed" bash -c "! '$QM_WINE' reg query '$uninst_key' >/dev/null 2>&1"
expect "settings stay" test -f "$settings_dir/ui_appearance.json"

echo "--- start at sign-in and its switch under Startup apps"
approved_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'
approve() {  # approve <first byte>: the switch as Settings > Apps > Startup writes it
  wine reg add "$approved_key" /v Quillmark /t REG_BINARY /d "${1}0000000000000000000000" /f >/dev/null 2>&1
}
approve 03
run_setup /S
expect "a setup with start at sign-in clears a disabled switch" test -z "$(reg_value "$approved_key" Quillmark)"
expect "and starts at sign-in" test -n "$(reg_value "$run_key" Quillmark)"
approve 03
run_setup /S
expect "an upgrade keeps a start switched off under Startup apps off" test -z "$(reg_value "$run_key" Quillmark)"
run_setup /S
expect "and the next upgrade keeps it off" test -z "$(reg_value "$run_key" Quillmark)"
approve 02
expect "uninstaller finishes" run_uninstaller /S
expect "uninstall removes the Startup apps entry" test -z "$(reg_value "$approved_key" Quillmark)"

echo "--- /NOAUTOSTART, an upgrade keeping that choice, /REMOVESETTINGS"
run_setup /S /NOAUTOSTART
expect "installed without autostart" test -f "$instdir/quillmark.exe"
expect "no autostart value" test -z "$(reg_value "$run_key" Quillmark)"
run_setup /S
expect "upgrade keeps autostart off" test -z "$(reg_value "$run_key" Quillmark)"
expect "uninstaller finishes" run_uninstaller /S /REMOVESETTINGS
expect "uninstalled" test ! -e "$instdir"
expect "settings removed on request" test ! -e "$settings_dir"

echo "--- uninstall while the program file is in use: removed at the next sign-in"
run_setup /S
port=$(qm_free_port)
QUILLMARK_UI_PORT=$port "$QM_WINE" "$instdir/quillmark.exe" --headless >/dev/null 2>&1 &
held_pid=$!
expect "a headless run holds the installed program" wait_api "$port"
runonce_key='HKCU\Software\Microsoft\Windows\CurrentVersion\RunOnce'
expect "uninstaller finishes" run_uninstaller /S
cleanup_cmd=$(reg_value "$runonce_key" QuillmarkCleanup)
expect "the held file is left to the user's RunOnce entry ($cleanup_cmd)" grep -q 'del /f /q ".*quillmark.exe"' <<<"$cleanup_cmd"
expect "the rest is removed" test ! -e "$instdir/uninstall.exe" -a ! -e "$instdir/quillmark-cli.exe"
kill "$held_pid" 2>/dev/null; wait "$held_pid" 2>/dev/null
for _ in $(seq 50); do gone "$port" && break; sleep 0.2; done
# What sign-in runs.
printf '%s\r\n' "$cleanup_cmd" >"$work/cleanup.bat"
wine cmd /c "$("$QM_WINE" winepath -w "$work/cleanup.bat" 2>/dev/null | tr -d '\r')" >/dev/null 2>&1
expect "the RunOnce entry removes the program folder" test ! -e "$instdir"
# Installed again before that sign-in: the pending removal must not take the new files.
wine reg add "$runonce_key" /v QuillmarkCleanup /t REG_SZ /d "$cleanup_cmd" /f >/dev/null 2>&1
expect "a removal is pending" test -n "$(reg_value "$runonce_key" QuillmarkCleanup)"
run_setup /S
expect "a new install drops the pending removal" test -z "$(reg_value "$runonce_key" QuillmarkCleanup)"
expect "uninstaller finishes" run_uninstaller /S
expect "uninstalled" test ! -e "$instdir"

echo "installer_test: $checks checks, $failures failed"
[ "$failures" -eq 0 ]
