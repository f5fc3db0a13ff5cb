# Shared set-up for the end-to-end tests: a private Xvfb display, a fresh Wine prefix,
# free loopback ports. Source it; call qm_e2e_cleanup from an EXIT trap.
QM_WINE=${QM_WINE:-/usr/lib/wine/wine64}
QM_WINESERVER=${QM_WINESERVER:-/usr/lib/wine/wineserver}

qm_fail() { echo "FAIL: $*" >&2; exit 1; }

# The script again under `timeout -k KILL SECONDS`, once, so that the whole run is
# bounded even if something in it hangs: qm_bounded SECONDS KILL "$root".
qm_bounded() {
  local seconds=$1 kill=$2; shift 2
  [ "${QM_E2E_BOUNDED:-}" = "$0" ] && return 0
  QM_E2E_BOUNDED=$0 exec timeout -k "$kill" "$seconds" bash "$0" "$@"
}
# Fails unless each of the Windows build's files is there.
qm_require_windows_build() {
  local f
  for f in "$@"; do [ -f "$f" ] || qm_fail "build the windows preset first ($f is missing)"; done
}
# Fails unless each tool is on PATH.
qm_require_tools() {
  local tool
  for tool in "$@"; do command -v "$tool" >/dev/null || qm_fail "$tool is needed"; done
}
# shots: QM_E2E_SHOTS or the given folder, made.
qm_shots_dir() {
  shots=${QM_E2E_SHOTS:-$1}
  mkdir -p "$shots"
}

# work: a fresh folder for the run. On exit the processes whose ids the named variables
# hold are ended, the display and prefix cleaned up and the folder removed; TERM or INT
# fails the run as "<label> stopped".
qm_work_dir() {
  qm_work_label=$2
  qm_work_pids=("${@:3}")
  work=$(mktemp -d "/tmp/qm-$1-e2e.XXXXXX")
  trap qm_work_cleanup EXIT
  trap 'echo "FAIL: $qm_work_label stopped" >&2; exit 143' TERM INT
}
qm_work_cleanup() {
  local v
  for v in "${qm_work_pids[@]}"; do [ -n "${!v:-}" ] && kill "${!v}" 2>/dev/null; done
  qm_e2e_cleanup
  rm -rf "$work"
}

