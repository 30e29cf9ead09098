/*
 * Reads the output fields of a PMML model and, for each scored record, computes their values and
 * writes them into a result. Read turns the elements into fvFields and gives each a source that
 * decides how Fill computes it; ResolveEntityValues and ResolveSegments then turn names into
 * indexes. Transformed values are evaluated over an overlay record that puts the output values
 * computed so far in front of the model's own record. Fill and FillMissing are const but share
 * work values, the overlay and cached slots, so one object serves one call at a time.
 */
#include "pmmlcore/OutputFieldSet.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ResultVar.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmMessageIds.h"

#include "ScoreNumberText.h"

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = PMMLModelTags;
using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;

constexpr const char* kOutputFieldTag = "OutputField";
constexpr const char* kRankAttribute = "rank";
constexpr const char* kTransformedValue = "transformedValue";
constexpr const char* kAffinity = "affinity";
constexpr const char* kUsageTypeAttribute = "usageType";
constexpr const char* kPredictedUsage = "predicted";
constexpr const char* kTargetUsage = "target";
constexpr const char* kTargetFieldAttribute = "targetField";
constexpr const char* kSegmentIdAttribute = "segmentId";

// One row ties a feature's text to its result code and to the source that Fill switches on.
// Several texts may share a source, as the entity and cluster ids do.
struct FeatureText {
    const char* text;
    ScoreResultField::ResultFeature code;
    OutputFieldSet::Source source;
};

// The features a model answers; an empty feature is the predicted value. Every other feature
// is held as a missing value.
const FeatureText kFeatures[] = {
    {"", ScoreResultField::RF_PREDICTED_VALUE, OutputFieldSet::kFromResult},
    {Tags::XML_ATT_VAL_MINING_PREDICTEDVALUE, ScoreResultField::RF_PREDICTED_VALUE, OutputFieldSet::kFromResult},
    {Tags::XML_ATT_VAL_MINING_PREDICTEDDispVALUE, ScoreResultField::RF_PREDICTED_DISPLAY_VALUE, OutputFieldSet::kFromResult},
    {Tags::XML_ATT_VAL_MINING_PROBABILITY, ScoreResultField::RF_PROBABILITY, OutputFieldSet::kFromResult},
    {Tags::XML_ATT_VAL_MINING_STANDARDERROR, ScoreResultField::RF_STANDARD_ERROR, OutputFieldSet::kFromResult},
    {Tags::XML_ATT_VAL_MINING_STANDARDDEVIATION, ScoreResultField::RF_STANDARD_DEVIATION, OutputFieldSet::kFromResult},
    {Tags::XML_ATT_VAL_MINING_ENTITYID, ScoreResultField::RF_ENTITY_ID, OutputFieldSet::kEntityId},
    {Tags::XML_ATT_VAL_MINING_CLUSTERID, ScoreResultField::RF_CLUSTER_ID, OutputFieldSet::kEntityId},
    {Tags::XML_ATT_VAL_MINING_ENTITYIDAFFINITY, ScoreResultField::RF_ENTITY_AFFINITY, OutputFieldSet::kEntityAffinity},
    {Tags::XML_ATT_VAL_MINING_CLUSTERAFFINITY, ScoreResultField::RF_CLUSTER_AFFINITY, OutputFieldSet::kEntityAffinity},
    {kAffinity, ScoreResultField::RF_ENTITY_AFFINITY, OutputFieldSet::kEntityAffinity},
    {kTransformedValue, ScoreResultField::RF_NONE, OutputFieldSet::kTransformed},
    {Tags::XML_ATT_VAL_MINING_RESIDUAL, ScoreResultField::RF_RESIDUAL, OutputFieldSet::kResidual},
};

// The category text of a pair value against the field's "value": texts byte for byte, numbers
// by their value (the text read as a number when the field was read).
bool SameCategory(const ScoreValue& value, const OutputFieldSet::Field& field) {
    // A numeric category 1 matches a field value of "1.0", because both are compared as numbers. A
    // text category "1" does not, because its characters differ.
    if (value.GetType() != ScoreValue::NUMERIC) {
        std::string scratch;
        return StringValue::TextOf(value, scratch) == field.value;
    }
    return field.valueIsNumber && value.GetDouble() == field.valueNumber;
}

// Whether two category values are the same: numbers by value, other values by their text.
bool SameValue(const ScoreValue& a, const ScoreValue& b) {
    if (a.GetType() == ScoreValue::NUMERIC && b.GetType() == ScoreValue::NUMERIC) return a.GetDouble() == b.GetDouble();
    // Each side gets its own scratch string, so that making the second text cannot overwrite the
    // first. A number compared with a text also comes here and is matched by its text.
    std::string scratchA, scratchB;
    return StringValue::TextOf(a, scratchA) == StringValue::TextOf(b, scratchB);
}

