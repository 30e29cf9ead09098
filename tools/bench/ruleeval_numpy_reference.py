#!/usr/bin/python3
"""The reference of bench/rule_score_bench: a numpy evaluation of the rules of a PMML rule set
document (the first argument; SimpleRules whose predicate is True, one SimplePredicate or an
"and" of SimplePredicates on continuous fields) over the iris file (the second argument), the
150 rows repeated to 150,000 rows: every rule's predicate as a boolean column, then the
document's selection method (firstHit: the first fired rule's class; weightedSum: the class
of the largest weight sum). Prints "numpy us per row: <x>" (the median of three runs, the
total time / the number of rows).

Debian's python3 and python3-numpy; the document is read with xml.etree.
"""
import csv
import sys
import time
import xml.etree.ElementTree as ET

import numpy as np

REPEAT = 1000
NS = "{http://www.dmg.org/PMML-4_1}"


def read_rules(path):
    root = ET.parse(path).getroot()
    fields = [f.get("name") for f in root.iter(NS + "DataField")]
    classes = [v.get("value") for f in root.iter(NS + "DataField") if f.get("name") == "Species" for v in f.iter(NS + "Value")]
    method = next(root.iter(NS + "RuleSelectionMethod")).get("criterion")
    rules = []
    for rule in root.iter(NS + "SimpleRule"):
        steps = [(fields.index(p.get("field")), p.get("operator"), float(p.get("value"))) for p in rule.iter(NS + "SimplePredicate")]
        rules.append((steps, classes.index(rule.get("score")), float(rule.get("weight"))))
    return method, rules, len(classes)


def evaluate(method, rules, classes, x):
    fired = np.empty((len(rules), x.shape[0]), dtype=bool)
    for k, (steps, _, _) in enumerate(rules):
        holds = np.ones(x.shape[0], dtype=bool)
        for column, op, value in steps:
            holds &= x[:, column] <= value if op == "lessOrEqual" else x[:, column] > value
        fired[k] = holds
    if method == "firstHit":
        first = np.argmax(fired, axis=0)
        return np.array([r[1] for r in rules])[first]
    sums = np.zeros((classes, x.shape[0]))
    for k, (_, category, weight) in enumerate(rules):
        sums[category] += weight * fired[k]
    return np.argmax(sums, axis=0)


def main():
    method, rules, classes = read_rules(sys.argv[1])
    with open(sys.argv[2], newline="") as f:
        rows = list(csv.reader(f))[1:]
    x = np.tile(np.array([[float(v) for v in row[:4]] for row in rows]), (REPEAT, 1))
    times = []
    for _ in range(3):
        start = time.perf_counter()
        evaluate(method, rules, classes, x)
        times.append(time.perf_counter() - start)
    times.sort()
    print("numpy us per row: %.4f" % (times[1] / x.shape[0] * 1e6))


if __name__ == "__main__":
    main()
