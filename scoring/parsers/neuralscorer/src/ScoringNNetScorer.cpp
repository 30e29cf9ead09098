/*
 * Turns an input record into predictions of a neural network: setters store the model's parts,
 * plans resolve names and pointers ahead of scoring, and Score runs the network and fills the
 * output record. Predictor plans are built at the first record after a change, so predictor names
 * must be set before SetEncodingMap, which resolves them to variables. Target plans are rebuilt by
 * the setters they depend on and lead to the Output field plans. For a record, PrepareValues gives
 * one number per predictor, ProcessInputs spreads these over the input units, the layers compute
 * the outputs, and the target plans interpret them.
 */
#include "neuralscorer/ScoringNNetScorer.h"

#include "neuralscorer/ScoringINLayers.h"
#include "neuralscorer/ScoringInputLayer.h"
#include "neuralscorer/ScoringLinearEncoder.h"
#include "pmmlcore/FieldPrecision.h"
#include "scorehub/ScoringStatus.h"
#include "scorehub/diag/ScoringTrace.h"
#include "scorehub/vocab/AkScoreTags.h"
#include "scorehub/xml/ScoringPMMLParser.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/AkVarList.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <set>
#include <string_view>

namespace AkScoring_820 {

using AkCommon_820::AkStatus;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkXML_820::IAkVariable;

namespace {

constexpr const char* kTraceFile = "scoring.log";
constexpr int kKeyDigits = 6;        // the digits of the usual number text
constexpr int kRoundTripDigits = 17; // enough for any double to read back exactly

// The buffer has ample room for the longest general form asked for here, 17 digits with sign,
// point and exponent, so the conversion's error code is not looked at.
std::string GeneralText(double x, int digits) {
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, digits);
    return std::string(buffer, r.ptr);
}

// Exact comparison is intended: the text counts as good enough when parsing it restores the same
// double, not one close to it.
bool ReadsBackAs(const std::string& text, double x) {
    double back = 0.0;
    const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), back);
    return r.ec == std::errc() && back == x;
}

bool IsContinuous(const IAkVariable* v) { return v->GetMeasureLevel() == IAkVariable::ContinuousLevel; }

// The text Value::GetString gives for a value: a text's own characters, a number written into
// the buffer in the same form (six significant digits for a real), so that looking up a category
// builds no text. Only an array or a map falls back to GetString, into the spill text.
std::string_view TextOf(const Value& x, char (&buffer)[32], std::string& spill) {
    // The returned view owns nothing. It points into x, the caller's buffer or the spill text, so
    // it must be used before one of these changes or goes out of scope.
    switch (x.GetType()) {
    case Value::NULL_TYPE:
        return std::string_view();
    case Value::BOOL_TYPE:
        return x.GetBool() ? "1" : "0";
    case Value::INTEGER_TYPE: {
        const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, x.GetInteger());
        return std::string_view(buffer, static_cast<size_t>(r.ptr - buffer));
    }
    case Value::REAL_TYPE: {
        const std::to_chars_result r =
            std::to_chars(buffer, buffer + sizeof buffer, x.GetReal(), std::chars_format::general, kKeyDigits);
        return std::string_view(buffer, static_cast<size_t>(r.ptr - buffer));
    }
    case Value::STRING_TYPE:
        return x.GetStringRef();
    default:
        spill = x.GetString();
        return spill;
    }
}

} // namespace

// Starts with six significant digits and adds one at a time until the text reads back as x, so
// distinct finite numbers get distinct keys while simple ones stay short. For 0.1 the first try
// "0.1" is enough; 1234567 first gives "1.23457e+06", which reads as 1234570, and then "1234567"
// at seven digits.
std::string NNetNumericKey(double x) {
    if (x == 0.0) x = 0.0; // -0 and 0 are one category
    std::string text = GeneralText(x, kKeyDigits);
    // NaN is unequal to itself and would run through the whole digit loop without a match, so
    // non-finite numbers keep their first text.
    if (!std::isfinite(x)) return text;
    for (int digits = kKeyDigits + 1; !ReadsBackAs(text, x) && digits <= kRoundTripDigits; ++digits)
        text = GeneralText(x, digits);
    return text;
}

// The one spelling of a category used for output keys, residual keys and probability members. Code
// that looks such a member up must build its key here too, or a number with more than six digits
// would miss its entry.
std::string NNetCategoryKey(const Value& value) {
    return value.IsNumericValue() ? NNetNumericKey(value.GetReal()) : value.GetString();
}

ScoringNNetScorer::ScoringNNetScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& varList, AlgoType type)
    : fpSettings(&settings), fpVarList(&varList), fType(type) {}

// The scorer owns the encoders and layers handed to its setters and deletes them here. The
// settings, the variable list and the target variables are held by plain pointer and not released,
// so they must outlive the scorer.
ScoringNNetScorer::~ScoringNNetScorer() {
    for (ScoringLinearEncoder* e : fvInEncoders) delete e;
    for (auto& entry : fOutEncoders) delete entry.second;
    for (ScoringINLayers* layer : fvLayers) delete layer;
}

void ScoringNNetScorer::SetTargetVar(const std::vector<const IAkVariable*>& targets) {
    fvTargets = targets;
    fTargetCount = static_cast<int>(targets.size());
    // A null target keeps its place in fvTargets, since the plans and the outputs matched by
    // position use the same index, but it has no categories.
    for (const IAkVariable* t : targets) {
        if (t != nullptr) fTargetCategories[t->GetVariableName()] = ScoringPMMLParser::GetValues(t);
    }
    // The plans keep pointers into fTargetCategories, and the assignments above may have moved
    // those values.
    BuildTargetPlans();
}

