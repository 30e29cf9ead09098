#include "statbase/random/AkRandomValues.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"
#include "statbase/random/AkURandom.h"

#include "random/AkKindermanRamage.h"

#include <cmath>
#include <string>

namespace ReVero_820 {

using AkCommon_820::AkMV;

namespace {

constexpr unsigned long kDefaultSeed = 34567;
constexpr double kE = 2.718281828459045;

double Missing() { return AkMV::Missing(); }

void SetIdentity(AkSymMatrix& m, int n) {
    m.SetNRows(n, true);
    for (int i = 0; i < n; ++i)
        m.SetElem(i, i, 1.0);
}

} // namespace

AkRandomValues::AkRandomValues() : fpURandom(new AkURandom(kDefaultSeed, true, true, nullptr)) {}

AkRandomValues::~AkRandomValues() {
    if (fOwned)
        delete fpURandom;
}

void AkRandomValues::SetSeed(unsigned long seed) {
    fSeed = seed;
    AkURandom* source = new AkURandom(seed, true, true, nullptr);
    if (fOwned)
        delete fpURandom;
    fpURandom = source;
    fOwned = true;
}

bool AkRandomValues::SetTolerance(double t) {
    if (!(t > 0.0))
        return false;
    fTol = t;
    return true;
}

bool AkRandomValues::SetURNGPtr(AkURandom* source) {
    if (source == nullptr)
        return false;
    if (fOwned && source != fpURandom)
        delete fpURandom;
    fpURandom = source;
    fOwned = false;
    return true;
}

double AkRandomValues::Uniform() {
    return fpURandom->GetRandom();
}

bool AkRandomValues::Factor(const AkSymMatrix& sigma, AkSymMatrix& factor) const {
    factor = sigma;
    double minPivot = 0.0;
    const int redundant = factor.LTChol(fTol, minPivot, false);
    return redundant >= 0 && redundant < factor.GetNRows();
}

// ---------------------------------------------------------------------------------------
// Configuration
// ---------------------------------------------------------------------------------------

bool AkRandomValues::SetParamUniform() {
    return SetParamUniform(0.0, 1.0);
}

bool AkRandomValues::SetParamUniform(double low, double high) {
    if (!(low < high))
        return false;
    fKind = kUniform;
    fNVariates = 1;
    fUnivariate = true;
    fLow = low;
    fHigh = high;
    fStandard = low == 0.0 && high == 1.0;
    return true;
}

bool AkRandomValues::SetParamUniform(int n) {
    if (n <= 0)
        return false;
    return SetParamUniform(std::vector<double>(n, 0.0), std::vector<double>(n, 1.0));
}

bool AkRandomValues::SetParamUniform(const std::vector<double>& lows, const std::vector<double>& highs) {
    if (lows.empty() || lows.size() != highs.size())
        return false;
    bool standard = true;
    for (std::size_t i = 0; i < lows.size(); ++i) {
        if (!(lows[i] < highs[i]))
            return false;
        standard = standard && lows[i] == 0.0 && highs[i] == 1.0;
    }
    fKind = kUniform;
    fNVariates = static_cast<int>(lows.size());
    fUnivariate = fNVariates == 1;
    fStandard = standard;
    fvLows = lows;
    fvHighs = highs;
    fLow = lows[0];
    fHigh = highs[0];
    return true;
}

bool AkRandomValues::SetParamNormal() {
    fKind = kNormal;
    fNVariates = 1;
    fUnivariate = true;
    fStandard = true;
    fMean = 0.0;
    fS = 1.0;
    fSqrtS = 1.0;
    return true;
}

bool AkRandomValues::SetParamNormal(double mean, double s) {
    if (!(s > 0.0))
        return false;
    fKind = kNormal;
    fNVariates = 1;
    fUnivariate = true;
    fStandard = false;
    fMean = mean;
    fS = s;
    fSqrtS = std::sqrt(s);
    return true;
}

bool AkRandomValues::SetParamNormal(int n) {
    if (n <= 0)
        return false;
    SetParamNormal();
    fNVariates = n;
    fUnivariate = n == 1;
    fvMeans.assign(n, 0.0);
    SetIdentity(fCov, n);
    SetIdentity(fCovChol, n);
    return true;
}

bool AkRandomValues::SetParamNormal(const std::vector<double>& means, double s, const AkSymMatrix& sigma) {
    const int n = static_cast<int>(means.size());
    if (n == 0 || n != sigma.GetNRows() || !(s > 0.0))
        return false;
    if (n == 1) {
        const double v = sigma.GetElem(0, 0);
        if (!(v > 0.0))
            return false;
        return SetParamNormal(means[0], s * v);
    }
    fKind = kNormal;
    fNVariates = n;
    fUnivariate = false;
    fStandard = false;
    fvMeans = means;
    fMean = means[0];
    fS = s;
    fSqrtS = std::sqrt(s);
    fCov = sigma;
    return Factor(sigma, fCovChol);
}

bool AkRandomValues::SetParamChi(double df) {
    if (!(df > 0.0))
        return false;
    fKind = kChiSquare;
    fNVariates = 1;
    fUnivariate = true;
    fStandard = false;
    fChiDf = df;
    return true;
}

bool AkRandomValues::SetParamWishart(int p, double m) {
    if (p <= 0 || !(m >= p))
        return false;
    fKind = kWishart;
    fNVariates = p;
    fUnivariate = false;
    fStandard = true;
    fWishartP = p;
    fWishartM = m;
    SetIdentity(fWishartScale, p);
    fmWishartChol.SetNRows(0, true);
    return true;
}

bool AkRandomValues::SetParamWishart(int p, double m, const AkSymMatrix& sigma) {
    if (p <= 0 || !(m >= p) || sigma.GetNRows() != p)
        return false;
    fKind = kWishart;
    fNVariates = p;
    fUnivariate = false;
    fStandard = false;
    fWishartP = p;
    fWishartM = m;
    fWishartScale = sigma;
    return Factor(sigma, fmWishartChol);
}

// ---------------------------------------------------------------------------------------
// Draws
// ---------------------------------------------------------------------------------------

double AkRandomValues::GetRandom() {
    if (!fUnivariate)
        return Missing();
    switch (fKind) {
    case kUniform:
        return RVUni(fLow, fHigh);
    case kNormal:
        return RVNor(fMean, fSqrtS);
    case kChiSquare:
        return RVChi(fChiDf);
    default:
        return Missing();
    }
}

bool AkRandomValues::GetRandom(std::vector<double>& out) {
    if (fUnivariate || (fKind != kUniform && fKind != kNormal))
        return false;
    const int n = fNVariates;
    out.resize(n);
    if (fKind == kUniform) {
        for (int i = 0; i < n; ++i)
            out[i] = RVUni(fvLows[i], fvHighs[i]);
        return true;
    }
    if (fStandard) {
        for (int i = 0; i < n; ++i)
            out[i] = RVSNor();
        return true;
    }
    fvZ.resize(n);
    for (int i = 0; i < n; ++i)
        fvZ[i] = RVSNor();
    if (!fCovChol.ComputeLV(fvZ, fvWork))
        return false;
    for (int i = 0; i < n; ++i)
        out[i] = fSqrtS * fvWork[i] + fvMeans[i];
    return true;
}

bool AkRandomValues::GetRandom(AkSymMatrix& out) {
    if (fKind != kWishart)
        return false;
    const int p = fWishartP;
    // Bartlett decomposition: T lower triangular with sqrt(chi-square(M - i)) on the diagonal
    // and standard normals below it, drawn row by row after the diagonal element.
    fT.SetNRows(p, true);
    for (int i = 0; i < p; ++i) {
        const double c = RVChi(fWishartM - i);
        if (AkMV::IsMissing(c) || c < 0.0)
            return false;
        fT.SetElem(i, i, std::sqrt(c));
        for (int j = 0; j < i; ++j)
            fT.SetElem(i, j, RVSNor());
    }
    if (fStandard) {
        out = fT;
        out.LTLLTrans();
        return true;
    }
    fTT = fT;
    fTT.LTLLTrans();
    return fTT.ComputeLSLTrans(fmWishartChol, out);
}

double AkRandomValues::RVUni(double a, double b) {
    if (!(a <= b))
        return Missing();
    return a + Uniform() * (b - a);
}

double AkRandomValues::RVNor(double mean, double sd) {
    if (sd == 0.0)
        return mean;
    if (sd > 0.0)
        return mean + sd * RVSNor();
    return Missing();
}

double AkRandomValues::RVSNor() {
    return kinderman::StandardNormal([this] { return Uniform(); });
}

double AkRandomValues::RVChi(double df) {
    if (!(df > 0.0))
        return Missing();
    return RVGam(df / 2.0, 0.5);
}

double AkRandomValues::RVExp(double rate) {
    if (!(rate > 0.0))
        return Missing();
    const double u = Uniform();
    if (!(u < 1.0))
        return Missing();
    return -std::log(1.0 - u) / rate;
}

double AkRandomValues::RVGam(double a, double rate) {
    if (!(a > 0.0) || !(rate > 0.0))
        return Missing();
    if (a == 1.0) {
        const double e = RVExp(1.0);
        return AkMV::IsMissing(e) ? e : e / rate;
    }
    if (a > 1.0) {
        for (;;) {
            const double e1 = -std::log(1.0 - Uniform());
            const double e2 = -std::log(1.0 - Uniform());
            if (e2 >= (a - 1.0) * (e1 - 1.0 - std::log(e1)))
                return a * e1 / rate;
        }
    }
    // Ahrens and Dieter's GS method.
    const double c = (a + kE) / kE;
    for (;;) {
        double u1;
        do {
            u1 = Uniform();
        } while (u1 == 0.0);
        const double w = c * u1;
        if (w <= 1.0) {
            double x;
            if (AkPower::Exponent(std::log(w) / a, x) != 0)
                x = 0.0;
            if (Uniform() <= std::exp(-x))
                return x / rate;
        } else {
            const double x = -std::log((c - w) / a);
            if (!(x > 0.0))
                continue;
            if (std::log(1.0 - Uniform()) <= (a - 1.0) * std::log(x))
                return x / rate;
        }
    }
}

double AkRandomValues::RVAuxF(double x) const {
    return kinderman::AuxF(x);
}

// ---------------------------------------------------------------------------------------
// Display
// ---------------------------------------------------------------------------------------

void AkRandomValues::Display() const {
    using namespace AkDisplay_820;
    static const char* const kKindNames[] = {"Uniform", "Normal", "Chi-square", "Wishart"};
    DisplayText(1, "AkRandomValues display start");
    DisplayS("Current seed", std::to_string(fSeed));
    DisplayD("Computational tolerance", fTol);
    DisplayText(1, fpURandom != nullptr ? "Standard uniform random number generator is defined"
                                       : "Standard uniform random number generator undefined");
    DisplayText(1, std::string("Distribution type: ") + kKindNames[fKind]);
    if (fUnivariate) {
        DisplayText(1, "Distribution is univariate");
    } else {
        DisplayText(1, "Distribution is multivariate");
        DisplayI("Number of variates", fNVariates);
    }
    DisplayText(1, fStandard ? "Distribution is standard" : "Distribution is not standard");
    if (fKind == kUniform && !fStandard) {
        if (fUnivariate) {
            DisplayD("Uniform low boundary", fLow);
            DisplayD("Uniform upper boundary", fHigh);
        } else {
            DisplayDV("Uniform low boundaries", fvLows, false);
            DisplayDV("Uniform upper boundaries", fvHighs, false);
        }
    } else if (fKind == kNormal && !fStandard) {
        if (fUnivariate)
            DisplayD("Normal mean", fMean);
        else
            DisplayDV("Normal means", fvMeans, false);
        DisplayD("Normal sigma squared", fS);
        DisplayD("Normal sigma", fSqrtS);
        if (!fUnivariate) {
            DisplayText(1, "Multivariate normal proportional covariance matrix:");
            fCov.Display();
            DisplayText(1, "Multivariate normal Cholesky factor:");
            fCovChol.Display();
        }
    } else if (fKind == kChiSquare) {
        DisplayD("Chi-square number of degrees of freedom", fChiDf);
    } else if (fKind == kWishart) {
        DisplayI("Wishart parameter P", fWishartP);
        DisplayD("Wishart parameter M", fWishartM);
        if (!fStandard) {
            DisplayText(1, "Wishart scale matrix:");
            fWishartScale.Display();
        }
    }
    if (fmWishartChol.GetNRows() > 0) {
        DisplayText(1, "Cholesky factor fmWishartChol:");
        fmWishartChol.Display();
    }
    DisplayText(1, "AkRandomValues display end");
}

} // namespace ReVero_820
