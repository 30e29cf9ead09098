// The model-level readers of the PMML translator base: a model's output fields ("ResultField")
// into a result dictionary, and its "Targets" onto the target fields of the data dictionary.
#include "pmmlcore/PMMLTranslator.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/ResultVar.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/ValueLabelSet.h"
#include "pmmlcore/ValueLbl.h"
#include "pmmlcore/ValueProbability.h"
#include "pmmlcore/ValueProbabilitySet.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include "pmmlcore/RaiseMessage.h"
#include "TranslatorReading.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <memory>
#include <string>
#include <vector>

// Turns the ResultField elements of a document or element into a new dictionary owned by the
// caller, and writes labels, priors and default values from Target elements onto fields that
// already exist in a given dictionary. The two paths share the optype mapping, the lazily created
// transcoder and the trace log, but differ on errors: the result path lets an exception travel to
// its caller, while the target path turns a VlmException into a false return. Each categorical or
// ordinal target gets its own reader object, which collects labels and priors first and then hands
// them to the field.
XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = PMMLModelTags;
using TranslatorReading::IsEmpty;

constexpr const char* kResultTraceName = "PMMLTranslator::ParseResultDictionary";
constexpr const char* kTargetsTraceName = "PMMLTranslator::HandleTargets";

// A flag field holds at most this many categories.
constexpr int kMaxFlagCategories = 2;

// Several texts may share one code, so the table maps from text to code only and cannot be used to
// get a text back from a code.
struct FeatureName {
    const char* text;
    ScoreResultField::ResultFeature code;
};

// The "feature" texts of an output field and their codes; "categorical" is a second name of
// the predicted display value. The empty text (no feature) is handled before the table.
const FeatureName kFeatureNames[] = {
    {Tags::XML_ATT_VAL_MINING_PREDICTEDVALUE, ScoreResultField::RF_PREDICTED_VALUE},
    {Tags::XML_ATT_VAL_MINING_PREDICTEDDispVALUE, ScoreResultField::RF_PREDICTED_DISPLAY_VALUE},
    {Tags::XML_VAL_OT_CATEGORICAL, ScoreResultField::RF_PREDICTED_DISPLAY_VALUE},
    {Tags::XML_ATT_VAL_MINING_PROBABILITY, ScoreResultField::RF_PROBABILITY},
    {Tags::XML_ATT_VAL_MINING_RESIDUAL, ScoreResultField::RF_RESIDUAL},
    {Tags::XML_ATT_VAL_MINING_STANDARDERROR, ScoreResultField::RF_STANDARD_ERROR},
    {Tags::XML_ATT_VAL_MINING_CLUSTERID, ScoreResultField::RF_CLUSTER_ID},
    {Tags::XML_ATT_VAL_MINING_CLUSTERAFFINITY, ScoreResultField::RF_CLUSTER_AFFINITY},
    {Tags::XML_ATT_VAL_MINING_ENTITYID, ScoreResultField::RF_ENTITY_ID},
    {Tags::XML_ATT_VAL_MINING_ENTITYIDAFFINITY, ScoreResultField::RF_ENTITY_AFFINITY},
    {Tags::XML_ATT_VAL_MINING_WARNING, ScoreResultField::RF_WARNING},
    {Tags::XML_ATT_VAL_MINING_RULEVALUE, ScoreResultField::RF_RULE_VALUE},
    {Tags::XML_ATT_VAL_MINING_STANDARDDEVIATION, ScoreResultField::RF_STANDARD_DEVIATION},
};

// The measure level an optype text names; false for any other text.
bool LevelOfOptype(const XMLCh* optype, ScoreDictVar::MeasureLevel& level) {
    if (BaseTranslator::IsEqual(optype, Tags::XML_VAL_OT_CONTINUOUS)) {
        level = ScoreDictVar::CONTINUOUS;
    } else if (BaseTranslator::IsEqual(optype, Tags::XML_VAL_OT_CATEGORICAL)) {
        // "categorical" in the document is NOMINAL in the dictionary; ToString(level) makes the
        // reverse step, so the two functions must be changed together.
        level = ScoreDictVar::NOMINAL;
    } else if (BaseTranslator::IsEqual(optype, Tags::XML_VAL_OT_ORDINAL)) {
        level = ScoreDictVar::ORDINAL;
    } else {
        // The level argument is left untouched here, so a caller must test the return value before
        // using it.
        return false;
    }
    return true;
}