# X tools that can wait for ever are bounded here, so such a step fails its check instead
# of keeping a whole script waiting until its outer timeout. (Defined only where the tool
# is installed, so the scripts' "is needed" checks still see a missing one.)
if type -P import >/dev/null; then import() { timeout 20 import "$@"; }; fi
# xdotool is not put under `timeout` (its `windowfocus --sync` calls carry their own):
# there a `mousemove --sync` to where the pointer already is waits for a motion that never
# comes, and without it some 15 s. So a command that starts with such a move makes it
# without --sync, which has nothing to wait for. (`timeout xdotool` runs the tool itself.)
if type -P xdotool >/dev/null; then
  xdotool() {
    if [ "${1:-}" = mousemove ] && [ "${2:-}" = --sync ] && [ $# -ge 4 ] &&
       [ "$(command xdotool getmouselocation 2>/dev/null | cut -d' ' -f1,2)" = "x:$3 y:$4" ]; then
      set -- mousemove "$3" "$4" "${@:5}"
    fi
    command xdotool "$@"
  }
fi
# xwininfo given an empty id asks for a window to be clicked, and waits for ever.
if type -P xwininfo >/dev/null; then
  xwininfo() {
    local a prev=
    for a in "$@"; do [ "$prev" = -id ] && [ -z "$a" ] && return 1; prev=$a; done
    timeout 10 xwininfo "$@"
  }
fi

# --- checks: a script counts its failed checks in $failures and exits non-zero at the
# end when there are any.
failures=0
pass() { echo "ok - $*"; }
fail() { echo "not ok - $*"; failures=$((failures + 1)); }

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

# check_within <name> <seconds> <command...>: passes once the condition holds; returns 1
# when it never did, for a caller that shows more.
check_within() {
  local name=$1 secs=$2; shift 2
  if timed_wait "$secs" "$@"; then pass "$name"; else
    fail "$name"
    return 1
  fi
}
check() { check_within "$1" 10 "${@:2}"; }  # check <name> <command...>: within 10 s

expect_eq() {  # expect_eq <name> <got> <want>
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: got '$2', want '$3'"; fi
}

# --- the program and its service. Scripts set $work, their scratch folder.
# qm_banner_port <output file>: the port the banner names, empty before it is printed.
qm_banner_port() {
  sed -n 's|^  Settings & UI    : http://127\.0\.0\.1:\([0-9]*\)\r\{0,1\}$|\1|p' "$1" 2>/dev/null
}
qm_banner_printed() { [ -n "$(qm_banner_port "$1")" ]; }
# qm_wait_banner <name>: waits up to 60 s for the banner in $work/<name>.out; sets port.
qm_wait_banner() {
  timed_wait 60 qm_banner_printed "$work/$1.out" ||
    qm_fail "quillmark.exe printed no address: $(cat "$work/$1.out" "$work/$1.err")"
  port=$(qm_banner_port "$work/$1.out")
}
# qm_start_app <exe> [args...]: the program on a free port (exported as
# QUILLMARK_UI_PORT), its output in $work/app.out and app.err; sets app_pid and port.
qm_start_app() {
  export QUILLMARK_UI_PORT
  QUILLMARK_UI_PORT=$(qm_free_port)
  "$QM_WINE" "$@" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  qm_wait_banner app
}
api() {  # api <GET|POST> <path> [body]
  timeout 10 curl -s -m 5 -X "$1" ${3:+-H 'Content-Type: application/json' --data "$3"} "http://127.0.0.1:$port$2"
}

# --- windows
# window_id <title pattern>: the first X window whose name matches, empty when none does.
window_id() { timeout 5 xdotool search --name "$1" 2>/dev/null | head -n1; }
# window_shown <title pattern>: such a window is mapped and viewable. The id is looked up
# once: a window closing between two look-ups would leave the second one empty.
window_shown() {
  local id; id=$(window_id "$1")
  [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -c IsViewable >/dev/null  # reads all: pipefail
}
# The top-level X windows that are viewable now, one id per line (a menu opening shows
# as one more).
viewable_windows() {
  xwininfo -root -children 2>/dev/null | awk '/^ +0x/{print $1}' | while read -r id; do
    xwininfo -id "$id" 2>/dev/null | grep -c IsViewable >/dev/null && echo "$id"
  done
}
# geometry <window id>: "x y width height" of the window on the screen.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /^ *Width/{w=$NF} /^ *Height/{h=$NF} END{print x, y, w, h}'
}
# window_state <class>: a window of the program by its class as Windows sees it (through
# $probe_exe, qm_window_probe.exe): "visible x y w h", empty when there is none. Wine may
# leave a hidden layered window mapped on a bare X server, so X cannot say.
window_state() {
  timeout 20 "$QM_WINE" "$probe_exe" "$1" 2>/dev/null | tr -d '\r' |
    sed -n 's/^visible=\([01]\) x=\(-\{0,1\}[0-9]*\) y=\(-\{0,1\}[0-9]*\) w=\([0-9]*\) h=\([0-9]*\)$/\1 \2 \3 \4 \5/p'
}

# qm_wait_still <seconds> <x> <y> <w> <h>: waits until a region of the screen has stopped
# changing (an opening animation, a fade, a repaint after the pointer left): two pictures
# 0.3 s apart are the same. The animations here last under 0.2 s.
qm_region_sum() {
  import -window root -crop "$3x$4+$1+$2" +repage -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}
qm_wait_still() {
  local secs=$1 start now a b; shift
  start=$(date +%s%3N)
  a=$(qm_region_sum "$@")
  while true; do
    sleep 0.3
    b=$(qm_region_sum "$@")
    [ "$a" = "$b" ] && return 0
    now=$(date +%s%3N)
    [ $((now - start)) -ge $((secs * 1000)) ] && return 1
    a=$b
  done
}

# qm_window_still <X window id>: qm_wait_still on the window's place (10 s); says so
# and goes on when it keeps changing.
qm_window_still() {
  local x y w h
  read -r x y w h < <(geometry "$1")
  qm_wait_still 10 "$x" "$y" "$w" "$h" || echo "# window $1 still changes after 10 s"
}

# qm_prefix_pids <pattern>: the processes whose command line matches (pgrep -f) and that
# run in this test's Wine prefix, so scripts side by side do not see each other's.
qm_prefix_pids() {
  local p
  for p in $(pgrep -f "$1"); do
    grep -qxF "WINEPREFIX=$WINEPREFIX" < <(tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null) && echo "$p"
  done
  return 0
}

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

# The prefix's stand-ins for two Windows faces, made once per set of inputs and kept in
# /tmp: "Nirmala UI", the Odia face, whose Windows file has Latin letters, digits and
# punctuation too (Noto Sans Oriya merged with Noto Sans, which has the Latin), and
# "Segoe UI Symbol", the program's fallback for glyphs a face lacks (DejaVu Sans: arrows,
# box drawing, geometric shapes, dingbats). Wine cannot chain a replacement face to a
# second one, so the families are real files. Prints the folder.
qm_test_fonts_dir() {
  local oriya=/usr/share/fonts/truetype/noto/NotoSansOriya-Regular.ttf
  local latin=/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
  local symbol=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  local f
  for f in "$oriya" "$latin" "$symbol"; do
    [ -f "$f" ] || qm_fail "$f is missing (fonts-noto-core, fonts-dejavu-core)"
  done
  local script='
import sys
from fontTools.merge import Merger
from fontTools.ttLib import TTFont
oriya, latin, symbol, out = sys.argv[1:5]

def rename(font, family):
    ps = family.replace(" ", "") + "-Regular"
    names = font["name"]
    for nid in (16, 17, 21, 22):
        names.removeNames(nameID=nid)
    for nid, value in ((1, family), (2, "Regular"), (3, ps + ";quillmark-test"), (4, family), (6, ps)):
        names.setName(value, nid, 3, 1, 0x409)
        names.setName(value, nid, 1, 0, 0)
    return font

# Oriya first: its glyphs, shaping rules and metrics win where both have a character.
merged = Merger().merge([oriya, latin])
rename(merged, "Nirmala UI").save(out + "/NirmalaUI.ttf")
rename(TTFont(symbol), "Segoe UI Symbol").save(out + "/SegoeUISymbol.ttf")
'
  local key
  key=$({ echo "$script"; stat -c '%n %s %Y' "$oriya" "$latin" "$symbol"; } | sha256sum | cut -c1-16)
  local dir=/tmp/qm-test-fonts-$key
  if [ ! -f "$dir/SegoeUISymbol.ttf" ]; then
    local tmp; tmp=$(mktemp -d /tmp/qm-test-fonts-new.XXXXXX) && chmod 755 "$tmp"
    # Debian's python3, which has fontTools, whatever python3 comes first on PATH.
    /usr/bin/python3 -c "$script" "$oriya" "$latin" "$symbol" "$tmp" >/dev/null ||
      { rm -rf "$tmp"; qm_fail "could not make the test fonts (python3-fonttools)"; }
    # Whoever renames first wins; a concurrent run's copy is thrown away.
    mv -T "$tmp" "$dir" 2>/dev/null || rm -rf "$tmp"
  fi
  echo "$dir"
}

# qm_boot_wineprefix <folder>: a clean prefix booted there, its wineserver ended.
qm_boot_wineprefix() {
  WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$QM_WINE" wineboot -i >/dev/null 2>&1
  WINEPREFIX=$1 "$QM_WINESERVER" -w
  [ -f "$1/system.reg" ]
}
# qm_copy_wineprefix <folder>: QM_WINE_TEMPLATE, a prefix booted once by the runner whose
# wineserver has ended, copied into the (empty) folder; booting takes several times
# longer. The copy is a new folder, so it gets its own wineserver. Boots a prefix when
# there is no template.
qm_copy_wineprefix() {
  if [ -n "${QM_WINE_TEMPLATE:-}" ] && [ -f "$QM_WINE_TEMPLATE/system.reg" ]; then
    cp -a "$QM_WINE_TEMPLATE/." "$1/"
  else
    qm_boot_wineprefix "$1"
  fi
}

# Makes a fresh Wine prefix for this test, with Noto Sans Oriya and Noto Sans, and the
# "Nirmala UI" and "Segoe UI Symbol" stand-ins (qm_test_fonts_dir).
qm_make_wineprefix() {
  local test_fonts; test_fonts=$(qm_test_fonts_dir) || exit 1
  export WINEPREFIX; WINEPREFIX=$(mktemp -d /tmp/qm-e2e-wine.XXXXXX)
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  qm_copy_wineprefix "$WINEPREFIX" || qm_fail "could not make a Wine prefix in $WINEPREFIX"
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  for f in /usr/share/fonts/truetype/noto/NotoSansOriya-Regular.ttf /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf \
           "$test_fonts/NirmalaUI.ttf" "$test_fonts/SegoeUISymbol.ttf"; do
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
    # A wineserver that is ending still saves the registry: a folder removed before it
    # is gone comes back with the files.
    WINEPREFIX=$WINEPREFIX timeout 20 "$QM_WINESERVER" -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
  [ -n "${QM_XVFB_PID:-}" ] && kill "$QM_XVFB_PID" 2>/dev/null || true
}

# Kept for the scripts that call it after qm_make_wineprefix; it links nothing. Windows
# links no face to Inter, so GDI draws the symbols Inter lacks as boxes unless the program
# falls back itself (draw_text_in_rect does); a link in the test prefix would hide that.
# Latin in "Nirmala UI" comes with the prefix's own Nirmala UI (qm_test_fonts_dir).
qm_link_fallback_fonts() { :; }
