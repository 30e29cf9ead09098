// Fuzz target: the savexml restore of AkWeightVar. See RestoreFuzz.h.

#include "statbase/variables/AkWeightVar.h"
#include "statbase/variables/IAkVariable.h"

#include "RestoreFuzz.h"

#include <string>
#include <vector>

namespace {

namespace ax = AkXML_820;
using Var = ax::IAkVariable;

ax::AkWeightVar Make() {
    ax::AkWeightVar v("w", "Weight", Var::RoundWeight);
    // A weight of 0 becomes a user-missing value, added through the encoder of the variable once
    // that has been built with RoundWeight.
    v.GetEncoder()->AddDiscreteUserMissing(0.0, "none");
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return savexmlfuzz::RestoreOne(data, size, Make);
}
