#ifndef DISCRIMEVAL_DAMODEL_H
#define DISCRIMEVAL_DAMODEL_H

#include "discrimeval/DMatrix.h"
#include "pmmlcore/BaseModel.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class DAResult;
class ScoreValue;

/// A discriminant model given as canonical discriminant functions: a coefficient matrix
/// (predictors × functions) and constants map a case's predictor values to function values F;
/// each target category has a centroid in function space, an inverse covariance matrix
/// (identity unless given) and a prior. Category k scores
///   s_k = -0.5 (D²_k - ln |det Σ⁻¹_k|) + ln prior_k,  D²_k = (F - centroid_k) Σ⁻¹_k (F - centroid_k)ᵀ,
/// and the posterior probabilities are the exponentials of the scores shifted by their maximum,
/// normalised (0 at a shifted score of -46 or less). Scores into a DAResult.
///
/// Filled by the translator in this order: dictionary and version (model base), SetTargetVar,
/// roles, SetPredictorNames, SetFunctionNames, SetCategoryNames, Setup, SetFunctionCoefficients,
/// SetFunctionConstants, SetFGCs, SetInvCovs (when given), SetPriorProbs. Every per-category
/// list is in the order of the category names. Scoring changes only the record positions of
/// the predictors (set on the first record) and the model's work areas: one thread at a time.
class DAModel : public BaseModel {
public:
    /// The model kind code (GetModelType).
    static constexpr int kModelType = 8;

    /// The matrices of the model.
    class ModelImp {
    public:
        /// Builds the defaults for that many predictors, functions and categories: zero
        /// coefficients (predictors × functions) and constants (1 × functions), one zero
        /// centroid (1 × functions) and one identity inverse covariance (functions × functions)
        /// per category. Replaces what was there.
        void Setup(int predictors, int functions, int categories);
        /// Each setter copies the matrix it is given.
        void SetFunctionCoefficients(const DMatrix& m) { fCoefficients = m; }
        void SetFunctionConstants(const DMatrix& m) { fConstants = m; }
        void SetFGC(int index, const DMatrix& m) { fvFGCs[index] = m; }
        /// Row k of a categories × functions matrix becomes centroid k.
        void SetFGCs(const DMatrix& rows, int categories, int functions);
        void SetInvCov(const DMatrix& m, int index) { fvInvCovs[index] = m; }

        const DMatrix& GetFunctionCoefficients() const { return fCoefficients; }
        const DMatrix& GetFunctionConstants() const { return fConstants; }
        const std::vector<DMatrix>& GetFGCs() const { return fvFGCs; }
        const std::vector<DMatrix>& GetInvCovs() const { return fvInvCovs; }

    private:
        DMatrix fCoefficients;
        DMatrix fConstants;
        std::vector<DMatrix> fvFGCs;
        std::vector<DMatrix> fvInvCovs;
    };

    /// An empty model with its matrices record.
    DAModel();
    DAModel(const DAModel&) = delete;
    DAModel& operator=(const DAModel&) = delete;
    /// Deletes the category values and the matrices; the model base deletes the dictionary and
    /// the version.
    ~DAModel() override;

    void SetPredictionOnly(bool on) override { fPredictionOnly = on; }
    /// For role 1 a new dictionary holding a clone of the target; for another role clones of
    /// every dictionary variable with that role, in dictionary order. Owned by the caller; null
    /// when no variable has the role.
    ScoreDictionary* GetVarsOfRole(VarRole role) const override;
    /// Scores one case into result (a DAResult, reused when the caller passes one). Error
    /// 90029 for a null record, and for a missing predictor that the missing-value policy does
    /// not replace (policy 1 or 2; policy 0 without a mean in the variable's statistics): the
    /// prediction is then the system-missing number and the pairs are left as they were. Any
    /// other policy reads a missing predictor as 0. The flag is not used.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    int GetModelType() const override { return kModelType; }
    bool GetPredictionOnly() const override { return fPredictionOnly; }
    void Display(std::ostream& out) const override;

    /// Derives the counts (functions and categories from the name lists, predictors from the
    /// dictionary's size less the target), pads or cuts the predictor names to that count,
    /// looks the predictor variables up by name, builds the default matrices, every
    /// "Absolute Dinv" 1 and every prior 0. Call it once the dictionary and the names are set.
    void Setup();
    /// The dictionary variable of that name becomes the target (role 1); false, nothing
    /// changed, for a name the dictionary lacks (or no dictionary).
    bool SetTargetVar(const std::string& name);
    bool SetTargetVar(const ScoreDictVar* var);
    /// Copies the target's name (empty without a target).
    void GetTargetVarName(std::string& name) const;

