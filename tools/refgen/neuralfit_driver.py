#!/usr/bin/python3
"""Golden file of the neural network builder's trained-network statistics and importance.

builders/neuralfit/tests/data/driver_sklearn.txt, from scikit-learn 1.2 and numpy (Debian's
python3-sklearn, python3-numpy), on testdata/iris.csv and testdata/mtcars.csv. The inputs are
z-scored with the column means and sample standard deviations (ddof 1), as the builder's
encoders do with the host's statistics.

1. iris: a 4-5-3 MLPClassifier (tanh hidden units, softmax output, lbfgs, alpha 0,
   max_iter 5, random_state 0, stopped early so that some rows are misclassified) fitted on the z-scored measurements; its weights are handed
   to the builder. Figures of its predictions on the 150 rows: confusion_matrix (rows
   observed, columns predicted), accuracy_score, log_loss(normalize=False) (the total cross
   entropy), and the overall relative error over the three output units as the network holds
   them (log-softmax values): sum (t - log p)^2 / sum of squared deviations of t.
2. mtcars: a 10-6-1 MLPRegressor (tanh, identity output, lbfgs, alpha 0, max_iter 100,
   random_state 1) on the z-scored inputs and the z-scored mpg; the relative error
   1 - r2_score of the predictions in mpg, and the total error 1/2 sum (z_t - z_y)^2.
3. For both: a numpy transcription of the sensitivity importance: per record and continuous
   input, the output vectors (log-softmax under cross entropy) at lo + j (hi - lo) / 4,
   j = 0..4, of the encoded range of the input, the largest Euclidean distance between any two
   of them summed over the records, divided by the record count and then by the sum.
4. iris training accuracy of MLPClassifier(hidden_layer_sizes=(h,), activation="tanh",
   solver="lbfgs", alpha=0, max_iter=2000, random_state=0) on the z-scored inputs, for
   h = 1 .. 10, in percent.

Lines:
    case name nin nhidden nout
    field name mean sd min max        one per column, dictionary order
    weights n w1 .. wn                layer after layer, unit by unit, bias first
    confusion c k00 k01 ..            rows observed
    accuracy a                        percent
    totalerror e
    avgrelerror r
    relerror r                        continuous target
    importance k v1 .. vk
    mlpaccuracy h a

Usage: /usr/bin/python3 tools/refgen/neuralfit_driver.py
"""
import csv
import os
import warnings

import numpy as np
from sklearn.exceptions import ConvergenceWarning
from sklearn.metrics import accuracy_score, confusion_matrix, log_loss, r2_score
from sklearn.neural_network import MLPClassifier, MLPRegressor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "builders", "neuralfit", "tests", "data", "driver_sklearn.txt")


def g(x):
    return "%.17g" % x


def read(name):
    with open(os.path.join(ROOT, "testdata", name)) as f:
        rows = list(csv.reader(f))
    return rows[0], rows[1:]


def flat_weights(model):
    out = []
    for w, b in zip(model.coefs_, model.intercepts_):
        for unit in range(w.shape[1]):
            out.append(b[unit])
            out.extend(w[:, unit])
    return out


def forward(model, z, log_softmax):
    h = np.tanh(z @ model.coefs_[0] + model.intercepts_[0])
    y = h @ model.coefs_[1] + model.intercepts_[1]
    if log_softmax:
        m = y.max(axis=1, keepdims=True)
        y = y - m - np.log(np.exp(y - m).sum(axis=1, keepdims=True))
    return y


def importance(model, z, log_softmax):
    lo, hi = z.min(axis=0), z.max(axis=0)
    sums = np.zeros(z.shape[1])
    for row in z:
        for f in range(z.shape[1]):
            grid = np.repeat(row[None, :], 5, axis=0)
            grid[:, f] = [lo[f] + j * (hi[f] - lo[f]) / 4.0 for j in range(5)]
            out = forward(model, grid, log_softmax)
            d = np.sqrt(((out[:, None, :] - out[None, :, :]) ** 2).sum(axis=2))
            sums[f] += d.max()
    v = sums / z.shape[0]
    return v / v.sum()


