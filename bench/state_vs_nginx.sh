#!/usr/bin/env bash
# GET /api/state from the headless native program against nginx serving the same bytes
# as a static file, one after the other in the same run, with wrk on loopback, bounded
# in time. nginx gets as many worker processes as the program has serving threads.
# Prints both rates and their ratio. Not part of the test run.
# Usage: bench/state_vs_nginx.sh [SECONDS=8] [CONNECTIONS=64] [WRK_THREADS=4] [PROGRAM]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/headless.sh
seconds=${1:-8}
connections=${2:-64}
threads=${3:-4}
program=${4:-build/native/desktop/quillmark}
[ -x "$program" ] || { echo "no program at $program: build the native preset first" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is missing: scripts/install-deps.sh installs it" >&2; exit 1; }
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || { echo "nginx is missing: scripts/install-deps.sh installs it" >&2; exit 1; }
case "$seconds$connections$threads" in *[!0-9]*) echo "usage: $0 [SECONDS] [CONNECTIONS] [WRK_THREADS] [PROGRAM]" >&2; exit 2;; esac

work=$(mktemp -d /tmp/qm-state-nginx.XXXXXX)
pid=
nginx_pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

qm_start_headless "$program" "$work" $((2 * seconds + 90))
url=http://127.0.0.1:$port/api/state
mkdir -p "$work/www"
# The first reply waits for the font scan.
curl -sf -m 60 -o "$work/www/state.json" "$url" || { echo "no reply from $url" >&2; exit 1; }
serving=$(python3 -c 'import os; print(min(max(os.cpu_count() // 2, 1), 4))')

nginx_port=$(qm_free_loopback_port)
mkdir -p "$work/nginx/logs"
# nginx's workers may run as another user: they need to reach the file.
chmod o+x "$work"
chmod -R o+rX "$work/www"
cat >"$work/nginx/nginx.conf" <<EOF
daemon off;
master_process on;
worker_processes $serving;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  types { application/json json; }
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
  }
}
EOF
timeout $((2 * seconds + 90)) "$nginx" -p "$work/nginx" -c "$work/nginx/nginx.conf" 2>"$work/nginx/err" &
nginx_pid=$!
for _ in $(seq 100); do
  curl -sf -m 2 -o /dev/null "http://127.0.0.1:$nginx_port/state.json" && break
  sleep 0.1
done
cmp -s "$work/www/state.json" <(curl -sf -m 5 "http://127.0.0.1:$nginx_port/state.json") ||
  { echo "nginx does not serve the same bytes: $(cat "$work/nginx/err")" >&2; exit 1; }

rate() {  # rate URL -> requests per second (wrk's summary on stderr)
  timeout $((seconds + 30)) wrk -t"$threads" -c"$connections" -d"${seconds}s" --timeout 5s --latency "$1" >"$work/wrk" 2>&1
  grep -E 'Requests/sec|99%' "$work/wrk" | sed 's/^/    /' >&2
  sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' "$work/wrk"
}
echo "GET /api/state: $(wc -c <"$work/www/state.json") bytes; $serving serving threads, nginx $serving workers; wrk -t$threads -c$connections ${seconds}s"
echo "  quillmark:" >&2
ours=$(rate "$url")
echo "  nginx:" >&2
theirs=$(rate "http://127.0.0.1:$nginx_port/state.json")
python3 -c "print(f'quillmark {float(\"$ours\"):.0f}/s, nginx {float(\"$theirs\"):.0f}/s: {float(\"$ours\")/float(\"$theirs\"):.2f} of nginx')"
cmp -s "$work/www/state.json" <(curl -sf -m 10 "$url") || { echo "the reply changed under load" >&2; exit 1; }
