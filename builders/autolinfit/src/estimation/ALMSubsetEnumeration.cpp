#include "autolinfit/estimation/ALMSubsetEnumeration.h"

#include "autolinfit/estimation/ALMSweepSeqGenerator.h"

#include "ALMBlockSweep.h"
#include "ALMSubsetStep.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AkALM_820 {

namespace {

inline std::size_t U(int i) { return static_cast<std::size_t>(i); }

} // namespace

using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

class ALMSubsetEnumeration::LeadingRows {
public:
    explicit LeadingRows(ALMSubsetEnumeration& e) : fE(e) {}

    void Prepare(int effect, int joining) {
        int level = fE.fvLevel[U(effect)];
        if (joining >= 0)
            level = std::max(level, fE.fvLevel[U(joining)]);
        if (fE.fCurrent < fE.OrderOf(level))
            fE.Refresh(level);
        else if (fE.fDeferredOrder > 0)
            fE.ApplyDeferred();
        fE.fStepLevel = level;
    }

    double Diag(int k) const {
        const int w = fE.fvWorking[U(k)];
        return fE.fvWork[AkSymMatrix::PackedIndex(w, w)];
    }

    void Sweep(const std::vector<int>& pivots, AkBitSet& swept) {
        const int order = fE.OrderOf(fE.fStepLevel);
        double* p = fE.fvWork.data();
        unsigned char* flags = fE.fvWorkSwept.data();
        // Judged against the diagonal as it was before the list, as StepSubsetSearch judges
        // them; the collinearity test runs over the swept rows of the block (a swept row
        // beyond it has a negative diagonal, which passes whatever the pivot).
        const double* ref = nullptr;
        if (pivots.size() > 1) {
            double* diagonal = fE.fvDiagonal.data();
            for (int a = 0; a < order; ++a)
                diagonal[a] = p[AkSymMatrix::PackedIndex(a, a)];
            ref = diagonal;
        }
        // A step of level 0 keeps no block, and with no pending effect to join after this list
        // the block is read again only by a later step: the last pivot's update can wait.
        const bool mayDefer = fE.fStepLevel == 0 && fE.fpState->pending.empty();
        const double tol = fE.fTol;
        double* col = fE.fvScratch.data();
        const std::size_t count = pivots.size();
        for (std::size_t i = 0; i < count; ++i) {
            const int k = pivots[i];
            const int w = fE.fvWorking[U(k)];
            if (w >= order)
                continue;
            const bool wasSwept = flags[w] != 0;
            const bool defer = mayDefer && i + 1 == count;
            if (!blocksweep::Sweep(p, order, w, tol, ref, flags, !wasSwept, defer ? &fE.fTargetAfter : nullptr, col))
                continue;
            if (defer) {
                fE.fDeferredOrder = order;
                fE.fDeferredPivot = w;
            }
            flags[w] = wasSwept ? 0 : 1;
            swept.Set(k, !wasSwept);
            fE.fpState->sweptCount += wasSwept ? -1 : 1;
        }
        fE.fCurrent = std::min(fE.fCurrent, order);
    }

    void Swept() {
        // A block of level 0 is never brought back: every step leaves at least that block
        // current.
        if (fE.fStepLevel > 0)
            fE.Keep(fE.fStepLevel);
        std::vector<double>& r = fE.fpState->matrix.AsVector();
        r[AkSymMatrix::PackedIndex(fE.fP, fE.fP)] = fE.fDeferredOrder > 0 ? fE.fTargetAfter : fE.fvWork[0];
    }

private:
    ALMSubsetEnumeration& fE;
};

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

    fvWork.assign(AkSymMatrix::PackedSize(n), 0.0);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b <= a; ++b)
            fvWork[AkSymMatrix::PackedIndex(a, b)] = r.GetElem(fvRowOf[U(a)], fvRowOf[U(b)]);
    fvWorkSwept.assign(U(n), 0);
    for (int a = 0; a < n; ++a)
        fvWorkSwept[U(a)] = state.swept.IsIn(fvRowOf[U(a)]) ? 1 : 0;
    fvDiagonal.assign(U(n), 0.0);
    fvScratch.assign(2 * U(n), 0.0);
    fvChanged.assign(U(n), 0);
    fvSingle.assign(U(nPositions), SingleRow());
    for (int q = 0; q < nPositions; ++q) {
        const int e = positions[U(q)];
        if (counts[U(e)] != 1)
            continue;
        SingleRow& row = fvSingle[U(q)];
        row.k = first[U(e)] - intercept;
        row.w = fvWorking[U(row.k)];
        row.level = q;
        row.order = OrderOf(q);
        row.diagonal = AkSymMatrix::PackedIndex(row.w, row.w);
        row.routine = blocksweep::Routine(row.order, row.w);
    }
    fTargetAt = AkSymMatrix::PackedIndex(p, p);
    fTol = utilities.GetTolerance();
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
    const int position = ALMSweepSeqGenerator::TogglePosition(t);
    const int effect = fvPositions[U(position)];
    if (!fbLeading)
        return fpUtils->StepSubsetSearch(effect, *fpState);
    const SingleRow& single = fvSingle[U(position)];
    if (single.k >= 0 && fpState->pending.empty())
        return StepSingleRow(single, effect);
    const subsetstep::Tables tables{&fpUtils->GetFirstParams(), &fpUtils->GetParamCounts(), fpUtils->GetIntercept(),
                                    fTol};
    LeadingRows rows(*this);
    return subsetstep::Step(tables, effect, *fpState, rows);
}

