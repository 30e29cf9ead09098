#ifndef GLMMFIT_GLMMALGORITHM_H
#define GLMMFIT_GLMMALGORITHM_H

#include "genlinfit/IGZLAlgorithm.h"
#include "glmmfit/estimation/GLMMRecordValidator.h"
#include "glmmfit/estimation/GLMMReporter.h"
#include "glmmfit/estimation/GLMMScoreStats.h"
#include "glmmfit/settings/GLMMConst.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/protocol/IAkAlgorithm.h"
#include "statbase/stats/AkClassificationMatrix.h"
#include "statbase/variables/AkVarList.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace GZLM_NAMESPACE_800 {
class GZLScoreStats;
}

namespace AkGLMM_800 {

class GLMMModelBuilder;
class GLMMOutputStats;
class GLMMScoringDataPass;

/// The mixed-model component as the host drives it. A model without random-effect blocks and
/// with the default repeated block is fitted whole by the generalized linear model library;
/// every other model by the mixed-model builder, after a library pre-fit that estimates the
/// ancillary parameter of a negative binomial target, and refitted by the library when the mixed
/// fit turns out to be perfect. After the fit it makes the output statistics and runs one
/// scoring pass over the training records for the classification table and the gains charts.
///
/// Keeps one status (the last build's) and two warning lists: list 0 for the host, list 1 for
/// the statistical-output document. A model is built once: after a build that built it or
/// that ended with any status other than OK, later builds answer that status.
class GLMMAlgorithm : public AkCommon_820::IAkAlgorithm {
public:
    /// Copies the settings and the variables; nothing built, status OK.
    GLMMAlgorithm(const GLMMSettings& settings, const AkXML_820::AkVarList& variables);
    ~GLMMAlgorithm() override;
    GLMMAlgorithm(const GLMMAlgorithm&) = delete;
    GLMMAlgorithm& operator=(const GLMMAlgorithm&) = delete;

    /// The fit over the training source (the second source is never read). Empties warning list
    /// 0 first; a status other than OK left by an earlier build, or the status of a build that
    /// built the model, is answered unchanged without reading. Errors: 230024 for a source without records; the translated errors of the
    /// settings checks, the fits and the output statistics; the untranslated errors of
    /// DoubleCheckSettings, of the library's output statistics and of the scoring pass; 2 when
    /// the source cannot start another pass; 1 for a cancel during the scoring pass; 230055 for
    /// a missing object. Success (OK or a warning) makes IsModelBuilt true.
    AkCommon_820::AkStatus BuildModel(AkCommon_820::MultiPassRecordIter& training,
                                      AkCommon_820::MultiPassRecordIter* second) override;
    /// True once a build ended without an error.
    bool IsModelBuilt() const override { return fbModelBuilt; }
    /// Fills values with the outputs of the score types set by SetCompScoreTypes, in their order
    /// (the vector outputs of nominal and ordinal targets spread out). Error 6 before a build;
    /// OK with values untouched when no score types are set; warning 230080 with every value
    /// missing for a record that cannot be scored. valueLists is never written.
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, std::vector<double>& values,
                                 std::vector<std::vector<double>>& valueLists) const override;
    /// The model's PMML document: the library's for a model the library fitted whole, the
    /// builder's otherwise; their status is answered. Error 6 before a build, 230055 for a stream
    /// in a failed state. The status of the algorithm is not changed.
    AkCommon_820::AkStatus ExportModel(std::ostream& out, AkCommon_820::AkApplicInfo4XML* application) const override;
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    /// A non-null listener is kept in the settings for the build and the exports; null is ignored.
    void SetProgressListener(AkCommon_820::ProgressListener* listener) override;
    /// A non-null cancel object is kept in the settings and polled by every data pass; null is
    /// ignored.
    void SetCancelPtr(AkCommon_820::AkQueryCancel* cancel) override;
    /// Marks the build cancelled: the next poll of a data pass stops it.
    void Cancel() override;
    std::string GetComponentVersion() const override;
    /// Warning list 0.
    const std::vector<AkCommon_820::AkStatus>& GetWarnings() const override { return fWarnings.GetWarnings(true); }
    /// Writes the settings, the variables, the fitted model and the output statistics, framed by
    /// "GLMMAlgorithm display start" and "GLMMAlgorithm display end", to the stream; the display
    /// stream is restored afterwards.
    void Display(std::ostream& out) const override;

    /// The statistical-output document, written from the output statistics and warning list 1.
    /// The checks of ExportModel (6, then 230055), then the writer's status; a failing writer
    /// writes nothing.
    AkCommon_820::AkStatus ExportTabrix(std::ostream& out) const;
    /// The score outputs Score produces, in the order given.
    void SetCompScoreTypes(const std::vector<GLMMConst_800::ScoreType>& types);
    const std::vector<GLMMConst_800::ScoreType>& GetCompScoreTypes() const { return fvCompScoreTypes; }
    /// Both warning lists and their parameters.
    AkCommon_820::AkWarnings& GetWarningMessages() { return fWarnings; }
    const AkCommon_820::AkWarnings& GetWarningMessages() const { return fWarnings; }
    /// Empties warning list 0.
    void ClearWarnings() { fWarnings.ClearWarnings(); }

