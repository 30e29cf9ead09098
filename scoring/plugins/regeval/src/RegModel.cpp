/*
 * Scores a record with a regression model, as a number or as a category with probabilities.
 * Compile turns the variable names used by the tables into numbered slots and terms, so that
 * scoring works with indexes instead of names. For each record, GetScore reads and checks the
 * slots, adds up one linear predictor per table, normalizes the predictors and writes the answer
 * into a new or reused result. The slot values, predictors and probabilities live in buffers of
 * the model that every call overwrites, so one model object cannot score two records at the same
 * time. Changing dictionaries, roles, predictor names or tables drops the compiled form, and the
 * next call rebuilds it.
 */
#include "regeval/RegModel.h"

#include "regeval/RegModelAlgorithm.h"
#include "regeval/RegModelClsResult.h"
#include "regeval/RegModelRegResult.h"
#include "regeval/RegMiningModelResults.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/FieldPrecision.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoreVarStats.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformationDictionary.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace AkVelmoraScore_820 {

using namespace PMMLModelTags;

namespace {

// Stands for a missing number: it is written as the missing prediction of a numeric target and as
// an unset standard deviation, and FillClassificiationResult refuses a probability equal to it.
constexpr double kSysmis = NumericValue::gSysmisValue;
// 90027: an input, value or answer that cannot be used; no prediction.
constexpr long kUnusableValue = ScoreStatus::kNoMissingValueFallback;
// Powers up to this exponent are multiplied out factor by factor; larger ones go through pow
// (a document's exponent must not set the length of a loop).
constexpr unsigned kMaxMultipliedExponent = 64;

// x to the integer power n: x multiplied by itself n - 1 times, the reciprocal for a negative n.
double Power(double x, int n) {
    // An exponent of 0 gives 1 for any x, including 0. For x = 2 and n = -3 the code below gets m
    // = 3, r = 8 and returns 0.125. A zero x with a negative n gives infinity, which
    // ComputePredictedValue reports as not finite.
    if (n == 0) return 1.0;
    // Negating in unsigned arithmetic keeps the smallest int well defined, while -n would overflow
    // for it.
    const unsigned m = n < 0 ? 0U - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    double r = x;
    if (m <= kMaxMultipliedExponent) {
        for (unsigned i = 1; i < m; ++i) r *= x;
    } else {
        r = std::pow(x, static_cast<double>(m));
    }
    return n < 0 ? 1.0 / r : r;
}

// The whole text as a number in the classic form (no locale); false for anything else.
bool ReadWholeNumber(const std::string& text, double& x) {
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars does not accept a leading plus sign, so it is stepped over. A lone plus
    // leaves an empty range and fails, as does text with a rest such as 12abc; in that last case x
    // has already been set to 12.
    if (first != last && *first == '+') ++first;
    const auto read = std::from_chars(first, last, x);
    return first != last && read.ec == std::errc() && read.ptr == last;
}

// The value a predictor reads as a number: 0 without a value.
double Input(const ScoreValue* value) { return value != nullptr ? value->GetDouble() : 0.0; }

// A prediction that stands for a missing one, written into the held prediction when it is of
// the right kind, else a new one.
void SetMissingPrediction(ScoreResult* result, bool numericTarget) {
    ScoreValue* held = result->GetPrediction();
    if (numericTarget) {
        if (auto* number = dynamic_cast<NumericValue*>(held)) {
            number->SetDoubleValue(kSysmis);
        } else {
            result->SetPrediction(new NumericValue(kSysmis));
        }
    } else {
        if (auto* text = dynamic_cast<StringValue*>(held)) {
            text->SetString(std::string());
        } else {
            result->SetPrediction(new StringValue(std::string()));
        }
    }
}

} // namespace

RegModel::RegModel() = default;

// The model owns its tables, and this is where they are deleted with it.
RegModel::~RegModel() { ResetRegressionTables(); }

int RegModel::FunctionNameToType(const std::string& name) {
    if (name == XML_VAL_MT_REGRESS) return kFunctionRegression;
    if (name == XML_VAL_RM_FUNC_NAME_C) return kFunctionClassification;
    return -1;
}

int RegModel::ModelTypeToType(const std::string& name) {
    if (name == XML_VAL_MT_REGRESS) return kModelTypeRegression;
    if (name == XML_VAL_RM_FUNC_NAME_C) return kModelTypeClassification;
    return -1;
}

