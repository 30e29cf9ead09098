/*
 * Tests the effects of a generalized linear model in their order of entry, by fitting a growing
 * sequence of models and comparing each with the next. DoTypeILRTests sets the sequence: a null or
 * thresholds-only model, the intercept, then one more effect at a time, with the existing fit as
 * the last. Each model leaves its log-likelihood and parameter count in a slot of its own, and
 * ComputeStats turns neighbouring slots into tests. All models share one design matrix, whose
 * parameter size is cut for each refit, so that size must be restored before the full fit is read.
 */
#include "genlinfit/GZLTypeILRStats.h"

#include "GZLLRTestCommon.h"

#include "genlinfit/GZLInitParamsOverride.h"
#include "genlinfit/GZLReporter.h"
#include "genlinfit/GZLStatFactory.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"

#include "GZLParamSizeGuard.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// While set, DoTypeILRTests prints its tables before it returns.
bool bDisplay_TypeILR = false;

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::ProgressListener;
using ReVero_820::AkDistFun;

namespace {

// Columns of a row: 0 chi-square statistic, 1 its degrees of freedom, 2 its significance, 3 F, 4
// the denominator degrees of freedom, 5 the significance of F. The last three stay missing outside
// the F form.
constexpr int kRowLength = 6;


} // namespace

// The scale read here is read again at the start of DoTypeILRTests, and the denominator degrees of
// freedom are missing until then.
GZLTypeILRStats::GZLTypeILRStats(GZLOptimizerForGZLM& optimizer, const GZLSettings& settings)
    : fOptimizer(optimizer), fSettings(settings), fPhi(optimizer.GetScale()), fDF2(AkMV::Missing()) {}

bool GZLTypeILRStats::IsFForm() const { return GZLLRTestCommon::IsFForm(fSettings); }

// Used for the refits and for the full fit alike, so both sides of a difference are on the same
// footing.
double GZLTypeILRStats::ModelLogLikelihood(GZLOptimizerForGZLM& optimizer) const {
    if (!IsFForm())
        return fSettings.GetLLType() == GZLConst_800::LL_FULL ? optimizer.GetFullLikelihoodValue()
                                                              : optimizer.GetKernelLikelihoodValue();
    // Every model at scale 1: twice a difference is then the deviance difference, which the
    // tests divide by the fitted scale. The constant part of a full log-likelihood does not
    // depend on the means and drops out of every difference.
    return GZLLRTestCommon::KernelLogLikelihoodAt(optimizer, 1.0);
}

double GZLTypeILRStats::ComputeDF2ForF(const GZLDesignMatrix& dm, int nParams) const {
    return GZLLRTestCommon::ComputeDF2(fSettings, dm, nParams);
}

