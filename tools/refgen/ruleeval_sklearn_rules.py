#!/usr/bin/python3
"""Reference rule set documents of the rule set plug-in's end-to-end tests.

Fits scikit-learn's DecisionTreeClassifier(random_state=0) on testdata/iris.csv (the four
measurements; Species as the class, classes in sklearn's sorted order) and writes PMML 4.1
RuleSetModel documents of it to testdata/pmml/:

  iris_rules.xml            a rule per leaf (firstHit): id = sklearn's node index, score = the
                            leaf's majority class (the first of the largest count, as predict),
                            recordCount, nbCorrect, confidence = majority share, weight = count,
                            a ScoreDistribution per class
  iris_rules_sum.xml        a rule per node (weightedSum): the root's rule is True, every other
                            rule the "and" of its path ("lessOrEqual" the threshold to the left,
                            "greaterThan" to the right); weight = node count, confidence =
                            majority share
  iris_rules_max.xml        the same rules under weightedMax
  iris_rules_cost.xml       the weightedSum node rules with misclassification costs (an
                            Extension of X-MisclassificationCost entries: predicting versicolor
                            when virginica is true costs 4, virginica when versicolor 0.5)
  iris_rules_coded.xml      the cost document with the species coded 1000001 to 1000003 (an
                            integer field; costs of type "J")
  iris_rules_two.xml        two rule set models: the leaf rules (firstHit) of two trees fitted
                            on bootstrap samples (numpy default_rng(1), rows drawn with
                            replacement)
  iris_rules_list.xml       the leaf rules as a decision list (algorithmName "DecisionList")

and scoring/plugins/ruleeval/tests/data/iris_rules_expected.csv: for every document and every
row of a copy of iris with ten blanked cells (BLANKS) and of the complete file, the class
(text), confidence (repr; "-1" for the decision list) and fired rule ids ("|"-separated) of a
numpy evaluation of the same rules: a comparison on a blank cell is unknown, an "and" is false
when a step is false, else unknown when a step is unknown; a rule fires when it is true. The
selection methods: firstHit the first fired rule; weightedMax the first fired rule of the
largest weight; weightedSum the class of the largest weight sum (the script checks there is no
tie), confidence = sum / fired rules; costs: E_i = sum over j != i of sum_j C[i][j], the first
smallest E wins and the confidence is its sum / fired rules; several models: the confidences
summed per class, the first largest wins, confidence = total / the sum of all models'
confidences; a decision list answers the last model and no confidence. A row where no rule
fires answers the first class with confidence 0. It also writes sklearn's predict of the full
tree per row (column "sklearn"). Every document is checked against pmml-4-1.xsd by xmllint.

Run with Debian's python3, python3-numpy and python3-sklearn (1.2), and xmllint.
"""
import csv
import os
import subprocess

import numpy as np
from sklearn.tree import DecisionTreeClassifier

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCHEMA = os.environ.get("AK_PMML_SCHEMA", os.path.join(ROOT, "foundation", "statbase", "tests", "data", "schemas", "pmml-4-1.xsd"))
FEATURES = ["Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"]
BLANKS = [(2, 0), (3, 1), (10, 3), (25, 2), (60, 3), (70, 2), (77, 3), (106, 2), (120, 3), (133, 2)]
CODES = ["1000001", "1000002", "1000003"]
# (predicted, true, cost) by class index
COSTS = [(1, 2, 4.0), (2, 1, 0.5)]


def read_iris():
    rows = []
    with open(os.path.join(ROOT, "testdata", "iris.csv")) as handle:
        reader = csv.reader(handle)
        next(reader)
        for line in reader:
            rows.append(([float(x) for x in line[:4]], line[4]))
    return np.array([r[0] for r in rows]), [r[1] for r in rows]


