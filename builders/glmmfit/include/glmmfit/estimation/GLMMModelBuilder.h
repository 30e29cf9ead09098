#ifndef GLMMFIT_GLMMMODELBUILDER_H
#define GLMMFIT_GLMMMODELBUILDER_H

#include "glmmfit/design/GLMMCovarManager.h"
#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/estimation/GLMMDataHandler.h"
#include "glmmfit/estimation/GLMMInference.h"
#include "glmmfit/estimation/GLMMRecordValidator.h"
#include "glmmfit/estimation/GLMMScoreStats.h"
#include "glmmfit/estimation/GLMMScorer.h"
#include "glmmfit/settings/GLMMConst.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "lsqcore/AkSatterthwaite.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/stats/AkClassificationMatrix.h"
#include "statbase/stats/GainsChart.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/xml/AkApplicInfo4XML.h"

#include <memory>
#include <ostream>
#include <vector>

namespace AkGLMM_800 {

class GLMMOuterLoop;

/// One fit of a generalized linear mixed model for the component algorithm. BuildModel creates,
/// in this order and owning each, the design matrix with its factor tables, the data handler
/// (whose first pass fills the tables), the covariance manager and the accumulated statistics,
/// then runs the outer linearization loop and keeps its estimates: covariance parameters theta,
/// fixed effects beta, random effects gamma and their redundancy. After the fit it makes and owns
/// the inference statistics, the Satterthwaite calculator (with that degrees-of-freedom method)
/// and the record scorer, all alive as long as the builder.
class GLMMModelBuilder {
public:
    /// Stores the references (all must outlive the builder) and computes the two transformation
    /// flags: fixed effects transformed when the settings ask for it; the target as well when the
    /// model also has an intercept and is normal with the identity link.
    GLMMModelBuilder(const GLMMSettings& settings, const AkXML_820::AkVarList& varList,
                     GLMMRecordValidator& validator, ReVero_820::AkCancelInfo& cancelInfo,
                     AkCommon_820::AkWarnings& warnings);
    ~GLMMModelBuilder();
    GLMMModelBuilder(const GLMMModelBuilder&) = delete;
    GLMMModelBuilder& operator=(const GLMMModelBuilder&) = delete;

    /// The fit over the training source. Answers the first error of a step as it came (an error
    /// held from before is answered at once): the factor-table pass, 230026 for frequency weights
    /// above 1 with a repeated block other than ID, the parameter layout, the accumulated
    /// statistics, the outer loop, the covariance of the fixed estimates, the X'X pass (1 for a
    /// cancel, the source's restart failure), the model testing and the effect tests. The outer
    /// loop's warning 230092 (perfect fit) is answered with the model not built, for a refit
    /// without random effects. A built model answers the effect tests' status (OK or a warning)
    /// and has its scorer. A second call answers 303 and changes nothing.
    AkCommon_820::AkStatus BuildModel(AkCommon_820::MultiPassRecordIter& training);
    /// Scores one record into `stats` (reset first) with the scorer, made here when there is
    /// none. Before a successful build: the held error, else 311, and `stats` is untouched.
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, GLMMScoreStats& stats);
    /// Writes the fixed part of the built model as a PMML document (GLMMPMMLExporter) with the
    /// record counts, information criteria, predictor count, classification table (binomial and
    /// multinomial targets) and gains set on the builder; appInfo (may be null) gives the
    /// header's texts. Answers the held error, 6 before a build, 2 for a stream in a failed
    /// state, else the writer's status; on any error nothing is written.
    AkCommon_820::AkStatus ExportModel(std::ostream& out, AkCommon_820::AkApplicInfo4XML* appInfo) const;

    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    bool IsModelBuilt() const { return fbModelBuilt; }
    /// For a categorical target, the index of its category standing for true; else -1.
    int GetTrueIndexForFlagTarget() const;
    /// For a categorical target, whether it is a flag; else false.
    bool IsTargetAFlag() const;
    /// True when the model has no residual parameter (fixed scale): default repeated block,
    /// fixed scale value and a binomial, negative binomial, Poisson or multinomial target.
    bool IsFixedScale() const;

    const std::vector<double>& GetTheta() const { return fvTheta; }
    const std::vector<double>& GetBeta() const { return fvBeta; }
    const std::vector<double>& GetGamma() const { return fvGamma; }
    const ReVero_820::AkBitSet& GetBetaRedundancy() const { return fBetaRedundancy; }
    const ReVero_820::AkBitSet& GetThetaRedundancy() const { return fThetaRedundancy; }
    /// The objects of the fit (null until created).
    const GLMMCovar_800::GLMMDesignMatrix* GetDesignMatrix() const { return fpDesignMatrix.get(); }
    const GLMMCovar_800::GLMMCovarManager* GetCovManager() const { return fpCovManager.get(); }
    /// The covariance manager for the G blocks, which it forms from the fitted thetas on request.
    GLMMCovar_800::GLMMCovarManager* GetCovManager() { return fpCovManager.get(); }
    const GLMMAccumStats* GetAccumStats() const { return fpAccumStats.get(); }
    const GLMMDataHandler* GetDataHandler() const { return fpDataHandler.get(); }
    /// The inference statistics (null until the fit has made them).
    const GLMMInference* GetInference() const { return fpInference.get(); }
    /// The Satterthwaite calculator (null unless the fit made one for Satterthwaite's method).
    ReVero_820::AkSatterthwaite* GetSatterthwaite() const { return fpSatterthwaite.get(); }
    /// The record scorer (null until the build has finished or Score has made it).
    const GLMMScorer* GetScorer() const { return fpScorer.get(); }

