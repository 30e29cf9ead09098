#!/usr/bin/python3
"""Reference values of the link functions, from statsmodels' link classes
(statsmodels.genmod.families.links, Debian package python3-statsmodels):
Logit, probit, cauchy, CLogLog, Log, Power(power) and NegativeBinomial(alpha).

For a plain link the four operations are the link value g(mu), the inverse g^-1(eta) and the
derivatives g'(mu), g''(mu) (statsmodels' __call__, inverse, deriv, deriv2). For a cumulative
link the two derivatives are those of the inverse link with respect to eta, evaluated at
eta = g(gamma): statsmodels' inverse_deriv(g(gamma)) and inverse_deriv2(g(gamma)).

Usage: /usr/bin/python3 tools/refgen/lsqcore_links.py > foundation/lsqcore/tests/data/links_statsmodels.csv

Each line: link type (the library's numbering), parameter, operation (value, inverse, d1, d2),
argument, expected value; numbers with 17 significant digits.
"""
import statsmodels.genmod.families.links as L

MU = [0.001, 0.02, 0.1, 0.25, 0.4, 0.5, 0.63, 0.8, 0.95, 0.999]
ETA = [-6.0, -2.5, -1.0, -0.3, 0.2, 0.75, 1.5, 3.0]
POSITIVE_MU = [0.05, 0.3, 1.0, 2.5, 7.0, 40.0]
POSITIVE_ETA = [0.1, 0.6, 1.0, 2.0, 5.5]
NEGATIVE_ETA = [-4.0, -1.2, -0.35, -0.02]


def emit(link_type, param, op, x, value):
    print("%d,%.17g,%s,%.17g,%.17g" % (link_type, param, op, x, float(value)))


def plain(link_type, param, link, mus, etas):
    for mu in mus:
        emit(link_type, param, "value", mu, link(mu))
        emit(link_type, param, "d1", mu, link.deriv(mu))
        emit(link_type, param, "d2", mu, link.deriv2(mu))
    for eta in etas:
        emit(link_type, param, "inverse", eta, link.inverse(eta))


def cumulative(link_type, link):
    for g in MU:
        eta = link(g)
        emit(link_type, 0.0, "value", g, eta)
        emit(link_type, 0.0, "d1", g, link.inverse_deriv(eta))
        emit(link_type, 0.0, "d2", g, link.inverse_deriv2(eta))
    for eta in ETA:
        emit(link_type, 0.0, "inverse", eta, link.inverse(eta))


print("type,param,op,x,expected")
plain(0, 0.0, L.CLogLog(), MU, ETA)
plain(2, 0.0, L.Log(), POSITIVE_MU, ETA)
plain(4, 0.0, L.Logit(), MU, ETA)
for k in (0.7, 1.5):
    plain(5, k, L.NegativeBinomial(alpha=k), POSITIVE_MU, NEGATIVE_ETA)
for lam in (2.0, 0.5, -1.0, 3.0):
    plain(8, lam, L.Power(power=lam), POSITIVE_MU, POSITIVE_ETA)
plain(9, 0.0, L.probit(), MU, ETA)
cumulative(10, L.cauchy())
cumulative(11, L.CLogLog())
cumulative(12, L.Logit())
cumulative(14, L.probit())
