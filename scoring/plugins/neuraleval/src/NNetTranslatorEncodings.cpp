// How field values become input units and output units become target categories: the
// translator's pass over the transformations, the neural inputs, the normalisations and the
// neural outputs.
#include "neuraleval/NNetTranslator.h"

#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoreVarStats.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/VarStats.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOM.hpp>

#include <algorithm>
#include <memory>

namespace AkVelmoraScore_820 {

namespace Tags = PMMLModelTags;
using XERCES_CPP_NAMESPACE::DOMNodeList;

namespace {

// The name of a neural input computed by an expression of its own: this prefix and its id.
constexpr char kComputedInputPrefix[] = "NeuralInput ";
// Message texts of a MapValues field that is not a two-category flag field.
constexpr char kValueText[] = "Value";
constexpr char kFlagText[] = "flag";

// The first label of the field whose category has the key (numbers by their category key);
// null when none has.
const ScoreValueLabel* FindLabel(const ScoreDictVar* field, const std::string& key) {
    // A field without a label set answers like one whose labels don't match: null. Callers
    // therefore test a single result and raise their own message.
    if (field->GetValueLabels() == nullptr) return nullptr;
    for (const ScoreValueLabel* label : field->GetValueLabels()->GetAllValueLabels()) {
        // Both sides are compared as category keys, so a caller first puts a document's text in
        // that form with CategoryText. Labels without a value are passed over, which is why a
        // label found here can have its value used without another null check.
        if (label->GetValue() != nullptr && CategoryKey(*label->GetValue()) == key) return label;
    }
    return nullptr;
}

} // namespace

// Handles a category text in one of two ways. A field that still has no declared categories takes
// the text as a new one, so its list grows as the document names them; a field that has a list
// must already contain the text, or the message names the value and the field.
void NNetTranslator::AddOrCheckCategory(ScoreDictVar* field, const std::string& value) const {
    if (field->IsEmptyCateValues()) {
        ScoreValue* category = CarefullyMakeVarValue(field, value);
        // The field keeps the value unless the label is empty (a value already present is
        // deleted by the field itself).
        if (!field->AddScoreValueLabel(category, value) && value.empty()) delete category;
        return;
    }
    if (!IsValidScoreValue(field, value)) RaiseMessage(VlmMessageId::kValueNotInValueList, value, field->GetName());
}

// Reads the transformation blocks in order, null entries skipped. Within a block the sources of
// the derived fields are read before the normalisations. derivedFields is emptied first, whereas
// targetValues is only added to, so entries the caller already has there stay.
void NNetTranslator::ParseTransformationDictionary(const std::vector<const DOMElement*>& elements,
                                                   ScoreDictionary* data, ScoreDictionary* derived,
                                                   TargetValueMap& targetValues, DerivedFieldMap& derivedFields,
                                                   bool& allUnit) {
    derivedFields.clear();
    bool normalised = false;
    allUnit = true;
    for (const DOMElement* element : elements) {
        if (element == nullptr) continue;
        ReadDerivedFieldSources(element, data, derived, targetValues, derivedFields);
        // Only a block holding a NormContinuous says whether the inputs are on [0, 1].
        if (GetElementsByTagName(element, Tags::XML_ELE_NORMCONTINUOUS)->getLength() == 0) continue;
        normalised = true;
        // The call stands to the left of && on purpose: it also stores the encoders, so it has to
        // run for each block that has a NormContinuous. With the operands swapped, one block that
        // is not on [0, 1] would stop the later ones from being read.
        allUnit = ParseNormalizationInfo(element, data, derived) && allUnit;
    }
    // Without a single NormContinuous in the blocks the answer is false, not the true the flag
    // started with: nothing was read that could prove the inputs are on [0, 1].
    allUnit = normalised && allUnit;
}

// Records what a later FieldRef needs to get from a derived field back to its source. An entry of
// derivedFields holds one pair, category text and source field: a NormDiscrete "isRed" on colour
// with value red gives isRed -> {red, colour}. For a NormContinuous both halves are the source
// name. ParseNeuralInput takes the pair apart again.
void NNetTranslator::ReadDerivedFieldSources(const DOMElement* element, ScoreDictionary* data,
                                             ScoreDictionary* derived, TargetValueMap& targetValues,
                                             DerivedFieldMap& derivedFields) {
    for (DOMElement* child = GetFirstChildElt(const_cast<DOMElement*>(element)); child != nullptr;
         child = GetNextSiblingElt(child)) {
        const std::string name = Text(child, Tags::XML_ATT_NAME);
        // A derived field may not repeat the name of a data field, since a reference by that name
        // could then mean either of the two.
        if (data != nullptr && data->GetVar(name) != nullptr) {
            RaiseMessage(VlmMessageId::kDuplicateVariable, name, Tags::XML_ELE_DATADICTIONARY);
        }
        // A derived field without an expression has nothing to read here.
        const DOMElement* expression = GetFirstChildElt(child);
        if (expression == nullptr) continue;
        const bool continuous = IsEqual(expression->getTagName(), Tags::XML_ELE_NORMCONTINUOUS);
        const bool discrete = IsEqual(expression->getTagName(), Tags::XML_ELE_NORMDISCRETE);
        // Other expressions leave no entry in derivedFields. ParseNeuralInput then finds none for
        // a FieldRef to such a field and reads the field as it is, which requires it to be
        // continuous.
        if (!continuous && !discrete) continue;
        const std::string source = RequiredText(expression, Tags::XML_ATT_FIELD);
        ScoreDictVar* sourceField = RequireField(data, derived, source);
        if (continuous) {
            derivedFields.emplace(name, std::map<std::string, std::string>{{source, source}});
            continue;
        }
        const std::string value = ToString(GetAttributePresent(expression, Tags::XML_ATT_VALUE));
        // Done before the role is looked at, so a category is added or checked even when the
        // source is neither a predictor nor the target. The label search for the target below also
        // relies on it, as it looks for the same value.
        AddOrCheckCategory(sourceField, value);
        const ScoreModel::VarRole role = fModel->GetVarRole(source);
        if (role == ScoreModel::kRolePredictor) {
            // emplace keeps the first entry, so a second derived field of the same name does not
            // replace the source recorded for the first.
            derivedFields.emplace(name, std::map<std::string, std::string>{{value, source}});
        } else if (role == ScoreModel::kRoleTarget && sourceField->GetMLevel() == ScoreDictVar::NOMINAL &&
                   fpTarget != nullptr && fpTarget->GetValueLabels() != nullptr) {
            // The translator decodes its outputs for one target field; a derived field built on
            // another field with the target role is refused here rather than mixed into
            // targetValues.
            if (fpTarget->GetName() != source) RaiseMessage(VlmMessageId::kMultipleTargets, fpTarget->GetName(), source);
            const ScoreValueLabel* label = FindLabel(fpTarget, CategoryText(fpTarget, value));
            if (label == nullptr) RaiseMessage(VlmMessageId::kValueNotInValueList, value, source);
            // The map stores the pointer held by the target's own label, not a new value.
            // ParseOutputCategs passes the same pointer on, so the target's labels have to outlive
            // both.
            targetValues.emplace(name, label->GetValue());
        }
    }
}

// Turns the derived fields of the neural inputs into the list of predictors and their encodings.
// predictorNames and inputCategs grow together, one entry per predictor in document order, so an
// index is valid for both. Several indicators of one categorical field are gathered into a group
// and become one predictor; the encoding of a group is written when it closes.
void NNetTranslator::ParseNeuralInput(const DOMElement* neuralInputs, ScoreDictionary* data, ScoreDictionary* derived,
                                      EncodingMap& encodingMap, StringCategories& stringCategories,
                                      const DerivedFieldMap& derivedFields, bool allUnit,
                                      std::vector<std::string>& predictorNames, std::vector<int>& inputCategs,
                                      std::map<std::string, double>& defaultValues,
                                      std::map<std::string, double>& replacementValues) {
    // The results are emptied before anything can raise, so a failed call leaves no entries of an
    // earlier one behind.
    encodingMap.clear();
    stringCategories.clear();
    predictorNames.clear();
    inputCategs.clear();
    defaultValues.clear();
    replacementValues.clear();

    // The length of a list of descendants is a walk of the subtree: each list's length is read
    // once, then its items in order, which the list finds from the last one it gave.
    DOMNodeList* inputs = GetElementsByTagName(neuralInputs, Tags::XML_ELE_NEURALINPUT);
    const XMLSize_t inputCount = inputs->getLength();
    if (inputCount == 0) {
        RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_NEURALINPUT, Tags::XML_ELE_NEURALINPUTS);
    }
    for (XMLSize_t i = 0; i < inputCount; ++i) {
        // A pass of its own, ahead of the derived fields: it gives the input ids their neuron
        // indexes in document order, and a missing id is reported before any predictor is
        // recorded.
        GetNeuronIndex(RequiredText(static_cast<const DOMElement*>(inputs->item(i)), Tags::XML_ATT_NEURALINPUTID));
    }
    // The count is the next free neuron index, not inputCount, so the inputs have to be numbered
    // before any other neuron of the network.
    fInputCount = fNextNeuronIndex;
    DOMNodeList* fields = GetElementsByTagName(neuralInputs, Tags::XML_ELE_DERIVEDFIELD);
    const XMLSize_t fieldCount = fields->getLength();
    if (fieldCount == 0) {
        RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_DERIVEDFIELD, Tags::XML_ELE_NEURALINPUTS);
    }

    // The categorical group being read: its predictor, category texts, size and expected size.
    struct Group {
        bool open = false;
        std::string name;
        std::vector<std::string> texts;
        // Indicators read so far. It grows in step with texts, whose order decides the input unit
        // of each category.
        int size = 0;
        // Indicators at which the group is full. A flag field needs 1 and a field with declared
        // categories as many as it has labels. The value -1 for an open-ended group is never
        // reached by size, so such a group stays open until another input or the end of the list
        // closes it.
        int expected = 0;
        size_t countAt = 0;     // its entry in inputCategs
        bool openEnded = false; // a field declared without categories: as many as are named
        bool byReference = false; // indicators of the transformations, named by FieldRef
    } group;
    std::string lastDiscreteField;
    // Marks that a NormDiscrete has been met, so the first one opens a group without its field
    // being compared with a name that was never set.
    bool discreteSeen = false;
    // Source of the latest FieldRef that went through derivedFields. Neighbouring references with
    // the same source belong to one predictor. Inputs read as they are and computed inputs clear
    // it, so a reference after them starts a new predictor even for the same source.
    std::string lastRefSource;
    std::vector<std::string> rawInputs; // fields read as they are, by FieldRef

    // A group ends where an input of another field or form begins. Indicators for fewer
    // categories than the field has are one input unit each; a category without one sets none.
    auto closeGroup = [&]() {
        // Closing twice does nothing, which lets the callers close a group without first asking
        // whether one is open.
        if (!group.open) return;
        group.open = false;
        // Asked at closing time because AddOrCheckCategory may have added categories to the field
        // since the group was opened.
        const int categories = RequireField(data, derived, group.name)->GetNumberOfCats();
        if (group.openEnded) {
            // The categories were named here; the field now counts them.
            group.expected = group.size;
            inputCategs[group.countAt] = categories;
        } else if (group.size < group.expected && !(group.size == 1 && categories == 2)) {
            // Two indicators for a field of four categories change its entry from 4 to 2, and
            // expected follows so that AddOneVariable accepts the group. The condition leaves out
            // one indicator of a two-category field: that one is a flag, its entry stays 2, and
            // AddOneVariable recognises it by the same numbers.
            inputCategs[group.countAt] = group.size;
            group.expected = group.size;
        }
        AddOneVariable(group.name, encodingMap, data, derived, group.texts, group.size, group.expected);
    };

    // An input of an expression of its own: computed for every record, its number feeds the
    // input unit unchanged.
    auto readComputed = [&](const DOMElement* derivedField) {
        // The id belongs to the NeuralInput around the derived field, hence the step to the
        // parent. An input with id 3 gets the name "NeuralInput 3", which must not already belong
        // to a field, because predictors are looked up by name.
        const auto* input = static_cast<const DOMElement*>(derivedField->getParentNode());
        const std::string name = kComputedInputPrefix + RequiredText(input, Tags::XML_ATT_NEURALINPUTID);
        if (FindField(data, derived, name) != nullptr) {
            RaiseMessage(VlmMessageId::kDuplicateVariable, name, Tags::XML_ELE_NEURALINPUTS);
        }
        // Held by a unique_ptr until the type check and closeGroup are past, since both can raise.
        // Ownership then goes to fComputedInputs; releasing earlier would leak the variable on a
        // failure.
        std::unique_ptr<TransformVar> computed(HandleUnnamedDerivedField(derivedField, name, data, derived));
        if (computed->GetVarType() != ScoreDictVar::kNUMERIC_VAR) {
            RaiseMessage(VlmMessageId::kRequiredAttributeValue, Tags::XML_VAL_DOUBLE, Tags::XML_ATT_DATATYPE,
                         Tags::XML_ELE_NEURALINPUT);
        }
        computed->SetMLevel(ScoreDictVar::CONTINUOUS);
        closeGroup();
        fComputedInputs.emplace(name, computed.release());
        predictorNames.push_back(name);
        inputCategs.push_back(1);
        // Listed with the fields read as they are, so the end of ParseNeuralInput gives it an
        // identity encoder under this name.
        rawInputs.push_back(name);
        lastRefSource.clear();
    };

    for (XMLSize_t i = 0; i < fieldCount; ++i) {
        const auto* derivedField = static_cast<const DOMElement*>(fields->item(i));
        const DOMElement* expression = GetFirstChildElt(const_cast<DOMElement*>(derivedField));
        if (expression == nullptr) RaiseMessage(VlmMessageId::kNoChildElement, Tags::XML_ELE_DERIVEDFIELD);
        const XMLCh* tag = expression->getTagName();
        // A group goes on only through inputs of its own form: indicators written in place through
        // NormDiscrete, indicators of the transformations through FieldRef. Any other tag ends it
        // before the input is read.
        if (group.open && !IsEqual(tag, group.byReference ? Tags::XML_ELE_FIELDREF : Tags::XML_ELE_NORMDISCRETE)) {
            closeGroup();
        }

        if (IsEqual(tag, Tags::XML_ELE_NORMCONTINUOUS)) {
            const std::string name = RequiredText(expression, Tags::XML_ATT_FIELD);
            RequireField(data, derived, name);
            // Only the name and its single input unit are noted here. The points of the curve are
            // read by ParseNormalizationInfo, which stores the encoder under the same field name.
            predictorNames.push_back(name);
            inputCategs.push_back(1);
        } else if (IsEqual(tag, Tags::XML_ELE_NORMDISCRETE)) {
            const std::string name = RequiredText(expression, Tags::XML_ATT_FIELD);
            ScoreDictVar* field = RequireField(data, derived, name);
            const std::string value = ToString(GetAttributePresent(expression, Tags::XML_ATT_VALUE));
            // Consecutive NormDiscrete inputs on one field belong together; a change of field
            // closes the old group and opens the next. For colour=red, colour=blue, size=S the
            // first two share a predictor and the third begins another.
            if (!discreteSeen || name != lastDiscreteField) {
                closeGroup();
                const bool openEnded = field->IsEmptyCateValues() &&
                                       (field->GetValueLabels() == nullptr || field->GetValueLabels()->Size() == 0);
                if (field->GetValueLabels() == nullptr && !openEnded) {
                    RaiseMessage(VlmMessageId::kRequiredValueList, name);
                }
                predictorNames.push_back(name);
                group = Group();
                group.open = true;
                group.name = name;
                // The index that the next push_back to inputCategs will fill. closeGroup corrects
                // the count through it, and an index stays valid when the vector grows, where a
                // pointer or reference might not.
                group.countAt = inputCategs.size();
                group.openEnded = openEnded;
                group.expected = field->IsFlagVariable() ? 1 : (openEnded ? -1 : field->GetValueLabels()->Size());
                inputCategs.push_back(field->GetNumberOfCats());
                if (field->GetVarType() == ScoreDictVar::STRING_VAR) {
                    // The map keeps a pointer to the field's own label set. For an open-ended
                    // field it can still be null at this point; it is filled in below once the
                    // first category has been added.
                    stringCategories.emplace(name, field->GetValueLabels());
                }
                lastDiscreteField = name;
                discreteSeen = true;
            }
            // Has to come before the label set is fetched and the group can close: for an
            // open-ended field this call creates the category that both of them count on.
            AddOrCheckCategory(field, value);
            if (group.openEnded && field->GetVarType() == ScoreDictVar::STRING_VAR) {
                // The field's value list exists once its first category is added.
                const ScoreValueLabelSet*& labels = stringCategories[name];
                if (labels == nullptr) labels = field->GetValueLabels();
            }
            group.texts.push_back(CategoryText(field, value));
            const std::string missingTo = Text(expression, Tags::XML_ATT_MISSREPVALUE);
            // The first replacement found for a field is kept. The map has one number per
            // predictor, not one per indicator, so values on later indicators of the same field do
            // not change it.
            if (!missingTo.empty()) replacementValues.emplace(name, VerifyDouble(missingTo));
            group.size += 1;
            // A full group is closed at once instead of waiting for the next input: with three
            // declared categories the third indicator completes it. Open-ended groups do not get
            // here, as their expected size is -1.
            if (group.open && group.size == group.expected) {
                group.expected = group.size;
                closeGroup();
            }
        } else if (IsEqual(tag, Tags::XML_ELE_MAPVALUES) && IsComputedMap(expression, data, derived)) {
            // A value map of any other field is an expression of the input's own.
            readComputed(derivedField);
        } else if (IsEqual(tag, Tags::XML_ELE_MAPVALUES)) {
            // Reached by maps over a two-category flag field, and also by maps that IsComputedMap
            // could not make sense of, such as one without a FieldColPair or with an unknown
            // field. The checks below give those their specific messages.
            const DOMElement* pair = GetFirstChildElt(const_cast<DOMElement*>(expression));
            if (pair == nullptr) RaiseMessage(VlmMessageId::kNoChildElement, Tags::XML_ELE_MAPVALUES);
            if (!IsEqual(pair->getTagName(), Tags::XML_ELE_FIELDCOLPAIR)) {
                RaiseMessage(VlmMessageId::kInvalidNodeExpect, ToString(pair->getTagName()), Tags::XML_ELE_FIELDCOLPAIR,
                             Tags::XML_ELE_MAPVALUES);
            }
            const std::string name = RequiredText(pair, Tags::XML_ATT_FIELD);
            predictorNames.push_back(name);
            ScoreDictVar* field = RequireField(data, derived, name);
            if (field->GetNumberOfCats() != 2) RaiseMessage(VlmMessageId::kRequireTwo, kValueText, name);
            inputCategs.push_back(2);
            if (field->GetValueLabels() == nullptr) RaiseMessage(VlmMessageId::kRequiredValueList, name);
            if (field->GetVarType() == ScoreDictVar::STRING_VAR) stringCategories.emplace(name, field->GetValueLabels());
            const std::string defaultText = Text(expression, Tags::XML_ATT_DEFAULTVALUE);
            if (!defaultText.empty()) defaultValues.emplace(name, VerifyDouble(defaultText));
            const std::string missingTo = Text(expression, Tags::XML_ATT_MISSREPVALUE);
            if (!missingTo.empty()) replacementValues.emplace(name, VerifyDouble(missingTo));

            // The cells of a row are the columns the pair and the map name.
            const std::string inColumn = RequiredText(pair, Tags::XML_ATT_FIELDCOLPAIR_COLUMN);
            const std::string outColumn = RequiredText(expression, Tags::XML_ATT_MAPVALUES_OUTCOLUMN);
            // The table must directly follow the pair. A map with a second FieldColPair, that is,
            // one with two input columns, therefore stops at the tag check.
            const DOMElement* table = GetNextSiblingElt(const_cast<DOMElement*>(pair));
            if (table == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_INLTABLE);
            if (!IsEqual(table->getTagName(), Tags::XML_ELE_INLTABLE)) {
                RaiseMessage(VlmMessageId::kInvalidNodeExpect, ToString(table->getTagName()), Tags::XML_ELE_INLTABLE,
                             Tags::XML_ELE_FIELDCOLPAIR);
            }
            DOMNodeList* rows = GetElementsByTagName(table, Tags::XML_ELE_ROW);
            const XMLSize_t rowCount = rows->getLength(); // a walk of the table: read once
            if (rowCount == 0) RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_ROW, Tags::XML_ELE_INLTABLE);
            std::vector<std::string> categories;
            std::vector<std::string> codes;
            for (XMLSize_t r = 0; r < rowCount; ++r) {
                // The order of the cells matters: the first child element of a row has to be the
                // input column and the one after it the output column. A row with the two swapped
                // is refused even though both names are present.
                DOMElement* in = GetFirstChildElt(rows->item(r));
                if (in == nullptr || !IsEqual(in->getTagName(), inColumn)) {
                    RaiseMessage(VlmMessageId::kMissingElementIn, inColumn, Tags::XML_ELE_ROW);
                }
                const std::string inText = ToString(in->getTextContent());
                // Values are checked here, not added as AddOrCheckCategory would do, so a map
                // cannot extend the categories of its field.
                if (!IsValidScoreValue(field, inText)) RaiseMessage(VlmMessageId::kValueNotInValueList, inText, name);
                categories.push_back(CategoryText(field, inText));
                DOMElement* out = GetNextSiblingElt(in);
                if (out == nullptr || !IsEqual(out->getTagName(), outColumn)) {
                    RaiseMessage(VlmMessageId::kMissingElementIn, outColumn, Tags::XML_ELE_ROW);
                }
                const std::string outText = ToString(out->getTextContent());
                if (outText.empty()) RaiseMessage(VlmMessageId::kNoChildElement, Tags::XML_ELE_OUT);
                codes.push_back(outText);
            }
            if (!field->IsFlagVariable()) {
                RaiseMessage(VlmMessageId::kRequireVariableAttribute, name, kFlagText, Tags::XML_ATT_VALUE);
            }
            // One row per category: a table with one row would leave a category without a code,
            // and a third would have no category to stand for.
            if (categories.size() != 2) RaiseMessage(VlmMessageId::kRequireTwo, kValueText, name);
            std::map<std::string, int> inner;
            // The codes must be whole numbers. Rows yes -> 1 and no -> 0 give the encoding {yes:
            // 1, no: 0}. Unlike the offsets AddOneVariable writes for a group, these numbers come
            // from the document.
            inner.emplace(categories[0], VerifyInt(codes[0]));
            inner.emplace(categories[1], VerifyInt(codes[1]));
            encodingMap.emplace(name, inner);
        } else if (!IsEqual(tag, Tags::XML_ELE_FIELDREF)) {
            // Any other expression of the input's own (Discretize, Apply, Constant).
            readComputed(derivedField);
        } else if (IsEqual(tag, Tags::XML_ELE_FIELDREF)) {
            const std::string name = RequiredText(expression, Tags::XML_ATT_FIELD);
            const auto entry = derivedFields.find(name);
            if (entry == derivedFields.end() || entry->second.empty()) {
                // A field read as it is: a continuous input field, or a continuous derived
                // field of the transformations; its value feeds its input unit unchanged.
                ScoreDictVar* field = FindField(data, derived, name);
                // With transformations present, an unknown name is reported as missing from them.
                // Without any, the lookup is left to RequireField, which the next statement calls.
                if (field == nullptr && !derivedFields.empty()) {
                    RaiseMessage(VlmMessageId::kMissingVariable, name, Tags::XML_ELE_TRANSFORMATION);
                }
                if (field == nullptr) field = RequireField(data, derived, name);
                if (field->GetMLevel() != ScoreDictVar::CONTINUOUS) {
                    RaiseMessage(VlmMessageId::kRequiredAttributeValue, Tags::XML_VAL_OT_CONTINUOUS,
                                 Tags::XML_ATT_DATAFIELD_OPTYPE, name);
                }
                // The field's value is itself the result of a transformation, so the model has to
                // be told that a predictor depends on derived fields.
                if (field->IsDerivedVariable()) fModel->SetNeedDerivedPredictor(true);
                // Another FieldRef does not trigger the tag check at the top of the loop when the
                // open group was built by reference. The group therefore has to be closed here,
                // before this input is recorded.
                closeGroup();
                predictorNames.push_back(name);
                inputCategs.push_back(1);
                rawInputs.push_back(name);
                lastRefSource.clear();
                continue;
            }
            // The pair written by ReadDerivedFieldSources: category text first, source field
            // second. The references stay valid because derivedFields is not changed in this
            // method.
            const std::string& text = entry->second.begin()->first;
            const std::string& source = entry->second.begin()->second;
            ScoreDictVar* sourceField = RequireField(data, derived, source);
            const bool nominal = sourceField->GetMLevel() == ScoreDictVar::NOMINAL;
            const int count = sourceField->GetNumberOfCats();
            // The predictor is the source field, not the derived field that was named. References
            // to isRed and then isBlue, both derived from colour, enter colour once and add two
            // texts to its group.
            if (source != lastRefSource) {
                closeGroup();
                predictorNames.push_back(source);
                inputCategs.push_back(count);
                if (nominal) {
                    if (sourceField->GetValueLabels() == nullptr) RaiseMessage(VlmMessageId::kRequiredValueList, source);
                    if (sourceField->GetVarType() == ScoreDictVar::STRING_VAR) {
                        stringCategories.emplace(source, sourceField->GetValueLabels());
                    }
                    closeGroup();
                    group = Group();
                    group.open = true;
                    group.byReference = true;
                    group.name = source;
                    group.expected = count;
                    // The count was pushed a few lines above, so its place is the last one. The
                    // NormDiscrete branch notes the place before pushing and therefore needs no
                    // subtraction.
                    group.countAt = inputCategs.size() - 1;
                }
                lastRefSource = source;
            }
            if (nominal) {
                group.texts.push_back(CategoryText(sourceField, text));
                group.size += 1;
                // Complete once there are as many texts as the source has categories. A shorter
                // run is closed by the next input or after the loop, where closeGroup lowers the
                // count to the indicators present.
                if (group.open && static_cast<int>(group.texts.size()) == count) closeGroup();
            }
        }
    }
    // The last group has no input after it that would close it. Without this call a trailing
    // open-ended or partly listed field would get no encoding.
    closeGroup();
    if (!allUnit) ParseNormalizationInfo(neuralInputs, data, derived);
    // A field read as it is has the identity for its normalisation; one that is normalised by
    // another input as well would need two normalisations under one name.
    for (const std::string& name : rawInputs) {
        if (fInEncoders.count(name) != 0) {
            RaiseMessage(VlmMessageId::kConflictingElements, Tags::XML_ELE_FIELDREF, Tags::XML_ELE_NORMCONTINUOUS);
        }
    }
    // Kept apart from the check above: a field named by two inputs appears twice in rawInputs, and
    // in a single loop its second entry would find the identity encoder just added and be reported
    // as a conflict.
    for (const std::string& name : rawInputs) {
        if (fInEncoders.count(name) == 0) fInEncoders.emplace(name, new LinearEncoder());
    }
}

