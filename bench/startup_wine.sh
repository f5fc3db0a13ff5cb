#!/usr/bin/env bash
# Start-up under Wine, as a user meets it: with a target window already open (so the
# wineserver is running, as Windows always is) quillmark.exe is started, and from that
# moment the script polls until the bar's window is shown, the API answers, and a key
# typed into the target comes back composed (typing is switched on through the API as
# soon as it answers, then "k" is typed every poll until the target shows କ). Then, once
# more, started and left idle for a few seconds: its resident and private memory, with
# word suggestions on (as for a new user) and off.
# Prints the times in milliseconds from the start; polls every ~20 ms. Each run makes its own
# prefix and display. A measurement run by hand, not a test.
# Usage: bench/startup_wine.sh <quillmark.exe> <e2e target folder> [runs=3] [idle seconds=5]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/e2e/lib.sh"
exe=${1:?quillmark.exe}
bin=${2:?folder with qm_e2e_target.exe}
runs=${3:-3}
idle=${4:-5}
[ -f "$exe" ] || qm_fail "$exe is missing"

work=$(mktemp -d /tmp/qm-startup.XXXXXX)
cleanup() {
  for p in ${app_pid:-} ${target_pid:-}; do kill "$p" 2>/dev/null; done
  qm_e2e_cleanup
  rm -rf "$work"
}
trap cleanup EXIT

qm_start_xvfb
qm_make_wineprefix
winwork="Z:${work//\//\\}"
"$QM_WINE" "$bin/qm_e2e_target.exe" "$winwork" >"$work/target.log" 2>&1 &
target_pid=$!
timed_wait 60 test -f "$work/target.txt" || qm_fail "no target window"
target_found() { [ -n "$(window_id '^qm-e2e-target$')" ]; }
timed_wait 20 target_found || qm_fail "no target window"
tid=$(window_id '^qm-e2e-target$')

now_ms() { echo $(($(date +%s%N) / 1000000)); }
bar_shown() { window_shown '^Quillmark'; }
# What the program holds in memory, from the kernel's view of the Wine process:
# resident (the working set) and resident anonymous memory (private bytes in memory).
memory() {
  awk '/^VmRSS:/{rss=$2} /^RssAnon:/{anon=$2} END{printf "working set %.1f MB, private resident %.1f MB\n", rss/1024, anon/1024}' \
    "/proc/$1/status"
}

for run in $(seq "$runs"); do
  for cmd in clear activate; do
    echo "$cmd" >"$work/target.cmd.tmp"; mv "$work/target.cmd.tmp" "$work/target.cmd"
    timed_wait 10 test ! -e "$work/target.cmd" || qm_fail "the target does not take commands"
  done
  timeout 10 xdotool windowfocus --sync "$tid" >/dev/null 2>&1
  xdotool type x
  timed_wait 10 grep -q x "$work/target.txt" || qm_fail "keys typed do not reach the target"
  xdotool key BackSpace
  rm -rf "$work/data"; mkdir -p "$work/data"
  export QUILLMARK_UI_PORT; QUILLMARK_UI_PORT=$(qm_free_port)
  url=http://127.0.0.1:$QUILLMARK_UI_PORT
  start=$(now_ms)
  "$QM_WINE" "$exe" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  bar= api= key= toggled=
  while [ -z "$bar" ] || [ -z "$api" ] || [ -z "$key" ]; do
    t=$(($(now_ms) - start))
    [ "$t" -gt 30000 ] && qm_fail "run $run: not started after 30 s (bar ${bar:-?}, api ${api:-?}, key ${key:-?}; typing on: ${toggled:-no}; target: $(head -c 80 "$work/target.txt"))"
    if [ -z "$bar" ] && bar_shown; then
      bar=$(($(now_ms) - start))
      # Under bare Xvfb the target loses Wine's foreground while the program starts
      # (keys typed then reach no window): it is brought back, as a user would click it.
      echo activate >"$work/target.cmd.tmp"; mv "$work/target.cmd.tmp" "$work/target.cmd"
      timeout 10 xdotool windowfocus --sync "$tid" >/dev/null 2>&1
    fi
    if [ -z "$api" ] && curl -sf -m 0.5 -o /dev/null "$url/api/state"; then api=$(($(now_ms) - start)); fi
    if [ -n "$api" ] && [ -z "$toggled" ]; then
      curl -sf -m 2 -o /dev/null -X POST -H 'Content-Type: application/json' \
        -d '{"enabled":true,"layout":"phonetic","encoding":"unicode","odia_numerals":true}' "$url/api/config" && toggled=1
    fi
    if [ -n "$toggled" ] && [ -z "$key" ]; then
      if grep -q 'କ' "$work/target.txt" 2>/dev/null; then key=$(($(now_ms) - start)); else xdotool type k 2>/dev/null; fi
    fi
    sleep 0.01
  done
  echo "run $run: bar shown $bar ms, API answering $api ms, first key composed $key ms"
  # Ended as the setup ends it, so that the next run starts as after a sign-in.
  timeout 20 "$QM_WINE" "$exe" --exit >/dev/null 2>&1 || kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null; app_pid=
  sleep "${QM_STARTUP_GAP:-1}"
done

# Idle, as after a sign-in with no settings page open: started, never asked anything;
# first as a new user (word suggestions on, so the lexicon is read), then with "Suggest
# words" saved off (the lexicon is never read).
data_folder=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming 2>/dev/null | grep -v /Public/ | head -n1)/Quillmark
for suggest in on off; do
  mkdir -p "$data_folder"
  if [ "$suggest" = off ]; then
    echo '{"suggest":false,"learn":false,"best_first":false}' >"$data_folder/suggestions.json"
  else
    rm -f "$data_folder/suggestions.json"
  fi
  QUILLMARK_UI_PORT=$(qm_free_port)
  "$QM_WINE" "$exe" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  qm_wait_banner app
  sleep "$idle"
  echo "idle after $idle s, suggestions $suggest: $(memory "$app_pid"), $(ls "/proc/$app_pid/task" | wc -l) threads"
  if [ -n "${QM_STARTUP_MAPS:-}" ]; then
    echo "  the target window's process, for scale: $(memory "$target_pid")"
    echo "  threads: $(cat /proc/"$app_pid"/task/*/comm | tr '\n' ' ')"
    # The largest resident mappings, in kB.
    awk '/^[0-9a-f]+-[0-9a-f]+ /{name=$6} /^Rss:/{rss[name]+=$2} END{for (n in rss) print rss[n], (n == "" ? "[anonymous]" : n)}' \
      "/proc/$app_pid/smaps" | sort -rn | head -n 15 | sed 's/^/    /'
    echo "  the largest resident anonymous regions, in kB:"
    awk '/^[0-9a-f]+-[0-9a-f]+ /{range=$1; name=$6} /^Rss:/{if (name == "") print $2, range}' "/proc/$app_pid/smaps" |
      sort -rn | head -n 12 | sed 's/^/    /'
  fi
  timeout 20 "$QM_WINE" "$exe" --exit >/dev/null 2>&1 || kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null; app_pid=
done
