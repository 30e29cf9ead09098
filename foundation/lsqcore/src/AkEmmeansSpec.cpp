/*
 * Collects the settings of one request for estimated means: the factors, covariates held at given
 * values, factors to compare, and the contrast and adjustment options. The add methods return the
 * new number of entries, or -1 when they refuse one. The reference category and the metric values
 * are accepted only under a matching contrast type, so that type has to be set before them.
 */
#include "lsqcore/AkEmmeansSpec.h"

#include "statbase/core/AkConstDisplay.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace ReVero_820 {

AkEmmeansSpec::AkEmmeansSpec()
    : fContrastType(AkConst::CONTRAST_PAIRWISE),
      fRefCateg(-1),
      fPAdjust(AkConst::PADJ_LSD),
      fEmmScaleType(AkConst::EMM_SCALE_ORIGINAL),
      fReferenceType(AkConst::REFERENCE_LAST) {}

AkEmmeansSpec::AkEmmeansSpec(const AkEmmeansSpec& other) = default;

AkEmmeansSpec::~AkEmmeansSpec() = default;

// Negative and repeated indices are refused, so the first accepted factor returns 1 and adding it
// again returns -1.
int AkEmmeansSpec::AddFactor(int index) {
    if (index < 0 || std::find(fvFactors.begin(), fvFactors.end(), index) != fvFactors.end())
        return -1;
    fvFactors.push_back(index);
    return static_cast<int>(fvFactors.size());
}

// The nest level is stored only for an accepted factor. The two vectors match position by position
// only while all factors are added through this overload.
int AkEmmeansSpec::AddFactor(int index, int nestLevel) {
    const int n = AddFactor(index);
    if (n > 0)
        fvFactorsNestLevel.push_back(nestLevel);
    return n;
}

// One value per covariate: a second value for the same index is refused and the first one stays.
int AkEmmeansSpec::AddCovariate(int index, double value) {
    if (index < 0)
        return -1;
    for (const auto& c : fvCovariates) {
        if (c.first == index)
            return -1;
    }
    fvCovariates.emplace_back(index, value);
    return static_cast<int>(fvCovariates.size());
}

int AkEmmeansSpec::AddCompareFactor(int index) {
    if (index < 0 || std::find(fvCompareFactors.begin(), fvCompareFactors.end(), index) != fvCompareFactors.end())
        return -1;
    fvCompareFactors.push_back(index);
    return static_cast<int>(fvCompareFactors.size());
}

// Ignored without notice under another contrast type or for a negative category, so it cannot
// restore the unset state -1.
void AkEmmeansSpec::SetRefCateg(int categ) {
    if (fContrastType == AkConst::CONTRAST_SIMPLE && categ >= 0)
        fRefCateg = categ;
}

// Values must be strictly increasing; on refusal the earlier list is kept.
bool AkEmmeansSpec::SetMetricValueList(const std::vector<double>& values) {
    if (fContrastType != AkConst::CONTRAST_POLYNOMIAL || values.empty())
        return false;
    for (std::size_t i = 1; i < values.size(); ++i) {
        // Written as a negation so that a NaN next to another value is refused too, since
        // comparisons with NaN are false.
        if (!(values[i - 1] < values[i]))
            return false;
    }
    fvMetricValueList = values;
    return true;
}

void AkEmmeansSpec::Reset() {
    fvFactors.clear();
    fvFactorsNestLevel.clear();
    fvCovariates.clear();
    fvCompareFactors.clear();
    fvMetricValueList.clear();
    // With this type in place, SetRefCateg takes a category straight after a reset.
    fContrastType = AkConst::CONTRAST_SIMPLE;
    fRefCateg = -1;
    fPAdjust = AkConst::PADJ_LSD;
    fEmmScaleType = AkConst::EMM_SCALE_ORIGINAL;
}

void AkEmmeansSpec::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkEmmeansSpec display start");
    DisplayIV("Factors", fvFactors);
    if (!fvCovariates.empty()) {
        std::vector<int> indices;
        std::vector<double> values;
        for (const auto& c : fvCovariates) {
            indices.push_back(c.first);
            values.push_back(c.second);
        }
        DisplayIV("Covariates", indices);
        DisplayDV("Values", values, false);
    }
    DisplayIV("Compare factors (-1 means 'not set')", fvCompareFactors);
    DisplayC("Contrast type", fContrastType);
    if (fRefCateg != -1)
        DisplayI("Contrast reference category", fRefCateg);
    if (!fvMetricValueList.empty())
        DisplayDV("Metric value list", fvMetricValueList, false);
    DisplayText(1L, "AkEmmeansSpec display end");
}

} // namespace ReVero_820
