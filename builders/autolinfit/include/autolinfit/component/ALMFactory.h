#ifndef AUTOLINFIT_ALMFACTORY_H
#define AUTOLINFIT_ALMFACTORY_H

#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/protocol/IAkAlgorithm.h"
#include "statbase/protocol/IAkFactory.h"

#include <vector>

namespace AkALM_820 {

/// The factory of automatic linear modeling: reads the host's settings tree against the field
/// dictionary and creates an ALMAlgorithm over copies of the validated settings and the
/// dictionary. The factory and every algorithm it creates belong to the caller.
class ALMFactory : public AkCommon_820::IAkFactory {
public:
    /// Status OK, no warnings.
    ALMFactory();
    ~ALMFactory() override;

    /// Resets the status to OK and parses the settings with a parser of its own. A valid
    /// settings record gives a new ALMAlgorithm, owned by the caller, that holds the parser's
    /// warnings with parameters. The parser's status becomes the factory's and its warnings are
    /// added to the factory's list. A settings error answers null with the error kept as the
    /// status (a code of 250003 to 250057, 250069, 109, 301 or 302).
    AkCommon_820::IAkAlgorithm* CreateAkAlgorithm(AkXML_820::AkSettings& settings,
                                                  AkXML_820::AkVarList& dictionary) override;
    /// The status of the last CreateAkAlgorithm (OK before any).
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    /// The factory's warnings for the host. The warnings with parameters of a parse go to the
    /// algorithm instead.
    const std::vector<AkCommon_820::AkStatus>& GetWarnings() const { return fWarnings.GetWarnings(true); }
    /// The text parameters of the last CreateAkAlgorithm's settings error, by its code: the key
    /// of 250069, the text and the key of 250044 and 250045 (GetParameters(GetStatus())).
    AkCommon_820::AkWarnings& GetWarningMessages() { return fMessages; }

private:
    AkCommon_820::AkStatus fStatus;
    AkCommon_820::AkWarnings fWarnings;
    AkCommon_820::AkWarnings fMessages;
};

} // namespace AkALM_820

#endif
