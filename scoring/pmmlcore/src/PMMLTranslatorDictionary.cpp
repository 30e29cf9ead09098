// The data dictionary reader of the PMML translator base: DataDictionary into a BaseDictionary
// of DictVar fields.
#include "pmmlcore/PMMLTranslator.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/MissingValueSet.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/ValueLabelSet.h"
#include "pmmlcore/ValueLbl.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include "pmmlcore/RaiseMessage.h"
#include "TranslatorReading.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/XMLString.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Reads the DataField elements of a data dictionary one by one into DictVar fields and hands the
// finished dictionary to the caller. ParseDictionary drives a DictionaryReading, which takes each
// child in turn and checks the declared number of fields at the end. For each field a
// DataFieldReader settles measure level, extensions and storage, gathers valid and missing values
// from the children, and then checks them against each other before attaching them. Errors gain
// context on their way out, first the field name and then the dictionary element.
XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = PMMLModelTags;
using TranslatorReading::HasAttribute;
using TranslatorReading::IsEmpty;

constexpr const char* kTraceName = "PMMLTranslator::ParseDictionary";

// Extension names and values of the field extensions that the vocabulary does not hold.
constexpr const char* kExtNoSpaceTrim = "noSpaceTrim";
constexpr const char* kExtEmptyStringOk = "emptyStringOk";
constexpr const char* kExtXMeasure = "x-measure";
constexpr const char* kExtMeasure = "measure";
constexpr const char* kExtFlagTrueValue = "flagTypeTrueValue";
constexpr const char* kValTrue = "true";
constexpr const char* kValFlag = "flag";

// The bound counter of the invalid-range extensions: 1 per lower bound, 10 per upper bound.
constexpr int kLowerBoundStep = 1;
// A single counter records which bounds a field gave: 1 is a lower bound, 10 an upper bound, 11
// one of each, 0 none.
constexpr int kUpperBoundStep = 10;

// A copy of the exception with one more context message.
VlmException WithContext(const VlmException& caught, const std::string& process) {
    // The caught exception is const, so the message is added to a copy. Repeated use builds a
    // chain from the cause outwards.
    VlmException passed(caught);
    passed.PutErrorMessage(VlmMessageId::kErrorInProcess, process);
    return passed;
}

// Reads one DataField into a new DictVar; the state lives as long as the field is read.
class DataFieldReader {
public:
    // The field begins as a number without a stated storage, and the bounds begin infinite, so a
    // bound that is never given does not limit the range.
    DataFieldReader(PMMLTranslator& translator, const DOMElement* element, const std::string& name)
        : fTranslator(translator), fpElement(element), fName(name),
          fpVar(std::make_unique<DictVar>(name, ScoreDictVar::kNUMERIC_VAR)),
          fpLabels(std::make_unique<ValueLabelSet>()), fpMissing(std::make_unique<MissingValueSet>()),
          fLower(-NumericValue::GetInfinity()), fUpper(NumericValue::GetInfinity()) {}

    // The order of the steps carries the rules. The measure level comes first, as the flag check
    // in the extensions needs it. Extensions come before storage, as they can state it. Storage
    // comes before the children, whose values are made in the field's type. The encoder comes
    // last, because the first valid value may still turn the field into a string.
    std::unique_ptr<DictVar> Read(bool withEncoder) {
        const XMLCh* displayName = BaseTranslator::GetAttribute(fpElement, Tags::XML_ATT_DATAFIELD_DISPLAYNAME);
        fpVar->SetLabel(IsEmpty(displayName) ? fName : fTranslator.ToString(displayName));
        ReadMeasureLevel();
        ReadExtensions();
        ReadStorage();
        // The blank handling must be set before the first value is made, as the duplicate check
        // later trims or keeps trailing blanks by the same flag.
        fpVar->SetNoSpaceTrim(fKeepBlanks);
        fpVar->SetEmptyStringOK(true);
        // Checked once the declared storage is known and before any child is read, so the message
        // is about the two attributes and not about some value.
        if (fpVar->GetMLevel() == ScoreDictVar::CONTINUOUS && fpVar->GetVarType() == ScoreDictVar::STRING_VAR) {
            RaiseMessage(VlmMessageId::kConflictingAttributes, Tags::XML_VAL_OT_CONTINUOUS, Tags::XML_ATT_DATAFIELD_OPTYPE, Tags::XML_VAL_STRING,
                 Tags::XML_ATT_DATATYPE);
        }
        if (fpVar->GetMLevel() == ScoreDictVar::CONTINUOUS) {
            ReadContinuousChildren();
            FinishContinuous();
        } else {
            ReadCategoricalChildren();
            FinishCategorical();
        }
        if (withEncoder && fpVar->GetVarType() == ScoreDictVar::STRING_VAR) {
            PMMLTranslator::SetupCatEncoder(fpVar.get());
        }
        // The finished field leaves the reader, which must not be used again.
        return std::move(fpVar);
    }

private:
    bool IsNumeric() const { return fpVar->GetVarType() == ScoreDictVar::kNUMERIC_VAR; }

