#!/usr/bin/python3
"""Reference differences of the GEE quasi-likelihood of the generalized linear model library.

Prints builders/genlinfit/tests/data/quasi_scipy.csv (the driver redirects the output).

The quasi-likelihood of one record is Q(mu; y) = c * integral of (y - t) / V(t) dt up to mu, with
c = w f / phi (binomial: f n w / phi); its kernel form drops a constant in y, so differences
Q(mu1) - Q(mu2) are compared: c * scipy.integrate.quad((y - t) / V(t), mu2, mu1) (python3-scipy,
epsabs 1e-14, epsrel 1e-12, limit 200). Variance functions: normal 1, binomial t (1 - t), gamma t^2,
inverse Gaussian t^3, negative binomial t + k t^2, Poisson t, Tweedie t^p.
Per family 30 random lines (y in the family's support, two means), written with repr.

Columns: family param y mu1 mu2 w f n phi diff   (family: the distribution code)
Run: /usr/bin/python3 tools/refgen/genlinfit_quasi.py > builders/genlinfit/tests/data/quasi_scipy.csv
"""
import numpy as np
from scipy import integrate

rng = np.random.default_rng(20261217)


def q(x, d):
    return round(x * d) / d


VARIANCE = {
    0: lambda t, a: 1.0,
    1: lambda t, a: t * (1.0 - t),
    2: lambda t, a: t * t,
    3: lambda t, a: t ** 3,
    4: lambda t, a: t + a * t * t,
    5: lambda t, a: t,
    7: lambda t, a: t ** a,
}


def main():
    print("family param y mu1 mu2 w f n phi diff")
    for fam in (0, 1, 2, 3, 4, 5, 7):
        for i in range(30):
            param = 0.0
            n = 1.0
            if fam == 0:
                y = q(rng.normal(0, 3), 1024)
                mu1, mu2 = q(rng.normal(0, 3), 1024), q(rng.normal(0, 3), 1024)
            elif fam == 1:
                n = float(rng.integers(1, 20))
                y = float(rng.integers(0, int(n) + 1)) / n
                mu1, mu2 = q(rng.uniform(0.02, 0.98), 1024), q(rng.uniform(0.02, 0.98), 1024)
            else:
                if fam == 4:
                    param = q(rng.uniform(0.1, 2.0), 1024)
                if fam == 7:
                    param = float(rng.choice([1.2, 1.5, 1.8]))
                y = q(rng.uniform(0.0, 10.0), 1024) if fam != 5 else float(rng.integers(0, 12))
                if fam in (2, 3) and y == 0.0:
                    y = 0.5
                mu1, mu2 = q(rng.uniform(0.2, 10.0), 1024), q(rng.uniform(0.2, 10.0), 1024)
            w = q(rng.uniform(0.25, 4.0), 64)
            f = q(rng.uniform(0.25, 4.0), 64)
            phi = q(rng.uniform(0.2, 3.0), 1024)
            v = VARIANCE[fam]
            val, _ = integrate.quad(lambda t: (y - t) / v(t, param), mu2, mu1, epsabs=1e-14, epsrel=1e-12, limit=200)
            c = f * n * w / phi
            print(" ".join(repr(float(x)) for x in (fam, param, y, mu1, mu2, w, f, n, phi, c * val)))


if __name__ == "__main__":
    main()
