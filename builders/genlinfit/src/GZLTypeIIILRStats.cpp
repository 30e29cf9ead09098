/*
 * Tests each effect of a fitted generalized linear model by a likelihood ratio: the model is
 * fitted again under the constraint that the effect's L matrix times the parameters is zero, and
 * twice the loss in log-likelihood is the statistic. The constructor takes the unconstrained side
 * from the optimizer and sizes the result tables by the number of Wald tests, whose L matrices
 * DoTypeIIILRTests borrows. That method then runs one GZLSeqQuad fit per test and fills a row, a
 * status and a stopping criterion at the same index. In the F form the statistic is also divided
 * by the fitted scale and an F test is added.
 */
#include "genlinfit/GZLTypeIIILRStats.h"

#include "GZLLRTestCommon.h"
#include "genlinfit/GZLLLGradHessian.h"
#include "genlinfit/GZLSeqQuad.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// While set, every constrained fit is displayed after it is attempted, and the whole table once
// the run ends.
bool bDisplay_TypeIIILR = false;

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkDistFun;
using ReVero_820::AkRectMatrix;

namespace {
// Columns of a row: 0 chi-square statistic, 1 its degrees of freedom, 2 its significance, 3 F, 4
// the denominator degrees of freedom, 5 the significance of F, 6 the deviance of the constrained
// fit. Columns 3 to 6 are filled in the F form alone.
constexpr int kRowLength = 7;
} // namespace

GZLTypeIIILRStats::GZLTypeIIILRStats(const GZLSettings& settings, GZLOptimizerForGZLM* optimizer,
                                     const GZLInference* inference)
    : fSettings(settings),
      fpOptimizer(optimizer),
      fpWaldTests(inference != nullptr ? inference->GetTypeIIITestStats() : nullptr),
      fLogLikeUnconstrained(AkMV::Missing()),
      fDF2(AkMV::Missing()) {
    fLogLikeUnconstrained = UnconstrainedLogLikelihood();
    fDF2 = ComputeDF2ForF();
    const int nTests = fpWaldTests != nullptr ? fpWaldTests->GetNTests() : 0;
    // Every cell starts missing and every status starts as an error, so a test that is not run can
    // never pass for a result.
    fvStats.assign(static_cast<std::size_t>(nTests), std::vector<double>(kRowLength, AkMV::Missing()));
    fvStoppingCrits.assign(static_cast<std::size_t>(nTests), GZLConst_800::STOP_NONE);
    fvStatusEff.assign(static_cast<std::size_t>(nTests), GZLStatus::Error(GZLStatus::kLRStatisticProblem));
}

bool GZLTypeIIILRStats::IsFForm() const { return GZLLRTestCommon::IsFForm(fSettings); }

double GZLTypeIIILRStats::UnconstrainedLogLikelihood() const {
    if (fpOptimizer == nullptr)
        return AkMV::Missing();
    // The constrained fits of the F form run at the estimation's scale (1), not at the scale
    // set afterwards from the deviance or the Pearson chi-square; the fitted model is compared
    // there too.
    if (IsFForm())
        return GZLLRTestCommon::KernelLogLikelihoodAt(*fpOptimizer, fpOptimizer->GetInitPhi());
    // Outside the F form the kernel value is used as the fit left it, at the fitted scale.
    return fpOptimizer->GetKernelLikelihoodValue();
}

double GZLTypeIIILRStats::ComputeDF2ForF() const {
    if (fpOptimizer == nullptr)
        return AkMV::Missing();
    // The parameters are counted by the members of the non-redundant set, not by the columns of
    // the design matrix.
    return GZLLRTestCommon::ComputeDF2(fSettings, fpOptimizer->GetDM(), fpOptimizer->GetRedundancyInfo(true).InSet());
}

