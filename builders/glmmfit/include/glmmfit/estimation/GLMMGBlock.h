#ifndef GLMMFIT_GLMMGBLOCK_H
#define GLMMFIT_GLMMGBLOCK_H

#include "statbase/matrix/AkSymMatrix.h"

#include <utility>
#include <vector>

namespace AkGLMM_800 {

/// The G-matrix blocks of one random-effect block, one per group: filled by the output
/// statistics and read by the statistical-output document. Copies are independent.
struct GLMMGBlock {
    int randomSpecIndex = 0;
    int nRandomParams = 0;
    std::vector<int> groupVars;
    /// Per group: its category values and its G-matrix block.
    std::vector<std::pair<std::vector<int>, ReVero_820::AkSymMatrix>> groups;

    /// Writes the block to the display stream.
    void Display() const;
};

} // namespace AkGLMM_800

#endif
