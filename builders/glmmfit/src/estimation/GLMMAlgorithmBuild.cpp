// The component's build: the settings checks, the choice between the generalized linear model
// library and the mixed-model builder (with the library's negative binomial pre-fit and its refit
// of a perfect mixed fit), the output statistics, the scoring pass and the ordinal
// perfect-classification check.

#include "glmmfit/estimation/GLMMAlgorithm.h"

#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLOutputStats.h"
#include "genlinfit/GZLScoreStats.h"
#include "glmmfit/design/GLMMCovarManager.h"
#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/estimation/GLMMDataHandler.h"
#include "glmmfit/estimation/GLMMModelBuilder.h"
#include "glmmfit/estimation/GLMMOutputStats.h"
#include "glmmfit/estimation/GLMMReporter.h"
#include "glmmfit/estimation/GLMMUtils.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkMV.h"

#include <cmath>
#include <set>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::AkWarnings;

namespace {

// The library fit on behalf of the mixed-model component checks for complete separation from
// this iteration on.
constexpr int kGZLCSIterations = 20;
// Covariance parameters at or below this value count as zero in the ordinal
// perfect-classification check.
constexpr double kZeroThetaBound = 1e-8;

bool IsNegBinWithEstimatedK(const GLMMSettings& s) {
    return s.GetDistType() == AkConst::DIST_NEGATIVE_BINOMIAL && s.GetDistParamType() == GZLConst_800::DIST_PARAM_MLE;
}

// The error of a fit whose residual variation is zero, or of a library fit that ended perfect (zero scale, deviance or Pearson chi-square) or
// without a finite log-likelihood: its covariance of the estimates is zero and its likelihood
// missing, so nothing of it can be reported. Too few records when they do not outnumber the
// non-redundant fixed parameters and the covariance parameters (those of the mixed model the
// library refits, or the scale), else a response without variance about the fixed part. OK
// for any other fit.
AkStatus DegenerateFitStatus(int records, int parameters) {
    if (records <= parameters) {
        AkStatus tooFew = GLMMStatus::Error(GLMMStatus::kTooFewRecordsForCovariance);
        tooFew.SetDiscreteDatum(0, records);
        tooFew.SetDiscreteDatum(1, parameters);
        return tooFew;
    }
    AkStatus constant = GLMMStatus::Error(GLMMStatus::kResponseWithoutVariance);
    constant.SetDiscreteDatum(0, records);
    return constant;
}

AkStatus DegenerateFitStatus(const GZLM_NAMESPACE_800::GZLOutputStats& gzlStats, int nFixed, int nCovariance) {
    const double minus2LL = gzlStats.GetLogLikehood();
    if (!gzlStats.IsPerfectFit() && !AkMV::IsMissing(minus2LL) && std::isfinite(minus2LL))
        return AkStatus();
    return DegenerateFitStatus(gzlStats.GetNumOfRecords(), nFixed + nCovariance);
}

} // namespace

AkStatus GLMMAlgorithm::TranslateAndAdd(const AkStatus& status) {
    const GLMMTranslatedStatus t = GLMMUtils::TranslateErrorWarningCode(status);
    if (t.status.IsWarning())
        fWarnings.AddWarning(t.status, t.destination);
    return t.status;
}

AkStatus GLMMAlgorithm::TranslateList(const std::vector<AkStatus>* statuses) {
    if (statuses == nullptr)
        return AkStatus();
    for (const AkStatus& s : *statuses) {
        const AkStatus t = TranslateAndAdd(s);
        if (t.IsError())
            return t;
    }
    return AkStatus();
}

