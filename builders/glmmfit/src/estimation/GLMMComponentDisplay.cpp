/*
 * Writes statuses and estimation settings as labelled lines through the AkDisplay functions, for
 * reading by a person. A status, alone or in a list, goes through one helper that prints the error
 * flag, the numeric code and the code's name. The settings are enumerations, each turned into text
 * by GLMMConst_800::DisplayText before it is written.
 */
#include "glmmfit/estimation/GLMMComponentDisplay.h"

#include "glmmfit/estimation/GLMMUtils.h"
#include "statbase/core/AkDisplay.h"

#include <cstddef>

namespace GLMMComponentDisplay_800 {

using AkCommon_820::AkStatus;

namespace {

void WriteStatusLines(const AkStatus& status) {
    AkDisplay_820::DisplayB("IsError", status.IsError());
    AkDisplay_820::DisplayI("error code", static_cast<int>(status.GetErrorCode()));
    // ParseErrCodeToStr delivers the name through its second argument, so the string must exist
    // before the call.
    std::string name;
    AkGLMM_800::ParseErrCodeToStr(static_cast<int>(status.GetErrorCode()), name);
    AkDisplay_820::DisplayText(1L, name);
}

void WriteC(const std::string& label, const char* text) { AkDisplay_820::DisplayS(label, text); }

} // namespace

void DisplayStatus(const std::string& label, const AkStatus& status) {
    AkDisplay_820::DisplayText(1L, label);
    WriteStatusLines(status);
}

// The size comes first, so an empty list still leaves a line; each status then follows under its
// zero-based index.
void DisplayVStatus(const std::string& label, const std::vector<AkStatus>& statuses) {
    AkDisplay_820::DisplayI(label + "  size", static_cast<int>(statuses.size()));
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        AkDisplay_820::DisplayText(1L, "");
        AkDisplay_820::DisplayI("index", static_cast<int>(i));
        WriteStatusLines(statuses[i]);
    }
}

// The overloads differ only in the enumeration they take, which selects the matching DisplayText.
// A new enumeration needs an overload of its own.
void DisplayC(const std::string& label, GLMMConst_800::CovarType value) {
    WriteC(label, GLMMConst_800::DisplayText(value));
}
void DisplayC(const std::string& label, GLMMConst_800::ThetaEstType value) {
    WriteC(label, GLMMConst_800::DisplayText(value));
}
void DisplayC(const std::string& label, GLMMConst_800::LinearApprType value) {
    WriteC(label, GLMMConst_800::DisplayText(value));
}
void DisplayC(const std::string& label, GLMMConst_800::CovarParamType value) {
    WriteC(label, GLMMConst_800::DisplayText(value));
}
void DisplayC(const std::string& label, GLMMConst_800::InitialValuesType value) {
    WriteC(label, GLMMConst_800::DisplayText(value));
}
void DisplayC(const std::string& label, GLMMConst_800::DegreesFreedomType value) {
    WriteC(label, GLMMConst_800::DisplayText(value));
}

} // namespace GLMMComponentDisplay_800
