#!/usr/bin/env bash
# How well word suggestions find the word meant (bench/suggest_reach.cpp), on running
# text the lexicon was not counted from: the catalogues scripts/build_lexicon.py holds out.
# Usage: scripts/suggest_reach.sh [BUILD_DIR]   (default build/native, built first)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
cmake --build "$build" --target quillmark_suggest_reach >/dev/null
work=$(mktemp -d /tmp/qm-suggest-reach.XXXXXX)
trap 'rm -rf "$work"' EXIT
[ -n "${QM_REACH_KEEP:-}" ] && trap - EXIT && echo "text kept in $work/text.txt"
python3 - "$root/scripts" >"$work/text.txt" <<'PY'
import os, subprocess, sys
sys.path.insert(0, sys.argv[1])
import build_lexicon as b
for name in b.HELD_OUT:
    po = subprocess.run(["msgunfmt", os.path.join(b.CATALOGUES, name)], check=True, capture_output=True, text=True).stdout
    for text in b.translations(po):
        for w in b.RUN.findall(text):
            w = b.normalize(w)
            if b.well_formed(w):
                print(w)
PY
echo "running text: $(wc -l <"$work/text.txt") words of ${HELD_OUT:-glib20.mo, PackageKit.mo} (held out of the lexicon's counts)"
"$build/bench/quillmark_suggest_reach" <"$work/text.txt"