    /// The share of correctly classified weight in the scoring pass's classification table;
    /// missing without a pass, without a table or with an empty one.
    double ComputeClassificationAccuracyValue() const;
    /// The same share for a table: the diagonal over the whole; missing for null or an empty table.
    static double ClassificationAccuracy(const ReVero_820::AkClassificationMatrix* table);
    /// The ordinal perfect-classification rule: every covariance parameter at most 1e-8 (none
    /// counts as all) and an accuracy, not missing, within the tolerance of 1.
    static bool IsPerfectClassification(const std::vector<double>& thetas, double accuracy, double tolerance);
    /// The probabilities of the c categories of an ordinal target from its c - 1 cumulative
    /// probabilities r: r0, r_i - r_(i-1), and 1 - r_(c-2) for the last. With fewer cumulative
    /// values than c - 1 (the record was not scored) every probability is missing. probs is
    /// resized to c (its storage kept).
    static void CategoryProbsFromCumulative(const std::vector<double>& cumulative, int nCategories,
                                            std::vector<double>& probs);

    /// The copy of the settings the algorithm works on (a build changes it).
    const GLMMSettings& GetSettings() const { return fSettings; }
    /// The fitted model: the mixed-model builder or the library algorithm (at most one is set).
    const GLMMModelBuilder* GetModelBuilder() const { return fpBuilder.get(); }
    const GZLM_NAMESPACE_800::IGZLAlgorithm* GetGZLAlgorithm() const { return fpGZLAlgorithm.get(); }
    /// Null until a fit has succeeded.
    const GLMMOutputStats* GetOutputStats() const { return fpOutputStats.get(); }
    GLMMOutputStats* GetOutputStats() { return fpOutputStats.get(); }
    /// Null until the scoring pass has started.
    const GLMMScoringDataPass* GetScoringDataPass() const { return fpScoringDataPass.get(); }

private:
    /// The library fit of the whole model (model type 2, the hybrid Hessian for the fit).
    AkCommon_820::AkStatus BuildGZLModel(AkCommon_820::MultiPassRecordIter& training);
    /// Distinct variables of the non-intercept fixed and random effects, and the offset.
    int ComputeNumOfPredictors() const;
    /// The scoring pass over the training records after the fit.
    AkCommon_820::AkStatus DoScoringDataPass(AkCommon_820::MultiPassRecordIter& training, double sampleSize);
    /// Translates a status and adds it to the warnings when it is a warning; answers the
    /// translated status.
    AkCommon_820::AkStatus TranslateAndAdd(const AkCommon_820::AkStatus& status);
    /// Translates every status of the list: the first error is answered, the warnings are added.
    AkCommon_820::AkStatus TranslateList(const std::vector<AkCommon_820::AkStatus>* statuses);
    /// Sizes the multinomial vectors of the mixed-model score record for the target's categories,
    /// so that a record that cannot be scored still gives its missing values.
    void SizeScoreStats();
    /// The checks of both exports (6 before a build, 230055 for a failed stream), then the
    /// export's stage report.
    AkCommon_820::AkStatus StartExport(const std::ostream& out, GLMMReporterConst_800::BuildStage stage) const;
    /// The score outputs the builder's scorer produces for the host.
    const std::vector<GLMMConst_800::ScoreType>& HostScoreTypes() const;

    GLMMSettings fSettings;
    AkXML_820::AkVarList fVarList;
    bool fbModelBuilt = false;
    std::unique_ptr<GLMMModelBuilder> fpBuilder;
    std::unique_ptr<GZLM_NAMESPACE_800::IGZLAlgorithm> fpGZLAlgorithm;
    std::unique_ptr<GLMMOutputStats> fpOutputStats;
    GLMMRecordValidator fValidator;
    ReVero_820::AkCancelInfo fCancelInfo;
    AkCommon_820::AkStatus fStatus;
    AkCommon_820::AkWarnings fWarnings;
    // Reused by every Score call of a mixed model.
    mutable GLMMScoreStats fScoreStats;
    // Reused by every Score call of a library model; made when the library fit is kept.
    std::unique_ptr<GZLM_NAMESPACE_800::GZLScoreStats> fpGZLScoreStats;
    // The library's request bits for fvCompScoreTypes and the target's flag category, kept
    // so that Score looks nothing up per record.
    long fGZLScoreFlags = 0;
    int fFlagTrueIndex = -1;
    std::unique_ptr<GLMMScoringDataPass> fpScoringDataPass;
    std::vector<GLMMConst_800::ScoreType> fvCompScoreTypes;
};

} // namespace AkGLMM_800

#endif