// Reads one ResultField into a new output field owned by the caller.
std::unique_ptr<ResultVar> ReadResultField(const PMMLTranslator& translator, const DOMElement* element) {
    const XMLCh* xName = BaseTranslator::GetAttributePresent(element, Tags::XML_ATT_NAME);
    if (BaseTranslator::IsBlank(xName)) RaiseMessage(VlmMessageId::kNullAttribute, Tags::XML_ATT_NAME, Tags::XML_ELE_VAL_RESULTFIELD);
    const std::string name = translator.ToString(xName);
    // The field starts as numeric, and only the string data type below changes that; a missing or
    // different data type leaves it numeric.
    auto field = std::make_unique<ResultVar>(name, ScoreDictVar::kNUMERIC_VAR);

    const XMLCh* displayName = BaseTranslator::GetAttribute(element, Tags::XML_ATT_DATAFIELD_DISPLAYNAME);
    // Without a display name the field's own name becomes its label, so a label is set in either
    // case.
    field->SetLabel(IsEmpty(displayName) ? name : translator.ToString(displayName));

    const XMLCh* optype = BaseTranslator::GetAttribute(element, Tags::XML_ATT_VAL_MINING_OPTYPE);
    // Without an optype the measure level stays as the ResultVar constructor left it.
    if (!IsEmpty(optype)) {
        ScoreDictVar::MeasureLevel level = ScoreDictVar::CONTINUOUS;
        if (!LevelOfOptype(optype, level)) {
            RaiseMessage(VlmMessageId::kInvalidAttributeValue, translator.ToString(optype),
                         Tags::XML_ATT_VAL_MINING_OPTYPE);
        }
        // Reached only with a level that LevelOfOptype has filled in, because RaiseMessage ends
        // the reading for an unknown text.
        field->SetMLevel(level);
    }

    if (BaseTranslator::IsEqual(BaseTranslator::GetAttribute(element, Tags::XML_ATT_DATATYPE), Tags::XML_VAL_STRING)) {
        field->SetVarType(ScoreDictVar::STRING_VAR);
    }

    const XMLCh* feature = BaseTranslator::GetAttributePresent(element, Tags::XML_ATT_VAL_MINING_FEATURE);
    if (!IsEmpty(feature)) {
        // A feature text that matches no table entry is an error, while an empty one is accepted
        // and leaves the field's feature as constructed.
        bool known = false;
        for (const FeatureName& entry : kFeatureNames) {
            if (BaseTranslator::IsEqual(feature, entry.text)) {
                field->SetFeature(entry.code);
                known = true;
                break;
            }
        }
        if (!known) {
            RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, translator.ToString(feature),
                         Tags::XML_ATT_VAL_MINING_FEATURE, Tags::XML_ELE_VAL_RESULTFIELD);
        }
    }

    const XMLCh* value = BaseTranslator::GetAttribute(element, Tags::XML_ATT_VALUE);
    if (!IsEmpty(value)) field->SetDefValue(new StringValue(translator.ToString(value)));
    return field;
}

// Reads the TargetValues of one categorical or ordinal target onto its field.
class CategoricalTargetReader {
public:
    // The label set is looked up once, here, and that choice holds for the whole reading: exactly
    // one of fpOwnLabels and fpNewLabels is set when the constructor ends.
    CategoricalTargetReader(const PMMLTranslator& translator, ScoreDictVar* field)
        : fTranslator(translator), fpField(field), fpOwnLabels(field->GetValueLabels()),
          fpPriors(std::make_unique<ValueProbabilitySet>()) {
        // The field's own label set is extended in place; without one a set is made here.
        if (fpOwnLabels == nullptr) fpNewLabels = std::make_unique<ValueLabelSet>();
        // Marks the border between the labels the field came with and those appended later; it has
        // to be taken before the first TargetValue is read.
        fLabelsBefore = fpOwnLabels != nullptr ? fpOwnLabels->Size() : 0;
    }

