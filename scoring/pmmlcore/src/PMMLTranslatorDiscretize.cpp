// The Discretize reader of the PMML translator base: a numeric input field sorted into bins,
// each an interval with a result (a value of the derived field, the system-missing number, or
// a copy of the input), with the field-wide recode settings of the vendor extensions.
#include "pmmlcore/PMMLTranslator.h"

#include "pmmlcore/FieldPrecision.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include "pmmlcore/RaiseMessage.h"
#include "TranslatorReading.h"

#include <xercesc/dom/DOMElement.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = PMMLModelTags;
using TranslatorReading::IsEmpty;

// The first two bins may leave out both margins (an interval over every number); from this bin
// index on one margin is required.
constexpr int kFirstBinNeedingMargin = 2;

// Whether two recorded bins share a number, by the bounds and end flags of their intervals
// (i recorded before j). Infinite bounds compare as infinities, so two bins without a lower
// margin have equal lower bounds.
bool Intersect(const ScoreValueRange& i, const ScoreValueRange& j) {
    const double li = i.GetMin()->GetDouble();
    const double ui = i.GetMax()->GetDouble();
    const double lj = j.GetMin()->GetDouble();
    const double uj = j.GetMax()->GetDouble();
    return (li == lj && ui == uj) || (lj < li && li < uj) || (li < lj && lj < ui) || (lj < ui && ui < uj) ||
           (li < uj && uj < ui) || (li == uj && i.GetLowEnd() && j.GetHighEnd()) ||
           (ui == lj && i.GetHighEnd() && j.GetLowEnd());
}

// Reads one Discretize element into its derived field. The bins are kept in two working lists
// (interval, result; a null result copies the input) until every bin has been read and checked,
// and pass to the field only then: when a step throws, the lists die with the reader.
class DiscretizeReader {
public:
    DiscretizeReader(PMMLTranslator& translator, const DOMElement* element, ScoreDictVar* derivedField)
        : fTranslator(translator),
          fpElement(element),
          fpDerivedField(derivedField),
          fField(TranslatorReading::AsTransformVar(derivedField, Tags::XML_ELE_DISCRETIZE)) {}

    std::string Read(ScoreDictionary* dataDict, ScoreDictionary* derivedDict) {
        const std::string input =
            fTranslator.ToString(BaseTranslator::GetAttributeForced(fpElement, Tags::XML_ATT_FIELD));
        const ScoreDictVar* inputField = TranslatorReading::FindFieldForced(dataDict, derivedDict, input);

        TranslatorReading::ReadMissingReplacement(fTranslator, fpElement, fField);
        TranslatorReading::ReadDefaultValue(fTranslator, fpElement, fField);

        if (BaseTranslator::GetDescendantsByTag(fpElement, Tags::XML_ELE_DISCRETIZEBIN).empty()) {
            RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_DISCRETIZEBIN, Tags::XML_ELE_DERIVEDFIELD);
        }
        // Labels come from the bins only when the field had none before this expression.
        fHadLabels = fField.GetValueLabels() != nullptr;

        for (DOMElement* child = BaseTranslator::GetFirstChildElt(const_cast<DOMElement*>(fpElement));
             child != nullptr; child = BaseTranslator::GetNextSiblingElt(child)) {
            const XMLCh* tag = child->getTagName();
            if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_DISCRETIZEBIN)) {
                ReadBin(child);
            } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_EXTENSION)) {
                ReadExtension(child);
            } else {
                RaiseMessage(VlmMessageId::kInvalidNodeExpect, TranslatorReading::TagName(child),
                             std::string(Tags::XML_ELE_EXTENSION) + ", " + Tags::XML_ELE_DISCRETIZEBIN,
                             Tags::XML_ELE_DISCRETIZE);
            }
        }

        for (size_t j = 1; j < fvIntervals.size(); ++j) {
            for (size_t i = 0; i < j; ++i) {
                if (Intersect(*fvIntervals[i], *fvIntervals[j])) RaiseMessage(VlmMessageId::kRangesIntersect, input);
            }
        }
        for (size_t i = 0; i < fvIntervals.size(); ++i) {
            // A float input is binned in single precision, its margins as well as its number (as
            // a predicate's thresholds on it are); the bins were checked, and their texts made,
            // from the margins as written.
            ScoreValueRange* interval = fvIntervals[i].get();
            fField.AddBinningValue(fvIntervals[i].release(), fvResults[i].release(), input);
            if (HoldsSinglePrecision(*inputField)) {
                interval->SetMin(new NumericValue(ToSinglePrecision(interval->GetMin()->GetDouble())));
                interval->SetMax(new NumericValue(ToSinglePrecision(interval->GetMax()->GetDouble())));
            }
        }
        return input;
    }

