#!/usr/bin/env python3
"""Reference texts of the scoring core's numbered messages.

Reads the message table of the design document (the Markdown files in the folder named by the
environment variable AK_DESIGN_DIR; the table is the run of rows '| <id> | "<text>" |' that
begins with message 260101) and writes, below scoring/pmmlcore/tests/data/:

  messages_table.txt       one line per row, in the table's order: "<id>\t<text>", the text
                           exactly as stored (no quotes, no escapes)
  messages_formatted.txt   one line per row: "<id>\t<text formatted with p0 ... p5>", made by
                           the pattern rules of the message formatter: "''" prints as one
                           apostrophe and "{n}" as the n-th parameter "p<n>" (n = 0 ... 5)

Python standard library only (re, os).
"""
import os
import re
import sys

FIRST_ID = 260101
ROW = re.compile(r'^\| (26\d{4}) \| "(.*)" \|\s*$')
EXPECTED_ROWS = 135


def find_rows(folder):
    """The first run of consecutive rows '| <id> | "<text>" |' that starts at the first id."""
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".md"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            lines = f.read().split("\n")
        run = []
        for line in lines + [""]:
            m = ROW.match(line)
            if m:
                run.append((int(m.group(1)), m.group(2)))
                continue
            if run and run[0][0] == FIRST_ID:
                return run
            run = []
    return None


def format_pattern(text):
    out = []
    i = 0
    while i < len(text):
        if text.startswith("''", i):
            out.append("'")
            i += 2
            continue
        m = re.match(r"\{([0-5])\}", text[i:])
        if m:
            out.append("p" + m.group(1))
            i += len(m.group(0))
            continue
        if text[i] in "'{}":
            sys.exit(f"unexpected pattern character at {i} in: {text}")
        out.append(text[i])
        i += 1
    return "".join(out)


def main():
    folder = os.environ.get("AK_DESIGN_DIR")
    if not folder:
        sys.exit("AK_DESIGN_DIR is not set: set it to the folder of the design documents")
    if not os.path.isdir(folder):
        sys.exit(f"AK_DESIGN_DIR={folder} is not a folder")
    rows = find_rows(folder)
    if rows is None:
        sys.exit(f"no message table found in {folder}")
    if len(rows) != EXPECTED_ROWS:
        sys.exit(f"found {len(rows)} message rows, expected {EXPECTED_ROWS}")
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    data = os.path.join(root, "scoring", "pmmlcore", "tests", "data")
    with open(os.path.join(data, "messages_table.txt"), "w", encoding="utf-8", newline="\n") as f:
        for rid, text in rows:
            f.write(f"{rid}\t{text}\n")
    with open(os.path.join(data, "messages_formatted.txt"), "w", encoding="utf-8",
              newline="\n") as f:
        for rid, text in rows:
            f.write(f"{rid}\t{format_pattern(text)}\n")


if __name__ == "__main__":
    main()
