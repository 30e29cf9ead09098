#ifndef GLMMFIT_GLMMSCORER_H
#define GLMMFIT_GLMMSCORER_H

#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/estimation/GLMMGeneralScorer.h"
#include "glmmfit/estimation/GLMMNominalScorer.h"
#include "glmmfit/estimation/GLMMOrdinalScorer.h"
#include "glmmfit/estimation/GLMMScoreStats.h"
#include "glmmfit/settings/GLMMConst.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "lsqcore/AkSatterthwaite.h"
#include "statbase/core/Record.h"
#include "statbase/core/AkStatus.h"

#include <memory>
#include <vector>

namespace AkGLMM_800 {

class GLMMAccumStats;
class GLMMInference;

/// The record scorer of a fitted mixed model: picks the scorer of the target distribution and
/// forwards to it. It keeps its own copy of the score-type list, which the scorer reads by
/// reference, so SetScoreTypes changes what the next Score produces. The estimates, settings,
/// design, inference and accumulated statistics are the caller's and must outlive it.
class GLMMScorer {
public:
    /// Copies the score types and makes the scorer of the settings' distribution. Design rows
    /// are always expanded untransformed: the two transformation flags are accepted and not
    /// passed on.
    GLMMScorer(const std::vector<double>& beta, const std::vector<double>& gamma, const std::vector<double>& theta,
               const GLMMSettings& settings, const GLMMCovar_800::GLMMDesignMatrix* design,
               const GLMMInference* inference, GLMMAccumStats* accumStats, int trueIndex,
               const std::vector<GLMMConst_800::ScoreType>& scoreTypes, bool fixedTransformed,
               bool dependentTransformed);
    ~GLMMScorer();
    GLMMScorer(const GLMMScorer&) = delete;
    GLMMScorer& operator=(const GLMMScorer&) = delete;

    /// Replaces the score-type list.
    void SetScoreTypes(const std::vector<GLMMConst_800::ScoreType>& types);
    /// Hands the per-record degrees-of-freedom calculator to the scorer in use.
    void SetSatterthwaite(ReVero_820::AkSatterthwaite* satterthwaite);
    /// Hands the residual degrees of freedom to the scorer in use.
    void SetNDfByResidualMethod(double df);
    /// Scores one record into `stats` (reset by the caller). Error 230055 when there is no
    /// scorer for the distribution; otherwise the scorer's status (warning 230080 for a record
    /// the general scorer cannot score; error 230055 for an empty request list or a failed
    /// step of the nominal or ordinal scorer).
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, GLMMScoreStats& stats);

    /// The scorer of a target that is neither nominal nor ordinal (null for those targets).
    GLMMGeneralScorer* GetGeneralScorer() { return fpGeneralScorer.get(); }
    /// The scorer of a nominal (ordinal) multinomial target; null for other targets.
    GLMMNominalScorer* GetNominalScorer() { return fpNominalScorer.get(); }
    GLMMOrdinalScorer* GetOrdinalScorer() { return fpOrdinalScorer.get(); }
    const std::vector<GLMMConst_800::ScoreType>& GetScoreTypes() const { return fvScoreTypes; }
    const GLMMSettings& GetSettings() const { return frSettings; }

private:
    std::unique_ptr<GLMMGeneralScorer> fpGeneralScorer;
    std::unique_ptr<GLMMNominalScorer> fpNominalScorer;
    std::unique_ptr<GLMMOrdinalScorer> fpOrdinalScorer;
    const GLMMSettings& frSettings;
    std::vector<GLMMConst_800::ScoreType> fvScoreTypes;
};

} // namespace AkGLMM_800

#endif
