"""Reference Tweedie fit for the generalized linear model library's estimation.

Reads builders/genlinfit/tests/data/mlfit_fixture_r.csv and writes tweedie_fit_statsmodels.txt
beside it (run from the repository root, Debian's /usr/bin/python3 with python3-statsmodels
0.13): the response g * b (zero where b is 0) regressed on the intercept, levels 0 and 1 of a
and x with GLM(family=Tweedie(var_power=1.5, link=log)).fit(tol=1e-13). Lines: "params" and the
4 estimates; "scale" and the Pearson scale (chi-square over the residual degrees of freedom);
"pearson" and "deviance".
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
y = data[:, col["g"]] * data[:, col["b"]]
family = sm.families.Tweedie(var_power=1.5, link=sm.families.links.log())
fit = sm.GLM(y, X, family=family).fit(tol=1e-13, maxiter=500)
with open(path + "tweedie_fit_statsmodels.txt", "w") as out:
    out.write("params " + " ".join("%.17g" % v for v in fit.params) + "\n")
    out.write("scale %.17g\n" % fit.scale)
    out.write("pearson %.17g\n" % fit.pearson_chi2)
    out.write("deviance %.17g\n" % fit.deviance)
