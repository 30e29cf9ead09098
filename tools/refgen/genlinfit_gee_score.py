#!/usr/bin/python3
"""Reference generalized score tests of the effects of GEE models under the independence working
correlation, from statsmodels' constrained GEE fits.

Writes builders/genlinfit/tests/data/gee_score_statsmodels.txt (the driver redirects the output).

Reads the fixtures of genlinfit_gee_data.R (builders/genlinfit/tests/data/gee_epil_r.csv,
gee_ohio_r.csv) and fits the main-effects models of tests/GEEFitFixture.h:
  data 0 epil, Poisson log: y ~ 1 + lbase + trt + lage + V4 + lbase_trt, subjects "subject";
  data 1 ohio, binomial logit: resp ~ 1 + age + smoke, subjects "id";
  the epil model without the intercept (icpt 0), whose effect 0 is lbase;
  the epil model with the fixed working correlation of the fixture (corr 3, R(i, j) of the
  periods from 0.5, 0.3, 0.45, 0.2, 0.35, 0.6 by rows of the lower triangle) through a statsmodels
  covariance structure that answers that R for the subject's periods (its unconstrained fit
  equals geeglm's fixed fit in gee_geeglm_r.csv).
For each effect k (0 the intercept, then the covariates in model order) the Type III hypothesis
of a single-parameter effect is beta_k = 0: GEE(..., cov_struct=Independence(),
constraint=(L, 0)) with L the unit row of k, fit(), score_test() gives the generalized score
statistic at the constrained estimates (robust middle part, no small-sample correction), its df
and its upper chi-square tail. The statistic does not depend on the sign convention of the
binomial response, nor on the scale (fixed at 1 for both families).

The ordinal model (dist 6; the others dist 5 Poisson, 1 binomial) has no reference package
whose independence GEE matches this library's (statsmodels' OrdinalGEE treats a record's
category indicators as independent): under independence the ordinal GEE is the cumulative logit
maximum-likelihood fit, so ord ~ lbase + trt + lage + V4 + lbase_trt on epil is refitted with
each slope fixed at 0 by Newton steps on the free parameters, with the record evaluation of
genlinfit_gee_transcription.py (ordinal_pass: gradient, information sum D' V^-1 D and middle part
sum u u' at identity R), and T = (L I^-1 U)' (L I^-1 M I^-1 L')^-1 (L I^-1 U) is formed from its
definition in numpy. Effect k (1 .. 5) is slope k, parameter k + 1 after the two thresholds.

Columns: "dist data icpt corr effect stat df p".
"""
import os
import sys
import warnings

import numpy as np
import pandas as pd
import statsmodels.api as sm
from scipy.stats import chi2
from statsmodels.genmod.cov_struct import CovStruct, Independence

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "builders", "genlinfit", "tests", "data")


FIXED = [0.5, 0.3, 0.45, 0.2, 0.35, 0.6]
LOWER = [(1, 0), (2, 0), (2, 1), (3, 0), (3, 1), (3, 2)]


class FixedCorrelation(CovStruct):
    """The fixture's fixed working correlation, indexed by the periods of the subject."""

    def __init__(self):
        super().__init__()
        self.r = np.eye(4)
        for v, (i, j) in zip(FIXED, LOWER):
            self.r[i, j] = self.r[j, i] = v

    def update(self, params):
        pass

    def covariance_matrix(self, expval, index):
        t = np.asarray(self.model.time_li[index]).astype(int).ravel()
        return self.r[np.ix_(t, t)].copy(), True

    def summary(self):
        return "fixed"


def score_tests(y, x, groups, family, time=None, fixed=False):
    p = x.shape[1]
    out = []
    for k in range(p):
        lmat = np.zeros((1, p))
        lmat[0, k] = 1.0
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            model = sm.GEE(y, x, groups=groups, time=time, family=family,
                           cov_struct=FixedCorrelation() if fixed else Independence(),
                           constraint=(lmat, np.zeros(1)))
            model.fit(maxiter=200, ctol=1e-12)
        res = model.score_test_results
        out.append((k, float(res["statistic"]), int(res["df"]), float(res["p-value"])))
    return out


def ordinal_score_tests(epil):
    sys.path.insert(0, HERE)
    import genlinfit_gee_transcription as tr
    x = np.column_stack([epil[c].to_numpy(float) for c in ("lbase", "trt", "lage", "V4", "lbase_trt")])
    y = epil["ord"].to_numpy(int)
    subj = epil["subject"].to_numpy()
    pos = epil["period"].to_numpy(int)
    groups = []
    start = 0
    for i in range(1, len(y) + 1):
        if i == len(y) or subj[i] != subj[start]:
            groups.append([(int(pos[k]), x[k], int(y[k])) for k in range(start, i)])
            start = i
    cum = np.array([np.mean(y <= j) for j in range(tr.KP)])
    r = np.eye(tr.T * tr.KP)
    out = []
    npar = tr.KP + x.shape[1]
    for k in range(1, x.shape[1] + 1):
        j = tr.KP + k - 1
        free = [i for i in range(npar) if i != j]
        par = np.concatenate([np.log(cum / (1 - cum)), np.zeros(x.shape[1])])
        for _ in range(100):
            g, h, _ = tr.ordinal_pass(groups, par, r)
            step = np.linalg.solve(h[np.ix_(free, free)], g[free])
            par[free] += step
            if np.max(np.abs(step)) < 1e-14:
                break
        else:
            raise RuntimeError("ordinal constrained fit did not converge")
        g, h, b = tr.ordinal_pass(groups, par, r, post=True)
        hinv = np.linalg.inv(h)
        lmat = np.zeros((1, npar))
        lmat[0, j] = 1.0
        u = lmat @ hinv @ g
        c = lmat @ hinv @ b @ hinv @ lmat.T
        t = float(u @ np.linalg.solve(c, u))
        out.append((k, t, 1, float(chi2.sf(t, 1))))
    return out


def main():
    rows = []
    epil = pd.read_csv(os.path.join(DATA, "gee_epil_r.csv"), sep=r"\s+")
    x = np.column_stack([np.ones(len(epil))] +
                        [epil[c].to_numpy(float) for c in ("lbase", "trt", "lage", "V4", "lbase_trt")])
    for icpt in (1, 0):
        for k, t, df, pv in score_tests(epil["y"].to_numpy(float), x[:, 1 - icpt:], epil["subject"].to_numpy(),
                                        sm.families.Poisson()):
            rows.append((5, 0, icpt, 0, k, t, df, pv))
    for k, t, df, pv in score_tests(epil["y"].to_numpy(float), x, epil["subject"].to_numpy(), sm.families.Poisson(),
                                    time=epil["period"].to_numpy(float), fixed=True):
        rows.append((5, 0, 1, 3, k, t, df, pv))
    ohio = pd.read_csv(os.path.join(DATA, "gee_ohio_r.csv"), sep=r"\s+")
    x = np.column_stack([np.ones(len(ohio))] + [ohio[c].to_numpy(float) for c in ("age", "smoke")])
    for k, t, df, pv in score_tests(ohio["resp"].to_numpy(float), x, ohio["id"].to_numpy(),
                                    sm.families.Binomial()):
        rows.append((1, 1, 1, 0, k, t, df, pv))
    for k, t, df, pv in ordinal_score_tests(epil):
        rows.append((6, 0, 1, 0, k, t, df, pv))
    sys.stdout.write("dist data icpt corr effect stat df p\n")
    for row in rows:
        sys.stdout.write("%d %d %d %d %d %.17g %d %.17g\n" % row)


if __name__ == "__main__":
    main()
