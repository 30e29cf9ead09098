#ifndef GENLINFIT_SRC_GZLPARAMSIZEGUARD_H
#define GENLINFIT_SRC_GZLPARAMSIZEGUARD_H

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLSettings.h"

namespace GZLM_NAMESPACE_800 {

// Puts the design matrix's parameter size back when a refit of reduced models leaves, on every
// path. A nominal design answers its size over all target categories while SetParamSize takes
// the columns of one, so the saved size is the per-category column count.
class GZLParamSizeGuard {
public:
    GZLParamSizeGuard(GZLDesignMatrix& dm, const GZLSettings& settings)
        : fDesignMatrix(dm), fColumns(dm.GetParamSize()) {
        if (settings.GetDistType() == AkConst::DIST_NOMINAL_MULTINOMIAL) {
            const int perCategory = settings.GetDependentSize() - 1;
            fColumns = perCategory > 0 ? fColumns / perCategory : 0;
        }
    }
    GZLParamSizeGuard(const GZLParamSizeGuard&) = delete;
    GZLParamSizeGuard& operator=(const GZLParamSizeGuard&) = delete;
    ~GZLParamSizeGuard() { Restore(); }
    void Restore() { fDesignMatrix.SetParamSize(fColumns); }

private:
    GZLDesignMatrix& fDesignMatrix;
    int fColumns;
};

} // namespace GZLM_NAMESPACE_800

#endif