// Sizes the per-predictor arrays, which run parallel by predictor index. The flag and categorical
// marks set here are placeholders until BuildPredictorPlans has the variables to derive them from.
void ScoringNNetScorer::SetPredictorVarNames(const std::vector<std::string>& names) {
    fPredictorPlansReady = false;
    fvPredictorNames = names;
    fPredictorCount = static_cast<int>(names.size());
    fvValues.assign(names.size(), 0.0);
    fvPresent.assign(names.size(), false);
    fvIsFlag.assign(names.size(), false);
    fvIsCategorical.assign(names.size(), true);
}

void ScoringNNetScorer::SetInputCategs(const std::vector<int>& unitCounts) {
    fvUnitCounts = unitCounts;
    for (int c : unitCounts) fTotalInputUnits += c;
    // A total of zero or less gives an empty vector; casting a negative total to size_t would ask
    // for a huge one.
    fvUnits.assign(fTotalInputUnits > 0 ? static_cast<size_t>(fTotalInputUnits) : 0, 0.0);
}

// Takes over the encoders and deletes those held before. Their order matters, as
// BuildPredictorPlans hands them out to the continuous predictors in sequence.
void ScoringNNetScorer::SetInLinearEncoder(const std::vector<ScoringLinearEncoder*>& encoders) {
    for (ScoringLinearEncoder* e : fvInEncoders) delete e;
    fvInEncoders = encoders;
}

void ScoringNNetScorer::SetOutLinearEncoder(std::map<std::string, ScoringLinearEncoder*>& encoders) {
    for (auto& entry : fOutEncoders) delete entry.second;
    fOutEncoders = encoders;
    // The plans hold raw encoder pointers, which the deletion above has made stale.
    BuildTargetPlans();
}

void ScoringNNetScorer::SetLayerInfo(std::vector<ScoringINLayers*>& layers) {
    for (ScoringINLayers* layer : fvLayers) delete layer;
    fvLayers = layers;
}

void ScoringNNetScorer::SetCateDefaultValues(const std::map<std::string, double>& values) {
    fPredictorPlansReady = false;
    fDefaultValues = values;
}

void ScoringNNetScorer::SetCateReplacementValues(const std::map<std::string, double>& values) {
    fPredictorPlansReady = false;
    fMissingNumbers = values;
}

void ScoringNNetScorer::SetSinglePrecisionFields(const std::set<std::string>& names) {
    fPredictorPlansReady = false;
    fSinglePrecisionFields = names;
}

void ScoringNNetScorer::SetStringVarCategories(const std::map<std::string, std::vector<std::string>>& categories) {
    fPredictorPlansReady = false;
    fStringCategories = categories;
}

// Stores the category offsets and looks the predictor variables up by name. A name the variable
// list does not know is expected as a null pointer, which PrepareValues later reports as a missing
// input.
void ScoringNNetScorer::SetEncodingMap(const std::map<std::string, std::map<std::string, int>>& encoding) {
    fPredictorPlansReady = false;
    fEncoding = encoding;
    fvPredictorVars.assign(fvPredictorNames.size(), nullptr);
    for (size_t i = 0; i < fvPredictorNames.size(); ++i) fvPredictorVars[i] = fpVarList->GetVariable(fvPredictorNames[i]);
}

void ScoringNNetScorer::SetOutputCates(const std::map<std::string, std::map<std::string, int>>& categories,
                                       const std::vector<std::map<std::string, Value>>& valueMaps) {
    fOutputCategories = categories;
    fvOutputValueMaps = valueMaps;
    fOutputMapCount = static_cast<int>(valueMaps.size());
    fvPairs.reserve(valueMaps.size());
    // One place more than there are outputs, for the probability of a category that has no output
    // of its own.
    fvProbabilities.reserve(valueMaps.size() + 1);
    BuildTargetPlans();
}

// Gathers what scoring needs per target, so that a record costs no lookup by target name in the
// model's maps. Plans point into fvOutputValueMaps, fTargetCategories and fOutEncoders, so a
// change to one of these must be followed by a rebuild.
void ScoringNNetScorer::BuildTargetPlans() {
    fvPlans.assign(fvTargets.size(), TargetPlan());
    for (size_t p = 0; p < fvTargets.size(); ++p) {
        TargetPlan& plan = fvPlans[p];
        plan.target = fvTargets[p];
        if (plan.target == nullptr) continue;
        const std::string& name = plan.target->GetVariableName();
        plan.continuous = IsContinuous(plan.target);
        auto encoder = fOutEncoders.find(name);
        if (encoder != fOutEncoders.end()) plan.encoder = encoder->second;
        auto rescale = fTargetRescales.find(name);
        // A rescaling stored under the empty name serves a target only when it is the sole one;
        // with several targets it would be unclear which one is meant.
        if (rescale == fTargetRescales.end() && fvTargets.size() == 1) rescale = fTargetRescales.find(std::string());
        if (rescale != fTargetRescales.end()) plan.rescale = rescale->second;
        // Collects the output positions belonging to this target, in ascending order, which
        // ScoreRecord relies on to stop at the first position beyond the network's outputs. The
        // lists outputs, categories and keys stay parallel.
        for (size_t j = 0; j < fvOutputValueMaps.size(); ++j) {
            auto it = fvOutputValueMaps[j].find(name);
            if (it == fvOutputValueMaps[j].end()) continue;
            plan.outputs.push_back(j);
            plan.categories.push_back(&it->second);
            plan.keys.push_back(NNetCategoryKey(it->second));
        }
        auto cats = fTargetCategories.find(name);
        if (cats != fTargetCategories.end()) {
            plan.categoryCount = cats->second.size();
            auto known = fOutputCategories.find(name);
            // Finds the first category without an output, the residual, whose probability is what
            // the others leave over. With categories a, b and c and outputs for a and b, the
            // residual is c.
            for (const Value& c : cats->second) {
                if (known == fOutputCategories.end() || known->second.find(NNetCategoryKey(c)) == known->second.end()) {
                    plan.residual = &c;
                    plan.residualKey = NNetCategoryKey(c);
                    break;
                }
            }
        }
        // Counted through a set because two outputs may share one key, in which case the map of
        // probabilities has fewer members than there are outputs. PutProbCategories compares this
        // count with the size of the map it finds.
        std::set<std::string> members(plan.keys.begin(), plan.keys.end());
        if (plan.categoryCount == plan.outputs.size() + 1 && plan.residual != nullptr) members.insert(plan.residualKey);
        plan.memberCount = members.size();
    }
    // Output fields refer to plans by index and to probabilities by position, so both are stale
    // once the plans change.
    ResolveOutputFields();
}