def field_line(f, name, x):
    f.write("field %s %s %s %s %s\n" % (name, g(x.mean()), g(x.std(ddof=1)), g(x.min()), g(x.max())))


def main():
    warnings.simplefilter("ignore", ConvergenceWarning)
    lines = []
    with open(OUT, "w") as f:
        f.write("# tools/refgen/neuralfit_driver.py: scikit-learn and numpy figures of two fixed networks\n")
        header, rows = read("iris.csv")
        x = np.array([[float(v) for v in r[:4]] for r in rows])
        species = sorted(set(r[4] for r in rows))
        y = np.array([species.index(r[4]) for r in rows])
        z = (x - x.mean(axis=0)) / x.std(axis=0, ddof=1)
        model = MLPClassifier(hidden_layer_sizes=(5,), activation="tanh", solver="lbfgs", alpha=0.0,
                              max_iter=5, random_state=0).fit(z, y)
        f.write("case iris 4 5 3\n")
        for k in range(4):
            field_line(f, header[k], x[:, k])
        w = flat_weights(model)
        f.write("weights %d %s\n" % (len(w), " ".join(g(v) for v in w)))
        pred = model.predict(z)
        cm = confusion_matrix(y, pred, labels=[0, 1, 2])
        f.write("confusion 3 %s\n" % " ".join(str(v) for v in cm.ravel()))
        f.write("accuracy %s\n" % g(100.0 * accuracy_score(y, pred)))
        f.write("totalerror %s\n" % g(log_loss(y, model.predict_proba(z), normalize=False)))
        t = np.eye(3)[y]
        logp = forward(model, z, True)
        dev = ((t - t.mean(axis=0)) ** 2).sum()
        f.write("avgrelerror %s\n" % g(((t - logp) ** 2).sum() / dev))
        imp = importance(model, z, True)
        f.write("importance 4 %s\n" % " ".join(g(v) for v in imp))

        header, rows = read("mtcars.csv")
        data = np.array([[float(v) for v in r[1:]] for r in rows])
        names = header[1:]
        mpg = data[:, 0]
        x = data[:, 1:]
        z = (x - x.mean(axis=0)) / x.std(axis=0, ddof=1)
        zt = (mpg - mpg.mean()) / mpg.std(ddof=1)
        model = MLPRegressor(hidden_layer_sizes=(6,), activation="tanh", solver="lbfgs", alpha=0.0, max_iter=100,
                             random_state=1).fit(z, zt)
        f.write("case mtcars 10 6 1\n")
        for k, name in enumerate(names):
            field_line(f, name, data[:, k])
        w = flat_weights(model)
        f.write("weights %d %s\n" % (len(w), " ".join(g(v) for v in w)))
        zy = model.predict(z)
        pred = zy * mpg.std(ddof=1) + mpg.mean()
        f.write("relerror %s\n" % g(1.0 - r2_score(mpg, pred)))
        f.write("totalerror %s\n" % g(0.5 * ((zt - zy) ** 2).sum()))
        imp = importance(model, z, False)
        f.write("importance 10 %s\n" % " ".join(g(v) for v in imp))

        header, rows = read("iris.csv")
        x = np.array([[float(v) for v in r[:4]] for r in rows])
        y = np.array([species.index(r[4]) for r in rows])
        z = (x - x.mean(axis=0)) / x.std(axis=0, ddof=1)
        for h in range(1, 11):
            m = MLPClassifier(hidden_layer_sizes=(h,), activation="tanh", solver="lbfgs", alpha=0.0, max_iter=2000,
                              random_state=0).fit(z, y)
            f.write("mlpaccuracy %d %s\n" % (h, g(100.0 * accuracy_score(y, m.predict(z)))))


if __name__ == "__main__":
    main()
