#!/usr/bin/env bash
# Load on the route the settings page polls: wrk against the headless native program on a
# free loopback port, bounded in time, then a check that the reply is still the one served
# before the load. Not part of the test run.
# Usage: scripts/load-state.sh [SECONDS=10] [CONNECTIONS=64] [THREADS=4] [PROGRAM]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/headless.sh
seconds=${1:-10}
connections=${2:-64}
threads=${3:-4}
program=${4:-build/native/desktop/quillmark}
[ -x "$program" ] || { echo "no program at $program: build the native preset first" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is missing: scripts/install-deps.sh installs it" >&2; exit 1; }
case "$seconds$connections$threads" in *[!0-9]*) echo "usage: $0 [SECONDS] [CONNECTIONS] [THREADS] [PROGRAM]" >&2; exit 2;; esac

work=$(mktemp -d /tmp/qm-load.XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The program ends by itself shortly after the load would have.
qm_start_headless "$program" "$work" $((seconds + 60))
url=http://127.0.0.1:$port/api/state
# The first reply waits for the font scan.
curl -sf -m 60 -o "$work/before" "$url" || { echo "no reply from $url" >&2; exit 1; }
echo "GET /api/state on port $port: $(wc -c <"$work/before") bytes, $(grep -o '"name":' "$work/before" | wc -l) font entries"

timeout $((seconds + 30)) wrk -t"$threads" -c"$connections" -d"${seconds}s" --timeout 5s --latency "$url"

curl -sf -m 10 -o "$work/after" "$url"
if cmp -s "$work/before" "$work/after"; then
  echo "reply after the load: byte-identical"
else
  echo "reply after the load differs" >&2
  exit 1
fi
