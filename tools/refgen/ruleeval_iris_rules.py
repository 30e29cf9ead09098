#!/usr/bin/python3
"""Reference scores of the rule set plug-in's node rules over scikit-learn's depth-3 iris tree.

Reads the tree that tools/refgen/pmmlcore_iris_tree.py wrote from scikit-learn's
DecisionTreeClassifier(max_depth=3, random_state=0) (scoring/pmmlcore/tests/data/
iris_tree_sklearn.txt) and testdata/iris.csv, and turns every node of the tree into a rule: the
"and" of the steps of its path (lessOrEqual the threshold to the left, greaterThan to the
right; the root's rule is always true), scoring the node's majority class (the first largest
count, as sklearn's predict), weight = the node's record count, confidence = the majority
count / the record count. Ten cells of the measurements are blanked (the BLANKS list below).

Each rule is evaluated with numpy over all 150 rows, three-valued: a comparison on a blank
cell is unknown, the "and" of the steps is false when a step is false, else unknown when a
step is unknown, else true; a rule fires when its predicate is true. Then the PMML rule
selection methods:
  weightedSum  the class with the largest sum of the fired rules' weights (the script checks
               that no two classes tie), confidence = that sum / the number of fired rules;
  weightedMax  the fired rule of the largest weight (the first in node order on ties), its
               class and confidence.
Writes scoring/plugins/ruleeval/tests/data/iris_node_rules.txt:

  blank <row> <column>                       the blanked cells (column 0 .. 3)
  rule <node> <class index> <weight> <confidence>
  score <method> <row> <class index> <confidence> <fired node ids, comma-separated>
      method is weightedSum or weightedMax, for every row, on the blanked data

Numbers are written with repr (shortest round-trip form). Run with Debian's python3 and
python3-numpy.
"""
import os

import numpy as np

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TREE = os.path.join(ROOT, "scoring", "pmmlcore", "tests", "data", "iris_tree_sklearn.txt")
OUT = os.path.join(ROOT, "scoring", "plugins", "ruleeval", "tests", "data", "iris_node_rules.txt")

# (row, column): cells on the paths of all three classes, some deciding a step, some not.
BLANKS = [(2, 0), (3, 1), (10, 3), (25, 2), (60, 3), (70, 2), (77, 3), (106, 2), (120, 3), (133, 2)]


def read_tree():
    nodes = []
    with open(TREE) as handle:
        for line in handle:
            parts = line.split()
            if parts and parts[0] == "node":
                nodes.append({"feature": int(parts[2]), "threshold": float(parts[3]),
                              "left": int(parts[4]), "right": int(parts[5]),
                              "counts": [float(x) for x in parts[6:9]]})
    return nodes


def paths(nodes):
    """The steps (feature, threshold, goes left) from the root to every node."""
    out = {0: []}
    for node_id, node in enumerate(nodes):
        if node["feature"] < 0:
            continue
        step = (node["feature"], node["threshold"])
        out[node["left"]] = out[node_id] + [step + (True,)]
        out[node["right"]] = out[node_id] + [step + (False,)]
    return out


def main():
    data = np.genfromtxt(os.path.join(ROOT, "testdata", "iris.csv"), delimiter=",", skip_header=1,
                         usecols=(0, 1, 2, 3))
    for row, column in BLANKS:
        data[row, column] = np.nan
    nodes = read_tree()
    node_paths = paths(nodes)
    n = data.shape[0]
    rules = []
    for node_id, node in enumerate(nodes):
        counts = node["counts"]
        total = sum(counts)
        majority = int(np.argmax(counts))
        false = np.zeros(n, dtype=bool)
        unknown = np.zeros(n, dtype=bool)
        for feature, threshold, left in node_paths[node_id]:
            x = data[:, feature]
            missing = np.isnan(x)
            holds = (x <= threshold) if left else (x > threshold)
            false |= ~missing & ~holds
            unknown |= missing
        fires = ~false & ~unknown
        rules.append((node_id, majority, total, counts[majority] / total, fires))

    lines = ["blank %d %d" % cell for cell in BLANKS]
    for node_id, majority, weight, confidence, _ in rules:
        lines.append("rule %d %d %r %r" % (node_id, majority, weight, confidence))
    for row in range(n):
        fired = [rule for rule in rules if rule[4][row]]
        ids = ",".join(str(rule[0]) for rule in fired)
        sums = np.zeros(3)
        for rule in fired:
            sums[rule[1]] += rule[2]
        best = int(np.argmax(sums))
        assert np.sum(sums == sums[best]) == 1, "tied weight sums in row %d" % row
        lines.append("score weightedSum %d %d %r %s" % (row, best, sums[best] / len(fired), ids))
        top = max(fired, key=lambda rule: rule[2])  # max keeps the first of equal weights
        lines.append("score weightedMax %d %d %r %s" % (row, top[1], top[3], ids))
    with open(OUT, "w") as handle:
        handle.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
