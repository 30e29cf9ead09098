#include "statbase/variables/IAkVariable.h"

#include "statbase/core/AkDisplay.h"

#include <cstddef>
#include <utility>

namespace AkXML_820 {

namespace {

// The line "name" + the text of value in the table, or " = unrecognized" for a value the
// table does not hold.
template <std::size_t N>
void DisplayEnum(std::string name, int value, const char* const (&texts)[N]) {
    if (value >= 0 && static_cast<std::size_t>(value) < N) {
        name += texts[value];
    } else {
        name += " = unrecognized";
    }
    AkDisplay_820::DisplayText(1L, name);
}

const char* const kMeasureLevelTexts[] = {
    " = Unknown measure level", " = Continuous", " = Numeric Categorical",
    " = String Categorical",    " = Frequency weight",
};

const char* const kRoleTexts[] = {
    " = Undefined variable role", " = Target", " = Target Response", " = Frequency weight",
    " = Input", " = Possible Input", " = Unused variable", " = Record ID variable",
};

const char* const kStorageTexts[] = {
    " = Undefined variable storage", " = Integer", " = Real", " = String", " = Date",
    " = Time", " = Timestamp",
};

const char* const kRoundingTexts[] = {
    " = Truncate to smaller int", " = Round to closest int", " = As is - no change",
};

const char* const kStatusTexts[] = {" = OK", " = Constant", " = Invalid"};

} // namespace

void Display(std::string name, IAkVariable::MeasureLevel level) {
    DisplayEnum(std::move(name), level, kMeasureLevelTexts);
}

void Display(std::string name, IAkVariable::VariableRole role) {
    DisplayEnum(std::move(name), role, kRoleTexts);
}

void Display(std::string name, IAkVariable::VariableStorage storage) {
    DisplayEnum(std::move(name), storage, kStorageTexts);
}

void Display(std::string name, IAkVariable::WRoundingOption option) {
    DisplayEnum(std::move(name), option, kRoundingTexts);
}

void Display(std::string name, IAkVariable::VarStatus status) {
    DisplayEnum(std::move(name), status, kStatusTexts);
}

} // namespace AkXML_820
