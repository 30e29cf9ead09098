"""QIC and QICu of the independence GEE fit of dietox of genlinfit_gee_algorithm.R by statsmodels.

python3-statsmodels 0.13: GEE(family=Gaussian(), cov_struct=Independence())
.fit(maxiter=100, ctol=1e-12) and GEE.qic(params, scale, cov_params()), on
testdata/gee_dietox.csv (weight ~ time + cu, cu 0 and 1 as indicators, the last level the
reference).

Writes builders/genlinfit/tests/data/gee_algorithm_statsmodels.txt (run from the repository
root), columns "data qic qicu":
  data 3 dietox (the code of gee_algorithm_r.csv).
  The scale conventions of the library: its quasi-likelihood carries no scale (normal
  -(y - mu)^2 / 2), so ql is statsmodels' at scale 1; its trace term takes the information at the
  scale estimated with N in the denominator (statsmodels divides by N - p), so the trace term is
  statsmodels' QIC at that scale plus twice its ql there. qicu = -2 ql + 2 p.
The binomial ohio fit is left out: statsmodels 0.13 integrates the quasi-likelihood from
-0.99999 rather than -1 in its change of variables, which for a 0/1 response leaves it about
2e-6 relative off whatever the number of points, and it forms the information as sum D'D / scale,
without the inverse variance, which for the binomial model is not the information under
independence.
"""
import os
import warnings

import numpy as np
import pandas as pd
import statsmodels.api as sm

warnings.simplefilter("ignore")
root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
d = pd.read_csv(os.path.join(root, "testdata", "gee_dietox.csv"), sep=" ")
rows = []

X = np.column_stack([np.ones(len(d)), d.time, (d.cu == 0).astype(float), (d.cu == 1).astype(float)])
m = sm.GEE(d.weight.values, X, groups=d.pig.values, time=d.wave.values, family=sm.families.Gaussian(),
           cov_struct=sm.cov_struct.Independence())
r = m.fit(maxiter=100, ctol=1e-12)
n, p = X.shape
phi = r.scale * (n - p) / n
ql1, _, qicu = m.qic(r.params, 1.0, r.cov_params())
qlPhi, qicPhi, _ = m.qic(r.params, phi, r.cov_params())
rows.append((3, -2.0 * ql1 + (qicPhi + 2.0 * qlPhi), qicu))

with open(os.path.join(root, "builders/genlinfit/tests/data/gee_algorithm_statsmodels.txt"), "w") as f:
    f.write("data qic qicu\n")
    for data, qic, qicu in rows:
        f.write("%d %r %r\n" % (data, float(qic), float(qicu)))
