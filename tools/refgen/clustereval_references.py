#!/usr/bin/env python3
"""Reference values of the centre-based clustering models of the clustering scoring plug-in.

Writes, in scoring/plugins/clustereval/tests/data/ (numbers with 17 significant digits):

kmeans_iris_sklearn.txt -- scikit-learn 1.2 (Debian python3-sklearn):
  sklearn.cluster.KMeans(n_clusters=3, n_init=10, random_state=0) fitted on the four measurements
  of testdata/iris.csv z-scored with numpy's mean and standard deviation (ddof 0), then
  KMeans.predict and KMeans.transform of the 150 rows and of 50 rows beyond the training range
  (numpy.random.default_rng(SEED): an iris row with one to four measurements moved 10 % to 60 %
  of the field's range below its minimum or above its maximum).
    Z <mean> <sd>                        one line per measurement, in column order
    C <z1> <z2> <z3> <z4>                one line per centre, in z units
    R <x1> <x2> <x3> <x4> <predict> <min transform>   one line per row, raw units
  A K-means model whose fields are normalised by the LinearNorm points (mean, 0), (mean + sd, 1)
  ("asIs") scores the rows as the z-scored ones.

cdist_iris_scipy.txt -- python3-scipy 1.10: scipy.spatial.distance.cdist of the raw iris rows
  (and the 50 extra rows) against the K-means centres in raw units (z * sd + mean), with field
  weights W: "sqeuclidean", "euclidean" and "cityblock" with w=W, "minkowski" with p=3 (no
  weights); chebychev as numpy.max(W * abs(a - b)) (scipy's has no weights).
    W <w1> <w2> <w3> <w4>
    C <x1> <x2> <x3> <x4>                one line per centre, raw units
    D <measure> <row> <argmin> <min>     measure one of sqeuclidean, euclidean, cityblock,
                                         minkowski3, chebychev; argmin is numpy.argmin (the first
                                         of equal values)

binary_scipy.txt -- python3-scipy: 1 - cdist(..., "hamming"), 1 - cdist(..., "jaccard") and
  1 - cdist(..., "rogerstanimoto") of 0/1 rows against 0/1 centres (numpy.random.default_rng,
  every row and centre with at least one 1), the largest similarity and its first index.
    C <b1> ... <b8>                      one line per centre
    R <b1> ... <b8>                      one line per row
    S <measure> <row> <argmax> <max>     measure one of simpleMatching, jaccard, tanimoto

merge_numpy.txt -- numpy.var (ddof 0) of a cluster's values with one more value.
    M <count> <mean> <variance> <x> <variance with x>   count, mean and population variance of
                                                      the cluster's values before x joins
"""
import os

import numpy
from scipy.spatial.distance import cdist
from sklearn.cluster import KMeans

SEED = 20260601
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "scoring", "plugins", "clustereval", "tests", "data")
WEIGHTS = numpy.array([0.5, 2.0, 1.0, 1.5])


def fmt(x):
    return "%.17g" % x


def read_iris():
    rows = []
    with open(os.path.join(ROOT, "testdata", "iris.csv")) as f:
        next(f)
        for line in f:
            parts = line.strip().split(",")
            rows.append([float(v) for v in parts[:4]])
    return numpy.array(rows)


def extra_rows(x, rng):
    lo = x.min(axis=0)
    hi = x.max(axis=0)
    span = hi - lo
    rows = []
    for _ in range(50):
        row = x[rng.integers(len(x))].copy()
        fields = rng.choice(4, size=rng.integers(1, 5), replace=False)
        for j in fields:
            shift = rng.uniform(0.1, 0.6) * span[j]
            row[j] = lo[j] - shift if rng.random() < 0.5 else hi[j] + shift
        rows.append(numpy.round(row, 3))
    return numpy.array(rows)


def kmeans_and_cdist(x, extra):
    mean = x.mean(axis=0)
    sd = x.std(axis=0)
    z = (x - mean) / sd
    km = KMeans(n_clusters=3, n_init=10, random_state=0).fit(z)
    rows = numpy.vstack([x, extra])
    zrows = (rows - mean) / sd
    predict = km.predict(zrows)
    transform = km.transform(zrows)
    with open(os.path.join(OUT, "kmeans_iris_sklearn.txt"), "w") as f:
        for j in range(4):
            f.write("Z %s %s\n" % (fmt(mean[j]), fmt(sd[j])))
        for c in km.cluster_centers_:
            f.write("C %s\n" % " ".join(fmt(v) for v in c))
        for i, row in enumerate(rows):
            f.write("R %s %d %s\n" % (" ".join(fmt(v) for v in row), predict[i], fmt(transform[i].min())))

    centres = km.cluster_centers_ * sd + mean
    measures = [
        ("sqeuclidean", cdist(rows, centres, "sqeuclidean", w=WEIGHTS)),
        ("euclidean", cdist(rows, centres, "euclidean", w=WEIGHTS)),
        ("cityblock", cdist(rows, centres, "cityblock", w=WEIGHTS)),
        ("minkowski3", cdist(rows, centres, "minkowski", p=3)),
        ("chebychev", numpy.array([[numpy.max(WEIGHTS * numpy.abs(r - c)) for c in centres] for r in rows])),
    ]
    with open(os.path.join(OUT, "cdist_iris_scipy.txt"), "w") as f:
        f.write("W %s\n" % " ".join(fmt(w) for w in WEIGHTS))
        for c in centres:
            f.write("C %s\n" % " ".join(fmt(v) for v in c))
        for name, d in measures:
            for i in range(len(rows)):
                k = int(numpy.argmin(d[i]))
                f.write("D %s %d %d %s\n" % (name, i, k, fmt(d[i][k])))


def binary(rng):
    def draw(n):
        out = []
        while len(out) < n:
            b = rng.integers(0, 2, size=8)
            if b.sum() > 0:
                out.append(b)
        return numpy.array(out)

    centres = draw(4)
    rows = draw(40)
    cb = centres.astype(bool)
    rb = rows.astype(bool)
    measures = [
        ("simpleMatching", 1.0 - cdist(rb, cb, "hamming")),
        ("jaccard", 1.0 - cdist(rb, cb, "jaccard")),
        ("tanimoto", 1.0 - cdist(rb, cb, "rogerstanimoto")),
    ]
    with open(os.path.join(OUT, "binary_scipy.txt"), "w") as f:
        for c in centres:
            f.write("C %s\n" % " ".join(str(v) for v in c))
        for r in rows:
            f.write("R %s\n" % " ".join(str(v) for v in r))
        for name, s in measures:
            for i in range(len(rows)):
                k = int(numpy.argmax(s[i]))
                f.write("S %s %d %d %s\n" % (name, i, k, fmt(s[i][k])))


def merges(rng):
    with open(os.path.join(OUT, "merge_numpy.txt"), "w") as f:
        for count in (1, 2, 3, 7, 25, 150):
            values = rng.normal(rng.uniform(-50, 50), rng.uniform(0.01, 20), size=count)
            x = rng.normal(values.mean(), 3 * values.std() + 1)
            f.write("M %d %s %s %s %s\n" % (count, fmt(values.mean()), fmt(numpy.var(values)), fmt(x),
                                              fmt(numpy.var(numpy.append(values, x)))))


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = numpy.random.default_rng(SEED)
    x = read_iris()
    kmeans_and_cdist(x, extra_rows(x, rng))
    binary(rng)
    merges(rng)


if __name__ == "__main__":
    main()
