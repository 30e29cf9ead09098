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
    // Adds w[t] x_t x_t' for `count` dense rows of the target's order, row t at x + t * stride,
    // as AddRow one row after another would, to the bit (the same blocks, the same sums). The
    // rows of every block that this call completes are read where they lie instead of being
    // copied; the rows of a block left unfinished are copied into the buffer, so nothing is
    // read from x after the call. False, with nothing added, for a negative count or a null
    // pointer where rows are to be read.
    bool AddRows(const double* x, std::ptrdiff_t stride, const double* w, int count);
    // The same for rows whose last value lies apart: row t is the order - 1 values at
    // x + t * stride followed by last[t] (design rows beside their response, say).
    bool AddRowsAndLastColumn(const double* x, std::ptrdiff_t stride, const double* last, const double* w,
                              int count);
    // Buffers w x x' for a row given by its m entries idx[t], val[t], with idx strictly
    // increasing inside [0, order). False, with nothing added, when an index is outside the
    // matrix or the indices are not increasing.
    bool AddSparseRow(const int* idx, const double* val, int m, double w);
    // Applies the buffered rows to the target; afterwards the target holds every row added.
    void Flush();

    int GetBufferedRows() const { return fBufferedRows; }
    int GetBlockRows() const { return fBlockRows; }
    // The lanes of the dense tiles (AkRegisterLanes::Usable of the count asked for; the widest
    // the processor has unless set). Every lane count gives the same bits.
    void SetLanes(int lanes);
    int GetLanes() const { return fLanes; }

private:
    // Applies rows fvRowStart[0] .. fBufferedRows as one block.
    void ApplyBlock();
    // AddRows and AddRowsAndLastColumn: last null when the rows hold their last value.
    bool AddDenseRows(const double* x, std::ptrdiff_t stride, const double* last, const double* w, int count);

    AkSymMatrix& fTarget;
    int fOrder;
    int fBlockRows;
    int fBufferedRows;
    int fLanes;
    // Whether the buffered rows came densely (AddRow, AddRows): then row r's first n - 1 values
    // are at fvRowAt[r] (its copy in fvValues[r n ..), or the caller's row while AddRows runs)
    // and its last value is fvLast[r]; else they are in sparse form, row r's entries
    // fvRowStart[r] .. fvRowStart[r + 1].
    bool fDenseRows;
    std::vector<const double*> fvRowAt;
    std::vector<double> fvLast;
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
    // the row's weight; the other side of the tiles, the same values unweighted, is in the
    // pairs panel: on two lanes each value twice ([t][4][2]), on four or eight once ([t][4]).
    std::vector<int> fvDenseCols;
    std::vector<std::ptrdiff_t> fvDenseRowStart;
    std::vector<double> fvPanel;
    std::vector<double> fvPanelPairs;
    // Per group of the panel on four or eight lanes: the first of its four columns when they lie
    // side by side in a dense row (and are read from it as one vector), else -1.
    std::vector<int> fvGroupRun;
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
