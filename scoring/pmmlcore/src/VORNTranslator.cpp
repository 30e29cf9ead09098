// The dictionary reader of the older vorn-ml documents: "dictionary" into a BaseDictionary of
// DictVar fields.
#include "pmmlcore/VORNTranslator.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/MissingValueSet.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/VORNModelTags.h"
#include "pmmlcore/ValueLabelSet.h"
#include "pmmlcore/ValueLbl.h"
#include "pmmlcore/VarStats.h"
#include "pmmlcore/VlmException.h"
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

namespace Tags = VORNModelTags;
using TranslatorReading::IsEmpty;

constexpr const char* kTraceName = "VORNTranslator::ParseDictionary";
// The output encoding of every text the reader keeps.
constexpr const char* kUtf8 = "UTF-8";

// Reads one "variable" into a new DictVar; lives as long as the variable is read.
class VornVariableReader {
public:
    VornVariableReader(VORNTranslator& translator, const DOMElement* element, const std::string& name)
        : fTranslator(translator), fpElement(element), fName(name) {}

    std::unique_ptr<DictVar> Read() {
        const XMLCh* storage = BaseTranslator::GetAttributePresent(fpElement, Tags::XML_ATT_VR_STORAGE_TYPE);
        if (BaseTranslator::IsBlank(storage))
            RaiseMessage(VlmMessageId::kNullAttribute, Tags::XML_ATT_VR_STORAGE_TYPE, Tags::XML_ELE_VARIABLE);
        const bool isString = BaseTranslator::IsEqual(storage, Tags::XML_VAL_ST_STRING);
        fpVar = std::make_unique<DictVar>(fName, isString ? ScoreDictVar::STRING_VAR : ScoreDictVar::kNUMERIC_VAR);
        const XMLCh* label = BaseTranslator::GetAttribute(fpElement, Tags::XML_ATT_LABEL);
        fpVar->SetLabel(IsEmpty(label) ? fName : fTranslator.ToString(label));
        ReadMeasureLevel(isString);
        for (DOMElement* child = BaseTranslator::GetFirstChildElt(const_cast<DOMElement*>(fpElement)); child != nullptr;
             child = BaseTranslator::GetNextSiblingElt(child)) {
            const XMLCh* tag = child->getTagName();
            if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_CATEGORIES)) {
                ReadCategories(child);
            } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_MISSING_VALUES)) {
                ReadMissingValues(child);
            } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_VAR_STATS)) {
                ReadVarStats(child);
            } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_FORMAT_SPEC)) {
                ReadFormatSpec(child);
            } else {
                RaiseMessage(VlmMessageId::kInvalidTag, fTranslator.ToString(tag));
            }
        }
        CheckCategoriesAgainstMissing();
        if (isString) VORNTranslator::SetupCatEncoder(fpVar.get());
        return std::move(fpVar);
    }

