#ifndef GLMMFIT_GLMMCOMPONENTDISPLAY_H
#define GLMMFIT_GLMMCOMPONENTDISPLAY_H

#include "glmmfit/settings/GLMMConst.h"
#include "statbase/core/AkStatus.h"

#include <string>
#include <vector>

// Diagnostic dumps of the mixed-model library's statuses and enumerations, written through the
// process-wide display stream (each line after one line break).
namespace GLMMComponentDisplay_800 {

/// The label line, then "IsError = ...", "error code = ..." and the code's name line
/// (AkGLMM_800::ParseErrCodeToStr).
void DisplayStatus(const std::string& label, const AkCommon_820::AkStatus& status);
/// "<label>  size = n"; then per status an empty line, "index = i", "IsError", "error code" and
/// the name line.
void DisplayVStatus(const std::string& label, const std::vector<AkCommon_820::AkStatus>& statuses);

/// One line: the label, " = " and the value's display text ("unrecognized" for a value outside
/// the enumeration).
void DisplayC(const std::string& label, GLMMConst_800::CovarType value);
void DisplayC(const std::string& label, GLMMConst_800::ThetaEstType value);
void DisplayC(const std::string& label, GLMMConst_800::LinearApprType value);
void DisplayC(const std::string& label, GLMMConst_800::CovarParamType value);
void DisplayC(const std::string& label, GLMMConst_800::InitialValuesType value);
void DisplayC(const std::string& label, GLMMConst_800::DegreesFreedomType value);

} // namespace GLMMComponentDisplay_800

#endif
