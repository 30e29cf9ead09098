// The dense rectangular matrix's product with a block-diagonal matrix and a window of a packed
// symmetric one. It lives on the block-diagonal matrix's side so that the dependency runs one
// way: the block-diagonal matrix builds on the packed and the rectangular ones.

#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"

#include "statbase/matrix/AkSymMatrix.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ReVero_820 {

namespace {

inline std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

} // namespace

bool AkRectMatrix::ComputeBlockDiagSR(const AkSymBlockDiagMatrix& b, int k, const AkSymMatrix& s, int r0, int c0,
                                      int h, int m) {
    const int nb = b.GetNRows();
    // A negative k would reach rows above the window (and before row 0).
    if (r0 < 0 || c0 < 0 || h < 0 || m < 0 || k < 0 || nb < 0 || static_cast<int64_t>(r0) + h > s.GetNRows() ||
        static_cast<int64_t>(c0) + m > static_cast<int64_t>(r0) + 1 || static_cast<int64_t>(nb) + k > h)
        return false;
    if (fiNRows != nb || fiNCols != m) {
        if (!SetNRowsCols(nb, m, true))
            return false;
    } else {
        Clear();
    }
    const double* p = s.AsVectorConst().data();
    const int top = r0 + k; // the window's first row in S
    for (int blk = 0; blk < b.GetNBlocks(); ++blk) {
        const int st = b.GetBlockStartIndex(blk), size = b.GetBlockSize(blk);
        const std::vector<double>* dv = nullptr;
        const AkSymMatrix* dm = nullptr;
        if (b.GetDiagonalBlock(blk, dv)) {
            for (int i = 0; i < size; ++i) {
                const double x = (*dv)[U(i)];
                const double* w = p + AkSymMatrix::PackedIndex(top + st + i, c0);
                double* out = fvData.data() + Pos(st + i, 0);
                for (int j = 0; j < m; ++j)
                    out[j] = x * w[j];
            }
        } else if (b.GetDenseBlock(blk, dm)) {
            const double* q = dm->AsVectorConst().data();
            for (int i = 0; i < size; ++i) {
                double* out = fvData.data() + Pos(st + i, 0);
                for (int c = 0; c < size; ++c) {
                    const double bic = i >= c ? q[AkSymMatrix::PackedIndex(i, c)] : q[AkSymMatrix::PackedIndex(c, i)];
                    if (bic == 0.0)
                        continue;
                    // Row top + st + c of the window lies in the lower triangle: consecutive.
                    const double* w = p + AkSymMatrix::PackedIndex(top + st + c, c0);
                    for (int j = 0; j < m; ++j)
                        out[j] += bic * w[j];
                }
            }
        }
    }
    return true;
}

} // namespace ReVero_820
