#ifndef GENLINFIT_GZLCOMPONENTDISPLAY_H
#define GENLINFIT_GZLCOMPONENTDISPLAY_H

#include "genlinfit/GZLConst.h"
#include "statbase/core/AkStatus.h"

#include <string>
#include <vector>

// Diagnostic dumps of the generalized linear model library's enumerations and statuses, written
// through the process-wide display stream (each line after one line break).
namespace GZLComponentDisplay_800 {

// One line: the caption followed by the value's text (" = ..."), or the enumeration's fallback
// text for a value without one.
void DisplayC(std::string caption, GZLConst_800::ModelType value);
void DisplayC(std::string caption, GZLConst_800::DistParam value);
void DisplayC(std::string caption, GZLConst_800::ScaleMethod value);
void DisplayC(std::string caption, GZLConst_800::CIType value);
void DisplayC(std::string caption, GZLConst_800::CorrType value);
void DisplayC(std::string caption, GZLConst_800::EffectAnalysisStat value);
void DisplayC(std::string caption, GZLConst_800::LLType value);
void DisplayC(std::string caption, GZLConst_800::StoppingCriteria value);

// The short name of a status code of the library ("No error" for 0), or "Unrecognized error
// code" for a code without one.
const char* StatusName(long code);

// The caption line, "IsError", "error code" and the code's name line.
void DisplayStatus(std::string caption, AkCommon_820::AkStatus status);
// The caption with " (size = n)"; per status an empty line, "index", "IsError", "error code" and
// the name line.
void DisplayVStatus(std::string caption, const std::vector<AkCommon_820::AkStatus>& statuses);
// The caption with " (size = n)"; per element an empty line, "index" and "Stopping criterion"
// with its text.
void DisplayVCrit(std::string caption, const std::vector<GZLConst_800::StoppingCriteria>& criteria);
// The caption with " (size = n)"; per inner vector an empty line, "index" and the vector under
// "vResults".
void DisplayVResults(std::string caption, const std::vector<std::vector<double>>& results);

} // namespace GZLComponentDisplay_800

#endif