private:
    // The index the next recorded bin gets: the number of bins recorded so far.
    int NextBinIndex() const { return static_cast<int>(fvIntervals.size()); }

    void Record(std::unique_ptr<ScoreValueRange> interval, std::unique_ptr<ScoreValue> result) {
        fvIntervals.push_back(std::move(interval));
        fvResults.push_back(std::move(result));
    }

    static std::unique_ptr<ScoreValue> SysmisResult() {
        return std::make_unique<NumericValue>(NumericValue::GetSysmisValue());
    }

    // An Extension directly inside Discretize: a bin over its first child element (a bin of
    // system-missing results, or one that copies the input), else a field-wide setting.
    void ReadExtension(const DOMElement* extension) {
        const XMLCh* name = BaseTranslator::GetAttribute(extension, Tags::XML_ATT_EXT_NAME);
        const bool targetSysmis = BaseTranslator::IsEqual(name, Tags::XML_ATT_TRAN_EXT_NAME_RECODETARGETSYSMIS);
        if (!targetSysmis && !BaseTranslator::IsEqual(name, Tags::XML_ATT_TRAN_EXT_NAME_INTERVALCOPY)) {
            fTranslator.HandleVORNExtensions(extension, fpDerivedField);
            return;
        }
        const DOMElement* intervalElement = BaseTranslator::GetFirstChildElt(const_cast<DOMElement*>(extension));
        if (intervalElement == nullptr) {
            RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_INTERVAL, Tags::XML_ELE_DISCRETIZEBIN);
        }
        std::unique_ptr<ScoreValueRange> interval(
            fTranslator.HandleDiscretizeBinInterVal(intervalElement, NextBinIndex()));
        Record(std::move(interval), targetSysmis ? SysmisResult() : nullptr);
    }

    void ReadBin(const DOMElement* bin) {
        const XMLCh* binValue = BaseTranslator::GetAttributePresent(bin, Tags::XML_ATT_BINVALUE);
        if (!fHadLabels && !IsEmpty(binValue)) AddLabel(binValue);

        std::unique_ptr<ScoreValueRange> interval;
        bool hasInterval = false;
        bool skipInterval = false; // a missing-value extension came first: the bin makes no interval
        bool hasExtension = false;
        bool targetSysmis = false;
        bool copy = false;
        for (DOMElement* child = BaseTranslator::GetFirstChildElt(const_cast<DOMElement*>(bin)); child != nullptr;
             child = BaseTranslator::GetNextSiblingElt(child)) {
            const XMLCh* tag = child->getTagName();
            if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_INTERVAL)) {
                if (hasInterval) {
                    RaiseMessage(VlmMessageId::kMoreThanOne, Tags::XML_ELE_INTERVAL, Tags::XML_ELE_DISCRETIZEBIN);
                }
                hasInterval = true;
                if (!skipInterval) interval.reset(fTranslator.HandleDiscretizeBinInterVal(child, NextBinIndex()));
            } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_EXTENSION)) {
                hasExtension = true;
                const XMLCh* name = BaseTranslator::GetAttribute(child, Tags::XML_ATT_EXT_NAME);
                if (BaseTranslator::IsEqual(name, Tags::XML_ATT_TRAN_EXT_NAME_MAPSYSMISTO) ||
                    BaseTranslator::IsEqual(name, Tags::XML_ATT_TRAN_EXT_NAME_MISSINGCOPY)) {
                    fTranslator.HandleVORNExtensions(child, fpDerivedField);
                    skipInterval = true;
                } else if (BaseTranslator::IsEqual(name, Tags::XML_ATT_TRAN_EXT_NAME_RECODETARGETSYSMIS)) {
                    targetSysmis = true;
                } else if (BaseTranslator::IsEqual(name, Tags::XML_ATT_TRAN_EXT_NAME_INTERVALCOPY) ||
                           BaseTranslator::IsEqual(name, Tags::XML_ATT_TRAN_EXT_NAME_ELSECOPY)) {
                    // Inside a bin both make a copying bin; the field-wide copy on else stays.
                    copy = true;
                }
            } else {
                RaiseMessage(VlmMessageId::kInvalidNodeExpect, TranslatorReading::TagName(child),
                             std::string(Tags::XML_ELE_EXTENSION) + ", " + Tags::XML_ELE_INTERVAL,
                             Tags::XML_ELE_DISCRETIZEBIN);
            }
        }
        if (!hasInterval) {
            RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_INTERVAL, Tags::XML_ELE_DISCRETIZEBIN);
        }

        std::unique_ptr<ScoreValue> result;
        if (targetSysmis) {
            result = SysmisResult();
        } else if (copy) {
            // A bin without a value copies the input.
        } else if (hasExtension) {
            return; // the bin only carried field-wide settings
        } else if (fField.GetVarType() == ScoreDictVar::kNUMERIC_VAR) {
            result = std::make_unique<NumericValue>(BaseTranslator::VerifyDouble(binValue));
        } else {
            result = std::make_unique<StringValue>(fTranslator.ToString(binValue));
        }
        if (interval != nullptr) Record(std::move(interval), std::move(result));
    }

    // The bin value as a label of itself; a text that is no value of the field adds nothing.
    void AddLabel(const XMLCh* binValue) {
        std::unique_ptr<ScoreValue> value;
        try {
            value.reset(fTranslator.CarefullyMakeVarValue(&fField, binValue));
        } catch (const VlmException&) {
            return;
        }
        if (value != nullptr) fField.AddScoreValueLabel(value.release(), fTranslator.ToString(binValue));
    }

    PMMLTranslator& fTranslator;
    const DOMElement* fpElement;
    ScoreDictVar* fpDerivedField;
    TransformVar& fField;
    bool fHadLabels = false;
    std::vector<std::unique_ptr<ScoreValueRange>> fvIntervals;
    std::vector<std::unique_ptr<ScoreValue>> fvResults;
};

} // namespace

