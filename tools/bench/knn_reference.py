#!/usr/bin/python3
"""The reference of bench/knn_bench: scikit-learn 1.2's
KNeighborsClassifier(n_neighbors=K, algorithm="brute", n_jobs=1) fitted on the training rows,
then kneighbors over all query rows at once. Arguments: the training file, the query file (both
doubles in the machine's byte order, row by row), the number of features, K and the interval
half-width the features are divided by (the builder's rescaling). Prints
"kneighbors us per query: <x>" (the median of three runs) and the sum of the nearest distances.
The runs are held to one thread: n_jobs=1 alone does not bind the OpenMP threads of
scikit-learn's brute-force neighbour kernels (nor a threaded BLAS), which otherwise take every
CPU and make the time depend on the machine's load; the builder side runs on one thread too.

Debian's python3, python3-sklearn and python3-threadpoolctl.
"""
import sys
import time

import numpy as np
from sklearn.neighbors import KNeighborsClassifier
from threadpoolctl import threadpool_limits


def main():
    features, k, half = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
    train = np.fromfile(sys.argv[1], dtype=np.float64).reshape(-1, features) / half
    query = np.fromfile(sys.argv[2], dtype=np.float64).reshape(-1, features) / half
    model = KNeighborsClassifier(n_neighbors=k, algorithm="brute", n_jobs=1).fit(train, np.zeros(len(train)))
    times = []
    with threadpool_limits(limits=1):
        for _ in range(3):
            start = time.perf_counter()
            dist, _ = model.kneighbors(query)
            times.append(time.perf_counter() - start)
    print("nearest distance sum: %.9g" % dist[:, 0].sum())
    print("kneighbors us per query: %.3f" % (sorted(times)[1] / len(query) * 1e6))


if __name__ == "__main__":
    main()