    // Collects from the TargetValue children first, then attaches the labels, checks them, and
    // attaches the priors last. A reader serves one call only, since the new label set and the
    // priors are given away here.
    void Read(const DOMElement* target) {
        // Counts TargetValue children, not new labels. A target whose values all have labels
        // already is therefore still checked, while one without TargetValue children leaves the
        // field's labels alone.
        int read = 0;
        for (DOMElement* child = BaseTranslator::GetFirstChildElt(const_cast<DOMElement*>(target)); child != nullptr;
             child = BaseTranslator::GetNextSiblingElt(child)) {
            if (!BaseTranslator::IsEqual(child->getTagName(), Tags::XML_ELE_TARGETVALUE)) continue;
            ReadTargetValue(child);
            ++read;
        }
        if (read > 0) {
            // From here on the labels stay on the field even when a check below fails.
            ScoreValueLabelSet* labels = Labels();
            fpField->SetValueLabels(labels);
            // The field now holds the set made here, so the reader must let go of it or it would
            // be deleted twice. With the field's own set fpNewLabels is null and this does
            // nothing.
            fpNewLabels.release();
            CheckLabels(*labels);
        }
        // Runs after the label checks, so a failed check leaves the field's probabilities as they
        // were. An empty set is not attached either and is deleted with the reader.
        if (fpPriors->Size() > 0) fpField->SetValueProbabilities(fpPriors.release());
    }

private:
    // The set to extend. It is valid only until Read releases fpNewLabels, which is why Read keeps
    // the pointer in a local variable.
    ScoreValueLabelSet* Labels() const { return fpOwnLabels != nullptr ? fpOwnLabels : fpNewLabels.get(); }

    // Makes the value in the storage of the target field, adds a label if the field has none for
    // it, and records the prior probability if one is given.
    void ReadTargetValue(const DOMElement* element) {
        const XMLCh* text = BaseTranslator::GetAttributePresent(element, Tags::XML_ATT_VALUE);
        const ScoreDictVar::VariableType storage = fpField->GetVarType();
        if (IsEmpty(text)) {
            // Whether an empty value is allowed depends on the storage: a string field decides
            // through its empty-string setting, a numeric field refuses, and any other storage
            // accepts it.
            const bool allowed = storage == ScoreDictVar::STRING_VAR ? fpField->GetEmptyStringOK()
                                                                      : storage != ScoreDictVar::kNUMERIC_VAR;
            if (!allowed) RaiseMessage(VlmMessageId::kNullAttribute, Tags::XML_ATT_VALUE, Tags::XML_ELE_VALUE);
        }
        std::unique_ptr<ScoreValue> value(fTranslator.CarefullyMakeVarValue(fpField, text));
        const XMLCh* display = BaseTranslator::GetAttribute(element, Tags::XML_ATT_VALUE_DISPLAYVALUE);
        // The document's text is kept next to the made value because ValueText shows it in the
        // duplicate message.
        const std::string valueText = fTranslator.ToString(text);
        const std::string labelText = IsEmpty(display) ? valueText : fTranslator.ToString(display);

        // An existing label keeps its text; a value read twice is left to the duplicate check.
        const ScoreValue* made = value.get();
        if (fpOwnLabels == nullptr || !fpOwnLabels->Contains(made)) {
            auto label = std::make_unique<ValueLbl>(value.release(), labelText);
            // Ownership moves to the set only when Add accepts the label. The text is recorded in
            // the same case only, which keeps fvAddedTexts in step with the appended labels.
            if (Labels()->Add(label.get())) {
                label.release();
                fvAddedTexts.push_back(valueText);
            }
        }

        const XMLCh* probability = BaseTranslator::GetAttribute(element, Tags::XML_ATT_PRIORPROBABILITY);
        // The prior is optional for each TargetValue, so the priors may cover only some of the
        // labels.
        if (!IsEmpty(probability)) {
            const double p = BaseTranslator::VerifyDouble(probability);
            auto pair = std::make_unique<ValueProbability>(made->Clone(), p);
            if (fpPriors->Add(pair.get())) pair.release();
        }
    }

    // The value of label i as the message shows it: the document's text for a label read
    // here, the value's own text for one the field had before.
    std::string ValueText(size_t i, const ScoreValue* value) const {
        // With 3 labels before and 2 added, label 4 gives fvAddedTexts[1], while label 1 lies
        // below the border and shows its own value text.
        const size_t before = static_cast<size_t>(fLabelsBefore);
        return i >= before && i - before < fvAddedTexts.size() ? fvAddedTexts[i - before] : value->GetString();
    }