// Decides whether a value map is evaluated for each record as an expression or read as the two
// codes of a flag field. A malformed map or an unknown field also gives false, which sends it to
// the branch of ParseNeuralInput that checks the parts one by one and raises the fitting message.
bool NNetTranslator::IsComputedMap(const DOMElement* mapValues, ScoreDictionary* data, ScoreDictionary* derived) const {
    const DOMElement* pair = GetFirstChildElt(const_cast<DOMElement*>(mapValues));
    if (pair == nullptr || !IsEqual(pair->getTagName(), Tags::XML_ELE_FIELDCOLPAIR)) return false;
    const ScoreDictVar* field = FindField(data, derived, Text(pair, Tags::XML_ATT_FIELD));
    return field != nullptr && !(field->GetNumberOfCats() == 2 && field->IsFlagVariable());
}

// Writes the encoding of one categorical predictor: category text to input unit, counted from 0
// within the predictor. The texts red, green, blue become {red: 0, green: 1, blue: 2}, so their
// order in the document is the order of the units. A repeated name keeps its first encoding.
void NNetTranslator::AddOneVariable(std::string name, EncodingMap& encodingMap, ScoreDictionary* data,
                                    ScoreDictionary* derived, const std::vector<std::string>& texts, int size,
                                    int expected) {
    std::map<std::string, int> inner;
    ScoreDictVar* field = RequireField(data, derived, name);
    // One indicator of a two-category field is the field's flag (its unit 1 for the category,
    // 0 for the other); one indicator of a larger field is an input unit of its own.
    const bool flag = size == 1 && field->GetNumberOfCats() == 2;
    // The number means different things in the two cases. For a flag it is the value the unit
    // takes, so the indicator yes of a yes/no field gives {yes: 1}. For a larger field it is the
    // unit's offset, so a lone indicator red of four colours gives {red: 0}.
    if (size == 1 && !texts.empty()) {
        inner.emplace(texts[0], flag ? 1 : 0);
    } else {
        // closeGroup has already lowered expected for a field with indicators for only some of its
        // categories, so such a group passes. The second test keeps the loop below inside texts,
        // and std::max keeps a negative size from turning into a huge unsigned number.
        if (size != expected || static_cast<size_t>(std::max(size, 0)) > texts.size()) {
            RaiseMessage(VlmMessageId::kCategoryCountMismatch, std::to_string(expected), name, std::to_string(size),
                         Tags::XML_ELE_NORMDISCRETE);
        }
        for (int i = 0; i < size; ++i) {
            const std::string& text = texts[static_cast<size_t>(i)];
            // A category named twice would leave an input unit that no category sets.
            if (!inner.emplace(text, i).second) {
                RaiseMessage(VlmMessageId::kDuplicateValue, Tags::XML_ATT_VALUE, text, Tags::XML_ELE_NORMDISCRETE);
            }
        }
    }
    encodingMap.emplace(name, inner);
    // IsFlagVariable is consulted elsewhere: a group opened later on this field expects one
    // indicator, and IsComputedMap treats a value map on it as a pair of flag codes.
    if (flag) field->SetFlagVariable(true);
}

