#!/usr/bin/env python3
"""Builds core/data/odia_lexicon.txt, the word list that suggestions are drawn from.

Usage: scripts/build_lexicon.py [--check]
  --check  build into a scratch folder and compare with the committed file (exit 1 if
           they differ), without writing anything.

Sources, both openly licensed Debian packages (the build never needs them, only this script):
  - the Odia word list inside tesseract-ocr-ori's ori.traineddata (Apache-2.0), unpacked
    with combine_tessdata -u and dawg2wordlist (package tesseract-ocr);
  - how often each word occurs in the Odia (`or`) gettext catalogues that Debian packages
    install, unpacked with msgunfmt (package gettext). The catalogues in HELD_OUT are not
    counted: they are the running text that bench/suggest_reach measures suggestions on.
Words of the catalogues that the word list lacks are added with their counts.

Every word is put in NFC and in the forms the engine writes: no joiners, ୱ for ଵ, ୟ for
ଯ with nukta and for ଯ after a halant (the ya-phala), the nukta letters as consonant +
nukta, ଡ and ଢ without nukta at the start of a word. An entry with punctuation or Latin
letters gives its runs of Odia characters; a run that is not a well-formed sequence of
Odia letters and signs is dropped (signs that stand where no consonant carries them,
Odia digits, runs longer than 30 characters).

Output: "# " comment lines, then one "WORD" or "WORD<TAB>COUNT" line per word, sorted by
code point; a word without a count was never seen in the counted catalogues.
"""
import collections
import filecmp
import glob
import os
import re
import subprocess
import sys
import tempfile
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "core", "data", "odia_lexicon.txt")
TRAINEDDATA = "/usr/share/tesseract-ocr/5/tessdata/ori.traineddata"
CATALOGUES = "/usr/share/locale/or/LC_MESSAGES"
HELD_OUT = ("glib20.mo", "PackageKit.mo")
MAX_WORD_CHARS = 30

CONSONANTS = set(range(0x0B15, 0x0B3A)) | {0x0B5C, 0x0B5D, 0x0B5F, 0x0B71}
VOWELS = set(range(0x0B05, 0x0B15)) | {0x0B60, 0x0B61}
SIGNS = set(range(0x0B3E, 0x0B4D)) | {0x0B56, 0x0B57, 0x0B62, 0x0B63}
MARKS = {0x0B01, 0x0B02, 0x0B03}
NUKTA, HALANT, AVAGRAHA = 0x0B3C, 0x0B4D, 0x0B3D
ASSIGNED = CONSONANTS | VOWELS | SIGNS | MARKS | {NUKTA, HALANT, AVAGRAHA}
RUN = re.compile(r"[\u0B00-\u0B7F\u200C\u200D]+")


def normalize(word):
    w = unicodedata.normalize("NFC", word).replace("\u200C", "").replace("\u200D", "")
    w = w.replace("\u0B35", "\u0B71").replace("\u0B2F\u0B3C", "\u0B5F")
    # The ya-phala: the engine writes ya after a consonant as ୟ (both show the same sign).
    return w.replace("\u0B4D\u0B2F", "\u0B4D\u0B5F")


def standard_spelling(word):
    """A lexicon word as Odia spells it: ଡ଼ and ଢ଼ stand only after a vowel, so a word that
    starts with one (a common slip in the sources, ଡ଼ିରେକ୍ଟୋରୀ beside ଡିରେକ୍ଟୋରୀ) is the
    word with ଡ or ଢ. Applied to the lexicon's words alone, not to text measured on."""
    if len(word) >= 2 and word[0] in "\u0B21\u0B22" and word[1] == "\u0B3C":
        return word[0] + word[2:]
    return word


def well_formed(word):
    """A run of syllables: every sign, nukta and halant on a consonant, marks after a letter."""
    if not word or len(word) > MAX_WORD_CHARS:
        return False
    prev = None  # None, "C" consonant, "N" consonant+nukta, "S" sign, "V" vowel, "H" halant, "M" mark
    for ch in map(ord, word):
        if ch not in ASSIGNED:
            return False
        if ch in CONSONANTS:
            prev = "C"
        elif ch in VOWELS:
            if prev == "H":
                return False
            prev = "V"
        elif ch == NUKTA:
            if prev != "C":
                return False
            prev = "N"
        elif ch in SIGNS:
            if prev not in ("C", "N"):
                return False
            prev = "S"
        elif ch == HALANT:
            if prev not in ("C", "N"):
                return False
            prev = "H"
        else:  # candrabindu, anusvara, visarga, avagraha
            if prev not in ("C", "N", "S", "V", "M"):
                return False
            prev = "M"
    return True


