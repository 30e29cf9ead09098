#ifndef QUESTGROW_QUESTNODEDATA_H
#define QUESTGROW_QUESTNODEDATA_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "treecache/MathUtils.h"

namespace quest_800 {

namespace localuse {

// Appends copies of the filler until the vector holds more than k elements.
template <typename T>
class ResizeVector {
public:
    ResizeVector(std::vector<T>& v, const T& filler, std::size_t k) {
        while (v.size() <= k) v.push_back(filler);
    }
};

} // namespace localuse

// What every node of one QUEST tree shares: per target class, the root's frequency-weighted
// counts of records with two predictors both valid (entry (i, i): predictor i valid), and per
// nominal predictor the coordinates of its categories, indexed by category code.
class QuestNodeData {
public:
    void SetMatrixSize(std::size_t n) { fMatrixSize = n; }
    std::size_t GetMatrixSize() const { return fMatrixSize; }
    // Class c's matrix, appending empty matrices of the matrix size up to c first.
    statcom_800::SymMatrix* InsertSymMatrix(std::size_t c);
    // Stores v as coordinate vector k, appending empty vectors up to k first.
    void InsertProjDirects(std::size_t k, const std::vector<double>& v);
    void InsertProjDirects(std::size_t k, const double* v, std::size_t n);
    // Coordinate vector k; an empty vector when there is none.
    const std::vector<double>& GetProjDirects(std::size_t k) const;
    // Entry (i, i) of class c's matrix; 0 for a class without a matrix or i out of range.
    double GetValidCasesCount(int i, int c) const;
    const std::vector<statcom_800::SymMatrix>& GetPairCounts() const { return fPairCounts; }
    // Adds one record: for every valid predictor i and valid j <= i, w to (i, j) of class c.
    // valid[i] tells whether predictor i is valid.
    void AddRecord(std::size_t c, const std::vector<char>& valid, double w);

private:
    std::size_t fMatrixSize = 0;
    std::vector<statcom_800::SymMatrix> fPairCounts;
    std::vector<std::vector<double>> fCoordinates;
};

// The pair counts of two predictors a and b, per class.
class PairwiseCounts {
public:
    PairwiseCounts(const std::vector<statcom_800::SymMatrix>& matrices, int a, int b)
        : fMatrices(matrices), fA(a), fB(b) {}
    int GetNumClasses() const { return static_cast<int>(fMatrices.size()); }
    // Entry (a, b) of class c's matrix; 0 for c out of range.
    double GetPairwiseCount(int c) const;

private:
    const std::vector<statcom_800::SymMatrix>& fMatrices;
    int fA;
    int fB;
};

// The records of one value of a surrogate predictor, per class, by the child the primary
// split sends them to.
class SurrDataCell {
public:
    explicit SurrDataCell(double value) : fValue(value) {}
    double GetValue() const { return fValue; }
    // Grows both count vectors to n entries (new entries 0).
    void Resize(int n) const;
    double GetCount(int child, std::size_t c) const;
    bool operator<(const SurrDataCell& other) const { return fValue < other.fValue; }

