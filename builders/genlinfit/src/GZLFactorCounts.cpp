#include "genlinfit/GZLFactorCounts.h"

#include "statbase/core/AkDisplay.h"

namespace GZLM_NAMESPACE_800 {

GZLFactorCounts::GZLFactorCounts(const std::vector<int>& factors, const std::vector<int>& sizes, int frequencyWeight,
                                 int dependent, int nDependentCategories, int offsetVariable, double offsetValue,
                                 AkConst::AkOffsetType offsetForm)
    : AkFactorCounts(factors, sizes, frequencyWeight, dependent, nDependentCategories, 0, offsetVariable,
                     offsetValue, offsetForm) {}

void GZLFactorCounts::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLFactorCounts display start");
    DisplayI("The number of factors", fNFactors);
    DisplayI("Index of the weight variable", fFreqWeightVar);
    DisplayIV("Vector of factor indices", fvFactors);
    DisplayIV("Vector of factor numbers of categories", fvNCategories);
    DisplayFactorCounts();
    DisplayI("Index of the dependent categorical variable", fDependentVar);
    DisplayI("Number of categories for dependent variable", fNDepCategories);
    DisplayDependentCounts();
    DisplayText(1L, "GZLFactorCounts display end");
}

} // namespace GZLM_NAMESPACE_800
