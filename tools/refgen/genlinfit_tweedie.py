#!/usr/bin/python3
"""Reference values of the generalized linear model library's Tweedie variance, deviance and
Pearson terms, its Tweedie log density and its inverse Gaussian log density.

Prints builders/genlinfit/tests/data/tweedie_statsmodels.csv (the driver redirects the output).

Reference functions (python3-statsmodels 0.13, python3-scipy, numpy):
  var   statsmodels.genmod.families.Tweedie(var_power=p).variance(mu)
  dev   Tweedie(var_power=p).deviance(y, mu, var_weights=w, freq_weights=f)
  pear  f * w * (y - mu)^2 / var
  logd  f times the compound Poisson-gamma log density with weight w and scale phi: the number
        of gamma summands N is Poisson with mean lam = w mu^(2-p) / (phi (2-p)); each summand
        is gamma with shape (2-p)/(p-1) and scale phi (p-1) mu^(p-1) / w.  For y > 0 the log
        density is scipy.special.logsumexp over N = 1 .. 2000 of scipy.stats.poisson.logpmf(N,
        lam) + scipy.stats.gamma.logpdf(y, N shape, scale); for y = 0 it is -lam.
  The inverse Gaussian lines (family 3) hold statsmodels' InverseGaussian().loglike_obs(y, mu,
  var_weights=w, scale=phi) times f in logd; var, dev and pear are NA there.
Per power p in (1.2, 1.5, 1.8): 64 random (y, mu, f, w, phi) lines, then y = 0, y = mu and a mean
close to 0; 60 inverse Gaussian lines at the end.

Columns: family p y mu f w phi var dev pear logd  (family 7 Tweedie, 3 inverse Gaussian)
Run: /usr/bin/python3 tools/refgen/genlinfit_tweedie.py > builders/genlinfit/tests/data/tweedie_statsmodels.csv
"""
import numpy as np
from scipy import stats
from scipy.special import logsumexp
from statsmodels.genmod import families

rng = np.random.default_rng(20261216)


def q(x, d):
    return round(x * d) / d


def fmt(v):
    return "NA" if v is None else repr(float(v))


def tweedie_logd(y, mu, w, phi, p):
    lam = w * mu ** (2 - p) / (phi * (2 - p))
    if y == 0:
        return -lam
    shape = (2 - p) / (p - 1)
    scale = phi * (p - 1) * mu ** (p - 1) / w
    n = np.arange(1, 2001)
    terms = stats.poisson.logpmf(n, lam) + stats.gamma.logpdf(y, n * shape, scale=scale)
    return float(logsumexp(terms))


def main():
    print("family p y mu f w phi var dev pear logd")
    for p in (1.2, 1.5, 1.8):
        fam = families.Tweedie(var_power=p)
        for i in range(67):
            mu = q(rng.uniform(0.1, 10.0), 1024)
            y = q(rng.gamma(2.0, mu / 2.0), 1024) if rng.uniform() < 0.8 else 0.0
            if i == 65:
                y = mu
            if i == 66:
                mu = 1e-6
            f = q(rng.uniform(0.25, 4.0), 64)
            w = q(rng.uniform(0.25, 4.0), 64)
            phi = q(rng.uniform(0.2, 3.0), 1024)
            var = float(fam.variance(np.array([mu]))[0])
            dev = float(fam.deviance(np.array([y]), np.array([mu]), var_weights=np.array([w]),
                                     freq_weights=np.array([f])))
            pear = f * w * (y - mu) ** 2 / var
            logd = f * tweedie_logd(y, mu, w, phi, p)
            print(" ".join(["7", fmt(p), fmt(y), fmt(mu), fmt(f), fmt(w), fmt(phi), fmt(var),
                            fmt(dev), fmt(pear), fmt(logd)]))
    ig = families.InverseGaussian()
    for i in range(60):
        mu = q(rng.uniform(0.05, 20.0), 1024)
        y = q(rng.uniform(0.02, 25.0), 1024) if i < 59 else mu
        f = q(rng.uniform(0.25, 4.0), 64)
        w = q(rng.uniform(0.25, 4.0), 64)
        phi = q(rng.uniform(0.1, 3.0), 1024)
        ll = float(ig.loglike_obs(np.array([y]), np.array([mu]), var_weights=np.array([w]), scale=phi)[0])
        print(" ".join(["3", "0", fmt(y), fmt(mu), fmt(f), fmt(w), fmt(phi), "NA", "NA", "NA",
                        fmt(f * ll)]))


if __name__ == "__main__":
    main()
