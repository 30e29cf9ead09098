// The component's life outside the build: construction, the host's setters, record scoring,
// the exports' checks and the diagnostic dump.

#include "glmmfit/estimation/GLMMAlgorithm.h"

#include "genlinfit/GZLScoreStats.h"
#include "glmmfit/estimation/GLMMModelBuilder.h"
#include "glmmfit/estimation/GLMMOutputStats.h"
#include "glmmfit/estimation/GLMMReporter.h"
#include "glmmfit/estimation/GLMMScoringDataPass.h"
#include "glmmfit/estimation/GLMMTabrixExporter.h"
#include "glmmfit/estimation/GLMMUtils.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkDisplay.h"

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;

namespace {

constexpr const char* kComponentVersion = "GLMMAlgorithm 8.0.0";

} // namespace

GLMMAlgorithm::GLMMAlgorithm(const GLMMSettings& settings, const AkXML_820::AkVarList& variables)
    : fSettings(settings), fVarList(variables), fCancelInfo(fSettings.GetCancelPointer()) {}

GLMMAlgorithm::~GLMMAlgorithm() {
    // The output statistics point into the builder, the library's statistics and the scoring
    // pass; the builder and the library algorithm read the settings, the validator and the
    // warnings: release the readers first.
    fpOutputStats.reset();
    fpScoringDataPass.reset();
    fpGZLScoreStats.reset();
    fpBuilder.reset();
    fpGZLAlgorithm.reset();
}

void GLMMAlgorithm::SetProgressListener(AkCommon_820::ProgressListener* listener) {
    if (listener != nullptr)
        fSettings.SetProgressListener(listener);
}

void GLMMAlgorithm::SetCancelPtr(AkCommon_820::AkQueryCancel* cancel) {
    if (cancel == nullptr)
        return;
    fSettings.SetCancelPointer(cancel);
    fCancelInfo.SetCancelPtr(cancel);
}

void GLMMAlgorithm::Cancel() { fCancelInfo.SetCancel(); }

std::string GLMMAlgorithm::GetComponentVersion() const { return kComponentVersion; }

void GLMMAlgorithm::SetCompScoreTypes(const std::vector<GLMMConst_800::ScoreType>& types) {
    fvCompScoreTypes = types;
    GLMMUtils::TransformScoreTypeForGZLM(fGZLScoreFlags, fvCompScoreTypes, fSettings);
    // A model already fitted scores what the host now asks for.
    if (fpBuilder != nullptr && fbModelBuilt)
        fpBuilder->SetScoringTypes(HostScoreTypes());
}

const std::vector<GLMMConst_800::ScoreType>& GLMMAlgorithm::HostScoreTypes() const {
    return fvCompScoreTypes.empty() ? fSettings.GetScoringTypes() : fvCompScoreTypes;
}

void GLMMAlgorithm::SizeScoreStats() {
    const int k = fSettings.GetDependentNCategs();
    const auto size = [](std::vector<double>& v, int n) { v.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0.0); };
    const auto sizePairs = [](std::vector<std::pair<double, double>>& v, int n) {
        v.assign(static_cast<std::size_t>(n > 0 ? n : 0), {0.0, 0.0});
    };
    // The sizes the multinomial scorers give: a nominal target k - 1 linear predictors and
    // standard errors and k probabilities and intervals, an ordinal one k - 1 of each (the
    // probabilities cumulative).
    int nEta = 0;
    int nProbs = 0;
    if (fSettings.GetDistType() == AkConst::DIST_NOMINAL_MULTINOMIAL) {
        nEta = k - 1;
        nProbs = k;
    } else if (fSettings.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL) {
        nEta = k - 1;
        nProbs = k - 1;
    }
    size(fScoreStats.xbPredCat, nEta);
    size(fScoreStats.mqlXbPredCat, nEta);
    size(fScoreStats.xbStdErrorCat, nEta);
    size(fScoreStats.mqlXbStdErrorCat, nEta);
    size(fScoreStats.predProbabilities, nProbs);
    size(fScoreStats.mqlPredProbabilities, nProbs);
    sizePairs(fScoreStats.ciPairs, nProbs);
    sizePairs(fScoreStats.mqlCiPairs, nProbs);
    fScoreStats.Reset();
}

