#include "lsqcore/AkRegRecordValidator.h"

#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"

#include <cmath>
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

bool AkRegRecordValidator::CheckRecord(const Record& record, AkStatus& status, bool scoring) const {
    const int n = static_cast<int>(fvKinds.size());
    if (record.Size() < n) {
        status = AkStatus(AkLsqStatus::kShortRecord, false);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const double v = record[i];
        switch (fvKinds[static_cast<std::size_t>(i)]) {
        case AkConst::VAR_FREQ_WEIGHT:
        case AkConst::VAR_REGR_WEIGHT:
            // The missing value is below 0 as well, and a NaN is not above it; an infinite weight
            // would make every weighted sum infinite.
            if (!scoring && !(v > 0.0 && std::isfinite(v)))
                return false;
            break;
        case AkConst::VAR_COVARIATE:
            if (!IsUsableNumber(v))
                return false;
            break;
        case AkConst::VAR_DEPENDENT:
            if (scoring)
                break;
            if (fNDependentCategories > 0) {
                if (!CheckCategory(i, v, status))
                    return false;
            } else if (!IsUsableNumber(v)) {
                return false;
            }
            break;
        case AkConst::VAR_FACTOR:
            if (!CheckCategory(i, v, status))
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

bool AkRegRecordValidator::IsValidRecord(const Record& record, AkStatus& status) const {
    return CheckRecord(record, status, false);
}

bool AkRegRecordValidator::IsValid4Scoring(const Record& record, AkStatus& status) const {
    return CheckRecord(record, status, true);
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
