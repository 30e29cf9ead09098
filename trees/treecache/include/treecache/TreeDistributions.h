#ifndef TREECACHE_TREEDISTRIBUTIONS_H
#define TREECACHE_TREEDISTRIBUTIONS_H

// Beta, F and t distribution functions of the growers' tests, with the normal helpers they share
// with ChiSquareTable. Undefined results are the system-missing value; a trailing fault is set to
// 0 (no fault), 1 (invalid arguments: non-positive or infinite degrees of freedom or shapes, a
// NaN argument) or 2 (no result). An infinite F or t gives its limit.
namespace statcom_800 {

// The normal quantile (AS 241); missing for p <= 0, p >= 1 or NaN.
double probit(const double& p);
// ln Gamma(x) for x > 0; dlgama(0.5) is 0.5723649429247001.
double dlgama(const double& x);
double prbnrm(const double& z);
double derfc(const double& x);
// The upper-tail normal probability of abs(z).
double dsignr(const double& z);
// The incomplete beta ratio I_x(a, b).
double cdfbet(const double& x, const double& a, const double& b, long& fault);
// The Peizer-Pratt function (1 - t^2 + 2 t ln t) / (1 - t)^2: missing for t < 0, 1 at 0, 0 at
// 1, -1 above 2^512.
double cbtaux(const double& t);
// The F distribution function (lower tail).
double cdff(const double& f, const double& df1, const double& df2, long& fault);
// The upper tail of F, computed directly (not as 1 - cdff).
double sigf(const double& f, const double& df1, const double& df2);
double dsigf(const double& f, const long& df1, const double& df2);
// The two-sided significance of a t value.
double dsigt(const double& t, const double& df);
// The inverse of the t distribution function; fault 2 when the beta inverse fails.
double idft(const double& p, const double& df, long& fault);
// x with I_x(p, q) = a (AS 109); -1 on invalid arguments or failure.
double betinv(const double& a, const double& p, const double& q);
// w times the normal density of x; missing when an argument is missing or sd <= 0.
double DDFNormal(double x, double mean, double sd, double w);

} // namespace statcom_800

#endif