// Builds an encoder from each NormContinuous under the element and files it by the role of its
// field: input encoder, output decoder, or a target norm kept until an output refers to it.
// Returns true when there is at least one and all run from 0 at the lowest raw value to 1 at the
// highest. The outputs flag says that the element holds the network's outputs.
bool NNetTranslator::ParseNormalizationInfo(const DOMElement* element, ScoreDictionary* data, ScoreDictionary* derived,
                                            bool outputs) {
    try {
        DOMNodeList* norms = GetElementsByTagName(element, Tags::XML_ELE_NORMCONTINUOUS);
        const XMLSize_t normCount = norms->getLength(); // a walk of the subtree: read once
        bool allUnit = normCount > 0;
        for (XMLSize_t i = 0; i < normCount; ++i) {
            auto* norm = static_cast<DOMElement*>(norms->item(i));
            if (GetDescendantsByTag(norm, Tags::XML_ELE_LINEARNORM).size() < 2) {
                RaiseMessage(VlmMessageId::kRequiredSeveral, Tags::XML_ELE_LINEARNORM, Tags::XML_ELE_NORMCONTINUOUS);
            }
            const std::string name = RequiredText(norm, Tags::XML_ATT_FIELD);
            ScoreDictVar* field = RequireField(data, derived, name);
            // The points by their raw values, as every reader of NormContinuous orders them.
            std::vector<std::pair<double, double>> points;
            for (DOMElement* point = GetFirstChildElt(norm); point != nullptr; point = GetNextSiblingElt(point)) {
                if (!IsEqual(point->getTagName(), Tags::XML_ELE_LINEARNORM)) continue;
                const double orig = VerifyDouble(RequiredText(point, Tags::XML_ATT_ORIG));
                const double normValue = VerifyDouble(RequiredText(point, Tags::XML_ATT_NORM));
                points.emplace_back(orig, normValue);
            }
            // Must precede the reading of front and back below, which take the first and last
            // points as the ends of the raw range.
            PMMLTranslator::OrderLinearNormPoints(points, name);
            std::vector<double> origs;
            std::vector<double> normValues;
            for (const auto& [orig, normValue] : points) {
                origs.push_back(orig);
                normValues.push_back(normValue);
            }
            // The earlier test counts LinearNorm descendants at any depth, while the loop takes
            // direct children only. The points really collected are therefore counted again before
            // the ends are read.
            if (origs.size() < 2) RaiseMessage(VlmMessageId::kInvalidValueRange, name);
            const double lowOrig = origs.front();
            const double highOrig = origs.back();
            const double lowNorm = normValues.front();
            const double highNorm = normValues.back();
            const std::string outlierText = Text(norm, Tags::XML_ATT_MININGFIELD_OUTLIERS);
            // Stays in force when the attribute is absent or holds a text other than the two
            // compared below.
            LinearEncoder::Outliers outliers = LinearEncoder::kAsIs;
            if (outlierText == Tags::XML_VAL_MININGFIELD_OUTLIERS_ASMISS) outliers = LinearEncoder::kAsMissingValues;
            if (outlierText == Tags::XML_VAL_MININGFIELD_OUTLIERS_ASEXTREME) outliers = LinearEncoder::kAsExtremeValues;
            const std::string missingTo = Text(norm, Tags::XML_ATT_MISSREPVALUE);
            // The 0.0 is only a filler. The encoders receive a separate flag saying whether a
            // replacement was given, which tells a missing attribute from an explicit 0.
            const double missingNorm = missingTo.empty() ? 0.0 : VerifyDouble(missingTo);
            // The ends of the curve become the field's range: points at 10 and 50 set minimum 10
            // and maximum 50. This happens for any role, and with several curves on one field the
            // last one read decides.
            if (ScoreVarStats* stats = field->GetVarStats()) {
                stats->SetMax(highOrig);
                stats->SetMin(lowOrig);
            } else {
                field->SetVarStats(new VarStats(lowOrig, highOrig, NumericValue::GetSysmisValue(), 1.0));
            }
            const ScoreModel::VarRole role = fModel->GetVarRole(name);
            if (role == ScoreModel::kRoleTarget && outputs) {
                // A further NormContinuous of the target within the outputs replaces the decoder,
                // so the old one is freed first.
                delete fOutEncoder;
                fOutEncoder = new LinearEncoder(origs, normValues, outliers, !missingTo.empty(), missingNorm);
            } else if (role == ScoreModel::kRoleTarget) {
                // Not the output's decoder unless a NeuralOutput names this derived field.
                const DOMNode* owner = norm->getParentNode();
                if (owner != nullptr && owner->getNodeType() == DOMNode::ELEMENT_NODE) {
                    const std::string owned = Text(static_cast<const DOMElement*>(owner), Tags::XML_ATT_NAME);
                    // A FieldRef finds the norm by the name of the derived field around it.
                    // Without a name nothing could refer to it, so it is not kept.
                    if (!owned.empty()) {
                        auto encoder = std::make_unique<LinearEncoder>(origs, normValues, outliers, !missingTo.empty(),
                                                                       missingNorm);
                        // A reference to the map's slot, null for a new name. An encoder already
                        // kept under that name is deleted before being replaced, and the
                        // unique_ptr holds the new one in case creating the slot throws.
                        LinearEncoder*& kept = fTargetNorms[owned];
                        delete kept;
                        kept = encoder.release();
                    }
                }
            } else if (role == ScoreModel::kRolePredictor && fInEncoders.count(name) == 0) {
                // The first normalisation read for a predictor stays; a later one on the same
                // field does not replace its encoder.
                fInEncoders.emplace(name, new LinearEncoder(origs, normValues, outliers, !missingTo.empty(), missingNorm));
            }
            // Compared exactly and at the two ends only. Points 10 -> 0 and 50 -> 1 count as unit;
            // 10 -> -1 and 50 -> 1 do not. One curve that fails makes the result false, but the
            // loop goes on because the remaining encoders are still needed.
            allUnit = allUnit && lowNorm == 0.0 && highNorm == 1.0;
        }
        return allUnit;
    } catch (const VlmException&) {
        // A failed read must not leave a decoder behind, and the pointer is set to null so that it
        // cannot be deleted a second time. Input encoders and target norms stored before the
        // failure remain. The exception then goes on to the caller.
        delete fOutEncoder;
        fOutEncoder = nullptr;
        throw;
    }
}

