#!/usr/bin/env python3
"""Reference outputs of small networks for every activation of the neural network scoring
plug-in and for radial basis function networks, computed by a numpy implementation of the
layer arithmetic (numpy from Debian's python3-numpy):
  perceptron unit:  z = bias + sum_j w_j * a[from_j], value by the activation table
                    (tanh, logistic 1/(1+e^-z) and exactly 0 for z <= -709.782712893384,
                    identity, threshold 1 when z > threshold, exponential e^z, reciprocal 1/z,
                    square z*z, Gauss e^(-z*z), sine, cosine, Elliott z/(1+|z|),
                    arctan 2*atan(z)/pi); 
  radial basis unit: b = -0.5 * sum_j (a[from_j] - c_j)^2 / width^2, value e^b; normalised
                    ("simplemax") e^(b_i - max b) / sum_k e^(b_k - max b)
  radial basis output layer: bias + sum_j w_j * a[from_j] (no activation)

Networks: act_<name>.xml, two continuous inputs normalised from [-2, 2] onto [0, 1], a hidden
layer of three units of that activation (threshold 0.3 for the threshold units), one identity
output unit predicting a continuous target.
rbf_plain.xml: hidden radial basis layer (widths 0.4 to 0.9) and a radialBasis output layer
(the linear output layer); rbf_simplemax.xml: the hidden layer normalised ("simplemax") and an
identity output layer.

Writes scoring/plugins/neuraleval/tests/data/documents/{act_*,rbf_*}.xml and
scoring/plugins/neuraleval/tests/data/activations.csv: document, x1, x2, expected output
(repr). Run from the repository root: /usr/bin/python3 tools/refgen/neuraleval_activations.py
"""
import csv
import os

import numpy as np

OUT = "scoring/plugins/neuraleval/tests/data"
DOCS = os.path.join(OUT, "documents")
THRESHOLD = 0.3
LOGISTIC_UNDERFLOW = -709.782712893384

UNIT = {
    "tanh": np.tanh,
    "logistic": lambda z: 0.0 if z <= LOGISTIC_UNDERFLOW else 1.0 / (1.0 + np.exp(-z)),
    "identity": lambda z: z,
    "threshold": lambda z: 1.0 if z > THRESHOLD else 0.0,
    "exponential": np.exp,
    "reciprocal": lambda z: 1.0 / z,
    "square": lambda z: z * z,
    "Gauss": lambda z: np.exp(-z * z),
    "sine": np.sin,
    "cosine": np.cos,
    "Elliott": lambda z: z / (1.0 + abs(z)),
    "arctan": lambda z: 2.0 * np.arctan(z) / 3.141592653589793,
}


def r(x):
    return repr(float(x))


def document(function, activation, hidden_layer, output_layer, extra=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">\n'
            '<Header description="numpy reference network"/>\n'
            '<DataDictionary numberOfFields="3">'
            '<DataField name="x1" optype="continuous" dataType="double"/>'
            '<DataField name="x2" optype="continuous" dataType="double"/>'
            '<DataField name="y" optype="continuous" dataType="double"/></DataDictionary>\n'
            '<NeuralNetwork functionName="%s" activationFunction="%s" threshold="%s"%s>\n'
            '<MiningSchema><MiningField name="x1"/><MiningField name="x2"/>'
            '<MiningField name="y" usageType="predicted"/></MiningSchema>\n'
            '<NeuralInputs numberOfInputs="2">'
            '<NeuralInput id="0"><DerivedField optype="continuous" dataType="double"><NormContinuous field="x1">'
            '<LinearNorm orig="-2" norm="0"/><LinearNorm orig="2" norm="1"/></NormContinuous></DerivedField></NeuralInput>'
            '<NeuralInput id="1"><DerivedField optype="continuous" dataType="double"><NormContinuous field="x2">'
            '<LinearNorm orig="-2" norm="0"/><LinearNorm orig="2" norm="1"/></NormContinuous></DerivedField></NeuralInput>'
            '</NeuralInputs>\n%s\n%s\n</NeuralNetwork>\n</PMML>\n'
            % (function, activation, r(THRESHOLD), extra, hidden_layer, output_layer))


