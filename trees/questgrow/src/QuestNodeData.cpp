/*
 * Keeps the weighted counts behind a node's split search and measures how well one predictor can
 * imitate a split already chosen. AddRecord fills a pairwise matrix per class, which
 * GetValidCasesCount and PairwiseCounts read back as denominators. SurrDataStore gathers records
 * into cells by value, class and child, and SurrWork sums the cells into totals for the two
 * children. As cells move across a trial cut, SurrWork updates a running difference and remembers
 * its extremes, which GetAssociation turns into a measure and a direction. The totals must be
 * complete before GetAssociation is called.
 */
#include "questgrow/QuestNodeData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quest_800 {

using statcom_800::MathUtils;
using statcom_800::SymMatrix;

// The returned pointer refers into fPairCounts, so fetch it again after a call that may grow the
// container.
statcom_800::SymMatrix* QuestNodeData::InsertSymMatrix(std::size_t c) {
    localuse::ResizeVector<SymMatrix>(fPairCounts, SymMatrix(fMatrixSize), c);
    return &fPairCounts[c];
}

void QuestNodeData::InsertProjDirects(std::size_t k, const std::vector<double>& v) {
    localuse::ResizeVector<std::vector<double>>(fCoordinates, std::vector<double>(), k);
    fCoordinates[k] = v;
}

void QuestNodeData::InsertProjDirects(std::size_t k, const double* v, std::size_t n) {
    InsertProjDirects(k, std::vector<double>(v, v + n));
}

// An index past the stored projections yields a shared empty vector, so the returned reference is
// valid for unknown k too.
const std::vector<double>& QuestNodeData::GetProjDirects(std::size_t k) const {
    static const std::vector<double> kNone;
    return k < fCoordinates.size() ? fCoordinates[k] : kNone;
}

// Reads the diagonal of the class matrix: AddRecord adds w to (i, i) whenever predictor i is
// valid, so that entry is the weight of class c with a usable value. Negative or too large indices
// count as 0.
double QuestNodeData::GetValidCasesCount(int i, int c) const {
    if (c < 0 || static_cast<std::size_t>(c) >= fPairCounts.size()) return 0.0;
    const SymMatrix& m = fPairCounts[static_cast<std::size_t>(c)];
    if (i < 0 || static_cast<unsigned long>(i) >= m.GetSize()) return 0.0;
    return m.GetAt(static_cast<unsigned long>(i), static_cast<unsigned long>(i));
}

// Adds w to the entry of each pair of predictors that are both valid. With valid = {1, 0, 1} and w
// = 2, the entries (0,0), (2,0) and (2,2) grow by 2. Flags beyond fMatrixSize are ignored, and j
// stops at i so that a pair is entered once.
void QuestNodeData::AddRecord(std::size_t c, const std::vector<char>& valid, double w) {
    SymMatrix& m = *InsertSymMatrix(c);
    const std::size_t n = valid.size() < fMatrixSize ? valid.size() : fMatrixSize;
    for (std::size_t i = 0; i < n; ++i) {
        if (!valid[i]) continue;
        for (std::size_t j = 0; j <= i; ++j)
            if (valid[j]) m.AddAt(i, j, w);
    }
}

double PairwiseCounts::GetPairwiseCount(int c) const {
    if (c < 0 || static_cast<std::size_t>(c) >= fMatrices.size()) return 0.0;
    const SymMatrix& m = fMatrices[static_cast<std::size_t>(c)];
    if (fA < 0 || fB < 0 || static_cast<unsigned long>(fA) >= m.GetSize() ||
        static_cast<unsigned long>(fB) >= m.GetSize())
        return 0.0;
    return m.GetAt(static_cast<unsigned long>(fA), static_cast<unsigned long>(fB));
}

// Grows the two count vectors to n classes with zeros; it does not shrink them, so existing counts
// survive a smaller n.
void SurrDataCell::Resize(int n) const {
    if (n < 0) return;
    const std::size_t k = static_cast<std::size_t>(n);
    if (fChild0.size() < k) fChild0.resize(k, 0.0);
    if (fChild1.size() < k) fChild1.resize(k, 0.0);
}

