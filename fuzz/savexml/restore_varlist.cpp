// Fuzz target: the savexml restore of AkVarList. See RestoreFuzz.h.

#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"

#include "RestoreFuzz.h"

#include <string>
#include <vector>

namespace {

namespace ax = AkXML_820;
using Var = ax::IAkVariable;

ax::AkVarList Make() {
    ax::AkVarList list;
    list.AddContVar("age", "Age", 0.0, 120.0, Var::InputRole, true, 4);
    // Index 0 is age because it was added first; a variable put ahead of it would take the missing
    // value instead.
    list.GetEncoderAt(0)->AddDiscreteUserMissing(-1.0, "refused");
    list.AddCatVar("grade", "Grade", std::vector<double>{1, 2, 3},
                   std::vector<std::string>{"low", "mid", "high"}, Var::InputRole);
    // Text categories without labels, where grade pairs the numbers 1, 2, 3 with low, mid, high.
    list.AddCatVar("colour", "Colour", std::vector<std::string>{"red", "blue"},
                   Var::TargetRole);
    list.SetWeightVar("w", "Weight", Var::RoundWeight);
    // A second continuous variable, without the 0 to 120 given for age.
    list.AddContVar("y", "Response", Var::TargetResponseRole);
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return savexmlfuzz::RestoreOne(data, size, Make);
}