void ScoringNNetScorer::SetOutputFields(const std::vector<OutputField>& fields) {
    fvOutputFields = fields;
    ResolveOutputFields();
}

// Decides once for each Output field which target it reads and whether it gives the prediction or
// the probability at a fixed position. It also clears what was remembered of the last record,
// whose category pointers may refer to replaced values.
void ScoringNNetScorer::ResolveOutputFields() {
    fvNamedOutputs.assign(fvOutputFields.size(), NamedOutput());
    fvLastPredictions.assign(fvPlans.size(), LastPrediction());
    fvProbabilitiesKnown.assign(fvPlans.size(), false);
    fvTargetProbabilities.assign(fvPlans.size(), std::vector<double>());
    for (size_t p = 0; p < fvPlans.size(); ++p) fvTargetProbabilities[p].reserve(fvPlans[p].outputs.size() + 1);
    fOutputSlots = OutputSlots(); // the slots are looked up again for the next record
    for (size_t i = 0; i < fvOutputFields.size(); ++i) {
        const OutputField& field = fvOutputFields[i];
        NamedOutput& named = fvNamedOutputs[i];
        named.text = field.text;
        // The field's target: the one it names, else the first.
        size_t p = fvPlans.size();
        // p starts at one past the last plan, meaning none found, and the loop ends at the first
        // match. A field that names an unknown target keeps that value and is left unresolved
        // below.
        for (size_t q = 0; q < fvPlans.size() && p == fvPlans.size(); ++q) {
            const IAkVariable* t = fvPlans[q].target;
            if (t != nullptr && (field.targetField.empty() || t->GetVariableName() == field.targetField)) p = q;
        }
        // A field left unresolved here still has its slot filled: FillOutputFields writes the
        // missing value of its kind.
        if (p == fvPlans.size() || fType == SOM) continue;
        const TargetPlan& plan = fvPlans[p];
        named.target = p;
        if (field.feature == "predictedValue" || field.feature == "predictedDisplayValue") {
            named.kind = NamedOutput::kPrediction;
            // The prediction of a text target is a text whatever the field declares, so its
            // missing form must be the empty text and not a number.
            if (plan.target->GetMeasureLevel() == IAkVariable::StringCategoricalLevel) named.text = true;
            continue;
        }
        if (field.feature != "probability" || plan.continuous) continue;
        // The category by its key, as the document writes it or as the number it reads as.
        std::string numberKey;
        double number = 0.0;
        const char* first = field.value.data();
        const char* last = first + field.value.size();
        const auto read = std::from_chars(first, last, number);
        // The text must parse as a number to its last character. "1.0" gives the number key "1"
        // and so finds a category held as the number 1, while "1x" gives no number key and can
        // match as text only.
        if (read.ec == std::errc() && read.ptr == last) numberKey = NNetNumericKey(number);
        const std::string textKey = NNetCategoryKey(Value(field.value));
        auto matches = [&](const std::string& key) { return key == textKey || (!numberKey.empty() && key == numberKey); };
        for (size_t j = 0; j < plan.keys.size() && named.kind == NamedOutput::kUnanswered; ++j) {
            if (!matches(plan.keys[j])) continue;
            named.kind = NamedOutput::kProbability;
            named.probability = j;
        }
        // The residual has no output, so it is tried after the real ones. Its probability sits
        // right behind theirs, at position outputs.size(), where ClassOutputs appends it.
        if (named.kind == NamedOutput::kUnanswered && plan.residual != nullptr &&
            plan.categoryCount == plan.outputs.size() + 1 && matches(plan.residualKey)) {
            named.kind = NamedOutput::kProbability;
            named.probability = plan.outputs.size();
        }
    }
}

