/*
 * Turns a braced list of doubles into a record, keeping list order.
 */
#ifndef LSQCORE_TESTS_RECORDHELPERS_H
#define LSQCORE_TESTS_RECORDHELPERS_H

#include "statbase/core/Record.h"

#include <initializer_list>

namespace lsqtest {

inline AkCommon_820::Record Rec(std::initializer_list<double> values) {
    // Sized up front because the loop assigns by index and never appends.
    AkCommon_820::Record r(static_cast<int>(values.size()));
    int i = 0;
    for (double v : values)
        r[i++] = v;
    return r;
}

} // namespace lsqtest

#endif
