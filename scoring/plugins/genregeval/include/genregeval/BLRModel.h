#ifndef GENREGEVAL_BLRMODEL_H
#define GENREGEVAL_BLRMODEL_H

#include "genregeval/RegressionModel.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class MLRResult;
class ScoreValue;

/// A binary logistic regression with contrast-coded factors. The parameter table holds the
/// linear predictor of one target category (the referenced category); the other category's is
/// 0. The two are turned into probabilities by the normalized exponential; the prediction is the
/// category with the larger linear predictor or, with a cutoff and a target reference category,
/// the reference category exactly when its probability exceeds the cutoff. Scores into an
/// MLRResult and sets no confidence.
class BLRModel : public RegressionModel {
public:
    using Matrix = std::vector<std::vector<double>>;

    /// The natural logarithm of the largest finite double: linear predictors above it are
    /// shifted, exponentials of values below its negative are taken as 0.
    static constexpr double kExpBound = 709.782712893384;

    BLRModel();
    ~BLRModel() override;

    /// Stores copies of a factor's contrast matrix (row: the record's level, column: the level
    /// a PP cell names) and its level values (positions into the matrix). False, nothing stored,
    /// for a name that is not a predictor.
    bool SetContrastMatrix(const std::string& factor, const Matrix& matrix, const std::vector<double>& levels);
    const std::vector<Matrix>& GetContrastMatrices() const { return fvContrastMatrices; }
    const std::vector<std::vector<double>>& GetFactorLevels() const { return fvFactorLevels; }

    /// Takes ownership of the category whose linear predictor the parameter table holds.
    void SetReferencedTargetCate(ScoreValue* category);
    const ScoreValue* GetRefCategory() const { return fpRefTargetCategory.get(); }
    /// The referenced category's row, -1 until the first record resolves it.
    int GetRefCategoryIndex() const { return fRefCategoryIndex; }
    void SetCutoff(double cutoff) { fCutoff = cutoff; }
    double GetCutoff() const { return fCutoff; }
    void SetTargetReferenceCategory(std::string category) { fTargetRefCategory = std::move(category); }
    std::string GetTargetReferenceCategory() const { return fTargetRefCategory; }

    /// Takes the target's labelled values as categories, resolves the predictors, creates the
    /// tables and sizes the numeric PP matrix (parameters by predictors, system-missing). False
    /// when a predictor is in neither dictionary, a factor has no contrast matrix, or the target
    /// does not have exactly two categories.
    bool Setup() override;
    /// Scores one record into an MLRResult (created, or replacing a result of another type).
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    int GetModelType() const override { return kModelType; }
    void Display(std::ostream& out) const override;

    /// The last scored record's linear predictors by category row (before any shift).
    const std::vector<double>& GetLinearPredictors() const { return fvLinearPredictors; }

private:
    static constexpr int kModelType = 4;

    // With validation off: every predictor's number, 0 when absent, and which are absent (an
    // absent factor matches no level).
    void ReadPredictorsUnchecked(const ScoreCaseRecord* record, bool derivedGiven);
    // The linear predictor of the referenced row; 90017 for a factor level without a contrast
    // cell.
    AkScore::AkStatus ComputeLinearPredictor();
    // The position of x among the factor's levels, -1 when absent.
    int LevelPosition(size_t predictor, double x) const;
    int PredictedRow() const;

    std::vector<Matrix> fvContrastMatrices;
    std::vector<std::vector<double>> fvFactorLevels;
    std::unique_ptr<ScoreValue> fpRefTargetCategory;
    int fRefCategoryIndex = -1;
    double fCutoff = 0.0;
    std::string fTargetRefCategory;

    std::vector<double> fvLinearPredictors;
    std::vector<double> fvProbabilities;
    std::vector<char> fvAbsent;
};

} // namespace AkVelmoraScore_820

#endif
