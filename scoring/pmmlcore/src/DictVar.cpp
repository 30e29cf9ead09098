/*
 * Describes one variable of a model: its name, type, measurement level and formatting flags, plus
 * optional objects for missing values, labels, statistics, a default value, probabilities and an
 * encoder. The variable owns those objects: the setters take them over, copies clone them and the
 * destructor deletes them. Its main work is judging values, where IsMissingValue applies the
 * system-missing and range rules and PassesLabelsAndKind then checks the value against the labels
 * or the expected kind. IsValidValue and IsUsableValue combine the two steps.
 */
#include "pmmlcore/DictVar.h"

#include "pmmlcore/MissingValueSet.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreEncoder.h"
#include "pmmlcore/ScoreMissingValueSet.h"
#include "pmmlcore/ScoreValueProbabilitySet.h"
#include "pmmlcore/ScoreVarStats.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/ValueLabelSet.h"
#include "pmmlcore/ValueLbl.h"

#include "OwnedPointers.h"

namespace AkVelmoraScore_820 {

DictVar::DictVar(const std::string& name, VariableType type) : fName(name), fVarType(type) {}

DictVar::DictVar(const DictVar& other) : ScoreDictVar(other), fVarType(other.fVarType) {
    CopyFrom(other);
}

DictVar& DictVar::operator=(const DictVar& other) {
    // Without the self test, DeleteOwned would destroy the very objects that CopyFrom is about to
    // clone.
    if (this != &other) {
        DeleteOwned();
        CopyFrom(other);
    }
    return *this;
}

DictVar::~DictVar() { DeleteOwned(); }

// Sets the pointers to null as well as deleting. If a clone throws during assignment, the
// destructor then finds null and not a pointer that was already freed.
void DictVar::DeleteOwned() {
    DeleteAndNull(fpMissingValues);
    DeleteAndNull(fpValueLabels);
    DeleteAndNull(fpStats);
    DeleteAndNull(fpDefValue);
    DeleteAndNull(fpValueProbabilities);
    DeleteAndNull(fpEncoder);
}

// Overwrites the owned pointers without deleting what they held, so it may run only on a new
// object or after DeleteOwned. A new field has to be added here, and a new owned pointer in
// DeleteOwned too.
void DictVar::CopyFrom(const DictVar& other) {
    fName = other.fName;
    fLabel = other.fLabel;
    fVarType = other.fVarType;
    fDateTimeType = other.fDateTimeType;
    fNumericDataType = other.fNumericDataType;
    fMLevel = other.fMLevel;
    fDecimals = other.fDecimals;
    fWidth = other.fWidth;
    fpMissingValues = CloneOrNull(other.fpMissingValues);
    fpValueLabels = CloneOrNull(other.fpValueLabels);
    fpStats = CloneOrNull(other.fpStats);
    fValueIndex = other.fValueIndex;
    fEncodedValueIndex = other.fEncodedValueIndex;
    fNoSpaceTrim = other.fNoSpaceTrim;
    fEmptyStringOK = other.fEmptyStringOK;
    fXMeasure = other.fXMeasure;
    fFlagVariable = other.fFlagVariable;
    fUsageEnabled = other.fUsageEnabled;
    fOutlierHandling = other.fOutlierHandling;
    fpDefValue = CloneOrNull(other.fpDefValue);
    fpValueProbabilities = CloneOrNull(other.fpValueProbabilities);
    fpEncoder = CloneOrNull(other.fpEncoder);
    fEmptyCateValues = other.fEmptyCateValues;
    fFlagTrueValue = other.fFlagTrueValue;
}

ScoreDictVar* DictVar::Clone() const { return new DictVar(*this); }

// Variables are equal when their names are, whatever their type, labels or missing values.
bool DictVar::operator==(const ScoreDictVar& other) const { return fName == other.GetName(); }

bool DictVar::IsLabelledValue(const ScoreValue* value) const {
    if (fpValueLabels == nullptr) return false;
    for (const ScoreValueLabel* label : fpValueLabels->GetAllValueLabels()) {
        const ScoreValue* labelled = label->GetValue();
        // Dereferences value without a test, so the caller must have ruled out null, as
        // IsMissingValue does.
        if (labelled != nullptr && *value == *labelled) return true;
    }
    return false;
}

bool DictVar::IsMissingValue(const ScoreValue* value) const {
    if (value == nullptr) return true;
    const bool numeric = fVarType == kNUMERIC_VAR || fVarType == DATE_TIME_VAR;
    // For a string variable the system-missing test is skipped, and only the missing set can make
    // a non-null value missing.
    if (numeric && value->IsSystemMissingValue()) return true;
    if (fpMissingValues == nullptr) return false;
    // The missing test runs for every value read while scoring: read the ranges of the set
    // this library builds in place rather than through the interface's copy of the list.
    auto inAny = [value](const std::vector<ScoreValueRange*>& ranges) {
        for (const ScoreValueRange* range : ranges) {
            if (range->IsInRange(value)) return true;
        }
        return false;
    };
    // The cast gives null when the set is some other implementation, and the interface's own list
    // is then used. Both ways must give the same answer.
    const auto* own = dynamic_cast<const MissingValueSet*>(fpMissingValues);
    const bool inRange = own != nullptr ? inAny(own->GetRanges()) : inAny(fpMissingValues->GetMissingValues());
    if (!inRange) return false;
    // A labelled number is a valid category even inside a missing range.
    return !(numeric && IsLabelledValue(value));
}

bool DictVar::IsValidValue(const ScoreValue* value) const {
    if (IsMissingValue(value)) return false;
    return PassesLabelsAndKind(value);
}

bool DictVar::IsUsableValue(const ScoreValue* value) const {
    if (value == nullptr) return false;
    // A shortcut for a variable without a missing set and labels. It must agree with what
    // IsMissingValue and PassesLabelsAndKind would answer in that case, so a change to either of
    // them has to be repeated here.
    if (fpMissingValues == nullptr && fpValueLabels == nullptr) {
        // Only the system-missing value of a numeric or date-time variable is missing here.
        if ((fVarType == kNUMERIC_VAR || fVarType == DATE_TIME_VAR) && value->IsSystemMissingValue()) return false;
        if (fVarType != kNUMERIC_VAR) return true;
        const ScoreValue::ValueType kind = value->GetType();
        return kind == ScoreValue::NUMERIC || kind == ScoreValue::DATE_TIME;
    }
    // The qualified name calls this class's own test directly, so an override in a derived class
    // would not be used here, while IsValidValue makes an ordinary call.
    if (DictVar::IsMissingValue(value)) return false;
    return PassesLabelsAndKind(value);
}

bool DictVar::PassesLabelsAndKind(const ScoreValue* value) const {
    // For ordinal and nominal variables the labels form a closed list: a value that matches none
    // of them is refused, and so is every value when the set is empty. At other levels labels do
    // not restrict the values.
    if (fpValueLabels != nullptr && (fMLevel == ORDINAL || fMLevel == NOMINAL)) {
        for (const ScoreValueLabel* label : fpValueLabels->GetAllValueLabels()) {
            const ScoreValue* labelled = label->GetValue();
            if (labelled == nullptr) continue;
            // Strings are compared under the variable's own trimming and empty-text flags, so
            // changing these flags can change which category a text matches.
            const bool match = IsString() ? labelled->Equal(value, fNoSpaceTrim, fEmptyStringOK)
                                          : *value == *labelled;
            if (match) return true;
        }
        return false;
    }
    // The kind matters only for a numeric variable without labels, which accepts numbers and
    // date-times. The value must not be null here.
    return fVarType != kNUMERIC_VAR || fpValueLabels != nullptr ||
           value->GetType() == ScoreValue::NUMERIC || value->GetType() == ScoreValue::DATE_TIME;
}

bool DictVar::SetName(const std::string& name) {
    if (name.empty()) return false;
    fName = name;
    return true;
}

void DictVar::SetFormat(int decimals, int width) {
    fDecimals = decimals;
    fWidth = width;
}

// The variable takes over the object and later deletes it, so it must come from new and must not
// be shared with another variable. The same holds for the other setters that use ReplaceOwned.
void DictVar::SetVarStats(ScoreVarStats* stats) { ReplaceOwned(fpStats, stats); }

std::string DictVar::GetLabelOfValue(const ScoreValue* value) const {
    return fpValueLabels != nullptr ? fpValueLabels->GetLabelOfValue(value) : std::string();
}

void DictVar::SetMissingValues(ScoreMissingValueSet* missing) {
    ReplaceOwned(fpMissingValues, missing);
}

void DictVar::SetValueLabels(ScoreValueLabelSet* labels) { ReplaceOwned(fpValueLabels, labels); }

// The caller owns the new value. A date-time variable gets null, so the result must be tested
// before use.
ScoreValue* DictVar::ToMyValue(const std::string& text) const {
    if (fVarType == STRING_VAR) return new StringValue(text);
    if (fVarType == kNUMERIC_VAR) return new NumericValue(text);
    return nullptr;
}

// Avoids the allocation of ToMyValue and has to follow the same choice of types. When it returns
// false, x has not been changed.
bool DictVar::ToMyNumber(const std::string& text, double& x) const {
    // The values ToMyValue makes, read in place.
    if (fVarType == STRING_VAR) {
        x = StringValue(text).GetDouble();
        return true;
    }
    if (fVarType == kNUMERIC_VAR) {
        x = NumericValue(text).GetDouble();
        return true;
    }
    return false;
}

void DictVar::Display(std::ostream& out) const {
    out << "Start ScoreDictVar Display:\n";
    out << "Var Name = " << fName << "; ";
    out << "Var Lable = " << fLabel << "; ";
    if (fVarType == kNUMERIC_VAR) {
        out << "Var Type = kNUMERIC_VAR; ";
    } else if (fVarType == STRING_VAR) {
        out << "Var Type = STRING_VAR; ";
    }
    switch (fMLevel) {
    case NOMINAL: out << "Var level =  Nominal; "; break;
    case ORDINAL: out << "Var level =  Ordinal; "; break;
    case CONTINUOUS: out << "Var level =  Continuous; "; break;
    default: out << "Var level = unknown;"; break;
    }
    out << "\n";
    if (fpValueLabels != nullptr) fpValueLabels->Display(out);
    if (fpMissingValues != nullptr) fpMissingValues->Display(out);
    if (!fXMeasure.empty()) out << "x-Measure: " << fXMeasure << "\n";
    out << "End of ScoreDictVar Display.\n\n";
}

int DictVar::GetNumberOfCats() const {
    // A continuous variable counts as one category whatever its labels. Without labels any other
    // level gives 0.
    if (fMLevel == CONTINUOUS) return 1;
    return fpValueLabels != nullptr ? fpValueLabels->Size() : 0;
}

void DictVar::SetNoSpaceTrim(bool on) {
    // On a variable that is not a string the call is silently ignored.
    if (IsString()) fNoSpaceTrim = on;
}

void DictVar::SetEmptyStringOK(bool on) {
    if (IsString()) fEmptyStringOK = on;
}

bool DictVar::SetFlagVariable(bool on) {
    // The level has to be set before the flag. At any other level the call returns false and
    // leaves the flag as it was, even when the flag is to be turned off.
    if (fMLevel != ORDINAL && fMLevel != NOMINAL) return false;
    fFlagVariable = on;
    return true;
}

void DictVar::SetDefValue(ScoreValue* value) { ReplaceOwned(fpDefValue, value); }

void DictVar::SetValueProbabilities(ScoreValueProbabilitySet* priors) {
    ReplaceOwned(fpValueProbabilities, priors);
}

void DictVar::SetEncoder(ScoreEncoder* encoder) { ReplaceOwned(fpEncoder, encoder); }

bool DictVar::AddScoreValueLabel(ScoreValue* value, const std::string& label) {
    if (fpValueLabels == nullptr) fpValueLabels = new ValueLabelSet();
    // Nothing is taken over in this case, so a value passed with an empty label still belongs to
    // the caller.
    if (value == nullptr || label.empty()) return false;
    if (fpValueLabels->Contains(value)) {
        // The first label of a value stays; the duplicate value was handed over.
        delete value;
        return false;
    }
    fpValueLabels->Add(new ValueLbl(value, label));
    return true;
}

} // namespace AkVelmoraScore_820
