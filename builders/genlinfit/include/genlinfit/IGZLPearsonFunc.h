#ifndef GENLINFIT_IGZLPEARSONFUNC_H
#define GENLINFIT_IGZLPEARSONFUNC_H

#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"

#include <vector>

namespace GZLM_NAMESPACE_800 {

// The Pearson chi-square accumulated over a data pass, as the deviance family does: Compute adds
// one record's term and answers the new total, or the missing value with the total unchanged.
// Scalar arguments: fitted mean mu, response y, the variance V at mu (computed by the caller),
// frequency weight f, scale weight w and trials multiplier n (read by the binomial member only).
class IGZLPearsonFunc {
public:
    explicit IGZLPearsonFunc(const char* name) : fValue(0.0), fpName(name) {}
    virtual ~IGZLPearsonFunc();
    /// Adds the term of (mu, y, V, f, w, n); the new total, or missing (nothing added).
    virtual double Compute(double mu, double y, double v, double f, double w, double n) = 0;
    /// Multinomial forms: missing here.
    virtual double ComputeForOrdinal(const std::vector<double>& c, const std::vector<double>& p, double n);
    virtual double ComputeForNominal(const std::vector<double>& c, const std::vector<double>& p, double n);
    virtual void Display() const;

    void Initialize() { fValue = 0.0; }
    double GetValue() const { return fValue; }

protected:
    double AddMultinomial(const std::vector<double>& c, const std::vector<double>& p, double n);

    double fValue;
    // The class name that the dump's start and end lines show.
    const char* fpName;
};

// Every scalar distribution but the binomial.
class GZLPearson final : public IGZLPearsonFunc {
public:
    GZLPearson() : IGZLPearsonFunc("GZLPearson") {}
    double Compute(double mu, double y, double v, double f, double w, double n) override;
    /// Compute's term of (mu, y, V, f, w), added in line by a pass that knows the family.
    double AddTerm(double mu, double y, double v, double f, double w) {
        if (!(v > 0.0))
            return AkCommon_820::AkMV::Missing();
        const double d = mu - y;
        fValue += f * w * d * d / v;
        return fValue;
    }
};

class GZLPearsonBinomial final : public IGZLPearsonFunc {
public:
    GZLPearsonBinomial() : IGZLPearsonFunc("GZLPearsonBinomial") {}
    double Compute(double mu, double y, double v, double f, double w, double n) override;
    /// Compute's term of (mu, y, V, f, w, n), added in line by a pass that knows the family.
    double AddTerm(double mu, double y, double v, double f, double w, double n) {
        if (!(v > 0.0))
            return AkCommon_820::AkMV::Missing();
        const double d = mu - y;
        fValue += f * w * n * d * d / v;
        return fValue;
    }
};

class GZLPearsonOrdinal final : public IGZLPearsonFunc {
public:
    GZLPearsonOrdinal() : IGZLPearsonFunc("GZLPearsonOrdinal") {}
    /// Missing: only the vector form applies.
    double Compute(double mu, double y, double v, double f, double w, double n) override;
    double ComputeForOrdinal(const std::vector<double>& c, const std::vector<double>& p, double n) override;
};

class GZLPearsonNominal final : public IGZLPearsonFunc {
public:
    GZLPearsonNominal() : IGZLPearsonFunc("GZLPearsonNominal") {}
    /// Missing: only the vector form applies.
    double Compute(double mu, double y, double v, double f, double w, double n) override;
    double ComputeForNominal(const std::vector<double>& c, const std::vector<double>& p, double n) override;
};

/// A new Pearson function owned by the caller: 8 the nominal, 6 the ordinal, 1 the binomial
/// member, every other code (an unknown one too) GZLPearson. Never null.
IGZLPearsonFunc* CreatePearsonFunction(AkConst::DistType type);

} // namespace GZLM_NAMESPACE_800

#endif
