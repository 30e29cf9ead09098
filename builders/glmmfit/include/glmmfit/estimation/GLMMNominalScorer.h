#ifndef GLMMFIT_GLMMNOMINALSCORER_H
#define GLMMFIT_GLMMNOMINALSCORER_H

#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/estimation/GLMMMultinomialScorerBase.h"
#include "glmmfit/estimation/GLMMScoreStats.h"
#include "glmmfit/settings/GLMMConst.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "lsqcore/AkSatterthwaite.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <utility>
#include <vector>

namespace AkGLMM_800 {

class GLMMAccumStats;
class GLMMInference;

/// Scores the records of a mixed model whose target is nominal multinomial: a baseline-category
/// logit model with K categories, the last one the reference. Per record, in a conditional (PQL,
/// with the random effects) and a marginal (MQL) form: the K - 1 linear predictors and their
/// standard errors, the K category probabilities with delta-method confidence intervals clipped
/// to [0, 1], the predicted category (near ties broken by the training weights of the categories)
/// and the two confidence measures. Residuals and propensities are not produced.
///
/// The fixed parameters form K - 1 blocks of pX parameters, one per non-reference category, and
/// the random parameters of a super-subject K - 1 blocks of pZ; the row of category k is the
/// record's category-0 row shifted by k pX (fixed) or k pZ (random).
///
/// Used through GLMMScorer. The estimates, settings, design, inference blocks and accumulated
/// statistics are the caller's and must outlive the scorer; the score-type list is read by
/// reference at every Score. Each quantity is computed at most once per record; nothing is
/// allocated per record once the first record has sized the work areas (the Satterthwaite
/// calculator, when set, works in its own storage). One thread at a time.
class GLMMNominalScorer : public GLMMMultinomialScorerBase {
public:
    /// PQL or MQL form of one quantity.
    enum Form : int { kPQL = 0, kMQL = 1 };

    /// Takes C11, the left part of C21 and the first part of C22 from the inference (none when
    /// it is null: then standard errors and intervals cannot be computed).
    GLMMNominalScorer(const GLMMCovar_800::GLMMDesignMatrix* design, const GLMMInference* inference,
                      GLMMAccumStats* accumStats, const std::vector<double>& beta, const std::vector<double>& gamma,
                      const GLMMSettings& settings, const std::vector<GLMMConst_800::ScoreType>& scoreTypes,
                      bool transformed);
    /// The same with the three blocks of the inverse of the mixed-model equations given directly
    /// (C21 = -C21L C11, C22 = C22F + C21L C11 C21L'); each may be null.
    GLMMNominalScorer(const GLMMCovar_800::GLMMDesignMatrix* design, const ReVero_820::AkSymMatrix* c11,
                      const ReVero_820::AkRectMatrix* c21LeftPart, const ReVero_820::AkSymBlockDiagMatrix* c22FirstPart,
                      GLMMAccumStats* accumStats, const std::vector<double>& beta, const std::vector<double>& gamma,
                      const GLMMSettings& settings, const std::vector<GLMMConst_800::ScoreType>& scoreTypes,
                      bool transformed);
    GLMMNominalScorer(const GLMMNominalScorer&) = delete;
    GLMMNominalScorer& operator=(const GLMMNominalScorer&) = delete;
    ~GLMMNominalScorer();

    // SetSatterthwaite (null: the residual t percentile for every category) and
    // SetNDfByResidualMethod (residual degrees of freedom for every category) come from
    // GLMMMultinomialScorerBase.

    /// Scores the record for every requested type in list order. Types this scorer does not
    /// produce (residuals, propensities, 19, 21) are skipped. Error 230055 for an empty list or
    /// when a step fails (a row that cannot be expanded, estimates or inverse blocks that do not
    /// fit the design); the results of the types before the failure stay in `stats`.
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, GLMMScoreStats& stats);