void RegModel::SetFunctionName(const std::string& name) {
    fFunctionName = name;
    // An unknown name gives -1 and leaves the previous type in force, though the text is stored.
    // The model type follows the function name, so a model type that differs has to be set after
    // this call.
    const int type = FunctionNameToType(name);
    if (type >= 0) fFunctionType = type;
    SetModelType(name);
}

void RegModel::SetModelType(const std::string& text) {
    fModelTypeText = text;
    const int type = ModelTypeToType(text);
    if (type >= 0) fModelType = type;
}

RegModel::NORMALIZATIONMETHOD_TYPE RegModel::NormalizationMethodToType(const std::string& method) {
    if (method == XML_VAL_SIMPLEMAX) return NM_SIMPLEMAX;
    if (method == XML_VAL_SOFTMAX) return NM_SOFTMAX;
    if (method == XML_VAL_LINKFUNCTION_LOGIT) return NM_LOGIT;
    if (method == XML_VAL_LINKFUNCTION_PROBIT) return NM_PROBIT;
    if (method == XML_VAL_LINKFUNCTION_CLOGLOG) return NM_CLOGLOG;
    if (method == XML_VORN_TRANFUNC_EXP) return NM_EXP;
    if (method == XML_VAL_LINKFUNCTION_LOGLOG) return NM_LOGLOG;
    if (method == XML_VAL_LINKFUNCTION_CAUCHIT) return NM_CAUCHIT;
    // Unknown text ends up here too, and a regression then returns its linear predictor unchanged.
    return NM_NONE;
}

void RegModel::SetNormalizationMethod(const std::string& method) {
    fNormMethodText = method;
    fNormMethod = NormalizationMethodToType(method);
}

void RegModel::SetScoreDictionary(ScoreDictionary* dictionary) {
    BaseModel::SetScoreDictionary(dictionary);
    // The slots keep pointers to variables of the dictionary, so they must be looked up again
    // before the next record is scored.
    fCompiled = false;
}

void RegModel::SetTransformationScoreDictionary(TransformationDictionary* dictionary) {
    BaseModel::SetTransformationScoreDictionary(dictionary);
    fCompiled = false;
}

bool RegModel::SetVarRole(const std::string& name, VarRole role) {
    // The compiled form keeps the variable that GetTargetVar gave, which a change of roles can
    // make out of date.
    fCompiled = false;
    return BaseModel::SetVarRole(name, role);
}

void RegModel::ResetRegressionTables() {
    for (RegTable* table : fvTables) delete table;
    fvTables.clear();
    // The compiled form and the category entries point into the tables.
    fCompiled = false;
    fvTableTerms.clear();
    // Each entry points at a key of fCategoryPositions, so the entries go before the map. The
    // emptied map also makes SetupTargetCategories build both again.
    fvCategoryEntries.clear();
    fCategoryPositions.clear();
}

void RegModel::SetRegressionTables(const std::vector<RegTable*>& tables) {
    // Setting the list that is already held must not delete the tables it is about to keep. A list
    // that differs must not contain a held table, since all held ones are deleted first. The model
    // owns the given tables from here on.
    if (tables == fvTables) return;
    ResetRegressionTables();
    fvTables = tables;
}

void RegModel::AddPredictorVarName(const std::string& name) {
    // Empty and repeated names are dropped, so that each name kept here gets a slot with the same
    // index in Compile. ValidScoreInputs relies on that to tell checked inputs from unchecked
    // ones.
    if (name.empty() || std::find(fvPredictorNames.begin(), fvPredictorNames.end(), name) != fvPredictorNames.end()) {
        return;
    }
    fvPredictorNames.push_back(name);
    fCompiled = false;
}

bool RegModel::IsMissScoreValue(const ScoreDictVar* field, const ScoreValue* value) {
    return field != nullptr && field->IsMissingValue(value);
}

bool RegModel::IsInvalidScoreValue(const ScoreDictVar* field, const ScoreValue* value) {
    // A field that is not known is invalid here but never missing in IsMissScoreValue, so the two
    // tests treat null in opposite ways.
    return field == nullptr || !field->IsValidValue(value);
}

const ScoreValue* RegModel::GetMissReplacement(const ScoreDictVar* field) {
    if (field == nullptr || field->GetVarStats() == nullptr) return nullptr;
    return field->GetVarStats()->GetMissingReplacement();
}

bool RegModel::AddValuePercentToCate(ScoreClsResult* result, ScoreValue* value, const std::string& category,
                                     double percent) {
    // On false nothing was added and the value is still the caller's to release. The category is
    // only tested for being empty; the value alone is stored.
    if (result == nullptr || value == nullptr || category.empty()) return false;
    result->AddValuePercent(value, percent);
    return true;
}