inline bool ALMSubsetEnumeration::StepSingleRow(const SingleRow& row, int effect) {
    // subsetstep::Step for an effect of one parameter while no effect is pending, so that none
    // joins: the same decisions and sweeps, without the lists.
    ALMSubsetSearchState& state = *fpState;
    const bool leaving = state.effects.IsIn(effect);
    if (fCurrent < row.order)
        Refresh(row.level);
    else if (fDeferredOrder > 0)
        ApplyDeferred();
    fStepLevel = row.level;
    double* p = fvWork.data();
    unsigned char* flags = fvWorkSwept.data();
    const bool wasSwept = flags[row.w] != 0;
    if (leaving ? !wasSwept : !(std::fabs(p[row.diagonal]) >= fTol)) {
        state.pending.push_back(effect);
        state.deferred = true;
        return false;
    }
    // A step of level 0 keeps no block (see LeadingRows::Sweep).
    const bool defer = row.level == 0;
    double* target = defer ? &fTargetAfter : nullptr;
    const bool accepted =
        row.routine != nullptr
            ? row.routine(p, fTol, nullptr, flags, !wasSwept, target, fvScratch.data())
            : blocksweep::Sweep(p, row.order, row.w, fTol, nullptr, flags, !wasSwept, target, fvScratch.data());
    if (accepted) {
        if (defer) {
            fDeferredOrder = row.order;
            fDeferredPivot = row.w;
        }
        flags[row.w] = wasSwept ? 0 : 1;
        state.swept.Set(row.k, !wasSwept);
        state.sweptCount += wasSwept ? -1 : 1;
    }
    fCurrent = std::min(fCurrent, row.order);
    state.exclusion.Set(row.k + fpUtils->GetIntercept(), flags[row.w] == 0);
    if (!accepted) {
        // Refused: aliased with the model, deferred as an effect with no parameter listed.
        state.pending.push_back(effect);
        state.deferred = true;
        return false;
    }
    state.effects.Set(effect, !leaving);
    if (!defer)
        Keep(row.level);
    state.matrix.AsVector()[fTargetAt] = defer ? fTargetAfter : p[0];
    return true;
}

void ALMSubsetEnumeration::Settle() {
    if (!fbLeading)
        return;
    const int top = static_cast<int>(fvPositions.size());
    const int n = OrderOf(top);
    if (fCurrent < n)
        Refresh(top);
    else if (fDeferredOrder > 0)
        ApplyDeferred();
    std::vector<double>& r = fpState->matrix.AsVector();
    for (int a = 0; a < n; ++a) {
        const int ra = fvRowOf[U(a)];
        for (int b = 0; b <= a; ++b) {
            const int rb = fvRowOf[U(b)];
            r[ra >= rb ? AkSymMatrix::PackedIndex(ra, rb) : AkSymMatrix::PackedIndex(rb, ra)] =
                fvWork[AkSymMatrix::PackedIndex(a, b)];
        }
    }
    // The whole matrix is current: a refresh from here re-sweeps only what changes after.
    Keep(top);
}

inline void ALMSubsetEnumeration::ApplyDeferred() {
    // The block is as the deferred sweep found it: gathered again, the column gives the same
    // update.
    blocksweep::Sweep(fvWork.data(), fDeferredOrder, fDeferredPivot, 0.0, nullptr, nullptr, false, nullptr,
                      fvScratch.data());
    fDeferredOrder = 0;
}

inline void ALMSubsetEnumeration::Refresh(int level) {
    const int order = OrderOf(level);
    // The copy below replaces every row a deferred update would change.
    fDeferredOrder = 0;
    // The newest kept block that covers the order: the lowest valid level at or above it.
    std::size_t at = U(level + 1);
    while (at + 1 < fvKeptValid.size() && fvKeptValid[at] == 0)
        ++at;
    double* p = fvWork.data();
    std::memcpy(p, fvKept.data() + fvKeptAt[at], AkSymMatrix::PackedSize(order) * sizeof(double));
    // The rows whose swept flag has changed since the block was kept (a flag is 0 or 1:
    // eight at a time, each differing byte is 1 in the exclusive or).
    const unsigned char* then = fvKeptFlags.data() + fvKeptFlagsAt[at];
    const unsigned char* now = fvWorkSwept.data();
    int* changed = fvChanged.data();
    int count = 0;
    int a = 0;
    for (; a + 8 <= order; a += 8) {
        std::uint64_t x = 0, y = 0;
        std::memcpy(&x, then + a, sizeof x);
        std::memcpy(&y, now + a, sizeof y);
        for (std::uint64_t d = x ^ y; d != 0; d &= d - 1)
            changed[count++] = a + __builtin_ctzll(d) / 8;
    }
    for (; a < order; ++a) {
        if (then[a] != now[a])
            changed[count++] = a;
    }
    // Each swept in or out again, accepted then (swept without the tests, which read no flag
    // but the pivot's). Those that left go first: every model passed on the way is then part
    // of the current model or of the kept one, never a model that holds a row together with
    // the rows it is aliased with.
    double* col = fvScratch.data();
    for (const unsigned char leaving : {1, 0}) {
        for (int i = 0; i < count; ++i) {
            if (then[changed[i]] == leaving)
                blocksweep::Sweep(p, order, changed[i], 0.0, nullptr, nullptr, false, nullptr, col);
        }
    }
    fCurrent = order;
}

inline void ALMSubsetEnumeration::Keep(int level) {
    const int order = OrderOf(level);
    const std::size_t slot = U(level + 1);
    std::memcpy(fvKept.data() + fvKeptAt[slot], fvWork.data(), AkSymMatrix::PackedSize(order) * sizeof(double));
    std::memcpy(fvKeptFlags.data() + fvKeptFlagsAt[slot], fvWorkSwept.data(), U(order));
    fvKeptValid[slot] = 1;
    for (std::size_t lower = 1; lower < slot; ++lower)
        fvKeptValid[lower] = 0;
}

} // namespace AkALM_820
