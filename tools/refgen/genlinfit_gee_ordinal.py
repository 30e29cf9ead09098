"""Ordinal GEE fits with estimated working correlations for the generalized linear model library:
a plain numpy transcription of the library's ordinal GEE iteration on epil.

Reads builders/genlinfit/tests/data/gee_epil_r.csv (genlinfit_gee_data.R) and gee_polr_r.csv
(genlinfit_gee_geepack.R); writes gee_ordinal_structures_numpy.csv beside them (run from the
repository root with Debian's /usr/bin/python3 and numpy). The record evaluation and the
moment estimates are those of genlinfit_gee_transcription.py (ordinal_record); what is added here
is the subject's working correlation and the iteration.

Model: ord (3 categories) ~ lbase + trt + lage + V4 + lbase_trt, cumulative logit, subjects 1 .. 59
with periods 0 .. 3 (T = 4, K' = 2 responses per record: the indicators of categories 0 and 1).

- Moment estimates of the between-record blocks from the standardised residuals
  r_j = ([y == j] - pi_j) / sqrt(pi_j (1 - pi_j)) of the records whose pi_j all lie in (0, 1),
  adjustment off: exchangeable C = mean over the pairs s > t of (r_s r_t' + r_t r_s') / 2, every
  off-diagonal block C; AR(1) C1 the same over adjacent positions, block at lag d C1^d;
  unstructured one block per pair s > t, mean of r_s r_t' (not symmetrised). Elements at or
  beyond +-1 become +-0.9999. Diagonal blocks: identity.
- Per subject: the diagonal block of each record replaced by the exact correlation of its
  indicators (1 on the diagonal, -pi_j pi_k / sqrt(pi_j (1 - pi_j) pi_k (1 - pi_k)) off it); the
  whole copy (order T K') then made positive definite by the smallest-ridge repair written for the
  library's matrix class (ridge_repair: pivot references the diagonal raised to 1e-6 times its
  largest element, pivot tolerance 1e-12, growth by one step, bisection to a relative width of
  2e-12, 1 percent of the largest diagonal element more, divided by the ridge plus the first
  reference; a copy with a non-finite element is refused). Only when the subject's blocks of the
  result still fail a Cholesky factorization whose pivots must exceed 1e-12 times their diagonal
  elements (which a repair that succeeded never leaves) are its between-record blocks B scaled:
  by 1 when 0.5 W + B passes it, else by the largest factor in [0, 1) found by 40 halvings for
  which 0.5 W + factor B passes (W the within-record blocks; a factor of 0 drops B). The subject's
  R = W + factor B, V = A R A with A = sqrt(pi (1 - pi)).
- D rows of a record: d gamma_j / d theta_j = f_j for the threshold of its own category,
  -f_j for the next one's; slopes -(f_j - f_(j-1)) x. g = sum D' V^-1 e, H = sum D' V^-1 D,
  e = indicators - pi.
- Iteration from the ML (independence) estimates, which the library takes from its
  maximum-likelihood fit: the working correlation at the current estimates, one pass, step
  H^-1 g; stop when the largest absolute step is below 1e-12, or after the row's cap of
  iterations. With the library's default cap of 100 (printed to standard error): AR(1) converges
  in 17 iterations; exchangeable does not converge (its steps stay between 0.2 and 1); the
  unstructured fit runs away (thresholds near 7,000 after 7 iterations) until the cumulative
  probabilities overflow. The rows of those two stop after 8 and 5 iterations, where the library
  and this transcription still agree to about 1e-9 (further on the iteration amplifies rounding).
- Naive covariance H^-1 and robust H^-1 B H^-1 (B = sum u u', u = D' V^-1 e) at the estimates,
  with the working correlation estimated there.

gee_ordinal_structures_numpy.csv, one row per structure, columns
"corr cap iter converged limited ridged t0 t1 b0 .. b4 n00 .. n66 v00 .. v66": corr 1 AR(1),
2 exchangeable, 5 unstructured; cap the most iterations allowed; iter the iterations done;
converged 1 when the last step was below 1e-12; limited the number of subjects whose
between-record factor is below 1 at the estimates; ridged the number whose copy the ridge
repair changed there; thresholds t0, t1 and slopes b0 .. b4 (lbase, trt, lage, V4,
lbase_trt); the naive and robust covariances over the 7 parameters (thresholds first), lower
triangles by rows.
"""
import math
import sys

import numpy as np

sys.path.insert(0, __file__.rsplit("/", 1)[0])
import genlinfit_gee_transcription as tr  # noqa: E402

