/*
 * Checks and stores settings for the linear model and prints them for diagnosis. Dependents pass
 * through one gate that keeps the list, its count and the latest dependent in step.
 * IsValidSettings tests the assembled record, while the numeric setters correct bad values instead
 * of reporting them.
 */
#include "autolinfit/settings/ALMSettings.h"

#include "autolinfit/component/ALMComponentDisplay.h"
#include "autolinfit/settings/ALMStatus.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace AkALM_820 {

using AkCommon_820::AkStatus;

ALMSettings::ALMSettings() = default;
ALMSettings::~ALMSettings() = default;

bool ALMSettings::SetDependent(int index) {
    if (index < 0 || std::find(fvDepVars.begin(), fvDepVars.end(), index) != fvDepVars.end())
        return false;
    // An index past the end of fvVariableTypes has no kind yet and passes; a field that already
    // holds another role is refused.
    if (index < static_cast<int>(fvVariableTypes.size()) &&
        fvVariableTypes[static_cast<std::size_t>(index)] != AkConst::VAR_UNSPECIFIED)
        return false;
    // Runs before the list changes, so a refusal leaves fvDepVars, fNDepVars and fDependent as
    // they were.
    if (!RecordKind(index, AkConst::VAR_DEPENDENT))
        return false;
    fvDepVars.push_back(index);
    ++fNDepVars;
    fDependent = index;
    return true;
}

bool ALMSettings::SetDependents(const std::vector<int>& indices) {
    bool all = true;
    // The call stands left of && so that later indices are still tried after a refusal; accepted
    // ones stay recorded even when the result is false.
    for (int index : indices)
        all = SetDependent(index) && all;
    return all;
}

AkStatus ALMSettings::IsValidSettings() const {
    if (fNDepVars == 0)
        return ALMStatus::Error(ALMStatus::kNoDependent);
    // An intercept alone is a valid model, so zero effects is an error only without it.
    if (!GetInterceptUse() && GetNModelEffects() == 0)
        return ALMStatus::Error(ALMStatus::kEmptyModel);
    return AkStatus();
}

// Clamps rather than refuses: 1.5 becomes 1.0 and -0.2 becomes 0.0.
void ALMSettings::SetProbIn(double p) { fProbIn = std::min(1.0, std::max(0.0, p)); }

void ALMSettings::SetProbOut(double p) { fProbOut = std::min(1.0, std::max(0.0, p)); }

// Out-of-range counts fall back to 10 instead of the nearest bound, so 0 and 101 both give 10.
void ALMSettings::SetTopNModelForBestSubsets(int n) { fTopNForSubset = (n >= 1 && n <= 100) ? n : 10; }

void ALMSettings::Display(std::ostream& out) const {
    using namespace AkDisplay_820;
    // The Display helpers write to a shared stream, so the current one is remembered and put back
    // after the base class has printed too.
    std::ostream* previous = GetOutStream();
    SetOutStream(out);
    DisplayText(1L, "ALMSettings display start");
    DisplayIV("Dependents", fvDepVars);
    DisplayI("Number of dependents", fNDepVars);
    DisplayI("Maximum number of steps", static_cast<int>(fMaxNIterations));
    ALMComponentDisplay_820::DisplayC("Selection method", fSelectionMethod);
    ALMComponentDisplay_820::DisplayC("Selection criterion", fSelectCriterion);
    DisplayI("Minimum number of effects", static_cast<int>(fMinNEffects));
    DisplayI("Maximum number of effects", static_cast<int>(fMaxNEffects));
    DisplayI("Maximum effects for best subsets", fMaxEffsForSubset);
    DisplayI("Top N models for best subsets", fTopNForSubset);
    ALMComponentDisplay_820::DisplayC("Enter or remove rule", fRuleEnterOrRemove);
    DisplayD("Probability to enter", fProbIn);
    DisplayD("Probability to remove", fProbOut);
    ALMComponentDisplay_820::DisplayC("Means method", fComputeMeansMethod);
    DisplayD("Tolerance to enter", fToleranceToEnter);
    DisplayI("Reports skipped", fNSkippedReports);
    DisplayI("Record identifier", fRecordIDVar);
    DisplayB("Cook's distance", fbCooksDistance);
    DisplayB("All predictors continuous", fbAllContinuous);
    DisplayB("Skip factor tables", fbIgnoreFactorTables);
    DisplayB("Export RegressionModel", fbExportRegModel);
    ReVero_820::AkRegSettings::Display();
    DisplayText(1L, "End of display ALMSettings object");
    if (previous != nullptr)
        SetOutStream(*previous);
}

} // namespace AkALM_820