ScoreDictionary* RegModel::GetVarsOfRole(VarRole role) const {
    const ScoreDictVar* target = GetTargetVar();
    const ScoreDictionary* data = GetDictionary();
    if (target == nullptr || data == nullptr) return nullptr;
    // The dictionary is new and belongs to the caller, and it holds clones, so changes to it do
    // not reach the model's own variables.
    auto* vars = new BaseDictionary();
    if (role == kRoleTarget) {
        vars->AddVar(target->GetName(), target->Clone());
        return vars;
    }
    for (const std::string& name : data->GetVarNames()) {
        const ScoreDictVar* var = data->GetVar(name);
        if (var != nullptr && GetVarRole(name) == role) vars->AddVar(name, var->Clone());
    }
    // An empty dictionary is never returned: a role that no variable has gives null, like a model
    // without a target.
    if (vars->Size() == 0) {
        delete vars;
        return nullptr;
    }
    return vars;
}

double RegModel::ComputeRegProbability(NORMALIZATIONMETHOD_TYPE method, double y) {
    switch (method) {
    // With a single predictor there are no other classes to share with, so softmax takes the same
    // path as logit.
    case NM_SOFTMAX:
    case NM_LOGIT: return RegModelAlgorithm::RegressionLogit(y);
    case NM_EXP: return RegModelAlgorithm::GuardedExp(y);
    // A cumulative link turns the linear predictor into a probability.
    case NM_PROBIT: return RegModelAlgorithm::Probit(y);
    case NM_CLOGLOG: return RegModelAlgorithm::Cloglog(y);
    case NM_LOGLOG: return RegModelAlgorithm::Loglog(y);
    case NM_CAUCHIT: return RegModelAlgorithm::Cauchit(y);
    case NM_SIMPLEMAX:
    case NM_NONE:
    default: return y;
    }
}

void RegModel::ComputeClsProbability(NORMALIZATIONMETHOD_TYPE method, bool ordinal, const std::vector<double>& y,
                                     std::vector<double>& p) {
    // The algorithm must leave one probability per table in p, in table order: the fill step
    // compares the size with the category entries and indexes p by table position.
    const RegModelAlgorithm algorithm;
    switch (method) {
    case NM_SIMPLEMAX: algorithm.ComputeClsSimpleMax(ordinal, y, p); break;
    case NM_SOFTMAX: algorithm.ComputeClsSoftMax(ordinal, y, p); break;
    case NM_LOGIT: algorithm.ComputeClsLogit(ordinal, y, p); break;
    case NM_PROBIT: algorithm.ComputeClsProbit(ordinal, y, p); break;
    case NM_CLOGLOG: algorithm.ComputeClsCloglog(ordinal, y, p); break;
    case NM_EXP: algorithm.ComputeClsExp(ordinal, y, p); break;
    case NM_LOGLOG: algorithm.ComputeClsLoglog(ordinal, y, p); break;
    case NM_CAUCHIT: algorithm.ComputeClsCauchit(ordinal, y, p); break;
    case NM_NONE:
    default: algorithm.ComputeClsNone(ordinal, y, p); break;
    }
}

int RegModel::SlotOf(const std::string& name) {
    // A name used by several terms shares one slot, so it is read and checked once per record.
    // Callers keep the index, not a reference, because adding a slot can move the vector.
    for (size_t i = 0; i < fvSlots.size(); ++i) {
        if (fvSlots[i].name == name) return static_cast<int>(i);
    }
    Slot slot;
    slot.name = name;
    if (GetDictionary() != nullptr) slot.field = GetDictionary()->GetVar(name);
    // The data dictionary goes first; only a name it lacks is looked up among the derived
    // variables and marked as derived. A name found in neither still gets a slot, with a null
    // field.
    if (slot.field == nullptr && GetTransformationDictionary() != nullptr) {
        slot.field = GetTransformationDictionary()->GetVar(name);
        slot.derived = slot.field != nullptr;
    }
    fvSlots.push_back(slot);
    return static_cast<int>(fvSlots.size() - 1);
}

