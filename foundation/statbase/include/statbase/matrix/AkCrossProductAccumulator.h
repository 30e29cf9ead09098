#ifndef STATBASE_MATRIX_AKCROSSPRODUCTACCUMULATOR_H
#define STATBASE_MATRIX_AKCROSSPRODUCTACCUMULATOR_H

// Adds weighted cross products of records to a packed symmetric matrix, S += sum_r w_r x_r x_r',
// the accumulation every model builder runs once per record. Rows are buffered and applied as
// one symmetric rank-k update per block over the columns that are non-zero in that block, so
// the cost per record follows the record's non-zero entries rather than the matrix order.
// Only the lower triangle is written, as the packed matrix stores it. Nothing is allocated
// per row: the row buffer is made with the accumulator, and the work space of a block grows
// to the largest block seen.

#include "statbase/matrix/AkSymMatrix.h"

#include <cstddef>
#include <vector>

namespace ReVero_820 {

class AkCrossProductAccumulator {
public:
    static constexpr int kDefaultBlockRows = 128;

    // Accumulates into target, whose order fixes the row length; blockRows (clamped to
    // 1 .. 1024) is how many rows are buffered before they are applied (a dense row after
    // sparse ones, or the other way round, applies the buffered ones first). The target must
    // outlive the accumulator and must not be resized while rows are buffered.
    explicit AkCrossProductAccumulator(AkSymMatrix& target, int blockRows = kDefaultBlockRows);
    // Applies what is still buffered.
    ~AkCrossProductAccumulator();

    AkCrossProductAccumulator(const AkCrossProductAccumulator&) = delete;
    AkCrossProductAccumulator& operator=(const AkCrossProductAccumulator&) = delete;

    // Buffers w x x' for a dense row of the target's order. Any finite weight is taken (a
    // negative one removes a record); a zero weight adds nothing. False, with nothing added,
    // for a row of another length.
    bool AddRow(const double* x, int n, double w);
    // Buffers w x x' for a row given by its m entries idx[t], val[t], with idx strictly
    // increasing inside [0, order). False, with nothing added, when an index is outside the
    // matrix or the indices are not increasing.
    bool AddSparseRow(const int* idx, const double* val, int m, double w);
    // Applies the buffered rows to the target; afterwards the target holds every row added.
    void Flush();

    int GetBufferedRows() const { return fBufferedRows; }
    int GetBlockRows() const { return fBlockRows; }

private:
    // Applies rows fvRowStart[0] .. fBufferedRows as one block.
    void ApplyBlock();

    AkSymMatrix& fTarget;
    int fOrder;
    int fBlockRows;
    int fBufferedRows;
    // Whether the buffered rows came densely (AddRow): then row r is fvValues[r n .. r n + n);
    // else they are in sparse form, row r's entries fvRowStart[r] .. fvRowStart[r + 1].
    bool fDenseRows;
    std::vector<int> fvRowStart;
    std::vector<int> fvIndices;
    std::vector<double> fvValues;
    std::vector<double> fvWeights;
    // Per column: how many buffered sparse rows have it non-zero (zero again after each block)
    // and, while a block is applied, its place in the dense panel (-1 for a sparse column).
    std::vector<int> fvCount;
    std::vector<std::ptrdiff_t> fvSlot;
    // The block's dense columns, increasing, with the packed start of their target rows. The
    // panel holds them in groups of four columns, each group row after row ([t][4]), times
    // the row's weight; the pairs panel holds the same values unweighted and each twice
    // ([t][4][2]), the other side of the tiles.
    std::vector<int> fvDenseCols;
    std::vector<std::ptrdiff_t> fvDenseRowStart;
    std::vector<double> fvPanel;
    std::vector<double> fvPanelPairs;
    // The block's sparse columns, increasing, and their entries by column: the row in the
    // block and the value.
    std::vector<int> fvSparseCols;
    std::vector<int> fvSparseStart;
    std::vector<int> fvSparseRow;
    std::vector<double> fvSparseVal;
    // One row's sparse entries while its sparse pairs are added.
    std::vector<int> fvRowSparseIdx;
    std::vector<double> fvRowSparseVal;
};

} // namespace ReVero_820

#endif
