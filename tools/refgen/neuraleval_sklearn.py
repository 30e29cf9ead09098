#!/usr/bin/env python3
"""Reference networks for the neural network scoring plug-in, trained with scikit-learn 1.2
(sklearn.neural_network.MLPClassifier and MLPRegressor, Debian's python3-sklearn) and written
as PMML 4.1 NeuralNetwork documents with the probabilities and predictions scikit-learn gives.

Networks (inputs scaled to [0, 1] by the two-point NormContinuous of each continuous field, a
string field as a group of NormDiscrete inputs, a flag field through MapValues):
  sk_iris_softmax.xml   iris, logistic hidden layer, softmax output over the three species
  sk_iris_binary.xml    versicolor against virginica, tanh hidden layer, one logistic output
                        unit for "virginica" ("versicolor" is the omitted category)
  sk_mtcars_reg.xml     mpg of mtcars, tanh hidden layer, identity output on mpg scaled to
                        [0, 1] by a NormContinuous of the target
The iris string field "band" is the tercile of Sepal.Width ("low", "mid", "high") and the flag
"wide" is "yes" when Sepal.Width > 3; in mtcars "cyl" is written as text and "am" is the flag
("automatic", "manual").

Writes scoring/plugins/neuraleval/tests/data/documents/sk_*.xml and
scoring/plugins/neuraleval/tests/data/<name>.csv: the record's fields, then
p_<category> columns (predict_proba, written with repr) and "predicted" (predict).
Run from the repository root: /usr/bin/python3 tools/refgen/neuraleval_sklearn.py
"""
import csv
import os
import warnings

import numpy as np
from sklearn.exceptions import ConvergenceWarning
from sklearn.neural_network import MLPClassifier, MLPRegressor

OUT = "scoring/plugins/neuraleval/tests/data"
DOCS = os.path.join(OUT, "documents")


def r(x):
    return repr(float(x))


