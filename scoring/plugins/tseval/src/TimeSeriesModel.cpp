/*
 * Scores records with an exponential smoothing forecaster and manages the result object that
 * carries the forecast and its limits. GetScore caches dictionary indexes on first use, lets
 * ValidScoreInputs collect the predictors and apply the missing-value policy, then takes the last
 * predictor as the step to forecast. The model owns its forecaster and its time series.
 * SetExponentialSmoothing has to come before AddTimeSeries, because history is handed over only at
 * the moment a series is added.
 */
#include "tseval/TimeSeriesModel.h"

#include "tseval/TimeSeriesMsgTags.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/ScoreVarStats.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformationDictionary.h"

#include <climits>
#include <cmath>

namespace AkVelmoraScore_820 {

// The prediction is cloned because each result deletes its own; the target pointer is shared and
// is not deleted here.
TimeSeriesRegResult::TimeSeriesRegResult(const TimeSeriesRegResult& other)
    : ScoreRegResult(other), fpTarget(other.fpTarget),
      fpPrediction(other.fpPrediction != nullptr ? other.fpPrediction->Clone() : nullptr) {}

TimeSeriesRegResult& TimeSeriesRegResult::operator=(const TimeSeriesRegResult& other) {
    if (this == &other) return *this;
    fpTarget = other.fpTarget;
    delete fpPrediction;
    fpPrediction = other.fpPrediction != nullptr ? other.fpPrediction->Clone() : nullptr;
    return *this;
}

TimeSeriesRegResult::~TimeSeriesRegResult() { delete fpPrediction; }

// Takes ownership of value. Passing the pointer already held is allowed and must not delete it,
// hence the comparison.
void TimeSeriesRegResult::SetPrediction(ScoreValue* value) {
    if (value != fpPrediction) delete fpPrediction;
    fpPrediction = value;
}

TimeSeriesModel::~TimeSeriesModel() {
    delete fpForecaster;
    ResetAllTimeSeries();
}

void TimeSeriesModel::SetForecastPeriod(int period) {
    if (fpForecaster != nullptr) fpForecaster->SetForecastPeriod(period);
}

// Only the name "timeSeries" changes the type; for other names the type set earlier stays and is
// returned.
int TimeSeriesModel::FunctionNameToType(const std::string& name) {
    if (name == "timeSeries") fFunctionType = kFunctionTimeSeries;
    return fFunctionType;
}

// Takes ownership of the series. Its values go to the forecaster unless the series is marked as a
// prediction, since forecasts are not history.
void TimeSeriesModel::AddTimeSeries(TimeSeries* series) {
    if (series == nullptr) return;
    fvTimeSeries.push_back(series);
    if (series->GetUsage() != TimeSeries::kPrediction && fpForecaster != nullptr) {
        std::valarray<double> values;
        series->GetTimeValues(values);
        fpForecaster->SetHistoricData(values);
    }
}

void TimeSeriesModel::ResetAllTimeSeries() {
    for (TimeSeries* s : fvTimeSeries) delete s;
    fvTimeSeries.clear();
}

// Takes ownership and deletes the previous forecaster. Series added earlier are not passed on to
// the new one.
void TimeSeriesModel::SetExponentialSmoothing(ExponentialSmoothing* forecaster) {
    if (forecaster != fpForecaster) delete fpForecaster;
    fpForecaster = forecaster;
}

bool TimeSeriesModel::IsMissScoreValue(const ScoreDictVar* field, const ScoreValue* value) {
    // A number that is not finite (NaN, an infinity) names no horizon: it is missing.
    return field != nullptr && value != nullptr &&
           (field->IsMissingValue(value) ||
            (value->GetType() == ScoreValue::NUMERIC && !std::isfinite(value->GetDouble())));
}

bool TimeSeriesModel::IsInvalidScoreValue(const ScoreDictVar* field, const ScoreValue* value) {
    return field == nullptr || !field->IsValidValue(value);
}

const ScoreValue* TimeSeriesModel::GetMissReplacement(const ScoreDictVar* field) {
    if (field == nullptr || field->GetVarStats() == nullptr) return nullptr;
    return field->GetVarStats()->GetMissingReplacement();
}

// Returns a new dictionary of cloned fields that the caller has to delete, or nullptr when there
// is no target, no data dictionary or no matching field. Asking for predictors also brings in the
// order field, because the step to forecast is an input as well.
ScoreDictionary* TimeSeriesModel::GetVarsOfRole(VarRole role) const {
    const ScoreDictVar* target = GetTargetVar();
    const ScoreDictionary* data = GetDictionary();
    if (target == nullptr || data == nullptr) return nullptr;
    auto* vars = new BaseDictionary();
    if (role == kRoleTarget) {
        vars->AddVar(target->GetName(), target->Clone());
        return vars;
    }
    for (const std::string& name : data->GetVarNames()) {
        const ScoreDictVar* var = data->GetVar(name);
        if (var == nullptr) continue;
        const VarRole own = GetVarRole(name);
        if (own == role || (role == kRolePredictor && own == kRoleOrder)) vars->AddVar(name, var->Clone());
    }
    if (vars->Size() == 0) {
        delete vars;
        return nullptr;
    }
    return vars;
}

// Runs once per model: the indexes come from the first suitable record, so later records have to
// use the same field layout. Derived fields are indexed only when the record already carries them.
void TimeSeriesModel::SetUpDictVarIndex(const ScoreCaseRecord* record, bool derivedGiven) {
    if (fIndexSet || record == nullptr) return;
    ScoreDictionary* data = GetDictionary();
    if (data == nullptr) return;
    for (ScoreDictVar* var : data->GetScoreDictVars()) {
        if (var != nullptr) var->SetValueIndex(record->GetIndex(var->GetName()));
    }
    TransformationDictionary* derived = GetTransformationDictionary();
    if (derivedGiven && derived != nullptr) {
        for (ScoreDictVar* var : derived->GetScoreDictVars()) {
            if (var != nullptr) var->SetValueIndex(record->GetIndex(var->GetName()));
        }
    }
    fIndexSet = true;
}

// A numeric target gets the system-missing number; any other target, or none, gets an empty
// string.
void TimeSeriesModel::SetMissingPrediction(ScoreResult* result) const {
    const ScoreDictVar* target = GetTargetVar();
    if (target != nullptr && target->GetVarType() == ScoreDictVar::kNUMERIC_VAR)
        result->SetPrediction(new NumericValue(NumericValue::GetSysmisValue()));
    else
        result->SetPrediction(new StringValue(std::string()));
}

// An invalid value that is not missing is an error under every policy. A missing one passes only
// if the policy is to replace and a replacement exists. Under the replace policy without a
// replacement, and under the missing policy, the result gets a missing prediction as well as the
// error; other policies return the error and leave the prediction alone.
AkScore::AkStatus TimeSeriesModel::HandleMissAndInvalidValue(bool missing, bool invalid, const ScoreDictVar* field,
                                                             ScoreResult*& result) {
    if ((!missing && !invalid) || field == nullptr || result == nullptr) return AkScore::AkStatus();
    if (!missing) return ScoreStatus::Error(ScoreStatus::kNoMissingValueFallback);
    const MVPolicy policy = GetMissingValuePolicy();
    if (policy == kMVPolicyReplace && GetMissReplacement(field) != nullptr) return AkScore::AkStatus();
    if (policy == kMVPolicyReplace || policy == kMVPolicyMissing) SetMissingPrediction(result);
    return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
}

AkScore::AkStatus TimeSeriesModel::ValidScoreInputs(ScoreResult*& result, const ScoreCaseRecord* record,
                                                    bool derivedGiven, const ScoreCaseRecord** derivedRecord,
                                                    bool& skip, bool& replaced, std::vector<const ScoreValue*>& inputs) {
    skip = false;
    replaced = false;
    if (result == nullptr || record == nullptr) return ScoreStatus::Error(ScoreStatus::kNoMissingValueFallback);
    const ScoreCaseRecord* derived = nullptr;
    TransformationDictionary* transformations = GetTransformationDictionary();
    if (transformations != nullptr && !derivedGiven)
        derived = transformations->GetValuesForDerivedVars(record, GetDictionary());
    if (derivedRecord != nullptr) *derivedRecord = derived;
    const ScoreDictionary* data = GetDictionary();
    const MVPolicy policy = GetMissingValuePolicy();
    AkScore::AkStatus status;
    // Clears entries from the previous record, so inputs not reached because of an error are null
    // rather than stale pointers.
    inputs.assign(fvPredictorNames.size(), nullptr);
    for (std::size_t i = 0; i < fvPredictorNames.size() && !status.IsError(); ++i) {
        const std::string& name = fvPredictorNames[i];
        const ScoreValue* value = record->Get(name);
        // The record's own value wins; the computed derived value is used only when the record has
        // none.
        if (value == nullptr && derived != nullptr) value = derived->Get(name);
        inputs[i] = value;
        const ScoreDictVar* field = data != nullptr ? data->GetVar(name) : nullptr;
        const bool missing = IsMissScoreValue(field, value);
        const bool invalid = IsInvalidScoreValue(field, value);
        if (!missing && !invalid) continue;
        status = HandleMissAndInvalidValue(missing, invalid, field, result);
        if (status.IsError()) break;
        if (policy == kMVPolicyMissing) skip = true;
        if (policy == kMVPolicyReplace) {
            replaced = true;
            // The replacement stands in for the missing value.
            const ScoreValue* replacement = missing ? GetMissReplacement(field) : nullptr;
            if (replacement != nullptr) inputs[i] = replacement;
        }
    }
    return status;
}

// Reuses the caller's result if it is already of the time series type; otherwise deletes it and
// puts a new one in its place. The argument must therefore be null or a heap object, and the
// caller's pointer may change even when an error is returned.
AkScore::AkStatus TimeSeriesModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    if (record == nullptr) return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
    if (!fIndexSet && record->HasMap()) SetUpDictVarIndex(record, derivedGiven);
    const ScoreDictVar* target = GetTargetVar();
    bool created = false;
    if (result == nullptr || result->GetScoreResultType() != ScoreResult::RT_TIME_SERIES_REG) {
        delete result;
        result = new TimeSeriesRegResult(target);
        created = true;
    }
    const ScoreCaseRecord* derived = nullptr;
    bool skip = false;
    bool replaced = false;
    AkScore::AkStatus status = ValidScoreInputs(result, record, derivedGiven, &derived, skip, replaced, fvInputs);
    if (!status.IsError() && !skip && fpForecaster != nullptr) {
        // The step is read from the last predictor, so the order of fvPredictorNames matters. With
        // no value there, INT_MIN is passed to the forecaster as the step.
        const ScoreValue* order = fvInputs.empty() ? nullptr : fvInputs.back();
        const int step = order != nullptr ? order->GetInt() : INT_MIN;
        const double forecast = fpForecaster->GetPrediction(step, fvNoPredictors);
        // Scoring many records into one result overwrites the number in place instead of
        // allocating each time. The cast gives null if the result holds no prediction or one of
        // another type, such as the empty string from SetMissingPrediction, and a new NumericValue
        // is then set.
        auto* held = created ? nullptr : dynamic_cast<NumericValue*>(result->GetPrediction());
        if (held != nullptr)
            held->SetDoubleValue(forecast);
        else
            result->SetPrediction(new NumericValue(forecast));
        auto* ts = dynamic_cast<TimeSeriesRegResult*>(result);
        // The limits use the same step as the forecast. No standard deviation is computed here, so
        // that field is set to system-missing, which also clears a value left in a reused result.
        if (!fPredictionOnly && ts != nullptr) {
            ts->SetUpperConfLimit(fpForecaster->GetUpperLimit(step, fvNoPredictors));
            ts->SetLowerConfLimit(fpForecaster->GetLowerLimit(step, fvNoPredictors));
            ts->SetStdDev(NumericValue::GetSysmisValue());
        }
    }
    if (status.IsError()) ScoringLog::GetInstance()->TraceText(1, "AkStatus error code is :%ld", status.GetErrorCode());
    return status;
}

void TimeSeriesModel::Display(std::ostream& out) const {
    out << "<" << "TimeSeriesModel" << ">" << std::endl;
    out << "  modelName = " << fModelName << std::endl;
    out << "  functionName = " << fFunctionName << std::endl;
    out << "  algorithmName = " << fAlgorithmName << std::endl;
    out << "  bestFit = " << fBestFit << std::endl;
    if (fpForecaster != nullptr) fpForecaster->Display(out);
    for (const TimeSeries* s : fvTimeSeries) s->Display(out);
}

} // namespace AkVelmoraScore_820
