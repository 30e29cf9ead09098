"""Sidak and step-down Sidak adjustments of the pairwise comparisons of gzlemm_pairwise_r.txt.

Reads builders/genlinfit/tests/data/gzlemm_pairwise_r.txt (run genlinfit_marginals_pairwise.R
first) and writes gzlemm_pairwise_sidak_statsmodels.txt "case scale tt test i j psidak pholmsidak"
next to it: for every test (case, scale, tt, test) statsmodels' multipletests with
method="sidak" and method="holm-sidak" applied to the unadjusted p of the upper pairs (i < j, in
pair order); each mirror (j, i) takes its upper pair's value.
"""
import os

import pandas as pd
from statsmodels.stats.multitest import multipletests

here = os.path.dirname(os.path.abspath(__file__))
data = os.path.join(here, "..", "..", "builders", "genlinfit", "tests", "data")
pairs = pd.read_csv(os.path.join(data, "gzlemm_pairwise_r.txt"), sep=r"\s+")

rows = []
for key, group in pairs.groupby(["case", "scale", "tt", "test"], sort=False):
    upper = group[group.i < group.j]
    sidak = multipletests(upper.p.values, method="sidak")[1]
    holm_sidak = multipletests(upper.p.values, method="holm-sidak")[1]
    adjusted = {(int(i), int(j)): (s, h) for i, j, s, h in zip(upper.i, upper.j, sidak, holm_sidak)}
    for i, j in zip(group.i, group.j):
        s, h = adjusted[(min(i, j), max(i, j))]
        rows.append(key + (int(i), int(j), repr(float(s)), repr(float(h))))

with open(os.path.join(data, "gzlemm_pairwise_sidak_statsmodels.txt"), "w") as out:
    out.write("case scale tt test i j psidak pholmsidak\n")
    for r in rows:
        out.write(" ".join(str(v) for v in r) + "\n")