def run(*cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw).stdout


def tesseract_words(scratch):
    run("combine_tessdata", "-u", TRAINEDDATA, os.path.join(scratch, "ori."))
    out = os.path.join(scratch, "words.txt")
    run("dawg2wordlist", os.path.join(scratch, "ori.lstm-unicharset"), os.path.join(scratch, "ori.lstm-word-dawg"), out)
    with open(out, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip()]


def catalogue_paths():
    seen, paths = set(), []
    for p in sorted(glob.glob(os.path.join(CATALOGUES, "*.mo"))):
        real = os.path.realpath(p)
        if os.path.basename(p) in HELD_OUT or real in seen:
            continue  # held out, or a link to a catalogue already read
        seen.add(real)
        paths.append(p)
    return paths


def translations(po_text):
    """The msgstr texts of a .po file as msgunfmt writes it, still quoted."""
    texts, current, inside = [], [], False
    for line in po_text.splitlines():
        if line.startswith("msgstr"):
            if current:
                texts.append("".join(current))
            current, inside = [line[line.index('"'):]], True
        elif line.startswith('"') and inside:
            current.append(line)
        else:
            if current:
                texts.append("".join(current))
            current, inside = [], False
    if current:
        texts.append("".join(current))
    # Escapes are ASCII and so end an Odia run like any other character: no need to undo them.
    return texts


def catalogue_counts(paths):
    counts = collections.Counter()
    for p in paths:
        for text in translations(run("msgunfmt", p)):
            for w in RUN.findall(text):
                w = normalize(w)
                if well_formed(w):
                    counts[standard_spelling(w)] += 1
    return counts


def package_of(path):
    try:
        pkg = run("dpkg-query", "-S", os.path.realpath(path)).split(":")[0]
        return pkg + " " + run("dpkg-query", "-W", "-f=${Version}", pkg)
    except (subprocess.CalledProcessError, FileNotFoundError):
        return "unknown package"


def build(out_path):
    with tempfile.TemporaryDirectory(prefix="qm-lexicon.") as scratch:
        listed = tesseract_words(scratch)
    # Entries that carry punctuation or Latin ("|ବହି", "ଶିକ୍ଷା[ସମ୍ପାଦନା") give their Odia runs.
    words = {normalize(run_) for w in listed for run_ in RUN.findall(w)}
    kept = {standard_spelling(w) for w in words if well_formed(w)}
    paths = catalogue_paths()
    counts = catalogue_counts(paths)
    added = set(counts) - kept
    kept |= added
    lines = [
        "# Odia lexicon of Quillmark: WORD or WORD<TAB>COUNT, sorted by code point.",
        "# Generated by scripts/build_lexicon.py; do not edit. Sources and licences: odia_lexicon_NOTICE.txt",
        f"# word list: {package_of(TRAINEDDATA)}, {len(listed)} entries, {len(kept) - len(added)} words kept",
        f"# counts: {len(paths)} catalogues, {len(added)} words added from them",
    ]
    lines += [f"{w}\t{counts[w]}" if counts[w] else w for w in sorted(kept)]
    with open(out_path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    return len(kept), paths


def main(argv):
    if argv == ["--check"]:
        with tempfile.TemporaryDirectory(prefix="qm-lexicon-check.") as scratch:
            fresh = os.path.join(scratch, "odia_lexicon.txt")
            build(fresh)
            same = filecmp.cmp(fresh, OUT, shallow=False)
        print("the committed lexicon is up to date" if same else "the committed lexicon differs from a fresh build")
        return 0 if same else 1
    if argv:
        print(__doc__, file=sys.stderr)
        return 2
    n, paths = build(OUT)
    print(f"{OUT}: {n} words; counted from {', '.join(os.path.basename(p) for p in paths)}")
    for p in paths:
        print(f"  {os.path.basename(p)}: {package_of(p)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
