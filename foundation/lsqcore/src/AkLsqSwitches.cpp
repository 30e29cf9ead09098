/*
 * Defines process-wide switches with C linkage; being atomic, they can be read and set from
 * several threads.
 */
#include "lsqcore/AkLsqSwitches.h"

extern "C" {

std::atomic<bool> compute_estimates{true};
std::atomic<bool> compute_variances{true};
std::atomic<bool> usePacking{true};

std::atomic<bool> bDisplayMarginals{false};
std::atomic<bool> bDisplayLMatrix{false};
std::atomic<bool> display_hessian{false};
std::atomic<bool> display_chisq{false};
}