    // ---- the steps of Score, each answering success ----
    /// Starts a record: its offset, every per-record flag cleared.
    bool CopyRecord(const AkCommon_820::Record& record);
    /// The K - 1 linear predictors of the form and S = sum_k exp(eta_k - m) when their largest
    /// value m is positive, else sum_k exp(eta_k).
    bool ComputePQLPredValue(std::vector<double>& eta, double& sum);
    bool ComputeMQLPredValue(std::vector<double>& eta, double& sum);
    /// The K probabilities from the K - 1 linear predictors (scaled by exp(-m) when m > 0, so
    /// that no exponent overflows).
    bool ComputePredProb(std::vector<double>& probs, const std::vector<double>& eta, double sum) const;
    /// The category of the largest probability; probabilities within 2^-26 / (K + 1) of the best
    /// tie, and the tie goes to the category with the largest training weight (the earliest of
    /// equal weights).
    bool ComputePredCat(int& category, const std::vector<double>& probs);
    /// The (K - 1) x (K - 1) covariance of the linear predictors.
    bool ComputePQLPredValEstCovMat(ReVero_820::AkSymMatrix& cov);
    bool ComputeMQLPredValEstCovMat(ReVero_820::AkSymMatrix& cov);
    /// se_k = sqrt(max(0, cov_kk)).
    bool ComputeEstStdErr(std::vector<double>& se, const ReVero_820::AkSymMatrix& cov) const;
    /// One (lower, upper) pair per category on the probability scale: p_i -/+ t sqrt(g'cov g),
    /// g the gradient of p_i in the linear predictors, clipped to [0, 1]. With a Satterthwaite
    /// calculator t comes from the category's degrees of freedom (GetCategoryDF), else it is
    /// the residual t percentile; a pair stays missing without a t.
    bool ComputeConfInterval(std::vector<std::pair<double, double>>& pairs, const std::vector<double>& eta,
                             const std::vector<double>& probs, const ReVero_820::AkSymMatrix& cov);
    /// probs[index] for 0 <= index < K.
    bool ComputeConf1(double& out, const std::vector<double>& probs, int index) const;
    /// Largest minus second-largest probability.
    bool ComputeConf2(double& out, const std::vector<double>& probs) const;

    int GetNCategories() const { return fNCategories; }
    /// The per-category degrees of freedom of the current record's intervals.
    const std::vector<double>& GetCategoryDF() const { return fvIntervalDF; }

    void Display() const;

private:
    // Everything one form computes for the current record.
    struct FormCache {
        bool etaDone = false;
        bool etaOK = false;
        bool probDone = false;
        bool covDone = false;
        bool covOK = false;
        bool dfDone = false;
        bool dfOK = false;       // false: the intervals of this record stay uncomputed
        double sum = 0.0;        // the scaled sum of exp(eta_k) of the predictor step
        std::vector<double> eta;
        std::vector<double> probs;
        std::vector<double> se;
        std::vector<double> df;  // per category, Satterthwaite
        ReVero_820::AkSymMatrix cov;
    };

    // Sizes the per-form results and the work areas (both constructors).
    void SizeWorkAreas();
    // The K - 1 linear predictors, with the random part for PQL, and their scaled sum.
    bool PredValue(std::vector<double>& eta, double& sum, bool withRandom);
    bool LinearPredictors(int form);
    bool Probabilities(int form);
    bool Covariance(int form);
    bool Intervals(int form, std::vector<std::pair<double, double>>& pairs);
    // The per-category Satterthwaite degrees of freedom of the form; false when a row or a
    // product fails. dfOK stays false for an unknown super-subject.
    bool DegreesOfFreedom(int form);
    // The gradient of p_i in the K - 1 linear predictors into fvGradient.
    void Gradient(const std::vector<double>& probs, int i);
    // The super-subject of the record, -1 when unknown; 0 without super-subject variables.
    int SuperSubjectIndex();

    int fPX;
    int fPZ;
    std::vector<int> fvSuperSubjectVars;
    std::vector<int> fvSuperSubjectValues;
    int fSSIndex;
    bool fbSSIndexDone;
    FormCache fvForms[2];
    // Work areas: the gradient of one probability; the dense L and M rows of the Satterthwaite
    // computation. fvD and fvCD hold one fixed row minus C21L'z per category.
    std::vector<double> fvGradient;
    std::vector<double> fvDenseL;
    std::vector<double> fvDenseM;
};

} // namespace AkGLMM_800

#endif
