#ifndef PMMLCORE_TESTS_TESTSCOREMODEL_H
#define PMMLCORE_TESTS_TESTSCOREMODEL_H

// A small model and result classes for tests of the model base and of whole scoring paths.
// TestClsResult and TestRegResult are result classes as a model plug-in writes them: a
// prediction, a confidence, pairs or a standard deviation, and the Output field values through
// a ResultField. They lend their prediction and pair values (they never delete them), which
// suits values owned by the model or the target variable, as HandleMissingValue hands over.
// TestScoreModel implements the operations BaseModel leaves to a model; a test derives from it
// and overrides ScoreRecord to score.

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/BaseModel.h"
#include "pmmlcore/ResultField.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/ScoreStatusCodes.h"

#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

// The Output field part shared by the test results: forwards to a ResultField.
template <typename Interface>
class TestResultBase : public Interface, public ScoreResultField {
public:
    TestResultBase(const ScoreDictVar* target, int kind) : fpTarget(target), fKind(kind) {}

    void SetPrediction(ScoreValue* value) override { fpPrediction = value; }
    ScoreValue* GetPrediction() const override { return fpPrediction; }
    const ScoreDictVar* GetTarget() const override { return fpTarget; }
    void SetConfidence(double confidence) override { fConfidence = confidence; }
    double GetConfidence() const override { return fConfidence; }
    int GetScoreResultType() const override { return fKind; }

    void SetMapResultValue(const ValueMap& values) override { fFields.SetMapResultValue(values); }
    const ValueMap& GetMapResultValue() const override { return fFields.GetMapResultValue(); }
    ScoreValue* GetResultValue(const std::string& name) const override { return fFields.GetResultValue(name); }
    bool SetResultValue(const std::string& name, double x) override { return fFields.SetResultValue(name, x); }
    bool SetResultValue(const std::string& name, const std::string& text) override {
        return fFields.SetResultValue(name, text);
    }
    bool SetResultValue(const std::string& name, const ScoreValue* value) override {
        return fFields.SetResultValue(name, value);
    }
    int GetResultType(const std::string& name) const override { return fFields.GetResultType(name); }
    void AddResultField(const std::string& name, ScoreValue* value) override { fFields.AddResultField(name, value); }
    std::vector<std::string> GetResultFields() const override { return fFields.GetResultFields(); }
    int GetResultSize() const override { return fFields.GetResultSize(); }

protected:
    // Forgets the prediction and the confidence before the next record.
    void ResetPrediction() {
        fpPrediction = nullptr;
        fConfidence = 0.0;
    }

private:
    const ScoreDictVar* fpTarget;
    int fKind;
    ScoreValue* fpPrediction = nullptr;
    double fConfidence = 0.0;
    ResultField fFields;
};

// A classification result (kind 0, the tree classification result, unless given).
class TestClsResult : public TestResultBase<ScoreClsResult> {
public:
    explicit TestClsResult(const ScoreDictVar* target, int kind = ScoreResult::RT_TREE_CLS)
        : TestResultBase<ScoreClsResult>(target, kind) {}

    bool AddValuePercent(ScoreValue* value, double percent) override {
        fvPairs.emplace_back(value, percent);
        return true;
    }
    double GetPercent(const ScoreValue* value) const override {
        if (value == nullptr) return -1.0;
        for (const ValuePercent& pair : fvPairs) {
            if (pair.first != nullptr && *pair.first == *value) return pair.second;
        }
        return -1.0;
    }
    const std::vector<ValuePercent>& GetAllValuePercent() const override { return fvPairs; }

    // Forgets prediction, confidence and pairs, keeping the pairs' room, before the next record.
    void Reset() {
        ResetPrediction();
        fvPairs.clear();
    }

private:
    std::vector<ValuePercent> fvPairs;
};

// A regression result (kind 1, the tree regression result, unless given).
class TestRegResult : public TestResultBase<ScoreRegResult> {
public:
    explicit TestRegResult(const ScoreDictVar* target, int kind = ScoreResult::RT_TREE_REG)
        : TestResultBase<ScoreRegResult>(target, kind) {}

    void SetStdDev(double stdDev) override { fStdDev = stdDev; }
    double GetStdDev() const override { return fStdDev; }

private:
    double fStdDev = 0.0;
};

// A model with a classification result of kind 0. GetScore answers 90029 for a null record,
// reuses a TestClsResult (else deletes the given result and makes one for the target), resets
// it and calls ScoreRecord, which falls back on HandleMissingValue unless a test overrides it.
class TestScoreModel : public BaseModel {
public:
    static constexpr int kModelType = 15;  // a tree model's kind

    TestScoreModel() = default;
    TestScoreModel(const TestScoreModel& other) = default;  // BaseModel's deep copy
    TestScoreModel& operator=(const TestScoreModel&) = delete;
    ~TestScoreModel() override = default;

    void SetPredictionOnly(bool on) override { fPredictionOnly = on; }
    bool GetPredictionOnly() const override { return fPredictionOnly; }
    int GetModelType() const override { return kModelType; }

    ScoreDictionary* GetVarsOfRole(VarRole role) const override {
        const ScoreDictionary* data = GetDictionary();
        if (data == nullptr) return nullptr;
        auto* vars = new BaseDictionary();
        for (const std::string& name : data->GetVarNames()) {
            if (GetVarRole(name) == role) vars->AddVar(name, data->GetVar(name)->Clone());
        }
        if (vars->Size() == 0) {
            delete vars;
            return nullptr;
        }
        return vars;
    }

    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool /*derivedGiven*/) override {
        if (record == nullptr) return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
        auto* own = result != nullptr && result->GetScoreResultType() == ScoreResult::RT_TREE_CLS
                        ? dynamic_cast<TestClsResult*>(result)
                        : nullptr;
        if (own == nullptr) {
            delete result;
            own = new TestClsResult(GetTargetVar());
            result = own;
        }
        own->Reset();
        return ScoreRecord(*record, *own);
    }

    void Display(std::ostream& out) const override { out << "Start TestScoreModel Display:\nEnd of TestScoreModel Display.\n"; }

protected:
    // Scores one record into a reset result; this base cannot score and falls back.
    virtual AkScore::AkStatus ScoreRecord(const ScoreCaseRecord& /*record*/, TestClsResult& result) {
        return HandleMissingValue(&result);
    }

private:
    bool fPredictionOnly = false;
};

} // namespace AkVelmoraScore_820

#endif
