/*
 * Describes one host data field, string or numeric, and turns it into a variable of an AkVarList
 * whose record slot the field then fills. CreateFieldInfo picks the subclass from the storage
 * text, and the setters collect categories, ranges, statistics and formats before AddToVarList
 * hands them to the list. AddToVarList keeps the returned index in fVarIndex; the missing-value
 * setup, the flag helpers and the record readers all reach the variable or slot through it. The
 * readers fetch from fpDataHelper by fHostIndex, a separate numbering. In a Record, string fields
 * store encoder codes while numeric fields store the numbers themselves.
 */
#include "hostutil/FieldInfo.h"

#include "hostutil/HostStatus.h"

#include "hostservices/XMLVocabulary.h"

#include "statbase/core/AkMV.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkContVar.h"

#include <charconv>
#include <cstddef>

namespace AkTb_820 {

using AkXML_820::AkCatVar;
using AkXML_820::AkContVar;
using AkXML_820::IAkVariable;

namespace {

// The largest finite double. The pair -kHuge and kHuge stands for a range without limits where a
// continuous field brings none of its own.
constexpr double kHuge = 1.7976931348623157e308;

// The categorical variable of a field: a placeholder of one category, or the categories with
// the category numbers (when there are any) and the value labels.
template <typename T>
int AddCategories(AkXML_820::AkVarList& list, const std::string& name, const std::string& label, bool placeholder,
                  IAkVariable::MeasureLevel level, const std::vector<T>& categories, const std::vector<double>& numbers,
                  const std::vector<std::string>& labels, IAkVariable::VariableRole role) {
    // A placeholder has no category values from which the measure level could be told, so the
    // level is passed only here; the other two calls hand over the typed vector instead.
    if (placeholder) return list.AddCatVar(name, label, 1, level, role);
    if (numbers.empty()) return list.AddCatVar(name, label, categories, labels, role);
    return list.AddCatVar(name, label, categories, numbers, labels, role);
}

} // namespace

// --- model field ---------------------------------------------------------------------------------

bool FieldInfo::ModelField::IsPredictedValue() const { return fKind == TbCppHelperV1::XMLEntities::PredictedValue; }
bool FieldInfo::ModelField::IsProbability() const { return fKind == TbCppHelperV1::XMLEntities::Probability; }
bool FieldInfo::ModelField::IsConfidence() const {
    // The kind alone is not enough: a residual counts as a confidence only when it also carries
    // the confidence tag.
    return fKind == TbCppHelperV1::XMLEntities::Residual && fTag == TAG_CONFIDENCE;
}

// --- FieldInfo ------------------------------------------------------------------------------------

FieldInfo::~FieldInfo() = default;

// Matches whole texts exactly, case included. Unknown text must yield STORAGE_UNKNOWN_ID, because
// CreateFieldInfo relies on it to refuse the field.
FieldInfo::Storage FieldInfo::ToFieldStorage(const std::string& text) {
    if (text == STORAGE_INTEGER) return INTEGER;
    if (text == STORAGE_REAL) return REAL;
    if (text == STORAGE_STRING) return STRING;
    if (text == STORAGE_DATE) return DATE;
    if (text == STORAGE_TIME) return TIME;
    if (text == STORAGE_TIMESTAMP) return TIMESTAMP;
    return STORAGE_UNKNOWN_ID;
}

// Unlike unknown storage, unknown type text does not stop a field from being created: it becomes
// TYPELESS. For numeric fields only RANGE leads to a continuous variable, so TYPELESS, AUTO and
// the rest end up categorical.
FieldInfo::Type FieldInfo::ToFieldType(const std::string& text) {
    if (text == TYPE_AUTO) return AUTO;
    if (text == TYPE_RANGE) return RANGE;
    if (text == TYPE_DISCRETE) return DISCRETE;
    if (text == TYPE_SET) return SET;
    if (text == TYPE_OEDEREDSET) return ORDEREDSET;
    if (text == TYPE_FLAG) return FLAG;
    return TYPELESS;
}

// Unknown text gives NONE, which RoleOf treats as an input; only the adapter can later mark such a
// variable as having no role.
FieldInfo::Direction FieldInfo::ToFieldDirection(const std::string& text) {
    if (text == Direction_IN) return IN;
    if (text == Direction_OUT) return OUT;
    if (text == Direction_BOTH) return BOTH;
    if (text == Direction_PARTITION) return PARTITION;
    if (text == Direction_FREQWEIGHT) return FREQWEIGHT;
    if (text == Direction_SPLIT) return SPLIT;
    if (text == Direction_RECORDID) return RECORDID;
    return NONE;
}

// Returns a newly allocated field that the caller must take over, or nullptr when the storage text
// is unknown. The storage is tested before the allocation, so a refusal leaves nothing to free.
FieldInfo* FieldInfo::CreateFieldInfo(const std::string& name, const std::string& label, const std::string& storageText,
                                      const std::string& typeText, const std::string& directionText, int hostIndex) {
    const Storage storage = ToFieldStorage(storageText);
    if (storage == STORAGE_UNKNOWN_ID) return nullptr;
    FieldInfo* field = storage == STRING ? static_cast<FieldInfo*>(new StrFieldInfo()) : new NumericFieldInfo();
    Type type = ToFieldType(typeText);
    const Direction direction = ToFieldDirection(directionText);
    // A numeric weight has to be continuous, since SetFrequencyRoundingOption refuses every type
    // but RANGE. A weight declared as a set, for example, becomes RANGE here.
    if (direction == FREQWEIGHT && storage != STRING && type != RANGE) type = RANGE;
    field->SetFieldBaseInfo(name, label, storage, type, direction, hostIndex);
    return field;
}

// Replaces the six basic properties together and leaves categories, ranges and statistics alone.
// That lets InputAdapter rename a base field that is already filled.
void FieldInfo::SetFieldBaseInfo(const std::string& name, const std::string& label, Storage storage, Type type,
                                 Direction direction, int hostIndex) {
    fName = name;
    fLabel = label;
    fStorage = storage;
    fType = type;
    fDirection = direction;
    fHostIndex = hostIndex;
}

void FieldInfo::SetPartitionValue(const std::vector<std::string>& values, const std::vector<bool>& marks) {
    // Both vectors must hold exactly three entries. Any other size is ignored without notice, and
    // the values set earlier stay.
    if (values.size() != 3 || marks.size() != 3) return;
    fvPartitionValues = values;
    fvPartitionMarks = marks;
}

void FieldInfo::GetPartitionValue(std::vector<std::string>& values, std::vector<bool>& marks) const {
    values = fvPartitionValues;
    marks = fvPartitionMarks;
}

// Stores the element and takes it over, so the caller must not delete it. The overload taking a
// list attaches a clone of it to the variable.
void FieldInfo::SetFieldFormatXML(const AkXML_820::XMLElement* format) {
    fpFieldFormat.reset(const_cast<AkXML_820::XMLElement*>(format));
}

bool FieldInfo::SetBaseField(FieldInfo* base) {
    // A base field can be set once only. On success this field owns the base; on false the pointer
    // still belongs to the caller.
    if (fpBaseField != nullptr || base == nullptr) return false;
    fpBaseField.reset(base);
    return true;
}

bool FieldInfo::SetDiscreteStatField(const std::map<std::string, double>& statistics) {
    // An empty map is refused and does not clear statistics set earlier.
    if (statistics.empty()) return false;
    fDiscreteStats = statistics;
    return fDiscreteStats.size() == statistics.size();
}

void FieldInfo::GetDiscreteStatField(std::map<std::string, double>& statistics) const {
    // Without statistics the caller's map keeps its content, so an unchanged map does not prove
    // that anything was read.
    if (!fDiscreteStats.empty()) statistics = fDiscreteStats;
}

void FieldInfo::SetModelField(const std::string& group, const std::string& kind, const std::string& targetField,
                              const std::string& targetFieldStorage, const std::string& value, const std::string& tag) {
    fModelField.fGroup = group;
    fModelField.fKind = kind;
    fModelField.fTargetField = targetField;
    // The target's storage arrives as text and goes through the same mapping as the field's own,
    // so unknown text becomes STORAGE_UNKNOWN_ID.
    fModelField.fTargetFieldStorage = ToFieldStorage(targetFieldStorage);
    fModelField.fValue = value;
    fModelField.fTag = tag;
}

void FieldInfo::SetBinaryFlagValue(int value) {
    // Values other than 0 and 1 are dropped and the earlier one stays. SetBinaryFlag checks the
    // range again before it passes the value on.
    if (value == 0 || value == 1) fBinaryFlagValue = value;
}

// Everything but a record ID and a target comes out as an input, including NONE and FREQWEIGHT. A
// weight set through SetFrequencyRoundingOption does not depend on this role, because it enters
// the list by SetWeightVar.
IAkVariable::VariableRole FieldInfo::RoleOf(Direction direction, bool targetAsInput) {
    if (direction == RECORDID) return IAkVariable::RecordIDRole;
    if (direction == OUT) return targetAsInput ? IAkVariable::InputRole : IAkVariable::TargetRole;
    return IAkVariable::InputRole;
}

// Parses the number at the start of the text, independent of the locale, and ignores what follows:
// "12abc" gives 12. Text without a leading number, with a leading blank, or with a number outside
// the double range gives 0.0.
double FieldInfo::LeadingNumber(const std::string& text) {
    double value = 0.0;
    const char* begin = text.data();
    // from_chars accepts a minus sign but no plus sign, so "+7.5" would fail to parse without this
    // step.
    if (!text.empty() && *begin == '+') ++begin;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    return error == std::errc() && end != begin ? value : 0.0;
}

void FieldInfo::AddStorageType(AkXML_820::AkVarList& list) {
    IAkVariable* variable = list.GetVarAt(fVarIndex);
    // The cast carries the number over unchanged, so INTEGER to TIMESTAMP must have the same
    // values in both enumerations. Storage outside that range is not passed on.
    if (variable != nullptr && fStorage >= INTEGER && fStorage <= TIMESTAMP)
        variable->SetVariableStorage(static_cast<IAkVariable::VariableStorage>(fStorage));
}

void FieldInfo::SetOrdinalFlag(AkXML_820::AkVarList& list) {
    // The cast gives null for an absent variable as well as for one that is not categorical, so
    // one test covers both.
    auto* variable = dynamic_cast<AkCatVar*>(list.GetVarAt(fVarIndex));
    if (variable != nullptr && fType == ORDEREDSET) variable->SetOrdinalFlag(true);
}

void FieldInfo::SetBinaryFlag(AkXML_820::AkVarList& list) {
    auto* variable = dynamic_cast<AkCatVar*>(list.GetVarAt(fVarIndex));
    // A FLAG field whose value was never set to 0 or 1 gets no binary mark and stays an ordinary
    // categorical variable.
    if (variable != nullptr && fType == FLAG && (fBinaryFlagValue == 0 || fBinaryFlagValue == 1))
        variable->SetBinaryFlag(true, fBinaryFlagValue);
}

// Shared last part of AddToVarList for categorical variables. A negative index means the list
// refused the variable; fVarIndex then keeps its old value and -1 goes back to the caller.
int FieldInfo::FinishCategorical(AkXML_820::AkVarList& list, int index) {
    if (index < 0) return -1;
    // Must come before the calls below, since each of them looks up its variable or encoder by
    // fVarIndex.
    fVarIndex = index;
    DealWithMissingValue(list);
    AddStorageType(list);
    SetOrdinalFlag(list);
    SetBinaryFlag(list);
    SetFieldFormatXML(list);
    return index;
}

void FieldInfo::SetFieldFormatXML(AkXML_820::AkVarList& list) {
    IAkVariable* variable = list.GetVarAt(fVarIndex);
    // The variable gets a clone, so the field keeps its own element and can be added to another
    // list later.
    if (variable != nullptr && fpFieldFormat != nullptr) variable->SetFieldFormatElement(fpFieldFormat->Clone());
}

// --- StrFieldInfo ---------------------------------------------------------------------------------

bool StrFieldInfo::IsValidVariable(int* error) const {
    // A record ID needs no categories, as its values identify records. The error code is written
    // only on failure.
    if (!fvCategories.empty() || fDirection == RECORDID) return true;
    if (error != nullptr) *error = HostStatus::kNoCategories;
    return false;
}

void StrFieldInfo::AddCategoryValue(std::string value, bool missing, double number, std::string label) {
    // Remembers only the kind of the latest value. DealWithMissingValue registers missing values
    // only if this is true, so they have to be added after the regular ones.
    fLastAddedMissing = missing;
    if (missing) {
        fvMissingTexts.push_back(std::move(value));
        fvMissingLabels.push_back(std::move(label));
    } else {
        // Value and number are pushed together so that the two vectors stay parallel;
        // AddCategories passes them on as a pair.
        fvCategories.push_back(std::move(value));
        fvCategoryNumbers.push_back(number);
    }
}

int StrFieldInfo::AddToVarList(AkXML_820::AkVarList& list, const Direction& direction, bool targetAsInput,
                               bool placeholderCategories, bool keepAsGiven) {
    // Three cases give a placeholder: the caller asks for one, there are no categories and the
    // field need not be kept as given, or a record ID is kept as given. An input kept as given
    // without categories is added with its empty list instead. The test uses the field's own
    // fDirection, while the direction argument decides only the role.
    const bool placeholder =
        placeholderCategories || (!keepAsGiven && fvCategories.empty()) || (keepAsGiven && fDirection == RECORDID);
    return FinishCategorical(list, AddCategories(list, fName, fLabel, placeholder, IAkVariable::StringCategoricalLevel,
                                                 fvCategories, fvCategoryNumbers, fvValueLabels,
                                                 RoleOf(direction, targetAsInput)));
}

void StrFieldInfo::DealWithMissingValue(AkXML_820::AkVarList& list) {
    // Texts and labels are read by the same index below, so their counts must agree.
    if (!fLastAddedMissing || fvMissingTexts.size() != fvMissingLabels.size()) return;
    AkXML_820::IAkEncoder* encoder = list.GetEncoderAt(fVarIndex);
    if (encoder == nullptr) return;
    for (size_t i = 0; i < fvMissingTexts.size(); ++i) encoder->AddDiscreteUserMissing(fvMissingTexts[i], fvMissingLabels[i]);
}

// Writes the category's code into the record. Without an encoder the record stays untouched and
// the value is not reported as missing; a slot that InRecord rejects is reported as missing, also
// without a write.
void StrFieldInfo::GetValue(AkCommon_820::Record& record, bool& missing, bool learnCategories) {
    missing = false;
    if (fpEncoder == nullptr) return;
    if (!InRecord(record.Size())) {
        missing = true;
        return;
    }
    // The slot gets the missing code before the host is asked, so the early return below cannot
    // leave a value from the previous record in it.
    record[fVarIndex] = -1.0;
    const char* text = nullptr;
    bool hostMissing = true;
    if (fpDataHelper != nullptr) fpDataHelper->getInputStringValue(fHostIndex, text, hostMissing);
    if (hostMissing || text == nullptr) {
        missing = true;
        return;
    }
    // learnCategories chooses between Encode and EncodeConst. Either way, a code of -1 is reported
    // as missing below.
    const double code = learnCategories ? fpEncoder->Encode(std::string(text)) : fpEncoder->EncodeConst(std::string(text));
    record[fVarIndex] = code;
    missing = code == -1.0;
}

// Stores the text itself rather than a code, so this reader needs no encoder. A missing value is
// marked in the record unless the slot lies outside it.
void StrFieldInfo::GetValue(AkCommon_820::ValueRecord& record, bool& missing) {
    const char* text = nullptr;
    missing = true;
    if (!InRecord(record.Size())) return;
    if (fpDataHelper != nullptr) fpDataHelper->getInputStringValue(fHostIndex, text, missing);
    if (missing || text == nullptr) {
        // Set again because the host may report a value as present and still deliver a null text.
        missing = true;
        record.SetMissingValue(fVarIndex);
    } else {
        record.SetValue(fVarIndex, std::string(text));
    }
}

void StrFieldInfo::GetRawValue(AkCommon_820::RawRecord& record, bool& missing) {
    const char* text = nullptr;
    missing = true;
    if (!InRecord(record.Size())) return;
    if (fpDataHelper != nullptr) fpDataHelper->getInputStringValue(fHostIndex, text, missing);
    AkCommon_820::RawData& slot = record[fVarIndex];
    if (missing || text == nullptr) {
        missing = true;
        // Only the mark changes; text and storage type keep what they held before, so a consumer
        // has to test the mark first.
        slot.missing = true;
        return;
    }
    slot.text = text;
    slot.storageType = STRING;
    slot.missing = false;
}

bool StrFieldInfo::IsSubsetCategories(const std::vector<std::string>& categories, int* error) {
    // A list longer than the field's own fails before any comparison, and repeats count towards
    // its length: {"a", "a"} does not fit into {"a"}. An empty list passes.
    bool subset = categories.size() <= fvCategories.size();
    for (size_t i = 0; subset && i < categories.size(); ++i) {
        bool found = false;
        for (const std::string& c : fvCategories) found = found || c == categories[i];
        subset = found;
    }
    if (!subset && error != nullptr) *error = HostStatus::kNotSubsetOfCategories;
    return subset;
}

// --- NumericFieldInfo -----------------------------------------------------------------------------

bool NumericFieldInfo::IsValidVariable(int* error) const {
    // fvValues holds the categories of a categorical field but the low and high bounds of a
    // continuous one, so this accepts either.
    if (!fvValues.empty() || fDirection == RECORDID) return true;
    if (error != nullptr) *error = HostStatus::kNoCategories;
    return false;
}

// Shares fBinned with SetBinningCutpoint, so the later of the two calls decides whether binning is
// on. A count below 2 tells AddToVarList to use the cut points rather than a number of bins.
void NumericFieldInfo::SetBinningNumber(int count, bool binned) {
    fBinned = binned;
    fBinCount = count;
}

void NumericFieldInfo::SetBinningCutpoint(const std::vector<double>& cuts, bool binned) {
    fBinned = binned;
    fvCutpoints = cuts;
}

void NumericFieldInfo::AddCategoryValue(std::string value, bool missing, double number, std::string label) {
    fLastAddedMissing = missing;
    // Categories arrive as text and are kept as numbers. Text without a leading number is stored
    // as 0.0.
    const double x = LeadingNumber(value);
    if (missing) {
        fvMissingValues.push_back(x);
        fvMissingLabels.push_back(std::move(label));
    } else {
        fvValues.push_back(x);
        fvCategoryNumbers.push_back(number);
    }
}

void NumericFieldInfo::SetMinMax(double low, double high, bool missing) {
    fLastAddedMissing = missing;
    if (missing) {
        fMissingRangeSet = true;
        fMissingLow = low;
        fMissingHigh = high;
    } else {
        // The bounds are appended, and readers take the first two entries as low and high. They
        // are therefore right only if fvValues was empty before this call.
        fvValues.push_back(low);
        fvValues.push_back(high);
    }
}

void NumericFieldInfo::GetMinMax(double& low, double& high, bool missing) const {
    // The missing range is returned even if none was set. The regular range is written only when
    // both bounds exist; otherwise the caller's variables keep their values.
    if (missing) {
        low = fMissingLow;
        high = fMissingHigh;
    } else if (fvValues.size() >= 2) {
        low = fvValues[0];
        high = fvValues[1];
    }
}

bool NumericFieldInfo::SetFrequencyRoundingOption(IAkVariable::WRoundingOption option) {
    // Turns the field into the weight, which sends AddToVarList to SetWeightVar. Categorical
    // fields are refused and stay unchanged.
    if (fType != RANGE) return false;
    fWeight = true;
    fRounding = option;
    return true;
}

int NumericFieldInfo::AddToVarList(AkXML_820::AkVarList& list, const Direction& direction, bool targetAsInput,
                                   bool placeholderCategories, bool keepAsGiven) {
    const IAkVariable::VariableRole role = RoleOf(direction, targetAsInput);
    int index = -1;
    if (fType == RANGE) {
        // The unlimited range is written into the field itself, so afterwards GetMinMax returns it
        // and IsValidVariable accepts the field.
        if (!keepAsGiven && fvValues.empty()) {
            fvValues.push_back(-kHuge);
            fvValues.push_back(kHuge);
        }
        // A weight leaves here early: it gets missing values and storage, but no range, role,
        // statistics or format.
        if (fWeight) {
            index = list.SetWeightVar(fName, fLabel, fRounding);
            if (index < 0) return -1;
            fVarIndex = index;
            DealWithMissingValue(list);
            AddStorageType(list);
            return index;
        }
        const bool pair = fvValues.size() >= 2;
        double low = pair ? fvValues[0] : -kHuge;
        double high = pair ? fvValues[1] : kHuge;
        if (pair) {
            // Collected statistics take precedence over the declared range, each bound by itself.
            // With a declared range of 0 to 100, a minimum of 3 and no maximum, the variable gets
            // 3 to 100.
            if (!AkCommon_820::AkMV::IsMissing(fContinuousStats.Minimum)) low = fContinuousStats.Minimum;
            if (!AkCommon_820::AkMV::IsMissing(fContinuousStats.Maximum)) high = fContinuousStats.Maximum;
        }
        if (!pair) {
            // Kept as given without a range: the variable gets no range of its own.
            index = fBinned && fBinCount < 2 ? list.AddContVar(fName, fLabel, fvCutpoints, true, role)
                                             : list.AddContVar(fName, fLabel, role);
        } else if (fBinned && fBinCount < 2) {
            // A bin count below 2 cannot describe bins, so the cut points do. With a count of 5,
            // the other branch passes the number and leaves the cut points out.
            index = list.AddContVar(fName, fLabel, low, high, fvCutpoints, true, role);
        } else {
            index = list.AddContVar(fName, fLabel, low, high, role, fBinned, fBinCount);
        }
        if (index < 0) return -1;
        fVarIndex = index;
        if (auto* variable = dynamic_cast<AkContVar*>(list.GetVarAt(index))) {
            // Only statistics that are present are copied, so the system-missing value never
            // reaches the variable as if it were a real mean or weight sum.
            if (!AkCommon_820::AkMV::IsMissing(fMean)) variable->SetMean(fMean);
            if (!AkCommon_820::AkMV::IsMissing(fStdDev)) variable->SetStdDev(fStdDev);
            if (!AkCommon_820::AkMV::IsMissing(fContinuousStats.SumFreqWts)) variable->SetSumFreqWts(fContinuousStats.SumFreqWts);
            if (!AkCommon_820::AkMV::IsMissing(fContinuousStats.SumCompWts)) variable->SetSumCompWts(fContinuousStats.SumCompWts);
        }
        DealWithMissingValue(list);
        AddStorageType(list);
        FieldInfo::SetFieldFormatXML(list);
        return index;
    }
    // Same rule as for string fields; here fvValues takes the place of the category texts.
    const bool placeholder =
        placeholderCategories || (!keepAsGiven && fvValues.empty()) || (keepAsGiven && fDirection == RECORDID);
    return FinishCategorical(list, AddCategories(list, fName, fLabel, placeholder, IAkVariable::NumericCategoricalLevel,
                                                 fvValues, fvCategoryNumbers, fvValueLabels, role));
}

void NumericFieldInfo::DealWithMissingValue(AkXML_820::AkVarList& list) {
    // Zero values and zero labels also agree, so a field with only a missing range passes this
    // test and reaches the interval below.
    if (!fLastAddedMissing || fvMissingValues.size() != fvMissingLabels.size()) return;
    AkXML_820::IAkEncoder* encoder = list.GetEncoderAt(fVarIndex);
    if (encoder == nullptr) return;
    for (size_t i = 0; i < fvMissingValues.size(); ++i) encoder->AddDiscreteUserMissing(fvMissingValues[i], fvMissingLabels[i]);
    // An interval needs a low bound strictly below the high one. A range of 9 to 9 is not
    // registered.
    if (fMissingRangeSet && fMissingLow < fMissingHigh) encoder->SetMissingInterval(fMissingLow, fMissingHigh);
}

// Fetches one value from the host and returns false if it is missing or there is no helper. Only
// INTEGER storage fills the integer argument; all other storage, dates and times included, is read
// as a double.
bool NumericFieldInfo::ReadHostValue(double& value, long long& integer) {
    bool missing = true;
    if (fpDataHelper == nullptr) return false;
    if (fStorage == INTEGER) {
        fpDataHelper->getInputValue(fHostIndex, integer, missing);
        // Callers get the value in both forms. A double holds whole numbers exactly only up to
        // 2^53, so callers that need larger ones use the integer.
        if (!missing) value = static_cast<double>(integer);
    } else {
        fpDataHelper->getInputValue(fHostIndex, value, missing);
    }
    return !missing;
}

void NumericFieldInfo::GetValue(AkCommon_820::Record& record, bool& missing, bool /*learnCategories*/) {
    // A continuous field starts at the system-missing value, any other at -1; numeric
    // categories are stored as their values. Only the host's missing mark, or the
    // system-missing value of a continuous field, is missing: a category coded -1 is a value.
    if (!InRecord(record.Size())) {
        missing = true;
        return;
    }
    const double start = fType == RANGE ? AkCommon_820::AkMV::Missing() : -1.0;
    // Written before the read, so a value missing at the host leaves this start value in the slot
    // and not the previous record's number.
    record[fVarIndex] = start;
    double value = 0.0;
    long long integer = 0;
    if (!ReadHostValue(value, integer)) {
        missing = true;
        return;
    }
    record[fVarIndex] = value;
    missing = fType == RANGE && AkCommon_820::AkMV::IsMissing(value);
}

void NumericFieldInfo::GetValue(AkCommon_820::ValueRecord& record, bool& missing) {
    if (!InRecord(record.Size())) {
        missing = true;
        return;
    }
    double value = 0.0;
    long long integer = 0;
    missing = !ReadHostValue(value, integer);
    if (missing) record.SetValue(fVarIndex, AkCommon_820::AkMV::Missing());
    else if (fStorage == INTEGER) record.SetValue(fVarIndex, integer);
    else record.SetValue(fVarIndex, value);
}

void NumericFieldInfo::GetRawValue(AkCommon_820::RawRecord& record, bool& missing) {
    if (!InRecord(record.Size())) {
        missing = true;
        return;
    }
    double value = 0.0;
    long long integer = 0;
    missing = !ReadHostValue(value, integer);
    AkCommon_820::RawData& slot = record[fVarIndex];
    if (missing) {
        slot.missing = true;
        return;
    }
    // storageType tells which member holds the value: intValue for INTEGER, realValue for
    // everything else. The member not used keeps its old content.
    if (fStorage == INTEGER) slot.intValue = integer;
    else slot.realValue = value;
    slot.storageType = fStorage;
    slot.missing = false;
}

bool NumericFieldInfo::IsSubsetCategories(const std::vector<std::string>& categories, int* error) {
    bool subset = categories.size() <= fvValues.size();
    for (size_t i = 0; subset && i < categories.size(); ++i) {
        // Categories are compared as numbers, not as text, so "1.50" matches a category of 1.5.
        // The comparison is exact, without tolerance.
        const double x = LeadingNumber(categories[i]);
        bool found = false;
        for (double v : fvValues) found = found || v == x;
        subset = found;
    }
    if (!subset && error != nullptr) *error = HostStatus::kNotSubsetOfCategories;
    return subset;
}

} // namespace AkTb_820