    double fValue;
    // Mutable so that a cell can be counted into while it sits in its ordered set.
    mutable std::vector<double> fChild0;
    mutable std::vector<double> fChild1;
};

// One surrogate predictor's cells during a surrogate pass. A record finds its value's cell
// through an open-addressing hash table of the values (-0 and +0 share one cell, which keeps
// the first value seen; every NaN shares one) and adds its weight to the cell's row of a flat
// table of counts (both children's classes side by side), so that a record touches two places
// in memory. The cells are made, in ascending order of value (the NaN cell last), when they are
// read. A cell's counts are summed in the order the records came, as an ordered set of cells
// would sum them.
class SurrDataStore {
public:
    // Finds or creates the cell of x and adds w to the count of class c of child 1 when child is
    // 1, else of child 0.
    void Update(int c, double x, double w, int child);
    // Replaces what the store holds by cells already in ascending order of value (the NaN cell,
    // if any, last; no two of one key), each with k counts of child 0, then k of child 1.
    void AssignOrdered(std::vector<double> values, std::vector<double> counts, std::size_t k);
    std::size_t GetNumCells() const { return fvValues.size(); }
    // The cells ascending by value, each with the counts of every class counted.
    const std::vector<SurrDataCell>& GetCells() const;
    // What GetCells gives without making the cells: the classes counted, and the value and the
    // counts (GetNumClasses of child 0, then as many of child 1) of the i-th cell ascending by
    // value.
    std::size_t GetNumClasses() const { return fK; }
    double GetOrderedValue(std::size_t i) const { return fvValues[OrderedCell(i)]; }
    const double* GetOrderedCounts(std::size_t i) const { return fvCounts.data() + 2 * OrderedCell(i) * fK; }

private:
    struct Slot {
        double key;          // the value, -0 taken as +0
        std::uint32_t cell;  // the cell's index + 1, 0 for an empty slot
    };
    // The index of x's cell, made when x is new.
    std::size_t CellOf(double x);
    // Sizes the table for n cells and enters every cell.
    void Rehash(std::size_t n);
    // Widens the count rows to k classes.
    void WidenClasses(std::size_t k);
    // The index of the i-th cell ascending by value.
    std::size_t OrderedCell(std::size_t i) const {
        if (fInOrder) return i;
        if (!fOrderMade) MakeOrder();
        return fvOrder[i];
    }
    void MakeOrder() const;

    std::vector<double> fvValues;     // by cell: its first value
    std::vector<double> fvCounts;     // by cell: fK counts of child 0, then fK of child 1
    std::vector<Slot> fvSlots;
    unsigned fShift = 64;
    std::size_t fK = 0;
    std::size_t fNaNCell = kNoCell;
    mutable std::vector<SurrDataCell> fvCells;
    mutable bool fCellsMade = false;
    mutable std::vector<std::size_t> fvOrder;  // the cells ascending by value, unless in order
    mutable bool fOrderMade = false;
    bool fInOrder = false;  // the cells were made in order of value
    static constexpr std::size_t kNoCell = ~std::size_t{0};
};

// The scratch of one surrogate search: the totals of each child, the running difference of
// the cells on one side and the extreme measures of that difference.
class SurrWork {
public:
    SurrWork(const double* priors, const PairwiseCounts& counts, int J, double p, bool unused = false);

    // Adds to the totals of child 0 and child 1 of class i.
    void AddCounts(int i, double n0, double n1);
    // delta_i += s (child-1 count_i - child-0 count_i), s = +1 when add, else -1.
    void UpdateDeltaCounts(const SurrDataCell& cell, bool add);
    // Adds the cell to the totals (both children) of every class.
    void AddCellToTotals(const SurrDataCell& cell);
    // The same for a cell's counts of k classes of child 0, then of child 1 (0 beyond them).
    void AddCellToTotals(const double* counts, std::size_t k);
    void UpdateDeltaCounts(const double* counts, std::size_t k, bool add);
    // The prior-weighted measure sum_i prior_i x_i / g_i over the classes with g_i > 0.
    static double ComputeCorrelationMeasure(const double* priors, const PairwiseCounts& counts, const double* x,
                                            int J);
    // -1 nothing new; 0 a new highest; 1 a new lowest; 2 both.
    int UpdateDeltaCorrelation();
    // The association of the best side: measure 0 when neither side is above TOLERANCE.
    void GetAssociation(double* measure, bool* positive, bool preferPositive) const;

    double GetLowest() const { return fLowest; }
    double GetHighest() const { return fHighest; }
    double fPrevious = 0.0;

private:
    PairwiseCounts fCounts;
    double fLowest = 1.0;
    double fHighest = -1.0;
    double fP;
    const double* fpPriors;
    std::vector<double> fTotals0;
    std::vector<double> fTotals1;
    std::vector<double> fDelta;
    int fJ;
};

} // namespace quest_800

#endif
