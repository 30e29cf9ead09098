#ifndef TREECACHE_CONTINGENCYTABLE_H
#define TREECACHE_CONTINGENCYTABLE_H

#include <vector>

#include "treecache/CacheData.h"

namespace statcom_800 {

// A two-way table of weighted counts, dependent (target) category by predictor category, over
// raw integer values coded in first-seen order. At most 128 values on either side.
class ContingencyTable {
public:
    static constexpr int kMaxCodes = 128;

    ContingencyTable() = default;
    virtual ~ContingencyTable() = default;

    // Adds w to the cell of the pair: 0 on success, 1 when the dependent value's code is 128 or
    // more, 2 when the predictor value's is (the value stays coded, no cell changes), 3 when the
    // table cannot grow for lack of memory.
    int Update(int dep, int pred, double w);
    // 0 when either value is not coded.
    double GetCellValue(int dep, int pred) const;
    // The dependent code's cells summed over the listed predictor values (uncoded ones skipped),
    // or over all rows when the list is null or empty.
    double GetDepTotal(unsigned char depCode, const std::vector<int>* preds) const;
    double GetDepMarginalTotal(int dep, const std::vector<int>* preds) const;
    double GetPredMarginalTotal(int pred) const;
    double GetMarginalTotal(const std::vector<int>* preds) const;
    // With a non-empty list: the dependent values with a nonzero total over it, in code order;
    // otherwise all coded dependent values in ascending order.
    std::vector<int> GetDependentValues(const std::vector<int>* preds) const;
    std::vector<int> GetPredictorValues() const;
    int GetEncDepValue(int dep) const;
    int GetEncPredValue(int pred) const;
    // The largest code + 1 (256 before any value is coded).
    int GetNumDependentValues() const { return fDepCoder.GetBiggestEncoding() + 1; }
    int GetNumPredictorValues() const { return fPredCoder.GetBiggestEncoding() + 1; }
    // The largest raw value coded; the coder must not be empty.
    int GetBiggestDepCategory() const { return fDepCoder.GetBiggestRawValue(); }
    int GetBiggestPredCategory() const { return fPredCoder.GetBiggestRawValue(); }
    // Grows (never shrinks) the table to at least nPred rows of at least nDep cells.
    void Resize(unsigned char nDep, unsigned char nPred);
    void Reset(double x);
    // Adds every cell of other; stops at the first update that fails and answers its result.
    int Merge(const ContingencyTable& other);

protected:
    // Rows by predictor code, cells by dependent code; derived tables edit columns in place.
    std::vector<std::vector<double>> fCells;
    IncrementMap fDepCoder;
    IncrementMap fPredCoder;
};

bool UsePredValues(const std::vector<int>* preds);
// Adds rows up to predCode + 1 and lengthens every row to depCode + 1 cells (never shortens).
void ResizeTable(std::vector<std::vector<double>>& rows, unsigned char predCode, unsigned char depCode);
void ResizeRow(std::vector<double>& row, unsigned char code);

// All subsets of n elements in reflected Gray-code order, one membership change per step;
// element n - 1 is the least significant.
class SetIterator {
public:
    SetIterator() = default;
    SetIterator(const SetIterator&) = delete;
    SetIterator& operator=(const SetIterator&) = delete;
    ~SetIterator() { delete[] fpSet; }

    void Init(int n);
    // +1 when an element entered the set, -1 when one left it, 0 when the enumeration is done.
    int Advance();
    const int* GetSet() const { return fpSet; }
    // The element changed by the last step, -1 before the first.
    int GetLastChanged() const { return fLastChanged; }
    // Every element in the set (all != 0) or every element out of it (all == 0).
    bool IsTrivialSet(int all) const;
    // The order of two membership arrays of last + 1 elements in the Gray-code sequence.
    static int Compare(int last, const int* s1, const int* s2);

private:
    int* fpSet = nullptr;
    int fN = 0;
    unsigned char fLastStep = 1;
    int fLastChanged = -1;
};

} // namespace statcom_800

#endif