// A field's "rank": 1 when absent; a rank below 1 or not a whole number is refused.
int ReadRank(const BaseTranslator& translator, const DOMElement* element) {
    const std::string text = translator.ToString(BaseTranslator::GetAttribute(element, kRankAttribute));
    if (text.empty()) return 1;
    char* end = nullptr;
    const long rank = std::strtol(text.c_str(), &end, 10);
    // The whole text must be used up: "2" gives 2, while "2x" stops at the x and "x" yields no
    // digits. A number too large for long comes back from strtol as its limit and fails the upper
    // bound.
    if (end == text.c_str() || *end != '\0' || rank < 1 || rank > 1000000) {
        RaiseMessage(VlmMessageId::kInvalidAttributeValue, text, std::string(kRankAttribute));
    }
    return static_cast<int>(rank);
}

// A copy of a field for the output dictionary, kept out of its evaluation flags.
ScoreDictVar* Detached(const ScoreDictVar* var) {
    // The clone is owned by the caller until a dictionary takes it. Setting the index to -1 drops
    // the one it had in its source dictionary.
    ScoreDictVar* copy = var->Clone();
    copy->SetValueIndex(-1);
    return copy;
}

} // namespace

// The record the expressions of transformed values read: the output fields' values of the
// record being scored (slots 0 .. n - 1, in field order), then the slots of the model's record
// (shifted by n). Read-only; the slots of both keep their layout from record to record, as the
// expressions' cached indexes need.
class OutputFieldSet::OverlayRecord : public ScoreCaseRecord {
public:
    OverlayRecord() = default;
    // The output slots are copied but the record pointer is not, so a copy reads no model record
    // until SetRecord is called on it.
    OverlayRecord(const OverlayRecord& other) : ScoreCaseRecord(other), fOutputs(other.fOutputs) {}
    OverlayRecord& operator=(const OverlayRecord&) = delete;

    CaseRecord& Outputs() { return fOutputs; }
    // The record is borrowed, not owned, and must outlive the evaluations that read it. Fill sets
    // it anew on each call.
    void SetRecord(const ScoreCaseRecord* record) { fpRecord = record; }

    // The caller hands over ownership, so the refused value is deleted here. The other writing
    // methods report false or do nothing; output values change through Outputs() instead.
    void Add(const std::string&, ScoreValue* value) override { delete value; }
    bool SetValue(const std::string&, double) override { return false; }
    bool SetValue(int, double) override { return false; }
    bool SetValue(const std::string&, double, ScoreDictVar::DateTimeType) override { return false; }
    bool SetValue(int, double, ScoreDictVar::DateTimeType) override { return false; }
    bool SetValue(const std::string&, const std::string&) override { return false; }
    bool SetValue(int, const std::string&) override { return false; }
    bool SetMissingValue(const std::string&) override { return false; }
    bool SetMissingValue(int) override { return false; }
    void Remove(const std::string&) override {}
    ScoreValue* Get(const std::string& name) const override { return Get(GetIndex(name)); }
    ScoreValue* Get(int index) const override {
        // With 3 output fields, index 1 is the second output value and index 4 is slot 1 of the
        // model's record. Without a record, indexes past the outputs give null.
        if (index < 0) return nullptr;
        if (index < fOutputs.Size()) return fOutputs.Get(index);
        return fpRecord != nullptr ? fpRecord->Get(index - fOutputs.Size()) : nullptr;
    }
    void SetUpNameIndexMap(const std::vector<ScoreDictVar*>&) override {}
    void SetUpNameIndexMap(const std::vector<std::string>&) override {}
    bool HasMap() const override { return true; }
    int GetIndex(const std::string& name) const override {
        // Output fields are looked up first, so they hide a field of the same name in the model's
        // record. A name found at slot 1 of the record, behind 3 output fields, gets index 4, the
        // shift that Get undoes.
        const int own = fOutputs.GetIndex(name);
        if (own >= 0) return own;
        const int index = fpRecord != nullptr ? fpRecord->GetIndex(name) : -1;
        return index >= 0 ? index + fOutputs.Size() : -1;
    }
    int Size() const override { return fOutputs.Size() + (fpRecord != nullptr ? fpRecord->Size() : 0); }
    std::vector<std::string> GetVarNames(bool inSlotOrder) const override {
        // Both halves are fetched in slot order so that position i in the list names slot i.
        // Sorting is applied to the joined list, after which that match no longer holds.
        std::vector<std::string> names = fOutputs.GetVarNames(true);
        if (fpRecord != nullptr) {
            for (const std::string& name : fpRecord->GetVarNames(true)) names.push_back(name);
        }
        if (!inSlotOrder) std::sort(names.begin(), names.end());
        return names;
    }
    // Gives the output values alone; the slots of the model's record are reached through Get.
    const std::vector<ScoreValue*>& GetAllValues() const override { return fOutputs.GetAllValues(); }
    std::ostream& Display(std::ostream& out) const override { return fOutputs.Display(out); }

private:
    CaseRecord fOutputs;
    const ScoreCaseRecord* fpRecord = nullptr;
};

OutputFieldSet::OutputFieldSet() = default;

