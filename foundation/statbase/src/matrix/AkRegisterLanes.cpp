/*
 * Reports a lane count of 8, 4 or 2 from CPU features and lowers a request to fit, so 6 becomes 4,
 * never below 2.
 */
#include "statbase/matrix/AkRegisterLanes.h"

namespace ReVero_820 {

int AkRegisterLanes::Widest() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const int lanes = __builtin_cpu_supports("avx512f") ? 8 : __builtin_cpu_supports("avx2") ? 4 : 2;
    return lanes;
#else
    return 2;
#endif
}

int AkRegisterLanes::Usable(int lanes) {
    const int most = Widest();
    if (lanes >= 8 && most >= 8)
        return 8;
    if (lanes >= 4 && most >= 4)
        return 4;
    return 2;
}

} // namespace ReVero_820
