#!/usr/bin/env bash
# Runs end-to-end scripts side by side: one clean Wine prefix is booted once, and every
# script (and the Windows unit tests, with --wine-unit) starts from its own copy of it,
# with its own Xvfb display, loopback ports and scratch folders, so none waits on another.
# Each script's output is printed whole when it ends, between "=== <name>" and
# "=== <name>: N s" lines; the failed ones are listed at the end.
# Usage: tests/e2e/run.sh [--wine-unit] [--results FILE] [--repeat N] [script...]
# (default: every tests/e2e/*_test.sh). QM_E2E_JOBS sets how many run at once (default:
# half the cores, at least one). FILE gets one "pass|fail <name>" line per job. --repeat
# runs each script N times side by side, to shake out races; those runs keep their
# screenshots apart, in folders removed at the end.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/e2e/lib.sh"

wine_unit=0
results=
repeat=1
scripts=()
while [ $# -gt 0 ]; do
  case $1 in
    --wine-unit) wine_unit=1 ;;
    --results) results=$2; shift ;;
    --repeat) repeat=$2; shift ;;
    *) scripts+=("$1") ;;
  esac
  shift
done
if [ ${#scripts[@]} -eq 0 ]; then
  # The longest first, so the short ones fill in beside them rather than after them.
  for name in settings_window api typing_focus bar fonts installer exit dpi hook; do
    [ -f "$root/tests/e2e/${name}_test.sh" ] && scripts+=("$root/tests/e2e/${name}_test.sh")
  done
  for t in "$root"/tests/e2e/*_test.sh; do
    [[ " ${scripts[*]} " == *" $t "* ]] || scripts+=("$t")
  done
fi
jobs_max=${QM_E2E_JOBS:-$(( $(nproc) / 2 ))}
[ "$jobs_max" -ge 1 ] 2>/dev/null || jobs_max=1

run_dir=$(mktemp -d /tmp/qm-e2e-run.XXXXXX)
running=()
# A stopped run ends what it started: each job is a process group of its own (set -m),
# and `timeout`, which makes a group of its own, hands the signal on to its script.
stop_all() {
  local p
  for p in "${running[@]}"; do
    pkill -TERM -P "$p" -x timeout 2>/dev/null
    kill -TERM -- "-$p" 2>/dev/null
  done
  wait
  rm -rf "$run_dir"
}
trap stop_all EXIT
trap 'exit 143' TERM INT

# The template is booted under a display of its own, as a script would boot its prefix.
template=$run_dir/template
mkdir "$template"
boot_start=$(date +%s%3N)
caller_display=${DISPLAY-unset}
qm_start_xvfb
qm_boot_wineprefix "$template" || { echo "FAIL: could not boot the Wine prefix template" >&2; exit 1; }
kill "$QM_XVFB_PID" 2>/dev/null
QM_XVFB_PID=
# The scripts that need no display of their own (the command line) get the caller's, not
# this one, whose number the next Xvfb may take.
if [ "$caller_display" = unset ]; then unset DISPLAY; else export DISPLAY=$caller_display; fi
echo "# Wine prefix template booted in $(( $(date +%s%3N) - boot_start )) ms, $jobs_max job(s) at a time"
export QM_WINE_TEMPLATE=$template

# Windows unit tests matching a ctest -R/-E selection, in a copy of the template under a
# private display.
wine_unit_group() {
  export WINEPREFIX; WINEPREFIX=$(mktemp -d /tmp/quillmark-wine.XXXXXX)
  # The lock file is cmake/wine-run.sh's, beside the prefix.
  trap 'qm_e2e_cleanup; rm -f "$WINEPREFIX.lock"' EXIT
  qm_copy_wineprefix "$WINEPREFIX" || exit 1
  qm_start_xvfb
  ctest --test-dir "$root/build/windows" --output-on-failure -V "$@"
}
# With cores to spare, the long core tests run beside the others (in a prefix and on a
# display of their own: the hook and window tests share the desktop, so they stay
# together); their output is printed one after the other.
wine_unit_tests() {
  if [ "$jobs_max" -lt 2 ]; then ( wine_unit_group ); return; fi
  local dir; dir=$(mktemp -d "$run_dir/unit.XXXXXX")
  ( wine_unit_group -R '^core_tests$' ) >"$dir/core.log" 2>&1 &
  local core=$!
  ( wine_unit_group -E '^core_tests$' ) >"$dir/rest.log" 2>&1
  local rest=$?
  wait "$core"
  local core_rc=$?
  cat "$dir/core.log" "$dir/rest.log"
  [ "$core_rc" = 0 ] && [ "$rest" = 0 ]
}

names=() cmds=()
unit_added=0
add_unit() {
  [ "$wine_unit" = 1 ] && [ "$unit_added" = 0 ] || return 0
  names+=("windows unit tests (Wine)") cmds+=(wine-unit)
  unit_added=1
}
for t in "${scripts[@]}"; do
  for ((r = 1; r < repeat; r++)); do names+=("end to end: $(basename "$t") ($r)") cmds+=("$t"); done
  names+=("end to end: $(basename "$t")") cmds+=("$t")
  add_unit  # second: about as long as the longest scripts
done
add_unit

start_job() {
  local i=$1 cmd=${cmds[$1]}
  set -m
  (
    start=$(date +%s)
    if [ "$cmd" = wine-unit ]; then
      wine_unit_tests >"$run_dir/$i.log" 2>&1
    else
      # No shared prefix from the caller; a bound so a hang fails the script, not the run.
      shots=()
      [ "$repeat" -gt 1 ] && shots=(QM_E2E_SHOTS="$run_dir/shots.$i")
      env -u WINEPREFIX "${shots[@]}" timeout -k 30 900 bash "$cmd" "$root" >"$run_dir/$i.log" 2>&1
    fi
    echo "$? $(( $(date +%s) - start ))" >"$run_dir/$i.rc.new"
    mv "$run_dir/$i.rc.new" "$run_dir/$i.rc"
  ) &
  set +m
  running+=($!)
}

passed=0 failed=0 failures=() next=0 done_count=0
declare -A shown=()
report_finished() {
  local i rc secs
  for i in "${!names[@]}"; do
    [ -f "$run_dir/$i.rc" ] && [ -z "${shown[$i]:-}" ] || continue
    shown[$i]=1
    read -r rc secs <"$run_dir/$i.rc"
    echo "=== ${names[$i]}"
    cat "$run_dir/$i.log"
    echo "=== ${names[$i]}: $secs s"
    if [ "$rc" = 0 ]; then
      passed=$((passed + 1)); [ -n "$results" ] && echo "pass ${names[$i]}" >>"$results"
    else
      failed=$((failed + 1)); failures+=("${names[$i]}")
      [ -n "$results" ] && echo "fail ${names[$i]}" >>"$results"
    fi
    done_count=$((done_count + 1))
  done
}
# Started jobs without a result file are running; results are looked for every 0.2 s.
while [ "$done_count" -lt ${#names[@]} ]; do
  report_finished
  if [ "$next" -lt ${#names[@]} ] && [ $((next - done_count)) -lt "$jobs_max" ]; then
    start_job "$next"
    next=$((next + 1))
  else
    sleep 0.2
  fi
done
running=()

if [ ${#failures[@]} -gt 0 ]; then printf 'FAILED: %s\n' "${failures[@]}"; fi
echo "# end to end: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
