#ifndef STATBASE_AKRANDOMVALUES_H
#define STATBASE_AKRANDOMVALUES_H

#include "statbase/matrix/AkSymMatrix.h"

#include <cstdint>
#include <vector>

namespace ReVero_820 {

class AkURandom;

// One configurable source of uniform, normal and chi-square values, multivariate uniform and
// normal vectors and Wishart matrices, drawing from an AkURandom (by default an owned
// portable twister seeded 34567). A configuration rejected by its argument checks leaves the
// previous one in place; one whose Cholesky factorization fails keeps the new settings and
// answers false. Not copyable; not thread-safe.
class AkRandomValues {
public:
    enum Kind { kUniform = 0, kNormal = 1, kChiSquare = 2, kWishart = 3 };

    AkRandomValues();
    ~AkRandomValues();
    AkRandomValues(const AkRandomValues&) = delete;
    AkRandomValues& operator=(const AkRandomValues&) = delete;

    // Installs a new owned AkURandom(seed, portable, twister); a source attached by the
    // caller is left to the caller.
    void SetSeed(unsigned long seed);
    // Accepted when t > 0.
    bool SetTolerance(double t);
    // Draws from the caller's source from now on (not owned), deleting an owned source. A
    // null pointer changes nothing and answers false.
    bool SetURNGPtr(AkURandom* source);

    bool SetParamUniform();
    bool SetParamUniform(double low, double high);
    bool SetParamUniform(int n);
    bool SetParamUniform(const std::vector<double>& lows, const std::vector<double>& highs);
    bool SetParamNormal();
    // s is the variance.
    bool SetParamNormal(double mean, double s);
    bool SetParamNormal(int n);
    // The covariance of the vector is s * sigma. With one variate the distribution is the
    // univariate normal with mean means[0] and variance s * sigma(0, 0) (refused unless
    // sigma(0, 0) > 0).
    bool SetParamNormal(const std::vector<double>& means, double s, const AkSymMatrix& sigma);
    bool SetParamChi(double df);
    bool SetParamWishart(int p, double m);
    bool SetParamWishart(int p, double m, const AkSymMatrix& sigma);

    // Univariate settings only; otherwise the missing value.
    double GetRandom();
    // Multivariate uniform or normal settings only.
    bool GetRandom(std::vector<double>& out);
    // Wishart settings only: out becomes a draw of order P.
    bool GetRandom(AkSymMatrix& out);

    // Single draws; the missing value for invalid parameters.
    double RVUni(double a, double b);
    double RVNor(double mean, double sd);
    double RVSNor();
    double RVChi(double df);
    double RVExp(double rate);
    double RVGam(double shape, double rate);
    // The auxiliary function of the normal method.
    double RVAuxF(double x) const;

    void Display() const;

    int GetKind() const { return fKind; }
    int GetNVariates() const { return fNVariates; }
    bool IsUnivariate() const { return fUnivariate; }
    bool IsStandard() const { return fStandard; }
    uint64_t GetSeed() const { return fSeed; }
    double GetTolerance() const { return fTol; }
    AkURandom* GetURNGPtr() const { return fpURandom; }

private:
    double Uniform();
    // Factors sigma into the given factor at the tolerance; true when the factorization
    // succeeded with fewer redundant rows than the order.
    bool Factor(const AkSymMatrix& sigma, AkSymMatrix& factor) const;

    uint64_t fSeed = 34567;
    double fTol = 1e-12;
    AkURandom* fpURandom = nullptr;
    bool fOwned = true;

    int fKind = kUniform;
    int fNVariates = 0;
    bool fUnivariate = true;
    bool fStandard = true;

    double fLow = 0.0;
    double fHigh = 1.0;
    std::vector<double> fvLows;
    std::vector<double> fvHighs;
    double fMean = 0.0;
    std::vector<double> fvMeans;
    double fS = 1.0;
    double fSqrtS = 1.0;
    AkSymMatrix fCov;
    AkSymMatrix fCovChol;

    double fChiDf = 1.0;
    int fWishartP = 0;
    double fWishartM = 0.0;
    AkSymMatrix fWishartScale;
    AkSymMatrix fmWishartChol;

    // Scratch of the vector and matrix draws.
    std::vector<double> fvZ;
    std::vector<double> fvWork;
    AkSymMatrix fT;
    AkSymMatrix fTT;
};

} // namespace ReVero_820

#endif
