/*
 * Turns statistics types and actions into display names and holds the state common to the
 * statistics classes: settings, type, status, a collected flag and the two weight feature indexes,
 * read once from the settings at construction.
 */
#include "prepfit/statistics/ADPStatistics.h"

namespace ADPStatistic_8_0_0 {

namespace {
// The position in this table is the numeric value of the type, so a new name must go at the index
// of its enum value. The action table below follows the same rule.
const char* const kTypeNames[] = {
    "UnivariateCont", "UnivariateNumericCat", "UnivariateStringCat", "BivariateContCont",
    "BivariateContTargetCat", "BivariateCatTargetCont", "BivariateCatTargetCat", "Outlier",
    "Box_Cox", "BivariateCatTargetContPredictivePower", "BivariateContTargetContPredictivePower",
    "UnivarContHistogram"};
const char* const kActionNames[] = {
    "UnKnown_Action", "CreateOutlier", "CreateBoxCox", "CreateBivariate",
    "CreateBivariatePredictivePower", "CreateUnivarContHistogram"};
constexpr int kTypeCount = sizeof(kTypeNames) / sizeof(kTypeNames[0]);
constexpr int kActionCount = sizeof(kActionNames) / sizeof(kActionNames[0]);
const char* const kUnrecognized = "unrecognized";
} // namespace

std::string GetStatisticsActionString(StatisticsAction action) {
    const int n = static_cast<int>(action);
    // The range test comes before the lookup, so a value outside the table gives a fixed text
    // instead of reading past the array.
    return (n >= 0 && n < kActionCount) ? kActionNames[n] : kUnrecognized;
}

ADPStatistics::ADPStatistics(const AkADP_8_0_0::ADPSettings& settings, StatisticsType type)
    : fSettings(settings),
      fStatisticsType(type),
      fFrequencyWeightIndex(settings.GetFrequencyWeightFeatureIndex()),
      fAnalysisWeightIndex(settings.GetAnalysisWeightFeatureIndex()) {}

ADPStatistics::~ADPStatistics() = default;

// The base version ignores its argument and copies nothing; it just marks the information as
// collected.
AkCommon_820::AkStatus ADPStatistics::SetStatisticInfo(const ADPStatistics*) {
    fInfoCollected = true;
    return fStatus;
}

void ADPStatistics::Display(std::ostream& out) const {
    out << "\nDisplay ADPStatistics, Type = " << GetStatisticsTypeString(fStatisticsType)
        << (fInfoCollected ? "; [InfoIsCollected] " : "; [Info Isnot Collected] ");
}

std::string ADPStatistics::GetStatisticsTypeString(StatisticsType type) {
    const int n = static_cast<int>(type);
    return (n >= 0 && n < kTypeCount) ? kTypeNames[n] : kUnrecognized;
}

} // namespace ADPStatistic_8_0_0