def read_csv(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


class Net:
    """The PMML text of one network."""

    def __init__(self, function, activation, normalization=None):
        self.function = function
        self.activation = activation
        self.normalization = normalization
        self.fields = []      # DataField texts
        self.schema = []      # MiningField texts
        self.inputs = []      # NeuralInput texts
        self.layers = []      # NeuralLayer texts
        self.outputs = []     # NeuralOutput texts
        self.next_id = 0

    def new_id(self):
        self.next_id += 1
        return str(self.next_id - 1)

    def continuous(self, name, lo, hi, target=False):
        self.fields.append('<DataField name="%s" optype="continuous" dataType="double"/>' % name)
        self.schema.append('<MiningField name="%s"%s/>' % (name, ' usageType="predicted"' if target else ""))
        norm = ('<NormContinuous field="%s"><LinearNorm orig="%s" norm="0"/><LinearNorm orig="%s" norm="1"/>'
                '</NormContinuous>' % (name, r(lo), r(hi)))
        if target:
            return norm
        i = self.new_id()
        self.inputs.append('<NeuralInput id="%s"><DerivedField optype="continuous" dataType="double">%s'
                           '</DerivedField></NeuralInput>' % (i, norm))
        return [i]

    def categorical(self, name, values, target=False, flag=False):
        ext = '<Extension name="x-measure" value="flag"/>' if flag else ""
        vals = "".join('<Value value="%s"/>' % v for v in values)
        self.fields.append('<DataField name="%s" optype="categorical" dataType="string">%s%s</DataField>'
                           % (name, ext, vals))
        self.schema.append('<MiningField name="%s"%s/>' % (name, ' usageType="predicted"' if target else ""))
        if target:
            return None
        ids = []
        if flag:
            i = self.new_id()
            rows = "".join("<row><in>%s</in><out>%d</out></row>" % (v, k) for k, v in enumerate(values))
            self.inputs.append('<NeuralInput id="%s"><DerivedField optype="continuous" dataType="double">'
                               '<MapValues outputColumn="out" dataType="integer"><FieldColumnPair field="%s" '
                               'column="in"/><InlineTable>%s</InlineTable></MapValues></DerivedField></NeuralInput>'
                               % (i, name, rows))
            return [i]
        for v in values:
            i = self.new_id()
            self.inputs.append('<NeuralInput id="%s"><DerivedField optype="continuous" dataType="double">'
                               '<NormDiscrete field="%s" value="%s"/></DerivedField></NeuralInput>' % (i, name, v))
            ids.append(i)
        return ids

    def layer(self, sources, weights, biases, activation=None, normalization=None):
        """weights[j][k]: from sources[j] to unit k. Answers the new units' ids."""
        ids = [self.new_id() for _ in biases]
        attrs = ' numberOfNeurons="%d"' % len(ids)
        if activation:
            attrs += ' activationFunction="%s"' % activation
        if normalization:
            attrs += ' normalizationMethod="%s"' % normalization
        neurons = []
        for k, i in enumerate(ids):
            cons = "".join('<Con from="%s" weight="%s"/>' % (s, r(weights[j][k])) for j, s in enumerate(sources))
            neurons.append('<Neuron id="%s" bias="%s">%s</Neuron>' % (i, r(biases[k]), cons))
        self.layers.append("<NeuralLayer%s>%s</NeuralLayer>" % (attrs, "".join(neurons)))
        return ids

    def output(self, unit, derived):
        self.outputs.append('<NeuralOutput outputNeuron="%s"><DerivedField optype="continuous" dataType="double">'
                            '%s</DerivedField></NeuralOutput>' % (unit, derived))

    def text(self):
        norm = ' normalizationMethod="%s"' % self.normalization if self.normalization else ""
        return ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">\n'
                '<Header description="scikit-learn 1.2 reference network"/>\n'
                '<DataDictionary numberOfFields="%d">\n%s\n</DataDictionary>\n'
                '<NeuralNetwork functionName="%s" activationFunction="%s"%s>\n'
                '<MiningSchema>%s</MiningSchema>\n'
                '<NeuralInputs numberOfInputs="%d">\n%s\n</NeuralInputs>\n%s\n'
                '<NeuralOutputs numberOfOutputs="%d">\n%s\n</NeuralOutputs>\n'
                '</NeuralNetwork>\n</PMML>\n'
                % (len(self.fields), "\n".join(self.fields), self.function, self.activation, norm,
                   "".join(self.schema), len(self.inputs), "\n".join(self.inputs), "\n".join(self.layers),
                   len(self.outputs), "\n".join(self.outputs)))


def scaled(column):
    lo, hi = min(column), max(column)
    return lo, hi, [(x - lo) / (hi - lo) for x in column]


def design(rows, continuous, groups, flags):
    """Returns the input matrix, the Net inputs, and the [0, 1] limits of each continuous field."""
    cols, limits = [], {}
    for name in continuous:
        lo, hi, s = scaled([float(row[name]) for row in rows])
        limits[name] = (lo, hi)
        cols.append(s)
    for name, values in groups:
        for v in values:
            cols.append([1.0 if row[name] == v else 0.0 for row in rows])
    for name, values in flags:
        cols.append([float(values.index(row[name])) for row in rows])
    return np.array(cols).T, limits


def add_inputs(net, continuous, groups, flags, limits):
    ids = []
    for name in continuous:
        ids += net.continuous(name, *limits[name])
    for name, values in groups:
        ids += net.categorical(name, values)
    for name, values in flags:
        ids += net.categorical(name, values, flag=True)
    return ids


