#!/usr/bin/python3
"""Reference pseudo-responses and working weights of the mixed-model linearization, transcribed
from their formulas in numpy/scipy (scipy.special.ndtr and ndtri for the probit links).

Prints builders/glmmfit/tests/data/pseudo_response_numpy.csv (the driver redirects the output).

Fixture: 8 records over the variables
  0 ycont (positive), 1 ycount (events, at most n), 2 ybin (0/1), 3 ycat (0..3), 4 x,
  5 subject (0..2, the only super-subject variable), 6 offset o, 7 regression weight wt, 8 trials n,
a model with an intercept and the covariate x, and a random intercept per subject.
Linear predictor at the outer iterations after the first (j = 1):
  single response   eta = b0 + b1 x + g[s] (PQL) or b0 + b1 x (MQL); mu = ginv(eta + o)
  nominal (C = 4)   eta_c = b[2c] + b[2c + 1] x + g[3 s + c] (PQL), categories c = 0 .. 2,
                    the last category the reference; pi_c = exp(eta_c) / (1 + sum exp(eta))
  ordinal (C = 4)   eta_k = th_k - (b x + g[s]) (PQL), gamma_k = F(eta_k), pi_k = gamma_k - gamma_{k-1}
At the first outer iteration (j = 0) mu = y, or (y + 0.5) / (n + 1) for binomial targets (n = 1 for
a single 0/1 target), and the multinomial probabilities are (1/C + 1)/2 for the observed category
and 1/(2C) for the others.
  single response   nu = g(mu) + (y - mu) g'(mu) - o, y the proportion y/n for events/trials;
                    w = wt (times n for events/trials) / (V(mu) g'(mu)^2)
  nominal           nu = eta - o (j = 1) or ln(pi_c / pi_ref) - o (j = 0), plus A^-1 (e - pi) with
                    A = diag(pi) - pi pi' (numpy.linalg.solve) and e the indicator of the category
  ordinal           nu_k = g(gamma_k) + (1[y <= k] - gamma_k) / d_k - o, d_k = dgamma/deta at gamma_k
A record that the link cannot take (a mean outside its domain) has code 230110; one whose variance
is not positive for the gamma, inverse Gaussian, negative binomial and Poisson families 230118.

Lines (numbers with repr):
  "record,<i>,<9 values>"                          the fixture
  "gamma,<model>,<values>"                         random effects by subject code (and category)
  "beta,<model>,<values>"
  "single,<model>,<dist>,<link>,<link param>,<dist param>,<target var>,<form>,<pql>,<j>,<row>,<code>,<nu>,<w>"
  "multi,<model>,<dist>,<link>,<pql>,<j>,<row>,<code>,<k>,<eta>,<pi>,<nu>,<d>"
form: 1 single target, 2 events/trials (trials variable 8), 3 events with 5 trials.
Run: /usr/bin/python3 tools/refgen/glmmfit_pseudo_response.py > builders/glmmfit/tests/data/pseudo_response_numpy.csv
"""
import math

import numpy as np
from scipy.special import ndtr, ndtri

LINK_ERR = 230110
VAR_ERR = 230118
CONST_TRIALS = 5.0

# ycont, ycount, ybin, ycat, x, subject, o, wt, n
RECORDS = [
    [1.25, 0, 0, 0, -1.0, 0, 0.25, 1.0, 3],
    [0.5, 2, 1, 1, 0.5, 0, -0.5, 2.0, 4],
    [3.0, 5, 1, 3, 1.5, 1, 0.0, 0.5, 5],
    [2.25, 1, 0, 2, -0.25, 1, 0.75, 1.5, 2],
    [0.75, 3, 1, 0, 2.0, 2, -0.25, 1.0, 5],
    [4.5, 0, 0, 1, 0.0, 2, 0.5, 3.0, 1],
    [1.0, 4, 1, 3, -1.5, 0, 0.125, 0.75, 4],
    [2.0, 2, 0, 2, 0.75, 1, -0.125, 1.25, 3],
]

# Single-response coefficients: b0, b1 and the random intercepts of subjects 0, 1, 2.
BETA_SINGLE = [0.3, -0.4]
GAMMA_SINGLE = [0.2, -0.35, 0.1]
BETA_NOMINAL = [0.4, -0.3, -0.2, 0.5, 0.1, 0.25]
GAMMA_NOMINAL = [0.15, -0.1, 0.05, -0.2, 0.3, 0.0, 0.1, 0.05, -0.25]
BETA_ORDINAL = [-0.8, 0.3, 1.2, 0.45]
GAMMA_ORDINAL = [0.2, -0.3, 0.15]


