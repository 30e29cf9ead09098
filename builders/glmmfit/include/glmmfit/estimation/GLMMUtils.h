#ifndef GLMMFIT_GLMMUTILS_H
#define GLMMFIT_GLMMUTILS_H

#include "statbase/core/AkStatus.h"

#include <string>

namespace AkGLMM_800 {

/// A status in the mixed-model library's vocabulary and the warning list it goes to
/// (AkWarnings::AddWarning's destination: 0 the host's list, 1 the output document's list).
struct GLMMTranslatedStatus {
    AkCommon_820::AkStatus status;
    int destination = 0;
};

/// Static helpers shared by the parts of the mixed-model fit.
class GLMMUtils {
public:
    GLMMUtils() = delete;

    /// Turns a status met by the fit into the library's own vocabulary. OK and the library's own
    /// codes (230000 and above) stay as they are. The codes the library itself passes on (1
    /// cancelled, 2 a source that cannot restart, 6 not built, and the linear-model library's 303,
    /// 304, 307, 315 and 316 of the record checks) keep their code, severity and details. Any other
    /// code below 230000 is mapped through the translation table, without its details: an error
    /// stays an error (an untabled code becomes 230055); a warning that maps to 230055 is dropped
    /// (the answer is OK), one that maps to 230046, 230085 or 230086 becomes an error, any other
    /// stays a warning. Errors go to destination 0, warnings to GetDestinationOfWarningCode's.
    static GLMMTranslatedStatus TranslateErrorWarningCode(const AkCommon_820::AkStatus& status);

    /// The warning list of the status's code: 1 for the codes the output document prints
    /// (230047, 230076, 230088, 230092, 230098 to 230109 and 230114), 0 for every other code.
    static int GetDestinationOfWarningCode(const AkCommon_820::AkStatus& status);
};

/// Writes the short name of a status code into text ("No error" for 0, "InternalError" for 303,
/// "NoValidCase" for 230024, ...); "Unrecognized error code" for a code without a name.
void ParseErrCodeToStr(int code, std::string& text);

} // namespace AkGLMM_800

#endif