AkStatus GLMMAlgorithm::BuildModel(AkCommon_820::MultiPassRecordIter& training,
                                   AkCommon_820::MultiPassRecordIter* /*second*/) {
    fWarnings.ClearWarnings();
    AkCommon_820::ProgressListener* listener = fSettings.GetProgressListener();
    if (listener != nullptr) {
        GLMMReporter::ReportStage(listener, GLMMReporterConst_800::STAGE_BUILD_START);
        fSettings.SetIterProgressListener(listener);
    }
    // A build is not repeated: after one that left a status other than OK, or one that built
    // the model (whose objects the output statistics and the scorer still read), the answer is
    // that status.
    if (!fStatus.IsOK() || fbModelBuilt)
        return fStatus;
    if (!training.HasMore())
        fStatus = GLMMStatus::Error(GLMMStatus::kNoValidCase);

    // Settings checks.
    if (!fStatus.IsError()) {
        fSettings.CheckDistLink();
        fStatus = fSettings.IsValidSettings();
        if (!fStatus.IsOK()) {
            const AkStatus t = TranslateAndAdd(fStatus);
            if (t.IsError()) {
                fStatus = t;
                return fStatus;
            }
        }
        fStatus = fSettings.DoubleCheckSettings();
        const AkStatus t = TranslateList(&fSettings.GetWarningMessages().GetWarnings(false));
        if (t.IsError()) {
            fStatus = t;
            return fStatus;
        }
    }
    if (fStatus.IsError())
        return fStatus;

    // The covariance parameters a degenerate library fit is checked against: the scale when it
    // is estimated, or the parameters of the mixed model the library refits.
    int nCovarianceParams = fSettings.GetScaleType() == GZLConst_800::SCALE_FIXED ? 0 : 1;
    if (fSettings.GetRandomSpecs().empty() && fSettings.GetRepeated().IsDefault()) {
        // A plain generalized linear model: the library fits it whole.
        fStatus = BuildGZLModel(training);
        if (fStatus.IsError())
            return fStatus;
        AkStatus t = TranslateList(fpGZLAlgorithm->GetBuildModelWarnings());
        if (t.IsError()) {
            fStatus = t;
            return fStatus;
        }
        t = TranslateList(fpGZLAlgorithm->GetEffectAnalysisWarnings());
        if (t.IsError()) {
            fStatus = t;
            return fStatus;
        }
    } else {
        if (IsNegBinWithEstimatedK(fSettings)) {
            // The negative binomial ancillary parameter comes from a library fit of the fixed
            // part with the scale held at 1; the mixed fit then holds it fixed.
            if (fSettings.GetScaleType() == GZLConst_800::SCALE_MLE ||
                fSettings.GetScaleType() == GZLConst_800::SCALE_DEVIANCE) {
                fSettings.SetScaleType(GZLConst_800::SCALE_FIXED);
                fSettings.SetScaleValue(1.0);
            }
            fStatus = BuildGZLModel(training);
            if (fStatus.IsError())
                return fStatus;
            GZLM_NAMESPACE_800::GZLOutputStats* gzlStats = nullptr;
            fStatus = fpGZLAlgorithm->GetOutputStats(gzlStats);
            if (fStatus.IsError())
                return fStatus;
            fSettings.SetDistParam(gzlStats->GetNegBinK());
            fpGZLAlgorithm.reset();
            if (training.NewPass() != 0) {
                fStatus = GLMMStatus::Error(GLMMStatus::kSourceCannotRestart);
                return fStatus;
            }
        }
        fpBuilder = std::make_unique<GLMMModelBuilder>(fSettings, fVarList, fValidator, fCancelInfo, fWarnings);
        fpBuilder->SetNumOfPredictors(ComputeNumOfPredictors());
        fStatus = fpBuilder->BuildModel(training);
        if (fStatus.IsWarning() && fStatus.GetErrorCode() == GLMMStatus::kPerfectFit) {
            // The mixed model fits perfectly: the library refits the model, and the document
            // tells why. The mixed model's covariance parameters still count against the
            // records when the refit turns out degenerate too.
            const GLMMCovar_800::GLMMCovarManager* covariance = fpBuilder->GetCovManager();
            if (covariance != nullptr) {
                nCovarianceParams = covariance->GetNTheta();
                // With a residual variance to estimate, a perfect fit leaves it at zero: the
                // refit's likelihood and covariance of the estimates are degenerate whatever
                // rounding leaves in its scale.
                if (covariance->GetNRepeatedCovParams() > 0 && fpBuilder->GetAccumStats() != nullptr &&
                    fpBuilder->GetDesignMatrix() != nullptr) {
                    const GLMMCovar_800::GLMMDesignMatrix& design = *fpBuilder->GetDesignMatrix();
                    const int rank =
                        fpBuilder->GetAccumStats()->GetBetaRedundancy().InRangeS(0, design.GetNFixedParameters());
                    const double records =
                        design.GetFactorTables() != nullptr ? design.GetFactorTables()->GetSampleSize() : 0.0;
                    fStatus = DegenerateFitStatus(static_cast<int>(records), rank + nCovarianceParams);
                    fpBuilder.reset();
                    return fStatus;
                }
            }
            fWarnings.AddWarning(fStatus, AkWarnings::SECOND_LIST);
            fStatus = AkStatus();
            fpBuilder.reset();
            if (training.NewPass() != 0) {
                fStatus = GLMMStatus::Error(GLMMStatus::kSourceCannotRestart);
                return fStatus;
            }
            fStatus = BuildGZLModel(training);
        }
    }
    if (!fStatus.IsOK()) {
        const AkStatus t = TranslateAndAdd(fStatus);
        if (t.IsError()) {
            fStatus = t;
            return fStatus;
        }
    }

    // Output statistics of whichever fit was kept.
    double sampleSize = 0.0;
    if (fpBuilder != nullptr) {
        fpOutputStats = std::make_unique<GLMMOutputStats>(fSettings, *fpBuilder, fValidator, fCancelInfo);
        sampleSize = fpBuilder->GetDesignMatrix()->GetFactorTables()->GetSampleSize();
        SizeScoreStats();
    } else {
        if (fpGZLAlgorithm == nullptr) {
            fStatus = GLMMStatus::Error(GLMMStatus::kInternalError);
            return fStatus;
        }
        GZLM_NAMESPACE_800::GZLOutputStats* gzlStats = nullptr;
        fStatus = fpGZLAlgorithm->GetOutputStats(gzlStats);
        if (fStatus.IsError())
            return fStatus;
        fValidator.SetRecordInfo(fSettings);
        fpOutputStats = std::make_unique<GLMMOutputStats>(fSettings, *gzlStats, fValidator, fCancelInfo);
        fStatus = DegenerateFitStatus(*gzlStats, fpOutputStats->GetRedundancyIndicatorsBeta().InSet(),
                                      nCovarianceParams);
        if (fStatus.IsError()) {
            // Statistics of a fit that cannot be reported are not kept for any caller.
            fpOutputStats.reset();
            return fStatus;
        }
        sampleSize = static_cast<double>(gzlStats->GetNumOfRecords());
        fpGZLScoreStats = std::make_unique<GZLM_NAMESPACE_800::GZLScoreStats>(fSettings.GetGZLModelType());
        // What Score hands the library for every record, worked out once.
        fFlagTrueIndex = GLMMUtils::GetTrueIndexForFlagVar(fSettings.GetDependent(), fVarList);
        GLMMUtils::TransformScoreTypeForGZLM(fGZLScoreFlags, fvCompScoreTypes, fSettings);
    }
    fStatus = fpOutputStats->GetStatus();
    if (!fStatus.IsOK()) {
        const AkStatus t = TranslateAndAdd(fStatus);
        if (t.IsError()) {
            fStatus = t;
            return fStatus;
        }
    }
    for (const AkStatus& w : fpOutputStats->GetStatComputeWarnings()) {
        // Errors among the computation warnings are not the build's concern.
        const GLMMTranslatedStatus t = GLMMUtils::TranslateErrorWarningCode(w);
        if (t.status.IsWarning())
            fWarnings.AddWarning(t.status, t.destination);
    }

    if (listener != nullptr)
        GLMMReporter::ReportStage(listener, GLMMReporterConst_800::STAGE_ESTIMATION_DONE);
    fStatus = DoScoringDataPass(training, sampleSize);

    // An ordinal mixed model with every covariance parameter at zero that classifies every
    // training record correctly is a perfect fit as well.
    if (!fStatus.IsError() && fpBuilder != nullptr && fSettings.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL) {
        if (IsPerfectClassification(fpOutputStats->GetThetaParamEtimates(), ComputeClassificationAccuracyValue(),
                                    fSettings.GetTolerance()))
            fWarnings.AddWarning(GLMMStatus::Warning(GLMMStatus::kPerfectFit), AkWarnings::SECOND_LIST);
    }

    if (!fStatus.IsError())
        fbModelBuilt = true;
    return fStatus;
}

