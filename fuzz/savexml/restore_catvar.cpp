// Fuzz target: the savexml restore of AkCatVar. See RestoreFuzz.h.

#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/IAkVariable.h"

#include "RestoreFuzz.h"

#include <string>
#include <vector>

namespace {

namespace ax = AkXML_820;
using Var = ax::IAkVariable;

ax::AkCatVar Make() {
    ax::AkCatVar v("colour", "Colour", 3, Var::StringCategoricalLevel, Var::TargetRole, true);
    // Categories are added through the variable's own encoder. The replacement set below, "red",
    // is one of these texts, while "?" is registered as missing.
    for (const char* t : {"red", "green", "blue"}) v.GetEncoder()->Encode(std::string(t));
    v.GetEncoder()->AddDiscreteUserMissing(std::string("?"), "unknown");
    v.SetBinaryFlag(true, 1);
    v.SetMissingValueReplacement("red");
    return v;
}

} // namespace

// Make is passed uncalled, so RestoreOne builds a new variable for each input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return savexmlfuzz::RestoreOne(data, size, Make);
}