// Resolves everything about a predictor that does not vary from record to record. Runs on demand
// from PrepareValues, after a setter has cleared fPredictorPlansReady, and expects the name and
// variable lists to have the same length.
void ScoringNNetScorer::BuildPredictorPlans() {
    fvPredictorPlans.assign(fvPredictorVars.size(), PredictorPlan());
    // For the predictors age, colour and income, with colour categorical, age takes encoder 0 and
    // income takes encoder 1; colour uses none up.
    size_t nextEncoder = 0; // the input layer takes one encoder per continuous predictor, in order
    for (size_t k = 0; k < fvPredictorVars.size(); ++k) {
        PredictorPlan& plan = fvPredictorPlans[k];
        IAkVariable* v = fvPredictorVars[k];
        plan.variable = v;
        if (v == nullptr) continue;
        const std::string& name = v->GetVariableName();
        plan.continuous = IsContinuous(v);
        plan.flag = v->IsFlagVariable();
        fvIsFlag[k] = plan.flag;
        fvIsCategorical[k] = !plan.continuous;
        // If the variable is not an AkContVar the cast gives null, and PrepareValues then skips
        // the range check.
        if (plan.continuous) plan.range = dynamic_cast<const AkXML_820::AkContVar*>(v);
        if (plan.continuous && nextEncoder < fvInEncoders.size() && fvInEncoders[nextEncoder] != nullptr)
            plan.encoder = fvInEncoders[nextEncoder++];
        plan.singlePrecision = plan.continuous && fSinglePrecisionFields.count(name) != 0;
        if (const std::string* replacement = v->GetMissingValueReplacement()) {
            plan.hasReplacement = true;
            plan.replacement = Value(*replacement);
            plan.replacementNumber = plan.replacement.GetReal();
            // The replacement is narrowed like the record's own numbers, so a value filled in and
            // the same value read from a record reach the network as the same double.
            if (plan.singlePrecision) plan.replacementNumber = AkVelmoraScore_820::ToSinglePrecision(plan.replacementNumber);
        }
        plan.missingNumber = GetCateReplacementValue(name);
        plan.defaultValue = GetCateDefaultValue(name);
        auto field = fEncoding.find(name);
        if (field == fEncoding.end()) continue;
        // Categories that are not texts are matched by number, so that differently written forms
        // of one number share an offset. Encoding texts that read as NaN are no numbers and are
        // left out.
        if (v->GetMeasureLevel() != IAkVariable::StringCategoricalLevel) {
            plan.numericCategories = true;
            for (const auto& entry : field->second) {
                const double number = Value(entry.first).GetReal();
                if (!std::isnan(number)) plan.numericOffsets.emplace(number, entry.second);
            }
            continue;
        }
        // A text is coded through the value labels of the field's encoder: the first label equal
        // to the text gives the offset its category has in the encoding, if any.
        auto labels = fStringCategories.find(name);
        if (labels == fStringCategories.end()) continue;
        for (const std::string& label : labels->second) {
            auto it = field->second.find(label);
            if (it != field->second.end()) plan.offsets.emplace(label, it->second);
        }
    }
    // The cached field positions belong to the previous plans. Without this reset a record seen
    // before would keep a position list of the old length and order.
    fInputSlots = RecordSlots();
    fPredictorPlansReady = true;
}

// Looks field positions up by name only when the record object or its size differs from the last
// call. A caller that reuses one record must therefore keep its fields in the same order. A
// predictor without a field gets a negative position and counts as missing.
void ScoringNNetScorer::RefreshInputSlots(const ValueRecord& input) {
    if (fInputSlots.record == &input && fInputSlots.size == input.Size()) return;
    fInputSlots.record = &input;
    fInputSlots.size = input.Size();
    fvInputPositions.assign(fvPredictorPlans.size(), -1);
    for (size_t k = 0; k < fvPredictorPlans.size(); ++k)
        if (fvPredictorPlans[k].variable != nullptr)
            fvInputPositions[k] = input.IndexOf(fvPredictorPlans[k].variable->GetVariableName());
}

// Same caching as for the input, for the record written to. A tag or field the record lacks gets a
// negative slot, and the writers skip it, so the record decides which outputs are produced.
void ScoringNNetScorer::RefreshOutputSlots(const ValueRecord& output) {
    if (fOutputSlots.record == &output && fOutputSlots.size == output.Size()) return;
    fOutputSlots.record = &output;
    fOutputSlots.size = output.Size();
    fOutputSlots.prediction = output.IndexOf(AkScoreTags::AkSCORE_PREDICTION);
    fOutputSlots.probability = output.IndexOf(AkScoreTags::AkSCORE_PROBABILITY);
    fOutputSlots.confidence = output.IndexOf(AkScoreTags::AkSCORE_CONFIDENCE);
    fOutputSlots.probcategory = output.IndexOf(AkScoreTags::AkSCORE_PROBCATEGORY);
    // An Output field named as one of the scorer's own outputs keeps the scorer's meaning.
    for (size_t i = 0; i < fvNamedOutputs.size(); ++i) {
        const std::string& name = fvOutputFields[i].name;
        const bool ours = name == AkScoreTags::AkSCORE_PREDICTION || name == AkScoreTags::AkSCORE_PROBABILITY ||
                          name == AkScoreTags::AkSCORE_CONFIDENCE || name == AkScoreTags::AkSCORE_PROBCATEGORY;
        fvNamedOutputs[i].slot = ours ? -1 : output.IndexOf(name);
    }
}

const IAkVariable* ScoringNNetScorer::GetTargetVar(const std::string& name) const {
    for (const IAkVariable* t : fvTargets)
        if (t != nullptr && t->GetVariableName() == name) return t;
    return nullptr;
}

ScoringINLayers* ScoringNNetScorer::GetLayer(int i) const {
    return (i >= 0 && i < static_cast<int>(fvLayers.size())) ? fvLayers[static_cast<size_t>(i)] : nullptr;
}

// The system-missing number stands for "no default set"; PrepareValues tests for it before using
// the result.
double ScoringNNetScorer::GetCateDefaultValue(const std::string& name) const {
    auto it = fDefaultValues.find(name);
    return it == fDefaultValues.end() ? Value::GetSysmisValue() : it->second;
}

double ScoringNNetScorer::GetCateReplacementValue(const std::string& name) const {
    auto it = fMissingNumbers.find(name);
    return it == fMissingNumbers.end() ? Value::GetSysmisValue() : it->second;
}

// Looks up by the value's plain text and not by NNetCategoryKey. The result -1 covers an unknown
// field as well as an unknown category.
int ScoringNNetScorer::GetEncodedValue(const std::string& name, const Value& value) const {
    auto field = fEncoding.find(name);
    if (field == fEncoding.end()) return -1;
    auto it = field->second.find(value.GetString());
    return it == field->second.end() ? -1 : it->second;
}

std::string ScoringNNetScorer::GetType() {
    logTrace(kTraceFile, 2, "Enter:%s", "GetType");
    std::string type = fType == MLP ? "NNETWORK_MLP" : fType == RBF ? "NNETWORK_RBF" : fType == SOM ? "NNETWORK_SOM" : "UNKNOWN";
    logTrace(kTraceFile, 2, "Exit :%s. RetType: %s", "GetType", type.c_str());
    return type;
}

