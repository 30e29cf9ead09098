// Fuzz target: the savexml restore of AkStringEncoder. See RestoreFuzz.h.

#include "statbase/variables/AkStringEncoder.h"
#include "statbase/variables/IAkVariable.h"

#include "RestoreFuzz.h"

#include <string>
#include <vector>

namespace {

namespace ax = AkXML_820;
using Var = ax::IAkVariable;

ax::AkStringEncoder Make() {
    // The values are not in alphabetical order, so their given order differs from a sorted one.
    ax::AkStringEncoder e(std::vector<std::string>{"b", "a", "c"});
    // Two labels for three values: the label list is shorter than the value list.
    e.SetValueLabels({"B", "A"});
    e.AddDiscreteUserMissing(std::string("-"), "dash");
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return savexmlfuzz::RestoreOne(data, size, Make);
}
