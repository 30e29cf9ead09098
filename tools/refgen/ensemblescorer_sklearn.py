#!/usr/bin/python3
"""Reference ensembles of the ensemble score parser's end-to-end tests, written as PMML 4.1
MiningModel documents with a Segmentation (one segment per member, each with a True predicate).

Iris (testdata/iris.csv: the four measurements, Species in scikit-learn's sorted order):
  forest25_iris_average.xml    RandomForestClassifier(n_estimators=25, random_state=0), one
                               TreeModel per tree, multipleModelMethod "average"
                               (the tests score the same trees by "majorityVote" under the
                               modelName "randomForest" by editing the two attributes)
  forest25_iris.csv            row, predict, predict_proba per class; then the vote: the class
                               with the most per-tree predictions (numpy.argmax of the counts,
                               first on ties) and the vote shares (counts / 25)
  voting_iris_soft.xml         VotingClassifier(voting="soft", weights=WEIGHTS) over a
                               DecisionTreeClassifier(max_depth=3) (TreeModel), a multinomial
                               LogisticRegression (RegressionModel, softmax) and an MLPClassifier
                               behind a MinMaxScaler (NeuralNetwork, NormContinuous inputs),
                               "weightedAverage" with the weights on the segments
  voting_iris_hard.xml         the same members, voting="hard": "weightedMajorityVote"
  voting_iris.csv              row, soft predict, soft predict_proba per class, hard predict
mtcars (testdata/mtcars.csv: mpg from cyl, disp, hp, drat, wt, qsec):
  forest25_mtcars_average.xml  RandomForestRegressor(n_estimators=25, random_state=0), "average"
                               (the tests score the same trees by "median" the same way)
  forest25_mtcars.csv          row, predict, numpy.median of the 25 trees' predictions

A classification node lists every class in a ScoreDistribution with its (bootstrap-weighted)
count and probability repr(count / node total), which is what the tree's predict_proba answers;
a regression node's score is the leaf mean. Numbers are written with repr (shortest round trip).
Every document validates with xmllint --schema pmml-4-1.xsd. Output goes to
scoring/parsers/ensemblescorer/tests/data/. Run with Debian's python3 and python3-sklearn (1.2).
"""
import csv
import os
import shutil
import subprocess
import warnings

import numpy as np
from sklearn.ensemble import RandomForestClassifier, RandomForestRegressor, VotingClassifier
from sklearn.exceptions import ConvergenceWarning
from sklearn.linear_model import LogisticRegression
from sklearn.neural_network import MLPClassifier
from sklearn.pipeline import make_pipeline
from sklearn.preprocessing import MinMaxScaler
from sklearn.tree import DecisionTreeClassifier

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = "scoring/parsers/ensemblescorer/tests/data"
SCHEMA = os.path.join(ROOT, "foundation/statbase/tests/data/schemas/pmml-4-1.xsd")
IRIS = ["Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"]
MTCARS = ["cyl", "disp", "hp", "drat", "wt", "qsec"]
WEIGHTS = [1.0, 2.0, 1.5]


def num(x):
    return repr(float(x))


def schema(features, target):
    lines = ["<MiningSchema>"]
    lines += ['  <MiningField name="%s"/>' % f for f in features]
    lines.append('  <MiningField name="%s" usageType="predicted"/>' % target)
    lines.append("</MiningSchema>")
    return lines


def node_lines(tree, node, features, classes, predicate, depth, lines):
    pad = "  " * depth
    value = tree.value[node][0]
    if classes is not None:
        total = value.sum()
        lines.append('%s<Node score="%s" recordCount="%s">' % (pad, classes[int(np.argmax(value))], num(total)))
    else:
        lines.append('%s<Node score="%s" recordCount="%d">' % (pad, num(value[0]), int(tree.n_node_samples[node])))
    lines.append(pad + "  " + predicate)
    if classes is not None:
        for name, count in zip(classes, value):
            lines.append('%s  <ScoreDistribution value="%s" recordCount="%s" probability="%s"/>'
                         % (pad, name, num(count), num(count / total)))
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


def tree_model(tree, features, target, classes):
    function = "classification" if classes is not None else "regression"
    lines = ['<TreeModel functionName="%s" splitCharacteristic="binarySplit">' % function]
    lines += ["  " + l for l in schema(features, target)]
    node_lines(tree, 0, features, classes, "<True/>", 1, lines)
    lines.append("</TreeModel>")
    return lines


def regression_model(fit, features, target, classes):
    lines = ['<RegressionModel functionName="classification" normalizationMethod="softmax">']
    lines += ["  " + l for l in schema(features, target)]
    for k, c in enumerate(classes):
        lines.append('  <RegressionTable intercept="%s" targetCategory="%s">' % (num(fit.intercept_[k]), c))
        for j, f in enumerate(features):
            lines.append('    <NumericPredictor name="%s" coefficient="%s"/>' % (f, num(fit.coef_[k][j])))
        lines.append("  </RegressionTable>")
    lines.append("</RegressionModel>")
    return lines


