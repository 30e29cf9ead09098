/*
 * Scores a record with regression tables that each publish a value by name in the result. GetScore
 * lets the base class prepare the model, check the inputs and compute one linear predictor per
 * table. It then turns the predictors either into class probabilities or into one regression value
 * per table. Publish and FillRegResult put these values into the ScoreResultField part of the
 * result, after which the base class fills in the prediction. Which tables stand for a standard
 * deviation is worked out once from the result dictionary and kept for later records.
 */
#include "regeval/RegMiningModel.h"

#include "regeval/RegMiningModelResults.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/ResultVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreStatusCodes.h"

namespace AkVelmoraScore_820 {

namespace {

// 90027: a value that cannot be published.
constexpr long kUnusableValue = ScoreStatus::kNoMissingValueFallback;

// Gives null for a null result as well as for one without named values, so callers need just one
// test.
ScoreResultField* NamedValuesOf(ScoreResult* result) { return dynamic_cast<ScoreResultField*>(result); }

} // namespace

RegMiningModel::~RegMiningModel() {
    RegModel::SetScoreDictionary(nullptr);
    RegModel::SetTransformationScoreDictionary(nullptr);
    if (fKeepResultDictionary) RegModel::SetResultScoreDictionary(nullptr);
    // The values and fields handed over through AddResultValue and SetResultFields belong to the
    // model, so they end with it.
    for (auto& entry : fResultValues) delete entry.second;
    for (ResultVar* field : fvResultFields) delete field;
}

void RegMiningModel::SetScoreDictionary(ScoreDictionary* dictionary) {
    RegModel::SetScoreDictionary(nullptr);
    RegModel::SetScoreDictionary(dictionary);
}

void RegMiningModel::SetTransformationScoreDictionary(TransformationDictionary* dictionary) {
    RegModel::SetTransformationScoreDictionary(nullptr);
    RegModel::SetTransformationScoreDictionary(dictionary);
}

void RegMiningModel::SetResultScoreDictionary(ScoreDictionary* dictionary) {
    if (fKeepResultDictionary) RegModel::SetResultScoreDictionary(nullptr);
    RegModel::SetResultScoreDictionary(dictionary);
    // IsStdDevOutput reads this dictionary, so the flags kept per table are stale now and GetScore
    // has to resolve them again.
    fStdDevResolved = false;
}

void RegMiningModel::AddResultValue(const std::string& name, ScoreValue* value) {
    // A new name starts with a null entry, which delete ignores. Giving the same pointer again
    // must not delete it, hence the comparison. The model owns the value afterwards.
    ScoreValue*& held = fResultValues[name];
    if (held != value) delete held;
    held = value;
}

void RegMiningModel::SetResultFields(const std::vector<ResultVar*>& fields) {
    // Fields in both lists survive and keep their address. With A and B held and B and C given, A
    // is deleted, B stays and C is taken over.
    for (ResultVar* field : fvResultFields) {
        bool kept = false;
        for (const ResultVar* given : fields) kept = kept || given == field;
        if (!kept) delete field;
    }
    fvResultFields = fields;
}

// Takes over the value on every path: it is deleted on an error, deleted after its content was
// taken, or handed to the result. A caller must not use or delete it afterwards, whatever the
// status.
AkScore::AkStatus RegMiningModel::FillRegResult(const std::string& name, ScoreValue* value, ScoreResult* result) {
    ScoreResultField* named = NamedValuesOf(result);
    if (value == nullptr || named == nullptr) {
        delete value;
        return ScoreStatus::Error(kUnusableValue);
    }
    if (named->GetMapResultValue().count(name) != 0) {
        // The held value takes the content; the given one is not kept.
        named->SetResultValue(name, value);
        delete value;
    } else {
        named->AddResultField(name, value);
    }
    return AkScore::AkStatus();
}

AkScore::AkStatus RegMiningModel::FillClsResult(const std::string& name, ScoreValue* value, ScoreResult* result) {
    return FillRegResult(name, value, result);
}

AkScore::AkStatus RegMiningModel::Publish(const std::string& name, double x, ScoreResult* result) {
    ScoreResultField* named = NamedValuesOf(result);
    if (named == nullptr) return ScoreStatus::Error(kUnusableValue);
    // A name already published is updated in place (allocation-free); a held value of another
    // kind is left as it is, as a copy of the content would leave it.
    if (named->GetResultValue(name) != nullptr) {
        named->SetResultValue(name, x);
        return AkScore::AkStatus();
    }
    return FillRegResult(name, new NumericValue(x), result);
}

bool RegMiningModel::IsStdDevOutput(const std::string& name) const {
    const ScoreDictionary* outputs = GetResultDictionary();
    if (outputs == nullptr) return false;
    // The cast also gives null when the dictionary holds no such name, so an unknown output counts
    // as an ordinary value.
    const auto* field = dynamic_cast<const ResultVar*>(outputs->GetVar(name));
    return field != nullptr && field->GetFeature() == ScoreResultField::RF_STANDARD_DEVIATION;
}

AkScore::AkStatus RegMiningModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    if (!PrepareScoring(record, result, derivedGiven)) return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
    const ScoreDictVar* target = ScoringTarget();
    const bool regression = GetFunctionName() == PMMLModelTags::XML_VAL_MT_REGRESS;
    // Has to come before FillClassificiationResult, which compares the number of probabilities
    // with the category entries built here.
    if (!regression) SetupTargetCategories(target);
    // Taken before the result is created, because the pointer is no longer null afterwards and the
    // fill steps need to know whether a prediction can be reused.
    const bool isNew = result == nullptr;
    if (isNew) {
        if (regression) {
            result = new RegMiningModelRegResult(target);
        } else {
            result = new RegMiningModelClsResult(target);
        }
    }
    bool skip = false;
    AkScore::AkStatus status = ValidScoreInputs(result, record, derivedGiven, skip);
    if (status.IsError() || skip) return status;
    status = ComputeLinearPredictors();
    if (status.IsError()) return status;

