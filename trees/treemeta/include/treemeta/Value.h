#ifndef TREEMETA_VALUE_H
#define TREEMETA_VALUE_H

#include <string>

#include "treemeta/Variant.h"

namespace mdt_800 {

// A value with its label.
class Value {
public:
    /// The real 0 with an empty label.
    Value() : fValue(0.0) {}
    Value(const Variant& value) : fValue(value) {}

    const Variant& GetValue() const { return fValue; }
    const std::string& GetLabel() const { return fLabel; }
    void SetLabel(const std::string& label) { fLabel = label; }
    void SetLabel(const char* label) { fLabel = label != nullptr ? label : ""; }

    /// Equal values and equal labels.
    bool operator==(const Value& other) const { return fValue == other.fValue && fLabel == other.fLabel; }
    /// By value only.
    bool operator<(const Value& other) const { return fValue < other.fValue; }
    bool operator>(const Value& other) const { return fValue > other.fValue; }

private:
    Variant fValue;
    std::string fLabel;
};

} // namespace mdt_800

#endif