    void SetPredictorNames(const std::vector<std::string>& names) { fvPredictorNames = names; }
    const std::vector<std::string>& GetPredictorNames() const { return fvPredictorNames; }
    void SetFunctionNames(const std::vector<std::string>& names) { fvFunctionNames = names; }
    const std::vector<std::string>& GetFunctionNames() const { return fvFunctionNames; }
    /// Stores the category names and makes one category value per name, replacing those made
    /// before: a text value of the name for a target that is not numeric, else the number read
    /// from the name (classic locale). Set the target first.
    void SetCategoryNames(const std::vector<std::string>& names);
    /// The category names in category order: the order of the probabilities in a result. Defined
    /// in the library, which exports it to the score parser that links it.
    const std::vector<std::string>& GetCategoryNames() const;
    /// The category values made by SetCategoryNames, owned by the model.
    const std::vector<ScoreValue*>& GetCategoryValues() const { return fvCategoryValues; }

    /// Predictors × functions, else message 260163 (rows) or 260255 (columns); true.
    bool SetFunctionCoefficients(const DMatrix& m);
    /// 1 × functions, else message 260101 (rows) or 260255 (columns).
    void SetFunctionConstants(const DMatrix& m);
    /// Categories × functions, else message 260101 (rows) or 260255 (columns); row k becomes
    /// centroid k.
    void SetFGCs(const DMatrix& m);
    /// One functions × functions matrix per category, in category order: matrix k becomes
    /// inverse covariance k and "Absolute Dinv" k the absolute value of its determinant.
    /// Message 260255 naming the count for a matrix of another row or column count, 260101
    /// for fewer matrices than categories.
    void SetInvCovs(const std::vector<DMatrix>& matrices);
    /// The centroid of the category that value names (1 × functions); false, nothing changed,
    /// for another shape or no such category.
    bool SetFGC(const ScoreValue* category, const DMatrix& m);
    /// The inverse covariance (functions × functions) of the category that value names, with
    /// its "Absolute Dinv"; false, nothing changed, for another shape or no such category.
    bool SetInvCov(const ScoreValue* category, const DMatrix& m);
    /// One prior per category; false, nothing changed, for another count.
    bool SetPriorProbs(const std::vector<double>& priors);
    /// The prior of the category that value names; false, nothing changed, for none.
    bool SetPriorProb(const ScoreValue* category, double prior);
    /// The prior of the category that value names; -1 for none.
    double GetPriorProb(const ScoreValue* category) const;
    const std::vector<double>& GetPriorProbs() const { return fvPriors; }
    /// The absolute determinant of each category's inverse covariance matrix.
    const std::vector<double>& GetAbsoluteDinv() const { return fvAbsoluteDinv; }

    const DMatrix& GetFunctionCoefficients() const { return fpImp->GetFunctionCoefficients(); }
    const DMatrix& GetFunctionConstants() const { return fpImp->GetFunctionConstants(); }
    const std::vector<DMatrix>& GetFGCs() const { return fpImp->GetFGCs(); }
    const std::vector<DMatrix>& GetInvCovs() const { return fpImp->GetInvCovs(); }

    /// The position of the category that value names: a text compared with the names, a
    /// number with the names read as numbers; the last match wins; -1 for none or null.
    int Catindex(const ScoreValue* value) const;
    /// Stores on every predictor variable its position in the record (by name).
    void SetUpDictVarIndex(const ScoreCaseRecord* record);

    /// Stored only: scoring follows the missing-value policy.
    void SetMeansubPolicy(bool on) { fMeansubPolicy = on; }
    bool GetMeansubPolicy() const { return fMeansubPolicy; }

private:
    // The result to score into: the caller's DAResult, else a new one stored in result.
    DAResult* AcquireResult(ScoreResult*& result, bool& created) const;
    // Reads the predictors into the row fX; false for a missing value the policy does not
    // replace.
    bool ReadPredictors(const ScoreCaseRecord* record);
    // Makes category k the prediction: a copy for a new result, else in place (DAResult::
    // SetCategoryPrediction).
    void SetPredictedCategory(DAResult& result, int k, bool created) const;
    // Throws message 260255 for a count that differs from the number of functions.
    [[noreturn]] static void RaiseCountMismatch(int count);

    std::vector<std::string> fvPredictorNames;
    std::vector<std::string> fvFunctionNames;
    std::vector<std::string> fvCategoryNames;
    std::vector<ScoreValue*> fvCategoryValues; // owned
    int fPredictorCount = 0;
    int fCategoryCount = 0;
    int fFunctionCount = 0;
    std::vector<ScoreDictVar*> fvPredictorVars; // the dictionary's
    ScoreDictVar* fpTargetVar = nullptr;        // the dictionary's
    std::vector<double> fvAbsoluteDinv;
    std::vector<double> fvPriors;
    bool fPredictionOnly = false;
    bool fMeansubPolicy = true;
    bool fIndexSetUp = false;
    std::unique_ptr<ModelImp> fpImp;

    // Work areas of GetScore, shaped by Setup so that scoring allocates nothing: the predictor
    // row, the function values, the distance to a centroid, that distance times the inverse
    // covariance, the squared distance, and the scores and probabilities per category.
    DMatrix fX;
    DMatrix fF;
    DMatrix fD;
    DMatrix fDS;
    DMatrix fD2;
    std::vector<double> fvScores;
    std::vector<double> fvProbabilities;
};

} // namespace AkVelmoraScore_820

#endif