// The constant that separates the full log-likelihood from its kernel, found by subtraction on the
// fitted model: a full value of -120 with a kernel of -100 gives -20. Both values must be taken at
// the same scale, hence the paired choice by form.
double GZLTypeIIILRStats::ComputePartFullLoglikelihood() const {
    if (fpOptimizer == nullptr)
        return AkMV::Missing();
    const double full = IsFForm() ? fpOptimizer->GetFullLikelihoodScaleFixed() : fpOptimizer->GetFullLikelihoodValue();
    const double kernel =
        IsFForm() ? fpOptimizer->GetKernelLikelihoodScaleFixed() : fpOptimizer->GetKernelLikelihoodValue();
    if (AkMV::IsMissing(full) || AkMV::IsMissing(kernel))
        return AkMV::Missing();
    return full - kernel;
}

AkStatus GZLTypeIIILRStats::DoTypeIIILRTests() {
    if (fpOptimizer == nullptr || fpWaldTests == nullptr) {
        fStatus = GZLStatus::Error(GZLStatus::kNoValidLRTests);
        return fStatus;
    }
    // A scale of exactly zero counts as a perfect fit. No test is then fitted, which also keeps
    // the division by phi below away from zero.
    const bool perfectFit =
        fpOptimizer->GetStatus().GetErrorCode() == GZLStatus::kPerfectFit || fpOptimizer->GetScale() == 0.0;
    const bool fullForm = fSettings.GetLLType() == GZLConst_800::LL_FULL;
    const double part = fullForm ? ComputePartFullLoglikelihood() : AkMV::Missing();
    const bool ordinal = fSettings.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL;
    const bool fForm = IsFForm();
    const double phi = fpOptimizer->GetScale();
    const ReVero_820::AkBitSet& nonRedundant = fpOptimizer->GetRedundancyInfo(true);

    GZLLLGradHessian evaluator(fpOptimizer);
    // Stands in for an absent L matrix, because the GZLSeqQuad below is constructed for every
    // test, even one that ends in an error status.
    const AkRectMatrix noL(0, 0, true);
    const int nTests = static_cast<int>(fvStats.size());
    // For an ordinal model index 0 is passed over and keeps the missing row and error status given
    // by the constructor.
    for (int i = ordinal ? 1 : 0; i < nTests; ++i) {
        std::vector<double>& row = fvStats[static_cast<std::size_t>(i)];
        int first = 0;
        int count = 0;
        const bool found = ordinal ? fpOptimizer->GetParamsForEffectOrdinal(i, first, count)
                                   : fpOptimizer->GetParamsForEffect(i, first, count);
        // Counts the effect's non-redundant parameters. The count serves as degrees of freedom
        // only when the test has no L matrix at all; otherwise the rows of L decide.
        int r0 = 0;
        for (int j = first; found && j < first + count; ++j)
            if (nonRedundant.IsIn(j))
                ++r0;
        const AkRectMatrix* l = fpWaldTests->GetLMatrix(i);
        const int df = l != nullptr ? l->GetNRows() : r0;
        // The hypothesis is L times the parameters equals zero, so the right-hand side holds one
        // zero per row of L.
        const std::vector<double> rhs(static_cast<std::size_t>(std::max(df, 0)), 0.0);
        const bool hasL = l != nullptr && l->GetNRows() > 0 && l->GetNCols() > 0;
        GZLSeqQuad seq(fSettings, hasL ? l->GetNCols() : 0, hasL ? l->GetNRows() : 0, hasL ? *l : noL,
                       hasL ? rhs : std::vector<double>(), &evaluator);
        seq.ReportMarker();

        AkStatus status;
        GZLConst_800::StoppingCriteria criterion = GZLConst_800::STOP_NONE;
        // Written before any check, so a test that fails still shows its degrees of freedom.
        row[1] = df;
        if (perfectFit) {
            status = GZLStatus::Error(GZLStatus::kPerfectFit);
        } else if (!hasL) {
            status = GZLStatus::Error(GZLStatus::kLMatrixNotExist);
        } else {
            // Each step runs only if the one before it succeeded: construction, expansion of the
            // constraints, initial values, estimation. The first error is the status stored for
            // the test.
            status = seq.GetStatus();
            if (!status.IsError()) {
                if (fullForm)
                    seq.SetLoglikelihoodPart(part);
                if (seq.ExpandConstraints(fpOptimizer->GetRedunInitHess(), true) < 0)
                    status = GZLStatus::Error(GZLStatus::kInternalError);
            }
            if (!status.IsError()) {
                status = seq.ComputeInitial();
                if (!status.IsError())
                    status = seq.Estimate();
            }
            if (bDisplay_TypeIIILR)
                seq.Display();
            if (!status.IsError()) {
                criterion = seq.GetStoppingCrit();
                const double lc = seq.GetLoglikelihood();
                double stat = AkMV::Missing();
                if (!AkMV::IsMissing(fLogLikeUnconstrained) && !AkMV::IsMissing(lc)) {
                    // For example, -100 unconstrained against -103.5 constrained gives 7. With a
                    // fitted scale of 2 the F form makes it 3.5, and with 2 degrees of freedom F
                    // is 1.75.
                    stat = 2.0 * (fLogLikeUnconstrained - lc);
                    if (fForm)
                        stat /= phi;
                    // A constrained maximum cannot truly exceed the unconstrained one; a small
                    // negative difference from rounding or early stopping becomes zero.
                    stat = std::max(stat, 0.0);
                }
                row[0] = stat;
                if (df > 0 && !AkMV::IsMissing(stat))
                    row[2] = AkDistFun::SigChi(stat, df);
                // F is stored whenever it can be formed, but columns 4 and 5 stay missing if the
                // denominator degrees of freedom are not positive or the tail cannot be computed.
                if (fForm && df > 0 && !AkMV::IsMissing(stat) && !AkMV::IsMissing(fDF2)) {
                    const double f = stat / df;
                    row[3] = f;
                    // The upper tail itself: 1 - cdf would lose every digit below about 1e-16.
                    const double sig = fDF2 > 0.0 ? AkDistFun::SigF(f, df, fDF2) : AkMV::Missing();
                    if (!AkMV::IsMissing(sig)) {
                        row[4] = fDF2;
                        row[5] = std::max(0.0, sig);
                    }
                }
                if (fForm)
                    row[6] = seq.GetDeviance();
            }
        }
        fvStatusEff[static_cast<std::size_t>(i)] = status;
        fvStoppingCrits[static_cast<std::size_t>(i)] = criterion;
    }

    const bool allErrors =
        std::all_of(fvStatusEff.begin(), fvStatusEff.end(), [](const AkStatus& s) { return s.IsError(); });
    const bool allNoL = std::all_of(fvStatusEff.begin(), fvStatusEff.end(), [](const AkStatus& s) {
        return s.GetErrorCode() == GZLStatus::kLMatrixNotExist;
    });
    // One successful test is enough for an overall success. If all tests failed the run is an
    // error, except when each failed only for want of an L matrix. With no tests both conditions
    // hold trivially and the status is a success unless the fit is perfect.
    fStatus = perfectFit || (allErrors && !allNoL) ? GZLStatus::Error(GZLStatus::kNoValidLRTests) : AkStatus();
    if (bDisplay_TypeIIILR)
        Display();
    return fStatus;
}

void GZLTypeIIILRStats::Display() const {
    namespace D = AkDisplay_820;
    D::DisplayText(1L, "GZLTypeIIILRStats display start");
    D::DisplayD("Unconstrained loglikelihood", fLogLikeUnconstrained);
    D::DisplayD("df2", fDF2);
    char label[48];
    for (std::size_t i = 0; i < fvStats.size(); ++i) {
        std::snprintf(label, sizeof label, "Test %d", static_cast<int>(i));
        D::DisplayDV(label, fvStats[i], false);
        std::snprintf(label, sizeof label, "Test %d status code", static_cast<int>(i));
        D::DisplayI(label, static_cast<int>(fvStatusEff[i].GetErrorCode()));
        std::snprintf(label, sizeof label, "Test %d stopping criterion", static_cast<int>(i));
        D::DisplayI(label, static_cast<int>(fvStoppingCrits[i]));
    }
    D::DisplayI("Error code in status", static_cast<int>(fStatus.GetErrorCode()));
    D::DisplayText(1L, "GZLTypeIIILRStats display end");
}

} // namespace GZLM_NAMESPACE_800
