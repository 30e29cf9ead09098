/*
 * Turns step and action codes into display text and lists which actions each step can hold. The
 * enum values double as indexes: the text tables and the action lists are plain arrays read by
 * casting the enum to int, so array order and enum order must stay in step. Codes outside the
 * tables do not fail: text lookups fall back to kUnrecognized and the list lookup to a single
 * kUnknownAction. ToString joins the two text lookups for one operation.
 */
#include "prepfit/process/ADPOperationInfo.h"

#include <iterator>

namespace ADPOperation_8_0_0 {

namespace {

// Texts by number; a null entry has no text in the vocabulary.
constexpr const char* kStepTexts[kMaxStep + 1] = {
    "UnKnown_Step",          "HandleStringFeature", "DateTimeHandle",
    "FeatureScreening",      "CheckPoint",          "CheckType",
    "OutlierIdentification", "HandleMissingvalue",  "HandleTarget",
    "HandleCategoricalFeatures", "HandleContinuousFeatures"};

// The position is the action's number, so a new text must go at the index equal to its enum value.
// The null entries hold their places: removing the one at 15 would make action 16 read the text of
// 17, and so on to the end.
constexpr const char* kActionTexts[kMaxAction + 1] = {
    "UnKnown_Action",                  // 0
    "TrimTrailing",                    // 1
    "ExcludeTrimTrailFeature",         // 2
    "DateDurationsYear",               // 3
    "DateDurationsMonth",              // 4
    "DateDurationsDay",                // 5
    "DateElementYear",                 // 6
    "DateElementMonth",                // 7
    "DateElementDay",                  // 8
    "TimeDurationsHour",               // 9
    "TimeDurationsMinute",             // 10
    "TimeDurationsSecond",             // 11
    "TimeElementHour",                 // 12
    "TimeElementMinute",               // 13
    "TimeElementSecond",               // 14
    nullptr,                           // 15
    "SelectDateBestDuration",          // 16
    "SelectTimeBestDuration",          // 17
    "ScreenMissingFeature",            // 18
    "ScreenConstantFeature",           // 19
    "ScreenSingleCatFeature",          // 20
    "ScreenTooManyCatsNominalFeature", // 21
    "CheckTerminated",                 // 22
    "TpyeOrdinalToScale",              // 23
    "TpyeScaleToOrdinal",              // 24
    "ReplaceMissing",                  // 25
    "ReplaceMissingTarget",            // 26
    "ReplaceMissingScaleTarget",       // 27
    "ReplaceMissingNominalTarget",     // 28
    "ReplaceMissingOrdinalTarget",     // 29
    "ReplaceMissingScaleFeature",      // 30
    "ReplaceMissingNominalFeature",    // 31
    "ReplaceMissingOrdinalFeature",    // 32
    "ReorderCatTarget",                // 33
    "RescaleScaleTarget",              // 34
    "MergeCatFeatureForSparse",        // 35
    "ExcludeCatFeature",               // 36
    "ReorderCatFeature",               // 37
    "MergeCatFeatureForAsso",          // 38
    "ZscoreContFeature",               // 39
    "MinMaxContFeature",               // 40
    "BinContFeature",                  // 41
    "ExcludeContFeature",              // 42
    "ConstructContFeature",            // 43
    "ExcludeContFeatureOfConstruct",   // 44
    "TrimOutliersToExtreme",           // 45
    "SetOutliersToMissing",            // 46
    nullptr,                           // 47
    "ExcludeConstantAfterMerge",       // 48
    "ExcludeConstantAfterBinning",     // 49
    "ExcludeAfterConstruct"};          // 50

// The actions of steps 1 to 10, in their fixed order. Step 10 lists 41 twice and leaves 44 out:
// hosts read the list as it has always been.
const std::vector<Action> kStepActions[kMaxStep + 1] = {
    {},
    {kTrimTrailing, kExcludeTrimTrailFeature},
    {kDateDurationsYear, kDateDurationsMonth, kDateDurationsDay, kDateElementYear, kDateElementMonth,
     kDateElementDay, kTimeDurationsHour, kTimeDurationsMinute, kTimeDurationsSecond, kTimeElementHour,
     kTimeElementMinute, kTimeElementSecond},
    {kScreenMissingFeature, kScreenConstantFeature, kScreenSingleCatFeature},
    {kCheckTerminated},
    {kTypeOrdinalToScale, kTypeScaleToOrdinal},
    {kSetOutliersToMissing, kTrimOutliersToExtreme},
    {kReplaceMissing},
    {kReorderCatTarget, kRescaleScaleTarget},
    {kMergeCatFeatureForSparse, kExcludeCatFeature, kReorderCatFeature, kMergeCatFeatureForAsso,
     kExcludeConstantAfterMerge},
    {kZscoreContFeature, kMinMaxContFeature, kBinContFeature, kExcludeContFeature, kConstructContFeature,
     kBinContFeature, kExcludeConstantAfterBinning, kExcludeAfterConstruct}};

// These two checks tie the table lengths to kMaxStep and kMaxAction, the same limits that the
// range tests below use before indexing.
static_assert(std::size(kStepTexts) == kMaxStep + 1, "one text per step");
static_assert(std::size(kActionTexts) == kMaxAction + 1, "one text per action");

} // namespace

// Compares as int because a cast can put a number in the enum that has no enumerator, negative
// ones included.
std::string GetStepString(Step step) {
    const int n = static_cast<int>(step);
    if (n < 0 || n > kMaxStep)
        return kUnrecognized;
    // Each slot of this table holds a text, so unlike GetActionString no null test comes before
    // the std::string is built.
    return kStepTexts[n];
}

// The null test matters as much as the range test, since building a std::string from a null
// pointer is undefined. Number 15 is in range but has no text, so it gives kUnrecognized just as
// 51 does.
std::string GetActionString(Action action) {
    const int n = static_cast<int>(action);
    if (n < 0 || n > kMaxAction || kActionTexts[n] == nullptr)
        return kUnrecognized;
    return kActionTexts[n];
}

// Step 1 with action 1 gives "Step=HandleStringFeature; Action=TrimTrailing". The two halves are
// looked up separately, so nothing checks that the action belongs to the step.
std::string ADPOperationInfo::ToString() const {
    return "Step=" + GetStepString(fStep) + "; Action=" + GetActionString(fAction);
}

// The result refers to the member list that each call refills, so a caller must copy it before
// asking the same object about another step.
const std::vector<Action>& ADPStepActionMap::GetActionsBelongStep(Step step) {
    fvActions.clear();
    const int n = static_cast<int>(step);
    // Step 0 has an empty row in the table, so the range starts at 1 and step 0 takes the
    // fallback; the returned list is therefore never empty.
    if (n >= 1 && n <= kMaxStep)
        fvActions = kStepActions[n];
    else
        fvActions.push_back(kUnknownAction);
    return fvActions;
}

} // namespace ADPOperation_8_0_0