// Any child other than 1 reads the counts of child 0, the same rule SurrDataStore::Update uses
// when it stores them.
double SurrDataCell::GetCount(int child, std::size_t c) const {
    const std::vector<double>& v = child == 1 ? fChild1 : fChild0;
    return c < v.size() ? v[c] : 0.0;
}

namespace {

// The key of a value in the table of surrogate cells: -0 taken as +0.
double KeyOf(double x) { return x == 0 ? 0.0 : x; }

// The home slot of a key in a table of 2^(64 - shift) slots (Fibonacci hashing of its bits).
std::size_t SlotOf(double key, unsigned shift) {
    std::uint64_t bits;
    // Copying the bytes reads the bit pattern of the double without breaking the aliasing rules.
    std::memcpy(&bits, &key, sizeof bits);
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift);
}

} // namespace

// Rebuilds the table with a power of two of at least 2n slots, so it is at most half full and a
// probe reaches an empty slot. For n = 9 that gives 32 slots, 5 bits and a shift of 59.
void SurrDataStore::Rehash(std::size_t n) {
    std::size_t slots = 16;
    unsigned bits = 4;
    while (slots < 2 * n) {
        slots *= 2;
        ++bits;
    }
    fvSlots.assign(slots, Slot{0.0, 0});
    fShift = 64 - bits;
    const std::size_t mask = slots - 1;
    for (std::size_t i = 0; i < fvValues.size(); ++i) {
        // NaN compares unequal to itself and could not be found by key, so its cell stays out of
        // the table and is remembered in fNaNCell.
        if (i == fNaNCell) continue;
        const double key = KeyOf(fvValues[i]);
        std::size_t at = SlotOf(key, fShift);
        while (fvSlots[at].cell != 0) at = (at + 1) & mask;
        // Slots hold the cell index plus one, because 0 marks an empty slot.
        fvSlots[at] = Slot{key, static_cast<std::uint32_t>(i + 1)};
    }
}

// Counts lie at (2 * cell + side) * fK + class, so a larger class count moves nearly all of them.
// Going from 2 to 3 classes, cell 1, side 1, class 0 moves from index 6 to 9. fK must keep the old
// stride until the copy is done.
void SurrDataStore::WidenClasses(std::size_t k) {
    std::vector<double> wider(fvValues.size() * 2 * k, 0.0);
    for (std::size_t i = 0; i < fvValues.size(); ++i) {
        for (std::size_t side = 0; side < 2; ++side) {
            for (std::size_t c = 0; c < fK; ++c) wider[(2 * i + side) * k + c] = fvCounts[(2 * i + side) * fK + c];
        }
    }
    fvCounts.swap(wider);
    fK = k;
}

std::size_t SurrDataStore::CellOf(double x) {
    if (std::isnan(x)) {
        if (fNaNCell == kNoCell) {
            fNaNCell = fvValues.size();
            fvValues.push_back(x);
            fvCounts.resize(fvCounts.size() + 2 * fK, 0.0);
        }
        return fNaNCell;
    }
    // Also covers the empty table left by AssignOrdered: 2 > 0 forces a rehash before SlotOf could
    // shift by 64. With 16 slots, the table grows when a ninth cell might be needed.
    if (2 * (fvValues.size() + 1) > fvSlots.size()) Rehash(fvValues.size() + 1);
    const std::size_t mask = fvSlots.size() - 1;
    const double key = KeyOf(x);
    std::size_t at = SlotOf(key, fShift);
    while (fvSlots[at].cell != 0) {
        if (fvSlots[at].key == key) return fvSlots[at].cell - 1;
        at = (at + 1) & mask;
    }
    const std::size_t cell = fvValues.size();
    fvSlots[at] = Slot{key, static_cast<std::uint32_t>(cell + 1)};
    fvValues.push_back(x);
    // Two rows of fK zeros, one per child, keep fvCounts in step with fvValues.
    fvCounts.resize(fvCounts.size() + 2 * fK, 0.0);
    return cell;
}

