#!/usr/bin/python3
"""Reference forests of the ensemble plug-in's tests.

Fits scikit-learn's RandomForestClassifier on testdata/iris.csv (the four measurements; Species
as the class, classes in sklearn's sorted order) and writes each fitted forest as a PMML 4.1
MiningModel of the combined form: modelName "ensemble", one DecisionTree member per tree and a
final Regression whose LocalTransformations/DerivedField/Apply names the combination rule.
Every tree node lists every class in a ScoreDistribution with its (bootstrap-weighted) count and
its probability repr(count / node total), which is what the tree's predict_proba answers; a
left child holds "lessOrEqual" the threshold, a right child "greaterThan".

  testdata/pmml/forest_iris_sklearn.xml
      RandomForestClassifier(n_estimators=100, random_state=0), rule "avg".
  scoring/plugins/ensembleeval/tests/data/forest_iris_sklearn.csv
      per row of iris.csv: row, predict, predict_proba per class (repr).
  scoring/plugins/ensembleeval/tests/data/forest5_iris_<rule>.xml
      RandomForestClassifier(n_estimators=5, random_state=1) with the rules "max", "median",
      "weightedAverage", "ensembleVoting" and "ensembleWeightedVoting"; the two weighted
      documents carry the weights WEIGHTS in a TransformationDictionary DefineFunction named
      after the rule.
  scoring/plugins/ensembleeval/tests/data/forest5_iris_rules.csv
      per rule and row: rule, row, predicted class, score per class (repr), computed with numpy
      from the five trees' predict_proba P (trees x classes) and their predictions
      c_j = argmax P_j:
        max            max(P, axis=0) (never below 0)
        median         numpy.median(P, axis=0)
        weightedAverage  sum_j w_j / sum(w) * P_j
        ensembleVoting   votes_i = #{j: c_j = i}; the winner's score is the mean of P_j[winner]
                         over the trees voting for it, the others 0
        ensembleWeightedVoting  v_j = L_j / sum(L), L_j = max(log10(w_j / (1 - w_j)), 0);
                         votes_i = sum of v_j over c_j = i; the winner's score is
                         sum v_j P_j[winner] / sum v_j over its voters, the others 0
      The winner is the first largest score (numpy.argmax).

Every document validates with xmllint --schema pmml-4-1.xsd. Run with Debian's python3 and
python3-sklearn (1.2).
"""
import csv
import os

import numpy as np
from sklearn.ensemble import RandomForestClassifier

# The tree script's number text (repr: the shortest round-trip text) and file writer.
from treeeval_sklearn_trees import ROOT, num, write

DATA = "scoring/plugins/ensembleeval/tests/data"
FEATURES = ["Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"]
WEIGHTS = [0.9, 0.6, 0.8, 0.55, 0.7]
RULES = ["max", "median", "weightedAverage", "ensembleVoting", "ensembleWeightedVoting"]


def node_lines(tree, node, classes, predicate, depth, lines):
    pad = "  " * depth
    value = tree.value[node][0]
    total = value.sum()
    lines.append('%s<Node id="%d" score="%s" recordCount="%s">'
                 % (pad, node, classes[int(np.argmax(value))], num(total)))
    lines.append(pad + "  " + predicate)
    for name, count in zip(classes, value):
        lines.append('%s  <ScoreDistribution value="%s" recordCount="%s" probability="%s"/>'
                     % (pad, name, num(count), num(count / total)))
    left, right = tree.children_left[node], tree.children_right[node]
    if left != -1:
        field = FEATURES[int(tree.feature[node])]
        threshold = num(tree.threshold[node])
        node_lines(tree, int(left), classes,
                   '<SimplePredicate field="%s" operator="lessOrEqual" value="%s"/>' % (field, threshold),
                   depth + 1, lines)
        node_lines(tree, int(right), classes,
                   '<SimplePredicate field="%s" operator="greaterThan" value="%s"/>' % (field, threshold),
                   depth + 1, lines)
    lines.append(pad + "</Node>")