    /// Copies the score outputs; when the scorer exists it gets them too. Types set before the
    /// build are the scorer's; when none are set the settings' are.
    void SetScoringTypes(const std::vector<GLMMConst_800::ScoreType>& types);
    const std::vector<GLMMConst_800::ScoreType>& GetScoringTypes() const { return fvScoringTypes; }

    /// The algorithm's scoring-pass results, kept for the model document.
    void SetNumOfPredictors(int n) { fNumOfPredictors = n; }
    int GetNumOfPredictors() const { return fNumOfPredictors; }
    void SetClassification(const ReVero_820::AkClassificationMatrix& table) { fClassification = table; }
    const ReVero_820::AkClassificationMatrix& GetClassification() const { return fClassification; }
    void SetGainsRegr(const std::vector<ReVero_820::LiftInfo>& gains) { fvGainsRegr = gains; }
    const std::vector<ReVero_820::LiftInfo>& GetGainsRegr() const { return fvGainsRegr; }
    void SetGainCls(const std::vector<std::vector<ReVero_820::LiftInfo>>& gains) { fvGainsCls = gains; }
    const std::vector<std::vector<ReVero_820::LiftInfo>>& GetGainsCls() const { return fvGainsCls; }
    bool IsFixedEffectsTransformed() const { return fbTransformFixedEffects; }
    bool IsDependentTransformed() const { return fbTransformDependent; }

    void Display() const;

private:
    /// Creates the design matrix, registers the subject, group and repeated variables with their
    /// category counts in the factor tables and sets up the record validator.
    AkCommon_820::AkStatus SetupAllStructures();
    /// Error 230123 for the first random block whose subject has a single level in the records
    /// the factor tables counted (the block's subject fields as the code's text parameter); OK
    /// when every block with subjects has two or more.
    AkCommon_820::AkStatus CheckSubjectLevels(const GLMMCovar_800::GLMMFactorTables& tables);
    /// The steps of BuildModel, which then gives back the records the data handler kept.
    AkCommon_820::AkStatus Fit(AkCommon_820::MultiPassRecordIter& training);
    /// Categories of a variable of the list (0 when the list has no such variable).
    int NCategoriesOf(int var) const;
    /// After the outer loop: the inference statistics, the Satterthwaite calculator and the
    /// tables and tests; the status of the first failing step.
    AkCommon_820::AkStatus ComputeInference(const GLMMOuterLoop& loop);
    /// The scorer over the fit, with the score types set before (else the settings') and the
    /// Satterthwaite calculator or the residual degrees of freedom.
    void CreateScorer();

    const GLMMSettings& frSettings;
    const AkXML_820::AkVarList& frVarList;
    bool fbModelBuilt = false;
    bool fbTransformFixedEffects = false;
    bool fbTransformDependent = false;
    std::unique_ptr<GLMMDataHandler> fpDataHandler;
    GLMMRecordValidator& frValidator;
    std::unique_ptr<GLMMCovar_800::GLMMCovarManager> fpCovManager;
    std::unique_ptr<GLMMCovar_800::GLMMDesignMatrix> fpDesignMatrix;
    std::unique_ptr<GLMMAccumStats> fpAccumStats;
    std::unique_ptr<GLMMInference> fpInference;
    std::unique_ptr<ReVero_820::AkSatterthwaite> fpSatterthwaite;
    std::vector<double> fvTheta;
    std::vector<double> fvBeta;
    std::vector<double> fvGamma;
    ReVero_820::AkBitSet fBetaRedundancy;
    ReVero_820::AkBitSet fThetaRedundancy;
    std::unique_ptr<GLMMScorer> fpScorer;
    ReVero_820::AkCancelInfo& frCancelInfo;
    AkCommon_820::AkStatus fStatus;
    AkCommon_820::AkWarnings& frWarnings;
    std::vector<GLMMConst_800::ScoreType> fvScoringTypes;
    int fNumOfPredictors = 0;
    ReVero_820::AkClassificationMatrix fClassification{0};
    std::vector<ReVero_820::LiftInfo> fvGainsRegr;
    std::vector<std::vector<ReVero_820::LiftInfo>> fvGainsCls;
    // The derivatives of C11 in the thetas as the plain pointers the Satterthwaite calculator
    // keeps a reference to.
    std::vector<ReVero_820::AkSymMatrix*> fvDerivC11;
    // The structure variables and their category counts handed to the record validator.
    std::vector<int> fvStructureVars;
    std::vector<int> fvStructureNCats;
};

} // namespace AkGLMM_800

#endif
