#!/usr/bin/env python3
"""The expected output of `pmml_score_demo --lattice` on the Titanic lattice, by brute force.

Reads R's Titanic transactions (testdata/titanic_transactions.csv, item codes 1 to 10), counts
every item set and keeps those counted at least 12 times (support 0.005 of 2,201: the lattice of
testdata/pmml/titanic_lattice.xml), then answers every line of testdata/titanic_lattice_queries.txt
(name=value options joined by ";", "-" for none) with the queries of
assoceval_lattice_queries.py. Writes examples/pmml_score_demo_lattice_expected.txt: per query
"query: <line>" (the codes of an antIn, antHas, conIn or conHas option followed by their items'
texts in parentheses), then one line per answer, "  item <item> support <s> confidence <c>
lift <l>" or "  rule <antecedent> -> <consequent> support <s> confidence <c> lift <l>" (items by
their texts of testdata/titanic_codes.csv, joined by ",", "-" for none; numbers "%.6f").
"""
import csv
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import assoceval_lattice_queries as q  # noqa: E402


def pattern(line):
    """The line as a regular expression of the examples' output check (CMake syntax)."""
    return "".join("\\" + ch if ch in "()[].*+?^$|\\" else ch for ch in line)


def read_names():
    """The item texts of testdata/titanic_codes.csv by code."""
    with open("testdata/titanic_codes.csv") as f:
        return {int(code): text for code, text in list(csv.reader(f))[1:]}


def named(codes, names):
    """Codes joined by "," as the items' texts ("-" stays "-")."""
    return codes if codes == "-" else ",".join(names[int(c)] for c in codes.split(","))


def query_text(line, names):
    """The query line with the texts of its item-set options' items after their codes."""
    if line == "-":
        return line
    parts = []
    for part in line.split(";"):
        option, _, value = part.partition("=")
        if option in ("antIn", "antHas", "conIn", "conHas") and value:
            part += " (" + named(value, names) + ")"
        parts.append(part)
    return ";".join(parts)


def main():
    names = read_names()
    with open("testdata/titanic_transactions.csv") as f:
        rows = list(csv.reader(f))[1:]
    q.load([[int(x) for x in row] for row in rows], 12)
    out = []
    with open("testdata/titanic_lattice_queries.txt") as f:
        for line in f:
            line = line.strip()
            options = [] if line == "-" else [tuple(part.split("=", 1)) for part in line.split(";")]
            kind, rows = q.answer(q.options_of(options))
            out.append("query: " + query_text(line, names))
            for row in rows:
                w = row.split()
                if w[0] == "item":
                    out.append("  item %s support %.6f confidence %.6f lift %.6f"
                               % (named(w[1], names), float(w[2]), float(w[3]), float(w[4])))
                else:
                    out.append("  rule %s -> %s support %.6f confidence %.6f lift %.6f"
                               % (named(w[1], names), named(w[2], names), float(w[3]), float(w[4]),
                                  float(w[5])))
    # The demo's first line names the run (already a pattern).
    title = "^pmml_score_demo on titanic_lattice_queries\\.txt and titanic_lattice\\.xml: "
    with open("examples/pmml_score_demo_lattice_expected.txt", "w") as f:
        f.write("\n".join([title] + [pattern(line) for line in out]) + "\n")


if __name__ == "__main__":
    main()
