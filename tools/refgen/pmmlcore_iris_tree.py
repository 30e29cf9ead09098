#!/usr/bin/python3
"""Reference tree of the scoring core's end-to-end model test.

Fits scikit-learn's DecisionTreeClassifier(max_depth=3, random_state=0) on testdata/iris.csv
(the four measurements, Species as the class; classes in sklearn's sorted order setosa,
versicolor, virginica) and writes scoring/pmmlcore/tests/data/iris_tree_sklearn.txt:

  classes <name> <name> <name>
  node <id> <feature> <threshold> <left> <right> <count0> <count1> <count2>
      one line per node in sklearn's node order; feature is the column index (0 Sepal.Length,
      1 Sepal.Width, 2 Petal.Length, 3 Petal.Width) or -1 for a leaf; a record goes left when
      its value <= threshold; counts are the training records of each class at the node
  row <index> <predicted class index> <proba0> <proba1> <proba2>
      sklearn's predict and predict_proba for every row of the file, in file order
The tree plug-in's tests (scoring/plugins/treeeval) read the same file.

It also writes scoring/pmmlcore/tests/data/iris_tree_predicates.xml: a DataDictionary of the
five columns, then for every leaf of the same tree (in sklearn's node order) a
<Leaf node="<id>" class="<predicted class>"> holding a CompoundPredicate "and" of a True and
one SimplePredicate per step of the leaf's path (lessOrEqual the threshold to the left,
greaterThan to the right), where the class is sklearn's predict for the leaf's training
records; and two <Mask> elements, each a SimpleSetPredicate on Species ("isIn", "isNotIn")
with the pandas Series.isin mask of that list over the rows of the file (negated for
"isNotIn") as a text of 0 and 1 in file order.

Numbers are written with repr (shortest round-trip form). Run with Debian's python3 and
python3-sklearn (1.2).
"""
import os

import numpy as np
import pandas as pd
from sklearn.tree import DecisionTreeClassifier

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FEATURES = ["Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"]


def main():
    data = pd.read_csv(os.path.join(ROOT, "testdata", "iris.csv"))
    x = data[FEATURES].to_numpy(dtype=np.float64)
    y = data["Species"].to_numpy()
    model = DecisionTreeClassifier(max_depth=3, random_state=0).fit(x, y)
    tree = model.tree_
    out_path = os.path.join(ROOT, "scoring", "pmmlcore", "tests", "data", "iris_tree_sklearn.txt")
    with open(out_path, "w") as out:
        out.write("classes " + " ".join(model.classes_) + "\n")
        for node in range(tree.node_count):
            leaf = tree.children_left[node] == -1
            feature = -1 if leaf else int(tree.feature[node])
            threshold = 0.0 if leaf else float(tree.threshold[node])
            counts = " ".join(repr(float(c)) for c in tree.value[node][0])
            out.write(f"node {node} {feature} {threshold!r} {int(tree.children_left[node])} "
                      f"{int(tree.children_right[node])} {counts}\n")
        predicted = model.predict(x)
        proba = model.predict_proba(x)
        index = {name: i for i, name in enumerate(model.classes_)}
        for row in range(len(x)):
            probs = " ".join(repr(float(p)) for p in proba[row])
            out.write(f"row {row} {index[predicted[row]]} {probs}\n")
    print(out_path)
    write_predicates(data, model)


# The species lists of the two set predicates of the golden file.
MASKS = [("isIn", ["setosa", "virginica"]), ("isNotIn", ["setosa"])]


def leaf_paths(tree):
    """(leaf id, [(feature, threshold, goes left)]) for every leaf, in node order."""
    paths = {0: []}
    for node in range(tree.node_count):
        left, right = tree.children_left[node], tree.children_right[node]
        if left == -1:
            continue
        step = (int(tree.feature[node]), float(tree.threshold[node]))
        paths[int(left)] = paths[node] + [step + (True,)]
        paths[int(right)] = paths[node] + [step + (False,)]
    return [(node, paths[node]) for node in range(tree.node_count) if tree.children_left[node] == -1]


def write_predicates(data, model):
    tree = model.tree_
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Written by tools/refgen/pmmlcore_iris_tree.py; do not edit by hand. -->",
             '<IrisTreePredicates>',
             '  <DataDictionary numberOfFields="5">']
    for name in FEATURES:
        lines.append(f'    <DataField name="{name}" optype="continuous" dataType="double"/>')
    lines.append('    <DataField name="Species" optype="categorical" dataType="string">')
    for name in model.classes_:
        lines.append(f'      <Value value="{name}"/>')
    lines += ["    </DataField>", "  </DataDictionary>"]
    for node, path in leaf_paths(tree):
        predicted = model.classes_[int(np.argmax(tree.value[node][0]))]
        lines.append(f'  <Leaf node="{node}" class="{predicted}">')
        lines.append('    <CompoundPredicate booleanOperator="and">')
        lines.append("      <True/>")
        for feature, threshold, left in path:
            op = "lessOrEqual" if left else "greaterThan"
            lines.append(f'      <SimplePredicate field="{FEATURES[feature]}" operator="{op}" '
                         f'value="{threshold!r}"/>')
        lines += ["    </CompoundPredicate>", "  </Leaf>"]
    for op, names in MASKS:
        mask = data["Species"].isin(names)
        if op == "isNotIn":
            mask = ~mask
        rows = "".join("1" if m else "0" for m in mask)
        lines.append("  <Mask>")
        lines.append(f'    <SimpleSetPredicate field="Species" booleanOperator="{op}">'
                     f'<Array type="string">{" ".join(names)}</Array></SimpleSetPredicate>')
        lines.append(f"    <Rows>{rows}</Rows>")
        lines.append("  </Mask>")
    lines.append("</IrisTreePredicates>")
    out_path = os.path.join(ROOT, "scoring", "pmmlcore", "tests", "data", "iris_tree_predicates.xml")
    with open(out_path, "w") as out:
        out.write("\n".join(lines) + "\n")
    print(out_path)


if __name__ == "__main__":
    main()
