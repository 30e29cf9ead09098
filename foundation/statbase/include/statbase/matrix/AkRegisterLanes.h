#ifndef STATBASE_MATRIX_AKREGISTERLANES_H
#define STATBASE_MATRIX_AKREGISTERLANES_H

namespace ReVero_820 {

// How many doubles the processor's vector registers hold, for the kernels that choose their
// lane count when they run. Every kernel that asks gives the same bits on every lane count:
// each lane does the scalar operations in their order, without fused multiply-add.
class AkRegisterLanes {
public:
    // 8 with 512-bit registers (AVX-512F), 4 with 256-bit ones (AVX2), 2 otherwise. Asked of
    // the processor once a process.
    static int Widest();
    // The lane count a kernel takes when asked for `lanes`: the widest of 2, 4 and 8 that is at
    // most both `lanes` and Widest(), so that a road the processor lacks is never taken.
    static int Usable(int lanes);
};

} // namespace ReVero_820

#endif
