/*
 * Prepares the matrices and index mappings for testing model effects through L matrices. The
 * constructor derives how many parameters the linear predictor has; SetModelTesting then runs
 * SetupForLMatrix on the cross-product matrix and, if that succeeds, creates the model tests. The
 * work is done in predictor parameters, and ExpandedParameter and ExpandLMatrix translate these to
 * positions in the full estimate vector of multinomial models. An error in fStatus sticks: later
 * setup steps skip their work and return it.
 */
#include "lsqcore/AkMETDataImpl.h"

#include "lsqcore/AkLsqStatus.h"

#include <algorithm>

namespace ReVero_820 {

using AkCommon_820::AkStatus;

// settings, firstParameter and parameterCount are kept as pointers, so they must outlive this
// object. The category count is raised to at least 2, which keeps the division by fC - 1 valid.
AkMETDataImpl::AkMETDataImpl(const AkRegSettings& settings, const std::vector<AkModelEffect>& effects,
                             const std::vector<double>& estimates, const std::vector<int>& firstParameter,
                             const std::vector<int>& parameterCount, AkConst::DistType distribution, int categories,
                             double df)
    : fvEffects(effects),
      fpFirstParameter(&firstParameter),
      fpParameterCount(&parameterCount),
      fvEstimates(estimates),
      fpSettings(&settings),
      fTolerance(kDefaultSingularityTolerance),
      fbInterceptUsed(settings.GetInterceptUse()),
      fpCovariance(nullptr),
      fDistribution(distribution),
      fP(static_cast<int>(estimates.size())),
      fN(0),
      fC(std::max(2, categories)),
      fDF(df),
      fpSatterthwaite(nullptr) {
    // fN counts predictor parameters, not estimates. Ordinal: 6 estimates with 4 categories give 6
    // + 2 - 4 = 4, as the three thresholds count as one. Nominal: 8 estimates with 3 categories
    // give 8 / 2 = 4 per block.
    if (distribution == AkConst::DIST_ORDINAL_MULTINOMIAL)
        fN = fP + 2 - fC;
    else if (distribution == AkConst::DIST_NOMINAL_MULTINOMIAL)
        fN = fP / (fC - 1);
    else
        fN = fP;
    if (fN < 0) fN = 0;
    fCumulativeSet = AkBitSet(fN);
    fNonRedundantSet = AkBitSet(fN);
}

AkMETDataImpl::~AkMETDataImpl() = default;

AkStatus AkMETDataImpl::SetupForLMatrix(const AkSymMatrix* sscp, const AkBitSet* given) {
    if (sscp == nullptr && !fStatus.IsError()) fStatus = AkStatus(AkLsqStatus::kBadRequest, false);
    if (!fStatus.IsError()) {
        const int n = fN;
        AkSymMatrix m;
        // One extra trailing row is tolerated and cut off; other sizes fail the check below.
        if (sscp->GetNRows() == n + 1)
            sscp->ExtractFirstNRows(m);
        else
            m = *sscp;
        if (m.GetNRows() != n) {
            // The cross-product matrix must hold the n parameters of the predictor.
            fStatus = AkStatus(AkLsqStatus::kBadRequest, false);
        } else {
            // The copy is stored before m is swept, so the sweeps of m do not reach fpSSCPMatrix.
            // The diagonal is read beforehand too, because the sweeps take it as their reference.
            fpSSCPMatrix = std::make_unique<AkSymMatrix>(m);
            m.GetDiagonal(fvOrigDiagonal);

            if (given == nullptr) {
                fNonRedundantSet = AkBitSet(n);
                for (int j = 0; j < n; ++j)
                    m.Sweep(j, kDefaultSingularityTolerance, fvOrigDiagonal, fNonRedundantSet, true);
            } else {
                // One flag per parameter, whatever the size of the given set.
                fNonRedundantSet = AkBitSet(n);
                for (int j = 0; j < n; ++j) fNonRedundantSet.Set(j, given->IsIn(j));
            }

            const int rank = fNonRedundantSet.InRange(0, n - 1) > 0 ? fNonRedundantSet.InRange(0, n - 1) : 0;
            fpHMatrix = std::make_unique<AkRectMatrix>(n, rank, true);
            AkBitSet scratch(n);
            int col = 0;
            if (n > 0 && rank > 0) m.ExtractH(0, n - 1, fNonRedundantSet, *fpHMatrix, col, scratch, n);

            if (col > 0) {
                if (given != nullptr) {
                    // The given matrix is swept on exactly the given parameters: sweeping them
                    // out again (the sweep is its own inverse) restores the unswept X'WX, whose
                    // diagonal is the reference of the later sweeps.
                    fCumulativeSet = fNonRedundantSet;
                    std::vector<double> none(static_cast<std::size_t>(n), 0.0);
                    for (int j = n - 1; j >= 0; --j)
                        if (fCumulativeSet.IsIn(j))
                            fpSSCPMatrix->Sweep(j, kDefaultSingularityTolerance, none, fCumulativeSet, true);
                    fCumulativeSet = AkBitSet(n);
                    fpSSCPMatrix->GetDiagonal(fvOrigDiagonal);
                }
                if (fbInterceptUsed) {
                    AkModelEffect intercept = fvEffects.empty() ? AkModelEffect() : fvEffects.front();
                    intercept.Reset();
                    fvEffects.insert(fvEffects.begin(), intercept);
                }
            }
        }
    }
    fpLMatrix = std::make_unique<AkRectMatrix>();
    return fStatus;
}

AkStatus AkMETDataImpl::SetModelTesting(const AkSymMatrix* covariance, const AkSymMatrix* sscp, const AkBitSet* set1,
                                        const AkBitSet* set2, AkSatterthwaite* satterthwaite) {
    fpSatterthwaite = satterthwaite;
    if ((covariance == nullptr || sscp == nullptr) && !fStatus.IsError())
        fStatus = AkStatus(AkLsqStatus::kBadRequest, false);
    fpCovariance = covariance;
    const bool multinomial =
        fDistribution == AkConst::DIST_ORDINAL_MULTINOMIAL || fDistribution == AkConst::DIST_NOMINAL_MULTINOMIAL;
    // set2 is read by predictor parameter, while set1 goes with the full estimate vector. The two
    // lengths can differ for multinomial models, so the setup gets set2 there.
    fStatus = SetupForLMatrix(sscp, multinomial ? set2 : set1);
    if (!fStatus.IsError()) {
        // A negative df gives way to the one in the settings; zero is kept.
        if (fDF < 0.0) fDF = fpSettings->GetDF();
        const AkBitSet& redundancy = set1 != nullptr ? *set1 : fCumulativeSet;
        fpModelTests = std::make_unique<AkModelTests>(fvEstimates, redundancy, *covariance, fDF, nullptr);
        fpModelTests->SetTestType(fpSettings->GetTestType());
    }
    return fStatus;
}

// Must run before ComputeTypeIIIScaleMatrices, which takes its matrix size from the number of
// centering values.
void AkMETDataImpl::SetScaleValus(const std::vector<double>& centering, const std::vector<double>& scaling) {
    fvCentering = centering;
    fvScaling = scaling;
}

void AkMETDataImpl::ComputeTypeIIIScaleMatrices(const AkBitSet& swept) {
    const int q = static_cast<int>(fvCentering.size());
    const int size = fbInterceptUsed ? q + 1 : q;
    if (!fpScaleA) fpScaleA = std::make_unique<AkRectMatrix>();
    if (!fpShiftB) fpShiftB = std::make_unique<AkSymMatrix>();
    fpScaleA->SetNRowsCols(size, size, true);
    fpShiftB->SetNRows(size, true);
    // A scaling value is read only where one was given.
    auto scale = [&](int k) { return k < static_cast<int>(fvScaling.size()) ? fvScaling[k] : 1.0; };
    // With an intercept, covariate i - 1 sits at index i. Centering 10 and scaling 2 give -5 at
    // (0, i) and 0.5 at (i, i) if i is swept; otherwise they give 2 on the diagonal of fpScaleA
    // and 10 in column 0 of fpShiftB.
    if (fbInterceptUsed) {
        fpScaleA->SetElem(0, 0, 1.0);
        for (int i = 1; i <= q; ++i) {
            const double s = scale(i - 1);
            const double c = fvCentering[static_cast<std::size_t>(i - 1)];
            if (swept.IsIn(i)) {
                fpScaleA->SetElem(0, i, -c / s);
                fpScaleA->SetElem(i, i, 1.0 / s);
            } else {
                fpScaleA->SetElem(i, i, s);
                fpShiftB->SetElem(i, 0, c);
            }
        }
    } else {
        for (int i = 0; i < q; ++i) {
            const double s = scale(i);
            if (swept.IsIn(i)) {
                fpScaleA->SetElem(i, i, 1.0 / s);
            } else {
                fpScaleA->SetElem(i, i, s);
                fpShiftB->SetElem(i, 0, fvCentering[static_cast<std::size_t>(i)]);
            }
        }
    }
}

int AkMETDataImpl::NBlocks() const { return fDistribution == AkConst::DIST_NOMINAL_MULTINOMIAL ? fC - 1 : 1; }

// With 4 ordinal categories, predictor parameter 0 maps to 2 and parameter 1 to 3. With a nominal
// fN of 4, parameter 2 of block 1 maps to 1 * 4 + 2 = 6.
int AkMETDataImpl::ExpandedParameter(int parameter, int block) const {
    if (fDistribution == AkConst::DIST_ORDINAL_MULTINOMIAL) return parameter + fC - 2;
    if (fDistribution == AkConst::DIST_NOMINAL_MULTINOMIAL) return block * fN + parameter;
    return parameter;
}

// Applies to whole columns the mapping that ExpandedParameter gives for one index, so the two must
// change together. Two ordinal categories need no shift, and l also stays as it is when the
// widening reports failure.
void AkMETDataImpl::ExpandLMatrix(AkRectMatrix& l) const {
    if (fDistribution == AkConst::DIST_ORDINAL_MULTINOMIAL) {
        AkRectMatrix wide;
        if (fC - 2 > 0 && l.ShiftColumns(fC - 2, wide)) l = wide;
    } else if (fDistribution == AkConst::DIST_NOMINAL_MULTINOMIAL) {
        AkRectMatrix wide;
        if (l.CreateBlockDiagonal(fC - 1, wide)) l = wide;
    }
}

} // namespace ReVero_820
