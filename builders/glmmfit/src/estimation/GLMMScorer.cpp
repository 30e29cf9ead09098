/*
 * Forwards the scoring of one record to the scorer that fits the target distribution. The
 * constructor reads the distribution type once and creates the ordinal, the nominal or, for any
 * other distribution, the general scorer. The setters and Score then test the three pointers, so a
 * call reaches whichever scorer exists. Optional inputs such as the Satterthwaite calculator are
 * passed on by the setters and take part in the Score calls that follow.
 */
#include "glmmfit/estimation/GLMMScorer.h"

#include "glmmfit/settings/GLMMStatus.h"

namespace AkGLMM_800 {

GLMMScorer::GLMMScorer(const std::vector<double>& beta, const std::vector<double>& gamma,
                       const std::vector<double>& theta, const GLMMSettings& settings,
                       const GLMMCovar_800::GLMMDesignMatrix* design, const GLMMInference* inference,
                       GLMMAccumStats* accumStats, int trueIndex,
                       const std::vector<GLMMConst_800::ScoreType>& scoreTypes, bool fixedTransformed,
                       bool dependentTransformed)
    : frSettings(settings), fvScoreTypes(scoreTypes) {
    (void)fixedTransformed;
    (void)dependentTransformed;
    // Exactly one of the three pointers is filled here, and the other methods rely on that. Only
    // the general scorer receives theta and trueIndex.
    const AkConst::DistType dist = settings.GetDistType();
    if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL) {
        fpOrdinalScorer = std::make_unique<GLMMOrdinalScorer>(design, inference, accumStats, beta, gamma, settings,
                                                              fvScoreTypes, false);
    } else if (dist == AkConst::DIST_NOMINAL_MULTINOMIAL) {
        fpNominalScorer = std::make_unique<GLMMNominalScorer>(design, inference, accumStats, beta, gamma, settings,
                                                              fvScoreTypes, false);
    } else {
        fpGeneralScorer = std::make_unique<GLMMGeneralScorer>(beta, gamma, theta, settings, design, inference,
                                                              accumStats, fvScoreTypes, trueIndex, false, false);
    }
}

GLMMScorer::~GLMMScorer() = default;

void GLMMScorer::SetScoreTypes(const std::vector<GLMMConst_800::ScoreType>& types) { fvScoreTypes = types; }

// The raw pointer is passed through without taking ownership in this class.
void GLMMScorer::SetSatterthwaite(ReVero_820::AkSatterthwaite* satterthwaite) {
    if (fpGeneralScorer)
        fpGeneralScorer->SetSatterthwaite(satterthwaite);
    if (fpNominalScorer)
        fpNominalScorer->SetSatterthwaite(satterthwaite);
    if (fpOrdinalScorer)
        fpOrdinalScorer->SetSatterthwaite(satterthwaite);
}

void GLMMScorer::SetNDfByResidualMethod(double df) {
    if (fpGeneralScorer)
        fpGeneralScorer->SetNDfByResidualMethod(df);
    if (fpNominalScorer)
        fpNominalScorer->SetNDfByResidualMethod(df);
    if (fpOrdinalScorer)
        fpOrdinalScorer->SetNDfByResidualMethod(df);
}

AkCommon_820::AkStatus GLMMScorer::Score(const AkCommon_820::Record& record, GLMMScoreStats& stats) {
    // Since a single scorer exists, the order of these tests does not affect the result.
    if (fpGeneralScorer)
        return fpGeneralScorer->Score(record, stats);
    if (fpNominalScorer)
        return fpNominalScorer->Score(record, stats);
    if (fpOrdinalScorer)
        return fpOrdinalScorer->Score(record, stats);
    // Reached only without any scorer, which the constructor's final else branch rules out for a
    // newly built object.
    return GLMMStatus::Error(GLMMStatus::kInternalError);
}

} // namespace AkGLMM_800
