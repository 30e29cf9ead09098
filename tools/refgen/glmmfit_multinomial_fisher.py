#!/usr/bin/python3
"""Reference objective, gradient, Newton-Raphson Hessian and expected information (Fisher form)
of the pseudo-likelihood (PL) and restricted pseudo-likelihood (REPL) of 3-category nominal and
ordinal mixed models at fixed beta, gamma and outer iteration, written out densely in numpy.

Prints builders/glmmfit/tests/data/multinomial_fisher_numpy.csv (the driver redirects the output).

Fixture (the multinomial fixture of the glmmfit tests): 19 records over five subjects with 4, 3,
5, 4, 3 records; record k of subject s has
  x = -1 + 0.45 k + 0.3 s + 0.1 sin(2 s + k),  y = (s + 2 k + [k > 2]) mod 3,
  regression weight w = 0.6 + 0.2 ((s + k) mod 4),  frequency weight f = 1 + (s + k) mod 3.
Model y ~ 1 + x with a random intercept per subject (nominal: one per non-reference category,
G = diag(g0, g1); ordinal: one, G = g0), residual scale phi, PQL at an outer iteration after the
first, so that the pseudo-responses are fixed by beta and gamma:
  nominal (link 15)  eta_c = b[2c] + b[2c + 1] x + g[2 s + c], c = 0, 1 (category 2 the
                     reference); pi_c = exp(eta_c) / (1 + sum exp(eta)); A = diag(pi) - pi pi';
                     nu = eta + A^-1 (e - pi), e the indicator of y; R* = phi / w A^-1;
                     design rows [e_c (x) (1, x)], Z rows e_c
  ordinal (cumulative logit)  eta_k = th_k - (b x + g[s]), gamma_k = logistic(eta_k),
                     pi = (gamma_0, gamma_1 - gamma_0), d_k = gamma_k (1 - gamma_k),
                     nu_k = eta_k + (1[y <= k] - gamma_k) / d_k; T[k][l] = 1/d_k for l <= k;
                     R* = phi / w T A T'; design rows [e_k, -x], Z rows -1
Every record gives J = 2 working rows; V = Z G Z' + blockdiag(R*_r) over all records (a record
repeated f times under frequency weights), beta by generalized least squares, and with N the
number of records (not rows) and p the number of fixed parameters
  PL:   N ln(2 pi) + log|V| + r'V^-1 r
  REPL: (N - p) ln(2 pi) + log|V| + r'V^-1 r + log|X'V^-1 X|.
V is linear in the thetas (dV/dg_c = Z E_cc Z', dV/dphi = blockdiag(R*_r) / phi), so with
P = V^-1 - V^-1 X (X'V^-1X)^-1 X'V^-1 and Q = V^-1 (PL) or P (REPL):
  gradient_k = tr(Q Vdot_k) - y'P Vdot_k P y
  newton_kl  = -tr(Q Vdot_k Q Vdot_l) + 2 y'P Vdot_k P Vdot_l P y
  fisher_kl  = tr(Q Vdot_k Q Vdot_l)
The gradient and the Newton-Raphson Hessian are checked against Richardson-extrapolated central
differences of the objective (the script fails when they differ by more than 1e-7 relative).

Thetas: nominal (g0, g1, phi) = (0.7, 1.4, 1.3), ordinal (g0, phi) = (0.9, 1.3).
Format (one header line): model,criterion,quantity,row,col,rowname,colname,value with model
"nominal", "nominal_freq", "ordinal" or "ordinal_freq", criterion "PL" or "REPL"; quantities
theta, objective, gradient, newton, fisher (matrices in full, row by row); model "data" holds the
records (quantity "record", row the record, col 0 y, 1 x, 2 subject, 3 w, 4 f) and beta and gamma
(criterion "nominal" or "ordinal").
Run: /usr/bin/python3 tools/refgen/glmmfit_multinomial_fisher.py > builders/glmmfit/tests/data/multinomial_fisher_numpy.csv
"""
import math
import sys

import numpy as np

J = 2
PHI = 1.3
NOMINAL_BETA = [0.4, -0.6, -0.3, 0.8]
NOMINAL_GAMMA = [0.3, -0.2, -0.4, 0.1, 0.2, 0.25, -0.1, -0.3, 0.05, 0.15]
ORDINAL_BETA = [-0.5, 0.9, 0.7]
ORDINAL_GAMMA = [0.3, -0.4, 0.2, -0.1, 0.05]


def r(v):
    return repr(float(v))