void RegModel::Compile() {
    fvSlots.clear();
    fvTermSlots.clear();
    fvTableTerms.clear();
    fpTarget = GetTargetVar();
    // The declared predictors must get the first slots, before any name from a table, because
    // ValidScoreInputs checks exactly the slots below fvPredictorNames.size().
    for (const std::string& name : fvPredictorNames) SlotOf(name);
    for (const RegTable* table : fvTables) {
        std::vector<Term> terms;
        for (const RegTablePredictor* predictor : table->GetAllPredictors()) {
            Term term;
            term.kind = predictor->GetPredictorType();
            term.coefficient = predictor->GetPredictorCoefficient();
            term.exponent = predictor->GetPredictorExponent();
            const std::vector<std::string>& names = predictor->GetPredictorName();
            if (term.kind == RegTablePredictor::kPredictorTerm) {
                // The factors of all product terms lie in one shared vector, and a term keeps its
                // start and length. With a, b and c in slots 0, 1 and 2, the terms a*b and b*c
                // store 0, 1, 1, 2; the first has start 0 and count 2, the second start 2 and
                // count 2.
                term.firstFactor = static_cast<int>(fvTermSlots.size());
                for (const std::string& name : names) {
                    if (!name.empty()) fvTermSlots.push_back(SlotOf(name));
                }
                term.factorCount = static_cast<int>(fvTermSlots.size()) - term.firstFactor;
            } else if (!names.empty() && !names[0].empty()) {
                term.slot = SlotOf(names[0]);
            }
            if (term.kind == RegTablePredictor::kCategoricalPredictor) {
                // Points into the predictor instead of copying the text, so the term must not
                // outlive its table. ResetRegressionTables drops the terms for that reason.
                term.category = &predictor->GetPredictorValueOfName();
                // A number matches the category when the category is its key text: exactly
                // one number has a given key, so the test is an equality with that number.
                double x = 0.0;
                term.numericCategory = ReadWholeNumber(*term.category, x) && NumericCategoryKey(x) == *term.category;
                term.categoryNumber = x;
            }
            terms.push_back(term);
        }
        fvTableTerms.push_back(std::move(terms));
    }
    // Lets ValidScoreInputs leave out computing the derived variables when no slot needs them.
    fNeedDerivedRecord = std::any_of(fvSlots.begin(), fvSlots.end(), [](const Slot& s) { return s.derived; });
    // These buffers run parallel to the slots and tables and get their size here, once. The
    // scoring steps index them without a check, so they must not run on a model whose compiled
    // form was dropped.
    fvSlotValues.assign(fvSlots.size(), nullptr);
    fvSlotSingles.assign(fvSlots.size(), NumericValue());
    fvLinear.assign(fvTables.size(), 0.0);
    fvProbabilities.reserve(fvTables.size());
    fCompiled = true;
}

void RegModel::SetUpDictVarIndex(const ScoreCaseRecord* record, bool derivedGiven) {
    auto indexAll = [record](ScoreDictionary* dictionary) {
        if (dictionary == nullptr) return;
        for (const std::string& name : dictionary->GetVarNames()) {
            ScoreDictVar* var = dictionary->GetVar(name);
            if (var != nullptr) var->SetValueIndex(record->GetIndex(name));
        }
    };
    indexAll(GetDictionary());
    // The positions of derived variables are only set in their dictionary when the record itself
    // brings their values.
    if (derivedGiven) indexAll(GetTransformationDictionary());
    for (Slot& slot : fvSlots) slot.recordPos = record->GetIndex(slot.name);
    // The positions found in this record are used for later ones as well until the model is
    // compiled again, so the records scored in between have to keep the same layout.
    fIndexReady = true;
}

bool RegModel::IsRegModelResult(const ScoreResult* result) const {
    const ScoreDictVar* target = fpTarget;
    // A result is reused only if it was made for this very target object, not merely for one of
    // the same name. A model without a target therefore never reuses a result. fpTarget is set by
    // Compile, which has to run first.
    if (target == nullptr || result->GetTarget() != target) return false;
    const int kind = result->GetScoreResultType();
    if (kind == ScoreResult::RT_REG_MODEL_CLS && fFunctionType == kFunctionClassification) {
        return fClassificationPart(result) != nullptr;
    }
    if (kind == ScoreResult::RT_REG_MODEL_REG && fFunctionType == kFunctionRegression) {
        return fRegressionPart(result) != nullptr;
    }
    return false;
}

