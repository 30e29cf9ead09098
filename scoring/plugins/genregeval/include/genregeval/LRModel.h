#ifndef GENREGEVAL_LRMODEL_H
#define GENREGEVAL_LRMODEL_H

#include "genregeval/RegressionModel.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// The linear regression model: every parameter belongs to one numeric predictor, parameter k
/// to predictor k, and the last parameter is the intercept. Scores into an LRResult: the
/// prediction, its standard error from the parameter covariance and a 95 % confidence interval
/// from the t quantile of the model's degrees of freedom.
class LRModel : public RegressionModel {
public:
    /// The single category row every linear regression model has.
    static const char* const kDummyCategory; // "LRdummy"

    LRModel();

    /// The single category row, the predictors resolved and the parameter table, the
    /// covariance (plain layout) and the PPC matrix created. False when a predictor is in
    /// neither dictionary (the tables are still created) or when the parameters are not one
    /// per predictor plus the intercept.
    bool Setup() override;
    /// Scores a record into an LRResult (reused when result is one, else replaced). Errors:
    /// 90029 for a null record and for a failing predictor under policies 1 and 2 (and 0
    /// without a substitute); a missing prediction is always a new system-missing number.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    int GetModelType() const override { return kModelType; }
    void Display(std::ostream& out) const override;

    /// The 0.975 quantile of Student's t with df degrees of freedom (tabled for 1 to 10, else a
    /// polynomial in 1/df); system-missing for df <= 0.
    static double t05(double df);

    static constexpr int kModelType = 3;

private:
    // Beta of parameter k in row 0; 0 outside the table.
    double Beta(size_t k) const { return k < fvBetas.size() ? fvBetas[k] : 0.0; }

    std::string fDummyCategory;
    // Per-record numbers of the predictors (reused).
    std::vector<double> fvX;
};

} // namespace AkVelmoraScore_820

#endif