// Supplies the decoder when the outputs refer to a normalised target by name instead of holding
// the NormContinuous themselves. It depends on fTargetNorms, so the transformations have to be
// read first, and a decoder already taken from the outputs has precedence.
void NNetTranslator::ReadReferencedOutputNorm(const DOMElement* neuralOutputs) {
    if (fOutEncoder != nullptr || fTargetNorms.empty()) return;
    for (DOMElement* output = GetFirstChildElt(const_cast<DOMElement*>(neuralOutputs)); output != nullptr;
         output = GetNextSiblingElt(output)) {
        if (!IsEqual(output->getTagName(), Tags::XML_ELE_NEURALOUTPUT)) continue;
        const DOMElement* field = GetChildByTag(output, Tags::XML_ELE_DERIVEDFIELD);
        const DOMElement* expression = field != nullptr ? GetFirstChildElt(const_cast<DOMElement*>(field)) : nullptr;
        if (expression == nullptr || !IsEqual(expression->getTagName(), Tags::XML_ELE_FIELDREF)) continue;
        const auto norm = fTargetNorms.find(Text(expression, Tags::XML_ATT_FIELD));
        if (norm == fTargetNorms.end()) continue;
        // A copy, so that fOutEncoder and fTargetNorms each own their object and either can be
        // deleted alone. The first output that matches decides; the others are not looked at.
        fOutEncoder = new LinearEncoder(*norm->second);
        return;
    }
}

