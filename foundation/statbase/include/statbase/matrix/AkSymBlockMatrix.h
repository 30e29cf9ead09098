#ifndef STATBASE_AKSYMBLOCKMATRIX_H
#define STATBASE_AKSYMBLOCKMATRIX_H

#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace ReVero_820 {

// A symmetric matrix of nBlockRows x nBlockRows equal square blocks, stored as the lower
// triangle of blocks: block (I, J), I >= J, at index I(I+1)/2 + J, each a packed symmetric
// matrix of blockSize rows. Block (J, I) is block (I, J), and every block, the off-diagonal
// ones included, is itself symmetric. Element (I*bs + j, J*bs + k) of the whole matrix is
// element (j, k) of block (I, J). Accumulators add into the blocks through references and
// expand the whole matrix once at the end. Both counts are -1 after a failed sizing.
// A value type, copied deeply; not an IAkSymMatrix.
class AkSymBlockMatrix {
public:
    AkSymBlockMatrix();
    AkSymBlockMatrix(int nBlockRows, int blockSize);
    AkSymBlockMatrix(const AkSymBlockMatrix& other);
    AkSymBlockMatrix& operator=(const AkSymBlockMatrix& other);
    ~AkSymBlockMatrix();

    // Negative counts become 0. Blocks are kept where they exist and sized to blockSize rows
    // (contents kept as far as they fit); cleared when clear is set. A failed allocation
    // leaves both counts -1 and no blocks. True when both counts are >= 0.
    bool SetNRows(int nBlockRows, int blockSize, bool clear);
    // Every block 0; the sizes stay.
    void Clear();
    // Block (max(I, J), min(I, J)), writable; indices not checked.
    AkSymMatrix& GetElemSSRef(int bi, int bj);
    const AkSymMatrix& GetElemSSRef(int bi, int bj) const;
    // out becomes the whole matrix of nBlockRows * blockSize rows; -1 when out cannot be
    // sized, else the order.
    int CopyToSymMatrix(AkSymMatrix& out) const;
    std::vector<AkSymMatrix>& AsVectorSS() { return blocks; }
    const std::vector<AkSymMatrix>& AsVectorSSConst() const { return blocks; }
    bool IsValid() const { return nBlockRows >= 0 && blockSize >= 0; }
    int GetNBlockRows() const { return nBlockRows; }
    int GetBlockSize() const { return blockSize; }
    void Display() const;

private:
    // Sizes the block vector and every block (contents kept); on failure both counts
    // become -1 and the blocks are removed.
    bool ResizeNRows();

    int nBlockRows;
    int blockSize;
    std::vector<AkSymMatrix> blocks;
};

} // namespace ReVero_820

#endif