def tree_rules(tree, leaves_only):
    """(node id, path steps, counts) per node in sklearn's order."""
    t = tree.tree_
    paths = {0: []}
    out = []
    for node in range(t.node_count):
        left, right = t.children_left[node], t.children_right[node]
        if left >= 0:
            step = (int(t.feature[node]), float(t.threshold[node]))
            paths[left] = paths[node] + [step + (True,)]
            paths[right] = paths[node] + [step + (False,)]
        counts = t.value[node][0] * t.weighted_n_node_samples[node] / t.value[node][0].sum()
        counts = np.round(counts).astype(int)
        if leaves_only and left >= 0:
            continue
        out.append((node, paths[node], counts))
    return out


def rule(node, path, counts, classes):
    majority = int(np.argmax(counts))
    total = int(counts.sum())
    return {"id": str(node), "path": path, "class": majority, "records": total, "correct": int(counts[majority]),
            "confidence": counts[majority] / total, "weight": float(total), "counts": counts}


def predicate_xml(path):
    steps = ['<SimplePredicate field="%s" operator="%s" value="%r"/>' % (FEATURES[f], "lessOrEqual" if left else "greaterThan", t)
             for f, t, left in path]
    if not steps:
        return "<True/>"
    if len(steps) == 1:
        return steps[0]
    return '<CompoundPredicate booleanOperator="and">' + "".join(steps) + "</CompoundPredicate>"


def document(rule_sets, method, labels, numeric=False, costs=False, algorithm=None):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">',
           '<Header description="scikit-learn DecisionTreeClassifier(random_state=0) on iris as rules"/>',
           '<DataDictionary numberOfFields="5">']
    for name in FEATURES:
        out.append('<DataField name="%s" optype="continuous" dataType="double"/>' % name)
    out.append('<DataField name="Species" optype="categorical" dataType="%s">' % ("integer" if numeric else "string"))
    out += ['<Value value="%s"/>' % label for label in labels]
    out.append("</DataField></DataDictionary>")
    for rules in rule_sets:
        attributes = ' algorithmName="%s"' % algorithm if algorithm else ""
        out.append('<RuleSetModel functionName="classification"%s><MiningSchema>' % attributes)
        out += ['<MiningField name="%s"/>' % name for name in FEATURES]
        out.append('<MiningField name="Species" usageType="predicted"/></MiningSchema>')
        out.append('<RuleSet defaultScore="%s" defaultConfidence="0"><RuleSelectionMethod criterion="%s"/>' % (labels[0], method))
        for r in rules:
            out.append('<SimpleRule id="%s" score="%s" recordCount="%d" nbCorrect="%d" confidence="%r" weight="%r">'
                       % (r["id"], labels[r["class"]], r["records"], r["correct"], r["confidence"], r["weight"]))
            out.append(predicate_xml(r["path"]))
            out += ['<ScoreDistribution value="%s" recordCount="%d"/>' % (labels[c], r["counts"][c]) for c in range(3)]
            out.append("</SimpleRule>")
        out.append("</RuleSet></RuleSetModel>")
    if costs:
        kind = "J" if numeric else "A"
        out.append('<Extension name="costs">')
        for predicted, true, cost in COSTS:
            out.append('<X-MisclassificationCost><X-PredictedValue type="%s">%s</X-PredictedValue>'
                       '<X-ActualValue type="%s">%s</X-ActualValue><X-Cost>%r</X-Cost></X-MisclassificationCost>'
                       % (kind, labels[predicted], kind, labels[true], cost))
        out.append("</Extension>")
    out.append("</PMML>")
    return "\n".join(out) + "\n"


def fires(rules, data):
    out = []
    for r in rules:
        false = np.zeros(len(data), dtype=bool)
        unknown = np.zeros(len(data), dtype=bool)
        for f, t, left in r["path"]:
            x = data[:, f]
            missing = np.isnan(x)
            holds = x <= t if left else x > t
            false |= ~missing & ~holds
            unknown |= missing
        out.append(~false & ~unknown)
    return out