    void ReadMeasureLevel() {
        const XMLCh* optype = BaseTranslator::GetAttributePresent(fpElement, Tags::XML_ATT_DATAFIELD_OPTYPE);
        if (BaseTranslator::IsBlank(optype)) RaiseMessage(VlmMessageId::kNullAttribute, Tags::XML_ATT_DATAFIELD_OPTYPE, Tags::XML_ELE_DATAFIELD);
        if (BaseTranslator::IsEqual(optype, Tags::XML_VAL_OT_CONTINUOUS)) {
            fpVar->SetMLevel(ScoreDictVar::CONTINUOUS);
        } else if (BaseTranslator::IsEqual(optype, Tags::XML_VAL_OT_ORDINAL)) {
            fpVar->SetMLevel(ScoreDictVar::ORDINAL);
        } else if (BaseTranslator::IsEqual(optype, Tags::XML_VAL_OT_CATEGORICAL)) {
            fpVar->SetMLevel(ScoreDictVar::NOMINAL);
        } else {
            RaiseMessage(VlmMessageId::kInvalidAttributeValue, fTranslator.ToString(optype), Tags::XML_ATT_DATAFIELD_OPTYPE);
        }
    }

    // Every Extension below the field, at any depth: blanks, measure, storage and usage.
    void ReadExtensions() {
        fpStorage = BaseTranslator::GetAttribute(fpElement, Tags::XML_ATT_STORAGETYPE);
        // From here on the flag means that the storage is stated. ReadStorage sets it for a
        // dataType, and ReadValidValue sets it when the first valid value has decided.
        fDeclared = !IsEmpty(fpStorage);
        for (const DOMElement* extension : BaseTranslator::GetDescendantsByTag(fpElement, Tags::XML_ELE_EXTENSION)) {
            const XMLCh* name = BaseTranslator::GetAttribute(extension, Tags::XML_ATT_NAME);
            const XMLCh* value = BaseTranslator::GetAttribute(extension, Tags::XML_ATT_VALUE);
            if (BaseTranslator::IsEqual(name, kExtNoSpaceTrim)) {
                // Only "true" has an effect. A later extension with another value does not take it
                // back.
                if (BaseTranslator::IsEqual(value, kValTrue)) fKeepBlanks = true;
            } else if (BaseTranslator::IsEqual(name, kExtEmptyStringOk)) {
                // Empty texts are categories of every field anyway.
            } else if (BaseTranslator::IsEqual(name, kExtXMeasure) || BaseTranslator::IsEqual(name, kExtMeasure)) {
                fpVar->SetXMeasure(fTranslator.ToString(value));
                if (BaseTranslator::IsEqual(value, kValFlag)) {
                    // The measure level is already known here, because Read calls ReadMeasureLevel
                    // first. The limit of two categories is checked later, in AttachLabels.
                    if (fpVar->GetMLevel() == ScoreDictVar::CONTINUOUS) {
                        RaiseMessage(VlmMessageId::kOnlySupportedBy, kValFlag, Tags::XML_VAL_OT_CATEGORICAL);
                    }
                    fpVar->SetFlagVariable(true);
                }
            } else if (BaseTranslator::IsEqual(name, Tags::XML_ATT_STORAGETYPE)) {
                // The field's own attribute and then the first extension win.
                if (!fDeclared) {
                    fpStorage = value;
                    fDeclared = true;
                }
            }
            // Called for each extension, including the ones handled above.
            PMMLTranslator::ParseUsageTypeExtension(extension, fpVar.get());
        }
    }

