#!/usr/bin/python3
"""Reference generalized score tests of the effects of GEE models under the independence working
correlation, from statsmodels' constrained GEE fits.

Writes builders/genlinfit/tests/data/gee_score_statsmodels.txt (the driver redirects the output).

Reads the fixtures of genlinfit_gee_data.R (builders/genlinfit/tests/data/gee_epil_r.csv,
gee_ohio_r.csv) and fits the main-effects models of tests/GEEFitFixture.h:
  data 0 epil, Poisson log: y ~ 1 + lbase + trt + lage + V4 + lbase_trt, subjects "subject";
  data 1 ohio, binomial logit: resp ~ 1 + age + smoke, subjects "id";
  the epil model without the intercept (icpt 0), whose effect 0 is lbase.
For each effect k (0 the intercept, then the covariates in model order) the Type III hypothesis
of a single-parameter effect is beta_k = 0: GEE(..., cov_struct=Independence(),
constraint=(L, 0)) with L the unit row of k, fit(), score_test() gives the generalized score
statistic at the constrained estimates (robust middle part, no small-sample correction), its df
and its upper chi-square tail. The statistic does not depend on the sign convention of the
binomial response, nor on the scale (fixed at 1 for both families).

Columns: "data icpt effect stat df p".
"""
import os
import sys
import warnings

import numpy as np
import pandas as pd
import statsmodels.api as sm
from statsmodels.genmod.cov_struct import Independence

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "builders", "genlinfit", "tests", "data")


def score_tests(y, x, groups, family):
    p = x.shape[1]
    out = []
    for k in range(p):
        lmat = np.zeros((1, p))
        lmat[0, k] = 1.0
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            model = sm.GEE(y, x, groups=groups, family=family, cov_struct=Independence(),
                           constraint=(lmat, np.zeros(1)))
            model.fit(maxiter=200, ctol=1e-12)
        res = model.score_test_results
        out.append((k, float(res["statistic"]), int(res["df"]), float(res["p-value"])))
    return out


def main():
    rows = []
    epil = pd.read_csv(os.path.join(DATA, "gee_epil_r.csv"), sep=r"\s+")
    x = np.column_stack([np.ones(len(epil))] +
                        [epil[c].to_numpy(float) for c in ("lbase", "trt", "lage", "V4", "lbase_trt")])
    for icpt in (1, 0):
        for k, t, df, pv in score_tests(epil["y"].to_numpy(float), x[:, 1 - icpt:], epil["subject"].to_numpy(),
                                        sm.families.Poisson()):
            rows.append((0, icpt, k, t, df, pv))
    ohio = pd.read_csv(os.path.join(DATA, "gee_ohio_r.csv"), sep=r"\s+")
    x = np.column_stack([np.ones(len(ohio))] + [ohio[c].to_numpy(float) for c in ("age", "smoke")])
    for k, t, df, pv in score_tests(ohio["resp"].to_numpy(float), x, ohio["id"].to_numpy(),
                                    sm.families.Binomial()):
        rows.append((1, 1, k, t, df, pv))
    sys.stdout.write("data icpt effect stat df p\n")
    for d, i, k, t, df, pv in rows:
        sys.stdout.write("%d %d %d %.17g %d %.17g\n" % (d, i, k, t, df, pv))


if __name__ == "__main__":
    main()
