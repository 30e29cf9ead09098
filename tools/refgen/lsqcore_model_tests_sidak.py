#!/usr/bin/python3
"""Reference Sidak adjustments for the lsqcore Wald-test tests, from statsmodels'
statsmodels.stats.multitest.multipletests with the methods "sidak" and "holm-sidak"
(Debian package python3-statsmodels). The significances are those of chi-square tests of the
seven estimates b with unit variances, scipy.stats.chi2.sf(b^2, 1), the same estimates as in
tools/refgen/lsqcore_model_tests.R.

Usage: /usr/bin/python3 tools/refgen/lsqcore_model_tests_sidak.py > foundation/lsqcore/tests/data/model_tests_sidak.txt
Lines: "label v1 v2 ...", 17 significant digits.
"""
import numpy as np
from scipy.stats import chi2
from statsmodels.stats.multitest import multipletests

b = np.array([2.1, -0.4, 3.3, 1.2, -2.6, 0.05, 2.45])
p = chi2.sf(b * b, 1)


def emit(label, values):
    print(" ".join([label] + ["%.17g" % v for v in values]))


emit("sig", p)
emit("sidak", multipletests(p, method="sidak")[1])
emit("holm-sidak", multipletests(p, method="holm-sidak")[1])
