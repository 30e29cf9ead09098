/*
 * Scores a record with a layered network or a Kohonen map and reports a number, a category with
 * its confidence, or map coordinates. Setters load the parts; dictionaries, predictor names and
 * computed inputs must be in place before the input counts and the encoding map, which look fields
 * up by name. GetScore calls ScoreRecord, which prepares a plan per predictor, turns each field
 * into a number or category code, has VlmInputLayer spread these over the input units and runs the
 * layers on them. Unusable input leaves this path early, through the missing-value policy or an
 * error. The working vectors are members overwritten by each record, so concurrent calls need
 * separate model objects.
 */
#include "neuraleval/NNetworkModel.h"

#include "neuraleval/NNKohonenResult.h"
#include "neuraleval/NNetClsResult.h"
#include "neuraleval/NNetRegResult.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/FieldPrecision.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoreVarStats.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace AkVelmoraScore_820 {

namespace {

// Doubles as the "no value" marker: the default and replacement lookups return it for a name
// without an entry, and a regression result is set to it when no number could be predicted.
constexpr double kSysmis = NumericValue::gSysmisValue;
// The unit value of an input that the old product substitutes.
constexpr double kOldProductSubstitute = 0.5;

// The error returns of ScoreRecord go through here, so the code reaches the log even if a caller
// ignores the status.
AkScore::AkStatus TracedError(long code) {
    ScoringLog::GetInstance()->TraceText(1, "AkStatus error code is :%ld", code);
    return ScoreStatus::Error(code);
}

// The field of a name: the data dictionary's, else the transformation dictionary's, else an
// input computed by an expression of its own; null when in none.
ScoreDictVar* FindField(const ScoreModel& model, const std::vector<TransformVar*>& computed, const std::string& name) {
    if (model.GetDictionary() != nullptr) {
        if (ScoreDictVar* field = model.GetDictionary()->GetVar(name)) return field;
    }
    if (model.GetTransformationDictionary() != nullptr) {
        if (ScoreDictVar* field = static_cast<ScoreDictionary*>(model.GetTransformationDictionary())->GetVar(name)) {
            return field;
        }
    }
    for (TransformVar* input : computed) {
        if (input->GetName() == name) return input;
    }
    return nullptr;
}

} // namespace

// The two placeholders are built once and reused by MissingPrediction, so a record that cannot be
// scored does not need a new value object.
NNetworkModel::NNetworkModel(AlgoType algorithm)
    : fAlgorithmType(algorithm),
      fpTextPlaceholder(std::make_unique<StringValue>(std::string())),
      fpNumberPlaceholder(std::make_unique<NumericValue>(kSysmis)) {}

// Computed inputs, encoders and layers belong to the model. The target field, its category values
// and the output category values are only borrowed and are not deleted here, so they have to
// outlive their use in scoring.
NNetworkModel::~NNetworkModel() {
    for (TransformVar* input : fvComputedInputs) delete input;
    for (LinearEncoder* encoder : fInLinearEncoders) delete encoder;
    delete fOutLinearEncoder;
    for (VlmINLayers* layer : fLayers) delete layer;
}

// Has to run before SetOutputCates, which searches fTargetCats for the category without an output.
// The entries keep the label order, can be null, and point into the target's label set, so that
// set must stay alive.
void NNetworkModel::SetTargetVar(const ScoreDictVar* target) {
    fTargetVar = target;
    fPrepared = false;
    if (target == nullptr || target->GetValueLabels() == nullptr) return;
    fTargetCats.clear();
    for (ScoreValueLabel* label : target->GetValueLabels()->GetAllValueLabels()) fTargetCats.push_back(label->GetValue());
}

void NNetworkModel::SetPredictorVarNames(const std::vector<std::string>& names) {
    fPredictorVarNames = names;
    fPrepared = false;
}

// Takes ownership of the pointers. An input found in both the old and the new list is kept, so a
// list that reuses objects can be passed back. SetEncodingMap has to run afterwards, because
// fInputVars may still point at an input deleted here.
void NNetworkModel::SetComputedInputs(const std::vector<TransformVar*>& inputs) {
    for (TransformVar* input : fvComputedInputs) {
        if (std::find(inputs.begin(), inputs.end(), input) == inputs.end()) delete input;
    }
    fvComputedInputs = inputs;
    fPrepared = false;
}

