#!/usr/bin/python3
"""Reference trees of the tree plug-in's PMML reading tests.

Fits scikit-learn's DecisionTreeClassifier(random_state=0) on testdata/iris.csv (the four
measurements; Species as the class, classes in sklearn's sorted order) and
DecisionTreeRegressor(max_depth=5, random_state=0) on testdata/mtcars.csv (mpg from cyl, disp,
hp, drat, wt, qsec), and writes for each

  testdata/pmml/tree_<name>_sklearn.xml
      a PMML 4.1 TreeModel of the fitted tree: every node a Node with id = sklearn's node index,
      score = sklearn's prediction at the node (the first class of the largest count; the mean
      for regression) and recordCount = the node's training records; a classification node
      lists every class in a ScoreDistribution with its count. The root holds True; a left
      child holds "lessOrEqual" the threshold, a right child "greaterThan" (sklearn sends a
      record left when its value <= threshold). Thresholds are written with repr (shortest
      round-trip text).
  scoring/plugins/treeeval/tests/data/tree_<name>_sklearn.csv
      one line per row of the data file, in file order: row, leaf (sklearn's apply), then for
      classification the leaf's training records, predict (class name) and predict_proba per
      class, for regression predict (repr).

Run with Debian's python3 and python3-sklearn (1.2); the files are read with the csv module.
"""
import csv
import os

import numpy as np
from sklearn.tree import DecisionTreeClassifier, DecisionTreeRegressor

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
IRIS_FEATURES = ["Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"]
MTCARS_FEATURES = ["cyl", "disp", "hp", "drat", "wt", "qsec"]
HEADER = ('<?xml version="1.0" encoding="UTF-8"?>\n'
          '<!-- Written by tools/refgen/treeeval_sklearn_trees.py; do not edit by hand. -->\n'
          '<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">\n'
          '  <Header copyright="Copyright (C) AkSuite contributors" description="scikit-learn %s">\n'
          '    <Application name="scikit-learn" version="1.2"/>\n'
          '  </Header>\n')


def num(x):
    return repr(float(x))


def node_lines(tree, node, features, classes, predicate, depth, lines):
    pad = "  " * depth
    n = int(tree.n_node_samples[node])
    value = tree.value[node][0]
    if classes is not None:
        score = classes[int(np.argmax(value))]
    else:
        score = num(value[0])
    lines.append('%s<Node id="%d" score="%s" recordCount="%d">' % (pad, node, score, n))
    lines.append(pad + "  " + predicate)
    if classes is not None:
        for name, count in zip(classes, value):
            lines.append('%s  <ScoreDistribution value="%s" recordCount="%s"/>' % (pad, name, num(count)))
    left, right = tree.children_left[node], tree.children_right[node]
    if left != -1:
        field = features[int(tree.feature[node])]
        threshold = num(tree.threshold[node])
        node_lines(tree, int(left), features, classes,
                   '<SimplePredicate field="%s" operator="lessOrEqual" value="%s"/>' % (field, threshold),
                   depth + 1, lines)
        node_lines(tree, int(right), features, classes,
                   '<SimplePredicate field="%s" operator="greaterThan" value="%s"/>' % (field, threshold),
                   depth + 1, lines)
    lines.append(pad + "</Node>")


def document(model, features, target, classes, function):
    lines = [(HEADER % type(model).__name__).rstrip("\n")]
    lines.append('  <DataDictionary numberOfFields="%d">' % (len(features) + 1))
    for name in features:
        lines.append('    <DataField name="%s" optype="continuous" dataType="double"/>' % name)
    if classes is not None:
        lines.append('    <DataField name="%s" optype="categorical" dataType="string">' % target)
        for name in classes:
            lines.append('      <Value value="%s"/>' % name)
        lines.append("    </DataField>")
    else:
        lines.append('    <DataField name="%s" optype="continuous" dataType="double"/>' % target)
    lines.append("  </DataDictionary>")
    lines.append('  <TreeModel modelName="%s" functionName="%s" splitCharacteristic="binarySplit">'
                 % (type(model).__name__, function))
    lines.append("    <MiningSchema>")
    for name in features:
        lines.append('      <MiningField name="%s"/>' % name)
    lines.append('      <MiningField name="%s" usageType="predicted"/>' % target)
    lines.append("    </MiningSchema>")
    body = []
    node_lines(model.tree_, 0, features, classes, "<True/>", 3, body)
    lines += body
    lines.append("  </TreeModel>")
    lines.append("</PMML>")
    return "\n".join(lines) + "\n"


def write(path, text):
    with open(os.path.join(ROOT, path), "w") as out:
        out.write(text)
    print(path)


def read_columns(name):
    with open(os.path.join(ROOT, "testdata", name), newline="") as f:
        rows = list(csv.reader(f))
    return {column: [row[i] for row in rows[1:]] for i, column in enumerate(rows[0])}


def matrix(columns, names):
    return np.array([[float(v) for v in columns[name]] for name in names], dtype=np.float64).T


def main():
    iris = read_columns("iris.csv")
    x = matrix(iris, IRIS_FEATURES)
    classifier = DecisionTreeClassifier(random_state=0).fit(x, np.array(iris["Species"]))
    classes = [str(c) for c in classifier.classes_]
    write("testdata/pmml/tree_iris_sklearn.xml",
          document(classifier, IRIS_FEATURES, "Species", classes, "classification"))
    rows = ["row,leaf,count,predict," + ",".join("proba_" + c for c in classes)]
    for i, (leaf, predicted, proba) in enumerate(zip(classifier.apply(x), classifier.predict(x),
                                                       classifier.predict_proba(x))):
        count = int(classifier.tree_.n_node_samples[leaf])
        rows.append("%d,%d,%d,%s,%s" % (i, leaf, count, predicted, ",".join(num(p) for p in proba)))
    write("scoring/plugins/treeeval/tests/data/tree_iris_sklearn.csv", "\n".join(rows) + "\n")

    mtcars = read_columns("mtcars.csv")
    x = matrix(mtcars, MTCARS_FEATURES)
    regressor = DecisionTreeRegressor(max_depth=5, random_state=0).fit(x, matrix(mtcars, ["mpg"])[:, 0])
    write("testdata/pmml/tree_mtcars_sklearn.xml",
          document(regressor, MTCARS_FEATURES, "mpg", None, "regression"))
    rows = ["row,leaf,predict"]
    for i, (leaf, predicted) in enumerate(zip(regressor.apply(x), regressor.predict(x))):
        rows.append("%d,%d,%s" % (i, leaf, num(predicted)))
    write("scoring/plugins/treeeval/tests/data/tree_mtcars_sklearn.csv", "\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
