#ifndef GLMMFIT_GLMMFIRSTSUBJECTDATA_H
#define GLMMFIT_GLMMFIRSTSUBJECTDATA_H

#include <vector>

namespace AkGLMM_800 {

/// The records of the first subject of the training data, as the data-structure table shows
/// them: the subject variables and the first subject's values of them, the repeated-measure
/// variables with each stored record's values, the target (events) value and the trials value
/// of each stored record. At most ten records are stored; had-more-records tells that the
/// subject has more.
struct GLMMFirstSubjectData {
    std::vector<int> subjectVars;
    std::vector<int> subjectValues;
    std::vector<int> repeatedVars;
    std::vector<std::vector<int>> repeatedValues;
    std::vector<double> targetValues;
    std::vector<double> trialsValues;
    bool hadMoreRecords = false;

    /// Writes the data to the display stream.
    void Display() const;
};

} // namespace AkGLMM_800

#endif