// The caller owns the returned record; the scorer keeps no pointer to it.
ValueRecord* ScoringNNetScorer::GetValueRecord(int size) { return new ValueRecord(size); }

// Lays out the output record before scoring, since the scoring code finds its slots by name and
// skips those that are not there. With one target the probability outputs hold plain values; with
// several they are maps keyed by target name.
AkStatus ScoringNNetScorer::Scorable(ValueRecord& output) {
    logTrace(kTraceFile, 2, "Enter:%s", "Scorable");
    if (fType == SOM) {
        output.Add(AkScoreTags::AkSCORE_PREDICTION, Value());
    } else {
        const bool several = fvTargets.size() > 1;
        for (const IAkVariable* t : fvTargets) {
            if (t == nullptr) continue;
            output.Add(AkScoreTags::AkSCORE_PREDICTION, Value());
            if (IsContinuous(t)) continue;
            const std::string& name = t->GetVariableName();
            const std::vector<Value>& cats = fTargetCategories[name];
            if (!several) {
                output.Add(AkScoreTags::AkSCORE_PROBABILITY, Value());
                output.Add(AkScoreTags::AkSCORE_CONFIDENCE, Value());
                Value& members = output[AkScoreTags::AkSCORE_PROBCATEGORY];
                // The indexing is done for its effect of creating the member. With the categories
                // in place beforehand, PutProbCategories can overwrite them instead of building a
                // new map.
                for (const Value& c : cats) members[NNetCategoryKey(c)];
            } else {
                output[AkScoreTags::AkSCORE_PROBABILITY][name];
                output[AkScoreTags::AkSCORE_CONFIDENCE][name];
                Value& members = output[AkScoreTags::AkSCORE_PROBCATEGORY][name];
                for (const Value& c : cats) members[NNetCategoryKey(c)];
            }
        }
    }
    // The document's Output fields, under their own names.
    for (const OutputField& field : fvOutputFields)
        if (output.IndexOf(field.name) < 0) output.Add(field.name, Value());
    logTrace(kTraceFile, 2, "Exit :%s. Ret: %ld", "Scorable", 0L);
    return AkStatus();
}

// Marks a record that cannot be scored: an empty text for a text target, the system-missing number
// for the others. With several targets the prediction becomes a map with one such entry per
// target. Does nothing for SOM or when the record has no prediction field.
void ScoringNNetScorer::SetMissingPrediction(ValueRecord& output) const {
    if (fType == SOM || !output.Contains(AkScoreTags::AkSCORE_PREDICTION)) return;
    auto missingOf = [](const IAkVariable* t) {
        return (t != nullptr && t->GetMeasureLevel() == IAkVariable::StringCategoricalLevel)
                   ? Value(std::string())
                   : Value(Value::GetSysmisValue());
    };
    Value& prediction = output[AkScoreTags::AkSCORE_PREDICTION];
    if (fvTargets.size() == 1) {
        prediction = missingOf(fvTargets[0]);
    } else if (fvTargets.size() > 1) {
        // Emptied first so that entries left from an earlier record do not survive beside the new
        // ones.
        prediction = Value();
        for (const IAkVariable* t : fvTargets)
            if (t != nullptr) prediction[t->GetVariableName()] = missingOf(t);
    }
}

