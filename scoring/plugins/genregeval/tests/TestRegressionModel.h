#ifndef GENREGEVAL_TESTS_TESTREGRESSIONMODEL_H
#define GENREGEVAL_TESTS_TESTREGRESSIONMODEL_H

// A minimal concrete regression model for the tests of the model base and the tables: one
// placeholder category row unless categories are given, predictors resolved by the shared
// Setup, an optional appended offset variable, and a GetScore that reads the predictors by the
// cached-index pattern and sums beta times design value into a TestRegResult.

#include "genregeval/RegressionModel.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"

#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// A regression result that owns its prediction; its type code is given at construction.
class TestRegResult : public ScoreRegResult {
public:
    explicit TestRegResult(int type = ScoreResult::RT_LR) : fType(type) {}
    void SetPrediction(ScoreValue* value) override { fpPrediction.reset(value); }
    ScoreValue* GetPrediction() const override { return fpPrediction.get(); }
    const ScoreDictVar* GetTarget() const override { return nullptr; }
    void SetConfidence(double confidence) override { fConfidence = confidence; }
    double GetConfidence() const override { return fConfidence; }
    int GetScoreResultType() const override { return fType; }
    void SetStdDev(double stdDev) override { fStdDev = stdDev; }
    double GetStdDev() const override { return fStdDev; }

private:
    int fType;
    std::unique_ptr<ScoreValue> fpPrediction;
    double fConfidence = 0.0;
    double fStdDev = 0.0;
};

class TestRegressionModel : public RegressionModel {
public:
    explicit TestRegressionModel(int modelType = 5) : fModelType(modelType) {}

    /// Category keys to use instead of the placeholder row; set before Setup.
    std::vector<std::string> fvCategories;
    /// The name of an offset variable appended after the model predictors; empty for none.
    std::string fOffsetName;
    /// The design rule GetScore uses.
    DesignRule fRule = DesignRule::kMultinomial;

    bool Setup() override {
        if (fvCategories.empty()) {
            AddCategory("placeholder");
        } else {
            for (const std::string& key : fvCategories) AddCategory(key);
        }
        if (!ResolvePredictors()) return false;
        if (!fOffsetName.empty()) {
            const ScoreDictVar* offset = FindVar(fOffsetName);
            if (offset == nullptr) return false;
            AppendPredictorVar(offset);
        }
        CreateTables();
        return true;
    }

    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override {
        if (record == nullptr) return TracedError(90029);
        PrepareIndexes(record, derivedGiven);
        bool created = false;
        if (result == nullptr || result->GetScoreResultType() != ScoreResult::RT_LR) {
            delete result;
            result = new TestRegResult();
            created = true;
        }
        bool predictionMissing = false;
        const AkScore::AkStatus status =
            ReadPredictorsCached(record, derivedGiven, DerivedSource::kDerivedRecord, true, predictionMissing);
        if (predictionMissing) WriteMissingPrediction(result, created, false);
        if (!status.IsOK()) return status;
        double eta = 0.0;
        for (int j = 0; j < GetParamCount(); ++j) {
            const double beta = GetBetas()[static_cast<size_t>(j)];
            eta += beta * DesignValue(j, beta, fRule);
        }
        result->SetPrediction(new NumericValue(eta));
        return status;
    }

    int GetModelType() const override { return fModelType; }

    using RegressionModel::AddCategory;
    using RegressionModel::CachedNumber;
    using RegressionModel::DerivedSource;
    using RegressionModel::DesignRule;
    using RegressionModel::DesignValue;
    using RegressionModel::FindVar;
    using RegressionModel::GetHeldValues;
    using RegressionModel::ReadPredictorsByVarIndex;
    using RegressionModel::ReadPredictorsCached;
    using RegressionModel::SubstituteSource;
    using RegressionModel::WriteMissingPrediction;
    using RegressionModel::fvPredictorValues;

private:
    int fModelType;
};

} // namespace AkVelmoraScore_820

#endif
