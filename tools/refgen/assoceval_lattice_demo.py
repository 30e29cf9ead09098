#!/usr/bin/env python3
"""The expected output of `pmml_score_demo --lattice` on the Titanic lattice, by brute force.

Reads R's Titanic transactions (testdata/titanic_transactions.csv, item codes 1 to 10), counts
every item set and keeps those counted at least 12 times (support 0.005 of 2,201: the lattice of
testdata/pmml/titanic_lattice.xml), then answers every line of testdata/titanic_lattice_queries.txt
(name=value options joined by ";", "-" for none) with the queries of
assoceval_lattice_queries.py. Writes examples/pmml_score_demo_lattice_expected.txt: per query
"query: <line>", then one line per answer, "  item <code> support <s> confidence <c> lift <l>"
or "  rule <antecedent> -> <consequent> support <s> confidence <c> lift <l>" (codes joined by
",", "-" for none; numbers "%.6f").
"""
import csv
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import assoceval_lattice_queries as q  # noqa: E402


def pattern(line):
    """The line as a regular expression of the examples' output check (CMake syntax)."""
    return "".join("\\" + ch if ch in "()[].*+?^$|\\" else ch for ch in line)


def main():
    with open("testdata/titanic_transactions.csv") as f:
        rows = list(csv.reader(f))[1:]
    q.load([[int(x) for x in row] for row in rows], 12)
    out = []
    with open("testdata/titanic_lattice_queries.txt") as f:
        for line in f:
            line = line.strip()
            options = [] if line == "-" else [tuple(part.split("=", 1)) for part in line.split(";")]
            kind, rows = q.answer(q.options_of(options))
            out.append("query: " + line)
            for row in rows:
                w = row.split()
                if w[0] == "item":
                    out.append("  item %s support %.6f confidence %.6f lift %.6f"
                               % (w[1], float(w[2]), float(w[3]), float(w[4])))
                else:
                    out.append("  rule %s -> %s support %.6f confidence %.6f lift %.6f"
                               % (w[1], w[2], float(w[3]), float(w[4]), float(w[5])))
    with open("examples/pmml_score_demo_lattice_expected.txt", "w") as f:
        f.write("\n".join(pattern(line) for line in out) + "\n")


if __name__ == "__main__":
    main()