// The dictionary and overlay are copied deeply, and the expression pointers are looked up again
// because they must point into this object's own dictionary. The target slots start empty and are
// found on the first residual.
OutputFieldSet::OutputFieldSet(const OutputFieldSet& other)
    : fvFields(other.fvFields), fNeedsEntities(other.fNeedsEntities),
      fpFields(other.fpFields ? std::make_unique<TransformationDictionary>(*other.fpFields) : nullptr),
      fpOverlay(other.fpOverlay ? std::make_unique<OverlayRecord>(*other.fpOverlay) : nullptr),
      fvTargetSlots(other.fvFields.size()) {
    ResolveExpressions();
}

OutputFieldSet& OutputFieldSet::operator=(const OutputFieldSet& other) {
    if (this == &other) return *this;
    // Both copies are made before any member changes, so an exception while copying the dictionary
    // or overlay leaves this object as it was.
    std::unique_ptr<TransformationDictionary> fields =
        other.fpFields ? std::make_unique<TransformationDictionary>(*other.fpFields) : nullptr;
    std::unique_ptr<OverlayRecord> overlay = other.fpOverlay ? std::make_unique<OverlayRecord>(*other.fpOverlay) : nullptr;
    fvFields = other.fvFields;
    fNeedsEntities = other.fNeedsEntities;
    fpFields = std::move(fields);
    fpOverlay = std::move(overlay);
    fvTargetSlots.assign(fvFields.size(), TargetSlot());
    // Held values are kept by field position, which means nothing for the new fields. Zero marks
    // them as not found, and HeldValuesServe then refuses them.
    fHeldLayout = 0;
    ResolveExpressions();
    return *this;
}

OutputFieldSet::~OutputFieldSet() = default;

// Keeps one entry per field, pointing into fpFields, which owns the expressions. Entries for other
// sources stay null. It must run again whenever fpFields is replaced, or the pointers would refer
// to a destroyed dictionary.
void OutputFieldSet::ResolveExpressions() {
    fvExpressions.assign(fvFields.size(), nullptr);
    if (!fpFields) return;
    for (size_t i = 0; i < fvFields.size(); ++i) {
        if (fvFields[i].source == kTransformed) fvExpressions[i] = dynamic_cast<TransformVar*>(fpFields->GetVar(fvFields[i].name));
    }
}

// Starts from an empty set, so a second call replaces the first. A null element or a model without
// an output element leaves no fields, and Fill then writes nothing.
void OutputFieldSet::Read(const BaseTranslator& translator, const DOMElement* modelElement) {
    fvFields.clear();
    fvExpressions.clear();
    fpFields.reset();
    fpOverlay.reset();
    fNeedsEntities = false;
    auto* element = const_cast<DOMElement*>(modelElement);
    DOMElement* output = element == nullptr ? nullptr : BaseTranslator::GetChildByTag(element, Tags::XML_ELE_VAL_OUTPUT);
    if (output == nullptr) return;
    for (DOMElement* child = BaseTranslator::GetFirstChildElt(output); child != nullptr;
         child = BaseTranslator::GetNextSiblingElt(child)) {
        if (!BaseTranslator::IsEqual(child->getTagName(), kOutputFieldTag)) continue;
        const XMLCh* xName = BaseTranslator::GetAttribute(child, Tags::XML_ATT_NAME);
        if (BaseTranslator::IsBlank(xName)) RaiseMessage(VlmMessageId::kMissingAttribute, std::string(Tags::XML_ATT_NAME), std::string(kOutputFieldTag));
        const std::string name = translator.ToString(xName);
        // Values are written to the result by name, so a name may stand for one field only. Later
        // elements with the same name are dropped without a message, before their other attributes
        // are read.
        const bool taken = std::any_of(fvFields.begin(), fvFields.end(), [&name](const Field& f) { return f.name == name; });
        if (taken) continue;
        const std::string feature = translator.ToString(BaseTranslator::GetAttribute(child, Tags::XML_ATT_VAL_MINING_FEATURE));
        const auto known = std::find_if(std::begin(kFeatures), std::end(kFeatures),
                                        [&feature](const FeatureText& f) { return feature == f.text; });
        Field field;
        field.name = name;
        if (known != std::end(kFeatures)) {
            field.feature = known->code;
            field.source = known->source;
        } else {
            field.feature = ScoreResultField::RF_NONE;
            field.source = kUnanswered;
        }
        field.value = translator.ToString(BaseTranslator::GetAttribute(child, Tags::XML_ATT_VALUE));
        char* end = nullptr;
        // The text counts as a number only when the parse uses all of it: "12" does, "12a" stops
        // at the a, and an empty text does not move end. SameCategory relies on this flag for
        // numeric categories.
        field.valueNumber = ScoreNumberText::StrToD(field.value.c_str(), &end);
        field.valueIsNumber = end != field.value.c_str() && *end == '\0';
        field.target = translator.ToString(BaseTranslator::GetAttribute(child, kTargetFieldAttribute));
        field.segment = translator.ToString(BaseTranslator::GetAttribute(child, kSegmentIdAttribute));
        field.rank = ReadRank(translator, child);
        // A text value: a display value always; else as the field's dataType says, and without
        // one for the ids (node and cluster ids are names).
        const std::string dataType = translator.ToString(BaseTranslator::GetAttribute(child, Tags::XML_ATT_DATATYPE));
        if (field.feature == ScoreResultField::RF_PREDICTED_DISPLAY_VALUE) {
            field.text = true;
        } else if (!dataType.empty()) {
            field.text = dataType == Tags::XML_VAL_STRING;
        } else {
            field.text = field.source == kEntityId;
        }
        // Remembers that the document gave a type, so that the other Read does not replace it with
        // the target's type.
        field.typed = !dataType.empty();
        // Records that at least one field needs entity data, whether an id or an affinity.
        if (field.source == kEntityId || field.source == kEntityAffinity) fNeedsEntities = true;
        fvFields.push_back(field);
    }
    fvExpressions.assign(fvFields.size(), nullptr);
    fvTargetSlots.assign(fvFields.size(), TargetSlot());
    fHeldLayout = 0;
}

