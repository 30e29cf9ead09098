#!/usr/bin/python3
"""Reference working correlation matrices of the GEE moment estimators, written in numpy from
their definitions, on two small clustered fixtures.

Prints builders/genlinfit/tests/data/gee_corr_numpy.txt (the driver redirects the output).

Fixtures (numpy default_rng(20261216), values with few binary digits), T = 4 within-subject
positions (time 0..3), 10 subjects each, some positions missing, records of some subjects out of
time order, one subject with a single measurement:
  "prow s t x y f w": Poisson counts y from a log-linear model with a subject effect;
  "orow s t x y f w": 3-category ordinal y from a latent logistic model with a subject effect;
  s subject, t time, x covariate, f frequency weight (constant within a subject), w scale weight.

Poisson (log link) at beta = (0.25, 0.5) for (intercept, x), p = 2: Pearson residuals
  e = sqrt(w / mu) (y - mu), mu = exp(0.25 + 0.5 x), placed by time; per subject the weight f of
  its first record and the count m of its records. S = sum f e'e, N* = sum f m; each structure's
  numerator adds f e_i e_j and its pair count f over the pairs it uses (exchangeable: all i > j,
  AR(1): i - j = 1, M-dependent: one sum per lag d <= min(T - 1, floor(M)), unstructured: one sum
  per (i, j)). With the adjustment, N* > p and every pair count > p: phi = S / (N* - p) and
  denominators count - p; else phi = S / N* and the counts. alpha = numerator / denominator /
  phi, >= 1 stored as 0.9999 and <= -1 as -0.9999; AR(1) R(i, j) = alpha^(i - j).
Ordinal (cumulative logit) at (theta0, theta1, b) = (-0.5, 0.8, 0.7), p = 3: per record
  gamma_j = 1 / (1 + exp(-(theta_j - b x))), pi = (gamma_0, gamma_1 - gamma_0), residuals
  r_j = ([y == j] - pi_j) sqrt(w / (pi_j (1 - pi_j))) for j = 0, 1, placed at rows 2 t, 2 t + 1;
  a record with some pi_j outside (0, 1) leaves its position out.
  Exchangeable: C = sum f/2 (e_s e_t' + e_t e_s') over s > t, n = sum f per pair, n -= p with the
  adjustment when n > p; R has identity diagonal blocks and C / n off them. AR(1): the same over
  t = s - 1, block at lag d = C1^d. M-dependent: one symmetrised C_d per lag, counts reduced by
  floor(p) when all exceed p. Unstructured: C_st = sum f e_s e_t' (unsymmetrised) per pair, counts
  likewise. Off-diagonal elements >= 1 become 0.9999 (<= -1: -0.9999).
Lines: "<model> <structure> <adjust 0|1> <lower triangle of R by rows, diagonal included>".
Run: /usr/bin/python3 tools/refgen/genlinfit_gee_corr.py > builders/genlinfit/tests/data/gee_corr_numpy.txt
"""
import math

import numpy as np

rng = np.random.default_rng(20261216)
T = 4
BOUND = 0.9999


def q(x, d):
    return float(np.round(x * d) / d)


# Time order of the records of each subject.
LAYOUT = [
    [0, 1, 2, 3],
    [3, 1, 0, 2],
    [0, 2, 3],      # middle position missing
    [2],            # one measurement
    [1, 2],
    [2, 0, 3, 1],
    [0, 1, 3],
    [0, 1, 2, 3],
    [0, 3],
    [1, 0, 3, 2],
]
FREQ = [1.0, 2.0, 0.5, 1.5, 1.0, 3.0, 1.0, 2.0, 1.5, 1.0]
# The ordinal record of subject 7 at time 2 gets x = -100: its first category has probability 1
# in double precision, so its position joins no pair.
UNUSABLE = (7, 2)


def make_rows(kind):
    rows = []
    for s, times in enumerate(LAYOUT):
        u = rng.normal(0.0, 0.6)
        for t in times:
            x = q(rng.normal(0.0, 1.0), 1024)
            w = q(rng.uniform(0.5, 2.0), 64)
            if kind == "poisson":
                y = float(rng.poisson(math.exp(0.3 + 0.5 * x + 0.1 * t + u)))
            else:
                z = 0.7 * x + u + rng.logistic()
                y = 0.0 if z < -0.5 else (1.0 if z < 0.8 else 2.0)
            if kind == "ordinal" and (s, t) == UNUSABLE:
                x = -100.0
            rows.append((float(s), float(t), x, y, FREQ[s], w))
    return rows


def subjects(rows):
    out = []
    for r in rows:
        if not out or out[-1][0][0] != r[0]:
            out.append([])
        out[-1].append(r)
    return out


def clip(a):
    return BOUND if a >= 1.0 else (-BOUND if a <= -1.0 else a)


def lower(r):
    return [r[i, j] for i in range(r.shape[0]) for j in range(i + 1)]


# ---- Poisson

BETA = (0.25, 0.5)
P_POIS = 2.0


def poisson_residuals(subj):
    e = [None] * T
    for (_, t, x, y, _, w) in subj:
        mu = math.exp(BETA[0] + BETA[1] * x)
        e[int(t)] = math.sqrt(w / mu) * (y - mu)
    return e