AkStatus GLMMAlgorithm::BuildGZLModel(AkCommon_820::MultiPassRecordIter& training) {
    const bool initialValuesGiven = !fSettings.GetInitParams().empty();
    fSettings.SetGZLModelType(GZLConst_800::MODEL_GZLMMM);
    const AkConst::AkHessianCompMethod hessian = fSettings.GetHessianCompMethod();
    fSettings.SetHessianCompMethod(AkConst::HESSIAN_HYBRID);
    if (fSettings.GetThetaEstType() == GLMMConst_800::THETA_PL)
        fSettings.SetThetaEstTypeGZLMMM(GZLConst_800::THETA_EST_ML);
    else if (fSettings.GetThetaEstType() == GLMMConst_800::THETA_REPL)
        fSettings.SetThetaEstTypeGZLMMM(GZLConst_800::THETA_EST_ML_AND_REML);
    fSettings.SetCSIteration(kGZLCSIterations);

    fpGZLAlgorithm.reset(GZLM_NAMESPACE_800::GZLFactory().CreateAlgorithm(fSettings, initialValuesGiven));
    if (fpGZLAlgorithm == nullptr) {
        fSettings.SetHessianCompMethod(hessian);
        fStatus = GLMMStatus::Error(GLMMStatus::kInternalError);
        return fStatus;
    }
    fpGZLAlgorithm->SetNumOfPredictors(ComputeNumOfPredictors());
    fStatus = fpGZLAlgorithm->BuildModel(training);
    if (!fStatus.IsOK()) {
        const GLMMTranslatedStatus t = GLMMUtils::TranslateErrorWarningCode(fStatus);
        fStatus = t.status;
        const long code = fStatus.GetErrorCode();
        if (code == GLMMStatus::kInvalidCaseInLastIteration || code == GLMMStatus::kNoValidCasesForSpecifiedLinkFunction)
            fWarnings.AddParameter(fStatus, GLMMDataHandler::LinkFuncTypeToString(fSettings.GetLinkType()));
        // The warnings of the negative binomial pre-fit are not the model's.
        if (!IsNegBinWithEstimatedK(fSettings) && fStatus.IsWarning())
            fWarnings.AddWarning(fStatus, t.destination);
    }
    fSettings.SetHessianCompMethod(hessian);
    return fStatus;
}

bool GLMMAlgorithm::IsPerfectClassification(const std::vector<double>& thetas, double accuracy, double tolerance) {
    for (double theta : thetas) {
        if (!(theta <= kZeroThetaBound))
            return false;
    }
    return !AkMV::IsMissing(accuracy) && std::fabs(accuracy - 1.0) <= tolerance;
}

int GLMMAlgorithm::ComputeNumOfPredictors() const {
    std::set<int> variables;
    const auto addEffects = [&variables](const std::vector<ReVero_820::AkModelEffect>& effects) {
        for (const ReVero_820::AkModelEffect& e : effects) {
            if (e.IsIntercept())
                continue;
            for (int v : e.GetVarsIndicesForTheEffectInSetting()) variables.insert(v);
        }
    };
    addEffects(fSettings.GetModelEffects());
    for (const GLMMRandomSpec& spec : fSettings.GetRandomSpecs()) addEffects(spec.GetEffects());
    if (fSettings.GetOffset() >= 0)
        variables.insert(fSettings.GetOffset());
    return static_cast<int>(variables.size());
}

} // namespace AkGLMM_800
