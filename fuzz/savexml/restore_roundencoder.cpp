// Fuzz target: the savexml restore of AkRoundEncoder. See RestoreFuzz.h.

#include "statbase/variables/AkRoundEncoder.h"
#include "statbase/variables/IAkVariable.h"

#include "RestoreFuzz.h"

#include <string>
#include <vector>

namespace {

namespace ax = AkXML_820;
using Var = ax::IAkVariable;

ax::AkRoundEncoder Make() {
    ax::AkRoundEncoder e(Var::TruncateWeight);
    e.AddDiscreteUserMissing(-1.0, "none");
    // The interval 1000 to 2000 does not cover the single value -1, so the sample carries both
    // forms of user-missing value, discrete and interval, on an encoder built with TruncateWeight.
    e.SetMissingInterval(1000.0, 2000.0);
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return savexmlfuzz::RestoreOne(data, size, Make);
}
