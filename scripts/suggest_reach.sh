#!/usr/bin/env bash
# How well word suggestions find the word meant (bench/suggest_reach.cpp), on running
# text the lexicon was not counted from.
# Usage: scripts/suggest_reach.sh [--libreoffice] [BUILD_DIR]   (default build/native, built first)
#   default        the catalogues scripts/build_lexicon.py holds out (glib20.mo, PackageKit.mo);
#   --libreoffice  a second source, by other translators: LibreOffice's Odia interface
#                  (package libreoffice-l10n-or; its catalogues live outside the locale
#                  folder the lexicon is counted from).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source=held-out
if [ "${1:-}" = --libreoffice ]; then
  source=libreoffice
  shift
fi
build=${1:-$root/build/native}
LIBREOFFICE_OR=/usr/lib/libreoffice/program/resource/or/LC_MESSAGES
if [ $source = libreoffice ] && [ ! -d $LIBREOFFICE_OR ]; then
  echo "no $LIBREOFFICE_OR: apt-get install libreoffice-l10n-or" >&2
  exit 1
fi
cmake --build "$build" --target quillmark_suggest_reach >/dev/null
work=$(mktemp -d /tmp/qm-suggest-reach.XXXXXX)
trap 'rm -rf "$work"' EXIT
[ -n "${QM_REACH_KEEP:-}" ] && trap - EXIT && echo "text kept in $work/text.txt"
python3 - "$root/scripts" "$source" "$LIBREOFFICE_OR" >"$work/text.txt" <<'PY'
import glob, os, subprocess, sys
sys.path.insert(0, sys.argv[1])
import build_lexicon as b
if sys.argv[2] == "libreoffice":
    paths = sorted(glob.glob(os.path.join(sys.argv[3], "*.mo")))
    assert not set(map(os.path.realpath, paths)) & set(map(os.path.realpath, b.catalogue_paths()))
else:
    paths = [os.path.join(b.CATALOGUES, name) for name in b.HELD_OUT]
for path in paths:
    po = subprocess.run(["msgunfmt", path], check=True, capture_output=True, text=True).stdout
    for text in b.translations(po):
        for w in b.RUN.findall(text):
            w = b.normalize(w)
            if b.well_formed(w):
                print(w)
PY
if [ $source = libreoffice ]; then
  echo "running text: $(wc -l <"$work/text.txt") words of LibreOffice's Odia catalogues ($LIBREOFFICE_OR)"
else
  echo "running text: $(wc -l <"$work/text.txt") words of glib20.mo, PackageKit.mo (held out of the lexicon's counts)"
fi
"$build/bench/quillmark_suggest_reach" <"$work/text.txt"
