#!/usr/bin/env python3
"""Vocabulary extractor of the scoring framework. Reads the design document whose path is given
on the command line and writes

  scoring/scorehub/tests/data/scoring_keys.txt          the 55 settings-key constants
  scoring/scorehub/tests/data/score_names.txt           the 101 score-output names
  scoring/scorehub/include/scorehub/vocab/AkScoringTags.def   the X-macro tables the library
  scoring/scorehub/include/scorehub/vocab/AkScoreTags.def     expands

Each golden line is "NAME<TAB>text", in the document's order. The settings keys are the rows of
the Markdown table whose first column holds a constant beginning Ak_VAL_ or SCORING_ and whose
second column holds the quoted key text. The score-output names are the `AkSCORE_...` "text"
pairs of the numbered family list that describes `AkScoreTags`. The counts the document states
(55 and 101) are checked. The test compares the compiled constants with the golden files, so a
hand edit of a table that the golden file does not share fails.

Python standard library only: re, sys, os.
"""
import os
import re
import sys

KEY_COUNT = 55
NAME_COUNT = 101
KEY_ROW = re.compile(r'^\|\s*`((?:Ak_VAL_|SCORING_)[A-Z_]+)`\s*\|\s*"([^"]*)"\s*\|')
NAME_PAIR = re.compile(r'`(AkSCORE_[A-Z0-9_]+)`\s+"([^"]*)"')
NAME_LIST_START = re.compile(r'^The table, in declaration order, grouped by family')


def fail(message):
    sys.stderr.write("scorehub_vocabulary.py: " + message + "\n")
    sys.exit(1)


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().split("\n")


def extract_keys(lines):
    keys = [m.groups() for m in (KEY_ROW.match(line) for line in lines) if m]
    if len(keys) != KEY_COUNT:
        fail("found %d settings keys, expected %d" % (len(keys), KEY_COUNT))
    return keys


def extract_names(lines):
    start = next((i for i, line in enumerate(lines) if NAME_LIST_START.match(line)), None)
    if start is None:
        fail("no score-output name list")
    names = []
    for line in lines[start + 1:]:
        if line.startswith("The Parts that fill"):
            break
        names.extend(NAME_PAIR.findall(line))
    if len(names) != NAME_COUNT:
        fail("found %d score-output names, expected %d" % (len(names), NAME_COUNT))
    return names


def write_golden(path, rows):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        for name, text in rows:
            f.write("%s\t%s\n" % (name, text))


def write_def(path, rows, header):
    width = max(len(name) for name, _ in rows) + 2
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(header)
        for name, text in rows:
            f.write("AK_TAG(%s %s)\n" % ((name + ",").ljust(width), '"%s"' % text))


KEYS_HEADER = """// The settings keys of the scoring road: one AK_TAG(name, value) line per exported constant of
// AkScoring_820::AkScoringTags, in the order the library lays them out. Written by
// tools/refgen/scorehub_vocabulary.py; AkScoringTags.h expands it into declarations and
// AkScoringTags.cpp into definitions. Other libraries bind the constants by symbol: names,
// order and texts (the misspelt SCORING_ATT_ISPROBABILITYCATEOGRY included) never change.
#ifndef AK_TAG
#error "define AK_TAG(name, value) before including AkScoringTags.def"
#endif

"""

NAMES_HEADER = """// The score-output names and scoring parameters: one AK_TAG(name, value) line per constant of
// AkScoring_820::AkScoreTags, in declaration order. Written by
// tools/refgen/scorehub_vocabulary.py; AkScoreTags.h expands it. Two constants share the text
// "confidence" (an output name and a rule criterion value).
#ifndef AK_TAG
#error "define AK_TAG(name, value) before including AkScoreTags.def"
#endif

"""


def main():
    if len(sys.argv) != 2:
        fail("usage: scorehub_vocabulary.py <design document>")
    lines = read_lines(sys.argv[1])
    keys = extract_keys(lines)
    names = extract_names(lines)
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    data = os.path.join(root, "scoring", "scorehub", "tests", "data")
    vocab = os.path.join(root, "scoring", "scorehub", "include", "scorehub", "vocab")
    write_golden(os.path.join(data, "scoring_keys.txt"), keys)
    write_golden(os.path.join(data, "score_names.txt"), names)
    write_def(os.path.join(vocab, "AkScoringTags.def"), keys, KEYS_HEADER)
    write_def(os.path.join(vocab, "AkScoreTags.def"), names, NAMES_HEADER)


if __name__ == "__main__":
    main()
