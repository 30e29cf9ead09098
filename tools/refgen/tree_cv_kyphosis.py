#!/usr/bin/env python3
"""Ten-fold cross-validation of the kyphosis tree with fixed splits, from the formulas alone.

Reads testdata/kyphosis.csv and the splits of trees/treecache/tests/data/rpart_kyphosis_cp03.txt
and writes trees/treecache/tests/data/cv_kyphosis.txt:
  unit,<record>,<fold>         the fold of each record's single weight unit (seed 12345, V = 10)
  cv,<mode>,<risk>,<error>     the cross-validated risk and standard error; mode "plain"
                               (empirical priors) or "matrix" (custom priors 0.6 / 0.4)

Folds: L'Ecuyer's combined generator (first state 314159, second the seed) gives u for each
unit in record order; the fold is int(10 u), moved on to the next fold with quota left (quotas
floor(81 / 10) = 8, one more for fold 0). Each fold tree replays the splits on the other folds'
records: a node is split when the script names it, it has a record, and two classes with at
least one record each; a leaf predicts by the least expected cost with unit costs (ties to the
lower class unless it has no records) from p_c = n_c / N_c * prior_c (N_c the fold root's
counts; empirical priors N_c / N). The held-out records are dropped through the fold tree.
Plain: per fold f = m / e (m misclassified of e held out), g = sqrt((f - f^2) / e); risk =
sum e f / N, V2 = (sum (g e)^2 + f^2 e - N risk^2) / N^2. Matrix: M(k, j) held-out records of
class j predicted k over all folds; risk = sum pi_j M(k, j) [k != j] / N_j, V2 = sum
pi_j^2 M / N_j^2 - sum_j (sum_k pi_j M(k, j) / N_j^1.5)^2.
"""
import csv
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def uniforms(seed):
    s1, s2 = 314159, seed
    while True:
        s1 = 40014 * (s1 % 53668) - 12211 * (s1 // 53668)
        if s1 < 0:
            s1 += 2147483563
        s2 = 40692 * (s2 % 52774) - 3791 * (s2 // 52774)
        if s2 < 0:
            s2 += 2147483399
        z = s1 - s2
        if z < 1:
            z += 2147483562
        yield z / 2147483563


def folds_of(n, v, seed):
    q = n // v
    quota = [q + 1 if i < n - v * q else q for i in range(v)]
    draw = uniforms(seed)
    out = []
    for _ in range(n):
        u = next(draw)
        f = int(v * u)
        while quota[f] <= 0:
            f = (f + 1) % v
        quota[f] -= 1
        out.append(f)
    return out


def route(split, row):
    var, cut, reverse = split
    low = row[1 + var] <= cut
    return (0 if low else 1) if not reverse else (1 if low else 0)


def grow(path, rows, splits, root_counts, priors):
    counts = [sum(1 for r in rows if r[0] == c) for c in (0, 1)]
    node = {"counts": counts, "children": None}
    p = [counts[c] / root_counts[c] * priors[c] if root_counts[c] > 0 else 0.0 for c in (0, 1)]
    cost = [p[1], p[0]]
    best = 0
    tol = 1e-10 * 2
    if cost[1] + tol < cost[0] or (cost[1] < cost[0] + tol and counts[0] == 0 and counts[1] > 0):
        best = 1
    node["predict"] = best
    if path in splits and sum(counts) >= 1 and sum(1 for c in counts if c >= 1) >= 2:
        parts = ([], [])
        for r in rows:
            parts[route(splits[path], r)].append(r)
        node["split"] = splits[path]
        node["children"] = [grow((path + "." if path else "") + str(i), parts[i], splits, root_counts, priors)
                            for i in (0, 1)]
    return node


def predict(node, row):
    while node["children"] is not None:
        node = node["children"][route(node["split"], row)]
    return node["predict"]


def main():
    with open(os.path.join(ROOT, "testdata", "kyphosis.csv")) as f:
        rows = [[float(x) for x in r] for r in list(csv.reader(f))[1:]]
    splits = {}
    with open(os.path.join(ROOT, "trees", "treecache", "tests", "data", "rpart_kyphosis_cp03.txt")) as f:
        for line in f:
            p = line.strip().split(",")
            if p[0] == "split":
                splits[p[1]] = (int(p[2]), float(p[3]), p[4] == "1")
    n, v = len(rows), 10
    fold = folds_of(n, v, 12345)
    lines = ["unit,%d,%d" % (i, fold[i]) for i in range(n)]
    big = [sum(1 for r in rows if r[0] == c) for c in (0, 1)]
    for mode, priors in (("plain", None), ("matrix", [0.6, 0.4])):
        risk, v2 = 0.0, 0.0
        m = [[0, 0], [0, 0]]
        for i in range(v):
            learn = [r for r, f in zip(rows, fold) if f != i]
            test = [r for r, f in zip(rows, fold) if f == i]
            root_counts = [sum(1 for r in learn if r[0] == c) for c in (0, 1)]
            pri = priors or [root_counts[c] / len(learn) for c in (0, 1)]
            tree = grow("", learn, splits, root_counts, pri)
            wrong = 0
            for r in test:
                k = predict(tree, r)
                m[k][int(r[0])] += 1
                wrong += k != int(r[0])
            e = len(test)
            fr = wrong / e
            g = math.sqrt(max(0.0, (fr - fr * fr) / e))
            risk += e * fr / n
            v2 += (g * e) ** 2 + fr * fr * e
        if priors is None:
            v2 = (v2 - n * risk * risk) / (n * n)
        else:
            risk, v2, dsq = 0.0, 0.0, 0.0
            for j in (0, 1):
                d = 0.0
                for k in (0, 1):
                    c = 0.0 if k == j else 1.0
                    risk += priors[j] * c * m[k][j] / big[j]
                    v2 += (priors[j] * c) ** 2 * m[k][j] / big[j] ** 2
                    d += priors[j] * c * m[k][j] / big[j] ** 1.5
                dsq += d * d
            v2 -= dsq
        lines.append("cv,%s,%.17g,%.17g" % (mode, risk, math.sqrt(max(v2, 0.0))))
    with open(os.path.join(ROOT, "trees", "treecache", "tests", "data", "cv_kyphosis.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
