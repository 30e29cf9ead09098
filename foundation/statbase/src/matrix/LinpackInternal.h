#ifndef STATBASE_SRC_LINPACKINTERNAL_H
#define STATBASE_SRC_LINPACKINTERNAL_H

// Helpers shared by the two source files of Linpack.

#include <cmath>
#include <cstddef>

namespace ReVero_820 {
namespace linpack_detail {

// Column-major view with 1-based indices: (i, j) at (i-1) + (j-1)*ld.
class ColMajor {
public:
    ColMajor(double* base, int ld) : fpBase(base), fLd(ld) {}
    double& operator()(int i, int j) const {
        return fpBase[static_cast<std::ptrdiff_t>(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * fLd];
    }
    double* Ptr(int i, int j) const { return &(*this)(i, j); }

private:
    double* fpBase;
    int fLd;
};

// Fortran's SIGN(a, b): |a| with the sign of b.
inline double Sign(double a, double b) {
    return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}

// Moves powers of ten from det[0] into det[1] until 1 <= |det[0]| < 10. A value that is
// not finite (or is NaN) is left alone: the loops would never end on it.
inline void NormalizeDeterminant(double* det) {
    if (!std::isfinite(det[0]))
        return;
    const double ten = 10.0;
    while (!(std::fabs(det[0]) >= 1.0)) {
        det[0] = ten * det[0];
        det[1] = det[1] - 1.0;
    }
    while (!(std::fabs(det[0]) < ten)) {
        det[0] = det[0] / ten;
        det[1] = det[1] + 1.0;
    }
}

} // namespace linpack_detail
} // namespace ReVero_820

#endif