    // A string storage wins over the dataType: with storage "string" and dataType "double" the
    // field is a string. Any other storage leaves the choice to the dataType. If neither is given,
    // fDeclared stays false and the first valid value decides.
    void ReadStorage() {
        if (BaseTranslator::IsEqual(fpStorage, Tags::XML_VAL_STRING)) {
            fpVar->SetVarType(ScoreDictVar::STRING_VAR);
            return;
        }
        const XMLCh* dataType = BaseTranslator::GetAttribute(fpElement, Tags::XML_ATT_DATATYPE);
        if (!IsEmpty(dataType)) fDeclared = true;
        TranslatorReading::ApplyDataType(fpVar.get(), dataType);
    }

    // A value of a field read as numbers. A field whose dataType the reader does not read as
    // text or numbers ("boolean", whose values are "true" and "false") is refused for its
    // dataType when a value is no number: that is why its values cannot be read.
    void VerifyNumber(const XMLCh* text) const {
        try {
            BaseTranslator::VerifyDouble(text);
        } catch (const VlmException&) {
            // The dataType is looked at only after the text has failed as a number, so a "boolean"
            // field whose values are written as 0 and 1 passes.
            const XMLCh* dataType = BaseTranslator::GetAttribute(fpElement, Tags::XML_ATT_DATATYPE);
            if (!IsEmpty(dataType) && !BaseTranslator::IsEqual(dataType, Tags::XML_VAL_DOUBLE) &&
                !BaseTranslator::IsEqual(dataType, Tags::XML_VAL_INTEGER) &&
                !BaseTranslator::IsEqual(dataType, TranslatorReading::kFloatDataType)) {
                RaiseMessage(VlmMessageId::kUnsupportedValue, fTranslator.ToString(dataType),
                             std::string(Tags::XML_ATT_DATATYPE));
            }
            // With a numeric dataType, or none, the value itself is to blame, so its own error
            // goes on unchanged.
            throw;
        }
    }