// Needs the predictor names and the sources of their fields first, since counts[i] belongs to
// predictor i and the flag test looks its field up. A continuous predictor needs a count of 1, the
// single unit ProcessInputs gives it.
void NNetworkModel::SetInputCategs(const std::vector<int>& counts) {
    fInputCategs = counts;
    fPrepared = false;
    for (size_t i = 0; i < counts.size(); ++i) {
        fNumInputUnits += counts[i];
        if (counts[i] == 2 && i < fPredictorVarNames.size()) {
            const ScoreDictVar* field = FindField(*this, fvComputedInputs, fPredictorVarNames[i]);
            // A flag is coded as 0 or 1 in one unit instead of one unit per category. Counts of 1,
            // 3 and 2, the last for a flag, therefore add 1 + 3 + 1 = 5 units.
            if (field != nullptr && field->IsFlagVariable()) fNumInputUnits -= 1;
        }
    }
}

void NNetworkModel::SetCateDefaultValues(const std::map<std::string, double>& values) {
    fCateDefaultValues = values;
    fPrepared = false;
}

void NNetworkModel::SetCateReplacementValues(const std::map<std::string, double>& values) {
    fCateReplacementValues = values;
    fPrepared = false;
}

// Encoders are matched to continuous predictors by position, so their order must follow the
// predictor list with the categorical ones left out. A null entry lets the values through
// unscaled. The model owns the encoders, and those passed in again are not deleted.
void NNetworkModel::SetInLinearEncoder(const std::vector<LinearEncoder*>& encoders) {
    for (LinearEncoder* encoder : fInLinearEncoders) {
        if (std::find(encoders.begin(), encoders.end(), encoder) == encoders.end()) delete encoder;
    }
    fInLinearEncoders = encoders;
}

// Setting the same encoder again must not delete it, hence the comparison. With null, the
// network's output goes to the target rescaling without being converted back first.
void NNetworkModel::SetOutLinearEncoder(LinearEncoder* encoder) {
    if (encoder != fOutLinearEncoder) delete fOutLinearEncoder;
    fOutLinearEncoder = encoder;
}

// The order of the vector is the order of computation in ScoreRecord, and a Kohonen model uses
// only the first layer. Ownership passes to the model, and layers that are also in the new list
// survive.
void NNetworkModel::SetLayerInfo(std::vector<VlmINLayers*>& layers) {
    for (VlmINLayers* layer : fLayers) {
        if (std::find(layers.begin(), layers.end(), layer) == layers.end()) delete layer;
    }
    fLayers = layers;
    fPrepared = false;
}

// The number of entries fixes the length of the activation vector in Prepare. It should cover the
// input units, because ScoreRecord copies no more of them than the vector can hold.
void NNetworkModel::SetIndexMap(const std::map<std::string, int>& indexMap) {
    fIndexMap = indexMap;
    fPrepared = false;
}

// Also resolves every predictor name to its field, so names, dictionaries and computed inputs have
// to be set before this call. A name found nowhere leaves a null in fInputVars, and ScoreRecord
// then refuses to score.
void NNetworkModel::SetEncodingMap(const std::map<std::string, std::map<std::string, int>>& encodingMap) {
    fEncodingMap = encodingMap;
    fInputVars.clear();
    for (const std::string& name : fPredictorVarNames) fInputVars.push_back(FindField(*this, fvComputedInputs, name));
    fPrepared = false;
}

void NNetworkModel::SetStringVarCategories(const std::map<std::string, const ScoreValueLabelSet*>& categories) {
    fStringVarCategories = categories;
    fPrepared = false;
}

// values[j] must be the category of network output j, since the outputs are paired with them by
// position. The value objects are borrowed, not copied.
void NNetworkModel::SetOutputCates(std::map<std::string, int>& outputCates, std::vector<const ScoreValue*>& values) {
    fOutputCates = outputCates;
    fOutputCateValues.clear();
    for (const ScoreValue* value : values) fOutputCateValues.push_back(const_cast<ScoreValue*>(value));
    fPrepared = false;
    if (values.empty()) return;
    // Finds the first target category that has no output of its own; its probability is later
    // taken as the remainder. With target categories A, B, C and outputs for A and C, the index
    // becomes 1.
    for (size_t i = 0; i < fTargetCats.size(); ++i) {
        if (fTargetCats[i] != nullptr && fOutputCates.count(CategoryKey(*fTargetCats[i])) == 0) {
            fOmittedCateIndex = static_cast<int>(i);
            return;
        }
    }
}

VlmINLayers* NNetworkModel::GetLayer(int i) const {
    return i >= 0 && i < static_cast<int>(fLayers.size()) ? fLayers[static_cast<size_t>(i)] : nullptr;
}

// Looks a category up by its key and returns -1 for a null value, a field without a table or a
// category not listed. ScoreRecord uses EncodeCategory instead, which compares against the lists
// made by Prepare.
int NNetworkModel::GetEncodedValue(const std::string& name, const ScoreValue* value) const {
    if (value == nullptr) return -1;
    const auto table = fEncodingMap.find(name);
    if (table == fEncodingMap.end()) return -1;
    const auto entry = table->second.find(CategoryKey(*value));
    return entry == table->second.end() ? -1 : entry->second;
}

