#!/usr/bin/python3
"""Reference covariate-pattern rows for the generalized linear model library's aggregation.

Reads builders/genlinfit/tests/data/design_rows_r.csv (written by genlinfit_design_matrix.R) and
prints builders/genlinfit/tests/data/aggregate_rows_pandas.txt (the driver redirects the output).

Package and function: python3-pandas, DataFrame.groupby(["A", "B", "X", "OFF"], sort=False).sum():
patterns are the factors in the model's order, the covariate and the offset, numbered by first
occurrence. The weight of a record is its frequency weight F times its scale weight W.
Lines:
  "bin A B X OFF events total": binomial response Y, events = sum of F x W x Y, total = sum of F x W;
  "mult A B X OFF total c0 c1 c2": three-category response Y3, ck = sum of F x W over the records
  of category k.
Numbers are written with repr (17 significant digits at most).

Run: /usr/bin/python3 tools/refgen/genlinfit_aggregate_rows.py > builders/genlinfit/tests/data/aggregate_rows_pandas.txt
"""
import pandas as pd

data = pd.read_csv("builders/genlinfit/tests/data/design_rows_r.csv")
keys = ["A", "B", "X", "OFF"]
d = data[keys].copy()
d["w"] = data["F"] * data["W"]
d["events"] = d["w"] * data["Y"]
for k in range(3):
    d["c%d" % k] = d["w"] * (data["Y3"] == k)
groups = d.groupby(keys, sort=False).sum()
for key, row in groups.iterrows():
    head = " ".join(repr(float(v)) for v in key)
    print("bin %s %r %r" % (head, float(row["events"]), float(row["w"])))
for key, row in groups.iterrows():
    head = " ".join(repr(float(v)) for v in key)
    print("mult %s %r %r %r %r" % (head, float(row["w"]), float(row["c0"]), float(row["c1"]), float(row["c2"])))