    // A valid Value: the first valid value of a numeric field whose storage is not stated
    // decides between numeric and string storage.
    void ReadValidValue(const DOMElement* value, const XMLCh* text) {
        // An empty text is no number, so a field with stated numeric storage refuses it, with a
        // message that depends on the measure level. When the storage is not stated, the text goes
        // on to the trial below.
        if (IsEmpty(text) && IsNumeric() && fDeclared) {
            if (fpVar->GetMLevel() == ScoreDictVar::CONTINUOUS) {
                RaiseMessage(VlmMessageId::kNullAttribute, Tags::XML_ATT_VALUE, Tags::XML_ELE_VALUE);
            }
            RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, fTranslator.ToString(text), Tags::XML_ATT_VALUE, Tags::XML_ELE_VALUE);
        }
        if (IsNumeric()) {
            if (fDeclared) {
                VerifyNumber(text);
            } else {
                // Set before the trial, so that only one value ever decides. With the values "1"
                // and "A" the field stays numeric and "A" is refused; with "A" and "1" it becomes
                // a string field and "1" is an ordinary category.
                fDeclared = true;
                try {
                    BaseTranslator::VerifyDouble(text);
                } catch (const VlmException&) {
                    // A failed trial is no error here: it is the sign that the field holds text.
                    fpVar->SetVarType(ScoreDictVar::STRING_VAR);
                    fpVar->SetNoSpaceTrim(fKeepBlanks);
                    fpVar->SetEmptyStringOK(true);
                }
            }
        }
        fvValidTexts.push_back(text);
        // Made only after the trial above, so the value has the type that the field ends up with.
        std::unique_ptr<ScoreValue> made(fTranslator.CarefullyMakeVarValue(fpVar.get(), text));
        const XMLCh* display = BaseTranslator::GetAttribute(value, Tags::XML_ATT_VALUE_DISPLAYVALUE);
        const std::string displayText = fTranslator.ToString(IsEmpty(display) ? text : display);
        auto label = std::make_unique<ValueLbl>(made.release(), displayText);
        // The set owns the label once it has accepted it; a refused label is freed here.
        if (fpLabels->Add(label.get())) label.release();
        fvValidUtf8.push_back(fTranslator.ToString(text));
        fHasLabels = true;
    }

    // A null range is allowed and adds nothing; ReadContinuousMissing passes one for a field that
    // is neither a number nor a date or time.
    void AddMissingRange(std::unique_ptr<Range> range) {
        if (range != nullptr && fpMissing->Add(range.get())) range.release();
    }

    // Width, decimals, bounds and the flag's true value; answers false for other names.
    bool ReadFormatExtension(const DOMElement* extension, bool continuous) {
        const XMLCh* name = BaseTranslator::GetAttribute(extension, Tags::XML_ATT_NAME);
        const XMLCh* value = BaseTranslator::GetAttribute(extension, Tags::XML_ATT_VALUE);
        if (BaseTranslator::IsEqual(name, Tags::XML_VAL_NAME_FORMAT)) {
            // A continuous field accepts the format unread, while a categorical one checks that it
            // is an integer. Neither stores it.
            if (continuous) return true;
            BaseTranslator::VerifyInt(value);
        } else if (BaseTranslator::IsEqual(name, Tags::XML_VAL_NAME_WIDTH) ||
                   BaseTranslator::IsEqual(name, Tags::XML_ATT_TRAN_EXT_NAME_STRINGLENGTH)) {
            const int width = BaseTranslator::VerifyInt(value);
            // A continuous field takes the width as given; a categorical one ignores 0 and
            // negative widths. Decimals below follow the same pattern, except that 0 counts for
            // both.
            if (continuous || width > 0) fpVar->SetWidth(width);
        } else if (BaseTranslator::IsEqual(name, Tags::XML_VAL_NAME_DECIMAL)) {
            const int decimals = BaseTranslator::VerifyInt(value);
            if (continuous || decimals >= 0) fpVar->SetDecimal(decimals);
        } else if (BaseTranslator::IsEqual(name, Tags::XML_VAL_NAME_MSLO)) {
            // Bounds are only noted here, since the two come in separate extensions; AddBoundRange
            // makes a range of them after the last child.
            fLower = BaseTranslator::VerifyDouble(value);
            fBoundCounter += kLowerBoundStep;
        } else if (BaseTranslator::IsEqual(name, Tags::XML_VAL_NAME_MSUP)) {
            fUpper = BaseTranslator::VerifyDouble(value);
            fBoundCounter += kUpperBoundStep;
        } else if (!continuous && BaseTranslator::IsEqual(name, kExtFlagTrueValue)) {
            // Reached for categorical fields only. For a continuous field this name counts as
            // unknown and the answer is false.
            fpVar->SetFalgTypeTrueValue(fTranslator.ToString(value));
        } else {
            return false;
        }
        return true;
    }

    // Accepts Value and Extension children and refuses others, so an Interval in a categorical
    // field is an error. The field's type may change at the first valid Value, which affects how
    // the values after it are made.
    void ReadCategoricalChildren() {
        for (DOMElement* child = BaseTranslator::GetFirstChildElt(const_cast<DOMElement*>(fpElement));
             child != nullptr; child = BaseTranslator::GetNextSiblingElt(child)) {
            const XMLCh* tag = child->getTagName();
            if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_VALUE)) {
                const XMLCh* text = BaseTranslator::GetAttributePresent(child, Tags::XML_ATT_VALUE);
                const XMLCh* property = BaseTranslator::GetAttribute(child, Tags::XML_ATT_VALUE_PROPERTY);
                // "invalid" and "missing" are treated alike: both put the value into the missing
                // set.
                if (BaseTranslator::IsEqual(property, Tags::XML_VAL_PROP_INVALID) ||
                    BaseTranslator::IsEqual(property, Tags::XML_VAL_PROP_MISSING)) {
                    // An empty missing text makes sense for strings but not for numbers.
                    if (IsNumeric() && IsEmpty(text)) {
                        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, std::string(), Tags::XML_ATT_VALUE, Tags::XML_ELE_VALUE);
                    }
                    fvMissingTexts.push_back(text);
                    AddMissingRange(std::make_unique<Range>(fTranslator.CarefullyMakeVarValue(fpVar.get(), text)));
                    fHasMissing = true;
                } else if (IsEmpty(property) || BaseTranslator::IsEqual(property, Tags::XML_VAL_PROP_VALID)) {
                    ReadValidValue(child, text);
                } else {
                    RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, fTranslator.ToString(property), Tags::XML_ATT_VALUE_PROPERTY,
                         Tags::XML_ELE_VALUE);
                }
            } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_EXTENSION)) {
                // The answer is not needed: extensions that are no format were already looked at
                // by ReadExtensions.
                ReadFormatExtension(child, false);
            } else {
                RaiseMessage(VlmMessageId::kInvalidValueExpect, fTranslator.ToString(tag),
                     std::string(Tags::XML_ELE_EXTENSION) + ", " + Tags::XML_ELE_VALUE);
            }
        }
    }

    void ReadContinuousChildren() {
        int intervals = 0;
        for (DOMElement* child = BaseTranslator::GetFirstChildElt(const_cast<DOMElement*>(fpElement));
             child != nullptr; child = BaseTranslator::GetNextSiblingElt(child)) {
            const XMLCh* tag = child->getTagName();
            if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_VALUE)) {
                const XMLCh* property = BaseTranslator::GetAttribute(child, Tags::XML_ATT_VALUE_PROPERTY);
                if (BaseTranslator::IsEqual(property, Tags::XML_VAL_PROP_INVALID) ||
                    BaseTranslator::IsEqual(property, Tags::XML_VAL_PROP_MISSING)) {
                    ReadContinuousMissing(child);
                } else if (BaseTranslator::IsEqual(property, Tags::XML_VAL_PROP_VALID)) {
                    ReadValidValue(child, BaseTranslator::GetAttributePresent(child, Tags::XML_ATT_VALUE));
                }
            } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_INTERVAL)) {
                // The count rises before the test, so the first Interval passes and the second is
                // refused before it is read.
                if (++intervals > 1) RaiseMessage(VlmMessageId::kMoreThanOne, Tags::XML_ELE_INTERVAL, Tags::XML_ELE_DATAFIELD);
                // The interval is turned into entries of fpMissing, which is why the field counts
                // as having missing values afterwards.
                PMMLTranslator::handleInterval(fpVar.get(), child, fpMissing.get(), 0);
                fHasMissing = true;
            } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_EXTENSION)) {
                // An extension that holds no format, bound or size is tried as the wrapper of a
                // tree interval.
                if (!ReadFormatExtension(child, true)) ReadTreeInterval(child);
            }
        }
    }

    // Makes the missing value straight from the number, as a date or time value where the field is
    // one. The text is noted in any case, so that ValidAlsoMissing can compare it with the valid
    // texts.
    void ReadContinuousMissing(const DOMElement* value) {
        const XMLCh* text = BaseTranslator::GetAttributePresent(value, Tags::XML_ATT_VALUE);
        std::unique_ptr<Range> range;
        if (IsNumeric()) {
            range = std::make_unique<Range>(new NumericValue(BaseTranslator::VerifyDouble(text)));
        } else if (fpVar->GetVarType() == ScoreDictVar::DATE_TIME_VAR) {
            range = std::make_unique<Range>(
                new DateTimeValue(BaseTranslator::VerifyDouble(text), fpVar->GetDateTimeType()));
        }
        fvMissingTexts.push_back(text);
        AddMissingRange(std::move(range));
        fHasMissing = true;
    }

    // The tree documents' missing interval: Extension / X-DataField / Interval. An X-DataField
    // without a child element is refused rather than silently dropping the missing rule.
    void ReadTreeInterval(const DOMElement* extension) {
        DOMElement* first = BaseTranslator::GetFirstChildElt(const_cast<DOMElement*>(extension));
        // Other extensions end here without an error, because most of what they may say has been
        // read by ReadExtensions.
        if (first == nullptr || !BaseTranslator::IsEqual(first->getTagName(), Tags::XML_ELE_XDATAFIELD)) return;
        // Only the first element inside the wrapper is used.
        DOMElement* interval = BaseTranslator::GetFirstChildElt(first);
        if (interval == nullptr) RaiseMessage(VlmMessageId::kNoChildElement, Tags::XML_ELE_XDATAFIELD);
        PMMLTranslator::handleTreeInterval(interval, fpMissing.get());
        fHasMissing = true;
    }

    // The first valid text equal, ignoring case, to some missing text; null when none.
    const XMLCh* ValidAlsoMissing() const {
        // The comparison is on the texts as written: "NA" and "na" clash, but "1" and "1.0" do
        // not. Each missing text is compared with each valid one, so the cost is the product of
        // both counts.
        for (const XMLCh* missing : fvMissingTexts) {
            for (const XMLCh* valid : fvValidTexts) {
                if (XMLString::compareIString(missing, valid) == 0) return valid;
            }
        }
        return nullptr;
    }

    // Hands the labels to the field and then checks them there. flagCheck limits a flag field to
    // two categories; compareStrings turns on the duplicate check for strings. Numbers are checked
    // for duplicates in either case.
    void AttachLabels(bool flagCheck, bool compareStrings) {
        // A field without valid values gets no label set at all, only the mark that its categories
        // are empty.
        if (!fHasLabels) {
            fpVar->SetEmptyCateValues(true);
            fpLabels.reset();
            return;
        }
        // Must come before the checks below, which count and read the labels through the field.
        fpVar->SetValueLabels(fpLabels.release());
        if (flagCheck && fpVar->IsFlagVariable() && fpVar->GetNumberOfCats() >= 3) {
            RaiseMessage(VlmMessageId::kFlagCategories, Tags::XML_VAL_OT_CATEGORICAL, kValFlag);
        }
        const std::vector<ScoreValueLabel*>& labels = fpVar->GetValueLabels()->GetAllValueLabels();
        const bool isString = fpVar->GetVarType() == ScoreDictVar::STRING_VAR;
        // When strings are not compared, the index is set to the number of labels, which the loop
        // below never reaches, so no duplicate is reported.
        const size_t duplicate = isString && !compareStrings ? labels.size() : FirstDuplicate(labels, isString);
        for (size_t i = 0; i < labels.size(); ++i) {
            // Both checks share one loop, so the error raised belongs to the earliest category at
            // fault. With a missing category at index 2 and a duplicate pair starting at index 5,
            // the missing category is reported.
            if (fpVar->IsMissingValue(labels[i]->GetValue())) {
                RaiseMessage(VlmMessageId::kMissingCategory, labels[i]->GetLabel(), fName);
            }
            if (i == duplicate) {
                RaiseMessage(VlmMessageId::kDuplicateValue, Tags::XML_ATT_VALUE, fvValidUtf8[i], Tags::XML_ELE_DATADICTIONARY);
            }
        }
    }

    // The first category that a later one equals (labels.size() when none), found in
    // n log n time, so that a field of millions of categories reads in seconds. Texts are equal
    // as StringValue::Equal with the field's blank handling and empty texts as values of their
    // own: equal texts, or with trimming equal texts without their trailing blanks, where an
    // empty text differs from one of blanks only. Numbers are equal within the relative
    // tolerance of their values; sorted, a number equal to another is equal to its neighbour.
    size_t FirstDuplicate(const std::vector<ScoreValueLabel*>& labels, bool isString) const {
        size_t first = labels.size();
        if (isString) {
            // Maps each key to the index where it first occurred. The "=" in front keeps real
            // texts apart from the two marker words: the text "empty" has the key "=empty", while
            // an empty text has the key "empty".
            std::unordered_map<std::string, size_t> seen;
            for (size_t i = 0; i < labels.size(); ++i) {
                const ScoreValue* value = labels[i]->GetValue();
                if (value == nullptr) continue;
                const std::string text = value->GetString();
                std::string key;
                if (fKeepBlanks) {
                    key = "=" + text;
                } else {
                    size_t n = text.size();
                    while (n > 0 && text[n - 1] == ' ') --n;
                    // With trimming, "A" and "A  " share the key "=A", and texts of one or three
                    // blanks share "blank".
                    key = n > 0 ? "=" + text.substr(0, n) : (text.empty() ? "empty" : "blank");
                }
                const auto [at, added] = seen.emplace(key, i);
                // emplace keeps the earlier entry, so the index found is that of the first
                // occurrence. For the categories A, B, B, A the second B gives 1, the last A
                // lowers it to 0, and 0 is returned.
                if (!added) first = std::min(first, at->second);
            }
            return first;
        }
        std::vector<size_t> order;
        order.reserve(labels.size());
        for (size_t i = 0; i < labels.size(); ++i) {
            // Labels without a value are left out, because the sort and the comparison below read
            // the value.
            if (labels[i]->GetValue() != nullptr) order.push_back(i);
        }
        // Sorting indices leaves the labels in document order. For the numbers 3, 1, 3 the order
        // becomes 1, 0, 2; the neighbours 0 and 2 are equal, and the answer is 0.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return labels[a]->GetValue()->GetDouble() < labels[b]->GetValue()->GetDouble();
        });
        for (size_t k = 1; k < order.size(); ++k) {
            // The minimum takes both indices, because two numbers that are equal only within the
            // tolerance may stand in the sorted order with the later category first.
            if (*labels[order[k - 1]] == *labels[order[k]]) first = std::min({first, order[k - 1], order[k]});
        }
        return first;
    }

    // The set goes to the field only when something was read into it; otherwise it is dropped and
    // the field is given none. fpMissing is null after either path, so whatever adds to it must
    // run before.
    void AttachMissing() {
        if (fHasMissing) {
            fpVar->SetMissingValues(fpMissing.release());
        } else {
            fpMissing.reset();
        }
    }

    void AddBoundRange() {
        // The counter may be 0 here, and the answer tells whether a range was added. The flag is
        // only ever set, so missing values read from the children are not forgotten.
        if (fTranslator.HandleVORNMissingInterval(fpMissing.get(), fBoundCounter, fLower, fUpper)) fHasMissing = true;
    }

    // Category checks run before the missing values are attached, so a category inside a
    // missing range or interval is accepted.
    void FinishCategorical() {
        // The bounds must be in the set before AttachMissing gives it away.
        AddBoundRange();
        if (const XMLCh* valid = ValidAlsoMissing()) RaiseMessage(VlmMessageId::kValidAndInvalid, fTranslator.ToString(valid));
        AttachLabels(true, true);
        AttachMissing();
    }

    void FinishContinuous() {
        // The same clash as in a categorical field, but reported as a missing category together
        // with the field name.
        if (const XMLCh* valid = ValidAlsoMissing()) RaiseMessage(VlmMessageId::kMissingCategory, fTranslator.ToString(valid), fName);
        // A continuous field cannot be marked as a flag, so that check is off, and string
        // duplicates are not compared.
        AttachLabels(false, false);
        AddBoundRange();
        AttachMissing();
    }

    PMMLTranslator& fTranslator;
    const DOMElement* fpElement;
    std::string fName;
    std::unique_ptr<DictVar> fpVar;
    std::unique_ptr<ValueLabelSet> fpLabels;
    std::unique_ptr<MissingValueSet> fpMissing;
    // This pointer and the text pointers below refer to strings inside the DOM document, which
    // must stay alive and unchanged while the field is read.
    const XMLCh* fpStorage = nullptr;
    bool fDeclared = false;
    bool fKeepBlanks = false;
    std::vector<const XMLCh*> fvValidTexts;
    // The valid texts in the output encoding, in the order read; AttachLabels takes the text for
    // its duplicate message from here.
    std::vector<std::string> fvValidUtf8;
    std::vector<const XMLCh*> fvMissingTexts;
    double fLower;
    double fUpper;
    int fBoundCounter = 0;
    // The two flags tell whether the label set and the missing set go to the field or are
    // discarded at the end.
    bool fHasLabels = false;
    bool fHasMissing = false;
};

} // namespace

