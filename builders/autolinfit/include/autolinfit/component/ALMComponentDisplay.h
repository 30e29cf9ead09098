#ifndef AUTOLINFIT_ALMCOMPONENTDISPLAY_H
#define AUTOLINFIT_ALMCOMPONENTDISPLAY_H

// Diagnostic lines of automatic linear modeling, written to the display stream (each one a new
// line followed by its text). Nothing here is part of a result.

#include "autolinfit/settings/ALMConst.h"
#include "statbase/core/AkStatus.h"

#include <string>
#include <vector>

namespace ALMComponentDisplay_820 {

/// The enumerator's name, or "Unrecognized" ("unrecognized" for the enter/remove rule) for a
/// value outside its enumeration.
const char* EnumText(ALMConst_820::RulesEnterOrRemove value);
const char* EnumText(ALMConst_820::SelectionMethod value);
const char* EnumText(ALMConst_820::SelectCriterion value);
const char* EnumText(ALMConst_820::ModelFitStat value);
const char* EnumText(ALMConst_820::ComputeMeansMethod value);

/// One line: the name, " = " and the enumerator's name (EnumText).
void DisplayC(const std::string& name, ALMConst_820::RulesEnterOrRemove value);
void DisplayC(const std::string& name, ALMConst_820::SelectionMethod value);
void DisplayC(const std::string& name, ALMConst_820::SelectCriterion value);
void DisplayC(const std::string& name, ALMConst_820::ModelFitStat value);
void DisplayC(const std::string& name, ALMConst_820::ComputeMeansMethod value);

/// The name, then "IsError" and "error code" lines, then the code's text line.
void DisplayStatus(const std::string& name, const AkCommon_820::AkStatus& status);
/// The name followed by "  size" and the count, then per status an empty line, "index",
/// "IsError", "error code" and the code's text line.
void DisplayVStatus(const std::string& name, const std::vector<AkCommon_820::AkStatus>& statuses);
/// The code's debug text, " Undefinition in ALM" for a code without one.
std::string ALMConstantText(long code);
/// One line holding ALMConstantText(code).
void DisplayALMConstant(long code);

} // namespace ALMComponentDisplay_820

#endif
