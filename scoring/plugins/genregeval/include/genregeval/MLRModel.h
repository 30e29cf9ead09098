#ifndef GENREGEVAL_MLRMODEL_H
#define GENREGEVAL_MLRMODEL_H

#include "genregeval/RegressionModel.h"

#include <ostream>
#include <vector>

namespace AkVelmoraScore_820 {

class MLRResult;

/// A multinomial logistic regression: one linear predictor per target category (the
/// categories are the target's labelled values, in the order of its value label set), turned
/// into probabilities by the normalized exponential; the prediction is the category with the
/// largest linear predictor. An offset, from a variable or fixed, enters every linear
/// predictor.
class MLRModel : public RegressionModel {
public:
    /// The natural logarithm of the largest finite double: exponentials of linear predictors
    /// below its negative are taken as 0.
    static constexpr double kExpBound = 709.782712893384;

    MLRModel() = default;


    /// Takes the target's labelled values as categories (numbers under their category key),
    /// resolves the predictors, appends the offset variable, creates the tables, sizes the
    /// numeric PP matrix (parameters by predictor variables, system-missing) and the scratch
    /// vectors. False when a predictor is in neither dictionary or the target has no value
    /// labels.
    bool Setup() override;
    /// Scores one record into an MLRResult (created, or replacing a result of another type).
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    int GetModelType() const override { return kModelType; }
    void Display(std::ostream& out) const override;

    /// The last record's linear predictors by category row (offset included).
    const std::vector<double>& GetLinearPredictors() const { return fvLinearPredictors; }

private:
    static constexpr int kModelType = 1;

    // The output loop: pairs (unless prediction only) and the prediction of predictedRow, in
    // ascending byte order of the category keys; a result with pairs is updated in place.
    void WriteOutput(MLRResult* result, bool created, int predictedRow, double sum);

    int fBasePredictorCount = 0;
    std::vector<double> fvLinearPredictors;
    std::vector<double> fvCategoryExps;
    double fExpBound = kExpBound;
};

} // namespace AkVelmoraScore_820

#endif