def records():
    out = []
    for s, count in enumerate([4, 3, 5, 4, 3]):
        for k in range(count):
            x = -1.0 + 0.45 * k + 0.3 * s + 0.1 * math.sin(2.0 * s + k)
            y = float((s + 2 * k + (1 if k > 2 else 0)) % 3)
            w = 0.6 + 0.2 * ((s + k) % 4)
            f = 1.0 + (s + k) % 3
            out.append([y, x, float(s), w, f])
    return out


def working_rows(rec, nominal):
    """Design rows X (J x p), Z (J x q), pseudo-responses nu and the residual block over phi."""
    y, x, s, w = rec[0], rec[1], int(rec[2]), rec[3]
    if nominal:
        eta = np.array([NOMINAL_BETA[2 * c] + NOMINAL_BETA[2 * c + 1] * x + NOMINAL_GAMMA[J * s + c]
                        for c in range(J)])
        e = np.exp(eta)
        pi = e / (1.0 + e.sum())
        a = np.diag(pi) - np.outer(pi, pi)
        ind = np.array([1.0 if y == c else 0.0 for c in range(J)])
        nu = eta + np.linalg.solve(a, ind - pi)
        block = np.linalg.inv(a) / w
        xr = np.zeros((J, 2 * J))
        for c in range(J):
            xr[c, 2 * c] = 1.0
            xr[c, 2 * c + 1] = x
        zr = np.eye(J)
    else:
        eta = np.array([ORDINAL_BETA[k] - (ORDINAL_BETA[J] * x + ORDINAL_GAMMA[s]) for k in range(J)])
        gam = 1.0 / (1.0 + np.exp(-eta))
        pi = np.array([gam[0], gam[1] - gam[0]])
        d = gam * (1.0 - gam)
        nu = eta + (np.array([1.0 if y <= k else 0.0 for k in range(J)]) - gam) / d
        a = np.diag(pi) - np.outer(pi, pi)
        t = np.zeros((J, J))
        for k in range(J):
            t[k, :k + 1] = 1.0 / d[k]
        block = t @ a @ t.T / w
        xr = np.zeros((J, J + 1))
        for k in range(J):
            xr[k, k] = 1.0
            xr[k, J] = -x
        zr = -np.ones((J, 1))
    return xr, zr, nu, block


class Model:
    """The dense pieces that do not depend on the thetas."""

    def __init__(self, recs, nominal, frequency):
        xs, zs, ys, blocks, subjects = [], [], [], [], []
        for rec in recs:
            copies = int(rec[4]) if frequency else 1
            xr, zr, nu, block = working_rows(rec, nominal)
            for _ in range(copies):
                xs.append(xr)
                zs.append(zr)
                ys.append(nu)
                blocks.append(block)
                subjects.append(int(rec[2]))
        self.n_records = len(xs)
        n = J * self.n_records
        self.x = np.vstack(xs)
        self.y = np.concatenate(ys)
        self.q = zs[0].shape[1]
        self.p = self.x.shape[1]
        # Vdot of each G variance: Z E_cc Z' within a subject; of phi: the blocks over phi.
        self.vdot_g = [np.zeros((n, n)) for _ in range(self.q)]
        self.rblocks = np.zeros((n, n))
        for a in range(self.n_records):
            ra = slice(J * a, J * a + J)
            self.rblocks[ra, ra] = blocks[a]
            for b in range(self.n_records):
                if subjects[a] != subjects[b]:
                    continue
                rb = slice(J * b, J * b + J)
                for c in range(self.q):
                    self.vdot_g[c][ra, rb] = np.outer(zs[a][:, c], zs[b][:, c])

    def v(self, theta):
        g, phi = theta[:-1], theta[-1]
        out = phi * self.rblocks
        for c in range(self.q):
            out = out + g[c] * self.vdot_g[c]
        return out

    def vdots(self):
        return self.vdot_g + [self.rblocks]

    def evaluate(self, theta, reml):
        v = self.v(theta)
        vinv = np.linalg.inv(v)
        xvx = self.x.T @ vinv @ self.x
        beta = np.linalg.solve(xvx, self.x.T @ vinv @ self.y)
        resid = self.y - self.x @ beta
        quad = resid @ vinv @ resid
        logdet_v = np.linalg.slogdet(v)[1]
        ln2pi = math.log(2.0 * math.pi)
        if reml:
            obj = (self.n_records - self.p) * ln2pi + logdet_v + quad + np.linalg.slogdet(xvx)[1]
        else:
            obj = self.n_records * ln2pi + logdet_v + quad
        vinvx = vinv @ self.x
        p_mat = vinv - vinvx @ np.linalg.solve(xvx, vinvx.T)
        qm = p_mat if reml else vinv
        py = p_mat @ self.y
        vd = self.vdots()
        k = len(vd)
        qv = [qm @ d for d in vd]
        pv = [p_mat @ d for d in vd]
        grad = np.array([np.trace(qv[i]) - py @ vd[i] @ py for i in range(k)])
        fisher = np.array([[np.sum(qv[i] * qv[j].T) for j in range(k)] for i in range(k)])
        newton = np.array([[-fisher[i, j] + 2.0 * (py @ vd[i] @ pv[j] @ py) for j in range(k)] for i in range(k)])
        return obj, grad, newton, fisher