// The system-missing number means that no default is set, so a stored default equal to it counts
// as absent too.
double NNetworkModel::GetCateDefaultValue(const std::string& name) const {
    const auto entry = fCateDefaultValues.find(name);
    return entry == fCateDefaultValues.end() ? kSysmis : entry->second;
}

double NNetworkModel::GetCateReplacementValue(const std::string& name) const {
    const auto entry = fCateReplacementValues.find(name);
    return entry == fCateReplacementValues.end() ? kSysmis : entry->second;
}

// Any algorithm other than the first two counts as Kohonen, the same rule ScoreRecord applies when
// it chooses the result object.
int NNetworkModel::GetModelType() const {
    switch (fAlgorithmType) {
    case AlgoMLP: return kModelTypeMLP;
    case AlgoRBF: return kModelTypeRBF;
    default: return kModelTypeKohonen;
    }
}

// The caller owns the returned dictionary, which holds clones and so stays valid after the model
// is gone. For the target role it is returned even when empty; for other roles an empty one is
// deleted and null comes back, so callers have to check.
ScoreDictionary* NNetworkModel::GetVarsOfRole(VarRole role) const {
    auto* dictionary = new BaseDictionary();
    if (role == kRoleTarget) {
        if (fTargetVar != nullptr) dictionary->AddVar(fTargetVar->GetName(), fTargetVar->Clone());
        return dictionary;
    }
    if (GetDictionary() != nullptr) {
        for (const std::string& name : GetDictionary()->GetVarNames()) {
            const ScoreDictVar* field = GetDictionary()->GetVar(name);
            if (field != nullptr && GetVarRole(name) == role) dictionary->AddVar(name, field->Clone());
        }
    }
    if (dictionary->Size() == 0) {
        delete dictionary;
        return nullptr;
    }
    return dictionary;
}

// Stores each field's position in the record so that scoring can read by index rather than by
// name. This happens once, for the first record with a map, so later mapped records must place
// their fields the same way.
void NNetworkModel::SetUpDictVarIndex(const ScoreCaseRecord* record, bool derivedGiven) {
    ScoreDictionary* data = GetDictionary();
    if (data != nullptr) {
        for (const std::string& name : fPredictorVarNames) {
            if (ScoreDictVar* field = data->GetVar(name)) field->SetValueIndex(record->GetIndex(name));
        }
    }
    TransformationDictionary* derived = GetTransformationDictionary();
    if (derivedGiven && derived != nullptr) {
        for (ScoreDictVar* field : derived->GetScoreDictVars()) field->SetValueIndex(record->GetIndex(field->GetName()));
    }
    fIndexReady = true;
}

// Gathers per predictor what would otherwise be looked up by name for every record. It runs at the
// next score after a setter clears fPrepared. The plans hold pointers into fEncodingMap and the
// label sets, so they are only good while those stay unchanged.
void NNetworkModel::Prepare() {
    const size_t n = fPredictorVarNames.size();
    fvPlans.assign(n, PredictorPlan());
    fvIsFlag.assign(n, false);
    fvIsCategorical.assign(n, false);
    size_t nextEncoder = 0; // the input layer takes one encoder per continuous predictor, in order
    for (size_t i = 0; i < n && i < fInputVars.size(); ++i) {
        const std::string& name = fPredictorVarNames[i];
        const ScoreDictVar* field = fInputVars[i];
        PredictorPlan& plan = fvPlans[i];
        plan.defaultValue = GetCateDefaultValue(name);
        plan.replacementValue = GetCateReplacementValue(name);
        if (field == nullptr) continue;
        fvIsFlag[i] = field->IsFlagVariable();
        fvIsCategorical[i] = field->GetMLevel() != ScoreDictVar::CONTINUOUS;
        for (TransformVar* input : fvComputedInputs) {
            if (input == field) plan.computed = input;
        }
        if (!fvIsCategorical[i]) {
            if (nextEncoder < fInLinearEncoders.size()) plan.encoder = fInLinearEncoders[nextEncoder];
            // Advances even when no encoder is left, and only for continuous fields, in step with
            // the encoder counter in ProcessInputs. With predictors continuous, categorical,
            // continuous, the third one gets encoder 1, not 2.
            nextEncoder += 1;
        }
        const auto table = fEncodingMap.find(name);
        if (table == fEncodingMap.end()) continue;
        plan.categories = &table->second;
        if (field->GetVarType() == ScoreDictVar::kNUMERIC_VAR) {
            // Numeric categories are filed under their category key, which reads back to the
            // number itself: matching the numbers matches the keys.
            for (const auto& [key, index] : table->second) plan.numericCodes.emplace_back(NumericValue(key).GetDouble(), index);
            continue;
        }
        const auto labels = fStringVarCategories.find(name);
        if (labels == fStringVarCategories.end() || labels->second == nullptr) continue;
        for (const ScoreValueLabel* label : labels->second->GetAllValueLabels()) {
            const ScoreValue* value = label->GetValue();
            if (value == nullptr) continue;
            const auto entry = table->second.find(value->GetString());
            // A label without an entry in the encoding table is kept with code -1, so a value that
            // matches it is recognised but has no unit of its own.
            plan.labelCodes.emplace_back(value, entry == table->second.end() ? -1 : entry->second);
        }
    }
    fvValues.assign(n, 0.0);
    fvIsOwnValue.assign(n, true);
    // A negative unit count would turn into a huge size when cast, so it is raised to 0 first.
    fvUnits.assign(static_cast<size_t>(std::max(fNumInputUnits, 0)), 0.0);
    fvActivations.assign(fIndexMap.size(), 0.0);
    // The working vectors get their full size now, so that no later record grows them.
    size_t widest = std::max<size_t>(fIndexMap.size(), 2);
    for (const VlmINLayers* layer : fLayers) widest = std::max(widest, static_cast<size_t>(std::max(layer->GetNUnits(), 0)));
    fvOutputs.reserve(widest);
    // One more than the outputs, for the remainder that stands for the omitted category.
    fvWithRest.reserve(fOutputCateValues.size() + 1);
    fPrepared = true;
}

