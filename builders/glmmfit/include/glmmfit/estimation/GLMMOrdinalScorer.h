#ifndef GLMMFIT_GLMMORDINALSCORER_H
#define GLMMFIT_GLMMORDINALSCORER_H

#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/estimation/GLMMMultinomialScorerBase.h"
#include "glmmfit/estimation/GLMMScoreStats.h"
#include "glmmfit/settings/GLMMConst.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "lsqcore/AkSatterthwaite.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <utility>
#include <vector>

namespace AkGLMM_800 {

class GLMMAccumStats;
class GLMMInference;

/// Scores the records of a mixed model whose target is ordinal multinomial: a cumulative link
/// model with K ordered categories and J = K - 1 thresholds, eta_j = theta_j - x'b - z'g + o
/// (the design row carries the signs) and F_j = h(eta_j) the cumulative probability of the
/// categories up to j. Per record, in a conditional (PQL) and a marginal (MQL) form: the J linear
/// predictors and their standard errors, the J cumulative probabilities with confidence
/// intervals (the threshold's interval of eta carried through h, clipped to [0, 1]), the
/// predicted category (near ties broken by the training weights) and the two confidence
/// measures, each from the category probabilities of its own form. Residuals and propensities
/// are not produced.
///
/// Used through GLMMScorer; the same ownership, allocation and threading rules as
/// GLMMNominalScorer.
class GLMMOrdinalScorer : public GLMMMultinomialScorerBase {
public:
    enum Form : int { kPQL = 0, kMQL = 1 };

    /// Takes C11, the left part of C21 and the first part of C22 from the inference (none when
    /// it is null); the link is the settings' cumulative link.
    GLMMOrdinalScorer(const GLMMCovar_800::GLMMDesignMatrix* design, const GLMMInference* inference,
                      GLMMAccumStats* accumStats, const std::vector<double>& beta, const std::vector<double>& gamma,
                      const GLMMSettings& settings, const std::vector<GLMMConst_800::ScoreType>& scoreTypes,
                      bool transformed);
    /// The same with the three blocks given directly; each may be null.
    GLMMOrdinalScorer(const GLMMCovar_800::GLMMDesignMatrix* design, const ReVero_820::AkSymMatrix* c11,
                      const ReVero_820::AkRectMatrix* c21LeftPart, const ReVero_820::AkSymBlockDiagMatrix* c22FirstPart,
                      GLMMAccumStats* accumStats, const std::vector<double>& beta, const std::vector<double>& gamma,
                      const GLMMSettings& settings, const std::vector<GLMMConst_800::ScoreType>& scoreTypes,
                      bool transformed);
    GLMMOrdinalScorer(const GLMMOrdinalScorer&) = delete;
    GLMMOrdinalScorer& operator=(const GLMMOrdinalScorer&) = delete;
    ~GLMMOrdinalScorer();

    // SetSatterthwaite (null: the residual t percentile) and SetNDfByResidualMethod (residual
    // degrees of freedom for every threshold) come from GLMMMultinomialScorerBase.

    /// As GLMMNominalScorer::Score: types not produced are skipped, error 230055 for an empty
    /// list or a failed step.
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, GLMMScoreStats& stats);

    // ---- the steps of Score, each answering success ----
    bool CopyRecord(const AkCommon_820::Record& record);
    bool ComputePQLPredValue(std::vector<double>& eta);
    bool ComputeMQLPredValue(std::vector<double>& eta);
    /// F_j = h(eta_j).
    bool ComputePredProb(std::vector<double>& probs, const std::vector<double>& eta) const;
    /// The category of the largest of the K category probabilities derived from the J
    /// cumulative ones (left in the scratch vector); ties within 2^-26 / (J + 2) go to the
    /// category with the largest training weight.
    bool ComputePredCat(int& category, const std::vector<double>& cumulative);
    /// One (lower, upper) pair per threshold on the cumulative-probability scale.
    bool ComputeConfInterval(std::vector<std::pair<double, double>>& pairs, const std::vector<double>& eta,
                             const std::vector<double>& se);
    /// pi[index] for 0 <= index <= J.
    bool ComputeConf1(double& out, const std::vector<double>& pi, int index) const;
    /// Largest minus second-largest of the K values of pi.
    bool ComputeConf2(double& out, const std::vector<double>& pi) const;
    /// The K category probabilities of J cumulative ones: F_0, F_j - F_(j-1), 1 - F_(J-1).
    bool DeriveCategoryProbs(const std::vector<double>& cumulative, std::vector<double>& pi) const;

    int GetNThresholds() const { return fNThresholds; }
    /// The category probabilities last derived (scratch).
    const std::vector<double>& GetCategoryProbs() const { return fvCategoryProbs; }

    void Display() const;

private:
    struct FormCache {
        bool etaDone = false;
        bool etaOK = false;
        bool cumDone = false;
        bool catDone = false;
        bool varDone = false;
        bool varOK = false;
        bool dfDone = false;
        bool dfOK = false;
        int category = -1;
        std::vector<double> eta;
        std::vector<double> cumulative;
        std::vector<double> variance;  // the diagonal of the covariance of eta
        std::vector<double> se;
        std::vector<double> df;        // per threshold, Satterthwaite
    };

    // Sizes the per-form results and the work areas (both constructors).
    void SizeWorkAreas();
    bool LinearPredictors(int form);
    bool Cumulative(int form);
    bool Category(int form);
    bool Variances(int form);
    bool StdErrors(int form);
    bool Intervals(int form, std::vector<std::pair<double, double>>& pairs);
    bool DegreesOfFreedom(int form);
    double Inverse(double eta) const;

    std::unique_ptr<ReVero_820::IAkLinkFunc> fpLinkFunc;
    int fNThresholds;
    // The fixed row of one threshold as the Satterthwaite calculator reads it. The category-0
    // fixed row of the base has the threshold's parameter first; the random row is the same
    // for every threshold.
    std::vector<int> fvXjIndices;
    std::vector<double> fvCategoryProbs;
    FormCache fvForms[2];
};

} // namespace AkGLMM_800

#endif