// Runs the plain Read first and then adds what needs the dictionaries: types and targets taken
// from the model's target, and the expressions of transformed fields. The borrowed dictionaries
// are cloned field by field, so nothing here points into them afterwards.
void OutputFieldSet::Read(PMMLTranslator& translator, const DOMElement* modelElement, const ScoreDictionary* dataDict,
                          const ScoreDictionary* derivedDict, const std::vector<SegmentScope>& segments) {
    Read(static_cast<const BaseTranslator&>(translator), modelElement);
    // A predicted value without a dataType has the type of the model's target.
    const ScoreDictVar* target = nullptr;
    if (DOMElement* schema = BaseTranslator::GetChildByTag(const_cast<DOMElement*>(modelElement), Tags::XML_ELE_MININGSCHEMA)) {
        for (DOMElement* child = BaseTranslator::GetFirstChildElt(schema); child != nullptr && dataDict != nullptr;
             child = BaseTranslator::GetNextSiblingElt(child)) {
            const std::string usage = translator.ToString(BaseTranslator::GetAttribute(child, kUsageTypeAttribute));
            // The first field with either usage settles the target. The search ends there even
            // when the data dictionary has no such field, and target then stays null.
            if (usage != kPredictedUsage && usage != kTargetUsage) continue;
            target = dataDict->GetVar(translator.ToString(BaseTranslator::GetAttribute(child, Tags::XML_ATT_NAME)));
            break;
        }
    }
    for (Field& field : fvFields) {
        // A residual without "targetField" reads the model's target.
        if (field.source == kResidual && field.target.empty() && target != nullptr) field.target = target->GetName();
        if (field.typed || field.feature != ScoreResultField::RF_PREDICTED_VALUE || target == nullptr) continue;
        // A predicted value with no declared type becomes text for any target that is not numeric,
        // so a target with categories such as "yes" and "no" is written as text.
        field.text = target->GetVarType() != ScoreDictVar::kNUMERIC_VAR;
    }
    const bool transformed =
        std::any_of(fvFields.begin(), fvFields.end(), [](const Field& f) { return f.source == kTransformed; });
    // Without transformed fields neither the dictionary nor the overlay is made, and Fill skips
    // storing values for later expressions.
    if (!transformed) return;

    // The fields an expression may name: the data fields and the document's derived fields
    // (evaluated from the record when referred to), then the output fields in order.
    auto fields = std::make_unique<TransformationDictionary>();
    auto overlay = std::make_unique<OverlayRecord>();
    // The data dictionary comes first, so its field wins when a derived field has the same name.
    for (const ScoreDictionary* source : {dataDict, derivedDict}) {
        if (source == nullptr) continue;
        for (const ScoreDictVar* var : source->GetScoreDictVars()) {
            if (var != nullptr && fields->GetVar(var->GetName()) == nullptr) fields->AddVar(var->GetName(), Detached(var));
        }
    }
    DOMElement* output = BaseTranslator::GetChildByTag(const_cast<DOMElement*>(modelElement), Tags::XML_ELE_VAL_OUTPUT);
    // Counts through fvFields in step with the elements. For elements a, a, b the fields are a, b:
    // the second a is compared with b, does not match and is skipped.
    size_t next = 0;
    for (DOMElement* child = BaseTranslator::GetFirstChildElt(output); child != nullptr && next < fvFields.size();
         child = BaseTranslator::GetNextSiblingElt(child)) {
        if (!BaseTranslator::IsEqual(child->getTagName(), kOutputFieldTag)) continue;
        const std::string name = translator.ToString(BaseTranslator::GetAttribute(child, Tags::XML_ATT_NAME));
        if (name != fvFields[next].name) continue;  // a repeated name: its first field is kept
        const Field& field = fvFields[next++];
        std::unique_ptr<ScoreDictVar> var;
        if (field.source == kTransformed && !field.segment.empty() && !segments.empty()) {
            // Computed in the segment: the fields its model answers come into scope.
            const auto scope = std::find_if(segments.begin(), segments.end(),
                                            [&field](const SegmentScope& s) { return s.id == field.segment; });
            if (scope == segments.end()) {
                RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, field.segment, std::string(kSegmentIdAttribute),
                             std::string(kOutputFieldTag));
            }
            // The segment's fields are added to the shared dictionary, so they remain in scope for
            // the output fields after this one too. A name already present keeps its first
            // meaning.
            for (const ScoreDictionary* source : scope->fields) {
                if (source == nullptr) continue;
                for (const ScoreDictVar* known : source->GetScoreDictVars()) {
                    if (known != nullptr && fields->GetVar(known->GetName()) == nullptr) {
                        fields->AddVar(known->GetName(), Detached(known));
                    }
                }
            }
        }
        if (field.source == kTransformed) {
            // The expression is read before its own field is added, so of the output fields it can
            // see just those that come earlier. That order also guarantees their values are
            // computed first in Fill.
            var.reset(translator.HandleOutputFieldExpression(child, fields.get()));
        } else {
            // A plain field: the expressions after it read its value from the overlay record.
            var = std::make_unique<DictVar>(field.name, field.text ? ScoreDictVar::STRING_VAR : ScoreDictVar::kNUMERIC_VAR);
        }
        // An output field may not reuse the name of a data, derived or segment field already in
        // scope, because an expression naming it could mean either.
        if (fields->GetVar(field.name) != nullptr) {
            RaiseMessage(VlmMessageId::kDuplicateVariable, field.name, std::string(Tags::XML_ELE_VAL_OUTPUT));
        }
        // Ownership passes to the dictionary only when it accepts the field; otherwise var still
        // holds it and frees it.
        if (fields->AddVar(field.name, var.get())) var.release();
        // The overlay's slot of the field, of its own kind.
        ScoreValue* initial = nullptr;
        // The kind chosen here lasts, since StoreForLater converts each value to it. A transformed
        // field follows the type of its expression even if its output is written as a number.
        if (field.text || (field.source == kTransformed && fields->GetVar(field.name)->GetVarType() != ScoreDictVar::kNUMERIC_VAR)) {
            initial = new StringValue(std::string());
        } else {
            initial = new NumericValue(NumericValue::gSysmisValue);
        }
        // Slots are added in field order, one for each field, so slot i belongs to fvFields[i].
        // StoreForLater uses the field position directly as the slot.
        overlay->Outputs().Add(field.name, initial);
    }
    // The members are set once the whole output element has been read, and the expressions are
    // looked up after that because they live in the new dictionary.
    fpFields = std::move(fields);
    fpOverlay = std::move(overlay);
    ResolveExpressions();
}

