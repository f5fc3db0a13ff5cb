# Shared set-up for the end-to-end tests: a private Xvfb display, a fresh Wine prefix,
# free loopback ports. Source it; call qm_e2e_cleanup from an EXIT trap.
QM_WINE=${QM_WINE:-/usr/lib/wine/wine64}
QM_WINESERVER=${QM_WINESERVER:-/usr/lib/wine/wineserver}

qm_fail() { echo "FAIL: $*" >&2; exit 1; }

# A loopback TCP port nobody listens on right now.
qm_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# Starts Xvfb on a display number it picks itself; exports DISPLAY.
qm_start_xvfb() {
  local fifo; fifo=$(mktemp -u /tmp/qm-xvfb.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  QM_XVFB_PID=$!
  local num; read -r num <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$num"
}

# Makes a fresh Wine prefix for this test; maps "Nirmala UI" to Noto Sans Oriya.
qm_make_wineprefix() {
  export WINEPREFIX; WINEPREFIX=$(mktemp -d /tmp/qm-e2e-wine.XXXXXX)
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  "$QM_WINE" wineboot -i >/dev/null 2>&1
  "$QM_WINESERVER" -w
  "$QM_WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Nirmala UI' /t REG_SZ /d 'Noto Sans Oriya' /f >/dev/null 2>&1
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  for f in /usr/share/fonts/truetype/noto/NotoSansOriya-Regular.ttf /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf; do
    [ -f "$f" ] && cp "$f" "$fonts/"
  done
  "$QM_WINESERVER" -w
}

# Reuses the run's Wine prefix when the test runner made one; otherwise makes a fresh
# one. QM_OWN_PREFIX=1 when the prefix is ours to remove.
qm_use_or_make_wineprefix() {
  if [ -n "${WINEPREFIX:-}" ]; then
    export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    QM_OWN_PREFIX=0
  else
    QM_OWN_PREFIX=1
    qm_make_wineprefix
  fi
}

qm_e2e_cleanup() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    WINEPREFIX=$WINEPREFIX "$QM_WINESERVER" -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
  [ -n "${QM_XVFB_PID:-}" ] && kill "$QM_XVFB_PID" 2>/dev/null || true
}

# On Windows "Nirmala UI" has Latin letters and digits, and GDI finds the symbols that
# Inter lacks (▾ ─ ✕ ✓ →) in other faces. Noto Sans Oriya has neither, so the test
# prefix links both faces to DejaVu Sans. Wine matches link entries by the face's full
# name ("Inter Regular"), not its family. Call after qm_make_wineprefix.
qm_link_fallback_fonts() {
  cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$WINEPREFIX/drive_c/windows/Fonts/" || return 1
  local face
  for face in "Inter Regular" "Noto Sans Oriya Regular"; do
    "$QM_WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
      /t REG_MULTI_SZ /d 'DejaVuSans.ttf,DejaVu Sans' /f >/dev/null 2>&1 || return 1
  done
  "$QM_WINESERVER" -w
}