// Returns the category's position among the predictor's units, 0 when the field has no encoding
// table, or -1 when nothing matches. Relies on Prepare having filled the plan and on a non-null
// field and value.
int NNetworkModel::EncodeCategory(size_t i, const ScoreValue* value) const {
    const PredictorPlan& plan = fvPlans[i];
    const ScoreDictVar* field = fInputVars[i];
    if (plan.categories == nullptr) return 0;
    if (field->GetVarType() == ScoreDictVar::kNUMERIC_VAR) {
        const double x = value->GetDouble();
        for (const auto& [number, index] : plan.numericCodes) {
            // The sign test keeps 0.0 and -0.0 apart, which == alone would treat as equal. A NaN
            // matches no entry.
            if (number == x && std::signbit(number) == std::signbit(x)) return index;
        }
        return -1;
    }
    for (const auto& [label, index] : plan.labelCodes) {
        // Text is compared under the field's own rules for trailing space and empty strings, which
        // is why the labels are kept as values and searched in order instead of using the map.
        if (label->Equal(value, field->GetNoSpaceTrim(), field->GetEmptyStringOK())) return index;
    }
    return -1;
}

void NNetworkModel::ForgetPreviousRecord(ScoreResult* result) {
    // A reused classification result answered by the missing-value policy must not keep the
    // pairs and confidence of the record scored before: the policy only adds to them.
    if (result->GetScoreResultType() != ScoreResult::RT_NNET_CLS) return;
    auto* classification = static_cast<NNetClsResult*>(result);
    classification->RemoveValuePercent();
    classification->SetConfidence(-1.0);
}

// Hands a record with unusable input to the missing-value policy; the given failure code is
// returned only if the policy itself reports an error. A result made during this call has no
// prediction yet, so it first gets a placeholder of the target's kind: the system-missing number
// for regression, otherwise text or number by the target's type.
AkScore::AkStatus NNetworkModel::MissingPrediction(ScoreResult* result, bool created, long failure) {
    ForgetPreviousRecord(result);
    if (created) {
        if (result->GetScoreResultType() == ScoreResult::RT_NNET_REG) {
            static_cast<NNetRegResult*>(result)->SetPredictedNumber(kSysmis);
        } else if (fTargetVar != nullptr && fTargetVar->GetVarType() == ScoreDictVar::STRING_VAR) {
            result->SetPrediction(fpTextPlaceholder.get());
        } else if (fTargetVar != nullptr && fTargetVar->GetVarType() == ScoreDictVar::kNUMERIC_VAR) {
            result->SetPrediction(fpNumberPlaceholder.get());
        }
    }
    if (HandleMissingValue(result).IsError()) return TracedError(failure);
    return AkScore::AkStatus();
}

// The result is both input and output: an object passed in is reused if its type fits. Output
// fields are filled after scoring, as they draw on the finished result. If scoring fails before a
// result exists, result stays null and there is nothing to fill.
AkScore::AkStatus NNetworkModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    const AkScore::AkStatus status = ScoreRecord(record, result, derivedGiven);
    if (result != nullptr && !fOutputFields.IsEmpty()) {
        // A failed record's Output fields are missing, not the values of the record before.
        if (auto* fields = dynamic_cast<ScoreResultField*>(result)) {
            if (status.IsError()) fOutputFields.FillMissing(*fields);
            else fOutputFields.Fill(record, *result, nullptr, *fields);
        }
    }
    return status;
}