def r(v):
    return repr(float(v))


# ---- links: (g, g^-1, g') and their domains; None where the link rejects the value

def in_unit(m):
    return 0.0 < m < 1.0


def log_link():
    return (lambda m: math.log(m) if m > 0 else None,
            lambda e: math.exp(e),
            lambda m: 1.0 / m if m > 0 else None)


def logit_link():
    return (lambda m: math.log(m / (1.0 - m)) if in_unit(m) else None,
            lambda e: math.exp(e) / (1.0 + math.exp(e)),
            lambda m: 1.0 / ((1.0 - m) * m) if in_unit(m) else None)


def probit_link():
    def deriv(m):
        if not in_unit(m):
            return None
        z = ndtri(m)
        return math.exp(z * z / 2.0 + 0.5 * math.log(2.0 * math.pi))
    return (lambda m: float(ndtri(m)) if in_unit(m) else None, lambda e: float(ndtr(e)), deriv)


def cloglog_link():
    return (lambda m: math.log(-math.log(1.0 - m)) if in_unit(m) else None,
            lambda e: 1.0 - math.exp(-math.exp(e)),
            lambda m: 1.0 / ((m - 1.0) * math.log(1.0 - m)) if in_unit(m) else None)


def logcomp_link():
    def inv(e):
        v = 1.0 - math.exp(e)
        return v if v <= 1.0 else None
    return (lambda m: math.log(1.0 - m) if 1.0 - m > 0 else None, inv,
            lambda m: -1.0 / (1.0 - m) if 1.0 - m > 0 else None)


def ak_pow(b, e):
    """The library's real power: 0 to a negative power and a negative base to an exponent that is
    neither whole nor 1/odd are undefined; a negative base takes whole and 1/odd exponents."""
    if b == 0.0:
        return 1.0 if e == 0.0 else (None if e < 0.0 else 0.0)
    if b > 0.0:
        return b ** e
    if float(e).is_integer():
        return b ** e
    inv = 1.0 / e
    if float(inv).is_integer() and int(inv) % 2 != 0:
        return -(abs(b) ** e)
    return None


def power_link(lam):
    odd = float(lam).is_integer() and int(lam) % 2 != 0

    def inv(e):
        if odd and e < 0.0:
            root = ak_pow(abs(e), 1.0 / lam)
            return None if root is None else -root
        return ak_pow(e, 1.0 / lam)

    def deriv(m):
        p = ak_pow(m, lam - 1.0)
        return None if p is None else lam * p
    return (lambda m: ak_pow(m, lam), inv, deriv)


def negbin_link(k):
    def g(m):
        return math.log(k * m / (1.0 + k * m)) if m > 0 else None

    def inv(e):
        v = math.exp(e)
        mu = v / (1.0 - v) / k
        return mu if mu >= 0 else None
    return (g, inv, lambda m: 1.0 / ((k * m + 1.0) * m) if m > 0 else None)


def negloglog_link():
    return (lambda m: -math.log(-math.log(m)) if in_unit(m) else None,
            lambda e: math.exp(-math.exp(-e)),
            lambda m: -1.0 / (m * math.log(m)) if in_unit(m) else None)


def oddspower_link(alpha):
    def inv(e):
        p = (1.0 + alpha * e) ** (1.0 / alpha)
        return p / (1.0 + p)
    return (lambda m: ((m / (1.0 - m)) ** alpha - 1.0) / alpha if in_unit(m) else None, inv,
            lambda m: (m / (1.0 - m)) ** alpha / (m * (1.0 - m)) if in_unit(m) else None)


def identity_link():
    return (lambda m: m, lambda e: e, lambda m: 1.0)


LINKS = {1: identity_link, 2: log_link, 3: logcomp_link, 4: logit_link, 9: probit_link, 0: cloglog_link,
         6: negloglog_link}


def make_link(code, param):
    if code == 8:
        return power_link(param)
    if code == 5:
        return negbin_link(param)
    if code == 7:
        return oddspower_link(param)
    return LINKS[code]()


def variance(dist, param, mu):
    if dist == 0:
        return 1.0
    if dist == 1:
        return mu * (1.0 - mu)
    if dist == 2:
        return mu * mu
    if dist == 3:
        return mu ** 3
    if dist == 4:
        return mu + param * mu * mu
    if dist == 5:
        return mu
    if dist == 7:
        return mu ** param if mu > 0 else None
    raise ValueError(dist)


