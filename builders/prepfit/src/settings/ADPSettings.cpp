/*
 * Fills in the reference date and time of a new settings record and prints the record for
 * diagnosis. The constructor reads the clock once and splits it into a day count and the seconds
 * within that day, which the date and time classes turn into full records. Display then walks the
 * fields in a fixed order and writes one labelled value for each, between a start and an end line.
 * It is const and changes nothing, so it can be called at any point after construction.
 */
#include "prepfit/settings/ADPSettings.h"

#include "prepfit/settings/ADPDateTimeConversion.h"

#include "statbase/core/AkDisplay.h"

#include <ctime>

namespace AkADP_8_0_0 {

using namespace AkDisplay_820;

namespace {

// An integer type is needed here: / and % in the constructor split the clock reading without
// rounding, and % does not accept a double.
constexpr long kSecondsPerDayWhole = 86400;

// Counts are shown in decimal, whatever their size.
void DisplayCount(const std::string& label, unsigned long value) { DisplayS(label, std::to_string(value)); }

} // namespace

// Only the two references are set here; the other fields keep whatever defaults the class gives
// them. A record built later therefore carries a later reference.
ADPSettings::ADPSettings() {
    // One reading of the clock gives both references, so they describe the same instant. The
    // calendar and clock fields are filled too, so that every reader of the record sees a date
    // and a time, not 0 0 0.
    const long now = static_cast<long>(std::time(nullptr));
    // Whole days and the rest of the day. For example, 90000 gives day 1 and 3600 seconds.
    long days = now / kSecondsPerDayWhole;
    long seconds = now % kSecondsPerDayWhole;
    // Division in C++ truncates toward zero, so a clock reading before the epoch leaves a negative
    // remainder. A reading of -1 gives day 0 and second -1, which this step turns into day -1 and
    // second 86399. Both values must change together, or the instant would move by a day.
    if (seconds < 0) {
        seconds += kSecondsPerDayWhole;
        --days;
    }
    // The factory functions are used rather than plain assignment of a count, because they also
    // work out the fields that readers of the record look at.
    fReferenceDate = ADPDate::FromDayCount(static_cast<double>(days));
    fReferenceTime = ADPTime::FromSecondCount(static_cast<double>(seconds));
}

// Labels are literals, separate from the field names, so renaming a field does not change the
// output. A new setting appears here only if a line is added for it. The reference date and time
// are not part of the output.
void ADPSettings::Display() const {
    DisplayText(1, "ADPSettings display start");
    DisplayI("AnalysisWeightFeatureIndex", fAnalysisWeightFeatureIndex);
    DisplayI("FrequencyWeightFeatureIndex", fFrequencyWeightFeatureIndex);
    DisplayIV("ForcedFeatureIndex", fvForcedFeatureIndex);
    DisplayB("TrimBlank", fTrimBlank);
    DisplayB("ComputeDateDuration", fComputeDateDuration);
    DisplayB("ExtractYear", fExtractYear);
    DisplayB("ExtractMonth", fExtractMonth);
    DisplayB("ExtractDay", fExtractDay);
    DisplayI("DateDurationUnit", fDateDurationUnit);
    DisplayB("ComputeTimeDuration", fComputeTimeDuration);
    DisplayB("ExtractHour", fExtractHour);
    DisplayB("ExtractMinute", fExtractMinute);
    DisplayB("ExtractSecond", fExtractSecond);
    DisplayI("TimeDurationUnit", fTimeDurationUnit);
    DisplayB("ExcludeTooManyMissing", fExcludeTooManyMissing);
    DisplayD("MaxPercentMissing", fMaxPercentMissing);
    DisplayB("ScreeningCatFeature", fScreeningCatFeature);
    // The label is shorter than the field name, while the nominal threshold below carries its full
    // name. Search the output for the label, not for the field.
    DisplayD("ScreeningThreshold", fScreeningThresholdForCat);
    DisplayB("ScreeningNominalFeature", fScreeningNominalFeature);
    // Unsigned long counts go through DisplayCount, which makes the decimal text itself and so
    // avoids narrowing a large count to a smaller integer type.
    DisplayCount("ScreeningThresholdForNominal", fScreeningThresholdForNominal);
    DisplayB("CheckMeasureLevelForFeature", fCheckMeasureLevelForFeature);
    DisplayB("CheckMeasureLevelForTarget", fCheckMeasureLevelForTarget);
    DisplayCount("RecastContThreshold", fRecastContThreshold);
    DisplayCount("RecastCatThreshold", fRecastCatThreshold);
    DisplayB("DetectOutlierForFeature", fDetectOutlierForFeature);
    DisplayB("DetectOutlierForTarget", fDetectOutlierForTarget);
    // This is a two-way choice: any value other than kTrimToCutoffValues prints as
    // kSetToMissingValues. A further method would need its own branch.
    DisplayS("HandleOutlierMethod",
             fHandleOutlierMethod == ADPConst_8_0_0::kTrimToCutoffValues ? "kTrimToCutoffValues" : "kSetToMissingValues");
    DisplayD("OutlierSDCutoff", fOutlierSDCutoff);
    DisplayB("ReplaceMissingTarget", fReplaceMissingTarget);
    DisplayB("ReplaceMissingNominalFeature", fReplaceMissingNominalFeature);
    DisplayB("ReplaceMissingOrdinalFeature", fReplaceMissingOrdinalFeature);
    DisplayB("ReplaceMissingScaleFeature", fReplaceMissingScaleFeature);
    DisplayB("ReordCatsOfNominalTarget", fReorderCatsOfNominalTarget);
    DisplayB("RescaleContTarget", fRescaleContTarget);
    DisplayD("RescaleContTargetMean", fRescaleContTargetMean);
    DisplayD("RescaleContTargetSD", fRescaleContTargetSD);
    DisplayB("Rescaling", fRescaling);
    // Known methods are printed by name. Any other value falls through to the last branch and is
    // printed as its number, so an unexpected setting stays visible.
    if (fRescalingMethod == ADPConst_8_0_0::kZScore)
        DisplayS("RescalingMethod", "Z-score");
    else if (fRescalingMethod == ADPConst_8_0_0::kMinMax)
        DisplayS("RescalingMethod", "MinMax");
    else
        DisplayI("RescalingMethod", fRescalingMethod);
    // The parameters of both rescaling methods are printed whichever one is chosen, so their
    // presence does not tell which is in use.
    DisplayD("RescalingZscoreMean", fRescalingZscoreMean);
    DisplayD("RescalingZscoreSD", fRescalingZscoreSD);
    DisplayD("RescalingMinMaxMin", fRescalingMinMaxMin);
    DisplayD("RescalingMinMaxMax", fRescalingMinMaxMax);
    DisplayB("SupervisedBinning", fSupervisedBinning);
    DisplayD("SupervisedBinningPvalue", fSupervisedBinningPvalue);
    DisplayB("FeatureSelection", fFeatureSelection);
    DisplayD("FeatureSelectionPvalue", fFeatureSelectionPvalue);
    DisplayB("FeatureConstruction", fFeatureConstruction);
    DisplayB("ReorderNominalCats", fReorderNominalCats);
    DisplayB("SupervisedMerge", fSupervisedMerge);
    DisplayD("SupervisedMergePvalue", fSupervisedMergePvalue);
    DisplayB("UnsupervisedMerge", fUnsupervisedMerge);
    DisplayD("UnsupervisedMergeMin", fUnsupervisedMergeMin);
    DisplayS("SuffixTrimString", fSuffixTrimString);
    DisplayS("SuffixYear", fSuffixYear);
    DisplayS("SuffixMonth", fSuffixMonth);
    DisplayS("SuffixDay", fSuffixDay);
    DisplayS("SuffixHour", fSuffixHour);
    DisplayS("SuffixMinute", fSuffixMinute);
    DisplayS("SuffixSecond", fSuffixSecond);
    DisplayS("SuffixDurationYears", fSuffixDurationYears);
    DisplayS("SuffixDurationMonths", fSuffixDurationMonths);
    DisplayS("SuffixDurationDays", fSuffixDurationDays);
    DisplayS("SuffixDurationHours", fSuffixDurationHours);
    DisplayS("SuffixDurationMinutes", fSuffixDurationMinutes);
    DisplayS("SuffixDurationSeconds", fSuffixDurationSeconds);
    DisplayS("SuffixRecastCont", fSuffixRecastCont);
    DisplayS("SuffixRecastOrdinal", fSuffixRecastOrdinal);
    DisplayS("SuffixOutlier", fSuffixOutlier);
    DisplayS("SuffixReplaceMissingCont", fSuffixReplaceMissingCont);
    DisplayS("SuffixReplaceMissingNominal", fSuffixReplaceMissingNominal);
    DisplayS("SuffixReplaceMissingOrdinal", fSuffixReplaceMissingOrdinal);
    DisplayS("SuffixRescaleScaleFeature", fSuffixRescaleScaleFeature);
    DisplayS("SuffixAdjustScaleCont", fSuffixAdjustScaleCont);
    DisplayS("SuffixRearrangeNominal", fSuffixRearrangeNominal);
    DisplayS("SuffixMergeNoTarget", fSuffixMergeNoTarget);
    DisplayS("SuffixMergeOrdinalHasTarget", fSuffixMergeOrdinalHasTarget);
    DisplayS("SuffixDeriveNewFeatureCont", fSuffixDeriveNewFeatureCont);
    DisplayS("SuffixCreateOrdinalFeatureCont", fSuffixCreateOrdinalFeatureCont);
    DisplayText(1, "End of display ADPSettings object");
    DisplayText(1, "");
}

} // namespace AkADP_8_0_0