void RegModel::SetupTargetCategories(const ScoreDictVar* target) {
    // Once positions exist this returns at once, so the work is done for the first record and not
    // repeated until the tables are reset.
    if (!fCategoryPositions.empty() || fvTables.empty() || target == nullptr || target->GetValueLabels() == nullptr) {
        return;
    }
    const bool numeric = target->GetVarType() == ScoreDictVar::kNUMERIC_VAR;
    // Finds the table of each target category. With the labels 1 and 2 and tables for 2 and 1, in
    // that order, the positions become 0 for 2 and 1 for 1. When two tables match a label, the
    // first is taken.
    for (const ScoreValueLabel* label : target->GetValueLabels()->GetAllValueLabels()) {
        const ScoreValue* value = label != nullptr ? label->GetValue() : nullptr;
        if (value == nullptr) continue;
        for (size_t t = 0; t < fvTables.size(); ++t) {
            const std::string& text = fvTables[t]->GetTargetCategory();
            if (text.empty()) continue;
            bool match = false;
            if (numeric) {
                // The category text is read in the classic form whatever the process locale.
                double x = 0.0;
                // A partly read text such as 12abc leaves 12 in x, so a failed read has to put it
                // back to 0.
                if (!ReadWholeNumber(text, x)) x = 0.0;
                match = NumericValue(x) == *value;
            } else {
                match = text == value->GetString();
            }
            if (match) {
                fCategoryPositions.emplace(text, static_cast<int>(t));
                break;
            }
        }
    }
    fvCategoryEntries.clear();
    for (const auto& entry : fCategoryPositions) {
        CategoryEntry made;
        // Points at the key inside the map, so the map must not be changed while the entries are
        // in use.
        made.text = &entry.first;
        made.position = entry.second;
        // The value is converted once here; results receive clones of it or are compared with it.
        made.value.reset(target->ToMyValue(entry.first));
        made.number = made.value != nullptr ? made.value->GetDouble() : 0.0;
        fvCategoryEntries.push_back(std::move(made));
    }
    // Notes which target the values were made for, so that FillClassificiationResult can refuse a
    // result made for another one.
    fpEntriesTarget = target;
}

const ScoreValue* RegModel::ReadSlot(Slot& slot, const ScoreCaseRecord* record, const ScoreCaseRecord* derived) {
    const ScoreValue* value = nullptr;
    // A position of 0 or more reads the value directly. kUnresolved means that no position was
    // looked up yet, and the record is asked by name. Any other negative position means the record
    // lacks the name, and no search is made. If a position lies beyond the record's values, the
    // name is used again.
    if (slot.recordPos >= 0) {
        const std::vector<ScoreValue*>& values = record->GetAllValues();
        value = static_cast<size_t>(slot.recordPos) < values.size() ? values[static_cast<size_t>(slot.recordPos)]
                                                                     : record->Get(slot.name);
    } else if (slot.recordPos == kUnresolved) {
        value = record->Get(slot.name);
    }
    // A value given in the record wins over a computed one. The position in the derived record is
    // looked up on first use and then kept in the slot.
    if (value == nullptr && derived != nullptr && slot.derived) {
        if (slot.derivedPos == kUnresolved) slot.derivedPos = derived->GetIndex(slot.name);
        if (slot.derivedPos >= 0) {
            const std::vector<ScoreValue*>& values = derived->GetAllValues();
            value = static_cast<size_t>(slot.derivedPos) < values.size()
                        ? values[static_cast<size_t>(slot.derivedPos)]
                        : derived->Get(slot.name);
        }
    }
    return value;
}

AkScore::AkStatus RegModel::HandleMissAndInvalidValue(bool missing, bool invalid, const ScoreDictVar* field,
                                                      ScoreResult* result) const {
    // Nothing to handle, or no field or result to handle it with, counts as success and changes
    // nothing.
    if ((!missing && !invalid) || field == nullptr || result == nullptr) return AkScore::AkStatus();
    // Missing is decided before invalid, since a missing value may fail the validity test as well.
    // With the replace policy and a replacement at hand the record goes on. Replace without one,
    // and the missing policy, mark the prediction as missing before the error is returned. Any
    // other policy returns the same error and leaves the prediction alone.
    if (missing) {
        const MVPolicy policy = GetMissingValuePolicy();
        if (policy == kMVPolicyReplace && GetMissReplacement(field) != nullptr) return AkScore::AkStatus();
        if (policy == kMVPolicyReplace || policy == kMVPolicyMissing) {
            const ScoreDictVar* target = fpTarget;
            SetMissingPrediction(result, target != nullptr && target->GetVarType() == ScoreDictVar::kNUMERIC_VAR);
        }
        return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
    }
    return ScoreStatus::Error(kUnusableValue);
}

