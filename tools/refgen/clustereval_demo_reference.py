#!/usr/bin/env python3
"""Expected output of the scoring example on the K-means document of testdata/pmml.

examples/pmml_score_demo testdata/iris.csv testdata/pmml/clustering_kmeans_iris.xml scores the
document that clustereval_documents.py writes from scikit-learn 1.2's
KMeans(n_clusters=3, n_init=10, random_state=0) on the z-scored iris measurements (numpy mean
and std, ddof 0). This script fits the same model and writes
examples/pmml_score_demo_iris_expected.txt, one regular expression per line, which
examples/CheckOutput.cmake matches against the program's output:
  - records 1, 51 and 101 (the records the example prints): the record number, "cluster_" + KMeans.predict and the minimum of
    KMeans.transform (its first 10 decimals; the program prints 12);
  - the clusters against the species: one line per cluster with its counts of setosa,
    versicolor and virginica (numpy).

Python 3 with numpy and scikit-learn (Debian python3-numpy, python3-sklearn).
"""
import os

import numpy
from sklearn.cluster import KMeans

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SPECIES = ["setosa", "versicolor", "virginica"]


def main():
    x, species = [], []
    with open(os.path.join(ROOT, "testdata", "iris.csv")) as f:
        next(f)
        for line in f:
            parts = line.strip().split(",")
            x.append([float(v) for v in parts[:4]])
            species.append(parts[4].strip('"'))
    x = numpy.array(x)
    z = (x - x.mean(axis=0)) / x.std(axis=0)
    fit = KMeans(n_clusters=3, n_init=10, random_state=0).fit(z)
    predict = fit.predict(z)
    distance = fit.transform(z).min(axis=1)
    lines = ["^pmml_score_demo on iris\\.csv and clustering_kmeans_iris\\.xml: ",
             "Model read through the model factory: clustering_kmeans_iris.xml \\(model type 10\\), 150 records"]
    for i in (0, 50, 100):
        text = "%.12f" % distance[i]
        lines.append("%d +cluster_%d +%s" % (i + 1, predict[i], text[:-2].replace(".", "\\.")))
    lines.append("Predictions against Species")
    for k in range(3):
        counts = [int(((predict == k) & (numpy.array(species) == s)).sum()) for s in SPECIES]
        lines.append("cluster_%d +%d +%d +%d" % (k, counts[0], counts[1], counts[2]))
    with open(os.path.join(ROOT, "examples", "pmml_score_demo_iris_expected.txt"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
