#ifndef PREPFIT_ADPWARNING_H
#define PREPFIT_ADPWARNING_H

#include "statbase/core/AkStatus.h"

#include <vector>

namespace AkADP_8_0_0 {

/// The warnings of data preparation, in the order first raised and each listed once: a warning
/// raised for many fields is one entry. The factory owns one list; the settings reader and
/// every pass of the algorithms it creates report into it.
class ADPWarning {
public:
    ADPWarning() = default;
    ADPWarning(const ADPWarning&) = default;
    ADPWarning& operator=(const ADPWarning&) = default;
    virtual ~ADPWarning();

    /// Appends the status unless an equal one (code, severity and all six details) is listed.
    void AddWarning(const AkCommon_820::AkStatus& status);
    /// The list, in the order first added.
    const std::vector<AkCommon_820::AkStatus>& GetWarning() const { return fvWarnings; }
    /// Empties the list.
    void ClearWarning() { fvWarnings.clear(); }

private:
    std::vector<AkCommon_820::AkStatus> fvWarnings;
};

} // namespace AkADP_8_0_0

#endif
