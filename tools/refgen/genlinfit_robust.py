"""Reference for the robust covariance middle part of the generalized linear model library.

Reads builders/genlinfit/tests/data/mlfit_fixture_r.csv and writes robust_statsmodels.txt beside
it (run from the repository root, Debian's /usr/bin/python3 with python3-statsmodels 0.13):
Poisson with log link, count ~ intercept + levels 0 and 1 of a + x with offset o and no weights,
fitted by GLM(...).fit(tol=1e-13). Lines: "params" and the 4 estimates (intercept, a = 0, a = 1,
x); "middle" and the packed lower triangle of sum s s' over the records, s = score_obs at the
estimates.
"""
import numpy as np
import statsmodels.api as sm

path = "builders/genlinfit/tests/data/"
with open(path + "mlfit_fixture_r.csv") as f:
    names = f.readline().split()
    data = np.array([[float(v) for v in line.split()] for line in f if line.strip()])
col = {n: i for i, n in enumerate(names)}
a = data[:, col["a"]]
X = np.column_stack([np.ones(len(a)), a == 0, a == 1, data[:, col["x"]]]).astype(float)
y = data[:, col["count"]]
model = sm.GLM(y, X, family=sm.families.Poisson(), offset=data[:, col["o"]])
fit = model.fit(tol=1e-13, maxiter=200)
s = model.score_obs(fit.params)
m = s.T @ s
with open(path + "robust_statsmodels.txt", "w") as out:
    out.write("params " + " ".join("%.17g" % v for v in fit.params) + "\n")
    out.write("middle " + " ".join("%.17g" % m[i, j] for i in range(4) for j in range(i + 1)) + "\n")
