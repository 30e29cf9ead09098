#ifndef GENLINFIT_IGZLLOGLIKEFUNC_H
#define GENLINFIT_IGZLLOGLIKEFUNC_H

#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatus.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace GZLM_NAMESPACE_800 {

class GZLDesignMatrix;

// The log-likelihood of a response distribution accumulated over a data pass, split into the
// kernel (everything that depends on the means, and the scale terms of the scale families) and
// the non-kernel part (terms of the responses alone); the full log-likelihood is their sum. Also
// the first and second derivatives of one record's log-likelihood with respect to ln phi (ln k
// for the negative binomial), at a fixed linear predictor. An undefined term answers the missing
// value and adds nothing, except where a member says that the non-kernel total itself becomes
// missing. Argument orders: IncrKernel (y, mu, f, w, n, r), IncrNonKernelPart (y, f, w, n, r),
// the derivatives (mu, y, f, w); with a = w / phi throughout.
class IGZLLogLikeFunc {
public:
    IGZLLogLikeFunc(const char* name, double nCases);
    virtual ~IGZLLogLikeFunc();
    /// Adds the record's kernel term; the new kernel total, or missing (nothing added).
    virtual double IncrKernel(double y, double mu, double f, double w, double n, double r) = 0;
    /// Adds the record's non-kernel term; the new non-kernel total, or missing.
    virtual double IncrNonKernelPart(double y, double f, double w, double n, double r) = 0;
    /// d / d ln phi (ln k) of the record's log-likelihood; missing when undefined.
    virtual double Get1stDerivativeValue(double mu, double y, double f, double w) const = 0;
    virtual double Get2ndDerivativeValue(double mu, double y, double f, double w) const = 0;
    /// Replaces the negative binomial k; does nothing for the other members.
    virtual void SetParam(double param);
    virtual void Display() const;

    /// Starts a pass: stores phi and sets both totals to 0.
    void Initialize(double phi);
    double GetKernelValue() const { return fKernel; }
    double GetNonKernelPart() const {
        return AkCommon_820::AkMV::IsMissing(fNonKernel) ? fNonKernel : fNonKernel + fNonKernelError;
    }
    double GetPhi() const { return fPhi; }

protected:
    double AddKernel(double t) {
        fKernel += t;
        return fKernel;
    }
    // A missing non-kernel total stays missing. The total is a compensated (Neumaier) sum: its
    // terms repeat (ln y! of the same few counts, the same constant per record), and a plain
    // running sum of a value that repeats rounds the same way at every step, so that over a
    // million records it drifts by thousands of units in the last place. fNonKernelError keeps
    // what each addition rounded away.
    double AddNonKernel(double t) {
        if (AkCommon_820::AkMV::IsMissing(fNonKernel))
            return fNonKernel;
        const double sum = fNonKernel + t;
        fNonKernelError += std::fabs(fNonKernel) >= std::fabs(t) ? (fNonKernel - sum) + t : (t - sum) + fNonKernel;
        fNonKernel = sum;
        return fNonKernel;
    }
    void DisplayBase() const;

    const char* fpName;
    double fNCases;
    double fPhi;
    double fKernel;
    double fNonKernel;
    // The rounding errors of the additions to fNonKernel (see AddNonKernel).
    double fNonKernelError = 0.0;
};

class GZLLogLikeNormal final : public IGZLLogLikeFunc {
public:
    explicit GZLLogLikeNormal(double nCases) : IGZLLogLikeFunc("GZLLogLikeNormal", nCases) {}
    double IncrKernel(double y, double mu, double f, double w, double n, double r) override;
    double IncrNonKernelPart(double y, double f, double w, double n, double r) override;
    double Get1stDerivativeValue(double mu, double y, double f, double w) const override;
    double Get2ndDerivativeValue(double mu, double y, double f, double w) const override;
};

class GZLLogLikeBinomial final : public IGZLLogLikeFunc {
public:
    GZLLogLikeBinomial() : IGZLLogLikeFunc("GZLLogLikeBinomial", 0.0) {}
    double IncrKernel(double y, double mu, double f, double w, double n, double r) override;
    /// The log binomial coefficient of (n, r) times f w / phi; needs r >= 0 and n >= r.
    double IncrNonKernelPart(double y, double f, double w, double n, double r) override;
    /// Missing: the binomial has no extra parameter.
    double Get1stDerivativeValue(double mu, double y, double f, double w) const override;
    double Get2ndDerivativeValue(double mu, double y, double f, double w) const override;
    /// The non-kernel term of a single binomial dependent: the log binomial coefficient / phi
    /// (nothing to add, in line, for no events or all events, told by one test without a branch
    /// on which of the two it is: a 0/1 outcome alternates at random).
    double IncrNonKernelPartSingleDependent(double n, double r) {
        if ((r >= 0.0) & (n >= r) & ((r == 0.0) | (r == n)))
            return fNonKernel;
        return AddLogChoose(n, r, 1.0 / fPhi);
    }
    /// Adds a kernel term worked out by the caller (IncrKernel's for a row whose mean lies
    /// strictly between 0 and 1); the running kernel.
    double AddKernelTerm(double t) { return AddKernel(t); }
    /// Replaces the running kernel: a pass that adds AddKernelTerm's terms to GetKernelValue()
    /// itself, in the rows' order, hands its total back before the next row's term.
    void SetKernelValue(double kernel) { fKernel = kernel; }

private:
    double AddLogChoose(double n, double r, double factor);
};

