/*
 * Keeps a two-way table of summed weights, with a row per predictor code and a column per
 * dependent code, and walks the subsets of n items so that consecutive subsets differ in one item.
 * Update turns raw values into codes, grows the cells to fit and adds the weight; the getters look
 * codes up without creating new ones and count an uncoded value as 0. Rows are kept equally long,
 * so row 0 gives the column count for the totals. For the subset walk, Init comes first, then
 * Advance until it answers 0.
 */
#include "treecache/ContingencyTable.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace statcom_800 {

namespace {

// The code of v, or -1 when it is not coded.
int CodeOf(const IncrementMap& coder, int v) {
    unsigned char code = 0;
    return coder.GetEncoding(v, code) ? code : -1;
}

// Codes v; a coder that is full answers a code past the table's limit.
int Encode(IncrementMap& coder, int v) {
    try {
        return coder.EncodeValue(v);
    } catch (const std::length_error&) {
        return ContingencyTable::kMaxCodes;
    }
}

} // namespace

bool UsePredValues(const std::vector<int>* preds) { return preds != nullptr && !preds->empty(); }

void ResizeRow(std::vector<double>& row, unsigned char code) {
    if (row.size() < static_cast<size_t>(code) + 1) row.resize(static_cast<size_t>(code) + 1, 0.0);
}

// Takes the largest codes, not counts, and does not shrink anything: with 2 rows of 3 cells,
// predCode 3 and depCode 1 give max(3, 2) = 3 cells in each of 4 rows.
void ResizeTable(std::vector<std::vector<double>>& rows, unsigned char predCode, unsigned char depCode) {
    // New rows get the length of the existing ones, so that all rows stay equally long.
    const size_t length = std::max(rows.empty() ? size_t(0) : rows[0].size(), static_cast<size_t>(depCode) + 1);
    if (rows.size() < static_cast<size_t>(predCode) + 1) rows.resize(static_cast<size_t>(predCode) + 1);
    for (std::vector<double>& row : rows) ResizeRow(row, static_cast<unsigned char>(length - 1));
}

// Answers 0 on success, 1 when the dependent coder is full, 2 when the predictor coder is full and
// 3 when memory runs out. Both values are coded before the checks, so a refused call can leave a
// new code behind that has no cell yet.
int ContingencyTable::Update(int dep, int pred, double w) {
    const int depCode = Encode(fDepCoder, dep);
    const int predCode = Encode(fPredCoder, pred);
    if (depCode >= kMaxCodes) return 1;
    if (predCode >= kMaxCodes) return 2;
    const size_t rows = static_cast<size_t>(fPredCoder.GetBiggestEncoding()) + 1;
    const size_t cols = static_cast<size_t>(fDepCoder.GetBiggestEncoding()) + 1;
    // The row test must come first: on an empty table it ends the evaluation before fCells[0] is
    // read.
    if (fCells.size() < rows || fCells[0].size() < cols) {
        try {
            ResizeTable(fCells, static_cast<unsigned char>(rows - 1), static_cast<unsigned char>(cols - 1));
        } catch (const std::bad_alloc&) {
            return 3;
        }
    }
    fCells[predCode][depCode] += w;
    return 0;
}

// A code left by a refused Update may have no cell, hence the bounds checks beside the -1 checks.
// The result 0.0 does not tell an unknown pair from one whose weights sum to zero.
double ContingencyTable::GetCellValue(int dep, int pred) const {
    const int d = CodeOf(fDepCoder, dep), p = CodeOf(fPredCoder, pred);
    if (d < 0 || p < 0 || static_cast<size_t>(p) >= fCells.size() || static_cast<size_t>(d) >= fCells[p].size())
        return 0.0;
    return fCells[p][d];
}

// Sums one column over the rows of preds, or over all rows when preds is null or empty. A value
// listed twice in preds is added twice.
double ContingencyTable::GetDepTotal(unsigned char depCode, const std::vector<int>* preds) const {
    double total = 0.0;
    if (UsePredValues(preds)) {
        for (int pred : *preds) {
            const int p = CodeOf(fPredCoder, pred);
            if (p < 0 || static_cast<size_t>(p) >= fCells.size() || depCode >= fCells[p].size()) continue;
            total += fCells[p][depCode];
        }
    } else {
        for (const std::vector<double>& row : fCells)
            if (depCode < row.size()) total += row[depCode];
    }
    return total;
}

double ContingencyTable::GetDepMarginalTotal(int dep, const std::vector<int>* preds) const {
    const int d = CodeOf(fDepCoder, dep);
    return d < 0 ? 0.0 : GetDepTotal(static_cast<unsigned char>(d), preds);
}

double ContingencyTable::GetPredMarginalTotal(int pred) const {
    const int p = CodeOf(fPredCoder, pred);
    if (p < 0 || static_cast<size_t>(p) >= fCells.size()) return 0.0;
    double total = 0.0;
    for (double v : fCells[p]) total += v;
    return total;
}

