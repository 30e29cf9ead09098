#ifndef LSQCORE_AKREGRECORDVALIDATOR_H
#define LSQCORE_AKREGRECORDVALIDATOR_H

#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"

#include <utility>
#include <vector>

namespace AkCommon_820 {
class Record;
} // namespace AkCommon_820

namespace ReVero_820 {

// Decides, position by position according to each position's variable kind, whether an encoded
// record can be used to fit a regression or to score it. A record that is merely unusable (a
// weight not above 0 or not finite, a covariate or continuous dependent that is missing, NaN or
// infinite, a factor value below -0.5 or missing) is refused without a status and the caller
// skips it; a malformed record is refused with an error:
// 315 for a record shorter than the list of kinds, 316 for a factor (or categorical dependent)
// value that is not a whole number or not below its category count (discrete datum 1: the
// position, scale datum 1: the value).
class AkRegRecordValidator {
public:
    AkRegRecordValidator();
    AkRegRecordValidator(const std::vector<AkConst::AkVariableType>& kinds, const std::vector<int>& factorPositions,
                         const std::vector<int>& factorCounts, int dependentCategories);

    // Keeps the kinds; the bound of each factor position is its category count (a factor without
    // a count gets 0, so that every value of it is refused); with dependentCategories > 0 the first
    // dependent position gets that bound and is checked as a factor. Factor positions beyond the
    // kinds are ignored.
    void SetRecordInfo(const std::vector<AkConst::AkVariableType>& kinds, const std::vector<int>& factorPositions,
                       const std::vector<int>& factorCounts, int dependentCategories);

    // The fitting check: weights, covariates, factors and the dependent. Errors are written into
    // status; a refusal without an error leaves status as it was.
    bool IsValidRecord(const AkCommon_820::Record& record, AkCommon_820::AkStatus& status) const;
    // The scoring check: covariates and factors only.
    bool IsValid4Scoring(const AkCommon_820::Record& record, AkCommon_820::AkStatus& status) const;

    const std::vector<AkConst::AkVariableType>& GetVariableTypes() const { return fvKinds; }
    int GetDependentNCategories() const { return fNDependentCategories; }
    const std::vector<int>& GetCategoryBounds() const { return fvBounds; }

    void Display() const;

private:
    // A category code: refused without a status below -0.5 (missing included); error 316 when not
    // whole or not below the bound.
    bool CheckCategory(int position, double value, AkCommon_820::AkStatus& status) const;
    // What one position needs: a weight above 0 and finite, a usable number, or a category code.
    enum class CheckKind { kWeight, kNumber, kCategory };
    struct Check {
        int position;
        CheckKind kind;
    };
    // The checks of one use (fitting or scoring), resolved from the kinds once: in position
    // order, and grouped by kind for the pass that only asks whether every check passes.
    struct CheckSet {
        std::vector<Check> ordered;
        std::vector<int> weights;
        // The number checks as runs of consecutive positions: (first position, length).
        std::vector<std::pair<int, int>> numberRuns;
        std::vector<int> categories;
        std::vector<double> categoryBounds;
        void Add(int position, CheckKind kind, double bound);
    };
    // The checks of a record that failed the grouped all-pass check, in position order: the first
    // failure decides the answer and the status. The record must be long enough.
    bool RunOrderedChecks(const CheckSet& checks, const double* values, AkCommon_820::AkStatus& status) const;

    std::vector<AkConst::AkVariableType> fvKinds;
    int fNDependentCategories;
    std::vector<int> fvBounds;
    // Positions of kinds that are not checked are not visited.
    CheckSet fFitChecks;
    CheckSet fScoringChecks;
};

} // namespace ReVero_820

#endif
