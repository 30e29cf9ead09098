#ifndef LSQCORE_AKRECORDEXTRACTOR_H
#define LSQCORE_AKRECORDEXTRACTOR_H

#include <vector>

namespace ReVero_820 {

// Which positions of a source record make up the compact record of a regression (the dependent
// first, then the factors, the covariates, the frequency weight and the regression weight, each
// weight only when present) and where each kind of value lands in the compact record.
class AkRecordExtractor {
public:
    AkRecordExtractor();
    AkRecordExtractor(int dependent, const std::vector<int>& factors, const std::vector<int>& covariates,
                      int freqWeight, int regrWeight);

    // Lays out the compact record; a negative weight position leaves that weight out (offset -1).
    void SetRecordIndices(int dependent, const std::vector<int>& factors, const std::vector<int>& covariates,
                          int freqWeight, int regrWeight);

    // The number of values in the compact record.
    int GetCount() const { return fCount; }
    int GetDependentOffset() const { return fDependentOffset; }
    const std::vector<int>& GetFactorOffsets() const { return fvFactorOffsets; }
    const std::vector<int>& GetCovariateOffsets() const { return fvCovariateOffsets; }
    int GetFreqWeightOffset() const { return fFreqWeightOffset; }
    int GetRegrWeightOffset() const { return fRegrWeightOffset; }
    // The source position of every compact value, in compact order.
    const std::vector<int>& GetAllRecordIndices() const { return fvRecordIndices; }

    void Display() const;

private:
    int fCount;
    std::vector<int> fvRecordIndices;
    int fDependentOffset;
    std::vector<int> fvFactorOffsets;
    std::vector<int> fvCovariateOffsets;
    int fFreqWeightOffset;
    int fRegrWeightOffset;
};

} // namespace ReVero_820

#endif