AkScore::AkStatus RegModel::ValidScoreInputs(ScoreResult* result, const ScoreCaseRecord* record, bool derivedGiven,
                                             bool& skip) {
    skip = false;
    if (result == nullptr || record == nullptr) return ScoreStatus::Error(kUnusableValue);
    const ScoreCaseRecord* derived = nullptr;
    TransformationDictionary* transformations = GetTransformationDictionary();
    // Derived variables are computed only if the caller has not supplied them and some slot needs
    // one.
    if (transformations != nullptr && !derivedGiven && fNeedDerivedRecord) {
        derived = transformations->GetValuesForDerivedVars(record, GetDictionary());
    }
    const MVPolicy policy = GetMissingValuePolicy();
    const size_t checked = fvPredictorNames.size();
    AkScore::AkStatus status;
    for (size_t i = 0; i < fvSlots.size(); ++i) {
        Slot& slot = fvSlots[i];
        const ScoreValue* value = ReadSlot(slot, record, derived);
        const ScoreDictVar* field = slot.field;
        // A NaN holds no number: it is a missing value, replaced or refused as one.
        const bool missing = field != nullptr && (field->IsMissingValue(value) ||
                                                  (value != nullptr && value->GetType() == ScoreValue::NUMERIC &&
                                                   std::isnan(value->GetDouble())));
        const ScoreValue* replacement = missing && policy == kMVPolicyReplace ? GetMissReplacement(field) : nullptr;
        // Keeps a pointer without taking ownership. It leads into the record, the derived record
        // or the field's statistics, so it is good only for the current record.
        fvSlotValues[i] = replacement != nullptr ? replacement : value;
        // A float field's number is the single-precision number it holds (its missing and
        // valid values were read from the record as given).
        if (field != nullptr) fvSlotValues[i] = AsFieldValue(*field, fvSlotValues[i], fvSlotSingles[i]);
        if (i >= checked) continue;  // a name that a member's tables use without a check
        // Validity is tested on the value as read, not on its replacement. A replaced missing
        // value still passes, because HandleMissAndInvalidValue looks at missing first.
        const bool invalid = field == nullptr || !field->IsValidValue(value);
        if (!missing && !invalid) continue;
        status = HandleMissAndInvalidValue(missing, invalid, field, result);
        if (status.IsError()) return status;
        if (policy == kMVPolicyMissing) skip = true;
    }
    return status;
}

double RegModel::ComputePredictedValue(size_t table, bool& finite) const {
    if (table >= fvTables.size()) return 0.0;
    // Adds the contribution of each term to the intercept. With intercept 1, a numeric term of
    // coefficient 2 and exponent 2 at x = 3 adds 18, a matching category of coefficient 5 adds 5,
    // and y is 24.
    double y = fvTables[table]->GetIntercept();
    for (const Term& term : fvTableTerms[table]) {
        double contribution = 0.0;
        switch (term.kind) {
        case RegTablePredictor::kNumericPredictor:
            if (term.slot >= 0) {
                contribution = term.coefficient * Power(Input(fvSlotValues[static_cast<size_t>(term.slot)]), term.exponent);
            }
            break;
        case RegTablePredictor::kCategoricalPredictor:
            if (term.slot >= 0) {
                const ScoreValue* value = fvSlotValues[static_cast<size_t>(term.slot)];
                double input = 0.0;
                // Without a category to compare with, the value's own number is multiplied by the
                // coefficient, as for a numeric predictor with exponent 1.
                if (term.category->empty()) {
                    input = Input(value);
                } else if (value != nullptr) {
                    if (value->GetType() == ScoreValue::NUMERIC) {
                        const double x = value->GetDouble();
                        // The equality alone would take -0.0 for 0.0, though the two differ in
                        // sign, so the sign bits are compared as well.
                        input = term.numericCategory && x == term.categoryNumber &&
                                        std::signbit(x) == std::signbit(term.categoryNumber)
                                    ? 1.0
                                    : 0.0;
                    } else {
                        // Read in place: a string value of the core is not copied.
                        std::string scratch;
                        input = StringValue::TextOf(*value, scratch) == *term.category ? 1.0 : 0.0;
                    }
                }
                contribution = term.coefficient * input;
            }
            break;
        default: {
            // Starting at 1 means a term without factors adds just its coefficient. A factor
            // without a value is read as 0 and makes the whole product 0.
            double product = 1.0;
            for (int k = 0; k < term.factorCount; ++k) {
                product *= Input(fvSlotValues[static_cast<size_t>(fvTermSlots[static_cast<size_t>(term.firstFactor + k)])]);
            }
            contribution = term.coefficient * product;
            break;
        }
        }
        // The flag is only ever cleared, never set, so one flag can gather the answer over all
        // terms and tables. An infinite or NaN contribution clears it.
        if (!std::isfinite(contribution)) finite = false;
        y += contribution;
    }
    return y;
}

