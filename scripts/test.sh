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

# The native tests again with the sanitizers; each build makes only the programs it runs.
sanitized() {
  local preset=$1; shift
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$(nproc)" && "$@"
}
# One clang build serves the ASan + UBSan tests and the fuzz targets.
step "native unit tests with ASan and UBSan" sanitized asan ctest --preset asan
# Each fuzz target for a bounded time from its seeds and regression cases.
step "fuzz targets, 20 s each" env QM_FUZZ_NO_BUILD=1 scripts/fuzz.sh 20
# ThreadSanitizer for what runs on more than one thread: the hook controller, the font
# jobs, the HTTP server (hook and desktop tests, all quick) and concurrent conversions.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
step "threaded tests with TSan" sanitized tsan bash -c \
  'build/tsan/tests/hook_tests && build/tsan/tests/desktop_tests &&
   build/tsan/tests/core_threaded_tests --gtest_filter="Batch.Concurrent*:SplitConversion.ManyPieces*"'

# A fresh Wine prefix for this run, removed at the end.
export WINEPREFIX=$(mktemp -d /tmp/quillmark-wine.XXXXXX)
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1; rm -rf "$WINEPREFIX"' EXIT
# Under a private Xvfb display: the window tests create real windows.
step "windows unit tests (Wine)" xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
  ctest --test-dir build/windows --output-on-failure -V

for t in tests/e2e/*_test.sh; do
  [ -e "$t" ] || continue
  step "end to end: $(basename "$t")" bash "$t" "$root"
done

if [ -f tests/browser/package.json ]; then
  step "browser tests" bash -c "cd tests/browser && npm test"
fi

if [ ${#failures[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failures[@]}"
fi
echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
