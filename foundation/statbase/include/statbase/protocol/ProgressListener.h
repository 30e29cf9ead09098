#ifndef STATBASE_PROGRESSLISTENER_H
#define STATBASE_PROGRESSLISTENER_H

#include "statbase/protocol/ProgressReport.h"

namespace AkCommon_820 {

// The host's progress callback. Components call OnProgress synchronously, on the thread that
// runs their operation, with their current report; the report stays the component's and is
// valid for the call only. The listener belongs to the host and outlives the calls.
class ProgressListener {
public:
    virtual ~ProgressListener() = default;

    // The result is the host's own business: components do not read it.
    virtual int OnProgress(ProgressReport* report) = 0;
};

} // namespace AkCommon_820

#endif
