"""Reference for the statistics passes of generalized estimating equations (numpy transcription).

Writes, beside the genlinfit tests (run from the repository root, Debian's /usr/bin/python3 with
python3-numpy):
  builders/genlinfit/tests/data/gee_passes_fixture.txt  the clustered fixture, a header line then
      one record per line: subj time x1 x2 o f w count bin ord ynorm
  builders/genlinfit/tests/data/gee_passes_numpy.txt    lines "name v1 v2 ...": for each case the
      parameters, the working correlation (packed lower triangle) and phi it was computed at,
      then grad (sum w D V^-1 (y - mu)), hess (sum w D V^-1 D', packed lower triangle),
      pearson (sum f omega (y - mu)^2 / V(mu)), robust (sum w u u', u = D V^-1 (y - mu), packed)
      and quasi (the quasi-likelihood the case asks for).

Per subject: mu from eta = x'beta + o through the inverse link, D = x (d mu / d eta) (P rows, one
column per record), A = sqrt(V(mu) / omega), V = phi A R[idx, idx] A with idx the records'
within-subject positions (the time codes), inverted by numpy.linalg.inv; w = the subject's first
frequency weight. Records whose mean, variance or link derivative cannot be used are dropped
before V is formed (a subject left without records adds nothing). Cases:
  pois   Poisson, log link, exchangeable R (0.3), phi 1.3; quasi = Poisson kernel
         sum f omega (y ln mu - mu) / phi (fixed scale); pre = sum f omega x x' mu / phi (the
         independence model's expected information at scale phi).
  bin    binomial 0/1 (bin), logit link, R with distinct entries, phi 1; quasi =
         sum f omega [y ln mu + (1 - y) ln(1 - mu)].
  norm   normal (ynorm), identity link, R with distinct entries, phi 2; quasi = -deviance / 4
         (full log-likelihood type, fixed scale 2).
  ord    ordinal multinomial (ord, 3 categories), cumulative logit, independence, phi 1, no offset
         and no scale weights: responses the indicators of categories 0 and 1, mean
         pi_j = F(theta_j - x'b) - F(theta_{j-1} - x'b), covariance diag(pi) - pi pi'; D from the
         logistic density (checked against central differences).
  mend   normal, power link 2 (mu = sqrt(eta)), intercept and x1 only, exchangeable R (0.4),
         phi 1.5, on its own small fixture (line "mendrow"): subject 0 has only unusable
         records (eta = 0: link derivative 0; eta < 0: no mean).
"""
import numpy as np

path = "builders/genlinfit/tests/data/"

# subj, time, x1, x2, o, f, w, count, bin, ord, ynorm
rows = [
    [0, 2, 0.5, 1.2, 0.1, 1, 1.0, 2, 1, 2, 1.3],
    [0, 0, -0.3, 0.4, 0.0, 1, 0.5, 0, 0, 0, -0.2],
    [0, 1, 1.1, -0.7, 0.2, 1, 2.0, 3, 1, 1, 2.1],
    [1, 3, 0.8, 0.1, -0.1, 2, 1.5, 1, 0, 2, 0.7],
    [2, 0, -1.2, 0.9, 0.0, 1, 1.0, 0, 0, 0, -1.1],
    [2, 1, 0.2, -0.4, 0.3, 1, 0.8, 2, 1, 1, 0.4],
    [2, 2, 0.9, 1.5, -0.2, 1, 1.2, 4, 1, 2, 2.6],
    [2, 3, -0.6, 0.3, 0.1, 1, 1.0, 1, 0, 0, -0.5],
    [3, 3, 1.4, -1.1, 0.0, 3, 0.7, 3, 1, 1, 1.8],
    [3, 1, -0.8, 0.6, 0.2, 3, 1.3, 0, 0, 0, -0.9],
    [4, 0, 0.3, 0.2, -0.3, 1, 1.0, 1, 1, 1, 0.6],
    [4, 2, -0.1, -1.3, 0.0, 1, 2.2, 0, 0, 0, -0.3],
    [5, 1, 0.6, 0.8, 0.1, 2, 0.9, 2, 1, 2, 1.5],
    [5, 3, -0.9, -0.2, 0.0, 2, 1.1, 0, 0, 0, -1.4],
    [5, 0, 1.0, 0.5, 0.2, 2, 1.0, 3, 1, 2, 2.2],
    [5, 2, 0.1, -0.9, -0.1, 2, 0.6, 1, 0, 1, 0.1],
    [6, 0, -0.4, 1.0, 0.0, 1, 1.4, 1, 1, 0, -0.6],
    [6, 1, 0.7, -0.5, 0.1, 1, 1.0, 2, 0, 1, 0.9],
    [6, 3, 1.3, 0.7, -0.2, 1, 0.9, 5, 1, 2, 2.4],
    [7, 2, -1.0, -0.8, 0.3, 1, 1.0, 0, 0, 0, -1.2],
]
data = np.array(rows, dtype=float)
subj, time, x1, x2, off, freq, omega = (data[:, i] for i in range(7))
count, binary, ordv, ynorm = data[:, 7], data[:, 8], data[:, 9], data[:, 10]
X = np.column_stack([np.ones(len(rows)), x1, x2])

