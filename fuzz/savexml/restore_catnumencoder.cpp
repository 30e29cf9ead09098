// Fuzz target: the savexml restore of AkCatNumEncoder. See RestoreFuzz.h.

#include "statbase/variables/AkCatNumEncoder.h"
#include "statbase/variables/IAkVariable.h"

#include "RestoreFuzz.h"

#include <string>
#include <vector>

namespace {

namespace ax = AkXML_820;
using Var = ax::IAkVariable;

// RestoreOne saves this state before reading and compares it after a failed restore. Labels stand
// in the order of the values, 3.0 with "three", so reorder both together.
ax::AkCatNumEncoder Make() {
    ax::AkCatNumEncoder e(std::vector<double>{3.0, 1.0, 2.0});
    e.SetValueLabels({"three", "one", "two"});
    e.AddDiscreteUserMissing(99.0, "n/a");
    e.SetMissingInterval(-5.0, -1.0);
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return savexmlfuzz::RestoreOne(data, size, Make);
}