def neural_network(scaler, mlp, features, target, classes):
    lines = ['<NeuralNetwork functionName="classification" activationFunction="logistic" normalizationMethod="softmax">']
    lines += ["  " + l for l in schema(features, target)]
    lines.append('  <NeuralInputs numberOfInputs="%d">' % len(features))
    ids = []
    for j, f in enumerate(features):
        ids.append(str(j))
        lines.append('    <NeuralInput id="%d"><DerivedField optype="continuous" dataType="double">'
                     '<NormContinuous field="%s"><LinearNorm orig="%s" norm="0"/><LinearNorm orig="%s" norm="1"/>'
                     '</NormContinuous></DerivedField></NeuralInput>'
                     % (j, f, num(scaler.data_min_[j]), num(scaler.data_max_[j])))
    lines.append("  </NeuralInputs>")
    next_id = len(features)
    sources = ids
    for layer, (weights, biases) in enumerate(zip(mlp.coefs_, mlp.intercepts_)):
        last = layer == len(mlp.coefs_) - 1
        units = [str(next_id + k) for k in range(len(biases))]
        next_id += len(biases)
        attrs = ' numberOfNeurons="%d"' % len(units)
        if last:
            attrs += ' activationFunction="identity" normalizationMethod="softmax"'
        lines.append("  <NeuralLayer%s>" % attrs)
        for k, u in enumerate(units):
            cons = "".join('<Con from="%s" weight="%s"/>' % (s, num(weights[j][k])) for j, s in enumerate(sources))
            lines.append('    <Neuron id="%s" bias="%s">%s</Neuron>' % (u, num(biases[k]), cons))
        lines.append("  </NeuralLayer>")
        sources = units
    lines.append('  <NeuralOutputs numberOfOutputs="%d">' % len(sources))
    for u, c in zip(sources, classes):
        lines.append('    <NeuralOutput outputNeuron="%s"><DerivedField optype="categorical" dataType="string">'
                     '<NormDiscrete field="%s" value="%s"/></DerivedField></NeuralOutput>' % (u, target, c))
    lines.append("  </NeuralOutputs>")
    lines.append("</NeuralNetwork>")
    return lines


def document(features, target, classes, method, members, weights=None, model_name=None, description=""):
    function = "classification" if classes is not None else "regression"
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Written by tools/refgen/ensemblescorer_sklearn.py; do not edit by hand. -->",
             '<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">',
             '  <Header copyright="Copyright (C) AkSuite contributors" description="scikit-learn %s">' % description,
             '    <Application name="scikit-learn" version="1.2"/>',
             "  </Header>",
             '  <DataDictionary numberOfFields="%d">' % (len(features) + 1)]
    for name in features:
        lines.append('    <DataField name="%s" optype="continuous" dataType="double"/>' % name)
    if classes is not None:
        lines.append('    <DataField name="%s" optype="categorical" dataType="string">' % target)
        lines += ['      <Value value="%s"/>' % c for c in classes]
        lines.append("    </DataField>")
    else:
        lines.append('    <DataField name="%s" optype="continuous" dataType="double"/>' % target)
    lines.append("  </DataDictionary>")
    name = ' modelName="%s"' % model_name if model_name else ""
    lines.append('  <MiningModel%s functionName="%s">' % (name, function))
    lines += ["    " + l for l in schema(features, target)]
    lines.append('    <Segmentation multipleModelMethod="%s">' % method)
    for i, member in enumerate(members):
        weight = ' weight="%s"' % num(weights[i]) if weights else ""
        lines.append('      <Segment id="%d"%s>' % (i + 1, weight))
        lines.append("        <True/>")
        lines += ["        " + l for l in member]
        lines.append("      </Segment>")
    lines.append("    </Segmentation>")
    lines.append("  </MiningModel>")
    lines.append("</PMML>")
    return "\n".join(lines) + "\n"


def write(name, text, validate=True):
    path = os.path.join(ROOT, OUT, name)
    with open(path, "w", newline="\n") as out:
        out.write(text)
    lint = shutil.which("xmllint")
    if validate and lint and name.endswith(".xml"):
        subprocess.run([lint, "--noout", "--nonet", "--schema", SCHEMA, path], check=True, capture_output=True)
    print(os.path.join(OUT, name))


def read(name, features, target):
    with open(os.path.join(ROOT, "testdata", name), newline="") as f:
        rows = list(csv.DictReader(f))
    x = np.array([[float(r[c]) for c in features] for r in rows], dtype=np.float64)
    return x, [r[target] for r in rows]


