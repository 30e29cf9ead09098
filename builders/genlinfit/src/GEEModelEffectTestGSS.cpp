#include "genlinfit/GEEModelEffectTestGSS.h"

#include "genlinfit/GEELLGradHessian.h"
#include "genlinfit/GEEStatFactory.h"
#include "genlinfit/GZLSeqQuad.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"

#include <algorithm>

extern "C" {
bool bDisplay_ModelEffectTest_LR = false;
}

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkDistFun;
using ReVero_820::AkModelTestStats;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;

namespace {

// Pivots and diagonal floors of the generalized inverses, relative to the reference diagonal.
constexpr double kInverseTolerance = 1e-12;
constexpr double kTwoToMinus52 = 2.220446049250313e-16;

void DisplayVector(const char* label, const std::vector<double>& v) {
    AkDisplay_820::DisplayDA(label, v.data(), static_cast<int>(v.size()), true);
}

} // namespace

GEEModelEffectTestGSS::GEEModelEffectTestGSS(const GZLSettings& settings, GEEOptimizer& optimizer)
    : fSettings(settings),
      fScale(optimizer.GetScale()),
      fOptimizer(&optimizer),
      fDistParam(optimizer.GetDistParam()) {}

GEEModelEffectTestGSS::~GEEModelEffectTestGSS() = default;

AkStatus GEEModelEffectTestGSS::DoModelEffectTestGSS(const AkModelTestStats* tests, bool typeI) {
    namespace D = AkDisplay_820;
    const bool display = bDisplay_ModelEffectTest_LR;
    // Read before the loop because both the constraint expansion and the degrees of freedom of
    // each effect depend on this set.
    fNonAliased = fOptimizer->GetRedundancyInfo(true);
    // One evaluator serves every refit of the run.
    GEELLGradHessian evaluator(fOptimizer);

    const int n = tests != nullptr ? tests->GetNTests() : 0;
    const std::size_t count = static_cast<std::size_t>(std::max(n, 0));
    fStoppingCrits.assign(count, GZLConst_800::STOP_NONE);
    // Each effect starts as failed with missing statistics, so one that the loop skips, such as
    // index 0 of an ordinal model, keeps this error and counts as failed in the check at the end.
    fStatusEff.assign(count, GZLStatus::Error(GZLStatus::kLRStatisticProblem));
    fScoreStats.assign(count, std::vector<double>(3, AkMV::Missing()));
    if (display)
        D::DisplayI("nEff", n);

    const bool ordinal = fSettings.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL;
    // Stands in for an absent L so that the quad can still be built and displayed; the effect is
    // then recorded as having no L matrix.
    const AkRectMatrix noL;
    AkSymMatrix middle;
    for (int k = 0; k < n; ++k) {
        // The thresholds of an ordinal model are not an effect to test.
        if (ordinal && k == 0)
            continue;
        const std::size_t e = static_cast<std::size_t>(k);
        const AkRectMatrix* l = tests->GetLMatrix(k);
        const int m = l != nullptr ? l->GetNRows() : 0;
        const int p = l != nullptr ? l->GetNCols() : 0;
        GZLSeqQuad quad(fSettings, p, m, l != nullptr ? *l : noL, std::vector<double>(static_cast<std::size_t>(m), 0.0),
                        &evaluator);
        if (typeI)
            quad.ChangeProgressListener(fSettings.GetIterProgressListenerTypeI());
        quad.ReportMarker();
        if (display) {
            D::DisplayI("iEff", k);
            D::DisplayText(1L, "L matrix for this effect");
            (l != nullptr ? *l : noL).Display();
            quad.Display();
        }
        if (l == nullptr || m == 0 || p == 0) {
            fStatusEff[e] = GZLStatus::Error(GZLStatus::kLMatrixNotExist);
            continue;
        }

        AkStatus status = quad.GetStatus();
        if (!status.IsError()) {
            const int added = quad.ExpandConstraints(fNonAliased, true);
            if (display) {
                D::DisplayI("nNewConstr", added);
                D::DisplayText(1L, "Seq.Quad after ExpandConstraints:");
                quad.Display();
            }
            if (added < 0)
                status = GZLStatus::Error(GZLStatus::kPostEstimation);
        }
        if (!status.IsError())
            status = quad.ComputeInitial();
        if (!status.IsError())
            status = quad.Estimate();
        // Stored before the score step, so a warning from the refit survives. Below, only an error
        // from the score step replaces it.
        fStatusEff[e] = status;
        if (display) {
            DisplayVector("Initial beta", quad.GetBetaInit());
            DisplayVector("Final beta", quad.GetBeta());
        }
        if (status.IsError()) {
            fStoppingCrits[e] = GZLConst_800::STOP_NONE;
            continue;
        }
        fStoppingCrits[e] = quad.GetStoppingCrit();

        // The evaluator's working correlation changes with each evaluation, so the covariance has
        // to be computed before the next effect is refitted.
        AkStatus scoreStatus = ComputePartCovMatrix(&quad, evaluator.GetWorkCorrelation(), middle);
        if (!scoreStatus.IsError())
            scoreStatus = ComputeScoreStats(l, middle, &quad, k);
        if (scoreStatus.IsError())
            fStatusEff[e] = scoreStatus;
    }

    if (n > 0) {
        // The run as a whole fails only if no effect succeeded and at least one failed for a
        // reason other than a missing L. Two effects that both lack L leave fStatus alone; one
        // lacking L and one with a failed refit set kNoValidLRTests.
        const bool allFailed =
            std::all_of(fStatusEff.begin(), fStatusEff.end(), [](const AkStatus& s) { return s.IsError(); });
        const bool allWithoutL = std::all_of(fStatusEff.begin(), fStatusEff.end(), [](const AkStatus& s) {
            return s.GetErrorCode() == GZLStatus::kLMatrixNotExist;
        });
        if (allFailed && !allWithoutL)
            fStatus = GZLStatus::Error(GZLStatus::kNoValidLRTests);
    }
    return fStatus;
}

