#!/usr/bin/env python3
"""Odia words of translation catalogues, with how often each occurs.

Usage: odia_words.py [FILE.mo ...]   (default: every catalogue in /usr/share/locale/or)

Writes "COUNT<TAB>WORD" lines, most frequent first, for bench/phonetic_reach.cpp. A
word is a run of characters of the Odia block and the zero-width joiner and
non-joiner, in NFC (so precomposed nukta letters and split vowel signs are read as
the engine writes them).
"""
import collections
import gettext
import glob
import re
import sys
import unicodedata

WORD = re.compile(r"[\u0B00-\u0B7F\u200C\u200D]+")


def main(paths):
    counts = collections.Counter()
    for path in paths or sorted(glob.glob("/usr/share/locale/or/LC_MESSAGES/*.mo")):
        with open(path, "rb") as f:
            catalog = gettext.GNUTranslations(f)._catalog
        for key, text in catalog.items():
            if key == "" or not isinstance(text, str):
                continue  # the header
            for w in WORD.findall(unicodedata.normalize("NFC", text)):
                w = w.strip("\u200C\u200D")
                if w:
                    counts[w] += 1
    for word, n in sorted(counts.items(), key=lambda kv: (-kv[1], kv[0])):
        print(f"{n}\t{word}")


if __name__ == "__main__":
    main(sys.argv[1:])