def poisson_structure(rows, pairs_of, adjust):
    """pairs_of(i, j) -> key of the sum the pair (i > j) joins, or None."""
    s_sum = n_star = 0.0
    num, cnt = {}, {}
    for subj in subjects(rows):
        e = poisson_residuals(subj)
        f = subj[0][4]
        s_sum += f * sum(v * v for v in e if v is not None)
        n_star += f * len(subj)
        for i in range(1, T):
            for j in range(i):
                k = pairs_of(i, j)
                if k is None or e[i] is None or e[j] is None:
                    continue
                num[k] = num.get(k, 0.0) + f * e[i] * e[j]
                cnt[k] = cnt.get(k, 0.0) + f
    keys = set(pairs_of(i, j) for i in range(1, T) for j in range(i)) - {None}
    for k in keys:
        num.setdefault(k, 0.0)
        cnt.setdefault(k, 0.0)
    if adjust and n_star > P_POIS and all(c > P_POIS for c in cnt.values()):
        phi = s_sum / (n_star - P_POIS)
        den = {k: c - P_POIS for k, c in cnt.items()}
    else:
        phi = s_sum / n_star
        den = dict(cnt)
    return {k: (0.0 if den[k] == 0 or phi == 0 else clip(num[k] / den[k] / phi)) for k in keys}


def poisson_r(rows, name, adjust):
    r = np.eye(T)
    if name == "exch":
        a = poisson_structure(rows, lambda i, j: 0, adjust)
        for i in range(T):
            for j in range(i):
                r[i, j] = a[0]
    elif name == "ar1":
        a = poisson_structure(rows, lambda i, j: 0 if i - j == 1 else None, adjust)
        for i in range(T):
            for j in range(i):
                r[i, j] = a[0] ** (i - j)
    elif name.startswith("mdep"):
        lags = min(T - 1, math.floor(float(name[4:])))
        a = poisson_structure(rows, lambda i, j: i - j if i - j <= lags else None, adjust)
        for i in range(T):
            for j in range(i):
                r[i, j] = a.get(i - j, 0.0)
    elif name == "unstr":
        a = poisson_structure(rows, lambda i, j: (i, j), adjust)
        for i in range(T):
            for j in range(i):
                r[i, j] = a[(i, j)]
    return r


# ---- ordinal

THETA = (-0.5, 0.8)
B = 0.7
P_ORD = 3.0
K1 = 2


def ordinal_residuals(subj):
    e = [None] * T
    for (_, t, x, y, _, w) in subj:
        eta = B * x
        g = [1.0 / (1.0 + math.exp(-(th - eta))) for th in THETA]
        pi = [g[0], g[1] - g[0]]
        if not all(0.0 < p < 1.0 for p in pi):
            continue
        e[int(t)] = np.array([((1.0 if int(y) == j else 0.0) - pi[j]) * math.sqrt(w / (pi[j] * (1.0 - pi[j])))
                              for j in range(K1)])
    return e


def ordinal_sums(rows, pairs_of, symmetric):
    sums, cnt = {}, {}
    for subj in subjects(rows):
        e = ordinal_residuals(subj)
        f = subj[0][4]
        for s in range(1, T):
            for t in range(s):
                k = pairs_of(s, t)
                if k is None or e[s] is None or e[t] is None:
                    continue
                if symmetric:
                    c = 0.5 * f * (np.outer(e[s], e[t]) + np.outer(e[t], e[s]))
                else:
                    c = f * np.outer(e[s], e[t])
                sums[k] = sums.get(k, np.zeros((K1, K1))) + c
                cnt[k] = cnt.get(k, 0.0) + f
    return sums, cnt


def ordinal_r(rows, name, adjust):
    blocks = {}
    if name in ("exch", "ar1"):
        sums, cnt = ordinal_sums(rows, (lambda s, t: 0) if name == "exch" else
                                 (lambda s, t: 0 if s - t == 1 else None), True)
        n = cnt.get(0, 0.0)
        if adjust and n > P_ORD:
            n -= P_ORD
        c = sums[0] / n if n != 0 else np.zeros((K1, K1))
        for s in range(T):
            for t in range(s):
                blocks[(s, t)] = c if name == "exch" else np.linalg.matrix_power(c, s - t)
    elif name.startswith("mdep") or name == "unstr":
        if name == "unstr":
            key = lambda s, t: (s, t)
            keys = [(s, t) for s in range(T) for t in range(s)]
        else:
            lags = min(T - 1, math.floor(float(name[4:])))
            key = lambda s, t: s - t if s - t <= lags else None
            keys = list(range(1, lags + 1))
        sums, cnt = ordinal_sums(rows, key, name != "unstr")
        for k in keys:
            sums.setdefault(k, np.zeros((K1, K1)))
            cnt.setdefault(k, 0.0)
        if adjust and all(c > P_ORD for c in cnt.values()):
            cnt = {k: c - math.floor(P_ORD) for k, c in cnt.items()}
        for s in range(T):
            for t in range(s):
                k = key(s, t)
                if k is not None:
                    blocks[(s, t)] = sums[k] / cnt[k] if cnt[k] != 0 else np.zeros((K1, K1))
    r = np.eye(T * K1)
    for (s, t), c in blocks.items():
        r[K1 * s:K1 * s + K1, K1 * t:K1 * t + K1] = c
    for i in range(T * K1):
        for j in range(i):
            r[i, j] = clip(r[i, j])
    return r


def main():
    prows = make_rows("poisson")
    orows = make_rows("ordinal")
    for r in prows:
        print("prow " + " ".join(repr(v) for v in r))
    for r in orows:
        print("orow " + " ".join(repr(v) for v in r))
    for name in ("exch", "ar1", "mdep2.7", "mdep5", "unstr"):
        for adjust in (0, 1):
            values = lower(poisson_r(prows, name, adjust))
            print("poisson %s %d %s" % (name, adjust, " ".join(repr(float(v)) for v in values)))
    for name in ("exch", "ar1", "mdep2.7", "unstr"):
        for adjust in (0, 1):
            values = lower(ordinal_r(orows, name, adjust))
            print("ordinal %s %d %s" % (name, adjust, " ".join(repr(float(v)) for v in values)))


main()
