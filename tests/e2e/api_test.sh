#!/usr/bin/env bash
# The control service end to end over real sockets: the native program and the
# Windows program under Wine go through the same checks (port rules, banner, the
# API, the caller checks, limits, a stalled client).
# Usage: api_test.sh [repo root]
set -uo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
. "$root/tests/e2e/lib.sh"

native=$root/build/native/desktop/quillmark
windows=$root/build/windows/desktop/quillmark.exe
[ -x "$native" ] || qm_fail "no native build at $native"
[ -f "$windows" ] || qm_fail "no Windows build at $windows"
qm_require_tools curl

work=$(mktemp -d /tmp/qm-api-e2e.XXXXXX)
pids=()
holder_pid=
cleanup() {
  for p in "${pids[@]}" $holder_pid; do kill "$p" 2>/dev/null; done
  if [ "${QM_OWN_PREFIX:-0}" = 1 ]; then
    qm_e2e_cleanup
  else
    [ -n "${QM_XVFB_PID:-}" ] && kill "$QM_XVFB_PID" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

qm_use_or_make_wineprefix
qm_start_xvfb

failures=0
checks=0
ok() { checks=$((checks + 1)); }
bad() {
  checks=$((checks + 1)); failures=$((failures + 1))
  echo "FAIL [$target] $*" >&2
}
expect_eq() { # NAME GOT WANT
  if [ "$2" == "$3" ]; then ok; else bad "$1: got [$2], want [$3]"; fi
}
expect_has() { # NAME TEXT PART
  case "$2" in *"$3"*) ok ;; *) bad "$1: [$3] not in [${2:0:400}]" ;; esac
}

# Python helpers for what curl cannot do: hold ports, hold stalled connections,
# send bytes that are not HTTP.
cat >"$work/hold_ports.py" <<'EOF'
import socket, sys, time
held = []
for p in sys.argv[1:]:
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", int(p))); s.listen(1); held.append(s)
    except OSError:
        pass  # someone else holds it: taken all the same
print("ready", flush=True)
time.sleep(600)
EOF
cat >"$work/free_block.py" <<'EOF'
# A base port b such that b .. b+count-1 are all free now.
import random, socket, sys
count = int(sys.argv[1])
for _ in range(200):
    b = random.randint(20000, 30000)
    socks = []
    try:
        for p in range(b, b + count):
            s = socket.socket(); s.bind(("127.0.0.1", p)); socks.append(s)
    except OSError:
        continue
    finally:
        for s in socks: s.close()
    print(b); sys.exit(0)
sys.exit(1)
EOF
cat >"$work/is_free.py" <<'EOF'
import socket, sys
s = socket.socket()
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
except OSError:
    sys.exit(1)
EOF
cat >"$work/raw.py" <<'EOF'
# raw.py PORT BYTES: sends the bytes, prints the first reply line, then whether the server closed.
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=10)
s.sendall(sys.argv[2].encode("latin-1").decode("unicode_escape").encode("latin-1"))
data = b""
try:
    while True:
        chunk = s.recv(65536)
        if not chunk: break
        data += chunk
except socket.timeout:
    print(data.split(b"\r\n")[0].decode("latin-1")); print("open"); sys.exit(0)
print(data.split(b"\r\n")[0].decode("latin-1")); print("closed")
EOF
cat >"$work/flood.py" <<'EOF'
# flood.py PORT SECONDS IDLE SLOW: IDLE connections that never send anything (opened
# once, as a stuck program leaves them) and SLOW connections that send their request one
# byte a second, each reopened as soon as the server closes it, for SECONDS. Loopback
# only. Idle connections reopened at full speed would look to any server exactly like
# new clients that have not sent yet, so no server could tell the page from them.
import socket, sys, time
port, seconds, n_idle, n_slow = (int(a) for a in sys.argv[1:5])
head = b"GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nX-Pad: %s\r\n\r\n" % (port, b"p" * 100)
def connect():
    s = socket.socket()
    s.setblocking(False)
    s.connect_ex(("127.0.0.1", port))
    return s
def alive(s):
    try:
        return s.recv(4096) != b""
    except BlockingIOError:
        return True
    except OSError:
        return False