AkScore::AkStatus NNetworkModel::ScoreRecord(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    if (record == nullptr) return TracedError(ScoreStatus::kInvalidRecord);
    if (!fIndexReady && record->HasMap()) SetUpDictVarIndex(record, derivedGiven);
    if (!fPrepared) Prepare();
    // The loop below uses every field without a null check, so one unresolved predictor, or a
    // field list shorter than the name list, has to stop scoring here.
    if (fLayers.empty() || std::find(fInputVars.begin(), fInputVars.end(), nullptr) != fInputVars.end() ||
        fInputVars.size() < fPredictorVarNames.size()) {
        return TracedError(ScoreStatus::kNoMissingValueFallback);
    }

    const ScoreCaseRecord* derived = nullptr;
    TransformationDictionary* transformations = GetTransformationDictionary();
    if (fNeedDerivedPredictor && transformations != nullptr && !derivedGiven) {
        derived = transformations->GetValuesForDerivedVars(record, GetDictionary());
    }

    // The result object of the model's kind: the caller's when it fits, else a new one.
    const bool kohonen = fAlgorithmType != AlgoMLP && fAlgorithmType != AlgoRBF;
    const bool categorical = fTargetVar != nullptr && fTargetVar->GetMLevel() != ScoreDictVar::CONTINUOUS;
    const int wanted = kohonen ? ScoreResult::RT_NN_KOHONEN
                               : (categorical ? ScoreResult::RT_NNET_CLS : ScoreResult::RT_NNET_REG);
    bool created = false;
    if (result == nullptr || result->GetScoreResultType() != wanted) {
        // An object of the wrong kind is deleted, so the caller must have allocated it with new
        // and must not keep another pointer to it. The reference then receives the replacement.
        delete result;
        if (kohonen) {
            result = new NNKohonenResult(fTargetVar);
        } else if (categorical) {
            auto* classification = new NNetClsResult(fTargetVar);
            // Room for a pair per output and the omitted category, or per prior of the target.
            classification->ReservePairs(fOutputCateValues.size() + fTargetCats.size() + 1);
            result = classification;
        } else {
            result = new NNetRegResult(fTargetVar);
        }
        created = true;
    }

    for (size_t i = 0; i < fPredictorVarNames.size(); ++i) {
        const ScoreDictVar* field = fInputVars[i];
        const bool isCategorical = fvIsCategorical[i];
        // True means a value in the field's own scale or a real category code. False marks a
        // substitute, which ProcessInputs does not normalise and handles differently in the old
        // mode.
        fvIsOwnValue[i] = true;
        fvValues[i] = 0.0;

        const ScoreValue* value = nullptr;
        // A computed input is evaluated from the record by its own expression. It has no place in
        // the record or among the derived values, so the fallback below skips it.
        if (fvPlans[i].computed != nullptr) {
            value = fvPlans[i].computed->GetTransformedValue(record, GetDictionary(), GetTransformationDictionary());
        } else if (derivedGiven || !field->IsDerivedVariable()) {
            value = record->HasMap() ? record->Get(field->GetValueIndex()) : record->Get(field->GetName());
        }
        if (value == nullptr && derived != nullptr && fvPlans[i].computed == nullptr) {
            if (derived->HasMap()) value = derived->Get(field->GetValueIndex());
            // The derived record may not know the field by its index, so the name is tried before
            // the value is taken as missing.
            if (value == nullptr) value = derived->Get(field->GetName());
        }

        bool missing = value == nullptr || field->IsMissingValue(value);
        // A continuous value's number, a float field's in the single precision it holds.
        const double number = missing || isCategorical ? 0.0 : AsFieldNumber(*field, value->GetDouble());
        // A continuous value that is no finite number (NaN, an infinity) cannot be normalised:
        // it is missing, as the builders leave such records out of training.
        if (!missing && !isCategorical && !std::isfinite(number)) missing = true;
        bool done = false;
        const LinearEncoder* encoder = fvPlans[i].encoder;
        if (!missing && !isCategorical && encoder != nullptr && encoder->IsMissingOutlier(number)) {
            // The normalisation makes the value missing: its missing-value mapping is the
            // input unit's value, else the record cannot be scored.
            if (!encoder->HasMapMissingTo()) return MissingPrediction(result, created, ScoreStatus::kInvalidRecord);
            fvValues[i] = encoder->GetMapMissingTo();
            fvIsOwnValue[i] = false;
            continue;
        }
        if (!missing && !isCategorical) {
            const ScoreVarStats* stats = field->GetVarStats();
            const double x = number;
            // With a range of 0 to 100, an input of 120 becomes missing, becomes 100, or stays
            // 120, depending on the field's outlier method. A value moved to the limit is still in
            // the field's scale and is normalised like any other.
            if (stats != nullptr && (x < stats->GetMin() || x > stats->GetMax())) {
                switch (field->GetOutlierHandleMethod()) {
                case ScoreDictVar::AS_MISSING_VALUES: missing = true; break;
                case ScoreDictVar::AS_EXTREME_VALUES:
                    fvValues[i] = x < stats->GetMin() ? stats->GetMin() : stats->GetMax();
                    done = true;
                    break;
                default: break;
                }
            }
            if (!missing && !done) {
                fvValues[i] = x;
                done = true;
            }
        }
        if (done) continue;

        // The order of these branches decides which substitute wins: the field's own replacement,
        // then the encoder's mapping or the category replacement. Only when none is set does the
        // algorithm or the old mode decide.
        if (missing) {
            const ScoreVarStats* stats = field->GetVarStats();
            const ScoreValue* replacement = stats != nullptr ? stats->GetMissingReplacement() : nullptr;
            if (replacement != nullptr) {
                if (!isCategorical) {
                    // The replacement is a raw value, so it stays marked as the field's own and
                    // will be normalised.
                    fvValues[i] = AsFieldNumber(*field, replacement->GetDouble());
                    continue;
                }
                value = replacement; // goes to the category coding below
            } else if (!isCategorical && encoder != nullptr && encoder->HasMapMissingTo()) {
                // The normalisation's value for a missing raw value goes to the unit as it is.
                fvValues[i] = encoder->GetMapMissingTo();
                fvIsOwnValue[i] = false;
                continue;
            } else if (isCategorical && fvPlans[i].replacementValue != kSysmis) {
                fvValues[i] = fvPlans[i].replacementValue;
                fvIsOwnValue[i] = false;
                continue;
            } else if (kohonen) {
                // Resets the coordinates so that a reused result does not show the winning unit of
                // an earlier record. A Kohonen model does not go through the missing-value policy
                // here.
                static_cast<NNKohonenResult*>(result)->SetCoordinates(0.0, 0.0);
                return TracedError(ScoreStatus::kInvalidRecord);
            } else if (fOldMarovane) {
                fvValues[i] = isCategorical ? 0.0 : kOldProductSubstitute;
                fvIsOwnValue[i] = false;
                continue;
            } else {
                return MissingPrediction(result, created, ScoreStatus::kInvalidRecord);
            }
        }

        // A categorical value (the field's own or its replacement).
        if (!field->IsValidValue(value)) {
            const double substitute = fvPlans[i].defaultValue;
            if (substitute == kSysmis) {
                if (!fOldMarovane) {
                    ForgetPreviousRecord(result);
                    if (HandleMissingValue(result).IsError()) return TracedError(ScoreStatus::kNoMissingValueFallback);
                    return AkScore::AkStatus();
                }
                fvValues[i] = kOldProductSubstitute;
            } else {
                // The default is already a category code, not a raw value: 2 selects the
                // predictor's third unit. In the old mode a substituted category of a field that
                // is not a flag sets no unit.
                fvValues[i] = substitute;
            }
            fvIsOwnValue[i] = false;
            continue;
        }
        // A code of -1 still counts as the field's own value. ProcessInputs then leaves all units
        // of the predictor at 0, or gives a flag 0.
        fvValues[i] = EncodeCategory(i, value);
    }

    VlmInputLayer::ProcessInputs(fInLinearEncoders, fOldMarovane, fvIsFlag, fInputCategs, fNumInputUnits, fvValues,
                                 fvIsOwnValue, fvIsCategorical, fvUnits);

    if (kohonen) {
        // The map works on the input units directly, without the activation vector.
        fLayers[0]->Compute(fvUnits, fvOutputs);
        if (fvOutputs.size() < 2) return TracedError(ScoreStatus::kNoMissingValueFallback); // not a map layer
        static_cast<NNKohonenResult*>(result)->SetCoordinates(fvOutputs[0], fvOutputs[1]);
        return AkScore::AkStatus();
    }

    // Clears what the previous record left behind before the input units go into the first slots.
    // The layers then share this one vector, so they have to run in their stored order, and
    // fvOutputs ends up with what the last one wrote.
    std::fill(fvActivations.begin(), fvActivations.end(), 0.0);
    std::copy_n(fvUnits.begin(), std::min(fvUnits.size(), fvActivations.size()), fvActivations.begin());
    for (VlmINLayers* layer : fLayers) layer->Compute(fvActivations, fvOutputs);

    if (!categorical) {
        double y = fvOutputs.empty() ? kSysmis : fvOutputs[0];
        // The output is first brought back from the normalised scale, then the target rescaling is
        // applied; swapping the two would rescale a normalised number.
        if (fOutLinearEncoder != nullptr && !fvOutputs.empty()) y = fOutLinearEncoder->Unnormalize(y);
        y = fTargetRescale.Apply(y);
        // Inputs so large that a neuron overflows give no number (an infinity, or NaN where two
        // meet): the record cannot be scored.
        if (!std::isfinite(y)) {
            static_cast<NNetRegResult*>(result)->SetPredictedNumber(kSysmis);
            return TracedError(ScoreStatus::kNoMissingValueFallback);
        }
        static_cast<NNetRegResult*>(result)->SetPredictedNumber(y);
        return AkScore::AkStatus();
    }

    auto* classification = static_cast<NNetClsResult*>(result);
    // Pairs are added further down, so those of a reused result have to go first, and before any
    // of the error returns that follow.
    classification->RemoveValuePercent();
    // Outputs without a category value cannot be predicted; the units beyond them are left out.
    const size_t k = std::min(fvOutputs.size(), fOutputCateValues.size());
    if (k == 0) return TracedError(ScoreStatus::kNoPredictedCategory);
    // An output that is no finite number chooses no category.
    for (size_t j = 0; j < k; ++j) {
        if (!std::isfinite(fvOutputs[j])) return TracedError(ScoreStatus::kNoMissingValueFallback);
    }
    size_t winner = 0;
    double sum = 0.0;
    for (size_t j = 0; j < k; ++j) {
        // The strict comparison lets the first of several equal outputs win.
        if (fvOutputs[j] > fvOutputs[winner]) winner = j;
        sum += fvOutputs[j];
    }
    const double rest = 1.0 - sum;
    // The remainder is used only when exactly one target category has no output. With outputs 0.2
    // and 0.3 for a target of three categories, the rest is 0.5; it beats 0.3, so the omitted
    // category is predicted. On a tie the category with an output wins.
    const bool withOmitted = fTargetCats.size() == k + 1 && fOmittedCateIndex >= 0 &&
                             static_cast<size_t>(fOmittedCateIndex) < fTargetCats.size();
    ScoreValue* prediction = fOutputCateValues[winner];
    double confidence = 0.0;
    if (withOmitted) {
        fvWithRest.assign(fvOutputs.begin(), fvOutputs.begin() + static_cast<std::ptrdiff_t>(k));
        fvWithRest.push_back(rest);
        if (rest > fvOutputs[winner]) {
            prediction = fTargetCats[static_cast<size_t>(fOmittedCateIndex)];
            // The remainder was appended last, so its position in fvWithRest is k.
            confidence = ComputeConfidence(fvWithRest, static_cast<int>(k));
        } else {
            confidence = ComputeConfidence(fvWithRest, static_cast<int>(winner));
        }
    } else {
        fvWithRest.assign(fvOutputs.begin(), fvOutputs.begin() + static_cast<std::ptrdiff_t>(k));
        confidence = ComputeConfidence(fvWithRest, static_cast<int>(winner));
    }
    // Finite outputs can still give no usable confidence: with very large ones the exponentials of
    // the softmax method overflow and their quotient is NaN.
    if (!std::isfinite(confidence)) return TracedError(ScoreStatus::kNoMissingValueFallback);
    classification->SetPrediction(prediction);
    if (!fPredictionOnly) {
        for (size_t j = 0; j < k; ++j) classification->AddValuePercent(fOutputCateValues[j], fvOutputs[j]);
        if (withOmitted) classification->AddValuePercent(fTargetCats[static_cast<size_t>(fOmittedCateIndex)], rest);
        classification->SetConfidence(confidence);
    }
    return AkScore::AkStatus();
}

