# Sourced by the load scripts: the headless native program on a free loopback port.
# qm_start_headless PROGRAM WORK SECONDS: starts PROGRAM --headless with its data in
# WORK/data and its output in WORK/out and WORK/err, ending by itself after SECONDS;
# sets pid, and port once the banner names the port bound. Exits on failure.
qm_free_loopback_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

qm_start_headless() {
  local program=$1 work=$2 seconds=$3 base
  base=$(qm_free_loopback_port)
  mkdir -p "$work/data"
  : >"$work/out"
  APPDATA=$work/data HOME=$work/data QUILLMARK_UI_PORT=$base \
    timeout "$seconds" "$program" --headless >"$work/out" 2>"$work/err" &
  pid=$!
  # The banner names the port actually bound (the first free one from the base).
  port=
  for _ in $(seq 300); do
    port=$(sed -n 's|^  Settings & UI    : http://127.0.0.1:\([0-9]*\)$|\1|p' "$work/out")
    [ -n "$port" ] && return 0
    kill -0 "$pid" 2>/dev/null || { echo "the program ended: $(cat "$work/err")" >&2; exit 1; }
    sleep 0.1
  done
  echo "no banner after 30 s" >&2
  exit 1
}
