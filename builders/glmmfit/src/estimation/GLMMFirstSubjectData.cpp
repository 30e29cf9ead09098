/*
 * Prints the data held for the first subject to the display output, between a begin and an end
 * line.
 */
#include "glmmfit/estimation/GLMMFirstSubjectData.h"

#include "statbase/core/AkDisplay.h"

namespace AkGLMM_800 {

using namespace AkDisplay_820;

void GLMMFirstSubjectData::Display() const {
    DisplayText(1, "Begin display of GLMMFirstSubjectData");
    DisplayIV("Indices of all subject variables", subjectVars);
    DisplayIV("Categories of all subject variables", subjectValues);
    DisplayIV("Indices of all repeated measure variables", repeatedVars);
    for (std::size_t n = 0; n < repeatedValues.size(); ++n) {
        // Records are numbered from 1, so repeatedValues[0] appears as record 1; this line serves
        // as the heading of the unlabelled values below it.
        DisplayI("Values of repeated measure variables for record", static_cast<int>(n + 1));
        DisplayIV("", repeatedValues[n]);
    }
    DisplayDV("Values of target variable (or events variable) for all records.", targetValues, false);
    // An empty trials vector is left out together with its heading.
    if (!trialsValues.empty())
        DisplayDV("Values of the trials variable for all records.", trialsValues, false);
    DisplayB("Had more records?", hadMoreRecords);
    DisplayText(1, "End display of GLMMFirstSubjectData");
}

} // namespace AkGLMM_800