def single(model, dist, link, lparam, dparam, target, form, pql, j):
    g, ginv, gd = make_link(link, lparam)
    out = []
    for i, rec in enumerate(RECORDS):
        y = float(rec[target])
        x, s, o, wt, n = rec[4], int(rec[5]), rec[6], rec[7], float(rec[8])
        trials = n if form == 2 else (CONST_TRIALS if form == 3 else 1.0)
        code, nu, w = 0, float('nan'), float('nan')
        if j > 0:
            eta = BETA_SINGLE[0] + BETA_SINGLE[1] * x + (GAMMA_SINGLE[s] if pql else 0.0)
            mu = ginv(eta + o)
        elif dist == 1:
            mu = (y + 0.5) / (trials + 1.0)
        else:
            mu = y
        d = gd(mu) if mu is not None else None
        gm = g(mu) if mu is not None else None
        if mu is None or d is None or gm is None:
            code = LINK_ERR
        else:
            yy = y / trials if (dist == 1 and form != 1) else y
            weight = wt * (trials if (dist == 1 and form != 1) else 1.0)
            v = variance(dist, dparam, mu)
            if (v is None or not v > 0) and dist in (2, 3, 4, 5):
                code = VAR_ERR
            elif v is not None and v > 0 and d != 0:
                nu = gm + (yy - mu) * d - o
                w = weight / (v * d * d)
            else:
                code = LINK_ERR
        out.append(','.join(['single', model, str(dist), str(link), r(lparam), r(dparam), str(target), str(form),
                             str(int(pql)), str(j), str(i), str(code), r(nu), r(w)]))
    return out


def starting_pi(y, c):
    return np.array([(1.0 / c + 1.0) / 2.0 if y == k else 1.0 / (2.0 * c) for k in range(c - 1)])


def nominal(model, pql, j):
    c = 4
    out = []
    for i, rec in enumerate(RECORDS):
        y, x, s, o = rec[3], rec[4], int(rec[5]), rec[6]
        if j > 0:
            eta = np.array([BETA_NOMINAL[2 * k] + BETA_NOMINAL[2 * k + 1] * x +
                            (GAMMA_NOMINAL[3 * s + k] if pql else 0.0) for k in range(c - 1)])
            e = np.exp(eta)
            pi = e / (1.0 + e.sum())
            nu = eta - o
        else:
            eta = np.zeros(c - 1)
            pi = starting_pi(y, c)
            nu = np.log(pi / (1.0 - pi.sum())) - o
        ind = np.array([1.0 if y == k else 0.0 for k in range(c - 1)])
        a = np.diag(pi) - np.outer(pi, pi)
        nu = nu + np.linalg.solve(a, ind - pi)
        for k in range(c - 1):
            out.append(','.join(['multi', model, '8', '15', str(int(pql)), str(j), str(i), '0', str(k), r(eta[k]),
                                 r(pi[k]), r(nu[k]), 'nan']))
    return out


# Cumulative links: (g, F = g^-1, dF/deta as a function of gamma).
CUMULATIVE = {
    12: (lambda p: math.log(p / (1.0 - p)), lambda e: math.exp(e) / (1.0 + math.exp(e)), lambda p: p * (1.0 - p)),
    14: (lambda p: float(ndtri(p)), lambda e: float(ndtr(e)),
         lambda p: 1.0 / math.exp(float(ndtri(p)) ** 2 / 2.0 + 0.5 * math.log(2.0 * math.pi))),
    11: (lambda p: math.log(-math.log(1.0 - p)), lambda e: 1.0 - math.exp(-math.exp(e)),
         lambda p: -(1.0 - p) * math.log(1.0 - p)),
    13: (lambda p: -math.log(-math.log(p)), lambda e: math.exp(-math.exp(-e)), lambda p: -p * math.log(p)),
    10: (lambda p: math.tan(math.pi * (p - 0.5)), lambda e: math.atan(e) / math.pi + 0.5,
         lambda p: math.cos(math.pi * (p - 0.5)) ** 2 / math.pi),
}


