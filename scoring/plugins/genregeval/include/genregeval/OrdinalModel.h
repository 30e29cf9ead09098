#ifndef GENREGEVAL_ORDINALMODEL_H
#define GENREGEVAL_ORDINALMODEL_H

#include "genregeval/RegressionModel.h"

#include <memory>
#include <ostream>
#include <vector>

namespace AkVelmoraScore_820 {

class MLRResult;

/// The shared scoring of the two ordinal regression models: one linear predictor from the slope
/// row (row n - 2 of the parameter table, parameter 0 skipped), thresholds from column 0 by
/// category row, cumulative probabilities through a cumulative link, differenced into category
/// probabilities, and the most probable category predicted. The concrete models choose the sign
/// convention, which predictors are checked (with or without the offset variable), how the
/// offset variable is read and the tie rule.
class OrdinalModel : public RegressionModel {
public:
    /// The cumulative links.
    enum CumulLinkFunction { kLogit = 0, kCauchit = 1, kCLogLog = 2, kNLogLog = 3, kProbit = 4 };

    /// Stores the link; the value is not checked.
    void SetLinkFunction(CumulLinkFunction link) { fLinkFunction = link; }
    CumulLinkFunction GetLinkFunction() const { return fLinkFunction; }
    int GetOffsetIndex() const { return fOffsetIndex; }

    /// Takes the target's labelled values as categories, resolves the predictors, appends the
    /// offset variable and creates the tables. False when a predictor is in neither dictionary
    /// or the target has fewer than two categories (there is no slope row to score).
    bool Setup() override;
    /// Scores one record into an MLRResult (reused, or replacing a result of another type).
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    int GetModelType() const override { return kModelType; }

    /// The inverse of the cumulative link at x; system-missing for a missing x or an unknown link.
    static double CInvLinkFunction(int link, double x);
    /// The display text of a link; empty outside the known links.
    static const char* LinkText(int link);

    /// The last record's linear predictor (offset included) and category probabilities by row.
    double GetLinearPredictor() const { return fEta; }
    const std::vector<double>& GetProbabilities() const { return fvProbabilities; }

protected:
    /// A covariate without a missing replacement may use its mean instead.
    bool SubstitutesMeans() const override { return true; }
    OrdinalModel() = default;

    /// The cumulative probability of category c: 0 below the first, 1 for the last, the inverse
    /// link of the threshold combined with eta in between, system-missing outside.
    virtual double ComputeCumProb(int link, int n, int c, double eta, const std::vector<double>& theta) const = 0;
    /// Whether the offset variable is gathered and checked with the predictors.
    virtual bool ChecksOffsetVar() const = 0;
    /// Whether category c's probability p beats the best so far.
    virtual bool Beats(double p, double bestP) const = 0;

    CumulLinkFunction fLinkFunction = kLogit;
    int fOffsetIndex = -1;
    int fBasePredictorCount = 0;

private:
    static constexpr int kModelType = 7;

    double LinearPredictor(int visited) const;
    double OffsetVarNumber(const ScoreCaseRecord* record, bool derivedGiven,
                           const ScoreCaseRecord* derivedRecord) const;
    void WriteOutput(MLRResult* result, bool created, int predictedRow);

    double fEta = 0.0;
    std::vector<double> fvThresholds;
    std::vector<double> fvProbabilities;
};

} // namespace AkVelmoraScore_820

#endif
