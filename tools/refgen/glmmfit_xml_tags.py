#!/usr/bin/python3
"""Reference table of the mixed-model output vocabulary (namespace GLMMXMLTags_800): every
constant's name and its text, read from the vocabulary description in the document given as the
first argument.

Usage: glmmfit_xml_tags.py [<document describing the output vocabulary (markdown)>]
Without an argument every Markdown file of the folder named by AK_DESIGN_DIR is searched for the
description (tools/refgen/regenerate runs it so, and skips it when AK_DESIGN_DIR is unset).

The vocabulary is described after the paragraph that names `GLMMXMLTags_800` and says "By role:",
as bullet lines that give each constant in back quotes followed by its text in double quotes:
    - Setting values (...): `XML_VAL_DISTOFTARGET_NORMAL` "NORMAL"; `XML_VAL_TRUE` "true"; ...
One constant is given by its text only ("one constant with the value "..."" ); it is written with
an empty name, and the test finds it among the constants by its value. The bullets end at the next
paragraph heading ("**...**"). A name met twice must carry the same text both times; the stated
count (the number written before "named text constants") must equal the number of entries.

Writes builders/glmmfit/tests/data/xml_tags.csv: a header "name,value", then one line per
constant in order of appearance, both fields quoted (csv.QUOTE_ALL). Python standard library only
(glob, os, re, csv).
"""
import csv
import glob
import os
import re
import sys

NAMED = re.compile(r'`(XML_(?:VAL|ATT|ELE)_[A-Za-z0-9_]+)`\s*"([^"]*)"')
UNNAMED = re.compile(r'one constant with the value "([^"]*)"')
COUNT = re.compile(r'[Aa] table of (\d+) named text constants \(namespace `GLMMXMLTags_800`')


def find_document():
    if len(sys.argv) == 2:
        return sys.argv[1]
    if len(sys.argv) == 1 and os.environ.get("AK_DESIGN_DIR"):
        for path in sorted(glob.glob(os.path.join(os.environ["AK_DESIGN_DIR"], "*.md"))):
            with open(path, encoding="utf-8") as doc:
                if any(COUNT.search(line) and "By role:" in line for line in doc):
                    return path
        sys.exit("no description of the GLMMXMLTags_800 vocabulary in AK_DESIGN_DIR")
    sys.exit("usage: glmmfit_xml_tags.py [<document describing the output vocabulary>]")


def main():
    with open(find_document(), encoding="utf-8") as doc:
        lines = doc.read().split("\n")
    stated = None
    start = None
    for i, line in enumerate(lines):
        m = COUNT.search(line)
        if m and "By role:" in line:
            stated = int(m.group(1))
            start = i + 1
            break
    if start is None:
        sys.exit("no description of the GLMMXMLTags_800 vocabulary found")
    entries = []
    values = {}
    for line in lines[start:]:
        if line.startswith("**"):
            break
        if not line.startswith("- "):
            continue
        # Named and unnamed constants in the order they are written.
        found = [(m.start(), m.group(1), m.group(2)) for m in NAMED.finditer(line)]
        found += [(m.start(), "", m.group(1)) for m in UNNAMED.finditer(line)]
        for _, name, value in sorted(found):
            if name and name in values:
                if values[name] != value:
                    sys.exit("%s given as %r and as %r" % (name, values[name], value))
                continue
            if name:
                values[name] = value
            entries.append((name, value))
    if len(entries) != stated:
        sys.exit("%d constants found, the document states %d" % (len(entries), stated))
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    out_path = os.path.join(root, "builders", "glmmfit", "tests", "data", "xml_tags.csv")
    with open(out_path, "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out, quoting=csv.QUOTE_ALL, lineterminator="\n")
        writer.writerow(["name", "value"])
        for name, value in entries:
            writer.writerow([name, value])
    print("%d constants written to %s" % (len(entries), out_path))


if __name__ == "__main__":
    main()