// By default the confidence is the winner's lead over the best other output, with negatives
// counted as 0: 0.7, 0.2 and 0.1 give 0.5. Simplemax takes the winning output itself, and Softmax
// its share of the exponentials. An invalid winner index gives 0.
double NNetworkModel::ComputeConfidence(const std::vector<double>& outputs, int winner) const {
    if (winner < 0 || static_cast<size_t>(winner) >= outputs.size()) return 0.0;
    const double best = outputs[static_cast<size_t>(winner)];
    double confidence = 0.0;
    switch (fConfMethod) {
    case ConfSimplemax: confidence = best; break;
    case ConfSoftmax: {
        double sum = 0.0;
        for (double v : outputs) sum += std::exp(v);
        return std::exp(best) / sum;
    }
    default: {
        // Starts below any output, so with a single output the later floor of 0 applies and the
        // confidence is that output.
        double other = -DBL_MAX;
        for (size_t j = 0; j < outputs.size(); ++j) {
            if (j != static_cast<size_t>(winner)) other = std::max(other, outputs[j]);
        }
        confidence = std::max(best, 0.0) - std::max(other, 0.0);
        break;
    }
    }
    // Outputs are not bound to stay below 1, so an output of 1.2 is reported as 1.
    return std::min(confidence, 1.0);
}