def document(forest, classes, rule, weights):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Written by tools/refgen/ensembleeval_sklearn_forests.py; do not edit by hand. -->",
             '<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">',
             '  <Header copyright="Copyright (C) AkSuite contributors" description="scikit-learn RandomForestClassifier">',
             '    <Application name="scikit-learn" version="1.2"/>',
             "  </Header>",
             '  <DataDictionary numberOfFields="%d">' % (len(FEATURES) + 1)]
    for name in FEATURES:
        lines.append('    <DataField name="%s" optype="continuous" dataType="double"/>' % name)
    lines.append('    <DataField name="Species" optype="categorical" dataType="string">')
    for name in classes:
        lines.append('      <Value value="%s"/>' % name)
    lines.append("    </DataField>")
    lines.append("  </DataDictionary>")
    if weights:
        lines.append("  <TransformationDictionary>")
        lines.append('    <DefineFunction name="%s" optype="continuous" dataType="double">' % rule)
        lines.append('      <ParameterField name="p"/>')
        lines.append('      <Apply function="+">')
        for w in weights:
            lines.append('        <Apply function="*"><Constant>%s</Constant><FieldRef field="p"/></Apply>' % num(w))
        lines.append("      </Apply>")
        lines.append("    </DefineFunction>")
        lines.append("  </TransformationDictionary>")
    lines.append('  <MiningModel modelName="ensemble" functionName="classification" algorithmName="randomForest">')
    lines.append("    <MiningSchema>")
    for name in FEATURES:
        lines.append('      <MiningField name="%s"/>' % name)
    lines.append('      <MiningField name="Species" usageType="predicted"/>')
    lines.append("    </MiningSchema>")
    for estimator in forest.estimators_:
        lines.append('    <DecisionTree functionName="classification" splitCharacteristic="binarySplit">')
        node_lines(estimator.tree_, 0, classes, "<True/>", 3, lines)
        lines.append("    </DecisionTree>")
    lines.append('    <Regression functionName="classification">')
    lines.append("      <LocalTransformations>")
    lines.append('        <DerivedField name="combined" optype="continuous" dataType="double">')
    lines.append('          <Apply function="%s"/>' % rule)
    lines.append("        </DerivedField>")
    lines.append("      </LocalTransformations>")
    lines.append('      <RegressionTable intercept="0"/>')
    lines.append("    </Regression>")
    lines.append("  </MiningModel>")
    lines.append("</PMML>")
    return "\n".join(lines) + "\n"


def rule_scores(rule, p, w):
    """Scores per class of one row from the trees' probabilities p (trees x classes)."""
    n_classes = p.shape[1]
    if rule == "max":
        return np.maximum(p.max(axis=0), 0.0)
    if rule == "median":
        return np.median(p, axis=0)
    if rule == "weightedAverage":
        return (w / w.sum()) @ p
    votes_of = np.argmax(p, axis=1)
    if rule == "ensembleVoting":
        v = np.ones(len(p))
    else:
        odds = np.maximum(np.log10(w / (1 - w)), 0.0)
        v = odds / odds.sum()
    votes = np.array([v[votes_of == i].sum() for i in range(n_classes)])
    winner = int(np.argmax(votes))
    voters = votes_of == winner
    scores = np.zeros(n_classes)
    scores[winner] = (v[voters] * p[voters, winner]).sum() / v[voters].sum()
    return scores


def main():
    with open(os.path.join(ROOT, "testdata", "iris.csv"), newline="") as f:
        rows = list(csv.reader(f))
    x = np.array([[float(v) for v in row[:4]] for row in rows[1:]], dtype=np.float64)
    y = np.array([row[4] for row in rows[1:]])

    forest = RandomForestClassifier(n_estimators=100, random_state=0).fit(x, y)
    classes = [str(c) for c in forest.classes_]
    write("testdata/pmml/forest_iris_sklearn.xml", document(forest, classes, "avg", None))
    lines = ["row,predict," + ",".join("proba_" + c for c in classes)]
    for i, (predicted, proba) in enumerate(zip(forest.predict(x), forest.predict_proba(x))):
        lines.append("%d,%s,%s" % (i, predicted, ",".join(num(q) for q in proba)))
    write(DATA + "/forest_iris_sklearn.csv", "\n".join(lines) + "\n")

    small = RandomForestClassifier(n_estimators=5, random_state=1).fit(x, y)
    per_tree = np.stack([tree.predict_proba(x) for tree in small.estimators_], axis=1)  # rows x trees x classes
    w = np.array(WEIGHTS)
    lines = ["rule,row,predict," + ",".join("score_" + c for c in classes)]
    for rule in RULES:
        weights = WEIGHTS if rule.startswith("weighted") or rule == "ensembleWeightedVoting" else None
        write(DATA + "/forest5_iris_%s.xml" % rule, document(small, classes, rule, weights))
        for i in range(len(x)):
            scores = rule_scores(rule, per_tree[i], w)
            lines.append("%s,%d,%s,%s" % (rule, i, classes[int(np.argmax(scores))], ",".join(num(s) for s in scores)))
    write(DATA + "/forest5_iris_rules.csv", "\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