// Finds the entity each affinity field names, trying ids before positions. With ids "3" and "7",
// the value "3" takes index 0 by its id, while "2" matches no id and is read as the second
// position, index 1.
void OutputFieldSet::ResolveEntityValues(const std::vector<std::string>& entityIds) {
    for (Field& field : fvFields) {
        if (field.source != kEntityAffinity || field.value.empty()) continue;
        const auto named = std::find(entityIds.begin(), entityIds.end(), field.value);
        if (named != entityIds.end()) {
            field.entityIndex = static_cast<int>(named - entityIds.begin());
            continue;
        }
        char* end = nullptr;
        const long position = std::strtol(field.value.c_str(), &end, 10);
        // Positions count from 1, so 0 is refused, as are text with trailing characters and
        // positions beyond the number of entities. The test for values below 1 must come before
        // the cast to unsigned, where a negative number would look huge.
        if (end == field.value.c_str() || *end != '\0' || position < 1 ||
            static_cast<unsigned long>(position) > entityIds.size()) {
            RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, field.value, std::string(Tags::XML_ATT_VALUE),
                         std::string(kOutputFieldTag));
        }
        field.entityIndex = static_cast<int>(position - 1);
    }
}

// The index stored is the position in segmentIds, so the results given to Fill must be in that
// same order. Fields that name no segment are left alone.
void OutputFieldSet::ResolveSegments(const std::vector<std::string>& segmentIds) {
    for (Field& field : fvFields) {
        if (field.segment.empty()) continue;
        const auto named = std::find(segmentIds.begin(), segmentIds.end(), field.segment);
        if (named == segmentIds.end()) {
            RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, field.segment, std::string(kSegmentIdAttribute),
                         std::string(kOutputFieldTag));
        }
        field.segmentIndex = static_cast<int>(named - segmentIds.begin());
    }
}

bool OutputFieldSet::NamesSegments() const {
    return std::any_of(fvFields.begin(), fvFields.end(), [](const Field& f) { return !f.segment.empty(); });
}

// Returns a reference into fvFields, valid until the fields change. The static empty string gives
// the reference something lasting to refer to when no field names a segment.
const std::string& OutputFieldSet::FirstSegmentName() const {
    static const std::string kNone;
    for (const Field& field : fvFields) {
        if (!field.segment.empty()) return field.segment;
    }
    return kNone;
}

