#ifndef LSQCORE_AKMETDATAIMPL_H
#define LSQCORE_AKMETDATAIMPL_H

#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkModelTests.h"
#include "lsqcore/AkRegSettings.h"
#include "lsqcore/AkSatterthwaite.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkConst.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace ReVero_820 {

// The working data shared by the type I and type III effect tests of one model: the model's
// effects (the intercept inserted first by the set-up when it is used), the parameter ranges of
// the effects, the estimates, the unswept cross-product matrix X'WX of the n parameters of one
// linear predictor with its reference diagonal, the general estimable functions H and the model
// tests. The type I tests sweep the cross-product matrix in place; the type III tests only read
// it, so they must run first when both are wanted.
//
// The settings, the two parameter vectors, the covariance matrix, the redundancy sets and the
// Satterthwaite object are the caller's and must outlive the data. The members are the tests'
// working state and are read and written by them directly.
class AkMETDataImpl {
public:
    // n is p for the single-predictor distributions, p + 2 - c for the ordinal multinomial (its
    // thresholds count as one intercept parameter) and p / (c - 1) for the nominal multinomial;
    // c = max(2, categories). A negative df stands for the settings' residual df.
    AkMETDataImpl(const AkRegSettings& settings, const std::vector<AkModelEffect>& effects,
                  const std::vector<double>& estimates, const std::vector<int>& firstParameter,
                  const std::vector<int>& parameterCount, AkConst::DistType distribution, int categories,
                  double df);
    AkMETDataImpl(const AkMETDataImpl&) = delete;
    AkMETDataImpl& operator=(const AkMETDataImpl&) = delete;
    ~AkMETDataImpl();

    // Keeps the unswept cross-product matrix (its first n rows and columns when it has n + 1),
    // finds the non-redundant parameters by sweeping (or takes `given`, the set on which sscp is
    // already swept, and brings the matrix back to unswept form) and extracts H. Error 303 for a
    // null sscp.
    AkCommon_820::AkStatus SetupForLMatrix(const AkSymMatrix* sscp, const AkBitSet* given);
    // The set-up above (with set2 for the multinomial distributions, set1 otherwise) followed by
    // the model tests over the covariance matrix. Error 303 for a null covariance or sscp.
    AkCommon_820::AkStatus SetModelTesting(const AkSymMatrix* covariance, const AkSymMatrix* sscp,
                                           const AkBitSet* set1, const AkBitSet* set2,
                                           AkSatterthwaite* satterthwaite);
    // The centering and scaling of the transformed parameters (every parameter after the
    // intercept), used by the type III tests when the settings ask for transformed effects.
    void SetScaleValus(const std::vector<double>& centering, const std::vector<double>& scaling);
    // The scale matrix A and the shift matrix B that take the type III cross-product matrix,
    // swept on `swept`, back to the original scale: M becomes A M A' + B.
    void ComputeTypeIIIScaleMatrices(const AkBitSet& swept);

    // The widening of an L built on the n parameters of one predictor to the p estimates:
    // ordinal multinomial, c - 2 leading zero columns (the intercept lands on the last
    // threshold); nominal multinomial, c - 1 diagonal blocks. Other distributions: unchanged.
    void ExpandLMatrix(AkRectMatrix& l) const;
    // The estimate index of a parameter of one predictor in the widened L (block `block` of the
    // nominal multinomial).
    int ExpandedParameter(int parameter, int block) const;
    // The number of diagonal blocks of the widened L.
    int NBlocks() const;

    std::vector<AkModelEffect> fvEffects;
    const std::vector<int>* fpFirstParameter;
    const std::vector<int>* fpParameterCount;
    std::vector<double> fvEstimates;
    const AkRegSettings* fpSettings;
    double fTolerance;
    bool fbInterceptUsed;
    std::unique_ptr<AkRectMatrix> fpHMatrix;
    std::unique_ptr<AkSymMatrix> fpSSCPMatrix;
    std::vector<double> fvOrigDiagonal;
    const AkSymMatrix* fpCovariance;
    std::unique_ptr<AkModelTests> fpModelTests;
    std::unique_ptr<AkRectMatrix> fpLMatrix;
    AkConst::DistType fDistribution;
    int fP;
    int fN;
    int fC;
    AkBitSet fCumulativeSet;
    AkBitSet fNonRedundantSet;
    AkCommon_820::AkStatus fStatus;
    std::unique_ptr<AkRectMatrix> fpTransformedL;
    double fDF;
    AkSatterthwaite* fpSatterthwaite;
    std::vector<double> fvCentering;
    std::vector<double> fvScaling;
    std::unique_ptr<AkRectMatrix> fpScaleA;
    std::unique_ptr<AkSymMatrix> fpShiftB;
};

} // namespace ReVero_820

#endif
