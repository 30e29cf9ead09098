"""Reference robust covariance of a Poisson fit for the generalized linear model inference.

Reads builders/genlinfit/tests/data/mlfit_fixture_r.csv and writes inference_robust_statsmodels.txt
beside it (run from the repository root, Debian's /usr/bin/python3 with python3-statsmodels 0.13):
Poisson with log link, count ~ intercept + levels 0 and 1 of a + x with offset o and no weights,
GLM(...).fit(tol=1e-13, cov_type="HC0"). Lines: "params" and the 4 estimates (intercept, a = 0,
a = 1, x); "cov" and the packed lower triangle of cov_params(); "bse" and the standard errors.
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
fit = model.fit(tol=1e-13, maxiter=200, cov_type="HC0")
c = np.asarray(fit.cov_params())
with open(path + "inference_robust_statsmodels.txt", "w") as out:
    out.write("params " + " ".join("%.17g" % v for v in fit.params) + "\n")
    out.write("cov " + " ".join("%.17g" % c[i, j] for i in range(4) for j in range(i + 1)) + "\n")
    out.write("bse " + " ".join("%.17g" % v for v in fit.bse) + "\n")
