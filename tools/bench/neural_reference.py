#!/usr/bin/python3
"""The reference of bench/neural_epoch_bench: scikit-learn 1.2's MLPRegressor on the generated
rows in the file given as the first argument (doubles in the machine's byte order, rows of
inputs + 1 values, the target last), the input count as the second argument and the number of
epochs as the third.

1. MLPRegressor(hidden_layer_sizes=(10,), activation="tanh", solver="sgd", batch_size=200,
   momentum=0.9, nesterovs_momentum=False, alpha=0, early_stopping=False) for the given epochs
   (tol and n_iter_no_change set so that every epoch runs); prints "sgd seconds per epoch".
2. The same network with solver="lbfgs" for a few iterations; the loss-and-gradient calls are
   counted, each one a pass over all rows; prints "lbfgs evaluations per second".

One thread (the BLAS thread counts are set before numpy is loaded). Debian's python3 and
python3-sklearn.
"""
import os
import sys
import time
import warnings

for name in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS", "BLIS_NUM_THREADS"):
    os.environ[name] = "1"

import numpy as np  # noqa: E402
from sklearn.exceptions import ConvergenceWarning  # noqa: E402
from sklearn.neural_network import MLPRegressor  # noqa: E402

LBFGS_ITERATIONS = 20


class CountingRegressor(MLPRegressor):
    calls = 0

    def _loss_grad_lbfgs(self, *args, **kwargs):
        CountingRegressor.calls += 1
        return super()._loss_grad_lbfgs(*args, **kwargs)


def main():
    inputs = int(sys.argv[2])
    epochs = int(sys.argv[3])
    data = np.fromfile(sys.argv[1], dtype=np.float64).reshape(-1, inputs + 1)
    x, y = data[:, :inputs], data[:, inputs]
    warnings.simplefilter("ignore", ConvergenceWarning)
    sgd = MLPRegressor(hidden_layer_sizes=(10,), activation="tanh", solver="sgd", batch_size=200,
                       momentum=0.9, nesterovs_momentum=False, alpha=0.0, early_stopping=False,
                       max_iter=epochs, tol=0.0, n_iter_no_change=epochs + 1, random_state=0)
    start = time.perf_counter()
    sgd.fit(x, y)
    seconds = time.perf_counter() - start
    print("sgd epochs: %d" % sgd.n_iter_)
    print("sgd seconds per epoch: %.6f" % (seconds / sgd.n_iter_))
    lbfgs = CountingRegressor(hidden_layer_sizes=(10,), activation="tanh", solver="lbfgs", alpha=0.0,
                              max_iter=LBFGS_ITERATIONS, random_state=0)
    start = time.perf_counter()
    lbfgs.fit(x, y)
    seconds = time.perf_counter() - start
    print("lbfgs evaluations: %d" % CountingRegressor.calls)
    print("lbfgs evaluations per second: %.6f" % (CountingRegressor.calls / seconds))


if __name__ == "__main__":
    main()
