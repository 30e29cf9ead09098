#include "lsqcore/AkRecordExtractor.h"

#include "statbase/core/AkDisplay.h"

namespace ReVero_820 {

AkRecordExtractor::AkRecordExtractor()
    : fCount(0), fDependentOffset(0), fFreqWeightOffset(-1), fRegrWeightOffset(-1) {}

AkRecordExtractor::AkRecordExtractor(int dependent, const std::vector<int>& factors,
                                     const std::vector<int>& covariates, int freqWeight, int regrWeight)
    : AkRecordExtractor() {
    SetRecordIndices(dependent, factors, covariates, freqWeight, regrWeight);
}

void AkRecordExtractor::SetRecordIndices(int dependent, const std::vector<int>& factors,
                                         const std::vector<int>& covariates, int freqWeight, int regrWeight) {
    fvRecordIndices.clear();
    fvFactorOffsets.clear();
    fvCovariateOffsets.clear();
    fvRecordIndices.reserve(1 + factors.size() + covariates.size() + 2);

    fDependentOffset = 0;
    fvRecordIndices.push_back(dependent);
    for (int f : factors) {
        fvFactorOffsets.push_back(static_cast<int>(fvRecordIndices.size()));
        fvRecordIndices.push_back(f);
    }
    for (int c : covariates) {
        fvCovariateOffsets.push_back(static_cast<int>(fvRecordIndices.size()));
        fvRecordIndices.push_back(c);
    }
    fFreqWeightOffset = -1;
    if (freqWeight >= 0) {
        fFreqWeightOffset = static_cast<int>(fvRecordIndices.size());
        fvRecordIndices.push_back(freqWeight);
    }
    fRegrWeightOffset = -1;
    if (regrWeight >= 0) {
        fRegrWeightOffset = static_cast<int>(fvRecordIndices.size());
        fvRecordIndices.push_back(regrWeight);
    }
    fCount = static_cast<int>(fvRecordIndices.size());
}

void AkRecordExtractor::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkRecordExtractor display start");
    DisplayI("Count", fCount);
    DisplayIV("Record indices", fvRecordIndices);
    DisplayI("Dependent offset", fDependentOffset);
    DisplayIV("Factor offsets", fvFactorOffsets);
    DisplayIV("Covariate offsets", fvCovariateOffsets);
    DisplayI("Frequency weight offset", fFreqWeightOffset);
    DisplayI("Regression weight offset", fRegrWeightOffset);
    DisplayText(1L, "AkRecordExtractor display end");
}

} // namespace ReVero_820
