"""Robust covariance of the warpbreaks Poisson fit of the generalized linear model builder.

Reads builders/genlinfit/tests/data/gzlalg_warpbreaks_r.txt (written by genlinfit_algorithm.R:
"wool tension breaks f", wool 0 .. 1, tension 0 .. 2, the count breaks, the frequency weight f;
and checks the estimates against that script's gzlalg_params_r.txt)
and writes gzlalg_robust_statsmodels.txt beside it (run from anywhere; Debian's /usr/bin/python3
with python3-statsmodels 0.13).

Model: breaks ~ wool + tension + wool*tension, Poisson log, statsmodels
GLM(freq_weights=f).fit(cov_type="HC0", tol=1e-14) on the non-aliased columns intercept, wool0,
tension0, tension1, wool0*tension0, wool0*tension1. statsmodels' HC0 with frequency weights is
H^-1 (sum f s s') H^-1 with s the score of one record and H = sum f mu x x' (checked here against
that sum and against the fit on the rows repeated f times).

gzlalg_robust_statsmodels.txt "i j cov": the robust covariance over the library's 12 parameters
(0 intercept, 1 wool0, 2 wool1, 3 tension0, 4 tension1, 5 tension2, 6 .. 11 wool*tension
(0,0) (0,1) (0,2) (1,0) (1,1) (1,2)), lower triangle row by row (j <= i), 0 on the aliased
parameters 2, 5, 8, 9, 10, 11.
"""
import os

import numpy as np
import statsmodels.api as sm

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
path = os.path.join(root, "builders", "genlinfit", "tests", "data")
data = np.loadtxt(os.path.join(path, "gzlalg_warpbreaks_r.txt"), skiprows=1)
wool, tension, y, f = data.T
X = np.column_stack([np.ones(len(y)), wool == 0, tension == 0, tension == 1,
                     (wool == 0) & (tension == 0), (wool == 0) & (tension == 1)]).astype(float)
kept = [0, 1, 3, 4, 6, 7]

model = sm.GLM(y, X, family=sm.families.Poisson(), freq_weights=f)
fit = model.fit(tol=1e-14, maxiter=200, cov_type="HC0")
cov = np.asarray(fit.cov_params())

mu = np.asarray(fit.fittedvalues)
s = (y - mu)[:, None] * X
hinv = np.linalg.inv(X.T @ (f[:, None] * mu[:, None] * X))
sandwich = hinv @ (s.T @ (f[:, None] * s)) @ hinv
assert np.max(np.abs(cov - sandwich)) < 1e-12 * np.max(np.abs(cov))
reps = f.astype(int)
expanded = sm.GLM(np.repeat(y, reps), np.repeat(X, reps, axis=0),
                  family=sm.families.Poisson()).fit(tol=1e-14, maxiter=200, cov_type="HC0")
assert np.max(np.abs(np.asarray(expanded.cov_params()) - cov)) < 1e-12 * np.max(np.abs(cov))

# The same estimates as R's glm (gzlalg_params_r.txt, fit 0).
with open(os.path.join(path, "gzlalg_params_r.txt")) as src:
    names = src.readline().split()
    rows = [line.split() for line in src if line.strip()]
est = [float(r[names.index("est")]) for r in rows if r[0] == "0" and int(r[1]) in kept]
assert np.max(np.abs(np.asarray(fit.params) - est)) < 1e-9

full = np.zeros((12, 12))
full[np.ix_(kept, kept)] = cov
with open(os.path.join(path, "gzlalg_robust_statsmodels.txt"), "w") as out:
    out.write("i j cov\n")
    for i in range(12):
        for j in range(i + 1):
            out.write("%d %d %.17g\n" % (i, j, full[i, j]))
