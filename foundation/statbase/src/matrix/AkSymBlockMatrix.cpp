/*
 * Keeps a symmetric matrix cut into square blocks of one size, as a list of packed blocks with
 * only the positions bj <= bi held. Sizing goes through ResizeNRows, which reads nBlockRows and
 * blockSize, so both are set before it is called. A failed allocation is not thrown on: both
 * fields become -1 and the blocks are dropped, and that state is what later calls test.
 * CopyToSymMatrix turns the blocks into one packed matrix.
 */
#include "statbase/matrix/AkSymBlockMatrix.h"

#include "statbase/core/AkDisplay.h"

#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

namespace ReVero_820 {

namespace {

inline std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

} // namespace

AkSymBlockMatrix::AkSymBlockMatrix() : nBlockRows(0), blockSize(0) {}

// The result of SetNRows can't be returned from here, so after a failed allocation the object
// exists with both dimensions at -1.
AkSymBlockMatrix::AkSymBlockMatrix(int nbr, int bs) : nBlockRows(0), blockSize(0) {
    SetNRows(nbr, bs, true);
}

AkSymBlockMatrix::AkSymBlockMatrix(const AkSymBlockMatrix& other) : nBlockRows(0), blockSize(0) {
    *this = other;
}

AkSymBlockMatrix& AkSymBlockMatrix::operator=(const AkSymBlockMatrix& other) {
    if (this == &other)
        return *this;
    nBlockRows = other.nBlockRows;
    blockSize = other.blockSize;
    if (!other.IsValid()) {
        nBlockRows = blockSize = -1;
        std::vector<AkSymMatrix>().swap(blocks);
        return *this;
    }
    // ResizeNRows has already put the object into the -1 state when it fails, so there is nothing
    // left to undo.
    if (!ResizeNRows())
        return *this;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        blocks[k].SetData(other.blocks[k]);
        // SetData returns nothing; a failed copy shows only in the block's own state. One bad
        // block invalidates the whole matrix, so no half-copied result remains.
        if (!blocks[k].IsValidMatrix()) {
            nBlockRows = blockSize = -1;
            std::vector<AkSymMatrix>().swap(blocks);
            return *this;
        }
    }
    return *this;
}

AkSymBlockMatrix::~AkSymBlockMatrix() = default;

bool AkSymBlockMatrix::ResizeNRows() {
    // The count is formed in 64 bits because the product overflows int early: 65535 block rows
    // give 2147450880 blocks, which still fits an int, while 65536 give 2147516416 and are
    // refused.
    const int64_t count = static_cast<int64_t>(nBlockRows) * (static_cast<int64_t>(nBlockRows) + 1) / 2;
    bool ok = count <= static_cast<int64_t>(std::numeric_limits<int>::max());
    if (ok) {
        try {
            blocks.resize(static_cast<std::size_t>(count));
        } catch (const std::bad_alloc&) {
            ok = false;
        } catch (const std::length_error&) {
            ok = false;
        }
    }
    for (std::size_t k = 0; ok && k < blocks.size(); ++k)
        ok = blocks[k].SetNRows(blockSize, false);
    if (!ok) {
        nBlockRows = blockSize = -1;
        std::vector<AkSymMatrix>().swap(blocks);
    }
    return ok;
}

// Negative arguments count as 0 and give an empty, valid matrix. With clear false, values from an
// earlier shape may remain in the blocks.
bool AkSymBlockMatrix::SetNRows(int nbr, int bs, bool clear) {
    nBlockRows = nbr < 0 ? 0 : nbr;
    blockSize = bs < 0 ? 0 : bs;
    if (ResizeNRows() && clear)
        Clear();
    return nBlockRows >= 0 && blockSize >= 0;
}

void AkSymBlockMatrix::Clear() {
    for (AkSymMatrix& b : blocks)
        b.Clear();
}

// Block (0, 2) is served by the stored block (2, 0), at packed position 3. No transpose is needed
// since a block is itself symmetric, and a write through the reference changes both positions.
// Indices are not checked.
AkSymMatrix& AkSymBlockMatrix::GetElemSSRef(int bi, int bj) {
    const int hi = bi >= bj ? bi : bj, lo = bi >= bj ? bj : bi;
    return blocks[static_cast<std::size_t>(AkSymMatrix::PackedIndex(hi, lo))];
}

const AkSymMatrix& AkSymBlockMatrix::GetElemSSRef(int bi, int bj) const {
    const int hi = bi >= bj ? bi : bj, lo = bi >= bj ? bj : bi;
    return blocks[static_cast<std::size_t>(AkSymMatrix::PackedIndex(hi, lo))];
}

int AkSymBlockMatrix::CopyToSymMatrix(AkSymMatrix& out) const {
    if (!IsValid())
        return -1;
    const int64_t total = static_cast<int64_t>(nBlockRows) * blockSize;
    if (total > std::numeric_limits<int>::max())
        return -1;
    const int n = static_cast<int>(total);
    if (out.GetNRows() != n && !out.SetNRows(n, true))
        return -1;
    // A single block already has the layout of the result, so plain assignment does, and it takes
    // over the block's own grouping too.
    if (nBlockRows == 1) {
        out = blocks[0];
        return out.IsValidMatrix() ? n : -1;
    }
    double* o = out.AsVector().data();
    const int bs = blockSize;
    for (int bi = 0; bi < nBlockRows; ++bi) {
        for (int bj = 0; bj <= bi; ++bj) {
            const double* q = blocks[AkSymMatrix::PackedIndex(bi, bj)].AsVectorConst().data();
            for (int j = 0; j < bs; ++j) {
                double* row = o + AkSymMatrix::PackedIndex(bi * bs + j, bj * bs);
                // In a diagonal block, row j ends at its diagonal; going on to bs - 1 would write
                // into the next packed row. Blocks below the diagonal are needed at full width, so
                // their upper half is read with the indices swapped: with bs = 2, target (2, 1)
                // takes element (1, 0) of block (1, 0).
                const int last = bi == bj ? j : bs - 1;
                for (int k = 0; k <= last; ++k)
                    row[k] = j >= k ? q[AkSymMatrix::PackedIndex(j, k)] : q[AkSymMatrix::PackedIndex(k, j)];
            }
        }
    }
    return n;
}

void AkSymBlockMatrix::Display() const {
    AkDisplay_820::DisplayText(1, "AkSymBlockMatrix display start");
    AkDisplay_820::DisplayI("The number of rows in the AkSymBlockMatrix", nBlockRows);
    AkDisplay_820::DisplayI("The number of rows in each AkMATH_NAMESPACE::AkSymMatrix matrix", blockSize);
    for (int bi = 0; bi < nBlockRows; ++bi) {
        for (int bj = 0; bj <= bi; ++bj) {
            AkDisplay_820::DisplayText(1, "");
            AkDisplay_820::DisplayI("Row number in the AkSymBlockMatrix", bi);
            AkDisplay_820::DisplayI("Column number in the AkSymBlockMatrix", bj);
            AkDisplay_820::DisplayText(1, "AkMATH_NAMESPACE::AkSymMatrix matrix:");
            blocks[U(static_cast<int>(AkSymMatrix::PackedIndex(bi, bj)))].Display();
        }
    }
    AkDisplay_820::DisplayText(1, "AkSymBlockMatrix display end");
}

} // namespace ReVero_820
