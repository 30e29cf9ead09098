#include "cartgrow/RootCounts.h"

namespace cart_800 {

RootCounts::~RootCounts() { delete[] fpMissing; }

void RootCounts::Free() {
    delete[] fpMissing;
    fpMissing = nullptr;
    fClassWeights.Free();
    fClassFreq.Free();
    fPredWeights.Free();
    fPredFreq.Free();
    fPairWeights.Free();
    fComplete.clear();
    fCompletePending = false;
}

void RootCounts::Init(const tree_800::CoreSettings& core) {
    Free();
    fN = core.GetNumPredictors();
    fHighestClass = -1;
    const bool freq = core.GetFreqWeightFlag();
    const bool cas = core.GetCaseWeightFlag();
    fFreqColumn = freq ? fN + 1 : -1;
    fCaseColumn = cas ? (freq ? fN + 2 : fN + 1) : -1;
    fpMissing = new double[static_cast<std::size_t>(fN) + 1];
    for (int i = 0; i < fN; ++i) fpMissing[i] = core.GetPredictorSettings(i)->GetMissingValueCode();
    fPresent.assign(static_cast<std::size_t>(fN), 0);
    fPairBase.assign(static_cast<std::size_t>(fN), 0);
    for (int j = 0; j < fN; ++j) fPairBase[static_cast<std::size_t>(j)] = PairRow(j, 0, fN);
}

void RootCounts::ResizeToFit(int c) {
    fHighestClass = c;
    const int cols = c + 1;
    const int pairs = fN * (fN - 1) / 2;
    fClassFreq.Grow(cols);
    fPredFreq.Grow(fN, cols);
    fPairWeights.Grow(pairs, cols);
    fComplete.resize(static_cast<std::size_t>(cols), 0.0);
    if (fCaseColumn >= 0) {
        fClassWeights.Grow(cols);
        fPredWeights.Grow(fN, cols);
    }
}

int RootCounts::PairRow(int i, int j, int n) { return i * (2 * n - i - 3) / 2 + j - 1; }

void RootCounts::Update(const AkTree_800::TRecord<double>& r) {
    const double* v = r.GetValues();
    const int c = static_cast<int>(v[0]);
    if (c < 0) return;  // no class code: nothing to count
    if (c > fHighestClass) ResizeToFit(c);
    const double f = fFreqColumn >= 0 ? v[fFreqColumn] : 1.0;
    const double w = fCaseColumn >= 0 ? f * v[fCaseColumn] : f;
    const bool weighted = fCaseColumn >= 0;

    fClassFreq.AddAtGrow(c, f);
    if (weighted) fClassWeights.AddAtGrow(c, w);
    int present = 0;
    for (int i = fN - 1; i >= 0; --i) {
        if (!IsPresent(v[i + 1], i)) continue;
        fPresent[static_cast<std::size_t>(present++)] = i;
        fPredFreq.AddAt(i, c, f);
        if (weighted) fPredWeights.AddAt(i, c, w);
    }
    if (!fCountPairs || present < 2) return;
    if (present == fN && fFreqColumn < 0 && !weighted) {
        // Every pair takes the record's count of 1: counted once for all of them (counts of
        // records are exact in any order).
        fComplete[static_cast<std::size_t>(c)] += w;
        fCompletePending = true;
        return;
    }
    // Every pair of present predictors once (each cell takes one sum a record, so the order of
    // the pairs does not change the sums), added to the cells in place: the pairs' rows, class
    // c of each, a row length apart. The predictors are listed from the highest down, so the
    // highest row of the record's pairs is that of its first two.
    double* cells = fPairWeights.GetRow(0) + c;
    const std::size_t rowLength = static_cast<std::size_t>(fPairWeights.GetColCapacity());
    const int* base = fPairBase.data();
    const int* listed = fPresent.data();
    for (int a = 0; a < present; ++a) {
        const int i = listed[a];
        for (int b = a + 1; b < present; ++b) {
            cells[static_cast<std::size_t>(base[listed[b]] + i) * rowLength] += w;
        }
    }
    fPairWeights.MarkUsed(base[listed[1]] + listed[0], c);
}

int RootCounts::GetNumValidClasses() const {
    int n = 0;
    for (int c = 0; c <= fHighestClass; ++c) {
        if (fClassFreq.Get(c) > 0) ++n;
    }
    return n;
}

const double* RootCounts::GetTWCounts() const {
    return fCaseColumn >= 0 ? fClassWeights.GetData() : fClassFreq.GetData();
}

const double* RootCounts::GetPredTWCounts(int i) const {
    if (i < 0 || i >= fN) return nullptr;
    return fCaseColumn >= 0 ? fPredWeights.GetRow(i) : fPredFreq.GetRow(i);
}

void RootCounts::AddCompleteToPairs() const {
    fCompletePending = false;
    const int pairs = fN * (fN - 1) / 2;
    for (std::size_t c = 0; c < fComplete.size(); ++c) {
        const double w = fComplete[c];
        if (w == 0) continue;
        const int col = static_cast<int>(c);
        for (int r = 0; r < pairs; ++r) fPairWeights.AddAt(r, col, w);
        fComplete[c] = 0;
    }
}

const double* RootCounts::GetPairTWCounts(int i, int j) const {
    if (i == j || i < 0 || j < 0 || i >= fN || j >= fN) return nullptr;
    if (fCompletePending) AddCompleteToPairs();
    return i < j ? fPairWeights.GetRow(PairRow(i, j, fN)) : fPairWeights.GetRow(PairRow(j, i, fN));
}

} // namespace cart_800