// Reduces each predictor to one number in fvValues: the raw number of a continuous one, the
// category offset of a categorical one. The order of the steps matters: missing values are
// recognised first, then the value is narrowed, checked against the encoder and the range, and
// only then replaced if missing. The first predictor that cannot be resolved ends the record with
// an error.
AkStatus ScoringNNetScorer::PrepareValues(const ValueRecord& input, ValueRecord& output) {
    if (!fPredictorPlansReady) BuildPredictorPlans();
    RefreshInputSlots(input);
    for (size_t k = 0; k < fvPredictorPlans.size(); ++k) {
        const PredictorPlan& plan = fvPredictorPlans[k];
        IAkVariable* v = plan.variable;
        if (v == nullptr) {
            SetMissingPrediction(output);
            return ScoringStatus::Error(ScoringStatus::kInputMissing);
        }
        // True means fvValues holds a value to be treated as read from the record. Branches that
        // store a value meant for the unit itself set it to false.
        fvPresent[k] = true;
        // The record's own value is read in place (no copy); `substitute` holds a value put in
        // its stead (an extreme value).
        static const Value kAbsent;
        // A field the record does not have is read as the null value, so it takes the same path as
        // a field that is present but empty.
        const int at = fvInputPositions[k];
        const Value* x = at >= 0 ? &input[at] : &kAbsent;
        Value substitute;
        bool missing = x->IsNull() || ScoringPMMLParser::IsMissingValue(v, *x);
        // A float field's number is the single-precision number it holds (its missing values
        // were read from the record as given).
        if (!missing && plan.singlePrecision && x->IsNumericValue()) {
            substitute = Value(AkVelmoraScore_820::ToSinglePrecision(x->GetReal()));
            x = &substitute;
        }
        // A continuous value that is no finite number (NaN, an infinity) cannot be normalised:
        // it is missing, as the builders leave such records out of training.
        if (!missing && plan.continuous && !std::isfinite(x->GetReal())) missing = true;
        if (!missing && plan.encoder != nullptr && plan.encoder->IsMissingOutlier(x->GetReal())) {
            // The normalisation makes the value missing: its missing-value mapping is the input
            // unit's value, else the record cannot be scored.
            if (!plan.encoder->HasMapMissingTo()) {
                SetMissingPrediction(output);
                return ScoringStatus::Error(ScoringStatus::kInputMissing);
            }
            fvValues[k] = plan.encoder->GetMapMissingTo();
            fvPresent[k] = false;
            continue;
        }
        if (!missing && plan.range != nullptr) {
            const AkXML_820::AkContVar& cv = *plan.range;
            const double d = x->GetReal();
            // With a range of 0 to 100 a value of 120 becomes missing, or 100, depending on the
            // method. Under other methods it stays 120. Both bounds belong to the range.
            if (d < cv.GetMin() || d > cv.GetMax()) {
                if (cv.GetOutlierHandleMethod() == AkXML_820::AkContVar::OutliersAsMissingValues) {
                    missing = true;
                } else if (cv.GetOutlierHandleMethod() == AkXML_820::AkContVar::OutliersAsExtremeValues) {
                    substitute = Value(d < cv.GetMin() ? cv.GetMin() : cv.GetMax());
                    x = &substitute;
                }
            }
        }
        if (missing) {
            if (plan.hasReplacement) {
                // The replacement number stays marked as present, so it goes on to the input layer
                // like a number read from the record. It is stored directly and passes neither the
                // encoder's outlier test nor the range check again.
                if (plan.continuous) {
                    fvValues[k] = plan.replacementNumber;
                    continue;
                }
                // A categorical replacement is not stored yet; it goes through the category lookup
                // below like a value from the record.
                x = &plan.replacement;
            } else if (plan.continuous && plan.encoder != nullptr && plan.encoder->HasMapMissingTo()) {
                // The normalisation's value for a missing raw value goes to the unit as it is.
                fvValues[k] = plan.encoder->GetMapMissingTo();
                fvPresent[k] = false;
                continue;
            } else {
                // A categorical predictor without a replacement can still have a number set for
                // its missing values, which is used without a lookup. Failing that, the record is
                // refused.
                if (!plan.continuous && plan.missingNumber != Value::GetSysmisValue()) {
                    fvValues[k] = plan.missingNumber;
                    fvPresent[k] = false;
                    continue;
                }
                SetMissingPrediction(output);
                return ScoringStatus::Error(ScoringStatus::kInputMissing);
            }
        }
        if (plan.continuous) {
            fvValues[k] = x->GetReal();
            continue;
        }
        if (ScoringPMMLParser::IsValidValue(v, *x)) {
            // An offset of 2 is stored as 2.0. When the lookup finds nothing, -1 remains, so the
            // value stays distinct from offset 0, the first category.
            int offset = -1;
            if (plan.numericCategories) {
                auto it = plan.numericOffsets.find(x->GetReal());
                if (it != plan.numericOffsets.end()) offset = it->second;
            } else {
                char buffer[32];
                auto it = plan.offsets.find(TextOf(*x, buffer, fTextSpill));
                if (it != plan.offsets.end()) offset = it->second;
            }
            // A category without an input unit sets no unit (a flag's unit stays 0).
            fvValues[k] = offset >= 0 ? offset : (plan.flag ? 0.0 : -1.0);
        } else {
            // A value that is neither missing nor valid uses the field's default if there is one;
            // without it the record ends with the unknown-category status.
            if (plan.defaultValue == Value::GetSysmisValue())
                return ScoringStatus::Error(ScoringStatus::kUnknownCategoryValue);
            fvValues[k] = plan.defaultValue;
            fvPresent[k] = false;
        }
    }
    return AkStatus();
}

// Writes one value to a slot, or to the target's entry within the slot when there are several
// targets. A negative position means the caller did not ask for this output, and nothing happens.
void ScoringNNetScorer::Put(ValueRecord& output, int at, bool several, const std::string& target, const Value& value) {
    if (at < 0) return;
    Value& slot = several ? output[at][target] : output[at];
    // A text over a text reuses the slot's storage: a predicted category costs no allocation.
    if (slot.GetType() == Value::STRING_TYPE && value.GetType() == Value::STRING_TYPE)
        slot.SetValue(value.GetStringRef());
    else
        slot = value;
}

// Undoes the target's normalisation first and rescales second, as the rescaling applies to values
// in the target's own units. Returns false, with nothing written or remembered, if the result is
// not finite.
bool ScoringNNetScorer::SetContinuousPrediction(const TargetPlan& plan, double y, ValueRecord& output) {
    if (plan.encoder != nullptr) y = plan.encoder->Unnormalize(y);
    y = plan.rescale.Apply(y);
    if (!std::isfinite(y)) return false;
    // The index comes from the plan's address, so the argument must be an element of fvPlans and
    // not a copy.
    const auto p = static_cast<size_t>(&plan - fvPlans.data());
    // Kept for FillOutputFields. The null category marks the prediction as a number.
    if (p < fvLastPredictions.size()) fvLastPredictions[p] = LastPrediction{true, nullptr, y};
    Put(output, fOutputSlots.prediction, fvTargets.size() > 1, plan.target->GetVariableName(), Value(y));
    return true;
}

// Relies on fvPairs and fvProbabilities as ClassOutputs has just left them: entries 0 to n-1 match
// the pairs, and entry n is the residual's.
void ScoringNNetScorer::PutProbCategories(const TargetPlan& plan, size_t n, bool withResidual,
                                          ValueRecord& output) const {
    if (fOutputSlots.probcategory < 0) return;
    Value& tagged = output[fOutputSlots.probcategory];
    Value& slot = fvTargets.size() > 1 ? tagged[plan.target->GetVariableName()] : tagged;
    // The members are replaced whole. When the slot already holds exactly this record's keys
    // (every record after the first), overwriting each member in place gives the same map
    // without building a new one.
    bool inPlace = n == plan.outputs.size() && slot.GetType() == Value::MAP_TYPE &&
                   static_cast<size_t>(slot.Size()) == plan.memberCount &&
                   (!withResidual || slot.Contains(plan.residualKey));
    // An equal member count and every key found together prove that the slot has the same key set.
    // Contains is asked first because indexing with an unknown key would add a member and leave
    // old ones behind.
    for (size_t j = 0; inPlace && j < n; ++j) inPlace = slot.Contains(*fvPairs[j].key);
    if (inPlace) {
        for (size_t j = 0; j < n; ++j) slot[*fvPairs[j].key] = fvProbabilities[j];
        if (withResidual) slot[plan.residualKey] = fvProbabilities[n];
        return;
    }
    Value members;
    for (size_t j = 0; j < n; ++j) members[*fvPairs[j].key] = fvProbabilities[j];
    if (withResidual) members[plan.residualKey] = fvProbabilities[n];
    slot = std::move(members);
}

