#ifndef LSQCORE_AKSATTERTHWAITE_H
#define LSQCORE_AKSATTERTHWAITE_H

#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <utility>
#include <vector>

namespace ReVero_820 {

// Satterthwaite's approximation of the denominator degrees of freedom of a linear combination
// of the fixed effects of a mixed model (optionally with the random effects of one subject):
// nu = v^2 / (g' H^-1 g), where v is the variance of the estimate, g its derivatives with
// respect to the covariance parameters theta (G parameters first, residual parameters after
// them) and H^-1 the inverse Hessian of the covariance parameters; nu never exceeds the
// residual degrees of freedom. Undefined results are the missing value.
//
// The object keeps references to the caller's matrices, which must outlive it unchanged. The
// per-row computations reuse work vectors of the object, so that scoring record after record
// allocates nothing once the vectors have their sizes; one object serves one thread.
class AkSatterthwaite {
public:
    using BlockList = std::vector<std::pair<AkSymBlockDiagMatrix*, int>>;

    AkSatterthwaite(const AkSymMatrix& hessianInverse, const AkSymMatrix& c11, const std::vector<double>& beta,
                    const std::vector<AkSymMatrix*>& d, double cap);

    // The mixed-model blocks. Each reference is stored only when none is stored yet (the first
    // call wins field by field); the number of G parameters is that of `b` in every call.
    void SetAdditionalInfo(const std::vector<double>& gamma, const AkSymBlockDiagMatrix& gInverse,
                           const AkRectMatrix& lambda, const AkSymBlockDiagMatrix& c22a, const BlockList& b,
                           const std::vector<std::vector<AkRectMatrix*>>& a,
                           const std::vector<std::vector<AkSymMatrix*>>& w);

    // Declares V linear in every covariance parameter, V = sum_k theta_k dV/dtheta_k (G linear
    // in its parameters, R = theta_last W^-1), at these values (one per theta). The derivatives
    // of a fixed row's variance v = x'C11x then satisfy sum_k theta_k g_k = v (with
    // a = V^-1 X C11 x, g_k = a'V_k a and a'Va = x'C11 X'V^-1X C11 x = v), so the last
    // parameter's follows from v and the others' rather than from its cross products X'R^-2X,
    // whose near-cancellation on near-collinear columns loses digits that the other terms keep.
    // An empty list, a list of another length or a last value that is not positive withdraws it.
    void SetLinearCovariance(const std::vector<double>& theta);

    // nu of the fixed row x (length p).
    double ComputeDF4XRow(const std::vector<double>& x) const;
    // nu of x' beta + z' gamma, z the random-effect row over all subjects and s the subject
    // whose part of z enters the variance; an empty z gives ComputeDF4XRow(x).
    double ComputeDF4XZRow(const std::vector<double>& x, const std::vector<double>& z, int s) const;
    // The same for x and z given as sparse vectors (ascending positions with their values); an
    // empty z value list gives the sparse ComputeDF4XRow. The variance takes every given
    // entry of z, whatever its subject.
    double ComputeDF4XRow(const std::vector<int>& index, const std::vector<double>& value) const;
    double ComputeDF4XZRow(const std::vector<int>& xIndex, const std::vector<double>& xValue,
                           const std::vector<int>& zIndex, const std::vector<double>& zValue) const;
    // nu of the joint test of the rows of L (each of length p): the rows are made orthogonal
    // through the eigen decomposition of L C11 L' and their values combined. A one-row L is
    // ComputeDF4XRow of that row. Missing when L does not fit C11 or the decomposition fails;
    // the residual df when the combined value is not above 1e-12 or exceeds it. Keeps the
    // eigen decomposition for the dump.
    double ComputeDF4FixedOverall(const AkRectMatrix& l);
    // nu of every row of L separately (the second argument is not read).
    void ComputeDF4FixedOverallNIndiv(const AkRectMatrix& l, const std::vector<double>& values,
                                      std::vector<double>& df) const;
    // g' H^-1 g of the fixed row x: 0 without estimates, missing when a product fails.
    double ComputegHinvg(const std::vector<double>& x) const;

    int GetNThetas() const { return fM; }
    int GetNGParams() const { return fMG; }
    double GetResidualDF() const { return fCap; }

    void Display() const;

private:
    // Subjects and the random-effect count per subject; false when there is no random part
    // (no random-effect estimates, or no subjects to divide them among).
    bool RandomLayout(int& nSub, int& q) const;
    double GHinvG(const std::vector<double>& g) const;
    // Adds to g[j], for each G-side component j, the quadratic form of its block with the
    // slice of G^-1 e at that block's offset. f and fj are scratch. False when G^-1 e cannot
    // be formed or a block's slice lies outside it.
    bool AddGComponentTerms(const std::vector<double>& e, std::vector<double>& f, std::vector<double>& fj,
                            std::vector<double>& g) const;
    // The mixed-row computation; s < 0 takes every entry of z into the variance.
    double XZRow(const std::vector<double>& x, bool xEmpty, const std::vector<double>& z, int s) const;
    // Spreads a sparse vector over n positions; false for a position outside them or lists of
    // unequal length.
    static bool Spread(const std::vector<int>& index, const std::vector<double>& value, int n,
                       std::vector<double>& dense);

    const AkSymMatrix& fHInv;
    const AkSymMatrix& fC11;
    const std::vector<double>& fBeta;
    const std::vector<AkSymMatrix*>& fD;
    double fCap;
    int fM;
    int fMG;
    int fMR;
    bool fbInfoSet;
    const std::vector<double>* fpGamma;
    const AkSymBlockDiagMatrix* fpGInverse;
    const AkRectMatrix* fpLambda;
    const AkSymBlockDiagMatrix* fpC22a;
    const BlockList* fpB;
    const std::vector<std::vector<AkRectMatrix*>>* fpA;
    const std::vector<std::vector<AkSymMatrix*>>* fpW;
    // The covariance parameters' values when V is linear in them (SetLinearCovariance), else empty.
    std::vector<double> fvLinearTheta;
    // Work vectors of the per-row computations (see the class comment).
    mutable std::vector<double> fvT, fvLz, fvClz, fvWx, fvWz, fvZc, fvCz, fvG, fvE, fvF, fvFj, fvA, fvU, fvX, fvZ;
    // The eigen decomposition of the last joint test: values descending, unit vectors as rows.
    std::vector<double> fvEigenValues;
    AkRectMatrix fEigenVectors;
};

} // namespace ReVero_820

#endif
