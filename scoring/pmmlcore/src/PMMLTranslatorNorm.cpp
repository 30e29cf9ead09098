// The normalisation readers of the PMML translator base: NormContinuous (its points in ascending
// order of orig, one line segment per pair of neighbouring points, the outlier treatment and the
// missing replacement) and NormDiscrete (an indicator of one value of a categorical field).
#include "pmmlcore/PMMLTranslator.h"

#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/VlmMessageIds.h"

#include "pmmlcore/RaiseMessage.h"
#include "TranslatorReading.h"

#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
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

    // Every child element is a point, whatever its name.
    std::vector<std::pair<double, double>> points;
    for (DOMElement* point = GetFirstChildElt(const_cast<DOMElement*>(normContinuous)); point != nullptr;
         point = GetNextSiblingElt(point)) {
        const double orig = VerifyDouble(GetAttributeForced(point, Tags::XML_ATT_ORIG));
        const double norm = VerifyDouble(GetAttributeForced(point, Tags::XML_ATT_NORM));
        points.emplace_back(orig, norm);
    }
    OrderLinearNormPoints(points, inputName);
    for (const auto& [orig, norm] : points) field.AddLinearNorm(orig, norm);
    // One segment per pair of neighbouring points.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const auto [x1, y1] = points[i];
        const auto [x2, y2] = points[i + 1];
        field.AddNormInfo((y2 - y1) / (x2 - x1), (x2 * y1 - x1 * y2) / (x2 - x1));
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

void PMMLTranslator::OrderLinearNormPoints(std::vector<std::pair<double, double>>& points, const std::string& field) {
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        if (!(points[i].first < points[i + 1].first)) RaiseMessage(VlmMessageId::kInvalidValueRange, field);
    }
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
