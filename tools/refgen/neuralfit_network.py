#!/usr/bin/python3
"""Golden files of the neural network builder's network, radial basis function layers and
sampling.

1. builders/neuralfit/tests/data/network_sklearn.txt, from scikit-learn 1.2 (Debian's
   python3-sklearn): four perceptrons with weights drawn from numpy's default_rng(20261217),
   uniform in [-1, 1], set as coefs_ / intercepts_ of a model fitted for one iteration on the
   same rows (only to make the object): a 4-5-3 tanh and a 4-5-3 logistic MLPClassifier
   (softmax output), a 4-6-4-3 tanh MLPClassifier and a 20-8-1 tanh MLPRegressor (identity
   output). 200 rows of standard normal inputs; classifier targets uniform over 0..2,
   regressor targets standard normal. Lines:
       network name hidden output nsizes s0 .. sL   hidden tanh|logistic, output softmax|identity
       weights n w1 .. wn                           layer after layer, unit by unit, bias first
       row x1 .. xnin t1 .. tnout y1 .. ynout       t one-hot (classifier) or the value,
                                                    y = predict_proba (classifier) or predict
       error e                                      log_loss(normalize=False) of the classifier,
                                                    1/2 sum (t - y)^2 of the regressor

2. builders/neuralfit/tests/data/rbf_numpy.txt: a numpy transcription of the radial basis
   function layers: d_i = -1/2 sum_j (x_j - c_ij)^2 / s2_i; plain units exp(d), normalized
   units exp(d - max d) / sum; outputs = bias (plain units only) + sum w h. Lines:
       rbf activation nin ncenters nout   activation 4 plain, 5 normalized
       centers c.. (centre after centre)  widths s2..   outweights w.. (unit by unit)
       row x.. h.. y..
   Some rows lie so far from every centre that every d is below -1000.

3. builders/neuralfit/tests/data/samples_lehmer.txt: a transcription of PrepareSamples driven
   by the portable generator (state <- state * 397204094 mod 2^31 - 1, draw = state *
   4.656612873077393e-10): for each case the records taken into the first and the second
   buffer, by their position in the source. Lines:
       case seed n records capacity1 capacity2
       first k i1 .. ik
       second k i1 .. ik

Usage: /usr/bin/python3 tools/refgen/neuralfit_network.py   (writes the three files)
"""
import os
import warnings

import numpy as np
from sklearn.exceptions import ConvergenceWarning
from sklearn.metrics import log_loss
from sklearn.neural_network import MLPClassifier, MLPRegressor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "builders", "neuralfit", "tests", "data")
ROWS = 200

MULTIPLIER = 397204094
MODULUS = 2147483647
SCALE = 4.656612873077393e-10


def g(x):
    return "%.17g" % x


def flat_weights(coefs, intercepts):
    out = []
    for w, b in zip(coefs, intercepts):
        for unit in range(w.shape[1]):
            out.append(b[unit])
            out.extend(w[:, unit])
    return out


def network_case(f, rng, name, sizes, activation, regressor):
    nin, nout = sizes[0], sizes[-1]
    x = rng.normal(size=(ROWS, nin))
    coefs = [rng.uniform(-1, 1, size=(sizes[l], sizes[l + 1])) for l in range(len(sizes) - 1)]
    intercepts = [rng.uniform(-1, 1, size=sizes[l + 1]) for l in range(len(sizes) - 1)]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", ConvergenceWarning)
        if regressor:
            t = rng.normal(size=ROWS)
            model = MLPRegressor(hidden_layer_sizes=sizes[1:-1], activation=activation, max_iter=1,
                                 random_state=0).fit(x, t)
        else:
            t = rng.integers(0, nout, size=ROWS)
            model = MLPClassifier(hidden_layer_sizes=sizes[1:-1], activation=activation, max_iter=1,
                                  random_state=0).fit(x, t)
    model.coefs_ = coefs
    model.intercepts_ = intercepts
    if regressor:
        y = model.predict(x).reshape(ROWS, 1)
        targets = t.reshape(ROWS, 1)
        error = 0.5 * np.sum((t - y[:, 0]) ** 2)
        output = "identity"
    else:
        y = model.predict_proba(x)
        targets = np.eye(nout)[t]
        error = log_loss(t, y, normalize=False, labels=list(range(nout)))
        output = "softmax"
    w = flat_weights(coefs, intercepts)
    f.write("network %s %s %s %d %s\n" % (name, activation, output, len(sizes), " ".join(map(str, sizes))))
    f.write("weights %d %s\n" % (len(w), " ".join(g(v) for v in w)))
    for i in range(ROWS):
        f.write("row %s\n" % " ".join(g(v) for v in list(x[i]) + list(targets[i]) + list(y[i])))
    f.write("error %s\n" % g(error))


