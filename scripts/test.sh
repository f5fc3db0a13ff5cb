#!/usr/bin/env bash
# Installs what is needed, builds both builds and runs every test: native unit tests,
# the same tests under Wine, the end-to-end tests under Xvfb and Wine, the browser tests.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh || exit 1
QM_WERROR=ON scripts/build.sh all || exit 1

passed=0
failed=0
failures=()
step() {
  local name=$1; shift
  echo "=== $name"
  local start=$SECONDS
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("$name")
  fi
  echo "=== $name: $((SECONDS - start)) s"
}

step "native unit tests" ctest --test-dir build/native --output-on-failure -V

# The native tests again with the sanitizers; each build makes only the test programs it runs.
sanitized() {
  local preset=$1; shift
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$(nproc)" && "$@"
}
step "native unit tests with ASan and UBSan" sanitized asan ctest --preset asan
# ThreadSanitizer for what runs on more than one thread: the hook controller, the font
# jobs, the HTTP server (hook and desktop tests, all quick) and concurrent conversions.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
step "threaded tests with TSan" sanitized tsan bash -c \
  'build/tsan/tests/hook_tests && build/tsan/tests/desktop_tests &&
   build/tsan/tests/core_tests --gtest_filter="Batch.Concurrent*:SplitConversion.ManyPieces*"'
# Each fuzz target for a bounded time from its seeds and regression cases.
step "fuzz targets, 20 s each" scripts/fuzz.sh 20

# The Windows unit tests and the end-to-end scripts side by side, each in its own copy of
# one booted Wine prefix and under its own Xvfb display (QM_E2E_JOBS at a time).
e2e_results=$(mktemp /tmp/qm-e2e-results.XXXXXX)
e2e_start=$SECONDS
bash tests/e2e/run.sh --wine-unit --results "$e2e_results"
e2e_rc=$?
while read -r result name; do
  if [ "$result" = pass ]; then passed=$((passed + 1)); else
    failed=$((failed + 1))
    failures+=("$name")
  fi
done <"$e2e_results"
if [ "$e2e_rc" -ne 0 ] && ! grep -q '^fail ' "$e2e_results"; then
  failed=$((failed + 1))
  failures+=("end to end: the runner")
fi
rm -f "$e2e_results"
echo "=== windows unit tests and end to end, side by side: $((SECONDS - e2e_start)) s"

if [ -f tests/browser/package.json ]; then
  step "browser tests" bash -c "cd tests/browser && npm test"
fi

if [ ${#failures[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failures[@]}"
fi
echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