    // Checks the whole set, including labels the field had before this target, and raises at the
    // first violation. Read has already attached the set, so the field questioned here has its new
    // labels.
    void CheckLabels(const ScoreValueLabelSet& labelSet) const {
        if (fpField->IsFlagVariable() && fpField->GetNumberOfCats() > kMaxFlagCategories) {
            RaiseMessage(VlmMessageId::kFlagCategories, Tags::XML_VAL_OT_CATEGORICAL, Tags::XML_VAL_FLAG);
        }
        const std::vector<ScoreValueLabel*>& labels = labelSet.GetAllValueLabels();
        const bool isString = fpField->GetVarType() == ScoreDictVar::STRING_VAR;
        const bool noSpaceTrim = fpField->GetNoSpaceTrim();
        const bool emptyStringOk = fpField->GetEmptyStringOK();
        for (size_t i = 0; i < labels.size(); ++i) {
            const ScoreValue* value = labels[i]->GetValue();
            // A value that the field treats as missing cannot be a category as well.
            if (fpField->IsMissingValue(value)) {
                RaiseMessage(VlmMessageId::kMissingCategory, labels[i]->GetLabel(), fpField->GetName());
            }
            // Equality is symmetric, so the pairs before i were tested already.
            for (size_t j = i + 1; j < labels.size(); ++j) {
                // Strings are compared under the field's own trimming and empty-string settings,
                // so whether two texts count as duplicates depends on the field. Other storages
                // use the comparison of the labels.
                const bool equal = isString ? value->Equal(labels[j]->GetValue(), noSpaceTrim, emptyStringOk)
                                            : *labels[i] == *labels[j];
                if (equal) {
                    RaiseMessage(VlmMessageId::kDuplicateValue, Tags::XML_ATT_VALUE, ValueText(i, value),
                                 Tags::XML_ELE_DATADICTIONARY);
                }
            }
        }
    }

    const PMMLTranslator& fTranslator;
    // Not owned; the field belongs to the dictionary and must outlive the reader.
    ScoreDictVar* fpField;
    // Owned by the field, and null when it had no labels.
    ScoreValueLabelSet* fpOwnLabels;
    std::unique_ptr<ValueLabelSet> fpNewLabels;
    std::unique_ptr<ValueProbabilitySet> fpPriors;
    int fLabelsBefore = 0;
    // The document texts of the labels appended here, in order.
    std::vector<std::string> fvAddedTexts;
};

} // namespace

std::string PMMLTranslator::ToString(ScoreDictVar::MeasureLevel level) {
    switch (level) {
    case ScoreDictVar::CONTINUOUS:
        return Tags::XML_VAL_OT_CONTINUOUS;
    case ScoreDictVar::ORDINAL:
        return Tags::XML_VAL_OT_ORDINAL;
    case ScoreDictVar::NOMINAL:
        return Tags::XML_VAL_OT_CATEGORICAL;
    }
    // Reached only by a level outside the three enumerators, which gives an empty text instead of
    // an error.
    return std::string();
}

// Returns a dictionary that the caller must delete, or null when the node is null, is neither a
// document nor an element, or holds no ResultField. An invalid ResultField raises, and the partly
// filled dictionary is then freed.
ScoreDictionary* PMMLTranslator::ParseResultDictionary(const DOMNode* node) {
    ScoringLog* log = ScoringLog::GetInstance();
    log->TraceText(1, "Enter:%s", kResultTraceName);
    DOMNodeList* fields = nullptr;
    if (node != nullptr && node->getNodeType() == DOMNode::DOCUMENT_NODE) {
        fields = GetElementsByTagName(static_cast<const DOMDocument*>(node), Tags::XML_ELE_VAL_RESULTFIELD);
    } else if (node != nullptr && node->getNodeType() == DOMNode::ELEMENT_NODE) {
        fields = GetElementsByTagName(static_cast<const DOMElement*>(node), Tags::XML_ELE_VAL_RESULTFIELD);
    }
    if (fields == nullptr || fields->getLength() == 0) {
        log->TraceText(1, "Exit:%s", kResultTraceName);
        return nullptr;
    }
    // ReadResultField converts text through the translator, so the transcoder has to exist before
    // the loop starts.
    if (GetTranscoder() == nullptr) CreateTranscoder(fEncoding);
    auto dictionary = std::make_unique<BaseDictionary>();
    const XMLSize_t count = fields->getLength();
    for (XMLSize_t i = 0; i < count; ++i) {
        std::unique_ptr<ResultVar> field = ReadResultField(*this, static_cast<const DOMElement*>(fields->item(i)));
        const std::string name = field->GetName();
        if (dictionary->AddVar(name, field.get())) {
            // The dictionary has taken the field, so the local owner must give it up.
            field.release();
        } else {
            // A name already taken keeps its first field; this one is dropped here.
            log->TraceText(2, "Output field '%s' declared again; the first declaration is kept", name.c_str());
        }
    }
    log->TraceText(1, "Exit:%s", kResultTraceName);
    return dictionary.release();
}