idle = [connect() for _ in range(n_idle)]
slow = [[connect(), 0] for _ in range(n_slow)]
print("ready", flush=True)
reopened = 0
end = time.time() + seconds
while time.time() < end:
    for c in slow:
        try:
            if not alive(c[0]) or c[1] >= len(head): raise OSError()
            c[0].send(head[c[1]:c[1] + 1]); c[1] += 1
        except OSError:
            c[0].close(); c[0] = connect(); c[1] = 0; reopened += 1
    time.sleep(1)
print("reopened", reopened, flush=True)
EOF
cat >"$work/stall.py" <<'EOF'
# stall.py PORT N: opens N connections that send half a request line and then nothing.
import socket, sys, time
conns = []
for _ in range(int(sys.argv[2])):
    c = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
    c.sendall(b"POST /api/toggle HTTP/1.1\r\nHost: 127.0.0.1:" + sys.argv[1].encode() + b"\r\nContent-Length: 100\r\n\r\nabc")
    conns.append(c)
print("ready", flush=True)
time.sleep(600)
EOF

hold_ports() { # PORT...: holds the ports until release_ports
  python3 "$work/hold_ports.py" "$@" >"$work/hold.out" &
  holder_pid=$!
  for _ in $(seq 50); do grep -q ready "$work/hold.out" 2>/dev/null && return; sleep 0.1; done
}
release_ports() {
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null && wait "$holder_pid" 2>/dev/null
  holder_pid=
}

run_dir=
prog_pid=
# start_prog PORTVALUE|-unset ARGS...: starts the program; run_dir holds out/err/rc.
start_prog() {
  local portval=$1; shift
  run_dir=$(mktemp -d "$work/run.XXXXXX")
  mkdir -p "$run_dir/data"
  # prep: a command run with the data folder as $1 before the program starts.
  [ -n "${prep:-}" ] && bash -c "$prep" prep "$run_dir/data"
  local appdata=$run_dir/data
  [ "$target" = windows ] && appdata="Z:${appdata//\//\\}"
  local envs=(env -u QUILLMARK_UI_PORT APPDATA="$appdata" HOME="$run_dir/data")
  [ "$portval" = -unset ] || envs+=(QUILLMARK_UI_PORT="$portval")
  local cmd=("$native")
  [ "$target" = windows ] && cmd=("$QM_WINE" "${exe_override:-$windows}")
  (
    cd "$run_dir" || exit 1
    "${envs[@]}" "${cmd[@]}" "$@" >"$run_dir/out" 2>"$run_dir/err" &
    echo $! >"$run_dir/pid"
    wait $!
    echo $? >"$run_dir/rc"
  ) &
  for _ in $(seq 50); do [ -s "$run_dir/pid" ] && break; sleep 0.05; done
  prog_pid=$(cat "$run_dir/pid")
  pids+=("$prog_pid")
}
# The port of the banner's address line once all six lines are out; empty on timeout or exit.
wait_banner() {
  local limit=${1:-60}
  for _ in $(seq $((limit * 10))); do
    if [ "$(wc -l <"$run_dir/out")" -ge 6 ]; then
      sed -n 's|^  Settings & UI    : http://127.0.0.1:\([0-9]*\)$|\1|p' "$run_dir/out"
      return
    fi
    [ -f "$run_dir/rc" ] && return
    sleep 0.1
  done
}
stop_prog() {
  kill "$prog_pid" 2>/dev/null
  for _ in $(seq 100); do [ -f "$run_dir/rc" ] && return; sleep 0.05; done
}
wait_exit() { # seconds: the exit code, or "running"
  for _ in $(seq $(($1 * 10))); do
    [ -f "$run_dir/rc" ] && { cat "$run_dir/rc"; return; }
    sleep 0.1
  done
  echo running
}

H=
api() { # METHOD PATH [curl args...]: the body; the status goes to $work/status
  local m=$1 p=$2; shift 2
  curl -s -m 10 -o "$work/body" -w '%{http_code}' -X "$m" "$@" "http://127.0.0.1:$PORT$p" >"$work/status"
  cat "$work/body"
}
status() { cat "$work/status"; }