// Turns a target's raw outputs into category, probability and confidence. For outputs 0.2 for a
// and 0.3 for b with c as residual, c gets 1 - 0.5 = 0.5, which exceeds 0.3, so c is predicted.
// Returns false if no finite probabilities result.
bool ScoringNNetScorer::ClassOutputs(const TargetPlan& plan, ValueRecord& output) {
    const size_t n = fvPairs.size();
    // Continuous targets arrive here without pairs, as do targets without outputs; there is
    // nothing to write, and that is no failure.
    if (n == 0) return true;
    const std::string& name = plan.target->GetVariableName();
    size_t best = 0;
    bool negative = false;
    double low = 0.0;
    double sum = 0.0;
    for (size_t j = 0; j < n; ++j) {
        const double a = fvPairs[j].value;
        // The strict comparison lets the first of equal outputs win.
        if (a > fvPairs[best].value) best = j;
        if (a < 0.0) negative = true;
        low = std::min(low, a);
        sum += a;
    }
    fvProbabilities.clear();
    for (const Pair& pair : fvPairs) fvProbabilities.push_back(pair.value);
    const Value* predicted = fvPairs[best].category;
    size_t k = best;
    const Value* residual = nullptr;
    // The number of categories is compared with the outputs collected for this record, so exactly
    // one category is without a value and can receive the remainder.
    if (plan.categoryCount == n + 1) {
        residual = plan.residual;
        fvProbabilities.push_back(1.0 - sum);
        // On a tie the category with its own output is kept. Otherwise k moves to n, the place of
        // the value just appended.
        if (1.0 - sum > fvPairs[best].value) {
            predicted = residual;
            k = n;
        }
    }
    // Negative outputs are shifted up by the lowest one before scaling. Outputs -0.2, 0.6 and 0.6
    // without a residual become 0, 0.8 and 0.8, then 0, 0.5 and 0.5 after division by 1.6. The
    // winner was chosen before and does not change, since the shift is the same for all entries.
    if (negative)
        for (double& p : fvProbabilities) p -= low;
    double total = 0.0;
    for (double p : fvProbabilities) total += p;
    // If the entries add up to zero, as when all outputs are 0 without a residual, the division
    // gives NaN and the finite checks below refuse the record.
    for (double& p : fvProbabilities) p /= total;

    const double probability = fvProbabilities[k];
    double confidence = probability;
    // The softmax is taken over the scaled probabilities, not the raw outputs. For 0.8 and 0.2 it
    // gives about 0.65, so the confidence differs from the probability.
    if (fConfMethod == kSoftmaxConf) {
        double expSum = 0.0;
        for (double p : fvProbabilities) expSum += std::exp(p);
        confidence = std::exp(probability) / expSum;
    } else if (fConfMethod == kMarginConf) {
        // The margin is the lead over the strongest other entry. With a single entry the start
        // value remains and is raised to 0 below, so a probability of 1 gives a confidence of 1.
        double runnerUp = -DBL_MAX;
        for (size_t i = 0; i < fvProbabilities.size(); ++i)
            if (i != k) runnerUp = std::max(runnerUp, fvProbabilities[i]);
        confidence = std::max(probability, 0.0) - std::max(runnerUp, 0.0);
    }
    if (fConfMethod != kSoftmaxConf) confidence = std::min(confidence, 1.0);
    // Outputs whose spread overflows give no probabilities.
    if (!std::isfinite(confidence)) return false;
    for (double p : fvProbabilities)
        if (!std::isfinite(p)) return false;

    // Nothing below can fail, so the remembered prediction and the output record change together
    // or not at all. The position again follows from the plan's address.
    const auto p = static_cast<size_t>(&plan - fvPlans.data());
    if (p < fvLastPredictions.size()) {
        fvLastPredictions[p] = LastPrediction{predicted != nullptr, predicted, 0.0};
        // The probabilities follow the target's categories only when every output was scored.
        fvProbabilitiesKnown[p] = n == plan.outputs.size();
        if (fvProbabilitiesKnown[p]) fvTargetProbabilities[p].assign(fvProbabilities.begin(), fvProbabilities.end());
    }

    const bool several = fvTargets.size() > 1;
    // If the network gives fewer outputs than the plan lists, the leftover place can win without a
    // known residual category. The prediction is then the null value.
    static const Value kNoCategory;
    Put(output, fOutputSlots.prediction, several, name, predicted != nullptr ? *predicted : kNoCategory);
    Put(output, fOutputSlots.probability, several, name, Value(probability));
    Put(output, fOutputSlots.confidence, several, name, Value(confidence));
    PutProbCategories(plan, n, residual != nullptr, output);
    return true;
}

// Adds the document's Output fields to the plain scoring. When there are none, the bookkeeping is
// skipped.
AkStatus ScoringNNetScorer::Score(const ValueRecord& input, ValueRecord& output) {
    if (fvNamedOutputs.empty()) return ScoreRecord(input, output);
    // Forgets the previous record first: if scoring stops early, its prediction and probabilities
    // would otherwise be written to this record's Output fields.
    for (LastPrediction& last : fvLastPredictions) last = LastPrediction();
    std::fill(fvProbabilitiesKnown.begin(), fvProbabilitiesKnown.end(), false);
    const AkStatus status = ScoreRecord(input, output);
    // Repeated here because ScoreRecord can return on bad input before it has looked the slots up.
    // Output fields are filled even then, so that they show missing values and not those of an
    // earlier record.
    RefreshOutputSlots(output);
    FillOutputFields(output);
    return status;
}

