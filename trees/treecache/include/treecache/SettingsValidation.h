#ifndef TREECACHE_SETTINGSVALIDATION_H
#define TREECACHE_SETTINGSVALIDATION_H

#include "treesettings/AlgSettings.h"
#include "treesettings/PriorsImp.h"

// Bringing the target classes, costs, priors and scores of the settings in line with the
// classes observed at the root. Each reports what it changed through its result.
namespace statcom_800 {

// With `adopt`, a number of target values other than n becomes n. True when the settings
// held a positive number of values other than n.
bool ValidateTargetClasses(tree_800::AlgSettings* s, int n, bool adopt);
// A matrix of 0 classes gets unit costs for n; another number is resized to n. True when it
// was unset or already n, else true when it grew and false when it shrank.
bool ValidateCost(tree_800::CostImp* c, int n, bool unused);
// 10006 when a priors object holding classes had to be resized to n (with `resize`), else the
// result of the prior type's rule: 10033 when custom priors were adjusted or replaced, else 0.
long ValidatePriors(tree_800::PriorsImp* p, int n, int nWithCases, bool resize, const double* counts,
                    const double* counts2);
// 0 scores become n default scores; another number is resized to n. True when unset or
// already n, false when resized.
bool ValidateScores(tree_800::Scores* s, int n, bool unused);

// Prior i = 1 / nWithCases for a class with cases, else 0. Returns 0.
long ValidateEqualPriors(tree_800::PriorsImp* p, int n, int nWithCases, int k, const double* counts);
// Prior i = counts[i] / sum of counts for a class with cases, else 0; vector 2 likewise from
// counts2 when given. Returns 0.
long ValidateEmpiricalPriors(tree_800::PriorsImp* p, int n, int k, const double* counts, const double* counts2);
// Custom priors of classes without cases become 0 and the rest are scaled to sum 1 (10033);
// when nothing is left they become equal priors over the classes with cases (10033).
long ValidateCustomPriors(tree_800::PriorsImp* p, int n, int nWithCases, int k, const double* counts);

} // namespace statcom_800

#endif
