#!/usr/bin/python3
"""Golden file of the clusterfit stand-in: three Gaussian blobs and scikit-learn's k-means.

outside/clusterfit/tests/data/blobs_kmeans.txt, from numpy and scikit-learn 1.2 (Debian's
python3-numpy, python3-sklearn): 600 rows of 2-D points, 200 around each of the centres
(0, 0), (6, 1) and (2, 7) with standard deviations 0.8, 0.6 and 1.0 (numpy default_rng(73)),
and KMeans(n_clusters=3, n_init=10, random_state=0) fitted on them. Lines:
    row x y
    centre x y            sorted by x
    inertia v

Usage: /usr/bin/python3 tools/refgen/clusterfit_blobs.py
"""
import os

import numpy as np
from sklearn.cluster import KMeans

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "outside", "clusterfit", "tests", "data", "blobs_kmeans.txt")


def g(x):
    return "%.17g" % x


def main():
    rng = np.random.default_rng(73)
    centres = [(0.0, 0.0, 0.8), (6.0, 1.0, 0.6), (2.0, 7.0, 1.0)]
    rows = np.vstack([rng.normal(loc=(cx, cy), scale=s, size=(200, 2)) for cx, cy, s in centres])
    model = KMeans(n_clusters=3, n_init=10, random_state=0).fit(rows)
    with open(OUT, "w") as f:
        f.write("# tools/refgen/clusterfit_blobs.py: three blobs and KMeans(n_clusters=3, n_init=10)\n")
        for x, y in rows:
            f.write("row %s %s\n" % (g(x), g(y)))
        for c in sorted(model.cluster_centers_.tolist()):
            f.write("centre %s %s\n" % (g(c[0]), g(c[1])))
        f.write("inertia %s\n" % g(model.inertia_))


if __name__ == "__main__":
    main()