// Input fields are listed only once SetEncodingMap has resolved them, and target categories only
// when there are at least two.
void NNetworkModel::Display(std::ostream& out) const {
    out << "Start NNetwork model display:\n"
        << "Number of layers: " << fLayers.size() << "\n";
    for (const VlmINLayers* layer : fLayers) {
        out << "Layer Type: " << VlmINLayers::LayerTypeText(layer->GetLayerType()) << "Layer weights: \n";
        const std::vector<double> weights = layer->GetWeights();
        for (size_t i = 0; i < weights.size(); ++i) {
            out << weights[i] << "; ";
            if ((i + 1) % 10 == 0) out << "\n";
        }
    }
    out << "Input Variables:\n";
    for (const ScoreDictVar* field : fInputVars) {
        if (field != nullptr) field->Display(out);
    }
    out << "Number of categorical variables: " << fEncodingMap.size() << "\n";
    for (const auto& [name, categories] : fEncodingMap) {
        out << name << "\n";
        for (const auto& [text, index] : categories) out << "        " << text << ": " << index << "\n";
    }
    if (fTargetCats.size() >= 2) {
        out << "Target Variable Categories: \n";
        for (const ScoreValue* category : fTargetCats) out << (category != nullptr ? category->GetString() : "") << "\n";
    }
}