def score_one(rules, fired_mask, row, method, cost_matrix):
    fired = [r for r, mask in zip(rules, fired_mask) if mask[row]]
    if not fired:
        return 0, 0.0, []
    ids = [r["id"] for r in fired]
    if method == "firstHit":
        return fired[0]["class"], fired[0]["confidence"], ids[:1]
    if method == "weightedMax":
        top = max(fired, key=lambda r: r["weight"])
        return top["class"], top["confidence"], ids
    sums = np.zeros(3)
    for r in fired:
        sums[r["class"]] += r["weight"]
    best = int(np.argmax(sums))
    assert np.sum(sums == sums[best]) == 1, "tied weight sums"
    if cost_matrix is not None:
        expected = [sum(sums[j] * cost_matrix[i][j] for j in range(3) if j != i) for i in range(3)]
        best = int(np.argmin(expected))
    return best, sums[best] / len(fired), ids


def cost_matrix():
    matrix = [[0.0 if i == j else 1.0 for j in range(3)] for i in range(3)]
    for predicted, true, cost in COSTS:
        matrix[predicted][true] = cost
    return matrix


def main():
    data, species = read_iris()
    classes = sorted(set(species))
    target = np.array([classes.index(s) for s in species])
    tree = DecisionTreeClassifier(random_state=0).fit(data, target)
    leaves = [rule(n, p, c, classes) for n, p, c in tree_rules(tree, True)]
    nodes = [rule(n, p, c, classes) for n, p, c in tree_rules(tree, False)]
    rng = np.random.default_rng(1)
    boot = []
    for _ in range(2):
        sample = rng.integers(0, len(data), len(data))
        fitted = DecisionTreeClassifier(random_state=0).fit(data[sample], target[sample])
        boot.append([rule(n, p, c, classes) for n, p, c in tree_rules(fitted, True)])
    docs = [
        ("iris_rules", [leaves], "firstHit", classes, False, False, None),
        ("iris_rules_sum", [nodes], "weightedSum", classes, False, False, None),
        ("iris_rules_max", [nodes], "weightedMax", classes, False, False, None),
        ("iris_rules_cost", [nodes], "weightedSum", classes, False, True, None),
        ("iris_rules_coded", [nodes], "weightedSum", CODES, True, True, None),
        ("iris_rules_two", boot, "firstHit", classes, False, False, None),
        ("iris_rules_list", [leaves], "firstHit", classes, False, False, "DecisionList"),
    ]
    blanked = data.copy()
    for row, column in BLANKS:
        blanked[row, column] = np.nan
    predicted = tree.predict(data)
    lines = [["document", "data", "row", "class", "confidence", "fired", "sklearn"]]
    for name, rule_sets, method, labels, numeric, costs, algorithm in docs:
        path = os.path.join(ROOT, "testdata", "pmml", name + ".xml")
        with open(path, "w") as handle:
            handle.write(document(rule_sets, method, labels, numeric, costs, algorithm))
        subprocess.run(["xmllint", "--noout", "--schema", SCHEMA, path], check=True, capture_output=True)
        matrix = cost_matrix() if costs else None
        for which, values in (("full", data), ("blanked", blanked)):
            masks = [fires(rules, values) for rules in rule_sets]
            for row in range(len(values)):
                answers = [score_one(rules, mask, row, method, matrix) for rules, mask in zip(rule_sets, masks)]
                ids = [i for a in answers for i in a[2]]
                category, confidence = answers[-1][0], answers[-1][1]
                if len(rule_sets) > 1 and algorithm is None:
                    totals = np.zeros(3)
                    for a in answers:
                        totals[a[0]] += a[1]
                    total = sum(a[1] for a in answers)
                    category = int(np.argmax(totals))
                    confidence = totals[category] / total if total > 0 else totals[category]
                text = repr(float(confidence)) if algorithm is None else "-1"
                lines.append([name, which, row, labels[category], text, "|".join(ids), classes[predicted[row]]])
    with open(os.path.join(ROOT, "scoring", "plugins", "ruleeval", "tests", "data", "iris_rules_expected.csv"), "w", newline="") as handle:
        csv.writer(handle, lineterminator="\n").writerows(lines)


if __name__ == "__main__":
    main()