AkStatus GZLTypeILRStats::DoTypeILRTests() {
    GZLDesignMatrix& dm = fOptimizer.GetDM();
    GZLParamSizeGuard paramSize(dm, fSettings);
    const AkConst::DistType dist = fSettings.GetDistType();
    const bool ordinal = dist == AkConst::DIST_ORDINAL_MULTINOMIAL;
    const bool intercept = fSettings.GetInterceptUse() && !ordinal;
    // An ordinal model has one threshold fewer than the response has categories, and these take
    // the place of the intercept: 4 categories give 3 thresholds.
    const int thresholds = ordinal ? fSettings.GetDependentSize() - 1 : 0;
    // Taken from the full fit before any refit reduces the parameter size of dm.
    fDF2 = ComputeDF2ForF(dm, fOptimizer.GetRedundancyInfo(true).InSet());
    fPhi = fOptimizer.GetScale();
    ProgressListener* listener = fSettings.GetIterProgressListenerTypeI();

    const std::vector<GZLDesignMatrixEffect*>& effects = dm.GetEffects();
    const int nEffects = static_cast<int>(effects.size());
    // With 3 effects and an intercept there are 5 models: null, intercept, one effect, two
    // effects, full. They yield 4 tests, one for the intercept and one for each effect.
    const int nModels = nEffects + 1 + (intercept ? 1 : 0);
    // A model whose fit fails leaves its slots missing, which ComputeStats takes as the sign to
    // skip the tests on either side of it.
    fvStats.assign(static_cast<std::size_t>(nModels), std::vector<double>(kRowLength, AkMV::Missing()));
    fvLogLike.assign(static_cast<std::size_t>(nModels), AkMV::Missing());
    fvCount.assign(static_cast<std::size_t>(nModels), AkMV::Missing());
    // These two lists grow by one entry per model, in model order, so they must be empty at the
    // start of every run.
    fvStatusEff.clear();
    fvStoppingCrits.clear();

    const bool scaleML = fSettings.GetScaleType() == GZLConst_800::SCALE_MLE;
    const bool kML = dist == AkConst::DIST_NEGATIVE_BINOMIAL &&
                     fSettings.GetDistParamType() == GZLConst_800::DIST_PARAM_MLE;
    // A null model with nothing to estimate needs a single pass over the data. Thresholds, or a
    // scale or k estimated by maximum likelihood, call for an iterative fit even without
    // regression parameters.
    if (ordinal)
        BuildModel(dm, listener, 0, thresholds);
    else if (!scaleML && !kML)
        ComputeNULLModelStat(dm, listener);
    else
        BuildModel(dm, listener, 0, 0);

    // Without effects the intercept model is already the full fit and is not fitted a second time.
    if (nEffects > 0) {
        int row = 1;
        if (intercept)
            BuildModel(dm, listener, row++, 1);
        int nParams = (intercept ? 1 : 0) + thresholds;
        // Stops one effect short, since the model with all effects exists already. With an
        // intercept and effect sizes 3, 2 and 4 the refits have 1, 4 and 6 parameters.
        for (int i = 0; i + 1 < nEffects; ++i) {
            nParams += effects[static_cast<std::size_t>(i)]->GetSize();
            BuildModel(dm, listener, row++, nParams);
        }
    }
    if (nModels >= 2) {
        // The full model is the fit itself.
        paramSize.Restore();
        SaveStats(&fOptimizer, nModels - 1);
        fvStatusEff.push_back(fOptimizer.GetStatus());
        fvStoppingCrits.push_back(static_cast<GZLConst_800::StoppingCriteria>(fOptimizer.GetStoppingCrit()));
    }
    ComputeStats();

    // One model with an OK status, the full fit included, is enough for an overall success;
    // failures of single models remain visible in fvStatusEff.
    const bool anyOK =
        std::any_of(fvStatusEff.begin(), fvStatusEff.end(), [](const AkStatus& s) { return s.IsOK(); });
    fStatus = anyOK ? AkStatus() : GZLStatus::Error(GZLStatus::kNoValidLRTests);
    if (bDisplay_TypeILR)
        Display();
    return fStatus;
}

// Evaluates the model without regression parameters in one pass, borrowing the scale (1 in the F
// form) and k from the full fit instead of estimating them.
void GZLTypeILRStats::ComputeNULLModelStat(GZLDesignMatrix& dm, ProgressListener* listener) {
    dm.SetParamSize(0);
    const bool fForm = IsFForm();
    const double phi = fForm ? 1.0 : fPhi;
    const double k = fOptimizer.GetDistParam();
    GZLStatFactory pass(dm);
    if (fSettings.GetDistType() == AkConst::DIST_NEGATIVE_BINOMIAL)
        pass.SetParam(k);
    const std::vector<double> noParams;
    const AkStatus status = pass.Compute(noParams, phi, true, true, true);
    double logLike = AkMV::Missing();
    if (!status.IsError()) {
        logLike = pass.GetLogLikeValue();
        // The constant part of the full form is that of the fitted model; in the F form every
        // model is compared by its kernel.
        const double full = fOptimizer.GetFullLikelihoodScaleFixed();
        const double kernel = fOptimizer.GetKernelLikelihoodScaleFixed();
        // Puts this kernel on the same scale as the full log-likelihoods it will be compared with:
        // a fitted model at -120 full and -100 kernel turns a null kernel of -150 into -170.
        if (!fForm && fSettings.GetLLType() == GZLConst_800::LL_FULL && !AkMV::IsMissing(logLike) &&
            !AkMV::IsMissing(full) && !AkMV::IsMissing(kernel))
            logLike += full - kernel;
        fvLogLike[0] = logLike;
        // No parameter at all is counted, as this road is taken only when neither the scale nor k
        // is estimated by maximum likelihood.
        fvCount[0] = 0.0;
    }
    // The listener gets two reports, an opening one without values and one with the outcome. Both
    // are sent after the pass has finished, and a failed pass is reported too.
    if (listener != nullptr) {
        GZLReporter reporter;
        const double now = GZLReporter::ClockMicroseconds();
        reporter.SetStartTime(now);
        const std::vector<double> noEstimates;
        reporter.SetInfo(&noEstimates, AkMV::Missing(), AkMV::Missing(), -1, 0, AkMV::Missing(), now, 0, 0);
        listener->OnProgress(&reporter);
        const bool invalid = status.GetErrorCode() == GZLStatus::kAllInvalidRecordsForLinkFunction;
        reporter.SetInfo(&noEstimates, phi, k, 0, 0, invalid ? AkMV::Missing() : logLike,
                         GZLReporter::ClockMicroseconds(), pass.GetNBadRecords(), invalid ? 0 : 1);
        listener->OnProgress(&reporter);
    }
    // Recorded on failure as well, to keep the lists in step with the model numbers.
    fvStatusEff.push_back(status);
    fvStoppingCrits.push_back(GZLConst_800::STOP_NO_ITERATIONS);
}