// Makes a new dictionary that the caller receives as a plain pointer, or null when there are no
// fields. A variable the dictionary refuses is deleted here.
ScoreDictionary* OutputFieldSet::MakeResultDictionary() const {
    if (fvFields.empty()) return nullptr;
    auto* dictionary = new BaseDictionary();
    for (const Field& field : fvFields) {
        auto* var = new ResultVar(field.name, field.text ? ScoreDictVar::STRING_VAR : ScoreDictVar::kNUMERIC_VAR);
        var->SetFeature(field.feature);
        if (!dictionary->AddVar(field.name, var)) delete var;
    }
    return dictionary;
}

// The pointer returned refers to one of the two shared work values, so it must be used before the
// next value is computed. Missing data gives a missing number, or an empty text for a display
// value.
const ScoreValue* OutputFieldSet::ResultValue(const Field& field, const ScoreResult& result) const {
    const double missing = NumericValue::gSysmisValue;
    const ScoreValue* prediction = result.GetPrediction();
    switch (field.feature) {
    case ScoreResultField::RF_PREDICTED_VALUE:
        if (prediction != nullptr && prediction->GetType() != ScoreValue::NUMERIC) {
            fWorkText.SetString(prediction->GetString());
            return &fWorkText;
        }
        fWorkNumber.SetDoubleValue(prediction != nullptr ? prediction->GetDouble() : missing);
        return &fWorkNumber;
    case ScoreResultField::RF_PREDICTED_DISPLAY_VALUE:
        fWorkText.SetString(prediction != nullptr ? prediction->GetString() : std::string());
        return &fWorkText;
    case ScoreResultField::RF_PROBABILITY: {
        const ScoreClsResult* classification = fClassification(&result);
        double p = missing;
        if (field.value.empty()) {
            // The probability of the predicted category: its pair when the result lists one
            // (a confidence may be another measure, such as a tree's Laplace estimate).
            if (classification != nullptr && prediction != nullptr) {
                // The confidence is a fallback for a result that lists no pair for the predicted
                // category. With a confidence of 0.7 and a listed probability of 0.75, the field
                // gets 0.75.
                p = result.GetConfidence();
                for (const ScoreClsResult::ValuePercent& pair : classification->GetAllValuePercent()) {
                    if (pair.first != nullptr && SameValue(*pair.first, *prediction)) {
                        p = pair.second;
                        break;
                    }
                }
            }
        } else if (classification != nullptr) {
            for (const ScoreClsResult::ValuePercent& pair : classification->GetAllValuePercent()) {
                if (pair.first != nullptr && SameCategory(*pair.first, field)) {
                    p = pair.second;
                    break;
                }
            }
        }
        fWorkNumber.SetDoubleValue(p);
        return &fWorkNumber;
    }
    // RF_STANDARD_ERROR and RF_STANDARD_DEVIATION both arrive here and read the same number. A
    // result that is not a regression gives a missing value.
    default: {
        const ScoreRegResult* regression = fRegression(&result);
        fWorkNumber.SetDoubleValue(regression != nullptr ? regression->GetStdDev() : missing);
        return &fWorkNumber;
    }
    }
}

const ScoreValue* OutputFieldSet::EntityValue(const Field& field, const Entities* entities) const {
    // Ranks count from 1 and the arrays from 0, so rank 2 reads entry 1. When just one entity is
    // given, held is false and the value is missing.
    const size_t at = static_cast<size_t>(field.rank - 1);
    const bool held = entities != nullptr && at < entities->count;
    if (field.source == kEntityAffinity && !field.value.empty()) {
        // The affinity to the fixed entity the field names, whatever its rank.
        const bool named = entities != nullptr && entities->fixedAffinities != nullptr && field.entityIndex >= 0 &&
                           static_cast<size_t>(field.entityIndex) < entities->fixedCount;
        fWorkNumber.SetDoubleValue(named ? entities->fixedAffinities[field.entityIndex] : NumericValue::gSysmisValue);
        return &fWorkNumber;
    }
    if (field.source == kEntityAffinity) {
        const double x = held && entities->affinities != nullptr ? entities->affinities[at] : NumericValue::gSysmisValue;
        fWorkNumber.SetDoubleValue(x);
        return &fWorkNumber;
    }
    // The id still belongs to the entities of this call and is not copied here; Fill turns it into
    // the field's own kind.
    const ScoreValue* id = held && entities->ids != nullptr ? entities->ids[at] : nullptr;
    return id;  // null: missing
}