// Finds the target category of each output. Outputs that hold a NormDiscrete name field and
// category directly; otherwise each FieldRef is looked up in targetValues, filled by
// ReadDerivedFieldSources. Only the first form fills outputCates. The pointers in outputValues
// belong to the target's labels or come from targetValues, and are not owned here.
void NNetTranslator::ParseOutputCategs(const DOMElement* neuralOutputs, const ScoreDictVar* target,
                                       std::map<std::string, int>& outputCates,
                                       std::vector<const ScoreValue*>& outputValues, const TargetValueMap& targetValues) {
    // Each list's length is a walk of the outputs: read once, then the items in order.
    DOMNodeList* discretes = GetElementsByTagName(neuralOutputs, Tags::XML_ELE_NORMDISCRETE);
    const XMLSize_t discreteCount = discretes->getLength();
    if (discreteCount > 0) {
        if (target->GetValueLabels() == nullptr) RaiseMessage(VlmMessageId::kRequiredValueList, target->GetName());
        std::string firstField;
        for (XMLSize_t i = 0; i < discreteCount; ++i) {
            const auto* discrete = static_cast<const DOMElement*>(discretes->item(i));
            const std::string field = Text(discrete, Tags::XML_ATT_FIELD);
            if (i == 0) {
                // The first output must name the target itself and the later ones the same field,
                // so the whole list describes a single target.
                if (field != target->GetName()) RaiseMessage(VlmMessageId::kMultipleTargets, field, target->GetName());
                firstField = field;
            } else if (field != firstField) {
                RaiseMessage(VlmMessageId::kMultipleTargets, firstField, field);
            }
            const std::string value = ToString(GetAttributePresent(discrete, Tags::XML_ATT_VALUE));
            const std::string key = CategoryText(target, value);
            const ScoreValueLabel* label = FindLabel(target, key);
            if (label == nullptr) RaiseMessage(VlmMessageId::kValueNotInValueList, value, target->GetName());
            outputValues.push_back(label->GetValue());
            // The number is the category's place in outputValues. Outputs for low, mid, high give
            // {low: 0, mid: 1, high: 2}; OrderByOutputNeuron relies on this link when it moves the
            // values.
            outputCates.emplace(key, static_cast<int>(i));
        }
        // One category may go without an output. A target of three categories passes with three
        // outputs or two; with one output, missing is 2 and the message is raised, and with four
        // it is -1, which is refused as well.
        const int missing = target->GetNumberOfCats() - static_cast<int>(outputValues.size());
        if (missing != 0 && missing != 1) {
            RaiseMessage(VlmMessageId::kCategoryCountMismatch, std::to_string(target->GetNumberOfCats()),
                         target->GetName(), std::to_string(outputValues.size()), Tags::XML_ELE_NORMDISCRETE);
        }
        OrderByOutputNeuron(discretes, outputCates, outputValues);
        return;
    }
    DOMNodeList* refs = GetElementsByTagName(neuralOutputs, Tags::XML_ELE_FIELDREF);
    const XMLSize_t refCount = refs->getLength();
    for (XMLSize_t i = 0; i < refCount; ++i) {
        const std::string field = Text(static_cast<const DOMElement*>(refs->item(i)), Tags::XML_ATT_FIELD);
        const auto entry = targetValues.find(field);
        // A referenced field has an entry only if it is a NormDiscrete on the nominal target, so a
        // reference to any other derived field ends here.
        if (entry == targetValues.end()) RaiseMessage(VlmMessageId::kMissingVariable, field, Tags::XML_ELE_TRANSFORMATION);
        outputValues.push_back(entry->second);
    }
    OrderByOutputNeuron(refs, outputCates, outputValues);
}

