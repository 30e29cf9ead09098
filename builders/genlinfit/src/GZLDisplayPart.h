#ifndef GENLINFIT_SRC_GZLDISPLAYPART_H
#define GENLINFIT_SRC_GZLDISPLAYPART_H

// The dumps of the accumulators show each function they hold under a label line.

#include "statbase/core/AkDisplay.h"

namespace GZLM_NAMESPACE_800 {

// The label, then the part's own dump when there is a part.
template <class Part>
void DisplayPart(const char* label, const Part* part) {
    AkDisplay_820::DisplayText(1L, label);
    if (part != nullptr)
        part->Display();
}

} // namespace GZLM_NAMESPACE_800

#endif
