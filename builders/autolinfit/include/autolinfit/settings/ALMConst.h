#ifndef AUTOLINFIT_ALMCONST_H
#define AUTOLINFIT_ALMCONST_H

// The enumerations of automatic linear modeling. Their values travel in settings records and
// documents, so a value is never renumbered. The enumerator names are also the texts of the
// debug display.

namespace ALMConst_820 {

// How the effects of the model are chosen.
enum SelectionMethod : int {
    kNone = 0,               // every effect enters
    kForwardStepwise = 1,
    kAutoModelSelection = 2, // best subsets
    kForwardSeletion = 3,
    kBackwardElimination = 4,
    kBackwardStepwise = 5,
    kRemove = 6
};

// The criterion that ranks candidate models.
enum SelectCriterion : int {
    kASE = 0,   // average squared error on the test records
    kARS = 1,   // adjusted R-square
    kAICC = 2,  // corrected Akaike information criterion
    kFStats = 3, // F statistic
    kAuto = 4   // ASE with test records, else AICC (never produced by the settings keys)
};

// Rule for entering or removing effects.
enum RulesEnterOrRemove : int { kSingle = 0, kSFactor = 1, kContainment = 2, kRulesERNone = 3 };

// How the means and cross-products pass runs.
enum ComputeMeansMethod : int {
    kSimpleProvMeans = 0, // provisional means on the caller's thread
    kProvMeansBuff = 1,   // provisional means, one buffered iterator per task
    kMeansXProdBuff = 2   // batches of records read under a lock by every task
};

// Statistic of model fit.
enum ModelFitStat : int { kMultipleR = 0, kRSquare = 1, kAdjRSquare = 2 };

// A criterion value that is not a finite number.
enum ValueStatus : int {
    kValidValue = 0,  // the value is a number
    kNegInfinity = 1, // the most negative finite double; shown as "-INFINITY"
    kSysmis = 2,      // the system-missing value; shown as "SYSMIS"
    kPosInfinity = 3  // the largest finite double; shown as "+INFINITY"
};

// Model identifier of the documents the library writes.
inline constexpr char modelID[] = "RegressionModel_12345";

} // namespace ALMConst_820

#endif