exch03 = np.full((4, 4), 0.3) + 0.7 * np.eye(4)
distinct = np.array([[1.0, 0.45, 0.2, 0.1],
                     [0.45, 1.0, 0.35, 0.15],
                     [0.2, 0.35, 1.0, 0.4],
                     [0.1, 0.15, 0.4, 1.0]])
assert np.all(np.linalg.eigvalsh(distinct) > 0)


def packed(m):
    return [m[i, j] for i in range(m.shape[0]) for j in range(i + 1)]


def clusters(s):
    out, start = [], 0
    for i in range(1, len(s) + 1):
        if i == len(s) or s[i] != s[start]:
            out.append(list(range(start, i)))
            start = i
    return out


def scalar_case(X, off, freq, omega, tm, s, y, beta, R, phi, family):
    """family(eta) -> (mu, var, dmu_deta, usable) per record."""
    p = X.shape[1]
    g = np.zeros(p)
    H = np.zeros((p, p))
    B = np.zeros((p, p))
    pearson = 0.0
    eta = X @ beta + off
    mu, var, dmu, ok = family(eta)
    for rec in clusters(s):
        use = [i for i in rec if ok[i]]
        w = freq[rec[0]]
        for i in use:
            pearson += freq[i] * omega[i] * (y[i] - mu[i]) ** 2 / var[i]
        if not use:
            continue
        D = (X[use] * dmu[use][:, None]).T
        A = np.sqrt(var[use] / omega[use])
        idx = tm[use].astype(int)
        V = phi * np.outer(A, A) * R[np.ix_(idx, idx)]
        Vi = np.linalg.inv(V)
        e = y[use] - mu[use]
        u = D @ Vi @ e
        g += w * u
        H += w * D @ Vi @ D.T
        B += w * np.outer(u, u)
    return g, H, B, pearson, mu, var, ok


def poisson_log(eta):
    mu = np.exp(eta)
    return mu, mu, mu, np.ones(len(eta), bool)


def binomial_logit(eta):
    mu = 1.0 / (1.0 + np.exp(-eta))
    v = mu * (1.0 - mu)
    return mu, v, v, np.ones(len(eta), bool)


def normal_identity(eta):
    return eta.copy(), np.ones(len(eta)), np.ones(len(eta)), np.ones(len(eta), bool)


def normal_power2(eta):
    ok = eta > 0  # eta = 0: mu = 0 and d eta / d mu = 2 mu = 0; eta < 0: no square root
    mu = np.sqrt(np.where(ok, eta, 1.0))
    return mu, np.ones(len(eta)), 1.0 / (2.0 * mu), ok


out = []


def put(name, values):
    out.append(name + " " + " ".join("%.17g" % v for v in values))


def write_case(name, beta, R, phi, res, quasi):
    g, H, B, pearson = res[:4]
    put(name + "_beta", beta)
    put(name + "_R", packed(R))
    put(name + "_phi", [phi])
    put(name + "_grad", g)
    put(name + "_hess", packed(H))
    put(name + "_pearson", [pearson])
    put(name + "_robust", packed(B))
    put(name + "_quasi", [quasi])


# Poisson, log link.
beta = np.array([0.3, 0.4, -0.2])
phi = 1.3
res = scalar_case(X, off, freq, omega, time, subj, count, beta, exch03, phi, poisson_log)
mu = res[4]
quasi = np.sum(freq * omega / phi * (count * np.log(mu) - mu))
write_case("pois", beta, exch03, phi, res, quasi)
pre = (X * (freq * omega * mu / phi)[:, None]).T @ X
put("pois_pre", packed(pre))

# Binomial 0/1, logit link.
beta = np.array([-0.2, 0.8, 0.5])
phi = 1.0
res = scalar_case(X, off, freq, omega, time, subj, binary, beta, distinct, phi, binomial_logit)
mu = res[4]
quasi = np.sum(freq * omega * (binary * np.log(mu) + (1 - binary) * np.log(1 - mu)))
write_case("bin", beta, distinct, phi, res, quasi)