// Returns true when all targets were read or there are none, and false when a VlmException stopped
// the reading. Nothing is rolled back: targets handled before the failing one keep their changes.
bool PMMLTranslator::HandleTargets(const DOMElement* targets, ScoreDictionary* dictionary) {
    ScoringLog* log = ScoringLog::GetInstance();
    log->TraceText(1, "Enter:%s", kTargetsTraceName);
    if (targets == nullptr) {
        log->TraceText(1, "Exit:%s", kTargetsTraceName);
        return true;
    }
    try {
        if (GetTranscoder() == nullptr) CreateTranscoder(fEncoding);
        for (DOMElement* target = GetFirstChildElt(const_cast<DOMElement*>(targets)); target != nullptr;
             target = GetNextSiblingElt(target)) {
            if (!IsEqual(target->getTagName(), Tags::XML_ELE_TARGET)) continue;
            const XMLCh* xName = GetAttributePresent(target, Tags::XML_ATT_FIELD);
            if (IsBlank(xName)) RaiseMessage(VlmMessageId::kNullAttribute, Tags::XML_ATT_FIELD, Tags::XML_ELE_TARGET);
            const std::string name = ToString(xName);
            // A null dictionary is treated like one without the field, so the first Target then
            // raises and the method returns false.
            ScoreDictVar* field = dictionary != nullptr ? dictionary->GetVar(name) : nullptr;
            if (field == nullptr) RaiseMessage(VlmMessageId::kMissingVariable, name, Tags::XML_ELE_DATADICTIONARY);

            // The optype is optional: without it the target field's own level applies.
            const XMLCh* optype = GetAttribute(target, Tags::XML_ATT_VAL_MINING_OPTYPE);
            if (!IsEmpty(optype)) {
                ScoreDictVar::MeasureLevel level = ScoreDictVar::CONTINUOUS;
                if (!LevelOfOptype(optype, level)) {
                    RaiseMessage(VlmMessageId::kInvalidAttributeValue, ToString(optype), Tags::XML_ATT_VAL_MINING_OPTYPE);
                }
                // The optype can only confirm the field's level, never change it: "continuous" on
                // an ORDINAL field raises, and "ordinal" passes.
                if (level != field->GetMLevel()) {
                    RaiseMessage(VlmMessageId::kConflictingAttributesIn, ToString(optype),
                                 Tags::XML_ATT_VAL_MINING_OPTYPE, Tags::XML_ELE_DATADICTIONARY,
                                 ToString(field->GetMLevel()), Tags::XML_ATT_VAL_MINING_OPTYPE, Tags::XML_ELE_TARGET);
                }
            }

            switch (field->GetMLevel()) {
            case ScoreDictVar::CONTINUOUS: {
                // Only the first TargetValue carries a continuous target's default value.
                DOMElement* first = GetChildByTag(target, Tags::XML_ELE_TARGETVALUE);
                // Without a TargetValue or a default in it, the field keeps the default value it
                // had.
                const XMLCh* defaultValue = first != nullptr ? GetAttribute(first, Tags::XML_ATT_DEFAULTVALUE) : nullptr;
                if (!IsEmpty(defaultValue)) field->SetDefValue(new NumericValue(VerifyDouble(defaultValue)));
                break;
            }
            case ScoreDictVar::ORDINAL:
            case ScoreDictVar::NOMINAL:
                CategoricalTargetReader(*this, field).Read(target);
                break;
            default:
                RaiseMessage(VlmMessageId::kInvalidAttributeValue, std::string(), Tags::XML_ATT_VAL_MINING_OPTYPE);
            }
        }
    } catch (const VlmException& error) {
        // The caller only learns that the targets were not all read; the text goes to the trace.
        if (log->GetLevel() > 0) error.GetErrorMessage();
        log->TraceText(1, "Exit:%s", kTargetsTraceName);
        return false;
    }
    log->TraceText(1, "Exit:%s", kTargetsTraceName);
    return true;
}

} // namespace AkVelmoraScore_820
