#include "statbase/stats/AkClassificationMatrix.h"

namespace ReVero_820 {

AkClassificationMatrix::AkClassificationMatrix(int nCategories)
    : fNCategories(nCategories > 0 ? nCategories : 0), fMatrix(fNCategories, fNCategories, true) {}

AkClassificationMatrix::~AkClassificationMatrix() = default;

bool AkClassificationMatrix::UpdateData(double weight, int row, int column) {
    if (!(weight > 0.0) || row < 0 || row >= fNCategories || column < 0 || column >= fNCategories)
        return false;
    fMatrix.SetElem(row, column, fMatrix.GetElem(row, column) + weight);
    fTotalWeight += weight;
    return true;
}

} // namespace ReVero_820
