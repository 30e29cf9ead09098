#ifndef GLMMFIT_GLMMMULTINOMIALSCORERBASE_H
#define GLMMFIT_GLMMMULTINOMIALSCORERBASE_H

#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/settings/GLMMConst.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "lsqcore/AkSatterthwaite.h"
#include "statbase/core/Record.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace AkGLMM_800 {

class GLMMAccumStats;
class GLMMInference;

/// What the record scorers of the two multinomial targets (GLMMNominalScorer,
/// GLMMOrdinalScorer) have in common: the references to the estimates, settings, design and
/// inverse blocks, the design counts, the record's offset and its category-0 design rows
/// (expanded once per record), the residual and Satterthwaite degrees of freedom of the
/// intervals, and the hand-over of the residual-parameter blocks to the Satterthwaite
/// calculator. Not used on its own.
class GLMMMultinomialScorerBase {
public:
    GLMMMultinomialScorerBase(const GLMMMultinomialScorerBase&) = delete;
    GLMMMultinomialScorerBase& operator=(const GLMMMultinomialScorerBase&) = delete;

    /// The calculator of the per-record degrees of freedom of the intervals (null: the residual
    /// t percentile for every interval).
    void SetSatterthwaite(ReVero_820::AkSatterthwaite* satterthwaite);
    /// Residual degrees of freedom for every interval; answers the t percentile of the
    /// settings' confidence level (missing when df is not positive).
    double SetNDfByResidualMethod(double df);

    double GetTPercentile() const { return fTPercentile; }

protected:
    /// Takes C11, the left part of C21 and the first part of C22 from the inference (none when
    /// it is null). `thresholdEntry`: the fixed row must hold at least one entry (the ordinal
    /// threshold's).
    GLMMMultinomialScorerBase(const GLMMCovar_800::GLMMDesignMatrix* design, const GLMMInference* inference,
                              GLMMAccumStats* accumStats, const std::vector<double>& beta,
                              const std::vector<double>& gamma, const GLMMSettings& settings,
                              const std::vector<GLMMConst_800::ScoreType>& scoreTypes, bool transformed,
                              bool thresholdEntry);
    /// The same with the three blocks given directly; each may be null, and each is used only
    /// when its order fits the estimates.
    GLMMMultinomialScorerBase(const GLMMCovar_800::GLMMDesignMatrix* design, const ReVero_820::AkSymMatrix* c11,
                              const ReVero_820::AkRectMatrix* c21LeftPart,
                              const ReVero_820::AkSymBlockDiagMatrix* c22FirstPart, GLMMAccumStats* accumStats,
                              const std::vector<double>& beta, const std::vector<double>& gamma,
                              const GLMMSettings& settings, const std::vector<GLMMConst_800::ScoreType>& scoreTypes,
                              bool transformed, bool thresholdEntry);
    ~GLMMMultinomialScorerBase();

    // Starts a record: forgets its rows and reads its offset; false when the record lacks the
    // offset variable or one of `requiredVars`.
    bool StartRecord(const AkCommon_820::Record& record, const std::vector<int>& requiredVars);
    // Expands the record's category-0 rows once per record.
    bool ExpandRows();
    // Whether beta (and gamma with `withGamma`) fit the design.
    bool EstimatesFit(bool withGamma) const;
    // Gives the calculator the residual-parameter blocks once.
    void HandOverSatterthwaiteBlocks();
    double Percentile(double df) const;
    // The two confidence measures of K category probabilities: probs[index] for
    // 0 <= index < K, and the largest minus the second-largest; false when probs does not hold K
    // values (or the index is outside).
    bool HighestConfidence(double& out, const std::vector<double>& probs, int index) const;
    bool ConfidenceDifference(double& out, const std::vector<double>& probs) const;
    // The first and last lines of the display, around the scorer's own lines.
    void DisplayBegin(const char* name) const;
    void DisplayEnd(const char* name) const;

    const GLMMCovar_800::GLMMDesignMatrix* fpDesign;
    GLMMAccumStats* fpAccumStats;
    const GLMMSettings& frSettings;
    const std::vector<GLMMConst_800::ScoreType>& frScoreTypes;
    const std::vector<double>& frBeta;
    const std::vector<double>& frGamma;
    const ReVero_820::AkSymMatrix* fpC11;
    const ReVero_820::AkRectMatrix* fpC21LeftPart;
    const ReVero_820::AkSymBlockDiagMatrix* fpC22FirstPart;
    const AkCommon_820::Record* fpRecord;
    int fNFixedEntries;
    int fNFixedParams;
    int fNRandomEntries;
    int fNRandParamsInSS;
    int fNSuperSubjects;
    int fNCategories;
    double fOffset;
    int fOffsetVar;
    double fOffsetValue;
    // The record's rows of category 0.
    std::vector<int> fvXIndices;
    std::vector<double> fvXValues;
    std::vector<int> fvZIndices;
    std::vector<double> fvZValues;
    bool fbRowsDone;
    bool fbRowsOK;
    bool fbTransformed;
    bool fbThresholdEntry;
    ReVero_820::AkSatterthwaite* fpSatterthwaite;
    bool fbSatterthwaiteBlocksGiven;
    std::vector<std::vector<ReVero_820::AkRectMatrix*>> fvvWZXDeriv;
    std::vector<std::vector<ReVero_820::AkSymMatrix*>> fvvWZZDeriv;
    double fResidualDF;
    // The degrees of freedom the intervals use, one per interval (sized by the scorer): the
    // residual value, or a form's Satterthwaite values while its intervals are computed.
    std::vector<double> fvIntervalDF;
    double fTPercentile;
    // Work areas: fixed rows minus C21L'z (dense over the fixed parameters) and C11 times them,
    // sized by the scorer; the tied categories.
    std::vector<double> fvD;
    std::vector<double> fvCD;
    std::vector<int> fvTies;
};

} // namespace AkGLMM_800

#endif
