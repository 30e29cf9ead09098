#ifndef LSQCORE_AKLSQSWITCHES_H
#define LSQCORE_AKLSQSWITCHES_H

#include <atomic>

// The library's exported switches, C symbols that a host may flip at any time from any thread.
// They are atomics, and a fit reads each switch it uses once, when it starts, so that a flip in
// the middle of a fit takes effect with the next fit and never tears the one that runs.
extern "C" {

// Behaviour switches, on at load.
extern std::atomic<bool> compute_estimates; // the logistic component estimates its parameters
extern std::atomic<bool> compute_variances; // parameter covariances are computed
extern std::atomic<bool> usePacking;        // row-pattern keys are packed

// Diagnostic dumps, off at load.
extern std::atomic<bool> bDisplayMarginals;
extern std::atomic<bool> bDisplayLMatrix;
extern std::atomic<bool> display_hessian;
extern std::atomic<bool> display_chisq;
}

#endif
