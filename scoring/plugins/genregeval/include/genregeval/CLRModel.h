#ifndef GENREGEVAL_CLRMODEL_H
#define GENREGEVAL_CLRMODEL_H

#include "genregeval/RegressionModel.h"

#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// A conditional logistic regression scored record by record: the linear predictor of the
/// event category (the target's first labelled value) is set against an internal second
/// category whose linear predictor is 0, and the event's share exp(eta) / (exp(eta) + 1) is the
/// prediction, a number in a CLRResult. Matched sets play no part in scoring.
class CLRModel : public RegressionModel {
public:
    /// The natural logarithm of the largest finite double: linear predictors above it shift
    /// both rows, exponentials below its negative are taken as 0.
    static constexpr double kExpBound = 709.782712893384;
    /// The name of the internal second category.
    static constexpr const char* kDummyCategory = "CLRdummy";

    /// As the base, with missing-value policy 1: a failing predictor makes the share missing.
    CLRModel();

    /// Takes the target's first labelled value as the event category (row 0) and the internal
    /// category as row 1, resolves the predictors and creates the tables. False, without
    /// tables, when the target has no labelled value, the first one is the internal
    /// category's name, the model has no parameter or no predictor, or a predictor is in
    /// neither dictionary.
    bool Setup() override;
    /// Scores one record into a CLRResult (created, or replacing a result of another type).
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    int GetModelType() const override { return kModelType; }
    void Display(std::ostream& out) const override;

    const std::string& GetDummyCategory() const { return fDummyCategory; }
    /// The last scored record's linear predictors by category row, before any shift.
    const std::vector<double>& GetLinearPredictors() const { return fvLinearPredictors; }

protected:
    /// A covariate without a missing replacement may use its mean instead.
    bool SubstitutesMeans() const override { return true; }

private:
    static constexpr int kModelType = 2;

    std::string fDummyCategory = kDummyCategory;
    std::vector<double> fvLinearPredictors;
};

} // namespace AkVelmoraScore_820

#endif