def write(name, net, rows, fieldnames, extra):
    with open(os.path.join(DOCS, name + ".xml"), "w") as f:
        f.write(net.text())
    with open(os.path.join(OUT, name + ".csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(fieldnames + list(extra.keys()))
        for k, row in enumerate(rows):
            w.writerow([row[c] for c in fieldnames] + [extra[c][k] for c in extra])


def iris_rows():
    rows = read_csv("testdata/iris.csv")
    widths = sorted(float(row["Sepal.Width"]) for row in rows)
    t1, t2 = widths[len(widths) // 3], widths[2 * len(widths) // 3]
    for row in rows:
        w = float(row["Sepal.Width"])
        row["band"] = "low" if w < t1 else ("mid" if w < t2 else "high")
        row["wide"] = "yes" if w > 3.0 else "no"
    return rows


def main():
    warnings.simplefilter("ignore", ConvergenceWarning)
    os.makedirs(DOCS, exist_ok=True)
    continuous = ["Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"]
    groups = [("band", ["low", "mid", "high"])]
    flags = [("wide", ["no", "yes"])]
    species = ["setosa", "versicolor", "virginica"]

    # Iris, three species, softmax output.
    rows = iris_rows()
    X, limits = design(rows, continuous, groups, flags)
    y = [row["Species"] for row in rows]
    fit = MLPClassifier(hidden_layer_sizes=(5,), activation="logistic", max_iter=600, random_state=11).fit(X, y)
    assert list(fit.classes_) == species
    net = Net("classification", "logistic", "softmax")
    ids = add_inputs(net, continuous, groups, flags, limits)
    net.categorical("Species", species, target=True)
    hidden = net.layer(ids, fit.coefs_[0], fit.intercepts_[0], "logistic")
    out = net.layer(hidden, fit.coefs_[1], fit.intercepts_[1], "identity", "softmax")
    for unit, v in zip(out, species):
        net.output(unit, '<NormDiscrete field="Species" value="%s"/>' % v)
    proba = fit.predict_proba(X)
    extra = {"p_" + c: [r(p) for p in proba[:, j]] for j, c in enumerate(species)}
    extra["predicted"] = list(fit.predict(X))
    write("sk_iris_softmax", net, rows, continuous + ["band", "wide", "Species"], extra)

    # Versicolor against virginica: one logistic output unit, versicolor omitted.
    sub = [row for row in iris_rows() if row["Species"] != "setosa"]
    pair = ["versicolor", "virginica"]
    X, limits = design(sub, continuous, groups, flags)
    y = [row["Species"] for row in sub]
    fit = MLPClassifier(hidden_layer_sizes=(4,), activation="tanh", max_iter=600, random_state=5).fit(X, y)
    assert list(fit.classes_) == pair and fit.out_activation_ == "logistic"
    net = Net("classification", "tanh")
    ids = add_inputs(net, continuous, groups, flags, limits)
    net.categorical("Species", pair, target=True)
    hidden = net.layer(ids, fit.coefs_[0], fit.intercepts_[0])
    out = net.layer(hidden, fit.coefs_[1], fit.intercepts_[1], "logistic")
    net.output(out[0], '<NormDiscrete field="Species" value="virginica"/>')
    proba = fit.predict_proba(X)
    extra = {"p_" + c: [r(p) for p in proba[:, j]] for j, c in enumerate(pair)}
    extra["predicted"] = list(fit.predict(X))
    write("sk_iris_binary", net, sub, continuous + ["band", "wide", "Species"], extra)

    # mtcars mpg, identity output on the target scaled to [0, 1].
    cars = read_csv("testdata/mtcars.csv")
    for row in cars:
        row["cyl"] = {"4": "four", "6": "six", "8": "eight"}[row["cyl"]]
        row["am"] = "manual" if row["am"] == "1" else "automatic"
    ccont = ["disp", "hp", "wt"]
    cgroups = [("cyl", ["four", "six", "eight"])]
    cflags = [("am", ["automatic", "manual"])]
    X, limits = design(cars, ccont, cgroups, cflags)
    lo, hi, ys = scaled([float(row["mpg"]) for row in cars])
    fit = MLPRegressor(hidden_layer_sizes=(3,), activation="tanh", max_iter=2000, random_state=3).fit(X, ys)
    net = Net("regression", "tanh")
    ids = add_inputs(net, ccont, cgroups, cflags, limits)
    norm = net.continuous("mpg", lo, hi, target=True)
    hidden = net.layer(ids, fit.coefs_[0], fit.intercepts_[0])
    out = net.layer(hidden, fit.coefs_[1], fit.intercepts_[1], "identity")
    net.output(out[0], norm)
    pred = fit.predict(X)
    extra = {"predicted": [r(lo + p * (hi - lo)) for p in pred]}
    write("sk_mtcars_reg", net, cars, ccont + ["cyl", "am", "mpg"], extra)


if __name__ == "__main__":
    main()