void SurrDataStore::Update(int c, double x, double w, int child) {
    if (c < 0) return;
    const std::size_t k = static_cast<std::size_t>(c);
    if (k >= fK) WidenClasses(k + 1);
    const std::size_t cell = CellOf(x);
    fvCounts[(2 * cell + (child == 1 ? 1 : 0)) * fK + k] += w;
    // A new cell is appended at the end and a changed count makes the copied cells stale, so the
    // cached cells and the order are dropped.
    fCellsMade = false;
    fOrderMade = false;
    fInOrder = false;
}

// Takes over finished cells. The values must be distinct and ascending with a NaN, if present,
// last, since just the last one is tested; the counts must use the layout of WidenClasses with
// stride k.
void SurrDataStore::AssignOrdered(std::vector<double> values, std::vector<double> counts, std::size_t k) {
    fvValues = std::move(values);
    fvCounts = std::move(counts);
    fK = k;
    fNaNCell = !fvValues.empty() && std::isnan(fvValues.back()) ? fvValues.size() - 1 : kNoCell;
    // An Update that follows enters the cells into a new table first.
    std::vector<Slot>().swap(fvSlots);
    fShift = 64;
    fvCells.clear();
    fCellsMade = false;
    fOrderMade = false;
    fInOrder = true;
}

void SurrDataStore::MakeOrder() const {
    fvOrder.resize(fvValues.size());
    for (std::size_t i = 0; i < fvOrder.size(); ++i) fvOrder[i] = i;
    // Distinct keys but for -0 and +0, which share a cell: the order is total.
    std::sort(fvOrder.begin(), fvOrder.end(), [this](std::size_t a, std::size_t b) {
        const double x = fvValues[a], y = fvValues[b];
        // The second clause puts NaN after all numbers. Without it NaN would compare as equivalent
        // to every number, which std::sort does not allow.
        return x < y || (!std::isnan(x) && std::isnan(y));
    });
    fOrderMade = true;
}

// Builds the cells on demand in value order and reuses them until the next change; the reference
// shows new contents after a later rebuild.
const std::vector<SurrDataCell>& SurrDataStore::GetCells() const {
    if (fCellsMade) return fvCells;
    fvCells.clear();
    fvCells.reserve(fvValues.size());
    for (std::size_t i = 0; i < fvValues.size(); ++i) {
        fvCells.emplace_back(GetOrderedValue(i));
        SurrDataCell& cell = fvCells.back();
        const double* counts = GetOrderedCounts(i);
        cell.fChild0.assign(counts, counts + fK);
        cell.fChild1.assign(counts + fK, counts + 2 * fK);
    }
    fCellsMade = true;
    return fvCells;
}

// Keeps the priors pointer without copying the array, so the array must outlive this object.
// fTotals0 has to be declared ahead of the members sized from it, because members are initialized
// in declaration order.
SurrWork::SurrWork(const double* priors, const PairwiseCounts& counts, int J, double p, bool)
    : fCounts(counts), fP(p), fpPriors(priors), fTotals0(static_cast<std::size_t>(J > 0 ? J : 0), 0.0),
      fTotals1(fTotals0.size(), 0.0), fDelta(fTotals0.size(), 0.0), fJ(J > 0 ? J : 0) {}

void SurrWork::AddCounts(int i, double n0, double n1) {
    if (i < 0 || i >= fJ) return;
    fTotals0[static_cast<std::size_t>(i)] += n0;
    fTotals1[static_cast<std::size_t>(i)] += n1;
}

void SurrWork::AddCellToTotals(const SurrDataCell& cell) {
    for (int i = 0; i < fJ; ++i) AddCounts(i, cell.GetCount(0, static_cast<std::size_t>(i)), cell.GetCount(1, static_cast<std::size_t>(i)));
}

// The row holds k counts for child 0 followed by k for child 1; classes the store has not seen
// count as 0.
void SurrWork::AddCellToTotals(const double* counts, std::size_t k) {
    for (int i = 0; i < fJ; ++i) {
        const std::size_t c = static_cast<std::size_t>(i);
        AddCounts(i, c < k ? counts[c] : 0.0, c < k ? counts[k + c] : 0.0);
    }
}

