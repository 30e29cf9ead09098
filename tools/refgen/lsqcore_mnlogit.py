#!/usr/bin/python3
"""Reference values for the multinomial logistic regression component.

Writes foundation/lsqcore/tests/data/mnlogit_data.csv (Y, A, X, F: dependent with 3
categories, a 3-level factor, a covariate and integer frequency weights) and
foundation/lsqcore/tests/data/mnlogit_golden.txt, computed with statsmodels
(statsmodels.discrete.discrete_model.MNLogit, fit(method="newton")) on the data with every
row repeated F times. The component's reference category is the last one (Y = 2) and its
aliased factor level is the last one (A = 2), so the dependent is recoded to put Y = 2 first
(statsmodels' reference) and the factor enters as dummies of levels 0 and 1.

Golden lines: a name followed by values.
  params    category-major: for Y = 0 then Y = 1: const, A0, A1, X
  cov       the covariance matrix of those 8 parameters, row by row
  llf       the log-likelihood;  llnull  the intercept-only log-likelihood (MNLogit on a
            constant alone, fitted to tol 1e-14);  nobs
  coxsnell, nagelkerke, mcfadden   pseudo R-squares from llf, llnull and nobs
  prob<i>   predicted probabilities (Y = 0, 1, 2) of data row i, i = 0..4

Run: /usr/bin/python3 tools/refgen/lsqcore_mnlogit.py  (Debian python3-statsmodels)
"""
import os

import numpy as np
import statsmodels.api as sm

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
DATA = os.path.join(ROOT, "foundation", "lsqcore", "tests", "data")


def make_data():
    rng = np.random.RandomState(20261216)
    n = 60
    a = np.tile([0, 1, 2], n // 3)
    x = np.round(rng.normal(0.0, 1.0, n), 2)
    f = rng.randint(1, 4, n)
    # True linear predictors of Y = 0 and Y = 1 against Y = 2.
    eta0 = 0.4 + np.where(a == 0, 0.6, np.where(a == 1, -0.3, 0.0)) + 0.8 * x
    eta1 = -0.2 + np.where(a == 0, -0.5, np.where(a == 1, 0.7, 0.0)) - 0.6 * x
    e = np.column_stack([np.exp(eta0), np.exp(eta1), np.ones(n)])
    p = e / e.sum(axis=1, keepdims=True)
    y = np.array([rng.choice(3, p=row) for row in p])
    return y, a, x, f


def main():
    y, a, x, f = make_data()
    with open(os.path.join(DATA, "mnlogit_data.csv"), "w") as out:
        out.write("Y,A,X,F\n")
        for row in zip(y, a, x, f):
            out.write("%d,%d,%.2f,%d\n" % row)

    yy = np.repeat(y, f)
    aa = np.repeat(a, f)
    xx = np.repeat(x, f)
    exog = np.column_stack([np.ones(len(yy)), (aa == 0).astype(float), (aa == 1).astype(float), xx])
    endog = np.where(yy == 2, 0, yy + 1)  # Y = 2 becomes statsmodels' reference
    res = sm.MNLogit(endog, exog).fit(method="newton", tol=1e-14, maxiter=200, disp=False)
    params = res.params  # 4 x 2: columns Y = 0, Y = 1
    flat = np.concatenate([params[:, 0], params[:, 1]])
    cov = np.asarray(res.cov_params())  # equation-major, the same order as flat
    nobs = float(len(yy))
    # statsmodels' res.llnull comes from a null fit at its default tolerance; refit the
    # intercept-only model to full convergence instead.
    null = sm.MNLogit(endog, np.ones((len(yy), 1))).fit(method="newton", tol=1e-14, maxiter=200, disp=False)
    llf, llnull = res.llf, null.llf
    cs = 1.0 - np.exp(2.0 * (llnull - llf) / nobs)
    nk = cs / (1.0 - np.exp(2.0 * llnull / nobs))
    mf = 1.0 - llf / llnull

    exog_rows = np.column_stack([np.ones(len(y)), (a == 0).astype(float), (a == 1).astype(float), x])
    pred = res.predict(exog_rows)  # columns: statsmodels 0 (our Y = 2), 1 (Y = 0), 2 (Y = 1)

    def line(name, values):
        return name + " " + " ".join("%.17g" % v for v in values) + "\n"

    with open(os.path.join(DATA, "mnlogit_golden.txt"), "w") as out:
        out.write("# statsmodels %s MNLogit newton; see tools/refgen/lsqcore_mnlogit.py\n" % sm.__version__)
        out.write(line("params", flat))
        out.write(line("cov", cov.ravel()))
        out.write(line("llf", [llf]))
        out.write(line("llnull", [llnull]))
        out.write(line("nobs", [nobs]))
        out.write(line("coxsnell", [cs]))
        out.write(line("nagelkerke", [nk]))
        out.write(line("mcfadden", [mf]))
        for i in range(5):
            out.write(line("prob%d" % i, [pred[i, 1], pred[i, 2], pred[i, 0]]))


if __name__ == "__main__":
    main()
