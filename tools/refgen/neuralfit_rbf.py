#!/usr/bin/python3
"""Golden file of the radial basis function network's training step.

builders/neuralfit/tests/data/rbf_blobs.txt, from numpy and scikit-learn 1.2 (Debian's
python3-numpy, python3-sklearn): 600 rows of 2-D points in three Gaussian blobs around (0, 0),
(6, 1) and (2, 7) (200 each, standard deviations 0.8, 0.6 and 1.0, numpy default_rng(73)) with
the target y = sin(x1) + 0.5 x2 + N(0, 0.1). KMeans(n_clusters=3, n_init=10, random_state=0)
gives the partition; a numpy transcription of the network on it: centres = the clusters' means,
squared width of a unit = the mean over the inputs of the cluster's variances (divided by the
count) times the overlap factor 1.5; plain units exp(d), normalized units exp(d - max d) / sum,
d = -1/2 sum (x - c)^2 / s2; the output weights by numpy.linalg.lstsq (a constant column first
over plain units only). Lines:
    row x1 x2 y
    fit activation rss            activation 4 plain, 5 normalized
    fitted activation y1 .. y600

Usage: /usr/bin/python3 tools/refgen/neuralfit_rbf.py
"""
import os

import numpy as np
from sklearn.cluster import KMeans

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "builders", "neuralfit", "tests", "data", "rbf_blobs.txt")
OVERLAP = 1.5


def g(x):
    return "%.17g" % x


def main():
    rng = np.random.default_rng(73)
    blobs = [(0.0, 0.0, 0.8), (6.0, 1.0, 0.6), (2.0, 7.0, 1.0)]
    x = np.vstack([rng.normal(loc=(cx, cy), scale=s, size=(200, 2)) for cx, cy, s in blobs])
    y = np.sin(x[:, 0]) + 0.5 * x[:, 1] + rng.normal(scale=0.1, size=len(x))
    labels = KMeans(n_clusters=3, n_init=10, random_state=0).fit(x).labels_
    centres = np.array([x[labels == k].mean(axis=0) for k in range(3)])
    s2 = np.array([x[labels == k].var(axis=0).mean() * OVERLAP for k in range(3)])
    d = -0.5 * ((x[:, None, :] - centres[None, :, :]) ** 2).sum(axis=2) / s2[None, :]
    with open(OUT, "w") as f:
        f.write("# tools/refgen/neuralfit_rbf.py: radial basis units at KMeans clusters, outputs by lstsq\n")
        for row, t in zip(x, y):
            f.write("row %s %s %s\n" % (g(row[0]), g(row[1]), g(t)))
        for activation in (4, 5):
            if activation == 4:
                h = np.column_stack([np.ones(len(x)), np.exp(d)])
            else:
                e = np.exp(d - d.max(axis=1, keepdims=True))
                h = e / e.sum(axis=1, keepdims=True)
            w = np.linalg.lstsq(h, y, rcond=None)[0]
            fitted = h @ w
            f.write("fit %d %s\n" % (activation, g(((y - fitted) ** 2).sum())))
            f.write("fitted %d %s\n" % (activation, " ".join(g(v) for v in fitted)))


if __name__ == "__main__":
    main()
