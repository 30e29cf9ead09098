#!/usr/bin/python3
"""Reference table of the mixed-model settings vocabulary (namespace GLMMSettingTags_800): every
constant's name and its text, read from the keyword table document given as the first argument.

Usage: glmmfit_setting_tags.py <keyword table document (markdown)>

The document's tables give each constant in back quotes, followed (in the next column or in the
same cell) by its text in double quotes:
    | `PARA_TARGETFIELD` | "TargetField" | ...
    `ENUM_SORTTYPE_ASCENDING` "Ascending", `ENUM_SORTTYPE_DESCENDING` "Descending", ...
Only table rows (lines beginning with "|") are read, and only names with the prefixes PARA_,
ATTR_, ENUM_ and MES_. A name met twice must carry the same text both times.

Writes builders/glmmfit/tests/data/setting_tags.csv: a header "name,value", then one line per
constant in order of first appearance, the value quoted as CSV does (csv.QUOTE_ALL). Python
standard library only (re, csv).
"""
import csv
import os
import re
import sys

PATTERN = re.compile(r'`((?:PARA|ATTR|ENUM|MES)_[A-Z0-9_]*[A-Z0-9])`\s*\|?\s*"([^"]*)"')


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: glmmfit_setting_tags.py <keyword table document>")
    names = []
    values = {}
    with open(sys.argv[1], encoding="utf-8") as doc:
        for line in doc:
            if not line.lstrip().startswith("|"):
                continue
            for name, value in PATTERN.findall(line):
                if name in values:
                    if values[name] != value:
                        sys.exit("%s given as %r and as %r" % (name, values[name], value))
                    continue
                values[name] = value
                names.append(name)
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    out_path = os.path.join(root, "builders", "glmmfit", "tests", "data", "setting_tags.csv")
    with open(out_path, "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out, quoting=csv.QUOTE_ALL, lineterminator="\n")
        writer.writerow(["name", "value"])
        for name in names:
            writer.writerow([name, values[name]])
    print("%d constants written to %s" % (len(names), out_path))


if __name__ == "__main__":
    main()
