#ifndef STATBASE_AKCLASSIFICATIONMATRIX_H
#define STATBASE_AKCLASSIFICATIONMATRIX_H

#include "statbase/matrix/AkRectMatrix.h"

namespace ReVero_820 {

// Weights by observed (row) and predicted (column) category.
class AkClassificationMatrix {
public:
    // An n by n zero matrix (none for a negative n).
    explicit AkClassificationMatrix(int nCategories);
    virtual ~AkClassificationMatrix();

    // Adds the weight to the cell and to the total when the weight is above 0 and row and
    // column lie in 0 .. n - 1; otherwise false and nothing changes.
    bool UpdateData(double weight, int row, int column);
    const AkRectMatrix& GetMatrix() const { return fMatrix; }
    double GetTotalWeight() const { return fTotalWeight; }

private:
    int fNCategories;
    double fTotalWeight = 0.0;
    AkRectMatrix fMatrix;
};

} // namespace ReVero_820

#endif