def main():
    warnings.simplefilter("ignore", ConvergenceWarning)
    os.makedirs(os.path.join(ROOT, OUT), exist_ok=True)

    # Forest of 25 trees on iris: average and majority vote.
    x, y = read("iris.csv", IRIS, "Species")
    forest = RandomForestClassifier(n_estimators=25, random_state=0).fit(x, y)
    classes = [str(c) for c in forest.classes_]
    trees = [tree_model(t.tree_, IRIS, "Species", classes) for t in forest.estimators_]
    write("forest25_iris_average.xml", document(IRIS, "Species", classes, "average", trees,
                                                description="RandomForestClassifier"))
    # The vote form validates too; the tests make it from the average document.
    write("forest25_iris_vote.xml", document(IRIS, "Species", classes, "majorityVote", trees,
                                             model_name="randomForest", description="RandomForestClassifier"))
    os.remove(os.path.join(ROOT, OUT, "forest25_iris_vote.xml"))
    per_tree = np.stack([np.argmax(t.predict_proba(x), axis=1) for t in forest.estimators_], axis=1)
    lines = ["row,predict," + ",".join("proba_" + c for c in classes) + ",vote," +
             ",".join("share_" + c for c in classes)]
    for i, (predicted, proba) in enumerate(zip(forest.predict(x), forest.predict_proba(x))):
        counts = np.bincount(per_tree[i], minlength=len(classes))
        shares = counts / len(forest.estimators_)
        lines.append("%d,%s,%s,%s,%s" % (i, predicted, ",".join(num(q) for q in proba), classes[int(np.argmax(counts))],
                                         ",".join(num(s) for s in shares)))
    write("forest25_iris.csv", "\n".join(lines) + "\n")

    # Voting over a tree, a logistic regression and a network, soft and hard, weighted.
    members = [("tree", DecisionTreeClassifier(max_depth=3, random_state=0)),
               ("logistic", LogisticRegression(max_iter=1000)),
               ("mlp", make_pipeline(MinMaxScaler(), MLPClassifier(hidden_layer_sizes=(5,), activation="logistic",
                                                                   max_iter=2000, random_state=1)))]
    soft = VotingClassifier(members, voting="soft", weights=WEIGHTS).fit(x, y)
    hard = VotingClassifier(members, voting="hard", weights=WEIGHTS).fit(x, y)
    # The members were fitted on the class codes 0, 1, 2 of the sorted class names.
    fitted = soft.named_estimators_
    assert list(soft.classes_) == classes
    for name in ("tree", "logistic"):
        assert list(fitted[name].classes_) == list(range(len(classes)))
    scaler, mlp = fitted["mlp"][0], fitted["mlp"][1]
    assert list(mlp.classes_) == list(range(len(classes))) and mlp.out_activation_ == "softmax"
    segments = [tree_model(fitted["tree"].tree_, IRIS, "Species", classes),
                regression_model(fitted["logistic"], IRIS, "Species", classes),
                neural_network(scaler, mlp, IRIS, "Species", classes)]
    write("voting_iris_soft.xml", document(IRIS, "Species", classes, "weightedAverage", segments, WEIGHTS,
                                           description="VotingClassifier soft"))
    write("voting_iris_hard.xml", document(IRIS, "Species", classes, "weightedMajorityVote", segments, WEIGHTS,
                                           description="VotingClassifier hard"))
    lines = ["row,soft," + ",".join("proba_" + c for c in classes) + ",hard"]
    for i, (s, proba, h) in enumerate(zip(soft.predict(x), soft.predict_proba(x), hard.predict(x))):
        lines.append("%d,%s,%s,%s" % (i, s, ",".join(num(q) for q in proba), h))
    write("voting_iris.csv", "\n".join(lines) + "\n")

    # Forest of 25 regression trees on mtcars: average and median.
    x, y = read("mtcars.csv", MTCARS, "mpg")
    y = np.array([float(v) for v in y])
    forest = RandomForestRegressor(n_estimators=25, random_state=0).fit(x, y)
    trees = [tree_model(t.tree_, MTCARS, "mpg", None) for t in forest.estimators_]
    write("forest25_mtcars_average.xml", document(MTCARS, "mpg", None, "average", trees,
                                                  description="RandomForestRegressor"))
    write("forest25_mtcars_median.xml", document(MTCARS, "mpg", None, "median", trees,
                                                 description="RandomForestRegressor"))
    os.remove(os.path.join(ROOT, OUT, "forest25_mtcars_median.xml"))
    per_tree = np.stack([t.predict(x) for t in forest.estimators_], axis=1)
    lines = ["row,predict,median"]
    for i, predicted in enumerate(forest.predict(x)):
        lines.append("%d,%s,%s" % (i, num(predicted), num(np.median(per_tree[i]))))
    write("forest25_mtcars.csv", "\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