class GZLLogLikeGamma final : public IGZLLogLikeFunc {
public:
    GZLLogLikeGamma() : IGZLLogLikeFunc("GZLLogLikeGamma", 0.0) {}
    double IncrKernel(double y, double mu, double f, double w, double n, double r) override;
    double IncrNonKernelPart(double y, double f, double w, double n, double r) override;
    double Get1stDerivativeValue(double mu, double y, double f, double w) const override;
    double Get2ndDerivativeValue(double mu, double y, double f, double w) const override;
};

class GZLLogLikeInvGaussian final : public IGZLLogLikeFunc {
public:
    explicit GZLLogLikeInvGaussian(double nCases) : IGZLLogLikeFunc("GZLLogLikeInvGaussian", nCases) {}
    double IncrKernel(double y, double mu, double f, double w, double n, double r) override;
    double IncrNonKernelPart(double y, double f, double w, double n, double r) override;
    double Get1stDerivativeValue(double mu, double y, double f, double w) const override;
    double Get2ndDerivativeValue(double mu, double y, double f, double w) const override;
};

// k, and whether the model's link is the negative binomial link (then mu moves with k at a
// fixed linear predictor and the derivatives leave out the terms of a fixed mean).
class GZLLogLikeNegBinomial final : public IGZLLogLikeFunc {
public:
    GZLLogLikeNegBinomial(double nCases, double k, bool negBinLink)
        : IGZLLogLikeFunc("GZLLogLikeNegBinomial", nCases), fK(k), fbNegBinLink(negBinLink) {}
    double IncrKernel(double y, double mu, double f, double w, double n, double r) override;
    double IncrNonKernelPart(double y, double f, double w, double n, double r) override;
    double Get1stDerivativeValue(double mu, double y, double f, double w) const override;
    double Get2ndDerivativeValue(double mu, double y, double f, double w) const override;
    void SetParam(double k) override { fK = k; }
    void Display() const override;

private:
    double fK;
    bool fbNegBinLink;
};

class GZLLogLikePoisson final : public IGZLLogLikeFunc {
public:
    GZLLogLikePoisson() : IGZLLogLikeFunc("GZLLogLikePoisson", 0.0) {}
    double IncrKernel(double y, double mu, double f, double w, double n, double r) override;
    double IncrNonKernelPart(double y, double f, double w, double n, double r) override;
    double Get1stDerivativeValue(double mu, double y, double f, double w) const override;
    double Get2ndDerivativeValue(double mu, double y, double f, double w) const override;
    /// IncrKernel under the log link, given the linear predictor eta with mu = exp(eta): ln mu
    /// is eta itself where mu is a normal number, so the pass saves a logarithm per record.
    double IncrKernelLogLink(double y, double eta, double mu, double f, double w) {
        const double c = f * w / fPhi;
        if (c == 0.0)
            return fKernel;
        if (y == 0.0)
            return AddKernel(-c * mu);
        if (!(mu > 0.0))
            return AkCommon_820::AkMV::Missing();
        return AddKernel(c * (y * (mu >= kSmallestNormal ? eta : std::log(mu)) - mu));
    }

    /// Replaces the running kernel: a pass that adds kernel terms it worked out itself
    /// (IncrKernelLogLink's for rows with f w / phi != 0 and a normal mean) to GetKernelValue(),
    /// in the rows' order, hands its total back before another row's IncrKernel and at its end.
    void SetKernelValue(double kernel) { fKernel = kernel; }
    /// IncrNonKernelPart's term of (y, f, w), added in line by a pass that knows the family.
    double AddNonKernelTerm(double y, double f, double w) {
        if (y > 0.0) {
            const double g = LogFactorial(y);
            if (AkCommon_820::AkMV::IsMissing(g)) {
                fNonKernel = AkCommon_820::AkMV::Missing();
                return fNonKernel;
            }
            return AddNonKernel(-f * (w / fPhi) * g);
        }
        if (y == 0.0)
            return fNonKernel;
        return AkCommon_820::AkMV::Missing();
    }

private:
    static constexpr double kSmallestNormal = 2.2250738585072014e-308;
    // ln y! for y > 0 (LogGamma(y + 1)), kept for the whole numbers below kCachedFactorials:
    // a whole number's kept value read in line, any other worked out by LogFactorialOutOfLine.
    double LogFactorial(double y) {
        if (y >= 0.0 && y < static_cast<double>(kCachedFactorials) && !fvLogFactorials.empty()) {
            const int k = static_cast<int>(y);
            if (static_cast<double>(k) == y) {
                const double g = fvLogFactorials[static_cast<std::size_t>(k)];
                if (g != kNotCached)
                    return g;
            }
        }
        return LogFactorialOutOfLine(y);
    }
    double LogFactorialOutOfLine(double y);
    static constexpr int kCachedFactorials = 1024;
    // ln y! of a whole y >= 0 is never negative: marks an entry not worked out yet.
    static constexpr double kNotCached = -1.0;
    std::vector<double> fvLogFactorials;
};