AkScore::AkStatus RegModel::ComputeLinearPredictors() {
    // Reads the slot values that ValidScoreInputs stored, so that step must have succeeded for the
    // same record. One contribution that is not finite in any table refuses the whole record, even
    // if the other tables gave usable numbers.
    bool finite = true;
    for (size_t t = 0; t < fvTables.size(); ++t) fvLinear[t] = ComputePredictedValue(t, finite);
    return finite ? AkScore::AkStatus() : ScoreStatus::Error(kUnusableValue);
}

AkScore::AkStatus RegModel::FillRegressionResult(bool isNew, double y, ScoreResult* result) const {
    if (result == nullptr) return AkScore::AkStatus();
    ScoreValue* held = result->GetPrediction();
    auto* number = CastTo<NumericValue>(held);
    // A held number is overwritten to spare an allocation. A new result, or one with a prediction
    // of another kind, is given a new value.
    if (isNew || number == nullptr) {
        result->SetPrediction(new NumericValue(y));
    } else {
        number->SetDoubleValue(y);
    }
    if (!fPredictionOnly) {
        // A reused result may still carry the standard deviation of an earlier record, so it is
        // set back to missing. RegMiningModel sets its own value after this where a table provides
        // one.
        if (ScoreRegResult* regression = fRegressionPart(result)) regression->SetStdDev(kSysmis);
    }
    return AkScore::AkStatus();
}

AkScore::AkStatus RegModel::FillClassificiationResult(bool isNew, const std::vector<double>& probabilities,
                                                      ScoreResult* result) {
    RegModelClsResult* cls = fClassificationPart(result);
    if (cls == nullptr || cls->GetTarget() == nullptr || probabilities.empty()) return AkScore::AkStatus();
    // Every table needs its own category among the entries. With three tables of which the target
    // knows only two, there are 2 entries for 3 probabilities, and the record ends in
    // UnfilledClassification, which RegMiningModel answers with success instead of an error.
    if (probabilities.size() != fvCategoryEntries.size() || fpEntriesTarget != cls->GetTarget()) {
        return UnfilledClassification(cls);
    }
    for (double p : probabilities) {
        if (p == kSysmis) return ScoreStatus::Error(kUnusableValue);
    }
    // A result that holds this model's pairs from an earlier record, in the same order, gets
    // its probabilities overwritten; any other has its pairs replaced.
    bool inPlace = false;
    if (!fPredictionOnly) {
        const std::vector<ScoreClsResult::ValuePercent>& pairs = cls->GetAllValuePercent();
        inPlace = pairs.size() == fvCategoryEntries.size();
        for (size_t k = 0; inPlace && k < pairs.size(); ++k) {
            const ScoreValue* value = fvCategoryEntries[k].value.get();
            inPlace = pairs[k].first != nullptr && value != nullptr && pairs[k].first->GetType() == value->GetType() &&
                      *pairs[k].first == *value;
        }
        // The loop below appends pairs when it cannot overwrite them, so old ones must go first or
        // they would stay in front of the new ones.
        if (!inPlace) cls->RemoveValuePercent();
    }
    // The first table of the largest probability wins: a later one only when strictly larger.
    size_t best = 0;
    // For 0.2, 0.4 and 0.4 the result is index 1, as the last value is not strictly larger.
    for (size_t j = 1; j < probabilities.size(); ++j) {
        if (probabilities[j] > probabilities[best]) best = j;
    }
    const std::string& bestCategory = fvTables[best]->GetTargetCategory();
    if (bestCategory.empty()) return ScoreStatus::Error(ScoreStatus::kNoPredictedCategory);

    for (size_t k = 0; k < fvCategoryEntries.size(); ++k) {
        const CategoryEntry& entry = fvCategoryEntries[k];
        if (entry.text->empty() || entry.position < 0 || entry.value == nullptr) {
            return ScoreStatus::Error(kUnusableValue);
        }
        // The winner was found in table order but the entries follow the order of the map, so the
        // two are brought together by the category text.
        if (*entry.text == bestCategory) SetPredictionForMaxCate(isNew, entry, cls);
        if (fPredictionOnly) continue;
        // The position leads from the entry to its table: an entry in first place whose table is
        // the second one takes probabilities[1], not probabilities[0].
        const double p = probabilities[static_cast<size_t>(entry.position)];
        if (inPlace) {
            cls->SetPercentAt(k, p);
        } else {
            // The result gets its own copy, because the entry's value stays with the model and
            // serves later records.
            cls->AddValuePercent(entry.value->Clone(), p);
        }
    }
    return AkScore::AkStatus();
}

