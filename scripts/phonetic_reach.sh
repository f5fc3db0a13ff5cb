#!/usr/bin/env bash
# How much real Odia text the phonetic layout types (bench/phonetic_reach.cpp), for the
# engine of this tree and, given a revision, for that revision's engine too.
# Usage: scripts/phonetic_reach.sh [REVISION] [FILE.mo ...]
#   without catalogues, every Odia catalogue under /usr/share/locale/or is read.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rev=${1:-}
if [ -n "$rev" ]; then
  commit=$(git -C "$root" rev-parse --verify --quiet "$rev^{commit}") || { echo "no such revision: $rev" >&2; exit 2; }
fi
work=$(mktemp -d /tmp/qm-reach.XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 "$root/scripts/odia_words.py" "${@:2}" >"$work/words.tsv"

# measure SOURCE_ROOT: the tool built against that tree's core, run over the words.
measure() {
  g++ -std=c++23 -O2 -pthread -I"$1" "$root/bench/phonetic_reach.cpp" "$1"/core/*.cpp -o "$work/reach"
  "$work/reach" <"$work/words.tsv"
}

echo "== this tree"
measure "$root"
if [ -n "$rev" ]; then
  mkdir "$work/then"
  git -C "$root" archive "$commit" core | tar -x -C "$work/then"
  echo
  echo "== $rev ($commit)"
  measure "$work/then"
fi
