# Python side of bench/regression_fit_bench: fits the benchmark's data with statsmodels OLS (on
# the ready design matrix and from the formula) and MNLogit, and prints the elapsed seconds of each
# fit, MNLogit's log-likelihood and the BLAS numpy runs on, one "key: value" line each.
#
# Usage: /usr/bin/python3 tools/bench/lsq_reference.py <data file> <rows> <columns> [tol maxiter]
# The data file holds rows x columns doubles, row by row, in the machine's byte order:
# continuous dependent, categorical dependent (0..2), factor 1 (0..3), factor 2 (0..4), then the
# covariates. tol and maxiter go to MNLogit's Newton iterations (defaults 1e-6 and 100).
# Needs the Debian packages python3-numpy, python3-pandas and python3-statsmodels.
#
# What is timed, and what is not:
# - The design matrix (intercept, treatment-coded levels 1.. of both factors, the covariates: the
#   columns R's model.matrix makes) is built before the timer starts, as lm.fit is handed its
#   matrix; the time it took is printed apart. "statsmodels OLS" and "statsmodels MNLogit" time the
#   model object's construction and fit() on that matrix.
# - "statsmodels ols formula" times smf.ols(formula, data).fit() from a data frame whose factors
#   are already categorical, as R's lm gets its data frame with the factors already made: the
#   counterpart of lm, design matrix building included.
# - OLS fit() is the default method (the pseudo-inverse); the estimates and their standard errors
#   are read inside the timer so that the lazily computed parts are paid for, as our fit computes
#   them. MNLogit's Newton fit inverts the final Hessian for the covariance inside fit().

import os
import sys
import time

FACTOR_LEVELS = (4, 5)


def say(key, value):
    print(f"{key}: {value}", flush=True)


def blas_in_use(numpy):
    """numpy's build configuration and the BLAS/LAPACK libraries this process runs on: as
    threadpoolctl reports them when it is installed, else the shared libraries mapped into the
    process (the Debian alternative behind libblas.so.3, resolved)."""
    libraries = "?"
    try:
        info = numpy.__config__.get_info("blas_opt")
        libraries = ",".join(dict.fromkeys(info.get("libraries", []))) or "?"
    except Exception:  # the configuration interface differs between numpy releases
        pass
    try:
        import threadpoolctl
        loaded = [f"{i.get('internal_api')} {i.get('version') or ''} {i.get('filepath')} "
                  f"({i.get('num_threads')} threads)" for i in threadpoolctl.threadpool_info()
                  if i.get("user_api") == "blas"]
    except ImportError:
        loaded = set()
        try:
            with open("/proc/self/maps", encoding="ascii", errors="replace") as maps:
                for line in maps:
                    parts = line.split(None, 5)
                    if len(parts) < 6:
                        continue
                    path = parts[5].strip()
                    name = os.path.basename(path).lower()
                    # Python's own extension modules wrap the library; the library is what runs.
                    if ("blas" in name or "lapack" in name) and "cpython" not in name:
                        loaded.add(os.path.realpath(path))
        except OSError:
            pass
        loaded = sorted(loaded)
    return f"built against {libraries}; loaded {', '.join(loaded) if loaded else 'none found'}"


def main(argv):
    if len(argv) not in (4, 6):
        sys.exit("usage: lsq_reference.py <file> <rows> <columns> [tol maxiter]")
    path, rows, columns = argv[1], int(argv[2]), int(argv[3])
    tol = float(argv[4]) if len(argv) == 6 else 1e-6
    maxiter = int(argv[5]) if len(argv) == 6 else 100
    try:
        import numpy as np
        import pandas as pd
        import statsmodels
        import statsmodels.api as sm
        import statsmodels.formula.api as smf
    except ImportError as e:
        say("skipped", f"statsmodels peers: {e.name} is not installed "
            "(Debian python3-numpy, python3-pandas, python3-statsmodels)")
        return 0
    say("Python", sys.version.split()[0] + f", numpy {np.__version__}, pandas {pd.__version__}, "
        f"statsmodels {statsmodels.__version__}")
    say("numpy BLAS", blas_in_use(np))

    m = np.fromfile(path, dtype=np.float64, count=rows * columns)
    if m.size != rows * columns:
        sys.exit(f"{path}: expected {rows * columns} doubles, found {m.size}")
    m = m.reshape(rows, columns)
    y = m[:, 0].copy()
    ycat = m[:, 1].astype(np.int64)
    f1 = m[:, 2].astype(np.int64)
    f2 = m[:, 3].astype(np.int64)
    cov = m[:, 4:]

    t0 = time.perf_counter()
    x = np.empty((rows, 1 + sum(n - 1 for n in FACTOR_LEVELS) + cov.shape[1]))
    x[:, 0] = 1.0
    col = 1
    for f, levels in zip((f1, f2), FACTOR_LEVELS):
        for level in range(1, levels):
            x[:, col] = f == level
            col += 1
    x[:, col:] = cov
    say("design matrix seconds (not timed)", f"{time.perf_counter() - t0:.3f}")

    # The quick fits are timed three times and the median is reported, as the benchmark does for
    # its own fits.
    def median_time(fit):
        times = []
        for _ in range(3):
            t0 = time.perf_counter()
            fit()
            times.append(time.perf_counter() - t0)
        return sorted(times)[1]

    def ols():
        res = sm.OLS(y, x).fit()
        res.params, res.bse

    say("statsmodels OLS seconds", f"{median_time(ols):.3f}")

    names = [f"x{j + 1}" for j in range(cov.shape[1])]
    d = pd.DataFrame(cov, columns=names)
    d["f1"] = pd.Categorical(f1)
    d["f2"] = pd.Categorical(f2)
    d["y"] = y
    formula = "y ~ f1 + f2 + " + " + ".join(names)
    def ols_formula():
        res = smf.ols(formula, data=d).fit()
        res.params, res.bse

    say("statsmodels ols formula seconds", f"{median_time(ols_formula):.3f}")
    del d

    t0 = time.perf_counter()
    res = sm.MNLogit(ycat, x).fit(method="newton", disp=0, maxiter=maxiter, tol=tol)
    say("statsmodels MNLogit seconds", f"{time.perf_counter() - t0:.3f}")
    say("MNLogit loglik", f"{res.llf:.6f}")
    say("MNLogit iterations", res.mle_retvals.get("iterations", "?"))
    say("MNLogit converged", "yes" if res.mle_retvals.get("converged") else "no")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
