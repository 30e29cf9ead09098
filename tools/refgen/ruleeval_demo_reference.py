#!/usr/bin/python3
"""Expected output of the scoring example on the leaf rule set of testdata/pmml.

examples/pmml_score_demo testdata/iris.csv testdata/pmml/iris_rules.xml scores the rule per leaf
(firstHit) that ruleeval_sklearn_rules.py writes from scikit-learn 1.2's
DecisionTreeClassifier(random_state=0) on the four iris measurements. This script fits the same
tree and writes examples/pmml_score_demo_rules_expected.txt, one regular expression per line,
which examples/CheckOutput.cmake matches against the program's output:
  - records 1, 51 and 101 (the records the example prints): the record number, sklearn's predict, the confidence of the leaf the
    row falls in (the leaf's majority share, printed with 6 decimals) and the leaf's node index
    (the id of the rule that fires first);
  - the confusion table: one line per predicted species (in order of first prediction) with its
    counts under setosa, versicolor and virginica (the observed species in order of first
    appearance).

Python 3 with numpy and scikit-learn (Debian python3-numpy, python3-sklearn).
"""
import os
import sys

import numpy as np
from sklearn.tree import DecisionTreeClassifier

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ruleeval_sklearn_rules import ROOT, read_iris  # noqa: E402


def main():
    data, species = read_iris()
    classes = sorted(set(species))
    target = np.array([classes.index(s) for s in species])
    tree = DecisionTreeClassifier(random_state=0).fit(data, target)
    predicted = tree.predict(data)
    leaves = tree.apply(data)
    t = tree.tree_
    lines = ["^pmml_score_demo on iris\\.csv and iris_rules\\.xml: ",
             "Model read through the model factory: iris_rules.xml \\(model type 23\\), 150 records"]
    for i in (0, 50, 100):
        counts = t.value[leaves[i]][0]
        confidence = counts.max() / counts.sum()
        lines.append("%d +%s +%s +%d" % (i + 1, classes[predicted[i]], ("%.6f" % confidence).replace(".", "\\."), leaves[i]))
    lines.append("Predictions against Species")
    observed = []
    for s in species:
        if s not in observed:
            observed.append(s)
    shown = []
    for p in predicted:
        if classes[p] not in shown:
            shown.append(classes[p])
    for name in shown:
        k = classes.index(name)
        counts = [int(((predicted == k) & (np.array(species) == s)).sum()) for s in observed]
        lines.append(name + "".join(" +%d" % c for c in counts))
    with open(os.path.join(ROOT, "examples", "pmml_score_demo_rules_expected.txt"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
