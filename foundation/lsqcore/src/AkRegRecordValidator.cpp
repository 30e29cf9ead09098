#include "lsqcore/AkRegRecordValidator.h"

#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::Record;

namespace {

const char* KindName(AkConst::AkVariableType kind) {
    switch (kind) {
    case AkConst::VAR_UNSPECIFIED: return "Unspecified";
    case AkConst::VAR_FREQ_WEIGHT: return "Frequency weight";
    case AkConst::VAR_REGR_WEIGHT: return "Regression Weight";
    case AkConst::VAR_FACTOR: return "Factor";
    case AkConst::VAR_COVARIATE: return "Covariate";
    case AkConst::VAR_DEPENDENT: return "Dependent";
    default: return "Other";
    }
}

// A covariate or a continuous dependent enters sums of products: the missing value cannot, and
// neither can a NaN or an infinity, which would turn every estimate into a NaN. Such a record is
// skipped like one with a missing value.
bool IsUsableNumber(double value) {
    return std::isfinite(value) && !AkMV::IsMissing(value);
}

// The bit pattern of |value|.
std::uint64_t MagnitudeBits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits & 0x7FFFFFFFFFFFFFFFull;
}

// The bit pattern of the largest double.
const std::uint64_t kMaxMagnitudeBits = 0x7FEFFFFFFFFFFFFFull;

// Whether every check of the set passes (the fitting or the scoring checks of a validator), as
// one pass over the grouped checks. Sound but not complete: a record it refuses may still pass
// the ordered checks, which decide.
template <class Checks>
bool AllPass(const Checks& checks, const double* values) {
    // Nearly every record passes: the grouped checks answer that with integer comparisons and no
    // branch per position. A number whose magnitude is below the largest double is finite and not
    // the missing value (the lowest double); with the sign bit cleared, the bit patterns of
    // doubles order as their magnitudes, infinities and NaNs above the largest finite one. The
    // largest double itself is left to the ordered checks, which accept it. A category passes when
    // it is a whole number in [0, bound); the range is tested before the conversion, which makes
    // it exact and defined.
    constexpr double kMax = std::numeric_limits<double>::max();
    static_assert(AkMV::kMissing == -kMax, "the missing value is the lowest double");
    bool pass = true;
    for (const int position : checks.weights) {
        const double v = values[position];
        pass &= (v > 0.0) & (v < kMax);
    }
    for (const std::pair<int, int>& run : checks.numberRuns) {
        // Two running maxima of the magnitudes' bit patterns, so that they do not wait on one
        // another.
        const double* p = values + run.first;
        std::uint64_t even = 0, odd = 0;
        int k = 0;
        for (; k + 1 < run.second; k += 2) {
            even = std::max(even, MagnitudeBits(p[k]));
            odd = std::max(odd, MagnitudeBits(p[k + 1]));
        }
        if (k < run.second)
            even = std::max(even, MagnitudeBits(p[k]));
        pass &= std::max(even, odd) < kMaxMagnitudeBits;
    }
    for (std::size_t k = 0; k < checks.categories.size() && pass; ++k) {
        const double v = values[checks.categories[k]];
        pass = v >= -0.5 && v < checks.categoryBounds[k] && static_cast<double>(static_cast<long long>(v)) == v;
    }
    return pass;
}

// Error 315 for a record shorter than the list of kinds.
bool LongEnough(const Record& record, std::size_t kinds, AkStatus& status) {
    if (record.Size() < static_cast<int>(kinds)) {
        status = AkStatus(AkLsqStatus::kShortRecord, false);
        return false;
    }
    return true;
}

} // namespace

AkRegRecordValidator::AkRegRecordValidator() : fNDependentCategories(0) {}

AkRegRecordValidator::AkRegRecordValidator(const std::vector<AkConst::AkVariableType>& kinds,
                                           const std::vector<int>& factorPositions,
                                           const std::vector<int>& factorCounts, int dependentCategories)
    : AkRegRecordValidator() {
    SetRecordInfo(kinds, factorPositions, factorCounts, dependentCategories);
}