const ScoreValue* OutputFieldSet::ResidualValue(size_t position, const ScoreCaseRecord* record,
                                                const ScoreResult& result) const {
    const Field& field = fvFields[position];
    // Missing is set first, so every early return below reports a missing residual without further
    // work.
    fWorkNumber.SetDoubleValue(NumericValue::gSysmisValue);
    if (record == nullptr || field.target.empty() || position >= fvTargetSlots.size()) return &fWorkNumber;
    TargetSlot& cached = fvTargetSlots[position];
    // The slot found by name is reused while the record's address and size stay the same, which
    // spares a name search on each record. A change in either repeats the search.
    if (cached.record != record || cached.size != record->Size()) {
        cached.record = record;
        cached.size = record->Size();
        cached.slot = record->GetIndex(field.target);
    }
    const ScoreValue* observed = cached.slot >= 0 ? record->Get(cached.slot) : nullptr;
    const ScoreValue* prediction = result.GetPrediction();
    if (observed == nullptr || prediction == nullptr) return &fWorkNumber;
    // An observed text is missing when empty, whereas other kinds are asked directly.
    const bool observedMissing = observed->GetType() == ScoreValue::STRING ? observed->GetString().empty()
                                                                            : observed->IsSystemMissingValue();
    if (observedMissing) return &fWorkNumber;
    const ScoreClsResult* classification = fClassification(&result);
    if (classification == nullptr) {
        // A regression: observed minus predicted, both numbers.
        if (observed->GetType() != ScoreValue::NUMERIC || prediction->GetType() != ScoreValue::NUMERIC ||
            prediction->IsSystemMissingValue()) {
            return &fWorkNumber;
        }
        fWorkNumber.SetDoubleValue(observed->GetDouble() - prediction->GetDouble());
        return &fWorkNumber;
    }
    // A classification: the indicator of the category (the field's "value", else the observed
    // one) being observed, minus that category's probability.
    bool known = false;
    double p = 0.0;
    double indicator = 1.0;
    // Say "yes" is observed, with probabilities yes 0.7 and no 0.3. Without a "value" the residual
    // is 1 - 0.7 = 0.3; with the value "no" it is 0 - 0.3 = -0.3.
    for (const ScoreClsResult::ValuePercent& pair : classification->GetAllValuePercent()) {
        if (pair.first == nullptr) continue;
        const bool isObserved = SameValue(*pair.first, *observed);
        if (field.value.empty() ? isObserved : SameCategory(*pair.first, field)) {
            p = pair.second;
            known = true;
            if (!field.value.empty()) indicator = isObserved ? 1.0 : 0.0;
            break;
        }
    }
    // An observed value that no category of the result equals has no residual.
    if (known && !field.value.empty()) {
        // The loop above stops at the field's category and may not have reached the observed one,
        // so the whole list is searched. If "maybe" was observed and is not listed, the residual
        // for "no" is missing instead of -0.3.
        const bool observedKnown = std::any_of(classification->GetAllValuePercent().begin(),
                                               classification->GetAllValuePercent().end(),
                                               [observed](const ScoreClsResult::ValuePercent& pair) {
                                                   return pair.first != nullptr && SameValue(*pair.first, *observed);
                                               });
        if (!observedKnown) known = false;
    }
    if (known) fWorkNumber.SetDoubleValue(indicator - p);
    return &fWorkNumber;
}

// Needs an overlay and a value that is not null. Fill meets both by testing fpOverlay and passing
// one of the work values.
void OutputFieldSet::StoreForLater(size_t position, const ScoreValue* value) const {
    // The slot keeps its kind: a value of the other kind is stored as its text or number.
    CaseRecord& outputs = fpOverlay->Outputs();
    const int slot = static_cast<int>(position);
    const ScoreValue* held = outputs.Get(slot);
    if (held != nullptr && held->GetType() == ScoreValue::STRING) {
        outputs.SetValue(slot, value->GetString());
    } else {
        outputs.SetValue(slot, value->GetDouble());
    }
}

void OutputFieldSet::WriteNumber(size_t position, double x, bool planned, ScoreResultField& target) const {
    // A held number of the usual class is written as SetResultValue writes it; anything else
    // goes through SetResultValue.
    ScoreValue* held = planned ? fvHeld[position] : nullptr;
    // The exact class is compared, so a derived class, which may treat writing differently, takes
    // the longer way. The held pointer is read only when planned is true, since an older one may
    // no longer belong to the target.
    if (held != nullptr && typeid(*held) == typeid(NumericValue)) {
        static_cast<NumericValue*>(held)->SetDoubleValue(x);
        return;
    }
    target.SetResultValue(fvFields[position].name, x);
}

// Works as WriteNumber does, for text fields.
void OutputFieldSet::WriteText(size_t position, const std::string& text, bool planned, ScoreResultField& target) const {
    ScoreValue* held = planned ? fvHeld[position] : nullptr;
    if (held != nullptr && typeid(*held) == typeid(StringValue)) {
        static_cast<StringValue*>(held)->SetString(text);
        return;
    }
    target.SetResultValue(fvFields[position].name, text);
}

