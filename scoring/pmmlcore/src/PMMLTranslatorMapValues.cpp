// The MapValues reader of the PMML translator base: the input field named by the one
// FieldColumnPair, the (input, output) pairs of the rows of the InlineTable in document order,
// the recode attributes and the vendor extensions at MapValues level and at the head of the
// InlineTable.
#include "pmmlcore/PMMLTranslator.h"

#include "pmmlcore/FieldPrecision.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/VlmMessageIds.h"

#include "pmmlcore/RaiseMessage.h"
#include "TranslatorReading.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/XMLString.hpp>

#include <memory>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = PMMLModelTags;
using TranslatorReading::IsEmpty;

// Reads one MapValues element into its derived field; lives as long as the element is read.
class MapValuesReader {
public:
    MapValuesReader(PMMLTranslator& translator, const DOMElement* element, TransformVar& field,
                    ScoreDictionary* dataDict, ScoreDictionary* derivedDict)
        : fTranslator(translator), fpElement(element), fField(field), fpDataDict(dataDict),
          fpDerivedDict(derivedDict) {}

    std::string Read() {
        TranslatorReading::ReadMissingReplacement(fTranslator, fpElement, fField);
        TranslatorReading::ReadDefaultValue(fTranslator, fpElement, fField);
        fpOutputColumn = BaseTranslator::GetAttributeForced(fpElement, Tags::XML_ATT_MAPVALUES_OUTCOLUMN);

        const std::vector<DOMElement*> pairs = BaseTranslator::GetDescendantsByTag(fpElement, Tags::XML_ELE_FIELDCOLPAIR);
        if (pairs.size() != 1) {
            RaiseMessage(VlmMessageId::kMoreThanOne, Tags::XML_ELE_FIELDCOLPAIR, Tags::XML_ELE_DERIVEDFIELD);
        }
        const DOMElement* pair = pairs.front();
        const std::string inputName =
            fTranslator.ToString(BaseTranslator::GetAttributeForced(pair, Tags::XML_ATT_FIELD));
        fpInputField = TranslatorReading::FindFieldForced(fpDataDict, fpDerivedDict, inputName);
        fpInputColumn = BaseTranslator::GetAttributeForced(pair, Tags::XML_ATT_FIELDCOLPAIR_COLUMN);

        ReadChildren();
        return inputName;
    }

private:
    void ReadChildren() {
        bool pairSeen = false;
        bool tableSeen = false;
        for (DOMElement* child = BaseTranslator::GetFirstChildElt(const_cast<DOMElement*>(fpElement));
             child != nullptr; child = BaseTranslator::GetNextSiblingElt(child)) {
            const XMLCh* tag = child->getTagName();
            if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_FIELDCOLPAIR)) {
                if (pairSeen) {
                    RaiseMessage(VlmMessageId::kMoreThanOne, Tags::XML_ELE_FIELDCOLPAIR, Tags::XML_ELE_DERIVEDFIELD);
                }
                pairSeen = true;
            } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_INLTABLE)) {
                if (!pairSeen) {
                    RaiseMessage(VlmMessageId::kMissingDefinitionIn, Tags::XML_ELE_FIELDCOLPAIR,
                                 Tags::XML_ELE_INLTABLE);
                }
                if (tableSeen) {
                    RaiseMessage(VlmMessageId::kMoreThanOne, Tags::XML_ELE_INLTABLE, Tags::XML_ELE_DERIVEDFIELD);
                }
                tableSeen = true;
                ReadInlineTable(child);
            } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_EXTENSION)) {
                ReadExtension(child);
            } else if (!BaseTranslator::IsEqual(tag, Tags::XML_ELE_TABLELOCATOR)) {
                RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, fTranslator.ToString(tag), Tags::XML_ATT_NAME,
                             Tags::XML_ELE_MAPVALUES);
            }
        }
    }

    // "recodeTargetSysmis" adds a pair whose output is S; any other extension is field-wide.
    void ReadExtension(const DOMElement* extension) {
        if (IsTargetSysmis(extension)) {
            ReadTargetSysmis(extension);
        } else {
            fTranslator.HandleVORNExtensions(extension, &fField);
        }
    }

    static bool IsTargetSysmis(const DOMElement* extension) {
        return BaseTranslator::IsEqual(BaseTranslator::GetAttribute(extension, Tags::XML_ATT_EXT_NAME),
                                       Tags::XML_ATT_TRAN_EXT_NAME_RECODETARGETSYSMIS);
    }

    void ReadTargetSysmis(const DOMElement* extension) {
        if (fField.GetVarType() != ScoreDictVar::kNUMERIC_VAR) {
            RaiseMessage(VlmMessageId::kParameterTypeMismatch, Tags::XML_ATT_TRAN_EXT_NAME_RECODETARGETSYSMIS,
                         fField.GetName());
        }
        std::unique_ptr<ScoreValue> input(
            MakeCellValue(fpInputField, BaseTranslator::GetAttribute(extension, Tags::XML_ATT_EXT_VALUE)));
        HoldAsInput(*input);
        auto output = std::make_unique<NumericValue>(NumericValue::GetSysmisValue());
        fField.AddEncodingMap(input.release(), output.release());
    }

    // Only the table's first child is looked at for extensions: a "recodeTargetSysmis" there
    // stands alone; any other Extension starts a run of Extensions that ends at the first
    // sibling of another name. The rows follow, at any depth.
    void ReadInlineTable(const DOMElement* table) {
        DOMElement* first = BaseTranslator::GetFirstChildElt(const_cast<DOMElement*>(table));
        if (first == nullptr) return;
        if (BaseTranslator::IsEqual(first->getTagName(), Tags::XML_ELE_EXTENSION)) {
            if (IsTargetSysmis(first)) {
                ReadTargetSysmis(first);
            } else {
                for (DOMElement* extension = first;
                     extension != nullptr && BaseTranslator::IsEqual(extension->getTagName(), Tags::XML_ELE_EXTENSION);
                     extension = BaseTranslator::GetNextSiblingElt(extension)) {
                    fTranslator.HandleVORNExtensions(extension, &fField);
                }
            }
        }
        for (DOMElement* row : BaseTranslator::GetDescendantsByTag(table, Tags::XML_ELE_ROW)) ReadRow(row);
    }

    // A row's first child element is the input cell and its next sibling the output cell;
    // later cells are not read.
    void ReadRow(DOMElement* row) {
        DOMElement* inputCell = BaseTranslator::GetFirstChildElt(row);
        if (inputCell == nullptr || !XMLString::equals(inputCell->getTagName(), fpInputColumn)) {
            RaiseMessage(VlmMessageId::kMissingElementIn, fTranslator.ToString(fpInputColumn), Tags::XML_ELE_ROW);
        }
        const XMLCh* inputText = CellText(inputCell);
        std::unique_ptr<ScoreValue> input(MakeCellValue(fpInputField, inputText));
        if (fpInputField->IsEmptyCateValues()) AddLabel(input->Clone(), fTranslator.ToString(inputText));
        HoldAsInput(*input);

        DOMElement* outputCell = BaseTranslator::GetNextSiblingElt(inputCell);
        if (outputCell == nullptr || !XMLString::equals(outputCell->getTagName(), fpOutputColumn)) {
            RaiseMessage(VlmMessageId::kMissingElementIn, fTranslator.ToString(fpOutputColumn), Tags::XML_ELE_ROW);
        }
        if (outputCell->getFirstChild() == nullptr) {
            RaiseMessage(VlmMessageId::kNoChildElement, fTranslator.ToString(fpOutputColumn));
        }
        std::unique_ptr<ScoreValue> output(MakeCellValue(&fField, CellText(outputCell)));
        fField.AddEncodingMap(input.release(), output.release());
    }

    // The value of the cell's first child node; the empty text when it has none.
    static const XMLCh* CellText(const DOMElement* cell) {
        static const XMLCh kEmpty[] = {0};
        const DOMNode* first = cell->getFirstChild();
        const XMLCh* text = first != nullptr ? first->getNodeValue() : nullptr;
        return text != nullptr ? text : kEmpty;
    }

    // A table value in the field's storage: a number for a numeric field, else the text itself
    // (date-time fields included). A numeric text that is no number throws 260151.
    // An input number as the input field holds it: a float field's in single precision, as
    // the record's number is mapped (its label keeps the number as written).
    void HoldAsInput(ScoreValue& input) const { HoldAsField(*fpInputField, input); }

    ScoreValue* MakeCellValue(const ScoreDictVar* field, const XMLCh* text) const {
        if (field->GetVarType() == ScoreDictVar::kNUMERIC_VAR) {
            return new NumericValue(BaseTranslator::VerifyDouble(text));
        }
        return new StringValue(fTranslator.ToString(text));
    }

    // Labels the input field's value; the field takes the value over unless the label is
    // empty, which labels nothing.
    void AddLabel(ScoreValue* value, const std::string& label) {
        std::unique_ptr<ScoreValue> owned(value);
        if (label.empty()) {
            fpInputField->AddScoreValueLabel(owned.get(), label);
        } else {
            fpInputField->AddScoreValueLabel(owned.release(), label);
        }
    }

    PMMLTranslator& fTranslator;
    const DOMElement* fpElement;
    TransformVar& fField;
    ScoreDictionary* fpDataDict;
    ScoreDictionary* fpDerivedDict;
    ScoreDictVar* fpInputField = nullptr;
    const XMLCh* fpInputColumn = nullptr;
    const XMLCh* fpOutputColumn = nullptr;
};

} // namespace

std::string PMMLTranslator::HandleMapValues(const DOMElement* mapValues, ScoreDictVar* derivedField,
                                            ScoreDictionary* dataDict, ScoreDictionary* derivedDict) {
    if (GetTranscoder() == nullptr) CreateTranscoder(fEncoding);
    TransformVar& field = TranslatorReading::AsTransformVar(derivedField, Tags::XML_ELE_MAPVALUES);
    return MapValuesReader(*this, mapValues, field, dataDict, derivedDict).Read();
}

} // namespace AkVelmoraScore_820
