#ifndef PMMLCORE_SRC_ENCODERLABELS_H
#define PMMLCORE_SRC_ENCODERLABELS_H

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

// Sets the value label of code in a categorical encoder with count categories: the labels are
// first extended with empty texts to count; a code outside 0 .. count - 1 changes nothing else.
inline void SetCategoryLabel(std::vector<std::string>& labels, int count, int code, const std::string& label) {
    if (static_cast<int>(labels.size()) < count) labels.resize(static_cast<size_t>(count));
    if (code >= 0 && code < count) labels[static_cast<size_t>(code)] = label;
}

} // namespace AkVelmoraScore_820

#endif
