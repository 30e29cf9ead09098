#ifndef AUTOLINFIT_SRC_ALMSUBSETSTEP_H
#define AUTOLINFIT_SRC_ALMSUBSETSTEP_H

// The step of the best-subsets enumeration, written once over the rows it sweeps: the
// whole matrix of a search state (ALMBuilderUtils::StepSubsetSearch) or the working matrix of
// an enumeration that keeps only the rows its coming steps read (ALMSubsetEnumeration). Both
// take every decision here, from the same flags, so that the serial search, the tasks and the
// tests' direct steps defer and join effects alike.
//
// Rows is a class with
//   void Prepare(int effect, int joining)  rows of the effect (and of the joining effect when
//                                          not -1) and the target made current
//   double Diag(int k)                     R(k, k) of design row k (prepared rows only)
//   void Sweep(const std::vector<int>& pivots, ReVero_820::AkBitSet& swept)
//                                          the listed rows swept in order, each judged against
//                                          the diagonal as it was before the list; swept
//                                          follows
//   void Swept()                           called once after the sweeps of a step

#include "autolinfit/estimation/ALMSubsetSearchState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace AkALM_820 {
namespace subsetstep {

// What the step reads of the utilities.
struct Tables {
    const std::vector<int>* firstParams;
    const std::vector<int>* paramCounts;
    int intercept;
    double tol;
};

template <class Rows>
void SweepListed(const Tables& t, ALMSubsetSearchState& state, Rows& rows) {
    rows.Sweep(state.pivots, state.swept);
    for (int k : state.pivots)
        state.exclusion.Set(k + t.intercept, !state.swept.IsIn(k));
}

// Whether some parameter of the effect is swept.
inline bool AnySwept(const Tables& t, int effect, const ALMSubsetSearchState& state) {
    const std::size_t e = static_cast<std::size_t>(effect);
    const int first = (*t.firstParams)[e];
    for (int d = first; d < first + (*t.paramCounts)[e]; ++d)
        if (state.swept.IsIn(d - t.intercept))
            return true;
    return false;
}

// The toggle of `effect`. A pending effect leaves the pending list (no new model). An effect in
// the model is swept out, and the first pending effect then joins with those of its parameters
// whose tolerance (the diagonal of R once the leaving effect is out) is at least tol; it stays
// pending when it has none. An effect out of the model enters with its parameters whose
// tolerance is at least tol; with none it goes on the pending list and the deferred flag is
// set; so is one whose listed parameters the sweep refuses, all of them. True when a new model
// was reached.
template <class Rows>
bool Step(const Tables& t, int effect, ALMSubsetSearchState& state, Rows& rows) {
    std::vector<int>& pending = state.pending;
    if (!pending.empty()) {
        const auto waiting = std::find(pending.begin(), pending.end(), effect);
        if (waiting != pending.end()) {
            // Its toggle takes it out of the enumeration's model; the real model does not change.
            pending.erase(waiting);
            return false;
        }
    }

    const bool leaving = state.effects.IsIn(effect);
    const int joining = leaving && !pending.empty() ? pending.front() : -1;
    rows.Prepare(effect, joining);
    std::vector<int>& pivots = state.pivots;
    const std::size_t e = static_cast<std::size_t>(effect);
    const int first = (*t.firstParams)[e];
    const int count = (*t.paramCounts)[e];
    pivots.clear();
    for (int d = first; d < first + count; ++d) {
        const int k = d - t.intercept;
        if (leaving ? state.swept.IsIn(k) : std::fabs(rows.Diag(k)) >= t.tol)
            pivots.push_back(k);
    }
    if (pivots.empty() && joining < 0) {
        pending.push_back(effect);
        state.deferred = true;
        return false;
    }

    SweepListed(t, state, rows);
    if (!leaving && !AnySwept(t, effect, state)) {
        // The sweep refused every listed parameter (a pivot of rounding noise that passed the
        // tolerance): the effect is aliased with the model as surely as one with none listed,
        // and is deferred alike rather than counted in a model that does not hold it.
        pending.push_back(effect);
        state.deferred = true;
        return false;
    }
    state.effects.Set(effect, !leaving);

    if (joining >= 0) {
        // The first pending effect joins with its parameters that are no longer aliased now
        // that the leaving effect is out; one still aliased with the model would be swept on a
        // pivot of rounding noise and ruin R for every later step.
        const std::size_t j = static_cast<std::size_t>(joining);
        const int jFirst = (*t.firstParams)[j];
        pivots.clear();
        for (int d = jFirst; d < jFirst + (*t.paramCounts)[j]; ++d) {
            const int k = d - t.intercept;
            if (std::fabs(rows.Diag(k)) >= t.tol)
                pivots.push_back(k);
        }
        if (!pivots.empty())
            SweepListed(t, state, rows);
        if (AnySwept(t, joining, state)) {
            state.effects.Set(joining, true);
            pending.erase(pending.begin());
        }
    }
    rows.Swept();
    return true;
}

} // namespace subsetstep
} // namespace AkALM_820

#endif