// Copies what scoring remembered into the Output fields' slots. A field whose target gave no
// result for this record falls through to the missing value.
void ScoringNNetScorer::FillOutputFields(ValueRecord& output) {
    for (const NamedOutput& named : fvNamedOutputs) {
        if (named.slot < 0) continue;
        Value& slot = output[named.slot];
        if (named.kind == NamedOutput::kPrediction && fvLastPredictions[named.target].given) {
            const LastPrediction& last = fvLastPredictions[named.target];
            if (last.category != nullptr) {
                // Named fields hold a single value even with several targets, hence the false. Put
                // also reuses the text storage already in the slot.
                Put(output, named.slot, false, std::string(), *last.category);
            } else {
                slot = last.number;
            }
            continue;
        }
        // The position was fixed when the fields were resolved, so it is checked against the
        // number of probabilities this record really has.
        if (named.kind == NamedOutput::kProbability && fvProbabilitiesKnown[named.target] &&
            named.probability < fvTargetProbabilities[named.target].size()) {
            slot = fvTargetProbabilities[named.target][named.probability];
            continue;
        }
        // Not answered for this record: the missing value of the field's kind.
        if (!named.text) {
            slot = Value::GetSysmisValue();
        } else if (slot.GetType() != Value::STRING_TYPE || !slot.GetStringRef().empty()) {
            slot.SetValue("");
        }
    }
}

// Runs one record through the network: input values, input units, layers, then the outputs per
// target. Vectors are members and are refilled, which spares allocations but means one scorer
// object cannot score two records at the same time.
AkStatus ScoringNNetScorer::ScoreRecord(const ValueRecord& input, ValueRecord& output) {
    const AkStatus prepared = PrepareValues(input, output);
    if (!prepared.IsOK()) return prepared;
    ScoringInputLayer::ProcessInputs(fvInEncoders, false, fvIsFlag, fvUnitCounts, fTotalInputUnits, fvValues,
                                     fvPresent, fvIsCategorical, fvUnits);
    RefreshOutputSlots(output);
    if (fType == SOM) {
        if (!fvLayers.empty() && fOutputSlots.prediction >= 0) {
            // A SOM uses its first layer alone, fed with the input units directly, and its
            // prediction is a pair of coordinates. A coordinate the layer does not supply is
            // written as null.
            const std::vector<double>& position = fvLayers[0]->ComputeActivatedValues(fvUnits);
            Value& prediction = output[fOutputSlots.prediction];
            // The array is built once and then overwritten in place for later records.
            if (prediction.GetType() != Value::ARRAY_TYPE || prediction.Size() != 2) {
                Value array;
                array.Resize(2);
                prediction = std::move(array);
            }
            for (int i = 0; i < 2; ++i)
                prediction[i] = i < static_cast<int>(position.size()) ? Value(position[static_cast<size_t>(i)]) : Value();
        }
        return AkStatus();
    }
    // The activation vector spans every node index (inputs first); the reader refuses indexes beyond it.
    fvActivations.assign(fNodeIndices.size(), 0.0);
    // Places the unit values at the front of the activation vector, limited to the shorter of the
    // two so that the copy stays within both.
    std::copy_n(fvUnits.begin(), std::min(fvUnits.size(), fvActivations.size()), fvActivations.begin());
    static const std::vector<double> kNoOutputs;
    const std::vector<double>* outputs = &kNoOutputs;
    // The layers work on the one activation vector in stored order, so that order must be the
    // order of computation. The last layer's result serves as the network's outputs; without
    // layers the list is empty.
    for (ScoringINLayers* layer : fvLayers) outputs = &layer->ComputeActivatedValues(fvActivations);

    for (size_t p = 0; p < fvPlans.size(); ++p) {
        const TargetPlan& plan = fvPlans[p];
        if (plan.target == nullptr) continue;
        // Pairs of the previous target must not reach this one. For a continuous target the list
        // stays empty, which makes ClassOutputs below a no-op.
        fvPairs.clear();
        // Inputs so large that a neuron overflows leave an output that is no finite number: the
        // record cannot be scored.
        if (fvOutputValueMaps.empty() && plan.continuous && p < outputs->size() && fOutputSlots.prediction >= 0 &&
            !SetContinuousPrediction(plan, (*outputs)[p], output))
            return ScoringStatus::Error(ScoringStatus::kInputMissing);
        // Output positions ascend, so the loop may stop at the first one the network did not
        // supply. Reading the values by position assumes the last layer gives them in the order of
        // the output maps.
        for (size_t i = 0; i < plan.outputs.size() && plan.outputs[i] < outputs->size(); ++i) {
            const double y = (*outputs)[plan.outputs[i]];
            if (!std::isfinite(y)) return ScoringStatus::Error(ScoringStatus::kInputMissing);
            if (plan.continuous) {
                if (fOutputSlots.prediction >= 0 && !SetContinuousPrediction(plan, y, output))
                    return ScoringStatus::Error(ScoringStatus::kInputMissing);
            } else {
                // The pair points into the plan rather than copying category and key, so it is
                // valid until the plans are rebuilt.
                fvPairs.push_back(Pair{plan.categories[i], &plan.keys[i], y});
            }
        }
        if (!ClassOutputs(plan, output)) return ScoringStatus::Error(ScoringStatus::kInputMissing);
    }
    return AkStatus();
}

} // namespace AkScoring_820