void RegModel::SetPredictionForMaxCate(bool isNew, const CategoryEntry& entry, ScoreResult* result) const {
    ScoreValue* held = result->GetPrediction();
    // A new result, one without a prediction, and one whose prediction is of another kind than
    // the category's get a new prediction; otherwise the held one is overwritten in place.
    if (isNew || held == nullptr || held->GetType() != entry.value->GetType()) {
        result->SetPrediction(entry.value->Clone());
        return;
    }
    // The text and number prepared in the entry are written into the held value, so no clone is
    // needed when one result is used for many records.
    if (auto* text = CastTo<StringValue>(held)) {
        text->SetString(*entry.text);
    } else if (auto* number = CastTo<NumericValue>(held)) {
        number->SetDoubleValue(entry.number);
    } else {
        result->SetPrediction(entry.value->Clone());
    }
}

AkScore::AkStatus RegModel::UnfilledClassification(RegModelClsResult* result) const {
    // A table whose category the target does not hold leaves the probabilities without a
    // category each: nothing can be predicted. The result keeps nothing of an earlier record.
    result->SetPrediction(nullptr);
    result->RemoveValuePercent();
    return ScoreStatus::Error(kUnusableValue);
}

bool RegModel::PrepareScoring(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    if (record == nullptr) return false;
    // Compiling comes first because the steps after it depend on it: the positions are stored in
    // the slots it rebuilds, and IsRegModelResult compares with the target it sets.
    if (!fCompiled) {
        Compile();
        fIndexReady = false;
    }
    if (!fIndexReady && record->HasMap()) SetUpDictVarIndex(record, derivedGiven);
    // A result that does not fit the model is deleted and the caller's pointer set to null, so
    // GetScore makes a new one. The caller must hand over a result it owns and keep no other
    // pointer to it.
    if (result != nullptr && !IsRegModelResult(result)) {
        delete result;
        result = nullptr;
    }
    return true;
}

AkScore::AkStatus RegModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    if (!PrepareScoring(record, result, derivedGiven)) return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
    const ScoreDictVar* target = fpTarget;
    const bool regression = fFunctionType == kFunctionRegression;
    if (!regression) SetupTargetCategories(target);
    // Must be read after PrepareScoring, which may have discarded the given result, and before a
    // new one is created.
    const bool isNew = result == nullptr;
    if (isNew) {
        // With Output fields the result also holds their values by name.
        const bool named = !fOutputFields.IsEmpty();
        if (regression) {
            result = named ? new RegMiningModelRegResult(target) : new RegModelRegResult(target);
        } else {
            result = named ? new RegMiningModelClsResult(target) : new RegModelClsResult(target);
        }
    }
    // A record without a prediction leaves the Output fields missing, not at the values of the
    // record before (a caller's result of the plain kind has no named values to fill).
    auto withoutOutputs = [this, result](const AkScore::AkStatus& answer) {
        // The lambda holds a copy of the result pointer, so it has to be made after the result
        // exists; made earlier, it would hold null for a new result.
        if (!fOutputFields.IsEmpty()) {
            if (ScoreResultField* fields = fOutputPart(result)) fOutputFields.FillMissing(*fields);
        }
        return answer;
    };
    bool skip = false;
    AkScore::AkStatus status = ValidScoreInputs(result, record, derivedGiven, skip);
    // Stops before any arithmetic, since the slot values of a refused or skipped record are not
    // fit to be used.
    if (status.IsError() || skip) return withoutOutputs(status);
    status = ComputeLinearPredictors();
    if (status.IsError()) return withoutOutputs(status);
    if (regression) {
        // A regression uses the first table only, and without a table there is no answer. The
        // predictor is normalized first and rescaled for the target afterwards.
        if (fvLinear.empty()) return withoutOutputs(ScoreStatus::Error(kUnusableValue));
        status = FillRegressionResult(isNew, fTargetRescale.Apply(ComputeRegProbability(fNormMethod, fvLinear[0])), result);
    } else {
        ComputeClsProbability(fNormMethod, fTargetOrdinal, fvLinear, fvProbabilities);
        status = FillClassificiationResult(isNew, fvProbabilities, result);
    }
    if (status.IsError()) return withoutOutputs(status);
    if (!fOutputFields.IsEmpty()) {
        // Comes last because it is given the finished result, including the prediction just
        // written.
        if (ScoreResultField* fields = fOutputPart(result)) fOutputFields.Fill(record, *result, nullptr, *fields);
    }
    return status;
}

} // namespace AkVelmoraScore_820