// Moves the categories from document order to the order of the output layer's units. It does so
// completely or not at all: the early returns come before the first change, so outputCates and
// outputValues cannot end up in different orders.
void NNetTranslator::OrderByOutputNeuron(DOMNodeList* expressions, std::map<std::string, int>& outputCates,
                                         std::vector<const ScoreValue*>& outputValues) const {
    const XMLSize_t count = expressions->getLength(); // a walk of the outputs: read once
    // The layers must have been read by now, since the last one gives the unit order. Without
    // layers, or when the number of expressions differs from the number of values, the document
    // order stays.
    if (fLayers.empty() || count != outputValues.size()) return;
    const std::vector<int> positions = fLayers.back()->GetIndexes();
    // The output unit each category reads: the place of its NeuralOutput's outputNeuron among
    // the output layer's neurons.
    std::vector<int> units;
    for (XMLSize_t i = 0; i < count; ++i) {
        const DOMNode* node = expressions->item(i);
        // Climbs from the NormDiscrete or FieldRef to the NeuralOutput around it, because that
        // element carries the outputNeuron attribute.
        while (node != nullptr && !(node->getNodeType() == DOMNode::ELEMENT_NODE &&
                                    IsEqual(static_cast<const DOMElement*>(node)->getTagName(), Tags::XML_ELE_NEURALOUTPUT))) {
            node = node->getParentNode();
        }
        if (node == nullptr) return;
        // A perceptron's output naming no neuron of the network would read no unit's value.
        const std::string neuron = Text(static_cast<const DOMElement*>(node), Tags::XML_ATT_OUTPUTNEURON);
        const auto id = fNeuronIds.find(neuron);
        // An unknown neuron is an error for a perceptron. Other network types leave the categories
        // in document order through the return that follows.
        if (id == fNeuronIds.end() && fModel->GetAlgorithmType() == NNetworkModel::AlgoMLP)
            RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, neuron, Tags::XML_ATT_OUTPUTNEURON, Tags::XML_ELE_NEURALOUTPUT);
        if (id == fNeuronIds.end()) return;
        const auto at = std::find(positions.begin(), positions.end(), id->second);
        if (at == positions.end()) return;
        // A place within the layer, not a neuron index: with layer indexes 7, 8, 9 an output on
        // neuron 9 gets unit 2.
        units.push_back(static_cast<int>(at - positions.begin()));
    }
    // Only outputs that name the first units of the layer, each once, are reordered; other
    // documents keep the categories in the order they list them.
    std::vector<const ScoreValue*> byUnit(units.size(), nullptr);
    for (size_t i = 0; i < units.size(); ++i) {
        const size_t unit = static_cast<size_t>(units[i]);
        // With n outputs, n different units all below n must cover 0 to n-1, so passing this test
        // throughout leaves no null in byUnit. Units 0 and 2 for two outputs fail the range test,
        // and 1 and 1 fail the second test.
        if (unit >= byUnit.size() || byUnit[unit] != nullptr) return;
        byUnit[unit] = outputValues[i];
    }
    for (auto& entry : outputCates) {
        // Follows the move of the values: with units {1, 0}, the values {A, B} become {B, A} and
        // {A: 0, B: 1} becomes {A: 1, B: 0}. The old number is the index into units, so each entry
        // is translated exactly once.
        if (entry.second >= 0 && static_cast<size_t>(entry.second) < units.size()) entry.second = units[static_cast<size_t>(entry.second)];
    }
    outputValues = byUnit;
}

} // namespace AkVelmoraScore_820
