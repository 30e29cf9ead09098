/*
 * Turns the module's enumerators and status codes into readable text and writes them through
 * AkDisplay. EnumText and ALMConstantText only choose a text and print nothing; the Display
 * functions fetch that text and print it. No state is held here: output goes to the stream
 * AkDisplay currently has, so a caller that wants another one sets it first, as
 * ALMAlgorithm::Display does.
 */
#include "autolinfit/component/ALMComponentDisplay.h"

#include "autolinfit/settings/ALMStatus.h"
#include "statbase/core/AkDisplay.h"

#include <cstddef>

namespace ALMComponentDisplay_820 {

using AkCommon_820::AkStatus;
namespace S = AkALM_820::ALMStatus;

namespace {

// With the name "criterion" and the value kAICC the line reads "criterion = kAICC".
void WriteC(const std::string& name, const char* text) { AkDisplay_820::DisplayText(1L, name + " = " + text); }

// Shared by DisplayStatus and DisplayVStatus, so a single status and a list entry show the same
// three lines.
void WriteStatusLines(const AkStatus& status) {
    AkDisplay_820::DisplayB("IsError", status.IsError());
    // The module's own codes end at 250069, so narrowing them from long to a 32-bit int loses
    // nothing.
    AkDisplay_820::DisplayI("error code", static_cast<int>(status.GetErrorCode()));
    AkDisplay_820::DisplayText(1L, ALMConstantText(status.GetErrorCode()));
}

} // namespace

// The switch has no default, so a compiler that checks enum switches can point out an enumerator
// added without a text. The return after it catches a value that matches no enumerator, such as
// one cast from an integer. The other overloads follow the same pattern.
const char* EnumText(ALMConst_820::RulesEnterOrRemove value) {
    switch (value) {
    case ALMConst_820::kSingle: return "kSingle";
    case ALMConst_820::kSFactor: return "kSFactor";
    case ALMConst_820::kContainment: return "kContainment";
    case ALMConst_820::kRulesERNone: return "kRulesERNone";
    }
    return "unrecognized";
}

// The texts repeat the enumerators letter for letter, kForwardSeletion included, so a displayed
// value can be searched for in the code.
const char* EnumText(ALMConst_820::SelectionMethod value) {
    switch (value) {
    case ALMConst_820::kNone: return "kNone";
    case ALMConst_820::kForwardStepwise: return "kForwardStepwise";
    case ALMConst_820::kAutoModelSelection: return "kAutoModelSelection";
    case ALMConst_820::kForwardSeletion: return "kForwardSeletion";
    case ALMConst_820::kBackwardElimination: return "kBackwardElimination";
    case ALMConst_820::kBackwardStepwise: return "kBackwardStepwise";
    case ALMConst_820::kRemove: return "kRemove";
    }
    return "Unrecognized";
}

const char* EnumText(ALMConst_820::SelectCriterion value) {
    switch (value) {
    case ALMConst_820::kASE: return "kASE";
    case ALMConst_820::kARS: return "kARS";
    case ALMConst_820::kAICC: return "kAICC";
    case ALMConst_820::kFStats: return "kFStats";
    case ALMConst_820::kAuto: return "kAuto";
    }
    return "Unrecognized";
}

const char* EnumText(ALMConst_820::ModelFitStat value) {
    switch (value) {
    case ALMConst_820::kMultipleR: return "kMultipleR";
    case ALMConst_820::kRSquare: return "kRSquare";
    case ALMConst_820::kAdjRSquare: return "kAdjRSquare";
    }
    return "Unrecognized";
}

const char* EnumText(ALMConst_820::ComputeMeansMethod value) {
    switch (value) {
    case ALMConst_820::kSimpleProvMeans: return "kSimpleProvMeans";
    case ALMConst_820::kProvMeansBuff: return "kProvMeansBuff";
    case ALMConst_820::kMeansXProdBuff: return "kMeansXProdBuff";
    }
    return "Unrecognized";
}

// The argument's enum type picks the EnumText overload. A plain integer does not convert to these
// enums, so a stored number must be cast before it is displayed.
void DisplayC(const std::string& name, ALMConst_820::RulesEnterOrRemove value) { WriteC(name, EnumText(value)); }
void DisplayC(const std::string& name, ALMConst_820::SelectionMethod value) { WriteC(name, EnumText(value)); }
void DisplayC(const std::string& name, ALMConst_820::SelectCriterion value) { WriteC(name, EnumText(value)); }
void DisplayC(const std::string& name, ALMConst_820::ModelFitStat value) { WriteC(name, EnumText(value)); }
void DisplayC(const std::string& name, ALMConst_820::ComputeMeansMethod value) { WriteC(name, EnumText(value)); }

void DisplayStatus(const std::string& name, const AkStatus& status) {
    AkDisplay_820::DisplayText(1L, name);
    WriteStatusLines(status);
}

// An empty list prints just the size line, with 0. Otherwise a blank line precedes each entry, and
// the index counts from 0.
void DisplayVStatus(const std::string& name, const std::vector<AkStatus>& statuses) {
    AkDisplay_820::DisplayI(name + "  size", static_cast<int>(statuses.size()));
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        AkDisplay_820::DisplayText(1L, "");
        AkDisplay_820::DisplayI("index", static_cast<int>(i));
        WriteStatusLines(statuses[i]);
    }
}

// Names part of the codes in ALMStatus.h; one without a case, such as kUnknownField (250003), gets
// the default text with its leading space. The words "Error" and "Warning" are fixed parts of the
// texts and do not follow the severity, which the AkStatus carries.
std::string ALMConstantText(long code) {
    switch (code) {
    case S::kNullPointer: return "Null pointer in the ALM algorithm.";
    case S::kUnusedVariables: return "The unused variables found (warning).";
    case S::kNoMetadata: return "Error. The variable has no metadata information.";
    case S::kInvalidFactorCategories: return "Error. Factors must have valid category values.";
    case S::kNoValidCases: return "Error: No valid cases were found. ";
    case S::kDataPassFailed: return "Error. An unexplained error detected during data pass.";
    case S::kScoringFailed: return "Warning. Some scoring computations failed.";
    case S::kMaxStepsReached:
        return "Warning. The number of iterations during estimation reached the maximum number of iterations.";
    case S::kMoreParamsThanCases: return "Warning: the number of parameters is larger than number of cases.";
    case S::kAllEffectsDependent: return "Warning. All candidate effects are linearly dependent.";
    case S::kInternalError: return "Internal error.";
    case S::kInsufficientMemory: return "Error:Insufficient memory for this procedure.";
    case S::kMethodBeforeModel: return "A method that requires the model is called before the model is built.";
    case S::kCovarianceWrongSize:
        return "Internal Error: The covariance matrix supplied for PMML export has wrong size.";
    case S::kOutputFileError: return "Output file error.";
    default: return " Undefinition in ALM";
    }
}

void DisplayALMConstant(long code) { AkDisplay_820::DisplayText(1L, ALMConstantText(code)); }

} // namespace ALMComponentDisplay_820
