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
    if (fbHasDepCounts) {
        std::vector<double> weighted, unweighted;
        for (const CountPair& c : fvDepCounts) {
            weighted.push_back(c.first);
            unweighted.push_back(c.second);
        }
        DisplayDV("Vector of weighted case counts for categories of the dependent variable", weighted, false);
        DisplayDV("Vector of unweighted case counts for categories of the dependent variable", unweighted, false);
    } else {
        DisplayText(1L, "Vector of case counts for categories of the dependent variable undefined");
    }
    DisplayText(1L, "GZLFactorCounts display end");
}

} // namespace GZLM_NAMESPACE_800