# Normal, identity link, full log-likelihood with the scale fixed at 2.
beta = np.array([0.1, 1.2, 0.3])
phi = 2.0
res = scalar_case(X, off, freq, omega, time, subj, ynorm, beta, distinct, phi, normal_identity)
mu = res[4]
deviance = np.sum(freq * omega * (ynorm - mu) ** 2)
write_case("norm", beta, distinct, phi, res, deviance / -4.0)

# Ordinal multinomial, cumulative logit, independence.
theta = np.array([-0.4, 0.9])
slopes = np.array([0.7, -0.5])
params = np.concatenate([theta, slopes])


def ord_probs(par, x):
    eta = x @ par[2:]
    gam = 1.0 / (1.0 + np.exp(-(par[:2] - eta)))
    return np.array([gam[0], gam[1] - gam[0]])


def ord_deriv(par, x):
    eta = x @ par[2:]
    gam = 1.0 / (1.0 + np.exp(-(par[:2] - eta)))
    dens = gam * (1.0 - gam)
    D = np.zeros((4, 2))
    D[0, 0] = dens[0]
    D[0, 1] = -dens[0]
    D[1, 1] = dens[1]
    D[2:, 0] = -dens[0] * x
    D[2:, 1] = -(dens[1] - dens[0]) * x
    return D


Xs = np.column_stack([x1, x2])
for i in range(len(rows)):
    num = np.zeros((4, 2))
    for k in range(4):
        h = np.zeros(4)
        h[k] = 1e-6
        num[k] = (ord_probs(params + h, Xs[i]) - ord_probs(params - h, Xs[i])) / 2e-6
    assert np.max(np.abs(num - ord_deriv(params, Xs[i]))) < 1e-8
g = np.zeros(4)
H = np.zeros((4, 4))
B = np.zeros((4, 4))
for rec in clusters(subj):
    w = freq[rec[0]]
    D = np.hstack([ord_deriv(params, Xs[i]) for i in rec])
    V = np.zeros((2 * len(rec), 2 * len(rec)))
    e = np.zeros(2 * len(rec))
    for k, i in enumerate(rec):
        pi = ord_probs(params, Xs[i])
        V[2 * k:2 * k + 2, 2 * k:2 * k + 2] = np.diag(pi) - np.outer(pi, pi)
        e[2 * k:2 * k + 2] = (np.arange(2) == ordv[i]).astype(float) - pi
    Vi = np.linalg.inv(V)
    u = D @ Vi @ e
    g += w * u
    H += w * D @ Vi @ D.T
    B += w * np.outer(u, u)
put("ord_beta", params)
put("ord_grad", g)
put("ord_hess", packed(H))
put("ord_robust", packed(B))

# Normal, power link 2, on a fixture whose first subject has only unusable records.
mendrows = [
    [0, 0, -1.0, 0.3],
    [0, 1, -3.0, 0.5],
    [1, 0, 0.5, 1.4],
    [1, 1, 1.5, 1.2],
    [1, 2, 2.5, 2.1],
    [2, 1, 0.2, 0.9],
    [2, 2, 1.0, 1.6],
    [3, 0, 2.0, 1.5],
]
mend = np.array(mendrows, dtype=float)
Xm = np.column_stack([np.ones(len(mend)), mend[:, 2]])
beta = np.array([1.0, 1.0])
exch04 = np.full((3, 3), 0.4) + 0.6 * np.eye(3)
phi = 1.5
ones = np.ones(len(mend))
res = scalar_case(Xm, np.zeros(len(mend)), ones, ones, mend[:, 1], mend[:, 0], mend[:, 3], beta, exch04, phi,
                  normal_power2)
for r in mendrows:
    put("mendrow", r)
put("mend_beta", beta)
put("mend_R", packed(exch04))
put("mend_phi", [phi])
put("mend_grad", res[0])
put("mend_hess", packed(res[1]))
put("mend_pearson", [res[3]])
put("mend_robust", packed(res[2]))
put("mend_bad", [int(np.sum(~res[6]))])

with open(path + "gee_passes_fixture.txt", "w") as f:
    f.write("subj time x1 x2 o f w count bin ord ynorm\n")
    for r in rows:
        f.write(" ".join("%.17g" % v for v in r) + "\n")
with open(path + "gee_passes_numpy.txt", "w") as f:
    f.write("\n".join(out) + "\n")
