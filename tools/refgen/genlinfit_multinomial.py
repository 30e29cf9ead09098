#!/usr/bin/python3
"""Reference log-likelihood derivatives of the generalized linear model library's nominal and
ordinal multinomial accumulators, from log-likelihoods written in numpy and differenced.

Prints builders/genlinfit/tests/data/multinomial_numpy.txt (the driver redirects the output).

Fixture: 50 rows "row x1 x2 c f w o" (category c in 0..2, frequency weight f, scale weight w,
offset o), drawn with numpy's default_rng(20261219), values with few binary digits.
Nominal model (K = 3, the last category the reference; design row (1, x1, x2), q = 3):
  eta_j = x beta_j + o, p_j = exp(eta_j) / (1 + sum exp(eta)); LL = sum f w ln p_c.
Ordinal models (K = 3, parameters theta0, theta1, b1, b2; cumulative logit, probit
(scipy.special.ndtr) and complementary log-log links):
  d = b1 x1 + b2 x2 - o, gamma_k = F(theta_k - d), p_c = gamma_c - gamma_{c-1}; LL = sum f w ln p_c.
Lines (numbers with repr):
  "<model> params ..."    the parameters at which everything is evaluated
  "<model> ll v"          LL
  "<model> grad ..."      dLL/dparams by central differences
  "<model> info ..."      -d2LL (packed lower triangle by rows) by central second differences
  "<model> expected ..."  (ordinal) sum f w grad(p_k) grad(p_k)' / p_k over rows and the K
                          categories, grad(p_k) by central differences
  "<model> robust phi ..." sum f s s' with s the central-difference gradient of (w / phi) ln p_c
                          of the row, phi = 1.3
Differences are Richardson-extrapolated from steps h and h/2 (h = 2e-3 for second differences,
1e-3 for first), so their error is far below the 1e-6 the tests allow.
Run: /usr/bin/python3 tools/refgen/genlinfit_multinomial.py > builders/genlinfit/tests/data/multinomial_numpy.txt
"""
import numpy as np
from scipy.special import ndtr

rng = np.random.default_rng(20261219)
N = 50
PHI = 1.3


def q(x, d):
    return np.round(x * d) / d


x1 = q(rng.uniform(-1.5, 1.5, N), 1024)
x2 = q(rng.normal(0, 1, N), 1024)
f = q(rng.uniform(0.5, 3.0, N), 64)
w = q(rng.uniform(0.5, 2.0, N), 64)
o = q(rng.uniform(-0.3, 0.3, N), 1024)
c = rng.integers(0, 3, N)


def nominal_probs(beta, i):
    x = np.array([1.0, x1[i], x2[i]])
    eta = np.array([x @ beta[0:3] + o[i], x @ beta[3:6] + o[i], 0.0])
    e = np.exp(eta - eta.max())
    return e / e.sum()


LINKS = {
    "logit": lambda z: 1.0 / (1.0 + np.exp(-z)),
    "probit": ndtr,
    "cloglog": lambda z: 1.0 - np.exp(-np.exp(z)),
}


def ordinal_probs(params, i, cdf):
    d = params[2] * x1[i] + params[3] * x2[i] - o[i]
    g = [0.0, cdf(params[0] - d), cdf(params[1] - d), 1.0]
    return np.array([g[1] - g[0], g[2] - g[1], g[3] - g[2]])


def grad(fun, x, h=1e-3):
    out = np.zeros(len(x))
    for k in range(len(x)):
        def c(s):
            a = x.copy(); a[k] += s
            b = x.copy(); b[k] -= s
            return (fun(a) - fun(b)) / (2 * s)
        out[k] = (4 * c(h / 2) - c(h)) / 3
    return out


def hess(fun, x, h=2e-3):
    n = len(x)
    out = np.zeros((n, n))
    for i in range(n):
        for j in range(i + 1):
            def c(s):
                def at(si, sj):
                    a = x.copy(); a[i] += si; a[j] += sj
                    return fun(a)
                if i == j:
                    a = x.copy(); a[i] += s
                    b = x.copy(); b[i] -= s
                    return (fun(a) - 2 * fun(x) + fun(b)) / (s * s)
                return (at(s, s) - at(s, -s) - at(-s, s) + at(-s, -s)) / (4 * s * s)
            out[i, j] = (4 * c(h / 2) - c(h)) / 3
    return out


def packed(m):
    return [m[i, j] for i in range(m.shape[0]) for j in range(i + 1)]


def line(*items):
    print(" ".join(x if isinstance(x, str) else repr(float(x)) for x in items))


def emit(name, params, probs):
    ll = lambda p: sum(f[i] * w[i] * np.log(probs(p, i)[c[i]]) for i in range(N))
    line(name, "params", *params)
    line(name, "ll", ll(params))
    line(name, "grad", *grad(ll, params))
    line(name, "info", *packed(-hess(ll, params)))
    rob = np.zeros((len(params), len(params)))
    for i in range(N):
        s = grad(lambda p: w[i] / PHI * np.log(probs(p, i)[c[i]]), params)
        rob += f[i] * np.outer(s, s)
    line(name, "robust", PHI, *packed(rob))
    return ll


def main():
    for i in range(N):
        line("row", x1[i], x2[i], c[i], f[i], w[i], o[i])
    emit("nominal", np.array([0.3, -0.6, 0.4, -0.2, 0.5, 0.25]), nominal_probs)
    for name, cdf in LINKS.items():
        params = np.array([-0.4, 0.7, 0.5, -0.35])
        probs = lambda p, i, cdf=cdf: ordinal_probs(p, i, cdf)
        emit("ordinal_" + name, params, probs)
        ex = np.zeros((4, 4))
        for i in range(N):
            p0 = probs(params, i)
            for k in range(3):
                g = grad(lambda p: probs(p, i)[k], params)
                ex += f[i] * w[i] * np.outer(g, g) / p0[k]
        line("ordinal_" + name, "expected", *packed(ex))


if __name__ == "__main__":
    main()