private:
    void ReadMeasureLevel(bool isString) {
        const XMLCh* level = BaseTranslator::GetAttributePresent(fpElement, Tags::XML_ATT_VR_MEASUREMENT_LEVEL);
        if (BaseTranslator::IsBlank(level)) {
            RaiseMessage(VlmMessageId::kNullAttribute, Tags::XML_ATT_VR_MEASUREMENT_LEVEL, Tags::XML_ELE_VARIABLE);
        }
        if (BaseTranslator::IsEqual(level, Tags::XML_VAL_ML_CONTINUOUS)) {
            if (isString) {
                RaiseMessage(VlmMessageId::kConflictingAttributes, Tags::XML_VAL_ML_CONTINUOUS,
                             Tags::XML_ATT_VR_MEASUREMENT_LEVEL, Tags::XML_VAL_ST_STRING,
                             Tags::XML_ATT_VR_STORAGE_TYPE);
            }
            fpVar->SetMLevel(ScoreDictVar::CONTINUOUS);
        } else if (BaseTranslator::IsEqual(level, Tags::XML_VAL_ML_NOMINAL)) {
            fpVar->SetMLevel(ScoreDictVar::NOMINAL);
        } else if (BaseTranslator::IsEqual(level, Tags::XML_VAL_ML_ORDINAL)) {
            fpVar->SetMLevel(ScoreDictVar::ORDINAL);
        } else {
            RaiseMessage(VlmMessageId::kInvalidAttributeValue, fTranslator.ToString(level),
                         Tags::XML_ATT_VR_MEASUREMENT_LEVEL);
        }
    }

    // A new label set in document order; it replaces any set read before.
    void ReadCategories(const DOMElement* categories) {
        auto labels = std::make_unique<ValueLabelSet>();
        for (DOMElement* child = BaseTranslator::GetFirstChildElt(const_cast<DOMElement*>(categories));
             child != nullptr; child = BaseTranslator::GetNextSiblingElt(child)) {
            if (!BaseTranslator::IsEqual(child->getTagName(), Tags::XML_ELE_CATEGORY)) {
                RaiseMessage(VlmMessageId::kInvalidAttributeValue, fTranslator.ToString(child->getTagName()),
                             Tags::XML_ELE_CATEGORY);
            }
            const XMLCh* text = BaseTranslator::GetAttributePresent(child, Tags::XML_ATT_VALUE);
            std::unique_ptr<ScoreValue> value(fTranslator.CarefullyMakeVarValue(fpVar.get(), text));
            const XMLCh* display = BaseTranslator::GetAttribute(child, Tags::XML_ATT_CA_DISPLAY_VALUE);
            auto label =
                std::make_unique<ValueLbl>(value.release(), fTranslator.ToString(IsEmpty(display) ? text : display));
            if (labels->Add(label.get())) label.release();
        }
        fpVar->SetValueLabels(labels.release());
    }

    // A new missing-value set: a point range per "category", a closed range per "range";
    // other children are passed over. It replaces any set read before.
    void ReadMissingValues(const DOMElement* missingValues) {
        auto missing = std::make_unique<MissingValueSet>();
        for (DOMElement* child = BaseTranslator::GetFirstChildElt(const_cast<DOMElement*>(missingValues));
             child != nullptr; child = BaseTranslator::GetNextSiblingElt(child)) {
            const XMLCh* tag = child->getTagName();
            std::unique_ptr<Range> range;
            if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_CATEGORY)) {
                const XMLCh* text = BaseTranslator::GetAttributePresent(child, Tags::XML_ATT_VALUE);
                if (IsEmpty(text))
                    RaiseMessage(VlmMessageId::kNullAttribute, Tags::XML_ATT_VALUE, Tags::XML_ELE_CATEGORY);
                std::unique_ptr<ScoreValue> value(fTranslator.CarefullyMakeVarValue(fpVar.get(), text));
                range = std::make_unique<Range>(value.get());
                value.release();
            } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_RANGE)) {
                try {
                    range = ReadMissingRange(child);
                } catch (VlmException& error) {
                    error.PutErrorMessage(VlmMessageId::kErrorInProcessOf, Tags::XML_ELE_RANGE, fName);
                    throw;
                }
            }
            if (range != nullptr && missing->Add(range.get())) range.release();
        }
        fpVar->SetMissingValues(missing.release());
    }

    // The closed range between the "value" of the first and of the second child element.
    std::unique_ptr<Range> ReadMissingRange(const DOMElement* range) {
        DOMElement* lower = BaseTranslator::GetFirstChildElt(const_cast<DOMElement*>(range));
        if (lower == nullptr) RaiseMessage(VlmMessageId::kMissingMinimum, Tags::XML_ELE_CATEGORY, Tags::XML_ELE_RANGE);
        DOMElement* upper = BaseTranslator::GetNextSiblingElt(lower);
        if (upper == nullptr) RaiseMessage(VlmMessageId::kMissingMaximum, Tags::XML_ELE_CATEGORY, Tags::XML_ELE_RANGE);
        std::unique_ptr<ScoreValue> low(BoundValue(lower));
        std::unique_ptr<ScoreValue> high(BoundValue(upper));
        auto made = std::make_unique<Range>(low.get(), high.get(), true, true);
        low.release();
        high.release();
        return made;
    }

    // A bound of a range: its non-empty "value" in the field's type.
    ScoreValue* BoundValue(const DOMElement* bound) {
        const XMLCh* text = BaseTranslator::GetAttribute(bound, Tags::XML_ATT_VALUE);
        if (IsEmpty(text)) RaiseMessage(VlmMessageId::kMissingAttribute, Tags::XML_ATT_VALUE, Tags::XML_ELE_CATEGORY);
        return fTranslator.CarefullyMakeVarValue(fpVar.get(), text);
    }

    // A statistic: the number of the attribute, system-missing when it is absent, empty or not
    // a number.
    static double Statistic(const DOMElement* stats, const char* name) {
        const XMLCh* text = BaseTranslator::GetAttribute(stats, name);
        if (IsEmpty(text)) return NumericValue::GetSysmisValue();
        try {
            return BaseTranslator::VerifyDouble(text);
        } catch (const VlmException&) {
            return NumericValue::GetSysmisValue();
        }
    }

    void ReadVarStats(const DOMElement* stats) {
        fpVar->SetVarStats(new VarStats(Statistic(stats, Tags::XML_ATT_VS_MIN), Statistic(stats, Tags::XML_ATT_VS_MAX),
                                        Statistic(stats, Tags::XML_ATT_VS_MEAN),
                                        Statistic(stats, Tags::XML_ATT_VS_SD)));
    }

    // Decimals and width: an absent or empty attribute leaves the field's value.
    void ReadFormatSpec(const DOMElement* format) {
        const XMLCh* decimals = BaseTranslator::GetAttribute(format, Tags::XML_ATT_FS_DECIMALS);
        if (!IsEmpty(decimals)) fpVar->SetDecimal(BaseTranslator::VerifyInt(decimals));
        const XMLCh* width = BaseTranslator::GetAttribute(format, Tags::XML_ATT_FS_WIDTH);
        if (!IsEmpty(width)) fpVar->SetWidth(BaseTranslator::VerifyInt(width));
    }

    // A field with both categories and missing values: the categories may not be empty, and
    // none of them may count as missing.
    void CheckCategoriesAgainstMissing() const {
        const ScoreValueLabelSet* labels = fpVar->GetValueLabels();
        if (labels == nullptr || fpVar->GetMissingValues() == nullptr) return;
        const std::vector<ScoreValueLabel*>& all = labels->GetAllValueLabels();
        if (all.empty()) RaiseMessage(VlmMessageId::kRequiredValueList, fName);
        for (size_t i = 0; i < all.size(); ++i) {
            if (TranslatorReading::IsListedAsMissing(fpVar.get(), all[i]->GetValue())) {
                RaiseMessage(VlmMessageId::kCategoryMissingOrIntersect, std::to_string(i), fName);
            }
        }
    }

    VORNTranslator& fTranslator;
    const DOMElement* fpElement;
    std::string fName;
    std::unique_ptr<DictVar> fpVar;
};

} // namespace