    const std::vector<RegTable*>& tables = GetRegressionTables();
    const std::vector<double>& y = GetLinearPredictors();
    if (!regression) {
        ComputeClsProbability(GetNormalizationMethodType(), IsOrdinalOfTarget(), y, Probabilities());
        const std::vector<double>& p = Probabilities();
        for (size_t i = 0; i < tables.size(); ++i) {
            status = Publish(tables[i]->GetTargetCategory(), p[i], result);
            if (status.IsError()) return status;
        }
        return FillClassificiationResult(isNew, p, result);
    }

    // Looking up each output by name for each record would be wasteful, so the flags are kept
    // until SetResultScoreDictionary clears the mark.
    if (!fStdDevResolved) {
        fvStdDevTable.assign(tables.size(), 0);
        for (size_t i = 0; i < tables.size(); ++i) fvStdDevTable[i] = IsStdDevOutput(tables[i]->GetTargetCategory());
        fStdDevResolved = true;
    }
    bool firstFill = isNew;
    for (size_t i = 0; i < tables.size(); ++i) {
        const double p = ComputeRegProbability(GetNormalizationMethodType(), y[i]);
        status = Publish(tables[i]->GetTargetCategory(), p, result);
        if (status.IsError()) return status;
        // A standard deviation table sets no prediction. Each other table writes the prediction,
        // the first on a new result creating it and later ones overwriting it: two such tables
        // giving 2.0 and then 3.5 leave 3.5 as the prediction.
        if (fvStdDevTable[i] != 0) {
            if (auto* regression = dynamic_cast<ScoreRegResult*>(result)) regression->SetStdDev(p);
        } else {
            status = FillRegressionResult(firstFill, p, result);
            firstFill = false;
        }
    }
    return status;
}

AkScore::AkStatus RegMiningModel::UnfilledClassification(RegModelClsResult* result) const {
    // A member whose tables stand for outputs rather than target categories publishes its
    // values only: the result gets no prediction and no pairs, and the call succeeds.
    result->SetPrediction(nullptr);
    result->RemoveValuePercent();
    return AkScore::AkStatus();
}

} // namespace AkVelmoraScore_820
