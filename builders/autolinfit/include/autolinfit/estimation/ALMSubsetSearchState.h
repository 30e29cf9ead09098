#ifndef AUTOLINFIT_ALMSUBSETSEARCHSTATE_H
#define AUTOLINFIT_ALMSUBSETSEARCHSTATE_H

#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace AkALM_820 {

/// Where one best-subsets enumeration stands: the swept correlation matrix and the flag sets
/// of the current model, and the effects whose entry is pending. The serial search works on
/// the builder's own state; each parallel task on a copy made when it is created. The step
/// routine (ALMBuilderUtils::StepSubsetSearch) is the only writer.
struct ALMSubsetSearchState {
    /// The working correlation matrix R, swept on the current model's parameters.
    ReVero_820::AkSymMatrix matrix;
    /// One bit per model effect; set = effect in the current model.
    ReVero_820::AkBitSet effects;
    /// One bit per design parameter (intercept at bit 0 when used); set = not in the model.
    ReVero_820::AkBitSet exclusion;
    /// One bit per row of R; set = row swept in.
    ReVero_820::AkBitSet swept;
    /// Effects whose turn to enter came while none of their parameters could be swept (all
    /// aliased with the model), in the order they were deferred. The enumeration counts them
    /// as in the model; the first of them enters when another effect leaves.
    std::vector<int> pending;
    /// Set once some effect has been deferred.
    bool deferred = false;
    /// The number of set swept flags while an enumeration that counts them runs on the state
    /// (ALMSubsetEnumeration); -1 otherwise, and the flags are counted where needed.
    int sweptCount = -1;

    // Scratch of the step routine, kept here so that a step allocates nothing.
    std::vector<int> pivots;
    std::vector<double> diagonal;
};

} // namespace AkALM_820

#endif
