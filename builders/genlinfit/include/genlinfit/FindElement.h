#ifndef GENLINFIT_FINDELEMENT_H
#define GENLINFIT_FINDELEMENT_H

#include <vector>

namespace GZLM_NAMESPACE_800 {

// The index of the first element equal to value, -1 when there is none.
template <class T>
int FindElement(T value, const std::vector<T>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == value)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace GZLM_NAMESPACE_800

#endif
