/*
 * Prints one random specification's block of G, group by group, to the display output.
 */
#include "glmmfit/estimation/GLMMGBlock.h"

#include "statbase/core/AkDisplay.h"

namespace AkGLMM_800 {

using namespace AkDisplay_820;

void GLMMGBlock::Display() const {
    DisplayText(1, "Begin display of GLMMBlock");
    DisplayI("Index of the random specification", randomSpecIndex);
    DisplayIV("Random group variables", groupVars);
    DisplayI("Number of groups", static_cast<int>(groups.size()));
    // Each entry pairs a group's category values with its own matrix; without groups the loop
    // prints nothing and the count shows 0.
    for (const auto& group : groups) {
        DisplayIV("Group category values", group.first);
        DisplayText(1, "Block of G matrix:");
        group.second.Display();
    }
    DisplayText(1, "End display of GLMMBlock");
}

} // namespace AkGLMM_800
