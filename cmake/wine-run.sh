#!/usr/bin/env bash
# Runs a Windows executable under Wine in the prefix named by WINEPREFIX.
# Without one, a prefix private to this build tree is made on first use.
set -euo pipefail
if [ -z "${WINEPREFIX:-}" ]; then
  exe_dir=$(cd "$(dirname "$1")" && pwd)
  build_dir=$exe_dir
  while [ "$build_dir" != / ] && [ ! -f "$build_dir/CMakeCache.txt" ]; do build_dir=$(dirname "$build_dir"); done
  [ "$build_dir" = / ] && build_dir=$exe_dir
  export WINEPREFIX="$build_dir/wineprefix"
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
WINE=${QM_WINE:-/usr/lib/wine/wine64}
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$WINE" wineboot -i >/dev/null 2>&1
    "${QM_WINESERVER:-/usr/lib/wine/wineserver}" -w || true
  fi
) 9>"${WINEPREFIX%/}.lock"
exec "$WINE" "$@"