double ContingencyTable::GetMarginalTotal(const std::vector<int>* preds) const {
    if (fCells.empty()) return 0.0;
    double total = 0.0;
    const size_t n = fCells[0].size();
    for (size_t d = 0; d < n; ++d) total += GetDepTotal(static_cast<unsigned char>(d), preds);
    return total;
}

// The two paths differ: without preds the answer is every coded value, sorted by raw value; with
// preds it follows code order and drops values whose weights in those rows sum to 0, even if they
// were seen there.
std::vector<int> ContingencyTable::GetDependentValues(const std::vector<int>* preds) const {
    if (!UsePredValues(preds)) return fDepCoder.GetAllRawValuesSorted();
    std::vector<int> values;
    const size_t n = fCells.empty() ? 0 : fCells[0].size();
    for (size_t d = 0; d < n; ++d)
        if (GetDepTotal(static_cast<unsigned char>(d), preds) != 0.0)
            values.push_back(fDepCoder.GetRawValue(static_cast<unsigned char>(d)));
    return values;
}

std::vector<int> ContingencyTable::GetPredictorValues() const { return fPredCoder.GetAllRawValuesSorted(); }

int ContingencyTable::GetEncDepValue(int dep) const { return CodeOf(fDepCoder, dep); }

int ContingencyTable::GetEncPredValue(int pred) const { return CodeOf(fPredCoder, pred); }

// Takes counts, unlike ResizeTable: Resize(3, 2) ensures 2 rows of 3 cells. Larger dimensions stay
// as they are, and the coders are not touched.
void ContingencyTable::Resize(unsigned char nDep, unsigned char nPred) {
    if (fCells.size() < nPred) fCells.resize(nPred);
    size_t length = nDep;
    for (const std::vector<double>& row : fCells) length = std::max(length, row.size());
    for (std::vector<double>& row : fCells) row.resize(length, 0.0);
}

void ContingencyTable::Reset(double x) {
    for (std::vector<double>& row : fCells) std::fill(row.begin(), row.end(), x);
}

// Goes through raw values because the two tables may have given the same value different codes. It
// stops at the first failing Update and passes on its answer; cells added up to then stay added.
int ContingencyTable::Merge(const ContingencyTable& other) {
    const std::vector<int> deps = other.GetDependentValues(nullptr);
    const std::vector<int> preds = other.GetPredictorValues();
    for (int dep : deps)
        for (int pred : preds) {
            const int r = Update(dep, pred, other.GetCellValue(dep, pred));
            if (r != 0) return r;
        }
    return 0;
}

// Size 0 still allocates one int, so the array exists after any call. Starting with fLastStep at 1
// makes the first Advance flip the last item.
void SetIterator::Init(int n) {
    if (n < 0) n = 0;
    if (n != fN || fpSet == nullptr) {
        delete[] fpSet;
        fpSet = new int[n > 0 ? n : 1]();
        fN = n;
    }
    std::fill(fpSet, fpSet + (n > 0 ? n : 1), 0);
    fLastStep = 1;
    fLastChanged = -1;
}

// Alternates between flipping the last item and flipping the one before the rightmost member. For
// n = 3 this gives 000, 001, 011, 010, 110, 111, 101, 100. Answers 1 when an item was added, -1
// when one was removed and 0 at the end.
int SetIterator::Advance() {
    if (fN <= 0) return 0;
    int e;
    if (fLastStep) {
        e = fN - 1;
    } else {
        int last = fN - 1;
        while (last >= 0 && fpSet[last] == 0) --last;
        // With item 0 as the sole member the walk is over. Nothing has been changed yet, so
        // further calls keep answering 0.
        if (last <= 0) return 0;
        e = last - 1;
    }
    fpSet[e] = 1 - fpSet[e];
    fLastStep = static_cast<unsigned char>(1 - fLastStep);
    fLastChanged = e;
    return fpSet[e] == 1 ? 1 : -1;
}

bool SetIterator::IsTrivialSet(int all) const {
    const int want = all != 0 ? 1 : 0;
    for (int i = 0; i < fN; ++i)
        if (fpSet[i] != want) return false;
    return true;
}

// Compares by place in the Advance order, looking at items 0 to last inclusive. Each shared member
// reverses the order of what follows it: 011 against 010 shares item 1, so the 1 in item 2 gives
// -1, and 011 does come first.
int SetIterator::Compare(int last, const int* s1, const int* s2) {
    int sign = 1;
    for (int i = 0; i <= last; ++i) {
        if (s1[i] != s2[i]) return sign * (s1[i] == 1 ? 1 : -1);
        if (s1[i] == 1) sign = -sign;
    }
    return 0;
}

} // namespace statcom_800