ScoreDictionary* VORNTranslator::ParseDictionary(const DOMElement* dictionary) {
    ScoringLog* log = ScoringLog::GetInstance();
    log->TraceText(1, "Enter:%s", kTraceName);
    if (dictionary == nullptr)
        RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_DICTIONARY, Tags::XML_ELE_VORNML);
    if (GetTranscoder() == nullptr) CreateTranscoder(kUtf8);
    auto made = std::make_unique<BaseDictionary>();
    for (DOMElement* child = GetFirstChildElt(const_cast<DOMElement*>(dictionary)); child != nullptr;
         child = GetNextSiblingElt(child)) {
        const XMLCh* tag = child->getTagName();
        if (!IsEqual(tag, Tags::XML_ELE_VARIABLE)) {
            RaiseMessage(VlmMessageId::kInvalidNodeExpect, ToString(tag), Tags::XML_ELE_VARIABLE,
                         Tags::XML_ELE_DICTIONARY);
        }
        const XMLCh* xName = GetAttributePresent(child, Tags::XML_ATT_NAME);
        if (IsBlank(xName)) RaiseMessage(VlmMessageId::kNullAttribute, Tags::XML_ATT_NAME, Tags::XML_ELE_VARIABLE);
        const std::string name = ToString(xName);
        try {
            if (made->GetVar(name) != nullptr)
                RaiseMessage(VlmMessageId::kDuplicateVariable, name, Tags::XML_ELE_DICTIONARY);
            std::unique_ptr<DictVar> field = VornVariableReader(*this, child, name).Read();
            if (made->AddVar(name, field.get())) field.release();
        } catch (VlmException& error) {
            error.PutErrorMessage(VlmMessageId::kErrorInProcessOf, Tags::XML_ELE_VARIABLE, name);
            throw;
        }
    }
    if (made->Size() == 0) RaiseMessage(VlmMessageId::kNoChildElement, Tags::XML_ELE_DICTIONARY);
    log->TraceText(1, "Exit:%s", kTraceName);
    return made.release();
}

bool VORNTranslator::SetupCatEncoder(ScoreDictVar* field) {
    return PMMLTranslator::SetupCatEncoder(field);
}

} // namespace AkVelmoraScore_820