// On an error, middle keeps its previous content, and the caller must not go on to the score
// statistic with it.
AkStatus GEEModelEffectTestGSS::ComputePartCovMatrix(const GZLSeqQuad* quad, const AkSymMatrix& workCorrelation,
                                                     AkSymMatrix& middle) {
    GEEPostStatFactory post(fOptimizer->GetGEEDesignMatrix());
    if (fSettings.GetDistType() == AkConst::DIST_NEGATIVE_BINOMIAL)
        post.SetParam(fDistParam);
    const AkStatus status = post.Compute(quad->GetBeta(), workCorrelation, fScale);
    if (!status.IsError())
        middle = post.GetPartRobCovMatrix();
    return status;
}

AkStatus GEEModelEffectTestGSS::ComputeScoreStats(const AkRectMatrix* l, const AkSymMatrix& middle,
                                                  const GZLSeqQuad* quad, int effect) {
    const AkStatus internal = GZLStatus::Error(GZLStatus::kInternalError);
    const std::vector<double>& u = quad->GetGradient();
    // The evaluator delivers the Hessian negated, so the sign is changed back to get the
    // information. This is done on a copy, which leaves the quad's own matrix as it was.
    AkSymMatrix information = quad->GetHessian();
    information.ChangeSign();
    const int p = information.GetNRows();
    const int m = l->GetNRows();
    // L must be m x p, and both the middle matrix and the gradient must have order p, or the
    // products below would not conform.
    if (l->GetNCols() != p || middle.GetNRows() != p || static_cast<int>(u.size()) != p)
        return internal;

    AkSymMatrix infoInverse;
    AkBitSet kept;
    AkStatus status = ComputeInverse(information, infoInverse, kept);
    if (status.IsError())
        return status;
    // The robust covariance of I^-1 U, and of its image under L.
    AkSymMatrix sandwich(p, true);
    if (!infoInverse.ComputeGMG(middle.AsVectorConst(), sandwich))
        return internal;
    AkSymMatrix c(m, true);
    // C = L S L' has one row per row of L, so a test with a single constraint reduces to a 1 x 1
    // matrix.
    if (!sandwich.ComputeRSRTrans(*l, c))
        return internal;
    AkSymMatrix cInverse;
    AkBitSet keptC;
    status = ComputeInverse(c, cInverse, keptC);
    if (status.IsError())
        return status;
    AkRectMatrix lInfoInverse(m, p, true);
    std::vector<double> lu;
    // The order matters: L I^-1 has to be filled before it is multiplied by the gradient to give
    // lu.
    if (!infoInverse.ComputeRS(*l, lInfoInverse) || !lInfoInverse.ComputeRV(u, lu))
        return internal;

    std::vector<double>& stats = fScoreStats[static_cast<std::size_t>(effect)];
    // With a single constraint this is lu squared over C: lu = 3 and C = 4.5 give 9 / 4.5 = 2.
    const double t = cInverse.ComputeVSV(lu);
    stats[0] = t;
    int first = 0;
    int count = 0;
    const bool ordinal = fSettings.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL;
    // Only the range is read: the ordinal form answers false even when it fills it, and an
    // index without effect leaves the empty range.
    if (ordinal)
        fOptimizer->GetParamsForEffectOrdinal(effect, first, count);
    else
        fOptimizer->GetParamsForEffect(effect, first, count);
    // The degrees of freedom count the effect's parameters that are in fNonAliased, not the rank
    // found for C. An effect with three parameters of which one is aliased has df = 2. With df = 0
    // the statistic and df are stored, but the significance stays missing.
    const int df = fNonAliased.InRangeS(first, count);
    stats[1] = static_cast<double>(df);
    // The upper tail directly: 1 - CDF would lose the digits of a small significance.
    if (df > 0 && !AkMV::IsMissing(t)) {
        const double sig = AkDistFun::SigChi(t, static_cast<double>(df));
        if (!AkMV::IsMissing(sig))
            stats[2] = sig;
    }
    return status;
}