def neurons(ids, sources, weights, biases, widths=None):
    text = []
    for k, i in enumerate(ids):
        width = ' width="%s"' % r(widths[k]) if widths is not None else ""
        bias = ' bias="%s"' % r(biases[k]) if biases is not None else ""
        cons = "".join('<Con from="%s" weight="%s"/>' % (s, r(weights[k][j])) for j, s in enumerate(sources))
        text.append('<Neuron id="%s"%s%s>%s</Neuron>' % (i, bias, width, cons))
    return "".join(text)


def main():
    os.makedirs(DOCS, exist_ok=True)
    rng = np.random.default_rng(20261217)
    points = rng.uniform(-2.0, 2.0, size=(25, 2))
    units = (points + 2.0) / 4.0  # the inputs' normalised values
    rows = []

    def record(name, outputs):
        for p, y in zip(points, outputs):
            rows.append([name, r(p[0]), r(p[1]), r(y)])

    for name in UNIT:
        w = rng.uniform(-1.5, 1.5, size=(3, 2))
        b = rng.uniform(-0.5, 0.5, size=3)
        v = rng.uniform(-1.0, 1.0, size=3)
        c = rng.uniform(-0.5, 0.5)
        hidden = '<NeuralLayer numberOfNeurons="3" activationFunction="%s">%s</NeuralLayer>' % (
            name, neurons(["2", "3", "4"], ["0", "1"], w, b))
        output = '<NeuralLayer numberOfNeurons="1" activationFunction="identity">%s</NeuralLayer>' % neurons(
            ["5"], ["2", "3", "4"], [v], [c])
        with open(os.path.join(DOCS, "act_%s.xml" % name), "w") as f:
            f.write(document("regression", "identity", hidden, output))
        outputs = []
        for u in units:
            z = [b[k] + w[k][0] * u[0] + w[k][1] * u[1] for k in range(3)]
            h = [UNIT[name](x) for x in z]
            outputs.append(c + v[0] * h[0] + v[1] * h[1] + v[2] * h[2])
        record("act_" + name, outputs)

    for name, normalised in (("rbf_plain", False), ("rbf_simplemax", True)):
        centres = rng.uniform(0.0, 1.0, size=(4, 2))
        widths = rng.uniform(0.4, 0.9, size=4)
        v = rng.uniform(-2.0, 2.0, size=4)
        c = rng.uniform(-0.5, 0.5)
        norm = ' normalizationMethod="simplemax"' if normalised else ""
        hidden = '<NeuralLayer numberOfNeurons="4" activationFunction="radialBasis"%s>%s</NeuralLayer>' % (
            norm, neurons(["2", "3", "4", "5"], ["0", "1"], centres, None, widths))
        output = '<NeuralLayer numberOfNeurons="1" activationFunction="%s">%s</NeuralLayer>' % (
            "identity" if normalised else "radialBasis", neurons(["6"], ["2", "3", "4", "5"], [v], [c]))
        with open(os.path.join(DOCS, name + ".xml"), "w") as f:
            f.write(document("regression", "radialBasis", hidden, output))
        outputs = []
        for u in units:
            b = [-0.5 * ((u[0] - centres[k][0]) ** 2 + (u[1] - centres[k][1]) ** 2) / (widths[k] * widths[k])
                 for k in range(4)]
            if normalised:
                m = max(b)
                e = [np.exp(x - m) for x in b]
                h = [x / sum(e) for x in e]
            else:
                h = [np.exp(x) for x in b]
            outputs.append(c + sum(v[k] * h[k] for k in range(4)))
        record(name, outputs)

    with open(os.path.join(OUT, "activations.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["document", "x1", "x2", "expected"])
        w.writerows(rows)


if __name__ == "__main__":
    main()