// Holds the state of one dictionary: construct it, pass the children to ReadChild in document
// order, then call Finish once. Until Finish the dictionary belongs to this object, so an error on
// the way frees it with the fields read so far.
PMMLTranslator::DictionaryReading::DictionaryReading(PMMLTranslator& translator, bool withEncoders)
    : fTranslator(translator), fWithEncoders(withEncoders), fpDictionary(std::make_unique<BaseDictionary>()) {
    ScoringLog::GetInstance()->TraceText(1, "Enter:%s", kTraceName);
    // Field names are converted by the transcoder, so it must exist before the first ReadChild.
    if (fTranslator.GetTranscoder() == nullptr) fTranslator.CreateTranscoder(fTranslator.fEncoding);
}

// Defined here because deleting the dictionary through its smart pointer needs the complete type,
// which this source includes.
PMMLTranslator::DictionaryReading::~DictionaryReading() = default;

// Skips an Extension, reads a DataField, and refuses other elements. A field is counted only after
// it has been read without error.
void PMMLTranslator::DictionaryReading::ReadChild(const DOMElement* child) {
    const XMLCh* tag = child->getTagName();
    if (IsEqual(tag, Tags::XML_ELE_EXTENSION)) return;
    if (!IsEqual(tag, Tags::XML_ELE_DATAFIELD)) {
        RaiseMessage(VlmMessageId::kInvalidNodeExpect, fTranslator.ToString(tag),
                     std::string(Tags::XML_ELE_DATAFIELD) + ", " + Tags::XML_ELE_EXTENSION, Tags::XML_ELE_DATADICTIONARY);
    }
    // A field without a usable name fails before the try block, as there is no name yet to add as
    // context.
    const XMLCh* xName = GetAttributePresent(child, Tags::XML_ATT_DATAFIELD_NAME);
    if (IsBlank(xName)) RaiseMessage(VlmMessageId::kNullAttribute, Tags::XML_ATT_DATAFIELD_NAME, Tags::XML_ELE_DATAFIELD);
    const std::string name = fTranslator.ToString(xName);
    try {
        // Inside the try block, so that the message about a duplicate carries the field name as
        // context like other errors of the field.
        if (fpDictionary->GetVar(name) != nullptr) RaiseMessage(VlmMessageId::kDuplicateVariable, name, Tags::XML_ELE_DATADICTIONARY);
        std::unique_ptr<DictVar> field = DataFieldReader(fTranslator, child, name).Read(fWithEncoders);
        // The dictionary owns the field once it has accepted it.
        if (fpDictionary->AddVar(name, field.get())) field.release();
        ++fFields;
    } catch (const VlmException& error) {
        throw WithContext(error, name);
    }
}