// Adds or removes a cell's child 1 minus child 0 counts. Passing false when a cell enters the left
// side makes fDelta the left side's child 0 minus child 1.
void SurrWork::UpdateDeltaCounts(const double* counts, std::size_t k, bool add) {
    const double s = add ? 1.0 : -1.0;
    for (int i = 0; i < fJ; ++i) {
        const std::size_t c = static_cast<std::size_t>(i);
        fDelta[c] += s * ((c < k ? counts[k + c] : 0.0) - (c < k ? counts[c] : 0.0));
    }
}

void SurrWork::UpdateDeltaCounts(const SurrDataCell& cell, bool add) {
    const double s = add ? 1.0 : -1.0;
    for (int i = 0; i < fJ; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        fDelta[k] += s * (cell.GetCount(1, k) - cell.GetCount(0, k));
    }
}

// Sums prior times count over the class's pairwise weight, skipping classes with no weight to
// avoid dividing by 0. Priors 0.5 and 0.5, counts 10 and 4, weights 20 and 8 give 0.25 + 0.25 =
// 0.5.
double SurrWork::ComputeCorrelationMeasure(const double* priors, const PairwiseCounts& counts, const double* x,
                                           int J) {
    double m = 0.0;
    for (int i = 0; i < J; ++i) {
        const double g = counts.GetPairwiseCount(i);
        if (g > 0.0) m += priors[i] * x[i] / g;
    }
    return m;
}

// Returns 0 for a new highest value, 1 for a new lowest, 2 for both and -1 for neither. A gain
// must exceed TOLERANCE, so among ties the first cut met is kept.
int SurrWork::UpdateDeltaCorrelation() {
    const double m = ComputeCorrelationMeasure(fpPriors, fCounts, fDelta.data(), fJ);
    int result = -1;
    if (fLowest > m + MathUtils::TOLERANCE) {
        fLowest = m;
        result = 1;
    }
    if (m > fHighest + MathUtils::TOLERANCE) {
        fHighest = m;
        result = result == 1 ? 2 : 0;
    }
    return result;
}

void SurrWork::GetAssociation(double* measure, bool* positive, bool preferPositive) const {
    const double t0 = ComputeCorrelationMeasure(fpPriors, fCounts, fTotals0.data(), fJ);
    const double t1 = ComputeCorrelationMeasure(fpPriors, fCounts, fTotals1.data(), fJ);
    double plus;
    double minus;
    if (t0 + t1 > 0.0) {
        // The highest difference plus t1 is the weight of child 0 on the left and child 1 on the
        // right, that is, the agreement with the primary split. With t0 = t1 = 0.5, a highest of
        // 0.4 and fP = 0.5, this is (0.9 - 0.5) / 0.5 = 0.8, the gain over sending all cases to
        // the larger child.
        plus = ((fHighest + t1) / (t0 + t1) - fP) / (1.0 - fP);
        // The same for the reversed direction: t0 minus the lowest difference counts child 1 on
        // the left and child 0 on the right.
        minus = ((t0 - fLowest) / (t0 + t1) - fP) / (1.0 - fP);
    } else {
        plus = t1;
        minus = t0;
    }
    // On a tie the direction not preferred is pushed to -1, so the comparison below cannot choose
    // it.
    if (plus > MathUtils::TOLERANCE && std::fabs(plus - minus) < MathUtils::TOLERANCE) {
        if (preferPositive)
            minus = -1.0;
        else
            plus = -1.0;
    }
    *measure = 0.0;
    // When neither direction exceeds TOLERANCE the measure stays 0 and positive is left as the
    // caller set it.
    if (plus > minus && plus > MathUtils::TOLERANCE) {
        *measure = plus;
        *positive = true;
    } else if (minus > MathUtils::TOLERANCE) {
        *measure = minus;
        *positive = false;
    }
}

} // namespace quest_800
