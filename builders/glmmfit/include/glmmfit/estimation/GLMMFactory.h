#ifndef GLMMFIT_GLMMFACTORY_H
#define GLMMFIT_GLMMFACTORY_H

#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/protocol/IAkAlgorithm.h"
#include "statbase/protocol/IAkFactory.h"

#include <vector>

namespace AkGLMM_800 {

/// The mixed-model component's factory: turns the host's settings object, which must be the
/// AkSettings base of a GLMMSettings record (as the settings generator fills it), and the
/// variable list into a GLMMAlgorithm that holds copies of both.
class GLMMFactory : public AkCommon_820::IAkFactory {
public:
    /// Status OK, no warnings.
    GLMMFactory();
    ~GLMMFactory() override;

    /// Resets the status to OK and answers a new GLMMAlgorithm on copies of the settings and the
    /// variables, owned by the caller. A settings object that is not a GLMMSettings answers null
    /// with error 230055 kept as the status.
    AkCommon_820::IAkAlgorithm* CreateAkAlgorithm(AkXML_820::AkSettings& settings,
                                                  AkXML_820::AkVarList& variables) override;
    /// The status of the last CreateAkAlgorithm (OK before any).
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    /// The warnings for the host: always empty.
    const std::vector<AkCommon_820::AkStatus>& GetWarnings() const { return fWarnings.GetWarnings(true); }
    /// The warning lists themselves.
    AkCommon_820::AkWarnings& GetWarningMessages() { return fWarnings; }

private:
    AkCommon_820::AkStatus fStatus;
    AkCommon_820::AkWarnings fWarnings;
};

} // namespace AkGLMM_800

#endif
