#ifndef GLMMFIT_GLMMWARNINGS_H
#define GLMMFIT_GLMMWARNINGS_H

#include "statbase/core/AkStatus.h"

#include <vector>

namespace AkGLMM_800 {

/// A single duplicate-free list of warning statuses, in the order they were first added. The
/// fit itself keeps its warnings in an AkWarnings; this list is offered to hosts that want one
/// plain list.
class GLMMWarnings {
public:
    GLMMWarnings() = default;
    GLMMWarnings(const GLMMWarnings&) = default;
    GLMMWarnings& operator=(const GLMMWarnings&) = default;
    virtual ~GLMMWarnings();

    /// Appends the status unless an equal one (code, severity and details) is already held.
    void AddWarning(const AkCommon_820::AkStatus& status);
    /// AddWarning for each status in order.
    void AddWarnings(const std::vector<AkCommon_820::AkStatus>& statuses);
    const std::vector<AkCommon_820::AkStatus>& GetWarnings() const { return fvWarnings; }
    void ClearWarnings() { fvWarnings.clear(); }

private:
    std::vector<AkCommon_820::AkStatus> fvWarnings;
};

} // namespace AkGLMM_800

#endif