std::string PMMLTranslator::HandleDiscritize(const DOMElement* discretize, ScoreDictVar* derivedField,
                                             ScoreDictionary* dataDict, ScoreDictionary* derivedDict) {
    return DiscretizeReader(*this, discretize, derivedField).Read(dataDict, derivedDict);
}

ScoreValueRange* PMMLTranslator::HandleDiscretizeBinInterVal(const DOMElement* interval, int binIndex) {
    bool lowClosed = false;
    bool highClosed = false;
    if (!ReadIntervalClosure(interval, lowClosed, highClosed)) {
        RaiseMessage(VlmMessageId::kMissingAttribute, Tags::XML_ATT_INTERVAL_CLOSURE, Tags::XML_ELE_INTERVAL);
    }
    // A margin left out or given empty is no bound: minus or plus infinity.
    const XMLCh* left = GetAttribute(interval, Tags::XML_ATT_INTERVAL_LEFTMARGIN);
    const XMLCh* right = GetAttribute(interval, Tags::XML_ATT_INTERVAL_RIGHTMARGIN);
    const double lower = IsEmpty(left) ? -NumericValue::GetInfinity() : VerifyDouble(left);
    const double upper = IsEmpty(right) ? NumericValue::GetInfinity() : VerifyDouble(right);
    if (IsEmpty(left) && IsEmpty(right) && binIndex >= kFirstBinNeedingMargin) {
        RaiseMessage(VlmMessageId::kRequiredOneOf, Tags::XML_ATT_INTERVAL_RIGHTMARGIN,
                     Tags::XML_ATT_INTERVAL_LEFTMARGIN);
    }
    auto min = std::make_unique<NumericValue>(lower);
    auto max = std::make_unique<NumericValue>(upper);
    auto* range = new Range(min.get(), max.get(), lowClosed, highClosed);
    min.release();
    max.release();
    return range;
}

bool PMMLTranslator::ReadIntervalClosure(const DOMElement* interval, bool& leftClosed, bool& rightClosed) const {
    leftClosed = rightClosed = false;
    if (!TranslatorReading::HasAttribute(interval, Tags::XML_ATT_INTERVAL_CLOSURE)) return false;
    const XMLCh* closure = GetAttribute(interval, Tags::XML_ATT_INTERVAL_CLOSURE);
    if (IsEqual(closure, Tags::XML_VAL_CLOSURE_CLOSEDCLOSED)) {
        leftClosed = rightClosed = true;
    } else if (IsEqual(closure, Tags::XML_VAL_CLOSURE_CLOSEDOPEN)) {
        leftClosed = true;
    } else if (IsEqual(closure, Tags::XML_VAL_CLOSURE_OPENCLOSED)) {
        rightClosed = true;
    } else if (!IsEqual(closure, Tags::XML_VAL_CLOSURE_OPENOPEN)) {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, ToString(closure),
                     Tags::XML_ATT_INTERVAL_CLOSURE, Tags::XML_ELE_INTERVAL);
    }
    return true;
}

} // namespace AkVelmoraScore_820