def rbf_case(f, rng, activation, nin, ncenters, nout, far):
    c = rng.uniform(-1, 1, size=(ncenters, nin))
    s2 = rng.uniform(0.2, 2.0, size=ncenters)
    width = ncenters + (1 if activation == 4 else 0)
    w = rng.uniform(-1, 1, size=(nout, width))
    f.write("rbf %d %d %d %d\n" % (activation, nin, ncenters, nout))
    f.write("centers %s\n" % " ".join(g(v) for v in c.ravel()))
    f.write("widths %s\n" % " ".join(g(v) for v in s2))
    f.write("outweights %s\n" % " ".join(g(v) for v in w.ravel()))
    for i in range(20):
        x = rng.normal(size=nin) * (60.0 if far and i % 2 == 0 else 1.0)
        d = np.array([-0.5 * (np.sum((x - c[k]) ** 2) / s2[k]) for k in range(ncenters)])
        if activation == 4:
            h = np.exp(d)
            y = w[:, 0] + w[:, 1:] @ h
        else:
            e = np.exp(d - np.max(d))
            h = e / np.sum(e)
            y = w @ h
        f.write("row %s\n" % " ".join(g(v) for v in list(x) + list(h) + list(y)))


def lehmer(seed):
    state = seed
    while True:
        state = (state % MODULUS) * MULTIPLIER % MODULUS
        yield state * SCALE


def samples_case(f, seed, n, records, cap1, cap2):
    draws = lehmer(seed)
    a, b, r = cap1, cap2, n
    first, second = [], []
    position = 0
    while r > 0 and position < records:
        p = a / r
        u = next(draws)
        if u <= p and a > 0:
            first.append(position)
            a -= 1
        elif u <= p + b / r and b > 0:
            second.append(position)
            b -= 1
        r -= 1
        position += 1
    f.write("case %d %d %d %d %d\n" % (seed, n, records, cap1, cap2))
    f.write("first %d %s\n" % (len(first), " ".join(map(str, first))))
    f.write("second %d %s\n" % (len(second), " ".join(map(str, second))))


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.default_rng(20261217)
    with open(os.path.join(OUT, "network_sklearn.txt"), "w") as f:
        network_case(f, rng, "tanh_softmax", [4, 5, 3], "tanh", False)
        network_case(f, rng, "logistic_softmax", [4, 5, 3], "logistic", False)
        network_case(f, rng, "two_hidden", [4, 6, 4, 3], "tanh", False)
        network_case(f, rng, "regressor", [20, 8, 1], "tanh", True)
    with open(os.path.join(OUT, "rbf_numpy.txt"), "w") as f:
        rbf_case(f, rng, 4, 4, 5, 3, False)
        rbf_case(f, rng, 5, 4, 5, 3, False)
        rbf_case(f, rng, 5, 3, 4, 2, True)
    with open(os.path.join(OUT, "samples_lehmer.txt"), "w") as f:
        samples_case(f, 12345, 10, 10, 7, 3)
        samples_case(f, 12345, 10, 10, 7, 0)
        samples_case(f, 987, 100, 40, 30, 0)
        samples_case(f, 2024, 500, 500, 60, 140)
        samples_case(f, 7, 300, 1000, 25, 25)


if __name__ == "__main__":
    main()