banner_for() {
  local rule; rule=$(printf '=%.0s' $(seq 61))
  printf '%s\n' "$rule" \
    "  Quillmark Odia Desktop IME v1.0.15 (Build #15 · Release)" \
    "  Setup Package    : Quillmark_Odia_Setup_v1.0.15.exe" \
    "  Global Hotkey    : Ctrl + Space (Toggle Odia / English)" \
    "  Settings & UI    : http://127.0.0.1:$1" \
    "$rule"
}

in_default_range() { [ -n "$1" ] && [ "$1" -ge 41990 ] && [ "$1" -le 42010 ]; }

run_checks() {
  echo "--- $target"
  # Port values that all mean the default base. Other runs on this machine may hold
  # some of 41990..42010, so the check is: some port of that range, and it answers.
  # Checks on these ports anywhere on this machine (the other program's here, other runs')
  # take turns with these: a port one of them frees could be taken here.
  local lock
  exec {lock}>>"$lock_file"
  flock "$lock"
  for v in -unset "" " 42000" "letters" "70000"; do
    start_prog "$v" --headless
    PORT=$(wait_banner)
    if in_default_range "$PORT"; then
      ok
      api GET /api/state >/dev/null
      expect_eq "QUILLMARK_UI_PORT=[$v] answers" "$(status)" 200
    else
      bad "QUILLMARK_UI_PORT=[$v]: banner port [$PORT] not in 41990..42010 ($(cat "$run_dir/out" "$run_dir/err"))"
    fi
    stop_prog
  done

  # 42000 with 42000 and 42001 taken: 42002, or a later one while another run holds
  # it (the exact rule is checked below on ports chosen now).
  hold_ports 42000 42001
  start_prog 42000 --headless
  PORT=$(wait_banner)
  if [ -n "$PORT" ] && [ "$PORT" -ge 42002 ] && [ "$PORT" -le 42010 ]; then ok; else bad "42000 with two taken: port [$PORT]"; fi
  expect_has "42000 banner line" "$(cat "$run_dir/out")" "  Settings & UI    : http://127.0.0.1:$PORT"
  stop_prog
  release_ports
  flock -u "$lock"
  exec {lock}>&-

  # The same rules on a block of ports chosen now: base, base+1 taken -> base+2;
  # all 21 taken -> silent exit 0, and base+21 is never tried.
  local b; b=$(python3 "$work/free_block.py" 22) || qm_fail "no free port block"
  hold_ports "$b" $((b + 1))
  start_prog "$b" --headless
  PORT=$(wait_banner)
  expect_eq "base $b with two taken" "$PORT" $((b + 2))
  expect_eq "banner text" "$(cat "$run_dir/out")" "$(banner_for $((b + 2)))"
  expect_eq "nothing on standard error" "$(cat "$run_dir/err")" ""
  expect_eq "banner bytes (LF line ends, UTF-8 middle dot)" "$(wc -c <"$run_dir/out")" "$(banner_for $((b + 2)) | wc -c)"

  # The API over this running program.
  local body
  body=$(api GET /api/state)
  expect_eq "state status" "$(status)" 200
  expect_has "state starts with constants" "$body" '{"version":"1.0.15","build_number":"15","build_tag":"v1.0.15 (Build #15 · Release)","exe_filename":"quillmark-odia-v1.0.15.exe","setup_filename":"Quillmark_Odia_Setup_v1.0.15.exe","setup_file_path":"dist\\Quillmark_Odia_Setup_v1.0.15.exe","dictionary_version":"2026.10.1","config":{"enabled":false,"layout":"phonetic","encoding":"unicode","odia_numerals":true},"appearance":{"mode":"dark","color_theme":"charcoal","transparent":false,"opacity_percent":82,"opaque_on_hover":true},"fonts":{"active_font":'
  expect_eq "toggle on" "$(api POST /api/toggle)" '{"enabled":true}'
  expect_eq "toggle off" "$(api POST /api/toggle)" '{"enabled":false}'
  expect_eq "toggle on again" "$(api POST /api/toggle)" '{"enabled":true}'
  expect_has "state follows toggle" "$(api GET /api/state)" '"config":{"enabled":true,'
  expect_eq "config echo" "$(api POST /api/config -H 'Content-Type: application/json' \
    -d '{"enabled":true,"layout":"remington","encoding":"akruti99","odia_numerals":false,"extra":1}')" \
    '{"enabled":true,"layout":"remington","encoding":"akruti99","odia_numerals":false}'
  body=$(api POST /api/config -d '{"enabled":true,"layout":"qwerty","encoding":"unicode","odia_numerals":true}')
  expect_eq "config bad variant status" "$(status)" 400
  expect_has "config bad variant text" "$body" 'unknown variant'
  expect_eq "convert" "$(api POST /api/convert -d '{"input":"ମୁଁ ଆଜି କଣ ଖାଇବି? ଓଡ଼ିଆ ଭାଷା ଓ ସାହିତ୍ୟ","source":"unicode","target":"akruti99"}')" \
    '{"output":"cêñ @ûRò KY LûAaò? IWÿò@û bûhû I iûjòZý","source_encoding":"unicode","target_encoding":"akruti99","input_chars":38,"output_chars":39,"syllables_reordered":10,"unrepresentable_count":0,"unrepresentable":[]}'
  expect_eq "convert: what ShreeLipi cannot show" "$(api POST /api/convert -d '{"input":"ଜାଣେ; abc","source":"unicode","target":"srilipi"}')" \
    '{"output":"fæ{~; abc","source_encoding":"unicode","target_encoding":"srilipi","input_chars":9,"output_chars":9,"syllables_reordered":2,"unrepresentable_count":3,"unrepresentable":[";","a","b"]}'
  body=$(api POST /api/convert -d '{"input":"x","source":"wingdings","target":"unicode"}')
  expect_eq "convert bad source" "$(status)" 400
  expect_has "convert bad source names it" "$body" 'member \"source\"'
  expect_eq "preview" "$(api POST /api/preview-typing -d '{"raw_input":"mun aaji","layout":"phonetic","encoding":"unicode","odia_numerals":true}')" \
    '{"unicode_output":"ମୁଁ ଆଜି","encoded_output":"ମୁଁ ଆଜି"}'
  # Word suggestions: the switches and the personal dictionary over the socket.
  expect_eq "suggestions and learning start on" "$(api GET /api/suggestions)" '{"suggest":true,"learn":true,"best_first":false}'
  expect_eq "suggestions set" "$(api POST /api/suggestions -d '{"suggest":false,"learn":true,"best_first":true}')" \
    '{"suggest":false,"learn":true,"best_first":true}'
  expect_eq "suggestions read back" "$(api GET /api/suggestions)" '{"suggest":false,"learn":true,"best_first":true}'
  api POST /api/suggestions -d '{"suggest":true}' >/dev/null
  expect_eq "suggestions: a partial record is refused" "$(status)" 400
  api POST /api/suggestions -H 'Origin: http://example.com' -d '{"suggest":false,"learn":false,"best_first":false}' >/dev/null
  expect_eq "suggestions: another origin is refused" "$(status)" 403
  expect_eq "dictionary import" "$(printf 'bhasa\tଭାଷା\r\nodia\tଓଡ଼ିଆ\nbad line\n' | api POST /api/dictionary/import --data-binary @-)" \
    '{"added":2,"already_there":0,"skipped":1,"first_skipped_line":3}'
  expect_eq "dictionary add" "$(api POST /api/dictionary/add -d '{"roman":"pain","odia":"ପାଇଁ"}')" '{"result":"added"}'
  expect_eq "dictionary search" "$(api GET '/api/dictionary?q=od')" '{"count":3,"words":[{"roman":"odia","odia":"ଓଡ଼ିଆ"}]}'
  expect_eq "dictionary remove" "$(api POST /api/dictionary/remove -d '{"roman":"bhasa","odia":"ଭାଷା"}')" '{"removed":true}'
  expect_eq "dictionary export" "$(api GET /api/dictionary/export | od -An -c | tr -s ' ')" \
    "$(printf 'odia\tଓଡ଼ିଆ\npain\tପାଇଁ\n' | od -An -c | tr -s ' ')"
  if [ "$target" = native ]; then
    expect_eq "switches saved in APPDATA" "$(cat "$run_dir/data/Quillmark/suggestions.json" 2>/dev/null)" \
      '{"suggest":false,"learn":true,"best_first":true}'
    # The saver writes on its own thread, shortly after each change.
    local saved want; want=$(printf 'odia\tଓଡ଼ିଆ\npain\tପାଇଁ\n' | od -An -c | tr -s ' ')
    for _ in $(seq 50); do
      saved=$(od -An -c "$run_dir/data/Quillmark/personal_dictionary.txt" 2>/dev/null | tr -s ' ')
      [ "$saved" = "$want" ] && break
      sleep 0.1
    done
    expect_eq "dictionary saved in APPDATA" "$saved" "$want"
  fi
  expect_eq "window move" "$(api POST /api/window/move -d '{"dx":5}')" '{"ok":false}'
  api POST /api/fonts/select -d '{}' >/dev/null
  expect_eq "fonts select {}" "$(status)" 200
  body=$(api POST /api/appearance -d '{"mode":"light","color_theme":"ocean","transparent":true}')
  expect_eq "appearance" "$body" '{"mode":"light","color_theme":"ocean","transparent":true,"opacity_percent":82,"opaque_on_hover":true}'
  if [ "$target" = native ]; then
    expect_eq "appearance file in APPDATA" "$(cat "$run_dir/data/Quillmark/ui_appearance.json" 2>/dev/null)" \
      "$(printf '{\n  "mode": "light",\n  "color_theme": "ocean",\n  "transparent": true,\n  "opacity_percent": 82,\n  "opaque_on_hover": true\n}')"
  fi
  expect_eq "404 for a query" "$(api GET '/api/state?x=1')" '{"error":"Not found"}'
  expect_eq "404 status" "$(status)" 404
  local hdr
  hdr=$(curl -s -m 10 -D - -o /dev/null -X OPTIONS "http://127.0.0.1:$PORT/anything" | tr -d '\r')
  expect_has "OPTIONS headers" "$hdr" $'HTTP/1.1 200 OK\nContent-Type: application/json; charset=utf-8\nAccess-Control-Allow-Origin: *\nAccess-Control-Allow-Methods: GET, POST, OPTIONS\nAccess-Control-Allow-Headers: Content-Type\n'
  hdr=$(curl -s -m 10 -D - -o "$work/page" "http://127.0.0.1:$PORT/" | tr -d '\r')
  expect_has "page content type" "$hdr" $'HTTP/1.1 200 OK\nContent-Type: text/html; charset=utf-8\n'
  case "$hdr" in *Access-Control*) bad "page carries cross-origin headers" ;; *) ok ;; esac
  expect_eq "page bytes" "$(cmp -s "$work/page" "$root/build/native/generated/index.html" && echo same)" same

  # Callers that are not this service's own.
  body=$(api POST /api/toggle -H 'Origin: http://evil.example')
  expect_eq "foreign origin refused" "$(status) $body" '403 {"error":"Forbidden"}'
  body=$(api POST /api/toggle -H "Host: rebound.example:$PORT")
  expect_eq "foreign host refused" "$(status) $body" '403 {"error":"Forbidden"}'
  expect_has "refused calls changed nothing" "$(api GET /api/state)" '"config":{"enabled":true,'
  expect_eq "own origin served" "$(api POST /api/preview-typing -H "Origin: http://127.0.0.1:$PORT" \
    -d '{"raw_input":"","layout":"phonetic","encoding":"unicode","odia_numerals":true}')" '{"unicode_output":"","encoded_output":""}'
  # "null": a sandboxed frame on any page, or a page opened from a file.
  body=$(api POST /api/toggle -H 'Origin: null')
  expect_eq "null origin refused" "$(status) $body" '403 {"error":"Forbidden"}'
  body=$(api GET /api/state -H 'Origin: null')
  expect_eq "null origin cannot read the state" "$(status) $body" '403 {"error":"Forbidden"}'
  expect_has "null origin changed nothing" "$(api GET /api/state)" '"config":{"enabled":true,'

  # Limits and malformed requests.
  head -c $((5 * 1024 * 1024)) /dev/zero | tr '\0' 'a' >"$work/big"
  body=$(api POST /api/convert --data-binary @"$work/big")
  expect_eq "body over the cap" "$(status)" 413
  expect_has "body over the cap text" "$body" '{"error":'
  # Word documents have a cap of their own; the reply is the converted file.
  body=$(api POST '/api/convert-document?from=akruti99&to=unicode' --data-binary @"$work/big")
  expect_eq "document route takes 5 MiB" "$(status)" 400
  expect_has "document route reads the body" "$body" 'not a Word document'
  head -c $((65 * 1024 * 1024)) /dev/zero >"$work/huge"
  api POST '/api/convert-document?from=akruti99&to=unicode' --data-binary @"$work/huge" >/dev/null
  expect_eq "document over its cap" "$(status)" 413
  rm -f "$work/huge"
  if [ ! -f "$work/docx/pydocx_akruti.docx" ]; then
    mkdir -p "$work/docx"
    /usr/bin/python3 "$root/tests/e2e/docx/make_fixtures.py" "$root/build/native/cli/quillmark-cli" "$work/docx"
    "$root/build/native/cli/quillmark-cli" convert --from akruti99 --to unicode "$work/docx/pydocx_akruti.docx" \
      -o "$work/docx/want.docx" 2>/dev/null
  fi
  hdr=$(curl -s -m 30 -D - -o "$work/got.docx" --data-binary @"$work/docx/pydocx_akruti.docx" \
    "http://127.0.0.1:$PORT/api/convert-document?from=akruti99&to=unicode" | tr -d '\r')
  expect_has "document reply" "$hdr" $'HTTP/1.1 200 OK\nContent-Type: application/vnd.openxmlformats-officedocument.wordprocessingml.document\n'
  expect_has "document report" "$hdr" 'X-Quillmark-Report: {"runs_converted":14,'
  expect_eq "document bytes as the CLI writes them" "$(cmp -s "$work/got.docx" "$work/docx/want.docx" && echo same)" same
  expect_eq "malformed request" "$(python3 "$work/raw.py" "$PORT" 'GARBAGE\r\n\r\n' | tr '\n' ' ')" "HTTP/1.1 400 Bad Request closed "
  expect_eq "still serving" "$(api POST /api/window/drag)" '{"ok":false}'

  # Stalled clients do not hold the others up.
  python3 "$work/stall.py" "$PORT" 8 >"$work/stall.out" &
  local stall_pid=$!
  pids+=("$stall_pid")
  for _ in $(seq 50); do grep -q ready "$work/stall.out" 2>/dev/null && break; sleep 0.1; done
  local t0 t1
  t0=$(date +%s%N)
  for _ in 1 2 3; do api GET /api/fonts >/dev/null; done
  t1=$(date +%s%N)
  expect_eq "served beside stalled clients" "$(status)" 200
  [ $(((t1 - t0) / 1000000)) -lt 5000 ] && ok || bad "requests beside stalled clients took $(((t1 - t0) / 1000000)) ms"
  kill "$stall_pid" 2>/dev/null; wait "$stall_pid" 2>/dev/null
  expect_has "stalled request never ran" "$(api GET /api/state)" '"config":{"enabled":true,'

  # Connections that send nothing, far beyond the connection cap, and a slow-byte
  # flood reconnecting as it is cut off: every health check beside them is answered.
  python3 "$work/flood.py" "$PORT" 25 1000 100 >"$work/flood.out" &
  local flood_pid=$!
  pids+=("$flood_pid")
  for _ in $(seq 100); do grep -q ready "$work/flood.out" 2>/dev/null && break; sleep 0.1; done
  # The burst of a thousand connections queues ahead of any newcomer in the system's
  # accept backlog; under Wine on a loaded machine draining it takes seconds. From then on
  # every check must be answered.
  local absorbed=no n
  for n in $(seq 30); do
    api GET /api/state >/dev/null
    [ "$(status)" = 200 ] && { absorbed=yes; break; }
  done
  expect_eq "served once the burst of connections is taken in" "$absorbed" yes
  local checks_failed=0
  for n in $(seq 20); do
    api GET /api/state >/dev/null
    [ "$(status)" = 200 ] || checks_failed=$((checks_failed + 1))
    sleep 0.5  # health checks spread over the flood
  done
  wait "$flood_pid" 2>/dev/null
  expect_eq "health checks failed beside the flood (of 20)" "$checks_failed" 0
  expect_has "the flood was cut off and came back" "$(cat "$work/flood.out")" "reopened "
  expect_eq "served after the flood" "$(api POST /api/window/drag)" '{"ok":false}'
  stop_prog
  release_ports

  # Texts longer than any real name and deep nesting: refused at once.
  b=$(python3 "$work/free_block.py" 21) || qm_fail "no free port block"
  # The appearance file (natively: Wine keeps its own APPDATA): a save that fails is a
  # 500 with the reason, the change still holds in memory; leftovers of killed saves
  # go with the next save.
  [ "$target" = native ] && prep='mkdir -p "$1/Quillmark/ui_appearance.json"'
  prep=${prep:-} start_prog "$b" --headless
  prep=
  PORT=$(wait_banner)
  body=$(api POST /api/appearance -d "{\"mode\":\"$(head -c 100000 /dev/zero | tr '\0' m)\",\"color_theme\":\"ocean\",\"transparent\":true}")
  expect_eq "long mode refused" "$(status)" 400
  expect_has "long mode refused names it" "$body" '{"error":"member \"mode\": text of 100000 bytes, longer than 32"}'
  body=$(api POST /api/fonts/select -d "{\"font_name\":\"$(head -c 1000 /dev/zero | tr '\0' f)\"}")
  expect_eq "long font name refused" "$(status) $body" '400 {"error":"member \"font_name\": text of 1000 bytes, longer than 128"}'
  body=$(api POST /api/config --data-binary @<(head -c 4000000 /dev/zero | tr '\0' '['))
  expect_eq "deep nesting refused" "$(status) $body" '400 {"error":"nesting deeper than 8 levels"}'
  if [ "$target" = native ]; then
    body=$(api POST /api/appearance -d '{"mode":"light","color_theme":"royal","transparent":true,"opacity_percent":33}')
    expect_eq "failed save status" "$(status)" 500
    expect_has "failed save names the reason" "$body" '{"error":"the appearance was not saved: cannot replace '
    expect_has "failed save kept in memory" "$(api GET /api/state)" '"appearance":{"mode":"light","color_theme":"royal","transparent":true,"opacity_percent":33,'
    rmdir "$run_dir/data/Quillmark/ui_appearance.json"
    for k in 1 2 3; do printf '{"mo' >"$run_dir/data/Quillmark/ui_appearance.json.tmp.$((7000 + k)).0"; done
    body=$(api POST /api/appearance -d '{"mode":"dark","color_theme":"ocean","transparent":false}')
    expect_eq "save after the failure" "$(status)" 200
    expect_eq "leftovers removed by the save" "$(ls "$run_dir/data/Quillmark")" "ui_appearance.json"
  fi
  stop_prog

  if [ "$target" = native ]; then
    # A FIFO, or a huge file, in the place of the appearance file: the defaults, at once.
    for kind in fifo huge; do
      b=$(python3 "$work/free_block.py" 21) || qm_fail "no free port block"
      if [ $kind = fifo ]; then
        prep='mkdir -p "$1/Quillmark" && mkfifo "$1/Quillmark/ui_appearance.json"' start_prog "$b" --headless
      else
        prep='mkdir -p "$1/Quillmark" && truncate -s 1G "$1/Quillmark/ui_appearance.json"' start_prog "$b" --headless
      fi
      PORT=$(wait_banner 20)
      expect_eq "$kind settings file: serves" "$PORT" "$b"
      expect_has "$kind settings file: defaults" "$(api GET /api/state)" '"appearance":{"mode":"dark","color_theme":"charcoal","transparent":false,"opacity_percent":82,"opaque_on_hover":true}'
      stop_prog
    done
  fi

  # "--headless" matching: every form starts and serves (no bar exists in this build
  # to tell the interactive runs apart).
  for args in "--headless --headless" "first --headless" "--Headless" "-headless" ""; do
    b=$(python3 "$work/free_block.py" 21) || qm_fail "no free port block"
    # shellcheck disable=SC2086
    start_prog "$b" $args
    PORT=$(wait_banner)
    expect_eq "args [$args] serve" "$PORT" "$b"
    stop_prog
  done

  # Everything taken: silent exit 0, nothing printed, base+21 left alone.
  b=$(python3 "$work/free_block.py" 22) || qm_fail "no free port block"
  hold_ports $(seq "$b" $((b + 20)))
  start_prog "$b" --headless
  expect_eq "all taken: exit code" "$(wait_exit 60)" 0
  expect_eq "all taken: no output" "$(cat "$run_dir/out" "$run_dir/err")" ""
  python3 "$work/is_free.py" $((b + 21)) && ok || bad "port base+21 was bound"
  stop_prog
  release_ports

  if [ "$target" = windows ]; then
    # Versioned copies: one beside the program (an existing one is left alone) and the
    # setup copy in the "dist" folder on the prefix's C: drive, where the build tree's
    # folder C:\Quillmark exists.
    mkdir -p "$WINEPREFIX/drive_c/Quillmark"
    local bin=$work/bin
    mkdir -p "$bin"
    cp "$windows" "$bin/quillmark.exe"
    printf 'an earlier copy' >"$bin/quillmark-odia-v1.0.15.exe"
    local setup=$WINEPREFIX/drive_c/Quillmark/dist/Quillmark_Odia_Setup_v1.0.15.exe
    local had_setup=0
    [ -e "$setup" ] && had_setup=1
    b=$(python3 "$work/free_block.py" 21) || qm_fail "no free port block"
    exe_override=$bin/quillmark.exe start_prog "$b" --headless
    PORT=$(wait_banner)
    expect_eq "copied program serves" "$PORT" "$b"
    local copied=no
    for _ in $(seq 100); do
      if [ "$had_setup" = 1 ] && [ -e "$setup" ] || cmp -s "$setup" "$bin/quillmark.exe"; then copied=yes; break; fi
      sleep 0.2
    done
    expect_eq "setup copy made" "$copied" yes
    expect_eq "existing copy left alone" "$(cat "$bin/quillmark-odia-v1.0.15.exe")" "an earlier copy"
    expect_eq "state still reports the relative setup path" \
      "$(api GET /api/state | sed -n 's/.*"setup_file_path":"\([^"]*\)".*/\1/p')" 'dist\\Quillmark_Odia_Setup_v1.0.15.exe'
    stop_prog

    # On a user's machine, without C:\Quillmark, no folder is made there.
    rm -rf "$WINEPREFIX/drive_c/Quillmark"
    local bin2=$work/bin2
    mkdir -p "$bin2"
    cp "$windows" "$bin2/quillmark.exe"
    b=$(python3 "$work/free_block.py" 21) || qm_fail "no free port block"
    exe_override=$bin2/quillmark.exe start_prog "$b" --headless
    PORT=$(wait_banner)
    for _ in $(seq 100); do
      [ -e "$bin2/quillmark-odia-v1.0.15.exe" ] && break
      sleep 0.2
    done
    sleep 1  # nothing to wait for: room for a wrong C:\Quillmark to show
    expect_eq "copy beside the program made" "$([ -e "$bin2/quillmark-odia-v1.0.15.exe" ] && echo yes)" yes
    expect_eq "no C:\\Quillmark made" "$([ -e "$WINEPREFIX/drive_c/Quillmark" ] && echo made || echo absent)" absent
    stop_prog
  fi
}

# The two programs go through the checks side by side, each with a scratch folder of its
# own (the Python helpers copied in); the output of each is printed whole.
lock_file=/tmp/qm-e2e-default-ports.lock
run_target() {
  target=$1
  work=$work/$target
  mkdir -p "$work" && cp "$work"/../*.py "$work"/
  trap 'for p in "${pids[@]}" $holder_pid; do kill "$p" 2>/dev/null; done' EXIT
  run_checks
  echo "$checks $failures" >"$work/count"
}
for t in native windows; do run_target "$t" >"$work/$t.log" 2>&1 & pids+=($!); done
wait "${pids[@]}"
for t in native windows; do
  cat "$work/$t.log"
  read -r c f 2>/dev/null <"$work/$t/count" || { c=0 f=1; echo "FAIL [$t] the checks did not finish" >&2; }
  checks=$((checks + c)) failures=$((failures + f))
done
pids=()

echo "api_test: $checks checks, $failures failed"
[ "$failures" -eq 0 ]
