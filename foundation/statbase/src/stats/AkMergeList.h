#ifndef STATBASE_SRC_AKMERGELIST_H
#define STATBASE_SRC_AKMERGELIST_H

#include <vector>

namespace ReVero_820 {
namespace detail {

// Merges a list of accumulators (null entries skipped) into `target` with its Merge. The first
// non-null entry decides the shape: false, with nothing merged, when there is none, when it has
// no variables, or when the target has variables and their count differs. `prepare` is given
// that first entry before anything is merged (a target may take its shape from it); false at
// the first entry the target refuses, the earlier ones staying merged.
template <class Accum, class P, class Prepare>
bool MergeNonNullList(Accum& target, const std::vector<P>& list, Prepare prepare) {
    P first = nullptr;
    for (P p : list) {
        if (p != nullptr) {
            first = p;
            break;
        }
    }
    if (first == nullptr || first->GetNVars() <= 0)
        return false;
    if (target.GetNVars() > 0 && target.GetNVars() != first->GetNVars())
        return false;
    prepare(*first);
    for (P p : list) {
        if (p != nullptr && !target.Merge(*p))
            return false;
    }
    return true;
}

} // namespace detail
} // namespace ReVero_820

#endif