// Fits the model made of the first nParams parameters and stores its results in slot `row`. The
// design matrix is left at that size for the caller to restore.
void GZLTypeILRStats::BuildModel(GZLDesignMatrix& dm, ProgressListener* listener, int row, int nParams) {
    // The refit starts from the leading initial values (and the scale's, when it is estimated
    // by maximum likelihood); the caller's values come back when this returns.
    GZLInitParamsOverride initParams(fSettings);
    const std::vector<double>& given = fSettings.GetInitParams();
    if (!given.empty()) {
        // With given values 1.5, 0.2, 0.7 and a scale of 2.0, a model of 2 parameters starts from
        // 1.5, 0.2 and, if the scale is estimated by maximum likelihood, 2.0. Parameters beyond
        // the given values start at zero.
        std::vector<double> reduced(static_cast<std::size_t>(std::max(nParams, 0)), 0.0);
        std::copy_n(given.begin(), std::min(given.size(), reduced.size()), reduced.begin());
        if (fSettings.GetScaleType() == GZLConst_800::SCALE_MLE)
            reduced.push_back(given.back());
        initParams.Replace(std::move(reduced));
    }

    dm.SetParamSize(nParams);
    GZLOptimizerForGZLM sub(dm);
    sub.ChangeProgressListener(listener);
    sub.SetBuildModelForLRFlag(true);
    sub.ReportMarker();
    AkStatus status = sub.BuildModel();
    if (status.GetErrorCode() == GZLStatus::kAllInvalidRecordsForLinkFunction)
        status = GZLStatus::Error(GZLStatus::kAllInvalidRecordsForLinkFunction);
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones.
    if (!status.IsError() && !(sub.GetScale() > 0.0))
        status = GZLStatus::Error(GZLStatus::kScaleIsZero);
    if (!status.IsError())
        status = sub.ComputeScaleAndStats(false, 0.0);
    if (!status.IsError())
        SaveStats(&sub, row);
    // Status and stopping criterion are appended whatever the outcome; only the statistics depend
    // on success.
    fvStatusEff.push_back(status);
    fvStoppingCrits.push_back(static_cast<GZLConst_800::StoppingCriteria>(sub.GetStoppingCrit()));
}

