/*
 * Scores one candidate step of a model selection from residual fractions, and turns two of the
 * scores around to find the residual fraction that reaches a given value. OneEffCriterion
 * dispatches: it works out the parameter count after the step and hands over to AdjR2, AICC or
 * OneEffFStats. AdjR2 and AICC flag an undefined or infinite result in the status as well as in
 * the value.
 */
#include "autolinfit/estimation/ALMCriteria.h"

#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace AkALM_820 {

using AkCommon_820::AkMV;
using ALMConst_820::ValueStatus;

double ALMCriteria::AdjR2(double q, double r, ValueStatus& status) const {
    status = ALMConst_820::kValidValue;
    // With fN = 100, an intercept, q = 5 and r = 0.4 this gives 1 - 99 * 0.4 / 95, about 0.583. At
    // fN == q the division is impossible, and r decides between missing and negative infinity.
    if (fN != q)
        return 1.0 - (fN - fIntercept) * r / (fN - q);
    if (r < fTol) {
        status = ALMConst_820::kSysmis;
        return AkMV::kMissing;
    }
    status = ALMConst_820::kNegInfinity;
    return kNegInfinityValue;
}

double ALMCriteria::AICC(double q, double r, double sst, ValueStatus& status) const {
    status = ALMConst_820::kValidValue;
    const double s = r * sst / fN;
    const double m = fN - q - 1.0;
    const bool noDf = std::fabs(m) < fTol;
    // No degrees of freedom and a zero error pull towards opposite infinities, so the double case
    // has to be tested before the two single ones.
    if (noDf && s < fTol) {
        status = ALMConst_820::kSysmis;
        return AkMV::kMissing;
    }
    if (s < fTol) {
        status = ALMConst_820::kNegInfinity;
        return kNegInfinityValue;
    }
    if (noDf) {
        status = ALMConst_820::kPosInfinity;
        return kPosInfinityValue;
    }
    return fN * std::log(s) + 2.0 * q * fN / m;
}

double ALMCriteria::AICCResidualAt(double q, double sst, double value) const {
    const double m = fN - q - 1.0;
    if (std::fabs(m) < fTol)
        return std::numeric_limits<double>::infinity();
    // AICC solved for r. The floor is the fraction at which the s of AICC equals fTol; below it
    // AICC answers negative infinity.
    const double r = std::max(fN / sst * std::exp((value - 2.0 * q * fN / m) / fN), fTol * fN / sst);
    return r >= 0.0 ? r : std::numeric_limits<double>::infinity();
}

double ALMCriteria::AdjR2ResidualBelow(double q, double value, double margin) const {
    const double left = fN - q;
    const double all = fN - fIntercept;
    if (!(left > 0.0) || !(all > 0.0))
        return std::numeric_limits<double>::infinity();
    const double r = (1.0 - value + margin) * left / all;
    return r == r ? r : std::numeric_limits<double>::infinity();
}

std::pair<double, double> ALMCriteria::OneEffFStats(int a, double b, double c, double d, bool enter,
                                                    ValueStatus& status) const {
    status = ALMConst_820::kValidValue;
    double g = 0.0;
    double f = 0.0;
    if (enter) {
        g = fN - a - b - fIntercept;
        if (d < fTol) {
            if (static_cast<long long>(g) != 0)
                return {0.0, kPosInfinityValue};
            status = ALMConst_820::kSysmis;
            return {AkMV::kMissing, AkMV::kMissing};
        }
        // With fN = 100, an intercept, a = 3 and b = 2, g is 94; a residual falling from c = 0.5
        // to d = 0.4 gives F = 0.1 * 94 / (2 * 0.4) = 11.75.
        f = (c - d) * g / (b * d);
    } else {
        g = fN - a - fIntercept;
        // A current model that fits exactly leaves rounding noise as its residual fraction: the
        // ratio below would be noise over noise. Removing an effect that the fit needs loses
        // everything it explained (never removed); one the fit does without loses nothing.
        if (c < fTol)
            return d < fTol ? std::pair<double, double>{1.0, 0.0} : std::pair<double, double>{0.0, kPosInfinityValue};
        f = (d - c) * g / (c * b);
    }
    return {ReVero_820::AkDistFun::SigF(f, b, g), f};
}

std::pair<double, double> ALMCriteria::OneEffCriterion(ALMConst_820::SelectCriterion criterion, int a, int b,
                                                       double c, double d, double sst, bool enter, double ase,
                                                       ValueStatus& status) const {
    status = ALMConst_820::kValidValue;
    // Here q counts the intercept, whereas OneEffFStats gets a and b without it and subtracts
    // fIntercept itself.
    const double q = static_cast<double>((enter ? a + b : a - b) + fIntercept);
    switch (criterion) {
    case ALMConst_820::kASE:
        return {ase, 0.0};
    case ALMConst_820::kARS:
        return {AdjR2(q, d, status), 0.0};
    case ALMConst_820::kAICC:
        return {AICC(q, d, sst, status), 0.0};
    case ALMConst_820::kFStats:
        return OneEffFStats(a, b, c, d, enter, status);
    default:
        status = ALMConst_820::kSysmis;
        return {AkMV::kMissing, 0.0};
    }
}

double ALMCriteria::ASE(const ReVero_820::AkSymMatrix* xx, const std::vector<double>& xy, double yy,
                        const std::vector<double>& beta) {
    const std::size_t b = beta.size();
    if (xx == nullptr || xy.size() != b || static_cast<std::size_t>(xx->GetNRows()) != b)
        return AkMV::kMissing;
    double cross = 0.0;
    double quad = 0.0;
    for (std::size_t j = 0; j < b; ++j) {
        if (beta[j] == 0.0)
            continue;
        cross += beta[j] * xy[j];
        double row = 0.0;
        for (std::size_t k = 0; k < b; ++k)
            row += xx->GetElem(static_cast<int>(j), static_cast<int>(k)) * beta[k];
        quad += beta[j] * row;
    }
    // Expands the squared error without a pass over records: xx = 2, xy = 3, yy = 5 and beta = 1.5
    // give 5 - 9 + 4.5 = 0.5. Nothing is divided here, so the result is an average only when the
    // inputs are already averaged, as FillZPrimeZ leaves its matrix.
    return yy - 2.0 * cross + quad;
}

} // namespace AkALM_820
