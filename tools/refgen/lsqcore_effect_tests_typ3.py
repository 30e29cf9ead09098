"""Reference values for the lsqcore type III effect tests.

Reads foundation/lsqcore/tests/data/effect_tests_data.csv (written by
tools/refgen/lsqcore_effect_tests.R), fits y ~ C(A, Sum) * C(B, Sum) + X by
statsmodels.formula.api.ols (sum-to-zero coding) and takes
statsmodels.stats.anova.anova_lm(fit, typ=3): the F and PR(>F) of Intercept, A, B, A:B and X.

Output: foundation/lsqcore/tests/data/effect_tests_typ3.txt, one labelled line per item
("label v1 v2 ..."), 17 significant digits.
Run with Debian's interpreter:
    /usr/bin/python3 tools/refgen/lsqcore_effect_tests_typ3.py
"""
import os

import pandas as pd
import statsmodels.formula.api as smf
from statsmodels.stats.anova import anova_lm

# Paths are relative to the repository root, found from this script's own location.
os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

d = pd.read_csv("foundation/lsqcore/tests/data/effect_tests_data.csv")
fit = smf.ols("y ~ C(A, Sum) + C(B, Sum) + C(A, Sum):C(B, Sum) + X", data=d).fit()
t = anova_lm(fit, typ=3)
rows = ["Intercept", "C(A, Sum)", "C(B, Sum)", "C(A, Sum):C(B, Sum)", "X"]
with open("foundation/lsqcore/tests/data/effect_tests_typ3.txt", "w") as out:
    def emit(label, values):
        out.write(" ".join([label] + ["%.17g" % v for v in values]) + "\n")
    emit("typeIII_df", [t.loc[r, "df"] for r in rows])
    emit("typeIII_F", [t.loc[r, "F"] for r in rows])
    emit("typeIII_p", [t.loc[r, "PR(>F)"] for r in rows])