// The multinomial members: the kernel's second argument is the model's probability of the
// observed category. Their scalar non-kernel part answers 0 and adds nothing; the vector form
// adds (ln Gamma(n + 1) - sum ln Gamma(c_i + 1)) / phi. No derivatives (missing).
class GZLLogLikeMultinomial : public IGZLLogLikeFunc {
public:
    double IncrKernel(double y, double p, double f, double w, double n, double r) override;
    double IncrNonKernelPart(double y, double f, double w, double n, double r) override;
    double IncrNonKernelPart(const std::vector<double>& c, double n);
    double Get1stDerivativeValue(double mu, double y, double f, double w) const override;
    double Get2ndDerivativeValue(double mu, double y, double f, double w) const override;

protected:
    explicit GZLLogLikeMultinomial(const char* name) : IGZLLogLikeFunc(name, 0.0) {}
};

class GZLLogLikeOrdinal final : public GZLLogLikeMultinomial {
public:
    GZLLogLikeOrdinal() : GZLLogLikeMultinomial("GZLLogLikeOrdinal") {}
    using GZLLogLikeMultinomial::IncrNonKernelPart;
};

class GZLLogLikeNominal final : public GZLLogLikeMultinomial {
public:
    GZLLogLikeNominal() : GZLLogLikeMultinomial("GZLLogLikeNominal") {}
    using GZLLogLikeMultinomial::IncrNonKernelPart;
};

// The Tweedie distribution with power 1 < p < 2, a compound Poisson-gamma: its density at y > 0
// is a series over the number j of gamma summands, W = sum z^j / (j! Gamma(-j alpha)) with
// alpha = (2 - p) / (1 - p). The series runs over one index range [jL, jU] found once for the
// whole data by SearchCommonLU; the log-gamma values of the range, which do not depend on the
// record, are computed once per range, so a record computes only j ln z and three sums. The
// sums are taken relative to their largest terms, so no exponential overflows. Each positive
// record keeps ln W, the series moments D and D2 (derivatives of ln W in ln phi) and the parts
// K1 and K2 of the kernel's derivative; a zero record keeps its term Z. The derivatives read
// what the same record's IncrKernel stored.
class GZLLogLikeTweedie final : public IGZLLogLikeFunc {
public:
    explicit GZLLogLikeTweedie(double p);
    double IncrKernel(double y, double mu, double f, double w, double n, double r) override;
    double IncrNonKernelPart(double y, double f, double w, double n, double r) override;
    double Get1stDerivativeValue(double mu, double y, double f, double w) const override;
    double Get2ndDerivativeValue(double mu, double y, double f, double w) const override;
    void Display() const override;

    /// Finds the common index range over every row of the design matrix's current pass (the
    /// caller starts the pass), with the scale of the last Initialize. Error 130073 when no row
    /// has a positive response with a positive scale weight and the responses are not all 0
    /// (bounds unchanged); OK with the bounds unchanged when all are 0. Error 130018 when the
    /// largest j_max or the range exceeds kMaxSeriesTerms (bounds unchanged).
    AkCommon_820::AkStatus SearchCommonLU(GZLDesignMatrix& design);
    bool LUComputed() const { return fJL != -1 && fJU != -1; }
    int GetJL() const { return fJL; }
    int GetJU() const { return fJU; }
    /// Sets the range directly and computes its log-gamma values (the search calls it); false,
    /// nothing changed, for a range that is empty, starts below 1 or exceeds kMaxSeriesTerms.
    bool SetBounds(int jL, int jU);

    /// The most series terms one record may ask for; larger j_max or ranges end the search.
    static constexpr long long kMaxSeriesTerms = 10000000;
    /// Series terms below e^-37 of the largest term are dropped.
    static constexpr double kSeriesMargin = 37.0;

private:
    // ln z of a positive record; missing when it cannot be formed.
    double LogZ(double y, double w) const;
    // The series values of a positive record; false when they cannot be formed.
    bool ComputeSeries(double mu, double y, double w);

    double fP;
    int fJL;
    int fJU;
    double fAlpha;
    double fLogW;
    double fZ;
    double fK1;
    double fK2;
    double fD;
    double fD2;
    // Per j of the range: ln j, ln Gamma(j + 1) + ln Gamma(-j alpha) (missing when either is).
    std::vector<double> fvLogJ;
    std::vector<double> fvLogGammas;
};

/// A new log-likelihood function owned by the caller: (code, number of cases, distribution
/// parameter, link). 4 takes k = param and notes whether the link is the negative binomial
/// link; 7 takes p = param. Null for codes outside 0 to 8.
IGZLLogLikeFunc* CreateLogLikeFunction(AkConst::DistType type, double nCases, double param, AkConst::LinkType link);

} // namespace GZLM_NAMESPACE_800

#endif
