#ifndef GENLINFIT_GZLDESIGNMATRIXROW_H
#define GENLINFIT_GZLDESIGNMATRIXROW_H

#include <vector>

namespace GZLM_NAMESPACE_800 {

// One design row as every estimator reads it: the design values (intercept column when used,
// then the columns of each effect), the per-category weighted counts of an aggregated
// multinomial row, the response, events and trials, the frequency and scale weights, the
// offset, and a flag set when an effect could not place a valid value in the row (the data
// passes count such rows as bad and skip them). Copied by value where rows are kept.
struct GZLDesignMatrixRow {
    GZLDesignMatrixRow() { Initialize(0); }

    // n zeros for the design values (none for n <= 0); response, events and trials missing;
    // weights 1, offset 0, valid. The category counts are left as they are. Reuses the vector's
    // storage, so a row refilled at the same size allocates nothing.
    void Initialize(int n);
    // Initialize for a caller that then writes every design value: n design values (none for
    // n <= 0) without zeroing those already there.
    void InitializeForOverwrite(int n);
    // Initialize's response, events, trials, weights, offset and flag; the design values left as
    // they are.
    void InitializeScalars();
    void Display() const;

    std::vector<double> effectValues;
    std::vector<double> categoryCounts;
    double dependent;
    double events;
    double trials;
    double frequencyWeight;
    double omegaWeight;
    double offset;
    bool invalid;
};

} // namespace GZLM_NAMESPACE_800

#endif
