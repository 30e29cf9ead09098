/*
 * Keeps copies of test statistics, L matrices, statuses and row-index vectors for the effects of a
 * model, in four lists that own their entries through unique pointers. The position in a list is
 * the effect index, and the getters hand out pointers that stay owned by this object. The lists
 * grow separately, so index i means the same effect in two of them only if the caller adds to both
 * for every effect.
 */
#include "lsqcore/AkModelTestStats.h"

#include "statbase/core/AkDisplay.h"

namespace ReVero_820 {

using AkCommon_820::AkStatus;

namespace {

// The range check shared by the getters: an index below 0 or past the end gives nullptr, so
// callers can probe a list that is shorter than the others.
template <class T>
const T* At(const std::vector<std::unique_ptr<T>>& v, int i) {
    if (i < 0 || i >= static_cast<int>(v.size())) return nullptr;
    return v[static_cast<std::size_t>(i)].get();
}

} // namespace

AkModelTestStats::AkModelTestStats() = default;

AkModelTestStats::~AkModelTestStats() = default;

void AkModelTestStats::AddTestStats(const AkTestStats& stats) {
    fvTestStats.push_back(std::make_unique<AkTestStats>(stats));
}

void AkModelTestStats::AddLMatrix(const AkRectMatrix& l) { fvLMatrices.push_back(std::make_unique<AkRectMatrix>(l)); }

void AkModelTestStats::AddStatus(const AkStatus& status) { fvStatuses.push_back(std::make_unique<AkStatus>(status)); }

void AkModelTestStats::AddRowIndices(const std::vector<int>& rowIndices) {
    fvRowIndices.push_back(std::make_unique<std::vector<int>>(rowIndices));
}

// Appends one entry to two lists, which keeps their indices equal. The pointer is dereferenced at
// once and must not be null.
void AkModelTestStats::AddTestStatsAndLMatrix(const AkTestStats* stats, const AkRectMatrix& l) {
    AddTestStats(*stats);
    AddLMatrix(l);
}

// With one entry added to three lists, statistics, matrix and status of an effect can be read back
// under one index.
void AkModelTestStats::AddTestStatsAndLMatrixAndStatus(const AkTestStats* stats, const AkRectMatrix& l,
                                                       const AkStatus& status) {
    AddTestStats(*stats);
    AddLMatrix(l);
    AddStatus(status);
}

const AkTestStats* AkModelTestStats::GetTestStats(int i) const { return At(fvTestStats, i); }

const AkRectMatrix* AkModelTestStats::GetLMatrix(int i) const { return At(fvLMatrices, i); }

const std::vector<int>* AkModelTestStats::GetRowIndices(int i) const { return At(fvRowIndices, i); }

const AkStatus* AkModelTestStats::GetStatus(int i) const { return At(fvStatuses, i); }

void AkModelTestStats::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "Start of AkModelTestStats display");
    DisplayI("Number of test statistics objects", GetNTests());
    for (int i = 0; i < GetNTests(); ++i) {
        DisplayText(1L, "");
        DisplayI("Effect index", i);
        DisplayText(1L, "Test statistics for this effect");
        fvTestStats[static_cast<std::size_t>(i)]->Display();
    }
    // Each list is walked by its own size, since the lists may differ in length.
    DisplayI("Number of computed L matrices", static_cast<int>(fvLMatrices.size()));
    for (std::size_t i = 0; i < fvLMatrices.size(); ++i) {
        DisplayI("Effect index", static_cast<int>(i));
        DisplayText(1L, "L matrix for this effect");
        fvLMatrices[i]->Display();
    }
    DisplayI("Number of vectors of row indices", static_cast<int>(fvRowIndices.size()));
    for (std::size_t i = 0; i < fvRowIndices.size(); ++i) {
        DisplayText(1L, "");
        DisplayI("Effect index", static_cast<int>(i));
        DisplayIV("Vector of row indices for this effect", *fvRowIndices[i]);
    }
    DisplayText(1L, "End of AkModelTestStats display");
}

} // namespace ReVero_820
