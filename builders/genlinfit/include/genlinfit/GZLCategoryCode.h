#ifndef GENLINFIT_GZLCATEGORYCODE_H
#define GENLINFIT_GZLCATEGORYCODE_H

#include "lsqcore/AkFactorLevel.h"

namespace GZLM_NAMESPACE_800 {

// The one conversion of a stored category value (factor, subject, within-subject or dependent
// category) to its code: the value plus 0.5 truncated toward zero (the linear-model library's
// factor level rule, which the factor counts use too), after checking that the value is finite
// and rounds into 0 .. nCategories - 1 (so -0.4 is category 0 and -0.6 none). -1 for the missing
// value, a NaN, an infinity or a value out of range. Checks, factor tables, column look-ups, counts and dependent categories
// all go through it, so a value is never accepted by one and placed differently by another.
inline int GZLCategoryCode(double value, int nCategories) {
    int code;
    return value >= -0.5 && ReVero_820::AkValidLevel(value, 0, nCategories, code) ? code : -1;
}

} // namespace GZLM_NAMESPACE_800

#endif
