#ifndef STATBASE_AKQUERYCANCEL_H
#define STATBASE_AKQUERYCANCEL_H

namespace AkCommon_820 {

// The host's cancel object: tells a running component whether the user has asked it to stop.
// Implemented by the host, which keeps it alive while the component's operations run; it may be
// called from the component's thread while another thread of the host sets it.
class AkQueryCancel {
public:
    virtual ~AkQueryCancel() = default;

    // True once the user has asked to stop. Components poll this between records, iterations
    // and fields and stop when it answers true.
    virtual bool GetCancel() = 0;
    // The same answer, only looked at: a host may keep track of GetCancel calls but not of these.
    virtual bool CheckCancel() const = 0;
};

} // namespace AkCommon_820

#endif
