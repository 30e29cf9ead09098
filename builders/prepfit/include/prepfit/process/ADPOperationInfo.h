#ifndef PREPFIT_ADPOPERATIONINFO_H
#define PREPFIT_ADPOPERATIONINFO_H

// The operation vocabulary of data preparation: every decision taken about a field is a pair of
// a step (the stage of preparation) and an action (what is done in it). The numbers are fixed:
// they index the per-step and per-action tables of the summaries and are compared by number
// throughout, so no value is ever renumbered. The texts are the system's own, misspellings
// included ("TpyeOrdinalToScale", "HandleMissingvalue"), because hosts and documents show them.

#include <string>
#include <vector>

namespace ADPOperation_8_0_0 {

/// The stage of preparation an operation belongs to.
enum Step : int {
    kUnknownStep = 0,
    kHandleStringFeature = 1,
    kDateTimeHandle = 2,
    kFeatureScreening = 3,
    kCheckPoint = 4,
    kCheckType = 5,
    kOutlierIdentification = 6,
    kHandleMissingValue = 7,
    kHandleTarget = 8,
    kHandleCategoricalFeatures = 9,
    kHandleContinuousFeatures = 10
};

/// The highest step number; the per-step tables hold kMaxStep + 1 entries.
constexpr int kMaxStep = 10;

/// What an operation does within its step. 15 and 47 have no text in the vocabulary (they read
/// "unrecognized") but are used: 15 excludes an original date, time or timestamp field once its
/// features are derived, 47 a derived field that outlier handling left constant.
enum Action : int {
    kUnknownAction = 0,
    kTrimTrailing = 1,
    kExcludeTrimTrailFeature = 2,
    kDateDurationsYear = 3,
    kDateDurationsMonth = 4,
    kDateDurationsDay = 5,
    kDateElementYear = 6,
    kDateElementMonth = 7,
    kDateElementDay = 8,
    kTimeDurationsHour = 9,
    kTimeDurationsMinute = 10,
    kTimeDurationsSecond = 11,
    kTimeElementHour = 12,
    kTimeElementMinute = 13,
    kTimeElementSecond = 14,
    kExcludeDateTimeSource = 15,
    kSelectDateBestDuration = 16,
    kSelectTimeBestDuration = 17,
    kScreenMissingFeature = 18,
    kScreenConstantFeature = 19,
    kScreenSingleCatFeature = 20,
    kScreenTooManyCatsNominalFeature = 21,
    kCheckTerminated = 22,
    kTypeOrdinalToScale = 23,
    kTypeScaleToOrdinal = 24,
    kReplaceMissing = 25,
    kReplaceMissingTarget = 26,
    kReplaceMissingScaleTarget = 27,
    kReplaceMissingNominalTarget = 28,
    kReplaceMissingOrdinalTarget = 29,
    kReplaceMissingScaleFeature = 30,
    kReplaceMissingNominalFeature = 31,
    kReplaceMissingOrdinalFeature = 32,
    kReorderCatTarget = 33,
    kRescaleScaleTarget = 34,
    kMergeCatFeatureForSparse = 35,
    kExcludeCatFeature = 36,
    kReorderCatFeature = 37,
    kMergeCatFeatureForAsso = 38,
    kZscoreContFeature = 39,
    kMinMaxContFeature = 40,
    kBinContFeature = 41,
    kExcludeContFeature = 42,
    kConstructContFeature = 43,
    kExcludeContFeatureOfConstruct = 44,
    kTrimOutliersToExtreme = 45,
    kSetOutliersToMissing = 46,
    kExcludeConstantAfterOutlier = 47,
    kExcludeConstantAfterMerge = 48,
    kExcludeConstantAfterBinning = 49,
    kExcludeAfterConstruct = 50
};

/// The highest action number; the per-action tables hold kMaxAction + 1 entries.
constexpr int kMaxAction = 50;

/// The text of a number outside the vocabulary (and of actions 15 and 47).
inline constexpr char kUnrecognized[] = "unrecognized";

/// The step's text ("UnKnown_Step", "HandleStringFeature", ...); "unrecognized" outside 0 to 10.
std::string GetStepString(Step step);
/// The action's text ("UnKnown_Action", "TrimTrailing", ...); "unrecognized" for 15, 47 and
/// any value outside 0 to 50.
std::string GetActionString(Action action);

/// One operation on a field: a step and an action. A small value type, copied freely. An
/// operation with action 0 stands for its whole step (the step's handler records per field the
/// action it took).
class ADPOperationInfo {
public:
    /// Step 0, action 0.
    ADPOperationInfo() = default;
    ADPOperationInfo(Step step, Action action) : fStep(step), fAction(action) {}

    Step GetStep() const { return fStep; }
    Action GetAction() const { return fAction; }
    void SetStep(Step step) { fStep = step; }
    void SetAction(Action action) { fAction = action; }

    /// "Step=" and the step's text, "; Action=" and the action's text, for diagnostic dumps.
    std::string ToString() const;

    bool operator==(const ADPOperationInfo& other) const {
        return fStep == other.fStep && fAction == other.fAction;
    }
    bool operator!=(const ADPOperationInfo& other) const { return !(*this == other); }

private:
    Step fStep = kUnknownStep;
    Action fAction = kUnknownAction;
};

/// The actions that belong to each step, offered to the host (nothing in the component asks).
class ADPStepActionMap {
public:
    /// Empties the map's list and fills it with the step's actions in their fixed order; a step
    /// without actions (0, or any number outside 1 to 10) gives the one-entry list {0}. The
    /// reference stays valid until the next call or the map's destruction.
    const std::vector<Action>& GetActionsBelongStep(Step step);

private:
    std::vector<Action> fvActions;
};

} // namespace ADPOperation_8_0_0

#endif
