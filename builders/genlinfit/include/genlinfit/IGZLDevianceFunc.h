#ifndef GENLINFIT_IGZLDEVIANCEFUNC_H
#define GENLINFIT_IGZLDEVIANCEFUNC_H

#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"

#include <cmath>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// The deviance of a response distribution, accumulated over a data pass: each Compute adds one
// record's unit deviance term to the running total and answers the new total. An undefined term
// answers the missing value and leaves the total as it was, so that the caller can count the
// record as bad and go on. Arguments of the scalar form: fitted mean mu, response y, frequency
// weight f, scale weight w, trials multiplier n (read by the binomial only) and events r (read
// by no member). The multinomial forms take the per-category response weights c, the model's
// category probabilities p and the total n.
class IGZLDevianceFunc {
public:
    explicit IGZLDevianceFunc(const char* name) : fValue(0.0), fpName(name) {}
    virtual ~IGZLDevianceFunc();
    /// Adds the term of (mu, y, f, w, n, r); the new total, or missing (nothing added).
    virtual double Compute(double mu, double y, double f, double w, double n, double r) = 0;
    /// Multinomial forms: missing here (only the multinomial members accumulate them).
    virtual double ComputeForOrdinal(const std::vector<double>& c, const std::vector<double>& p, double n);
    virtual double ComputeForNominal(const std::vector<double>& c, const std::vector<double>& p, double n);
    /// Replaces the negative binomial k; does nothing for the other members.
    virtual void SetParam(double param);
    virtual void Display() const;

    void Initialize() { fValue = 0.0; }
    double GetValue() const { return fValue; }
    /// Adds a row's term worked out by the caller as Compute works it out (a defined term); the
    /// new total.
    double AddGivenTerm(double t) { return Add(t); }

protected:
    // Adds t and answers the new total.
    double Add(double t) {
        fValue += t;
        return fValue;
    }
    // The multinomial sum shared by the ordinal and nominal members.
    double AddMultinomial(const std::vector<double>& c, const std::vector<double>& p, double n);

    double fValue;
    // The class name that the dump's start and end lines show.
    const char* fpName;
};

class GZLDevianceNormal final : public IGZLDevianceFunc {
public:
    GZLDevianceNormal() : IGZLDevianceFunc("GZLDevianceNormal") {}
    double Compute(double mu, double y, double f, double w, double n, double r) override;
};

class GZLDevianceBinomial final : public IGZLDevianceFunc {
public:
    GZLDevianceBinomial() : IGZLDevianceFunc("GZLDevianceBinomial") {}
    double Compute(double mu, double y, double f, double w, double n, double r) override;
    /// Compute's term of (mu, y, f, w, n), added in line by a pass that knows the family.
    double AddTerm(double mu, double y, double f, double w, double n) {
        if (AkCommon_820::AkMV::IsMissing(n) || !(mu > 0.0) || !(mu < 1.0))
            return AkCommon_820::AkMV::Missing();
        const double c = 2.0 * f * w * n;
        if (y > 0.0 && y < 1.0)
            return Add(c * (y * std::log(y / mu) + (1.0 - y) * std::log((1.0 - y) / (1.0 - mu))));
        if (y == 0.0)
            return Add(-c * std::log(1.0 - mu));
        if (y == 1.0)
            return Add(-c * std::log(mu));
        // A proportion outside [0, 1] adds nothing; the total stands.
        return fValue;
    }
};

class GZLDevianceGamma final : public IGZLDevianceFunc {
public:
    GZLDevianceGamma() : IGZLDevianceFunc("GZLDevianceGamma") {}
    double Compute(double mu, double y, double f, double w, double n, double r) override;
};

class GZLDevianceInvGaussian final : public IGZLDevianceFunc {
public:
    GZLDevianceInvGaussian() : IGZLDevianceFunc("GZLDevianceInvGaussian") {}
    double Compute(double mu, double y, double f, double w, double n, double r) override;
};

class GZLDevianceNegBinomial final : public IGZLDevianceFunc {
public:
    explicit GZLDevianceNegBinomial(double k) : IGZLDevianceFunc("GZLDevianceNegBinomial"), fK(k) {}
    double Compute(double mu, double y, double f, double w, double n, double r) override;
    void SetParam(double k) override { fK = k; }
    void Display() const override;

private:
    double fK;
};

class GZLDeviancePoisson final : public IGZLDevianceFunc {
public:
    GZLDeviancePoisson() : IGZLDevianceFunc("GZLDeviancePoisson") {}
    double Compute(double mu, double y, double f, double w, double n, double r) override;
    /// Compute's term of (mu, y, f, w), added in line by a pass that knows the family.
    double AddTerm(double mu, double y, double f, double w) {
        const double c = 2.0 * f * w;
        if (!(y >= 0.0) || !(mu >= 0.0) || c == 0.0)
            return AkCommon_820::AkMV::Missing();
        if (y == 0.0)
            return Add(c * mu);
        if (!(mu > 0.0))
            return AkCommon_820::AkMV::Missing();
        return Add(c * (y * std::log(y / mu) - (y - mu)));
    }
};

class GZLDevianceOrdinal final : public IGZLDevianceFunc {
public:
    GZLDevianceOrdinal() : IGZLDevianceFunc("GZLDevianceOrdinal") {}
    /// Missing: the ordinal deviance has only the vector form.
    double Compute(double mu, double y, double f, double w, double n, double r) override;
    double ComputeForOrdinal(const std::vector<double>& c, const std::vector<double>& p, double n) override;
};

class GZLDevianceTweedie final : public IGZLDevianceFunc {
public:
    explicit GZLDevianceTweedie(double p) : IGZLDevianceFunc("GZLDevianceTweedie"), fP(p) {}
    double Compute(double mu, double y, double f, double w, double n, double r) override;

private:
    double fP;
};

class GZLDevianceNominal final : public IGZLDevianceFunc {
public:
    GZLDevianceNominal() : IGZLDevianceFunc("GZLDevianceNominal") {}
    /// Missing: the nominal deviance has only the vector form.
    double Compute(double mu, double y, double f, double w, double n, double r) override;
    double ComputeForNominal(const std::vector<double>& c, const std::vector<double>& p, double n) override;
};

/// A new deviance function owned by the caller for the codes 0 to 8 (4 takes k and 7 takes p
/// from param); null for any other code.
IGZLDevianceFunc* CreateDevianceFunction(AkConst::DistType type, double param);

} // namespace GZLM_NAMESPACE_800

#endif
