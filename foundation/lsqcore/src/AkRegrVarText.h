#ifndef LSQCORE_AKREGRVARTEXT_H
#define LSQCORE_AKREGRVARTEXT_H

// The texts the regression exporters write for a variable of the host's list: its name and the
// label of one of its category codes, empty when the variable or its encoder is not there.

#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"

#include <string>

namespace ReVero_820 {
namespace AkRegrVarText {

inline std::string VariableName(const AkXML_820::AkVarList& variables, int index) {
    const AkXML_820::IAkVariable* v = variables.GetVarAt(index);
    return v != nullptr ? v->GetVariableName() : std::string();
}

inline std::string CategoryText(const AkXML_820::AkVarList& variables, int index, int category) {
    const AkXML_820::IAkVariable* v = variables.GetVarAt(index);
    const AkXML_820::IAkEncoder* encoder = v != nullptr ? v->GetEncoder() : nullptr;
    return encoder != nullptr ? encoder->Decode(category) : std::string();
}

} // namespace AkRegrVarText
} // namespace ReVero_820

#endif