std::vector<double> VlmInputLayer::ProcessInputs(const std::vector<LinearEncoder*>& encoders, bool oldMarovane,
                                                 const std::vector<bool>& isFlag, const std::vector<int>& inputCategs,
                                                 int nInputUnits, const std::vector<double>& values,
                                                 const std::vector<bool>& isOwnValue,
                                                 const std::vector<bool>& isCategorical) {
    std::vector<double> units;
    ProcessInputs(encoders, oldMarovane, isFlag, inputCategs, nInputUnits, values, isOwnValue, isCategorical, units);
    return units;
}

// Lays the predictors out one after another, with p as the first unit of the current one and e as
// its encoder. For a flag, a field of three categories and a continuous field, they start at units
// 0, 1 and 4, which makes 5 units. The layout must agree with the count made by SetInputCategs.
void VlmInputLayer::ProcessInputs(const std::vector<LinearEncoder*>& encoders, bool oldMarovane,
                                  const std::vector<bool>& isFlag, const std::vector<int>& inputCategs, int nInputUnits,
                                  const std::vector<double>& values, const std::vector<bool>& isOwnValue,
                                  const std::vector<bool>& isCategorical, std::vector<double>& units) {
    units.assign(static_cast<size_t>(std::max(nInputUnits, 0)), 0.0);
    const size_t count = std::min({values.size(), isFlag.size(), isOwnValue.size(), isCategorical.size(), inputCategs.size()});
    size_t p = 0;
    size_t e = 0;
    auto put = [&units](size_t at, double x) {
        // Writes beyond the last unit are dropped, so a layout larger than nInputUnits cannot
        // overrun the vector.
        if (at < units.size()) units[at] = x;
    };
    for (size_t k = 0; k < count; ++k) {
        if (isCategorical[k]) {
            const int c = NumericValue::TruncateToInt(values[k]);
            if (isFlag[k]) {
                // A category without a code is the flag's other category.
                put(p, isOwnValue[k] ? static_cast<double>(std::max(c, 0)) : kOldProductSubstitute);
                p += 1;
                continue;
            }
            const int m = inputCategs[k];
            // Sets a single unit to 1 and leaves the others at 0: code 1 of three gives 0, 1, 0.
            // The range test keeps an unknown or too large code from setting a unit of the next
            // predictor.
            if (c >= 0 && c < m && (!oldMarovane || isOwnValue[k])) put(p + static_cast<size_t>(c), 1.0);
            // The position moves on by all of the predictor's units even if none was set;
            // otherwise every later predictor would land on the wrong units.
            p += static_cast<size_t>(std::max(m, 0));
            continue;
        }
        double x = e < encoders.size() && encoders[e] != nullptr ? encoders[e]->Normalize(values[k]) : values[k];
        e += 1;
        // A value the model put in the normalised scale already (a missing value's mapping).
        if (!oldMarovane && !isOwnValue[k]) x = values[k];
        if (oldMarovane) {
            // The old mode limits normalised values to 0 through 1, so 1.3 becomes 1; otherwise
            // values outside the training range pass through unchanged.
            x = std::clamp(x, 0.0, 1.0);
            put(p, isOwnValue[k] ? x : kOldProductSubstitute);
        } else {
            put(p, x);
        }
        p += 1;
    }
}

} // namespace AkVelmoraScore_820