void AkRegRecordValidator::SetRecordInfo(const std::vector<AkConst::AkVariableType>& kinds,
                                         const std::vector<int>& factorPositions,
                                         const std::vector<int>& factorCounts, int dependentCategories) {
    fvKinds = kinds;
    fNDependentCategories = dependentCategories;
    fvBounds.assign(kinds.size(), 0);
    for (std::size_t i = 0; i < factorPositions.size(); ++i) {
        const int pos = factorPositions[i];
        if (pos < 0 || pos >= static_cast<int>(fvBounds.size()))
            continue;
        fvBounds[static_cast<std::size_t>(pos)] = i < factorCounts.size() ? factorCounts[i] : 0;
    }
    if (dependentCategories > 0) {
        for (std::size_t i = 0; i < fvKinds.size(); ++i) {
            if (fvKinds[i] == AkConst::VAR_DEPENDENT) {
                fvBounds[i] = dependentCategories;
                break;
            }
        }
    }

    fFitChecks = CheckSet();
    fScoringChecks = CheckSet();
    for (int i = 0; i < static_cast<int>(fvKinds.size()); ++i) {
        const double bound = static_cast<double>(fvBounds[static_cast<std::size_t>(i)]);
        switch (fvKinds[static_cast<std::size_t>(i)]) {
        case AkConst::VAR_FREQ_WEIGHT:
        case AkConst::VAR_REGR_WEIGHT:
            fFitChecks.Add(i, CheckKind::kWeight, bound);
            break;
        case AkConst::VAR_COVARIATE:
            fFitChecks.Add(i, CheckKind::kNumber, bound);
            fScoringChecks.Add(i, CheckKind::kNumber, bound);
            break;
        case AkConst::VAR_DEPENDENT:
            // Every dependent position is checked: as a category with dependent categories.
            fFitChecks.Add(i, dependentCategories > 0 ? CheckKind::kCategory : CheckKind::kNumber, bound);
            break;
        case AkConst::VAR_FACTOR:
            fFitChecks.Add(i, CheckKind::kCategory, bound);
            fScoringChecks.Add(i, CheckKind::kCategory, bound);
            break;
        default:
            break;
        }
    }
}

void AkRegRecordValidator::CheckSet::Add(int position, CheckKind kind, double bound) {
    ordered.push_back({position, kind});
    switch (kind) {
    case CheckKind::kWeight: weights.push_back(position); break;
    case CheckKind::kNumber:
        if (!numberRuns.empty() && numberRuns.back().first + numberRuns.back().second == position)
            ++numberRuns.back().second;
        else
            numberRuns.emplace_back(position, 1);
        break;
    case CheckKind::kCategory:
        categories.push_back(position);
        categoryBounds.push_back(bound);
        break;
    }
}

bool AkRegRecordValidator::CheckCategory(int position, double value, AkStatus& status) const {
    // Catches the missing value too, which is the most negative double.
    if (value < -0.5)
        return false;
    const double bound = static_cast<double>(fvBounds[static_cast<std::size_t>(position)]);
    // Category codes run from 0 to bound - 1: every table sized by the count is indexed by them.
    if (!(value == std::floor(value)) || !(value < bound)) {
        status = AkStatus(AkLsqStatus::kBadCategory, false);
        status.SetDiscreteDatum(1, position);
        status.SetScaleDatum(1, value);
        return false;
    }
    return true;
}

bool AkRegRecordValidator::RunOrderedChecks(const CheckSet& checks, const double* values, AkStatus& status) const {
    for (const Check& check : checks.ordered) {
        const double v = values[check.position];
        switch (check.kind) {
        case CheckKind::kWeight:
            // The missing value is below 0 as well, and a NaN is not above it; an infinite weight
            // would make every weighted sum infinite.
            if (!(v > 0.0 && std::isfinite(v)))
                return false;
            break;
        case CheckKind::kNumber:
            if (!IsUsableNumber(v))
                return false;
            break;
        case CheckKind::kCategory:
            if (!CheckCategory(check.position, v, status))
                return false;
            break;
        }
    }
    return true;
}

bool AkRegRecordValidator::IsValidRecord(const Record& record, AkStatus& status) const {
    if (!LongEnough(record, fvKinds.size(), status))
        return false;
    return AllPass(fFitChecks, record.GetAll()) || RunOrderedChecks(fFitChecks, record.GetAll(), status);
}

bool AkRegRecordValidator::IsValid4Scoring(const Record& record, AkStatus& status) const {
    if (!LongEnough(record, fvKinds.size(), status))
        return false;
    return AllPass(fScoringChecks, record.GetAll()) || RunOrderedChecks(fScoringChecks, record.GetAll(), status);
}

void AkRegRecordValidator::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkRegRecordValidator display start");
    for (std::size_t i = 0; i < fvKinds.size(); ++i)
        DisplayS("Position " + std::to_string(i), KindName(fvKinds[i]));
    DisplayI("Number of target categories", fNDependentCategories);
    DisplayIV("Category counts", fvBounds);
    DisplayText(1L, "AkRegRecordValidator display end");
}

} // namespace ReVero_820
