#!/usr/bin/env bash
# Installs what is needed, builds every build and runs every test: native unit tests (also
# with ASan + UBSan and with TSan), the fuzz targets, the same unit tests under Wine, the
# end-to-end tests under Xvfb and Wine, the browser tests.
# On a machine with the cores (QM_CI_PARALLEL=1; the default from 6 cores up) the builds
# run side by side, then the native suites side by side, then the Wine suites; each
# step's output is printed whole when its group ends. Otherwise one step after another.
set -uo pipefail
cd "$(dirname "$0")/.."
run_start=$SECONDS
cores=$(nproc)
parallel=${QM_CI_PARALLEL:-$([ "$cores" -ge 6 ] && echo 1 || echo 0)}

step_install=$SECONDS
scripts/install-deps.sh || exit 1
echo "=== install: $((SECONDS - step_install)) s"

passed=0  # the builds are not suites
failed=0
failures=()
logs=$(mktemp -d /tmp/qm-ci.XXXXXX)
trap 'rm -rf "$logs"' EXIT

count() {  # count NAME RC
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); else
    failed=$((failed + 1))
    failures+=("$1")
  fi
}

# Steps of a group: in parallel mode they start together and are reported in order when
# all have ended; otherwise each runs at once with its output as it comes.
group_names=()
group_pids=()
group_ids=()
group_n=0
step() {
  local name=$1; shift
  if [ "$parallel" = 1 ]; then
    local i=$group_n
    group_n=$((group_n + 1))
    group_names+=("$name")
    group_ids+=("$i")
    (
      start=$SECONDS
      "$@" >"$logs/$i.log" 2>&1
      rc=$?
      echo "$((SECONDS - start))" >"$logs/$i.time"
      exit "$rc"
    ) &
    group_pids+=($!)
  else
    echo "=== $name"
    local start=$SECONDS rc
    "$@"
    rc=$?
    echo "=== $name: $((SECONDS - start)) s"
    count "$name" "$rc"
  fi
}
# Ends a group; fails when one of its steps failed.
end_group() {
  local i rc group_failed=0
  for i in "${!group_pids[@]}"; do
    wait "${group_pids[$i]}"
    rc=$?
    local id=${group_ids[$i]}
    echo "=== ${group_names[$i]}"
    cat "$logs/$id.log"
    echo "=== ${group_names[$i]}: $(cat "$logs/$id.time" 2>/dev/null || echo '?') s"
    count "${group_names[$i]}" "$rc"
    [ "$rc" -eq 0 ] || group_failed=1
  done
  group_names=()
  group_pids=()
  group_ids=()
  [ "$group_failed" -eq 0 ]
}
summary() {
  if [ ${#failures[@]} -gt 0 ]; then
    printf 'FAILED: %s\n' "${failures[@]}"
  fi
  echo "suites: $passed passed, $failed failed"
  echo "=== total: $((SECONDS - run_start)) s"
}

# The builds. Side by side, each gets a share of the cores.
jobs=$cores
[ "$parallel" = 1 ] && jobs=$((cores / 2 + 1))
build() {
  local preset=$1
  local extra=()
  [ "$preset" = native ] || [ "$preset" = windows ] && extra+=(-DQM_WERROR=ON)
  cmake --preset "$preset" "${extra[@]}" >/dev/null && cmake --build --preset "$preset" -j "$jobs"
}
builds_failed=0
# Each sanitizer build makes only the programs it runs; one clang build serves the ASan +
# UBSan tests and the fuzz targets.
for preset in native windows asan tsan; do
  step "build: $preset" build "$preset"
  [ "$parallel" = 1 ] || [ "${failures[*]}" = "" ] || builds_failed=1
done
if [ "$parallel" = 1 ]; then end_group || builds_failed=1; fi
if [ "$builds_failed" -ne 0 ]; then
  summary
  exit 1
fi
passed=0  # the builds are not suites

# The native suites.
step "native unit tests" ctest --test-dir build/native --output-on-failure -V
step "native unit tests with ASan and UBSan" ctest --preset asan -j 3
# Each fuzz target for a bounded time from its seeds and regression cases.
step "fuzz targets, 20 s each" env QM_FUZZ_NO_BUILD=1 scripts/fuzz.sh 20
# ThreadSanitizer for what runs on more than one thread: the hook controller, the font
# jobs, the HTTP server (hook and desktop tests, all quick) and concurrent conversions.
step "threaded tests with TSan" env TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" bash -c \
  'build/tsan/tests/hook_tests && build/tsan/tests/desktop_tests &&
   build/tsan/tests/core_threaded_tests --gtest_filter="Batch.Concurrent*:SplitConversion.ManyPieces*:OrderedPipeline.*"'
if [ -f tests/browser/package.json ]; then
  step "browser tests" bash -c "cd tests/browser && npm test"
fi
[ "$parallel" = 1 ] && end_group

# The Wine suites, alone: their windows and timing must not compete with the builds. The
# Windows unit tests and the end-to-end scripts run side by side, each in its own copy of
# one booted Wine prefix and under its own Xvfb display (QM_E2E_JOBS at a time).
e2e_results=$logs/e2e-results
: >"$e2e_results"
e2e_start=$SECONDS
bash tests/e2e/run.sh --wine-unit --results "$e2e_results"
e2e_rc=$?
while read -r result name; do
  if [ "$result" = pass ]; then count "$name" 0; else count "$name" 1; fi
done <"$e2e_results"
if [ "$e2e_rc" -ne 0 ] && ! grep -q '^fail ' "$e2e_results"; then
  count "end to end: the runner" 1
fi
echo "=== windows unit tests and end to end, side by side: $((SECONDS - e2e_start)) s"

summary
[ "$failed" -eq 0 ]
