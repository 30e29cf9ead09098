// The normalisation readers of the PMML translator base: NormContinuous (its points in document
// order, one line segment per pair of neighbouring points, the outlier treatment and the
// missing replacement) and NormDiscrete (an indicator of one value of a categorical field).
#include "pmmlcore/PMMLTranslator.h"

#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/VlmMessageIds.h"

#include "pmmlcore/RaiseMessage.h"
#include "TranslatorReading.h"

#include <xercesc/dom/DOMElement.hpp>

#include <memory>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = PMMLModelTags;
using TranslatorReading::IsEmpty;

// The fewest LinearNorm points that make a line.
constexpr XMLSize_t kMinLinearNorms = 2;

// What a NormDiscrete gives for the input equal to its value, and for any other valid input.
constexpr const char* kIndicatorMatch = "1";
constexpr const char* kIndicatorOther = "0";

// The input field of a normalisation: "field" (260120 when absent) found in the first
// dictionary, else in the second (260125 when in neither).
ScoreDictVar* InputField(const PMMLTranslator& translator, const DOMElement* element, ScoreDictionary* dataDict,
                         ScoreDictionary* derivedDict, std::string& name) {
    name = translator.ToString(BaseTranslator::GetAttributeForced(element, Tags::XML_ATT_FIELD));
    return TranslatorReading::FindFieldForced(dataDict, derivedDict, name);
}

} // namespace

std::string PMMLTranslator::HandleNormContinuous(const DOMElement* normContinuous, ScoreDictVar* derivedField,
                                                 ScoreDictionary* dataDict, ScoreDictionary* derivedDict) {
    if (GetTranscoder() == nullptr) CreateTranscoder(fEncoding);
    TransformVar& field = TranslatorReading::AsTransformVar(derivedField, Tags::XML_ELE_NORMCONTINUOUS);
    if (GetDescendantsByTag(normContinuous, Tags::XML_ELE_LINEARNORM).size() < kMinLinearNorms) {
        RaiseMessage(VlmMessageId::kRequiredSeveral, Tags::XML_ELE_LINEARNORM, Tags::XML_ELE_DERIVEDFIELD);
    }
    std::string inputName;
    const ScoreDictVar* input = InputField(*this, normContinuous, dataDict, derivedDict, inputName);
    if (input->GetMLevel() != ScoreDictVar::CONTINUOUS) {
        RaiseMessage(VlmMessageId::kRequiredAttributeValue, Tags::XML_VAL_OT_CONTINUOUS, Tags::XML_ATT_DATAFIELD_OPTYPE,
                     inputName);
    }

    // Every child element is a point, whatever its name; the points keep the document's order.
    std::vector<double> origs;
    std::vector<double> norms;
    for (DOMElement* point = GetFirstChildElt(const_cast<DOMElement*>(normContinuous)); point != nullptr;
         point = GetNextSiblingElt(point)) {
        const double orig = VerifyDouble(GetAttributeForced(point, Tags::XML_ATT_ORIG));
        const double norm = VerifyDouble(GetAttributeForced(point, Tags::XML_ATT_NORM));
        origs.push_back(orig);
        norms.push_back(norm);
        field.AddLinearNorm(orig, norm);
    }
    // One segment per pair of neighbouring points; two points on one orig make no line, and
    // their segment is the identity.
    for (size_t i = 0; i + 1 < origs.size(); ++i) {
        const double x1 = origs[i];
        const double x2 = origs[i + 1];
        const double y1 = norms[i];
        const double y2 = norms[i + 1];
        if (x1 == x2) {
            field.AddNormInfo(1.0, 0.0);
        } else {
            field.AddNormInfo((y2 - y1) / (x2 - x1), (x2 * y1 - x1 * y2) / (x2 - x1));
        }
    }

    TranslatorReading::ReadMissingReplacement(*this, normContinuous, field);
    const XMLCh* outliers = GetAttribute(normContinuous, Tags::XML_ATT_MININGFIELD_OUTLIERS);
    if (!IsEmpty(outliers)) {
        // A treatment PMML does not have would leave the outliers as they are.
        if (!IsEqual(outliers, Tags::XML_VAL_MININGFIELD_OUTLIERS_ASIS) &&
            !IsEqual(outliers, Tags::XML_VAL_MININGFIELD_OUTLIERS_ASMISS) &&
            !IsEqual(outliers, Tags::XML_VAL_MININGFIELD_OUTLIERS_ASEXTREME)) {
            RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, ToString(outliers), Tags::XML_ATT_MININGFIELD_OUTLIERS,
                         Tags::XML_ELE_NORMCONTINUOUS);
        }
        field.SetOutlierTreatMent(ToString(outliers));
    }
    return inputName;
}

std::string PMMLTranslator::HandleNormDiscrete(const DOMElement* normDiscrete, ScoreDictVar* derivedField,
                                               ScoreDictionary* dataDict, ScoreDictionary* derivedDict) {
    if (GetTranscoder() == nullptr) CreateTranscoder(fEncoding);
    TransformVar& field = TranslatorReading::AsTransformVar(derivedField, Tags::XML_ELE_NORMDISCRETE);
    std::string inputName;
    ScoreDictVar* input = InputField(*this, normDiscrete, dataDict, derivedDict, inputName);
    if (input->GetMLevel() == ScoreDictVar::CONTINUOUS) {
        RaiseMessage(VlmMessageId::kConflictingAttributesIn, Tags::XML_VAL_OT_CONTINUOUS,
                     Tags::XML_ATT_DATAFIELD_OPTYPE, inputName, Tags::XML_ELE_NORMDISCRETE, Tags::XML_ATT_NAME,
                     inputName);
    }
    // "method" has one meaning only (the indicator), so it is not read further.
    const XMLCh* valueText = GetAttributePresent(normDiscrete, Tags::XML_ATT_VALUE);
    if (!IsEmpty(valueText)) {
        // The input equal to the value gives 1, any other valid input 0.
        std::unique_ptr<ScoreValue> value(CarefullyMakeVarValue(input, valueText));
        if (value != nullptr) {
            // A field declared without categories learns the value as one.
            if (input->IsEmptyCateValues()) {
                const std::string label = ToString(valueText);
                std::unique_ptr<ScoreValue> copy(value->Clone());
                input->AddScoreValueLabel(copy.release(), label);
            }
            std::unique_ptr<ScoreValue> match(CarefullyMakeVarValue(&field, std::string(kIndicatorMatch)));
            field.AddEncodingMap(value.release(), match.release());
            field.SetRecodeDefaultValue(CarefullyMakeVarValue(&field, std::string(kIndicatorOther)));
        }
    }
    TranslatorReading::ReadMissingReplacement(*this, normDiscrete, field);
    return inputName;
}

} // namespace AkVelmoraScore_820
