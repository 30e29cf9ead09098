// Fuzz target: the savexml restore of AkContEncoder. See RestoreFuzz.h.

#include "statbase/variables/AkContEncoder.h"
#include "statbase/variables/IAkVariable.h"

#include "RestoreFuzz.h"

#include <string>
#include <vector>

namespace {

namespace ax = AkXML_820;
using Var = ax::IAkVariable;

// The missing value -1 and the missing interval 100 to 200 both lie outside the 0 to 10 given to
// the constructor, so they don't overlap it.
ax::AkContEncoder Make() {
    ax::AkContEncoder e(0.0, 10.0, 5);
    e.AddDiscreteUserMissing(-1.0, "refused");
    e.SetMissingInterval(100.0, 200.0);
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return savexmlfuzz::RestoreOne(data, size, Make);
}
