#!/usr/bin/env bash
# Runs the libFuzzer targets: scripts/fuzz.sh [SECONDS] [TARGET...]
# Each target starts from its seeds (and regression cases) in fuzz/corpus/<target>/ and
# runs for SECONDS (default 20) in a scratch corpus, so the repository's stays small.
# A crash leaves its input in build/asan/fuzz-artifacts/<target>/; copy it into the target's
# corpus folder as regression-<what>, so that every later run replays it first.
# Builds the fuzz targets (asan preset) first unless QM_FUZZ_NO_BUILD=1. QM_FUZZ_JOBS
# targets run at once (default: one a core); each still has SECONDS of its own core.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
all=(fuzz_utf8 fuzz_convert fuzz_phonetic fuzz_session fuzz_json_reader fuzz_router fuzz_docx)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

if [ "${QM_FUZZ_NO_BUILD:-0}" != 1 ]; then
  cmake --preset asan >/dev/null || exit 1
  cmake --build --preset fuzz -j "${QM_JOBS:-$(nproc)}" || exit 1
fi

# One target, its report on stdout; fails when the target found a fault.
fuzz_one() {
  local t=$1
  local bin=build/asan/fuzz/$t
  [ -x "$bin" ] || { echo "no fuzz target $bin"; return 1; }
  local work=build/asan/fuzz-work/$t
  local artifacts=build/asan/fuzz-artifacts/$t
  local log=build/asan/fuzz-$t.log
  rm -rf "$work"
  mkdir -p "$work" "$artifacts"
  local opts=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$artifacts/")
  local dict=fuzz/${t#fuzz_}.dict
  [ -f "$dict" ] && opts+=(-dict="$dict")
  echo "=== $t: ${seconds}s"
  # The scratch corpus comes first: new inputs go there, the seeds are only read.
  if ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer ASAN_OPTIONS=detect_leaks=1 \
      "$bin" "${opts[@]}" "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|#[0-9]+ +DONE)' "$log" | tr '\n' ' '
    echo
  else
    echo "FAILED: $t (log $log; inputs in $artifacts/)"
    grep -E -A30 '^==[0-9]+==ERROR|property failed|deadly signal|timeout after' "$log" | head -60
    return 1
  fi
}

jobs_max=${QM_FUZZ_JOBS:-$(nproc)}
[ "$jobs_max" -ge 1 ] 2>/dev/null || jobs_max=1
reports=$(mktemp -d /tmp/qm-fuzz.XXXXXX)
trap 'rm -rf "$reports"' EXIT
# Side by side, the reports kept apart and printed in the targets' order.
pids=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n; done
  fuzz_one "$t" >"$reports/$t" 2>&1 &
  pids+=($!)
done
failed=()
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || failed+=("${targets[$i]}")
  cat "$reports/${targets[$i]}"
done

echo "fuzz targets: $((${#targets[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
