#ifndef GENREGEVAL_GLRMODEL_H
#define GENREGEVAL_GLRMODEL_H

#include "genregeval/RegressionModel.h"

#include <ostream>
#include <string>

namespace AkVelmoraScore_820 {

/// The general linear model: a continuous target predicted by a linear predictor over factors
/// and covariates that enter through the predictor-to-parameter matrix. Scores into an
/// LRResult: the prediction, its standard error from the parameter covariance and a 95 %
/// confidence interval from the t quantile of the model's degrees of freedom.
///
/// A model whose algorithm name is "linearSVM" may carry a fixed standard error (sigma) and a
/// fixed half-width of its interval (percentile) instead.
class GLRModel : public RegressionModel {
public:
    /// The single category row every general linear model has.
    static const char* const kDummyCategory; // "GLRdummy"
    /// The algorithm whose sigma and percentile values replace the computed ones.
    static const char* const kLinearSVM; // "linearSVM"

    GLRModel();

    /// The single category row, the predictors resolved, the tables created and the numeric
    /// PP matrix sized to parameters by predictors of system-missing cells. False, with no
    /// tables, when a predictor is in neither dictionary.
    bool Setup() override;
    /// Scores a record into an LRResult (reused when result is one, else replaced). Errors:
    /// 90029 for a null record (traced) and for a failing predictor under policies 1 and 2 (and
    /// 0 without a substitute).
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    int GetModelType() const override { return kModelType; }
    void Display(std::ostream& out) const override;

    /// The 0.975 quantile of Student's t with df degrees of freedom (tabled for 1 to 10, else a
    /// polynomial in 1/df); system-missing for df <= 0.
    static double t05(double df);

    void SetAlgorithmName(const std::string& name) { fAlgorithmName = name; }
    const std::string& GetAlgorithmName() const { return fAlgorithmName; }
    void SetSigmaValue(double sigma) { fSigmaValue = sigma; }
    double GetSigmaValue() const { return fSigmaValue; }
    void SetPercentileValue(double percentile) { fPercentileValue = percentile; }
    double GetPercentileValue() const { return fPercentileValue; }

    static constexpr int kModelType = 5;

private:
    // The standard error of the linear predictor from the design vector.
    double StandardError() const;
    bool IsLinearSVM() const { return fAlgorithmName == kLinearSVM; }

    std::string fDummyCategory;
    std::string fAlgorithmName;
    double fSigmaValue = NumericValue::gSysmisValue;
    double fPercentileValue = NumericValue::gSysmisValue;
};

} // namespace AkVelmoraScore_820

#endif