def richardson(f, x0, h0, levels=4):
    """Richardson extrapolation of the central difference of f at x0, steps h0 / 2^i."""
    t = [[(f(x0 + h0 / 2 ** i) - f(x0 - h0 / 2 ** i)) / (2.0 * h0 / 2 ** i)] for i in range(levels)]
    for m in range(1, levels):
        for i in range(m, levels):
            t[i].append(t[i][m - 1] + (t[i][m - 1] - t[i - 1][m - 1]) / (4 ** m - 1))
    return t[-1][-1]


def check(model, theta, reml, grad, newton, label):
    theta = np.array(theta)
    n = len(theta)

    def obj(t):
        return model.evaluate(t, reml)[0]

    def along(i, base):
        def f(h):
            t = base.copy()
            t[i] += h
            return t
        return f

    fd_grad = np.array([richardson(lambda h, i=i: obj(along(i, theta)(h)), 0.0, 1e-2 * theta[i]) for i in range(n)])
    fd_newton = np.zeros((n, n))
    for j in range(n):
        # The derivative in theta_j of the Richardson gradient.
        def grad_at(h, j=j):
            t = along(j, theta)(h)
            return np.array([richardson(lambda u, i=i: obj(along(i, t)(u)), 0.0, 1e-2 * theta[i]) for i in range(n)])
        fd_newton[:, j] = richardson(grad_at, 0.0, 2e-2 * theta[j], levels=3)
    scale = np.sqrt(np.abs(np.outer(np.diag(newton), np.diag(newton))))
    ok_grad = np.all(np.abs(fd_grad - grad) <= 1e-7 * np.maximum(np.abs(grad), np.sqrt(np.abs(np.diag(newton)))))
    ok_newton = np.all(np.abs(fd_newton - newton) <= 1e-7 * scale)
    if not (ok_grad and ok_newton):
        sys.stderr.write('%s: differences disagree\n%s\n%s\n%s\n%s\n' % (label, grad, fd_grad, newton, fd_newton))
        sys.exit(1)


def vector_lines(model, criterion, quantity, values, names):
    return ['%s,%s,%s,%d,0,"%s",,%s' % (model, criterion, quantity, i, names[i], r(v)) for i, v in enumerate(values)]


def matrix_lines(model, criterion, quantity, m, names):
    return ['%s,%s,%s,%d,%d,"%s","%s",%s' % (model, criterion, quantity, i, j, names[i], names[j], r(m[i, j]))
            for i in range(m.shape[0]) for j in range(m.shape[1])]


def main():
    recs = records()
    lines = ['model,criterion,quantity,row,col,rowname,colname,value']
    for i, rec in enumerate(recs):
        lines += ['data,records,record,%d,%d,,,%s' % (i, c, r(v)) for c, v in enumerate(rec)]
    for name, values in [('nominal', NOMINAL_BETA), ('ordinal', ORDINAL_BETA)]:
        lines += ['data,%s,beta,%d,0,,,%s' % (name, i, r(v)) for i, v in enumerate(values)]
    for name, values in [('nominal', NOMINAL_GAMMA), ('ordinal', ORDINAL_GAMMA)]:
        lines += ['data,%s,gamma,%d,0,,,%s' % (name, i, r(v)) for i, v in enumerate(values)]
    for nominal in (True, False):
        theta = [0.7, 1.4, PHI] if nominal else [0.9, PHI]
        names = (['g0', 'g1'] if nominal else ['g0']) + ['phi']
        for frequency in (False, True):
            model = Model(recs, nominal, frequency)
            label = ('nominal' if nominal else 'ordinal') + ('_freq' if frequency else '')
            for reml in (False, True):
                criterion = 'REPL' if reml else 'PL'
                obj, grad, newton, fisher = model.evaluate(np.array(theta), reml)
                check(model, theta, reml, grad, newton, label + ' ' + criterion)
                lines += vector_lines(label, criterion, 'theta', theta, names)
                lines.append('%s,%s,objective,0,0,,,%s' % (label, criterion, r(obj)))
                lines += vector_lines(label, criterion, 'gradient', grad, names)
                lines += matrix_lines(label, criterion, 'newton', newton, names)
                lines += matrix_lines(label, criterion, 'fisher', fisher, names)
    print('\n'.join(lines))


if __name__ == '__main__':
    main()