// Builds a generalized inverse by Cholesky steps, judging each pivot against a reference diagonal
// and reporting the kept rows in nonRedundant. Callers should use the inverse only if the status
// is not an error.
AkStatus GEEModelEffectTestGSS::ComputeInverse(const AkSymMatrix& a, AkSymMatrix& inverse, AkBitSet& nonRedundant) {
    const int r = a.GetNRows();
    std::vector<double> reference;
    if (r >= 2)
        a.GetNCheckDiagonal(reference, kInverseTolerance, 0.0);
    else
        a.GetDiagonal(reference);
    nonRedundant = AkBitSet(r);
    inverse.SetNRows(r, true);
    const int rank = a.CholInverse(reference, kInverseTolerance, inverse, nonRedundant);
    // The returned rank and the number of kept rows describe the same thing, so a difference means
    // that the factorization cannot be relied on.
    if (rank != nonRedundant.InSet())
        return GZLStatus::Error(GZLStatus::kInternalError);
    // The cutoff for off-diagonal rounding noise grows with the order: r = 4 gives about 8.9e-16.
    inverse.ZeroOutNonDiag(r * kTwoToMinus52);
    return AkStatus();
}

void GEEModelEffectTestGSS::Display() const {
    namespace D = AkDisplay_820;
    D::DisplayText(1L, "GEEModelEffectTestGSS display start");
    for (std::size_t k = 0; k < fScoreStats.size(); ++k) {
        D::DisplayI("Results for the model effect with index", static_cast<int>(k));
        // A slot that was not computed still holds the missing value set at the start of the run.
        DisplayVector("Statistic, df, significance", fScoreStats[k]);
    }
    D::DisplayText(1L, "GEEModelEffectTestGSS display end");
}

} // namespace GZLM_NAMESPACE_800