// Compares the declared number of fields with the number read and then gives the dictionary to the
// caller, leaving this object empty. With a declared 5 and four DataField elements read, it raises
// the mismatch and the dictionary stays here to be freed.
ScoreDictionary* PMMLTranslator::DictionaryReading::Finish(const DOMElement* dataDictionary) {
    // The attribute is optional, so its absence is accepted, while an attribute that is there but
    // blank is an error.
    if (HasAttribute(dataDictionary, Tags::XML_ATT_DATADICT_NUMBEROFFIELDS)) {
        const XMLCh* declared = GetAttribute(dataDictionary, Tags::XML_ATT_DATADICT_NUMBEROFFIELDS);
        if (IsBlank(declared)) {
            RaiseMessage(VlmMessageId::kNullAttribute, Tags::XML_ATT_DATADICT_NUMBEROFFIELDS, Tags::XML_ELE_DATADICTIONARY);
        }
        const int number = fTranslator.VerifyInt(declared);
        if (number != fFields) {
            RaiseMessage(VlmMessageId::kCountMismatch, std::to_string(number), Tags::XML_ATT_DATADICT_NUMBEROFFIELDS,
                         std::to_string(fFields), Tags::XML_ELE_DATAFIELD, Tags::XML_ELE_DATADICTIONARY);
        }
    }
    // Written only on success; a reading that fails leaves the "Enter" line without its "Exit".
    ScoringLog::GetInstance()->TraceText(1, "Exit:%s", kTraceName);
    return fpDictionary.release();
}

ScoreDictionary* PMMLTranslator::ParseDictionary(const DOMElement* dataDictionary, bool withEncoders) {
    if (dataDictionary == nullptr) {
        // The trace line is written here because the DictionaryReading, which otherwise writes it,
        // is never built on this path.
        ScoringLog::GetInstance()->TraceText(1, "Enter:%s", kTraceName);
        RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_DATADICTIONARY, Tags::XML_ELE_PMML);
    }
    // A local object, so an exception from the loop or from Finish destroys it together with the
    // unfinished dictionary.
    DictionaryReading reading(*this, withEncoders);
    try {
        for (DOMElement* child = GetFirstChildElt(const_cast<DOMElement*>(dataDictionary)); child != nullptr;
             child = GetNextSiblingElt(child)) {
            reading.ReadChild(child);
        }
        // Finish stays inside the try block, so a wrong field count gets the same context as an
        // error in a field.
        return reading.Finish(dataDictionary);
    } catch (const VlmException& error) {
        // An error inside a field named "age" arrives with three layers: the cause, then "age"
        // from ReadChild, then the dictionary element added here.
        throw WithContext(error, Tags::XML_ELE_DATADICTIONARY);
    }
}

} // namespace AkVelmoraScore_820
