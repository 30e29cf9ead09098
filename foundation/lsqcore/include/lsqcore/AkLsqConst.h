#ifndef LSQCORE_AKLSQCONST_H
#define LSQCORE_AKLSQCONST_H

// Constants of the linear-model library shared by its settings, components and tests.

namespace ReVero_820 {

// The regression model a settings record asks for (GetModelType). The numbers travel in settings
// and to the PMML writers, so they are never renumbered.
enum AkRegModelType : int {
    REG_MODEL_GENERAL_LINEAR = 0,       // one continuous dependent, least squares
    REG_MODEL_MULTINOMIAL_LOGISTIC = 1, // one parameter block per non-reference dependent category
    REG_MODEL_ORDINAL_MULTINOMIAL = 2   // c - 2 extra thresholds, then one parameter block
};

// The singularity tolerance of the sweeps and pivoted factorizations: a pivot counts only when
// it exceeds this fraction of its original diagonal element; a smaller one marks its parameter
// (or row) as linearly dependent on the earlier ones. The settings' default, and the fixed
// tolerance of the effect and model tests.
constexpr double kDefaultSingularityTolerance = 1e-12;

} // namespace ReVero_820

#endif
