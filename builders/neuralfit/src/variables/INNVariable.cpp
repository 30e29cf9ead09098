#include "neuralfit/variables/INNVariable.h"

namespace AkNNCommon_820 {

using AkNeural_820::INNVariable;

namespace {

// The table's text, or the prefix and the number for a value outside it.
void WriteText(std::ostream& out, int value, const char* const* texts, int count, const char* prefix) {
    if (value >= 0 && value < count) {
        out << texts[value] << std::endl;
    } else {
        out << prefix << value << std::endl;
    }
}

} // namespace

void Display(std::ostream& out, INNVariable::MeasureLevel value) {
    static const char* const kTexts[] = {"Unknown measure level", "Continuous", "Numeric Categorical",
                                         "String Categorical"};
    WriteText(out, value, kTexts, 4, "Measure level ");
}

void Display(std::ostream& out, INNVariable::VariableRole value) {
    static const char* const kTexts[] = {"Undefined variable role", "Input", "Output", "Unused variable"};
    WriteText(out, value, kTexts, 4, "Variable role ");
}

void Display(std::ostream& out, INNVariable::VariableStorage value) {
    static const char* const kTexts[] = {"Undefined variable storage", "Integer", "Real", "String",
                                         "Date", "Time", "Timestamp"};
    WriteText(out, value, kTexts, 7, "Variable storage ");
}

} // namespace AkNNCommon_820