// Computes the fields in order, since a transformed field may read those before it. Each value is
// brought to the field's kind, written to the target and then stored in the overlay. Entities may
// be null, and so may segments; fields that depend on them then come out missing.
void OutputFieldSet::Fill(const ScoreCaseRecord* record, const ScoreResult& result, const Entities* entities,
                          ScoreResultField& target, const ScoreResult* const* segments, size_t segmentCount) const {
    if (fpOverlay) fpOverlay->SetRecord(record);
    // The target's held values as found on an earlier record, while their layout is unchanged.
    ResultField* named = fNamedValues(&target);
    const bool planned = HeldValuesServe(named);
    for (size_t i = 0; i < fvFields.size(); ++i) {
        const Field& field = fvFields[i];
        const ScoreValue* value = nullptr;
        // A field of a named segment reads that segment's result, when it scored the record.
        const ScoreResult* source = &result;
        if (field.segmentIndex >= 0) {
            const size_t at = static_cast<size_t>(field.segmentIndex);
            // A null source means that the segment gave no result for this record, and the cases
            // below then leave the value missing.
            source = segments != nullptr && at < segmentCount ? segments[at] : nullptr;
        }
        switch (field.source) {
        case kFromResult:
            if (source == nullptr) break;
            // The entities' display value belongs to the whole model, so a field that reads a
            // segment's result uses the prediction of that segment.
            value = field.feature == ScoreResultField::RF_PREDICTED_DISPLAY_VALUE && entities != nullptr &&
                            entities->displayValue != nullptr && source == &result
                        ? entities->displayValue
                        : ResultValue(field, *source);
            break;
        case kEntityId:
        case kEntityAffinity: value = EntityValue(field, entities); break;
        case kResidual:
            if (source != nullptr) value = ResidualValue(i, record, *source);
            break;
        case kTransformed:
            // A field computed in a segment that did not score the record has no value.
            if (field.segmentIndex >= 0 && source == nullptr) break;
            if (fvExpressions[i] != nullptr && record != nullptr) {
                // The overlay already holds this record's values for the earlier output fields,
                // and passes other names on to the model's record.
                value = fvExpressions[i]->GetTransformedValue(fpOverlay.get(), nullptr, fpFields.get());
            }
            break;
        // An unanswered feature leaves value null, so the field is still written, as an empty text
        // or a missing number.
        default: break;
        }
        // Every field keeps its own kind from record to record (a held value refuses a change of
        // kind): a text field holds the value's text (the empty text for a missing value), a
        // numeric field its number (system-missing for none).
        if (field.text) {
            // A missing number would otherwise be written as its text, "Undefined"; here it
            // becomes the empty text. A string is taken as it stands.
            const bool none = value == nullptr || (value->GetType() != ScoreValue::STRING && value->IsSystemMissingValue());
            // ResultValue may already have placed the text in fWorkText, in which case copying it
            // onto itself is skipped.
            if (value != &fWorkText) fWorkText.SetString(none ? std::string() : value->GetString());
            value = &fWorkText;
            WriteText(i, fWorkText.GetString(), planned, target);
        } else {
            fWorkNumber.SetDoubleValue(value != nullptr ? value->GetDouble() : NumericValue::gSysmisValue);
            value = &fWorkNumber;
            WriteNumber(i, fWorkNumber.GetDouble(), planned, target);
        }
        // The converted value is stored, not the raw one, so later expressions read the same text
        // or number that was written to the target.
        if (fpOverlay) StoreForLater(i, value);
    }
    // Must follow the writes, because SetResultValue may add names and so change the layout.
    // Looking the values up earlier could keep pointers that the writes replace.
    RememberHeldValues(named);
}

// Writes each field as missing but in its own kind, so a later Fill into the same target finds
// texts and numbers where it expects them. The overlay is not touched.
void OutputFieldSet::FillMissing(ScoreResultField& target) const {
    ResultField* named = fNamedValues(&target);
    const bool planned = HeldValuesServe(named);
    for (size_t i = 0; i < fvFields.size(); ++i) {
        if (fvFields[i].text) {
            fWorkText.SetString(std::string());
            WriteText(i, fWorkText.GetString(), planned, target);
        } else {
            WriteNumber(i, NumericValue::gSysmisValue, planned, target);
        }
    }
    RememberHeldValues(named);
}

// Held values may be written directly when the target has the layout they were found under and
// there is one for each field. A layout of 0 means none have been found yet.
bool OutputFieldSet::HeldValuesServe(const ResultField* named) const {
    return named != nullptr && fHeldLayout != 0 && named->GetLayout() == fHeldLayout && fvHeld.size() == fvFields.size();
}

void OutputFieldSet::RememberHeldValues(ResultField* named) const {
    // An unchanged layout means the pointers still serve. On the first record the writes go by
    // name and the values are looked up here; from the second on, with the layout unchanged, each
    // write goes straight to its held value.
    if (named == nullptr || named->GetLayout() == fHeldLayout) return;
    // The first record into this target, or names added or values replaced since: find the
    // held values once for the records after it.
    fvHeld.resize(fvFields.size());
    // The pointers are borrowed from the target and kept by field position. An entry may be null,
    // and the writers then go through SetResultValue.
    for (size_t i = 0; i < fvFields.size(); ++i) fvHeld[i] = named->GetResultValue(fvFields[i].name);
    fHeldLayout = named->GetLayout();
}

} // namespace AkVelmoraScore_820
