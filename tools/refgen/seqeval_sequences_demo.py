#!/usr/bin/env python3
"""The expected output of `pmml_score_demo --sequences` on the committed sequence lattice.

Takes the first 12 customer prefixes of rules/seqbase/tests/data/seqbase_predictions.txt (the
transcription of the sequence search over brute-force counts by seqbase_predictions.py, for the
lattice of testdata/pmml/sequences_lattice.xml) and writes:
  testdata/sequences_queries.txt: one sequence text per line, "(1 4)(2)" for the sets 1,4|2;
  examples/pmml_score_demo_sequence_expected.txt (regular expressions, escaped): per sequence "sequence: <text>", then
    "  currentItems:" and "  futureItems:" followed by the three best items of the current and
    of the whole-sequence future predictions, each " <item> (<confidence %.6f>)".
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PREDICTIONS = os.path.join(ROOT, "rules", "seqbase", "tests", "data", "seqbase_predictions.txt")
SHOWN = 3
SEQUENCES = 12


def best(line):
    words = line.split()[1:]
    rows = [words[i:i + 4] for i in range(0, len(words), 4)][:SHOWN]
    return "".join(" %d (%.6f)" % (int(r[0]), float(r[2])) for r in rows)


def pattern(line):
    """The line as a regular expression of the examples' output check (CMake syntax)."""
    return "".join("\\" + ch if ch in "()[].*+?^$|\\" else ch for ch in line)


def main():
    with open(PREDICTIONS) as f:
        lines = f.read().splitlines()
    texts, out = [], []
    for i in range(0, 4 * SEQUENCES, 4):
        sets = lines[i].split()[2]
        text = "".join("(" + s.replace(",", " ") + ")" for s in sets.split("|"))
        texts.append(text)
        out.append("sequence: " + text)
        out.append("  currentItems:" + best(lines[i + 1]))
        out.append("  futureItems:" + best(lines[i + 2]))
    with open(os.path.join(ROOT, "testdata", "sequences_queries.txt"), "w") as f:
        f.write("\n".join(texts) + "\n")
    with open(os.path.join(ROOT, "examples", "pmml_score_demo_sequence_expected.txt"), "w") as f:
        f.write("\n".join(pattern(line) for line in out) + "\n")


if __name__ == "__main__":
    main()
