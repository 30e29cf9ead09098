#ifndef LSQCORE_AKMARGINALSREQUEST_H
#define LSQCORE_AKMARGINALSREQUEST_H

#include "statbase/matrix/AkRectMatrix.h"

#include <memory>
#include <vector>

namespace ReVero_820 {

// The marginal-means request being worked on: which request it is, its L matrix and cells, and
// where its tests lie among the rows. AkMarginals owns it and builds it; for a request with two
// or more compare factors, AkMultiCompareMarginals fills the parts that depend on the compare
// factors (cell categories, factor order, test blocks). Nothing else reads it.
struct AkMarginalsRequest {
    // The request index; -1 when none is current.
    int fCurrentSpec = -1;
    // One row per cell, one column per model parameter.
    std::unique_ptr<AkRectMatrix> fpEMLMatrix;
    // Per L row, the categories of the request's factors.
    std::vector<std::vector<int>> fvCellCats;
    // The local factor positions of the request's factors, in the order the cells run.
    std::vector<int> fvOrdered;
    // Number of tests (blocks of rows compared within) and the first row of the selected one.
    int fNTests = 0;
    int fTestStart = 0;
    // The compare factor of a one-factor comparison: its local position and its index among the
    // request's factors; -1 when none.
    int fTestFactorPos = -1;
    int fTestFactorIndex = -1;
    // Incomplete designs: the first row of every test block, then the row count.
    std::vector<int> fvBlockStarts;

};

} // namespace ReVero_820

#endif