PATH = tr.PATH
KP = 2
T = 4
OWN = 0.5
HALVINGS = 40
PIVOT_TOL = 1e-12
RIDGE_TRIALS = 1000
MAX_ITER = 100
# The rows written: AR(1) to convergence; exchangeable and unstructured, which do not converge,
# stopped after as many iterations as the library and this transcription still agree to 1e-9
# (further on the iteration amplifies rounding differences).
ROWS = ((1, MAX_ITER), (2, 8), (5, 5))


def accepts(m, ref=None):
    """Cholesky with the library's pivot test: every pivot above PIVOT_TOL times its reference
    (by default its diagonal element)."""
    n = m.shape[0]
    if ref is None:
        ref = np.diag(m).copy()
    L = np.zeros_like(m)
    for j in range(n):
        d = m[j, j] - L[j, :j] @ L[j, :j]
        if not d > PIVOT_TOL * ref[j]:
            return False
        L[j, j] = math.sqrt(d)
        for i in range(j + 1, n):
            L[i, j] = (m[i, j] - L[i, :j] @ L[j, :j]) / L[j, j]
    return True


def ridge_repair(S):
    """The smallest-ridge repair of a symmetric matrix, step by step as written for the library's
    matrix class: (repaired copy, changed), or (S, False) when S is positive definite, of order
    below 2 or has a non-finite element (the repair refuses it) or when 1000 factorizations do
    not settle the ridge."""
    n = S.shape[0]
    if n < 2 or not np.all(np.isfinite(S)):
        return S, False
    d = np.diag(S)
    top = max(0.0, float(np.max(d)))
    ref = np.maximum(d, 1e-6 * top)
    count = 1
    if accepts(S, ref):
        return S, False
    off = S[~np.eye(n, dtype=bool)]
    step = max(abs(d.max()), abs(d.min()), abs(off.max()), abs(off.min()))
    step = max(step, 1.0 if n == 2 else float(n - 2))
    hi = 0.0
    while True:
        if count >= RIDGE_TRIALS:
            return S, False
        hi += step
        count += 1
        if accepts(S + hi * np.eye(n), ref):
            break
    lo = 0.0

    def width(mid):
        return (hi - lo) / mid if mid > 1.0 else hi - lo
    mid = (lo + hi) / 2.0
    while PIVOT_TOL < width(mid) / 2.0:
        if count >= RIDGE_TRIALS:
            return S, False
        count += 1
        if accepts(S + mid * np.eye(n), ref):
            hi = mid
        else:
            lo = mid
        mid = (lo + hi) / 2.0
    out = S + hi * np.eye(n)
    margin = 0.01 * float(np.max(np.diag(out)))
    out = out + margin * np.eye(n)
    return out / (hi + margin + ref[0]), True


def residuals(groups, par):
    out = []
    for grp in groups:
        res = {}
        for pos, x, y in grp:
            pi, A, _, _, _ = tr.ordinal_record(x, y, par)
            if np.all((pi > 0) & (pi < 1)):
                res[pos] = np.array([((1.0 if y == j else 0.0) - pi[j]) / A[j] for j in range(KP)])
        out.append(res)
    return out


def structure(groups, par, corr):
    res = residuals(groups, par)
    R = np.eye(T * KP)
    blocks = {}
    if corr in (1, 2):
        C = np.zeros((KP, KP))
        n = 0.0
        for r in res:
            for s in range(1, T):
                for t in ([s - 1] if corr == 1 else range(s)):
                    if s in r and t in r:
                        C += 0.5 * (np.outer(r[s], r[t]) + np.outer(r[t], r[s]))
                        n += 1.0
        C = C / n
        for s in range(T):
            for t in range(s):
                blocks[(s, t)] = C if corr == 2 else np.linalg.matrix_power(C, s - t)
    else:
        for s in range(T):
            for t in range(s):
                S = np.zeros((KP, KP))
                n = 0.0
                for r in res:
                    if s in r and t in r:
                        S += np.outer(r[s], r[t])
                        n += 1.0
                blocks[(s, t)] = S / n if n else S
    for (s, t), b in blocks.items():
        R[s * KP:(s + 1) * KP, t * KP:(t + 1) * KP] = b
        R[t * KP:(t + 1) * KP, s * KP:(s + 1) * KP] = b.T
    off = ~np.eye(T * KP, dtype=bool)
    R[off & (R >= 1)] = 0.9999
    R[off & (R <= -1)] = -0.9999
    return R


