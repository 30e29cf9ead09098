// Fuzz target: the savexml restore of AkContVar. See RestoreFuzz.h.

#include "statbase/variables/AkContVar.h"
#include "statbase/variables/IAkVariable.h"

#include "RestoreFuzz.h"

#include <string>
#include <vector>

namespace {

namespace ax = AkXML_820;
using Var = ax::IAkVariable;

ax::AkContVar Make() {
    ax::AkContVar v("age", "Age", 0.0, 120.0, Var::InputRole, true, 4);
    // Added through the encoder the variable hands out, after construction. The value -1 lies
    // outside the 0 to 120 passed to the constructor, so the sample holds a user-missing value
    // apart from those numbers.
    v.GetEncoder()->AddDiscreteUserMissing(-1.0, "refused");
    v.SetMean(37.25);
    v.SetMissingValueReplacement("40");
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return savexmlfuzz::RestoreOne(data, size, Make);
}