def ordinal(model, link, pql, j):
    c = 4
    g, f, df = CUMULATIVE[link]
    out = []
    for i, rec in enumerate(RECORDS):
        y, x, s, o = rec[3], rec[4], int(rec[5]), rec[6]
        if j > 0:
            eta = [BETA_ORDINAL[k] - (BETA_ORDINAL[3] * x + (GAMMA_ORDINAL[s] if pql else 0.0)) for k in range(c - 1)]
            gam = [f(e) for e in eta]
            pi = [gam[0]] + [gam[k] - gam[k - 1] for k in range(1, c - 1)]
        else:
            eta = [0.0] * (c - 1)
            pi = list(starting_pi(y, c))
            gam = list(np.cumsum(pi))
        d = [df(p) for p in gam]
        nu = [g(gam[k]) + ((1.0 if y <= k else 0.0) - gam[k]) / d[k] - o for k in range(c - 1)]
        for k in range(c - 1):
            out.append(','.join(['multi', model, '6', str(link), str(int(pql)), str(j), str(i), '0', str(k), r(eta[k]),
                                 r(pi[k]), r(nu[k]), r(d[k])]))
    return out


def main():
    lines = ['# glmmfit_pseudo_response.py: numpy/scipy transcription of the pseudo-response formulas']
    for i, rec in enumerate(RECORDS):
        lines.append(','.join(['record', str(i)] + [r(v) for v in rec]))
    lines.append(','.join(['beta', 'single'] + [r(v) for v in BETA_SINGLE]))
    lines.append(','.join(['gamma', 'single'] + [r(v) for v in GAMMA_SINGLE]))
    lines.append(','.join(['beta', 'nominal'] + [r(v) for v in BETA_NOMINAL]))
    lines.append(','.join(['gamma', 'nominal'] + [r(v) for v in GAMMA_NOMINAL]))
    lines.append(','.join(['beta', 'ordinal'] + [r(v) for v in BETA_ORDINAL]))
    lines.append(','.join(['gamma', 'ordinal'] + [r(v) for v in GAMMA_ORDINAL]))
    # model, dist, link, link param, dist param, target variable, form
    singles = [
        ('poisson_log', 5, 2, 0.0, 0.0, 1, 1),
        ('poisson_identity', 5, 1, 0.0, 0.0, 1, 1),
        ('negbin_log', 4, 2, 0.0, 0.5, 1, 1),
        ('negbin_nblink', 4, 5, 0.5, 0.5, 1, 1),
        ('gamma_log', 2, 2, 0.0, 0.0, 0, 1),
        ('invgauss_power', 3, 8, -2.0, 0.0, 0, 1),
        ('tweedie_log', 7, 2, 0.0, 1.5, 0, 1),
        ('normal_log', 0, 2, 0.0, 0.0, 0, 1),
        ('normal_identity', 0, 1, 0.0, 0.0, 0, 1),
        ('binomial_logit_events', 1, 4, 0.0, 0.0, 1, 2),
        ('binomial_cloglog_const', 1, 0, 0.0, 0.0, 1, 3),
        ('binomial_probit_single', 1, 9, 0.0, 0.0, 2, 1),
        ('binomial_logcomp_single', 1, 3, 0.0, 0.0, 2, 1),
        ('binomial_negloglog_single', 1, 6, 0.0, 0.0, 2, 1),
        ('binomial_identity_single', 1, 1, 0.0, 0.0, 2, 1),
        ('binomial_log_events', 1, 2, 0.0, 0.0, 1, 2),
        ('binomial_oddspower_events', 1, 7, 0.5, 0.0, 1, 2),
        ('poisson_power', 5, 8, 0.5, 0.0, 1, 1),
        ('negbin_identity', 4, 1, 0.0, 0.5, 1, 1),
        ('gamma_power', 2, 8, -1.0, 0.0, 0, 1),
        ('gamma_identity', 2, 1, 0.0, 0.0, 0, 1),
        ('invgauss_log', 3, 2, 0.0, 0.0, 0, 1),
        ('tweedie_identity', 7, 1, 0.0, 1.5, 0, 1),
    ]
    # MQL changes only the linear predictor: one count and one binomial model show it.
    with_mql = ('poisson_log', 'binomial_logit_events')
    for model, dist, link, lparam, dparam, target, form in singles:
        runs = ((True, 0), (True, 1), (False, 1)) if model in with_mql else ((True, 0), (True, 1))
        for pql, j in runs:
            lines += single(model, dist, link, lparam, dparam, target, form, pql, j)
    for pql, j in ((True, 0), (True, 1), (False, 1)):
        lines += nominal('nominal', pql, j)
    for link in (12, 14, 11, 13, 10):
        for pql, j in (((True, 0), (True, 1), (False, 1)) if link == 12 else ((True, 0), (True, 1))):
            lines += ordinal('ordinal', link, pql, j)
    print('\n'.join(lines))


if __name__ == '__main__':
    main()
