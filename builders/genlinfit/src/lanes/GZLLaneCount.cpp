/*
 * Asks the processor once for its vector width and turns the answer into the lane count that
 * UsableLanes limits the kernels by.
 */
#include "lanes/GZLLanes.h"
#include "lanes/GZLVectorForms.h"

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {

#if AK_GZL_X86_LANES
bool VectorForms::ProcessorHasAvx512() {
    static const bool has = __builtin_cpu_supports("avx512f");
    return has;
}

bool VectorForms::ProcessorHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

int RegisterLanes() {
#if AK_GZL_X86_LANES
    static const int lanes = VectorForms::ProcessorHasAvx512() ? 8 : VectorForms::ProcessorHasAvx2() ? 4 : 2;
    return lanes;
#elif AK_GZL_LANES
    return 2;
#else
    return 1;
#endif
}

// A static initializer that runs before this one reads 0, so UsableLanes(4) gives it 2.
extern const int gProcessorLanes = RegisterLanes();

std::vector<int> LaneCountsRun() {
    std::vector<int> counts;
    for (int lanes : {1, 2, 4, 8}) {
        // Without AVX2 a vector build narrows 4 to 2, so 4 is left out while 8 stays.
        if (UsableLanes(lanes) == lanes)
            counts.push_back(lanes);
    }
    return counts;
}

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800