def subject_pass(groups, par, R):
    P = len(par)
    g = np.zeros(P)
    H = np.zeros((P, P))
    B = np.zeros((P, P))
    limited = 0
    ridged = 0
    for grp in groups:
        n = len(grp)
        Rs = R.copy()
        A = np.zeros(KP * n)
        e = np.zeros(KP * n)
        D = np.zeros((KP * n, P))
        idx = []
        for c, (pos, x, y) in enumerate(grp):
            _, a, block, ee, dd = tr.ordinal_record(x, y, par)
            Rs[pos * KP:(pos + 1) * KP, pos * KP:(pos + 1) * KP] = block
            A[c * KP:(c + 1) * KP] = a
            e[c * KP:(c + 1) * KP] = ee
            D[c * KP:(c + 1) * KP, :] = dd
            idx += [pos * KP + j for j in range(KP)]
        Rs, changed = ridge_repair(Rs)
        ridged += int(changed)
        S = Rs[np.ix_(idx, idx)]
        W = np.zeros_like(S)
        for c in range(n):
            W[c * KP:(c + 1) * KP, c * KP:(c + 1) * KP] = S[c * KP:(c + 1) * KP, c * KP:(c + 1) * KP]
        Bt = S - W
        factor = 1.0
        if n > 1 and not accepts(S) and np.any(Bt != 0) and not accepts((1 - OWN) * W + Bt):
            lo, hi = 0.0, 1.0
            for _ in range(HALVINGS):
                mid = 0.5 * (lo + hi)
                if accepts((1 - OWN) * W + mid * Bt):
                    lo = mid
                else:
                    hi = mid
            factor = lo
            limited += 1
        V = (W + (factor * Bt if factor > 0 else 0.0)) * np.outer(A, A)
        M = D.T @ np.linalg.inv(V)
        u = M @ e
        g += u
        H += M @ D
        B += np.outer(u, u)
    return g, (H + H.T) / 2, B, limited, ridged


def fit(groups, start, corr, cap):
    """At most cap iterations: (estimates, iterations, converged, limited, ridged, naive, robust)."""
    par = start.copy()
    it = 0
    converged = False
    while True:
        R = structure(groups, par, corr)
        g, H, _, _, _ = subject_pass(groups, par, R)
        step = np.linalg.solve(H, g)
        par = par + step
        it += 1
        converged = np.max(np.abs(step)) < 1e-12
        if converged or it >= cap:
            break
    R = structure(groups, par, corr)
    _, H, B, limited, ridged = subject_pass(groups, par, R)
    Hinv = np.linalg.inv(H)
    return par, it, converged, limited, ridged, Hinv, Hinv @ B @ Hinv


def outcome(groups, start, corr):
    """What the iteration does within the library's default limit of MAX_ITER iterations."""
    try:
        par, it, converged, _, _, _, _ = fit(groups, start, corr, MAX_ITER)
    except OverflowError:
        return "runs away: the cumulative probabilities overflow"
    return ("converges in %d iterations" % it) if converged else (
        "does not converge in %d iterations (estimates %s)" % (it, np.round(par, 3)))


def main():
    ep = tr.read_table("gee_epil_r.csv")
    X = np.column_stack([tr.col(ep, n) for n in ("lbase", "trt", "lage", "V4", "lbase_trt")])
    y = tr.col(ep, "ord")
    subj, pos = tr.col(ep, "subject"), tr.col(ep, "period")
    groups = []
    start = 0
    for i in range(1, len(y) + 1):
        if i == len(y) or subj[i] != subj[start]:
            groups.append([(int(pos[k]), X[k], int(y[k])) for k in range(start, i)])
            start = i
    pn, pd = tr.read_table("gee_polr_r.csv")
    polr = np.array([pd[0, pn.index(n)] for n in ("t0", "t1", "b0", "b1", "b2", "b3", "b4")])
    # The ML estimates, polished by the independence iteration (the library's starting values).
    ml, _, _, _, _ = tr.ordinal_fit(groups, polr, 0)
    head = (["corr", "cap", "iter", "converged", "limited", "ridged", "t0", "t1"] + ["b%d" % i for i in range(5)]
            + ["n%d%d" % (i, j) for i in range(7) for j in range(i + 1)]
            + ["v%d%d" % (i, j) for i in range(7) for j in range(i + 1)])
    lines = [" ".join(head)]
    for corr, cap in ROWS:
        print("corr %d: %s" % (corr, outcome(groups, ml, corr)), file=sys.stderr)
        par, it, converged, limited, ridged, Hinv, rob = fit(groups, ml, corr, cap)
        print("corr %d, at most %d iterations: %d iterations, converged %s, %d subjects limited, %d ridged, "
              "estimates %s, robust se %s" % (corr, cap, it, converged, limited, ridged, np.round(par, 5),
                                               np.round(np.sqrt(np.diag(rob)), 4)), file=sys.stderr)
        vals = ([corr, cap, it, int(converged), limited, ridged] + list(par)
                + [Hinv[i, j] for i in range(7) for j in range(i + 1)]
                + [rob[i, j] for i in range(7) for j in range(i + 1)])
        lines.append(" ".join(tr.fmt(float(v)) for v in vals))
    with open(PATH + "gee_ordinal_structures_numpy.csv", "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
