#include "autolinfit/estimation/ALMSubsetEnumeration.h"

#include "autolinfit/estimation/ALMSweepSeqGenerator.h"

#include "ALMSubsetStep.h"

#include <algorithm>
#include <cstring>

namespace AkALM_820 {

namespace {

inline std::size_t U(int i) { return static_cast<std::size_t>(i); }

} // namespace

using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

ALMSubsetEnumeration::ALMSubsetEnumeration(const ALMBuilderUtils& utilities, const std::vector<int>& positions,
                                           ALMConst_820::SelectCriterion criterion, ALMSubsetSearchState& state,
                                           int p)
    : fpUtils(&utilities), fvPositions(positions), fpState(&state), fP(p) {
    // The coefficients of every model under ASE need every row at every step.
    if (criterion == ALMConst_820::kASE || positions.empty())
        return;
    const AkSymMatrix& r = state.matrix;
    const int n = r.GetNRows();
    const std::vector<int>& first = utilities.GetFirstParams();
    const std::vector<int>& counts = utilities.GetParamCounts();
    const int intercept = utilities.GetIntercept();
    const int nEffects = static_cast<int>(counts.size());
    const int nPositions = static_cast<int>(positions.size());
    if (p != n - 1 || state.swept.Size() < n || static_cast<int>(first.size()) != nEffects)
        return;

    fvLevel.assign(U(nEffects), nPositions);
    for (int q = 0; q < nPositions; ++q) {
        const int e = positions[U(q)];
        if (e < 0 || e >= nEffects || fvLevel[U(e)] != nPositions)
            return; // not a list of distinct effects
        fvLevel[U(e)] = q;
    }
    // A pending effect outside the list may join whenever an effect leaves: its rows are read
    // at any step. The rows of the other effects outside the list are never pivoted, and the
    // blocks evolve alike without them: they stay behind with the rest (the model's swept
    // ones are brought up to date for the coefficients of a kept model).
    for (int e : state.pending) {
        if (e < 0 || e >= nEffects)
            return;
        if (fvLevel[U(e)] == nPositions)
            fvLevel[U(e)] = -1;
    }

    // The working order: the target, the rows of level -1, of level 0, 1, ..., of the rest.
    fvWorking.assign(U(n), -1);
    fvRowOf.clear();
    fvRowOf.push_back(p);
    fvWorking[U(p)] = 0;
    fvOrders.assign(U(nPositions + 2), 0);
    const auto appendRows = [&](int e) {
        for (int d = first[U(e)]; d < first[U(e)] + counts[U(e)]; ++d) {
            const int k = d - intercept;
            if (k < 0 || k >= p || fvWorking[U(k)] >= 0)
                return false;
            fvWorking[U(k)] = static_cast<int>(fvRowOf.size());
            fvRowOf.push_back(k);
        }
        return true;
    };
    for (int e = 0; e < nEffects; ++e)
        if (fvLevel[U(e)] == -1 && !appendRows(e))
            return;
    fvOrders[0] = static_cast<int>(fvRowOf.size());
    for (int q = 0; q < nPositions; ++q) {
        if (!appendRows(positions[U(q)]))
            return;
        fvOrders[U(q + 1)] = static_cast<int>(fvRowOf.size());
    }
    for (int e = 0; e < nEffects; ++e)
        if (fvLevel[U(e)] == nPositions && !appendRows(e))
            return;
    if (static_cast<int>(fvRowOf.size()) != n)
        return;
    fvOrders[U(nPositions + 1)] = n;

    // One kept block per level 0 .. nPositions (the steps' levels and the whole matrix).
    fvKeptAt.assign(U(nPositions + 2), 0);
    fvKeptFlagsAt.assign(U(nPositions + 2), 0);
    std::size_t values = 0, flags = 0;
    for (int level = 0; level <= nPositions; ++level) {
        fvKeptAt[U(level + 1)] = values;
        fvKeptFlagsAt[U(level + 1)] = flags;
        values += AkSymMatrix::PackedSize(OrderOf(level));
        flags += U(OrderOf(level));
        if (values > kMaxCopiedValues)
            return;
    }
    fvKept.assign(values, 0.0);
    fvKeptFlags.assign(flags, 0);
    fvKeptValid.assign(U(nPositions + 2), 0);

    fWork = AkSymMatrix(n, false);
    std::vector<double>& w = fWork.AsVector();
    for (int a = 0; a < n; ++a)
        for (int b = 0; b <= a; ++b)
            w[AkSymMatrix::PackedIndex(a, b)] = r.GetElem(fvRowOf[U(a)], fvRowOf[U(b)]);
    fWorkSwept = AkBitSet(n);
    for (int a = 0; a < n; ++a)
        fWorkSwept.Set(a, state.swept.IsIn(fvRowOf[U(a)]));
    fRefreshSwept = AkBitSet(n);
    fvScratch.assign(2 * U(n), 0.0);
    fCurrent = n;
    Keep(nPositions);
    state.sweptCount = state.swept.InSet();
    fbLeading = true;
}

ALMSubsetEnumeration::~ALMSubsetEnumeration() {
    Settle();
    // Steps made on the state after this enumeration do not keep the count.
    fpState->sweptCount = -1;
}

bool ALMSubsetEnumeration::Step(std::uint64_t t) {
    const int effect = fvPositions[U(ALMSweepSeqGenerator::TogglePosition(t))];
    if (!fbLeading)
        return fpUtils->StepSubsetSearch(effect, *fpState);
    const subsetstep::Tables tables{&fpUtils->GetFirstParams(), &fpUtils->GetParamCounts(), fpUtils->GetIntercept(),
                                    fpUtils->GetTolerance()};
    return subsetstep::Step(tables, effect, *fpState, *this);
}

void ALMSubsetEnumeration::Settle() {
    if (!fbLeading)
        return;
    const int top = static_cast<int>(fvPositions.size());
    if (fCurrent < fWork.GetNRows())
        Refresh(top);
    const int n = fWork.GetNRows();
    const std::vector<double>& w = fWork.AsVectorConst();
    std::vector<double>& r = fpState->matrix.AsVector();
    for (int a = 0; a < n; ++a) {
        const int ra = fvRowOf[U(a)];
        for (int b = 0; b <= a; ++b) {
            const int rb = fvRowOf[U(b)];
            r[ra >= rb ? AkSymMatrix::PackedIndex(ra, rb) : AkSymMatrix::PackedIndex(rb, ra)] =
                w[AkSymMatrix::PackedIndex(a, b)];
        }
    }
    // The whole matrix is current: a refresh from here re-sweeps only what changes after.
    Keep(top);
}

void ALMSubsetEnumeration::Prepare(int effect, int joining) {
    int level = fvLevel[U(effect)];
    if (joining >= 0)
        level = std::max(level, fvLevel[U(joining)]);
    Refresh(level);
    fStepLevel = level;
}

double ALMSubsetEnumeration::Diag(int k) const {
    const int w = fvWorking[U(k)];
    return fWork.AsVectorConst()[AkSymMatrix::PackedIndex(w, w)];
}

void ALMSubsetEnumeration::Sweep(const std::vector<int>& pivots, AkBitSet& swept) {
    const int order = OrderOf(fStepLevel);
    // Judged against the diagonal as it was before the list, as StepSubsetSearch judges them;
    // the collinearity test runs over the swept rows of the block (a swept row beyond it has a
    // negative diagonal, which passes whatever the pivot).
    const double* ref = nullptr;
    if (pivots.size() > 1) {
        fvDiagonal.resize(U(order));
        const std::vector<double>& w = fWork.AsVectorConst();
        for (int a = 0; a < order; ++a)
            fvDiagonal[U(a)] = w[AkSymMatrix::PackedIndex(a, a)];
        ref = fvDiagonal.data();
    }
    const double tol = fpUtils->GetTolerance();
    for (int k : pivots) {
        const int w = fvWorking[U(k)];
        if (fWork.SweepLeading(w, order, tol, ref, fWorkSwept, true, fvScratch.data())) {
            const bool in = fWorkSwept.IsIn(w);
            swept.Set(k, in);
            fpState->sweptCount += in ? 1 : -1;
        }
    }
    fCurrent = std::min(fCurrent, order);
}

void ALMSubsetEnumeration::Swept() {
    // A block of level 0 is never brought back: every step leaves at least that block
    // current.
    if (fStepLevel > 0)
        Keep(fStepLevel);
    std::vector<double>& r = fpState->matrix.AsVector();
    r[AkSymMatrix::PackedIndex(fP, fP)] = fWork.AsVectorConst()[0];
}

void ALMSubsetEnumeration::Refresh(int level) {
    const int order = OrderOf(level);
    if (fCurrent >= order)
        return;
    // The newest kept block that covers the order: the lowest valid level at or above it.
    std::size_t at = U(level + 1);
    while (at + 1 < fvKeptValid.size() && fvKeptValid[at] == 0)
        ++at;
    std::memcpy(fWork.AsVector().data(), fvKept.data() + fvKeptAt[at],
                AkSymMatrix::PackedSize(order) * sizeof(double));
    // The rows swept in or out since the block was kept, each accepted then (swept without
    // the tests, which read no flag but the pivot's). Those that left go first: every model
    // passed on the way is then part of the current model or of the kept one, never a model
    // that holds a row together with the rows it is aliased with.
    const char* flags = fvKeptFlags.data() + fvKeptFlagsAt[at];
    const double tol = fpUtils->GetTolerance();
    for (const bool leaving : {true, false}) {
        for (int a = 0; a < order; ++a) {
            const bool then = flags[a] != 0;
            if (then == leaving && then != fWorkSwept.IsIn(a)) {
                fRefreshSwept.Set(a, then);
                fWork.SweepLeading(a, order, tol, nullptr, fRefreshSwept, false, fvScratch.data());
            }
        }
    }
    fCurrent = order;
}

void ALMSubsetEnumeration::Keep(int level) {
    const int order = OrderOf(level);
    const std::size_t slot = U(level + 1);
    std::memcpy(fvKept.data() + fvKeptAt[slot], fWork.AsVectorConst().data(),
                AkSymMatrix::PackedSize(order) * sizeof(double));
    char* flags = fvKeptFlags.data() + fvKeptFlagsAt[slot];
    for (int a = 0; a < order; ++a)
        flags[a] = fWorkSwept.IsIn(a) ? 1 : 0;
    fvKeptValid[slot] = 1;
    for (std::size_t lower = 1; lower < slot; ++lower)
        fvKeptValid[lower] = 0;
}

} // namespace AkALM_820
