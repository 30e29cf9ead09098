#include "GLMMCovBuildCommon.h"

#include <algorithm>

namespace GLMMCovar_800 {
namespace CovBuildCommon {

int FindInSegment(const std::vector<int>& segment, int row) {
    const auto it = std::lower_bound(segment.begin(), segment.end(), row);
    if (it == segment.end() || *it != row)
        return -1;
    return static_cast<int>(it - segment.begin());
}

} // namespace CovBuildCommon
} // namespace GLMMCovar_800
