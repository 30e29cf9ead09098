#ifndef LSQCORE_TESTS_NORANDOMPART_H
#define LSQCORE_TESTS_NORANDOMPART_H

#include "lsqcore/AkSatterthwaite.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace lsqtest {

// The random-part inputs of AkSatterthwaite::SetAdditionalInfo for a model without one; they
// must live as long as the object they are given to.
struct NoRandomPart {
    std::vector<double> gamma;
    ReVero_820::AkSymBlockDiagMatrix gInverse, c22a;
    ReVero_820::AkRectMatrix lambdaBlock;
    ReVero_820::AkSatterthwaite::BlockList b;
    std::vector<std::vector<ReVero_820::AkRectMatrix*>> aBlocks;
    std::vector<std::vector<ReVero_820::AkSymMatrix*>> wBlocks;

    void GiveTo(ReVero_820::AkSatterthwaite& sat) const {
        sat.SetAdditionalInfo(gamma, gInverse, lambdaBlock, c22a, b, aBlocks, wBlocks);
    }
};

} // namespace lsqtest

#endif