AkStatus GLMMAlgorithm::Score(const AkCommon_820::Record& record, std::vector<double>& values,
                              std::vector<std::vector<double>>& /*valueLists*/) const {
    if (!fbModelBuilt)
        return GLMMStatus::Error(GLMMStatus::kModelNotBuilt);
    if (fvCompScoreTypes.empty())
        return AkStatus();
    AkStatus result;
    AkStatus recordStatus;
    if (fpGZLAlgorithm != nullptr) {
        if (fpGZLScoreStats == nullptr)
            return GLMMStatus::Error(GLMMStatus::kInternalError);
        fpGZLAlgorithm->SetTrueIndexForFlagTarget(fFlagTrueIndex);
        if (fValidator.IsValid4Scoring(record, GLMMConst_800::LINEAR_MQL, recordStatus)) {
            result = fpGZLAlgorithm->Score(record, *fpGZLScoreStats, &fGZLScoreFlags);
        } else {
            fpGZLScoreStats->Initialize();
            result = GLMMStatus::Warning(GLMMStatus::kRecordNotScored);
        }
        GLMMUtils::ExtractScoreResultsForGZLM(*fpGZLScoreStats, fvCompScoreTypes, fSettings, values);
        return result;
    }
    if (fpBuilder == nullptr)
        return GLMMStatus::Error(GLMMStatus::kInternalError);
    if (fValidator.IsValid4Scoring(record, GLMMConst_800::LINEAR_PQL, recordStatus)) {
        result = fpBuilder->Score(record, fScoreStats);
    } else {
        result = GLMMStatus::Warning(GLMMStatus::kRecordNotScored);
        fScoreStats.Reset();
    }
    GLMMUtils::ExtractScoreResultsForGLMM(fScoreStats, fvCompScoreTypes, fSettings, values);
    return result;
}

AkStatus GLMMAlgorithm::StartExport(const std::ostream& out, GLMMReporterConst_800::BuildStage stage) const {
    if (!IsModelBuilt())
        return GLMMStatus::Error(GLMMStatus::kModelNotBuilt);
    if (!out.good())
        return GLMMStatus::Error(GLMMStatus::kInternalError);
    GLMMReporter::ReportStage(fSettings.GetProgressListener(), stage);
    return AkStatus();
}

AkStatus GLMMAlgorithm::ExportModel(std::ostream& out, AkCommon_820::AkApplicInfo4XML* application) const {
    const AkStatus started = StartExport(out, GLMMReporterConst_800::STAGE_PMML_EXPORT);
    if (!started.IsOK())
        return started;
    // A model the library fitted whole writes the library's document (without the covariance of
    // the estimates); a mixed model writes the builder's fixed part.
    if (fpGZLAlgorithm != nullptr)
        return fpGZLAlgorithm->ExportPMML(fVarList, out, false, application);
    if (fpBuilder == nullptr)
        return GLMMStatus::Error(GLMMStatus::kInternalError);
    return fpBuilder->ExportModel(out, application);
}

AkStatus GLMMAlgorithm::ExportTabrix(std::ostream& out) const {
    const AkStatus started = StartExport(out, GLMMReporterConst_800::STAGE_TABRIX_EXPORT);
    if (!started.IsOK())
        return started;
    if (fpOutputStats == nullptr)
        return GLMMStatus::Error(GLMMStatus::kInternalError);
    // The writer works on its own copy of the warnings: an export leaves the algorithm's lists
    // as the build left them.
    GLMMTabrixExporter exporter(fSettings, fVarList, fpOutputStats.get(), fWarnings);
    return exporter.ExportTabrix(out);
}

void GLMMAlgorithm::Display(std::ostream& out) const {
    using namespace AkDisplay_820;
    std::ostream* saved = GetOutStream();
    SetOutStream(out);
    DisplayText(1L, "GLMMAlgorithm display start");
    fSettings.Display(out);
    fVarList.Display();
    if (fpGZLAlgorithm != nullptr)
        fpGZLAlgorithm->Display();
    else if (fpBuilder != nullptr)
        fpBuilder->Display();
    else
        DisplayText(1L, "Both GZLM and Model builder pointers are 0");
    if (fpOutputStats != nullptr)
        fpOutputStats->Display();
    DisplayText(1L, "GLMMAlgorithm display end");
    if (saved != nullptr)
        SetOutStream(*saved);
}

} // namespace AkGLMM_800
