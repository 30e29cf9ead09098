#ifndef LSQCORE_AKREGFACTORY_H
#define LSQCORE_AKREGFACTORY_H

#include "statbase/core/AkStatus.h"

namespace ReVero_820 {

class AkRegSettings;
class IAkRegComponent;

/// Creates a regression component from settings: the general linear model component for model
/// type 0, the multinomial logistic component for type 1 (from logistic settings), none for any
/// other type. The caller owns the component.
class AkRegFactory {
public:
    AkRegFactory() = default;

    /// A new component owned by the caller, built on a copy of the settings. The status becomes
    /// the settings' IsValidSettings(false); null when that is an error, (error 303) for type 1
    /// settings that are not logistic settings, or for an unknown model type (the status then
    /// stays OK).
    IAkRegComponent* CreateRegAlgorithm(AkRegSettings& settings);
    /// The status of the last CreateRegAlgorithm.
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

private:
    AkCommon_820::AkStatus fStatus;
};

} // namespace ReVero_820

#endif
