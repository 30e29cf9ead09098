#ifndef NEURALFIT_NNOUTPUTSTATISTICS_H
#define NEURALFIT_NNOUTPUTSTATISTICS_H

#include "neuralfit/common/NNCommon.h"

#include <ostream>
#include <vector>

namespace AkNeural_820 {

/// Fit statistics of a trained network on a set of records: a relative error per continuous
/// target, a misclassification matrix (rows observed, columns predicted) and a percentage of
/// correct predictions per categorical target, and three overall figures. The host reads the
/// public members; NNetwork::ComputeOutputStats fills them.
class NNOutputStatistics {
public:
    /// Invalid, counts 0, vectors empty, the three overall figures missing.
    NNOutputStatistics();

    /// Every result to the missing value and every matrix cell to 0; sizes, counts and the
    /// status stay.
    void Reset();
    AkNNCommon_820::OutStatStatus GetStatus() const { return fStatus; }
    bool StatsOK() const { return fStatus == AkNNCommon_820::OutStatComputed; }

    // The misclassification accessors answer 0 or an empty result for a target index or a
    // category outside the sizes.
    int GetMisClassElement(int target, int observed, int predicted) const;
    std::vector<int> GetMisClassRow(int target, int observed) const;
    std::vector<int> GetMisClassMatrixInOneVec(int target) const;
    std::vector<std::vector<int>> GetMisClassMatrixAsVecOfRows(int target) const;

    void Display(std::ostream& out) const;

    AkNNCommon_820::OutStatStatus fStatus;
    int fNOutVars;
    int fNContOutVars;
    int fNCatOutVars;
    std::vector<int> fOutCategories;
    std::vector<int> fCatCategories;
    std::vector<double> fRelErrors;
    double fTotalError;
    double fAvgRelError;
    double fAvgPctIncorrect;
    std::vector<std::vector<int>> fMisClassMatrices;
    std::vector<double> fPctCorrect;

private:
    // The category count of a categorical target, 0 for an index outside the sizes.
    int Categories(int target) const;
};

} // namespace AkNeural_820

#endif
