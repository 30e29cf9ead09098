#ifndef TREECACHE_CHISQUARETABLE_H
#define TREECACHE_CHISQUARETABLE_H

// The upper-tail probability of a chi-square statistic and the double-precision helpers beneath
// it: the incomplete gamma ratio, the error function and its complement, log gamma and the
// standard normal distribution function. Undefined results are the system-missing value.
class ChiSquareTable {
public:
    ChiSquareTable() {}
    ~ChiSquareTable() {}

    // The upper-tail probability of chi with df degrees of freedom, in [0, 1]; 1 on any fault
    // (a non-positive df or a NaN argument among them). A chi of +infinity gives 0.
    static double GetPValue(double chi, double df);

    // The incomplete gamma ratio of shape p at x: P(p, x) when lower, Q(p, x) = 1 - P when not.
    // fault 1 and the missing value for p <= 0, a NaN argument or an infinite shape; x = +inf
    // gives the limit. Pearson's series or the continued fraction, with normal approximations
    // where those cannot be evaluated (the fraction gives up after 10,000 steps).
    static double gammad(const double& x, const double& p, const bool& lower, long& fault);

    static double derf(const double& x);
    static double derfc(const double& x);
    // ln Gamma(x); missing for x <= 0.
    static double dnlgam(const double& x);
    // Stores the missing value in v and returns it.
    static double pcinms(double& v);
    // Phi(z); 0.5 for z = 0 and for NaN.
    static double prbnrm(const double& z);
};

#endif