int GZLTypeILRStats::ParameterCount(const GZLOptimizerForGZLM& optimizer) const {
    // The reference set's members among the regression parameters, plus the scale or k when
    // it is estimated by maximum likelihood: the set itself holds a flag for it only in a model
    // without regression parameters, so counting its members would give such a model one
    // parameter too many against the others.
    const int nRegression = optimizer.GetNParameters();
    // With 5 regression parameters, 4 of them non-redundant, and a scale estimated by maximum
    // likelihood the result is 5. The null model of the same analysis counts 1, so the scale
    // cancels in the difference.
    const int nonRedundant = nRegression > 0 ? optimizer.GetRedundancyInfo(true).InRangeS(0, nRegression) : 0;
    const bool scaleML = fSettings.GetScaleType() == GZLConst_800::SCALE_MLE;
    const bool kML = fSettings.GetDistType() == AkConst::DIST_NEGATIVE_BINOMIAL &&
                     fSettings.GetDistParamType() == GZLConst_800::DIST_PARAM_MLE;
    return std::max(nonRedundant, 0) + (scaleML || kML ? 1 : 0);
}

// A row outside the table is ignored. Log-likelihood and count are stored together, so a slot with
// a log-likelihood also has a valid count.
void GZLTypeILRStats::SaveStats(GZLOptimizerForGZLM* optimizer, int row) {
    if (optimizer == nullptr || row < 0 || row >= static_cast<int>(fvLogLike.size()))
        return;
    fvLogLike[static_cast<std::size_t>(row)] = ModelLogLikelihood(*optimizer);
    fvCount[static_cast<std::size_t>(row)] = ParameterCount(*optimizer);
}

// Row i compares model i with model i + 1 and so tests the term that the latter adds.
void GZLTypeILRStats::ComputeStats() {
    const bool fForm = IsFForm();
    const int nModels = static_cast<int>(fvStats.size());
    for (int i = 0; i + 1 < nModels; ++i) {
        const double l0 = fvLogLike[static_cast<std::size_t>(i)];
        const double l1 = fvLogLike[static_cast<std::size_t>(i + 1)];
        if (AkMV::IsMissing(l0) || AkMV::IsMissing(l1))
            continue;
        std::vector<double>& row = fvStats[static_cast<std::size_t>(i)];
        const double df = fvCount[static_cast<std::size_t>(i + 1)] - fvCount[static_cast<std::size_t>(i)];
        row[1] = df;
        // A term that adds no non-redundant parameter gets a statistic of 0 and no significance,
        // since there is nothing to test.
        if (!(df > 0.0)) {
            row[0] = 0.0;
            continue;
        }
        // For example, log-likelihoods of -100 and -96 with 1 and 3 parameters give 8 on 2 degrees
        // of freedom. In the F form a scale of 2 makes that 4, and F is 2.
        double stat = 2.0 * (l1 - l0);
        if (fForm)
            stat /= fPhi;
        stat = std::max(stat, 0.0);
        row[0] = stat;
        row[2] = AkDistFun::SigChi(stat, df);
        if (fForm) {
            const double f = stat / df;
            row[3] = f;
            if (!AkMV::IsMissing(fDF2) && fDF2 > 0.0) {
                row[4] = fDF2;
                row[5] = AkDistFun::SigF(f, df, fDF2);
            }
        }
    }
    // One row per test: the last model has nothing after it.
    if (!fvStats.empty())
        fvStats.pop_back();
}

void GZLTypeILRStats::Display() const {
    namespace D = AkDisplay_820;
    D::DisplayText(1L, "GZLTypeILRStats display start");
    D::DisplayD("Scale", fPhi);
    D::DisplayD("df2", fDF2);
    char label[48];
    for (std::size_t i = 0; i < fvStats.size(); ++i) {
        std::snprintf(label, sizeof label, "Row %d", static_cast<int>(i));
        D::DisplayDV(label, fvStats[i], false);
    }
    // A separate loop, because statuses are kept per model and rows per test: after a run there is
    // one status more than there are rows.
    for (std::size_t i = 0; i < fvStatusEff.size(); ++i) {
        std::snprintf(label, sizeof label, "Model %d status code", static_cast<int>(i));
        D::DisplayI(label, static_cast<int>(fvStatusEff[i].GetErrorCode()));
        std::snprintf(label, sizeof label, "Model %d stopping criterion", static_cast<int>(i));
        D::DisplayI(label, static_cast<int>(fvStoppingCrits[i]));
    }
    D::DisplayI("Error code in status", static_cast<int>(fStatus.GetErrorCode()));
    D::DisplayText(1L, "GZLTypeILRStats display end");
}

} // namespace GZLM_NAMESPACE_800
