// The component's face towards the host: the checks before a build, the host's setters, the
// progress total, and the calls it passes on to the model builder.

#include "autolinfit/component/ALMAlgorithm.h"

#include "autolinfit/settings/ALMStatus.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace AkALM_820 {

using AkCommon_820::AkStatus;

namespace {

constexpr const char* kComponentVersion = "ALMAlgorithm 8.2.0";

// The stages a build reports once each whatever its selection: 0, 1, 2, 5, 6, 7, 8 and 9.
constexpr double kSingleStageReports = 8.0;
// The total of a build whose selection reports no steps of its own.
constexpr int kReportsWithoutSelectionSteps = 9;

// A non-negative count computed in double, as an int: INT_MAX when it does not fit.
int SaturatedCount(double count) {
    return count >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(count);
}

} // namespace

ALMAlgorithm::ALMAlgorithm(const ALMSettings& settings, const AkXML_820::AkVarList& dictionary)
    : fSettings(settings),
      fVarList(dictionary),
      fCancelInfo(fSettings.GetCancelPointer()),
      fBuilder(fSettings, fVarList, fCancelInfo, fWarnings) {}

ALMAlgorithm::~ALMAlgorithm() = default;

AkStatus ALMAlgorithm::BuildModel(AkCommon_820::MultiPassRecordIter& training, AkCommon_820::MultiPassRecordIter* test) {
    fWarnings.ClearWarnings();
    // A build that ended with an error or a warning is final: its status is the answer.
    if (!fStatus.IsOK())
        return fStatus;
    if (!training.HasMore()) {
        fStatus = ALMStatus::Error(ALMStatus::kNoValidCases);
    } else if (fVarList.GetUnWeightedCount() == 1.0) {
        fStatus = ALMStatus::Error(ALMStatus::kOneRecord);
    } else if (fSettings.GetSelectCriterion() == ALMConst_820::kASE && (test == nullptr || !test->HasMore())) {
        // The ASE criterion is computed on the test records; the automatic criterion falls back
        // to AICC without them, so only ASE needs them here.
        fStatus = ALMStatus::Error(ALMStatus::kNoValidCases);
    }
    if (fStatus.IsError())
        return fStatus;
    fBuilder.SetWarningswithParameters(fWarningHelpers);
    fStatus = fBuilder.BuildModel(training, test);
    return fStatus;
}

bool ALMAlgorithm::IsModelBuilt() const { return fBuilder.IsModelBuilt(); }

AkStatus ALMAlgorithm::Score(const AkCommon_820::Record& record, std::vector<double>& values,
                             std::vector<std::vector<double>>& valueLists) const {
    if (!IsModelBuilt())
        return ALMStatus::Error(ALMStatus::kModelNotBuilt);
    return fBuilder.Score(record, values, valueLists);
}

AkStatus ALMAlgorithm::ExportModel(std::ostream& out, AkCommon_820::AkApplicInfo4XML* application) const {
    if (!IsModelBuilt())
        return ALMStatus::Error(ALMStatus::kModelNotBuilt);
    return fBuilder.ExportModel(out, application);
}

AkStatus ALMAlgorithm::ExportTabrix(std::ostream& out) const {
    if (!IsModelBuilt())
        return ALMStatus::Error(ALMStatus::kModelNotBuilt);
    return fBuilder.ExportTabrix(out);
}

void ALMAlgorithm::SetProgressListener(AkCommon_820::ProgressListener* listener) {
    fSettings.SetProgressListener(listener);
}

void ALMAlgorithm::SetCancelPtr(AkCommon_820::AkQueryCancel* cancel) {
    if (cancel != nullptr)
        fCancelInfo.SetCancelPtr(cancel);
}

void ALMAlgorithm::Cancel() { fCancelInfo.SetCancel(); }

std::string ALMAlgorithm::GetComponentVersion() const { return kComponentVersion; }

void ALMAlgorithm::SetMultiThreadParams(int maxThreads, AkThread_820::IAkThreadFactory* threads,
                                        AkThread_820::AkThreadIterFactory* iterators, int memCacheKB,
                                        int nValidTestCases) {
    fSettings.SetMaxThreadNum(maxThreads);
    fSettings.SetThreadFactory(threads);
    fSettings.SetThreadIterFactory(iterators);
    fSettings.SetMemCacheKB(memCacheKB);
    fBuilder.SetNValidTestCases(nValidTestCases);
}

int ALMAlgorithm::CalculateProgressTotalStep() {
    // Counted in double: the 2^E models of best subsets pass the range of int from E = 31.
    const int nEffects = fSettings.GetNModelEffects();
    const double effects = nEffects;
    const double maxSteps = fSettings.GetMaxNIterations();
    const int maxForSubsets = fSettings.GetMaxEffsForSubset();
    switch (fSettings.GetSelectionMethod()) {
    case ALMConst_820::kForwardStepwise:
        return SaturatedCount(std::min(2.0 * effects, maxSteps) + kSingleStageReports);
    case ALMConst_820::kAutoModelSelection: {
        // Without effects there is nothing to search: the build reports as one without selection.
        if (nEffects < 1)
            return kReportsWithoutSelectionSteps;
        if (nEffects < maxForSubsets) {
            // Every subset is searched; the search reports once every E subsets.
            fSettings.SetNSkippedReports(nEffects);
            return SaturatedCount(std::trunc(std::ldexp(1.0, nEffects) / effects + 0.5) + kSingleStageReports);
        }
        // Too many effects: stepwise steps first, then a search over at most B of them.
        const double steps = std::min(2.0 * effects, maxSteps);
        const int searched = static_cast<int>(std::min(steps, static_cast<double>(maxForSubsets)));
        // A search over no effect makes no step: its report spacing stays as it was.
        if (searched >= 1)
            fSettings.SetNSkippedReports(SaturatedCount(std::trunc(std::ldexp(1.0, searched) / searched)));
        return SaturatedCount(2.0 * steps + kSingleStageReports);
    }
    default:
        return kReportsWithoutSelectionSteps;
    }
}

void ALMAlgorithm::Display(std::ostream& out) const {
    using namespace AkDisplay_820;
    std::ostream* previous = GetOutStream();
    SetOutStream(out);
    DisplayText(1L, "ALMAlgorithm display start");
    fSettings.Display(out);
    fVarList.Display();
    fBuilder.Display();
    DisplayText(1L, "ALMAlgorithm display end");
    if (previous != nullptr)
        SetOutStream(*previous);
}

} // namespace AkALM_820
