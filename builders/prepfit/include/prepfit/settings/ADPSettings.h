/*
 * Holds the options of data preparation as plain members, with defaults written in the member
 * initialisers and inline getters and setters that neither check nor link values. The settings
 * reader owns one record, fills it through the setters and hands it out as a const reference; code
 * that needs its own takes a copy at construction. Switches, thresholds and texts are independent,
 * so turning a step off leaves its thresholds stored. Two families of texts stay apart: working
 * suffixes for intermediate fields and name extensions for finished ones. The progress listener is
 * the one thing that copies share, as a bare pointer.
 */
#ifndef PREPFIT_ADPSETTINGS_H
#define PREPFIT_ADPSETTINGS_H

#include "prepfit/settings/ADPConst.h"
#include "prepfit/settings/ADPDate.h"
#include "prepfit/settings/ADPTime.h"

#include "statbase/protocol/ProgressListener.h"

#include <string>
#include <vector>

namespace AkADP_8_0_0 {

/// Every option of data preparation with its default: the weight fields, whether each step runs
/// and with which thresholds, the working suffixes derived fields carry while the steps run, the
/// name extensions they carry when finished, and the host's progress listener. The settings
/// reader fills one record; every later part reads a copy through a const reference. Setters
/// store what they are given: all range checks are the reader's.
///
/// Shares are fractions (0.5 is half the records); the reference date and time hold seconds
/// since 1970-01-01 00:00 UTC and since midnight.
class ADPSettings {
public:
    /// Every option at its default; the system clock is read once for the reference date
    /// (midnight UTC of today, with its calendar fields) and time (seconds since that midnight,
    /// with its clock fields).
    ADPSettings();
    /// Copies every option; texts and the forced-field list are the copy's own, the listener is
    /// shared (neither copy owns it).
    ADPSettings(const ADPSettings& other) = default;
    // With assignment deleted, a record in use cannot be overwritten as a whole: a copy is taken
    // at construction and later changes go through single setters. A class holding a record by
    // value loses its default assignment too. Since the copy constructor is declared and no move
    // is, moving a record also copies it, texts and list included.
    ADPSettings& operator=(const ADPSettings&) = delete;
    // Texts and the list free themselves; the listener pointer is left alone, so destroying one
    // copy does not disturb the others.
    ~ADPSettings() = default;

    // Field roles.
    int GetAnalysisWeightFeatureIndex() const { return fAnalysisWeightFeatureIndex; }
    // Stores a position in the field dictionary. The default -1 cannot be a position and so marks
    // that no such field is set; test for it before using the value as an index.
    void SetAnalysisWeightFeatureIndex(int v) { fAnalysisWeightFeatureIndex = v; }
    int GetFrequencyWeightFeatureIndex() const { return fFrequencyWeightFeatureIndex; }
    // Uses the same -1 convention as the analysis weight. The two positions are independent, and
    // nothing here stops both from naming one field.
    void SetFrequencyWeightFeatureIndex(int v) { fFrequencyWeightFeatureIndex = v; }
    /// Positions of forced fields; kept and shown only.
    const std::vector<int>& GetForcedFeatureIndex() const { return fvForcedFeatureIndex; }
    // Replaces the whole list with a copy, keeping order and duplicates; an empty vector clears
    // it. The getter returns a reference into this record, so a caller that holds it sees the new
    // contents, and must not use it after the record is gone.
    void SetForcedFeatureIndex(const std::vector<int>& v) { fvForcedFeatureIndex = v; }

    // Trimming, dates and times.
    bool IsTrimBlank() const { return fTrimBlank; }
    void SetTrimBlank(bool v) { fTrimBlank = v; }
    bool IsComputeDateDuration() const { return fComputeDateDuration; }
    // Governs durations only. The extraction flags for year, month and day are separate, so either
    // kind of derived field can be on without the other.
    void SetComputeDateDuration(bool v) { fComputeDateDuration = v; }
    /// The reference date of date durations (by default midnight UTC of the day of construction).
    ADPDate GetComputeDurationReferenceDate() const { return fReferenceDate; }
    // Calendar fields and seconds are copied as given, and nothing brings them into step.
    // ADPDate(86400.0) carries the seconds of 1970-01-02 but year, month and day 0, whereas
    // ADPDate::FromDayCount(1.0) yields 1970, 1, 2 and 86400 together. Build the date with the
    // latter when both halves matter.
    void SetComputeDurationReferenceDate(const ADPDate& v) { fReferenceDate = v; }
    ADPConst_8_0_0::DateDurationUnit GetDateDurationUnit() const { return fDateDurationUnit; }
    // The automatic unit is a value of its own (0), not a sign that the option is unset. Duration
    // suffixes and extensions exist for the three concrete units only, so an automatic choice has
    // to be resolved to one of them before a name can be formed.
    void SetDateDurationUnit(ADPConst_8_0_0::DateDurationUnit v) { fDateDurationUnit = v; }
    bool IsExtractYear() const { return fExtractYear; }
    void SetExtractYear(bool v) { fExtractYear = v; }
    bool IsExtractMonth() const { return fExtractMonth; }
    void SetExtractMonth(bool v) { fExtractMonth = v; }
    bool IsExtractDay() const { return fExtractDay; }
    void SetExtractDay(bool v) { fExtractDay = v; }
    bool IsComputeTimeDuration() const { return fComputeTimeDuration; }
    void SetComputeTimeDuration(bool v) { fComputeTimeDuration = v; }
    /// The reference time of time durations (by default the seconds since midnight UTC at
    /// construction).
    ADPTime GetComputeDurationReferenceTime() const { return fReferenceTime; }
    // The getter returns a copy, so changing the returned object leaves the record as it was; a
    // changed time takes effect only when passed back through this setter. The same holds for the
    // reference date.
    void SetComputeDurationReferenceTime(const ADPTime& v) { fReferenceTime = v; }
    ADPConst_8_0_0::TimeDurationUnit GetTimeDurationUnit() const { return fTimeDurationUnit; }
    // These enumerators run from hours (1) to seconds (3) and are a type separate from the date
    // units, so the compiler refuses a date unit here although the numbers overlap.
    void SetTimeDurationUnit(ADPConst_8_0_0::TimeDurationUnit v) { fTimeDurationUnit = v; }
    bool IsExtractHour() const { return fExtractHour; }
    void SetExtractHour(bool v) { fExtractHour = v; }
    bool IsExtractMinute() const { return fExtractMinute; }
    void SetExtractMinute(bool v) { fExtractMinute = v; }
    bool IsExtractSecond() const { return fExtractSecond; }
    void SetExtractSecond(bool v) { fExtractSecond = v; }

    // Screening and type checks.
    bool IsExcludeTooManyMissing() const { return fExcludeTooManyMissing; }
    void SetExcludeTooManyMissing(bool v) { fExcludeTooManyMissing = v; }
    double GetMaxPercentMissing() const { return fMaxPercentMissing; }
    // Expects a fraction. A limit of 50 percent has to arrive as 0.5; a 50 would be stored
    // unchanged and mean fifty times all records. The conversion from percent belongs to the
    // caller.
    void SetMaxPercentMissing(double v) { fMaxPercentMissing = v; }
    bool IsScreeningCatFeature() const { return fScreeningCatFeature; }
    void SetScreeningCatFeature(bool v) { fScreeningCatFeature = v; }
    double GetScreeningThresholdForCat() const { return fScreeningThresholdForCat; }
    // Also a fraction, with 0.95 standing for 95 percent, while the nominal threshold below is a
    // whole number. The two must not be swapped, and the compiler would convert between them
    // without an error.
    void SetScreeningThresholdForCat(double v) { fScreeningThresholdForCat = v; }
    bool GetScreeningNominalFeature() const { return fScreeningNominalFeature; }
    void SetScreeningNominalFeature(bool v) { fScreeningNominalFeature = v; }
    unsigned long GetScreeningThresholdForNominal() const { return fScreeningThresholdForNominal; }
    // A whole number, not a share. The parameter is unsigned, so a negative argument wraps to a
    // huge value (-1 becomes the largest unsigned long) instead of being refused; check the sign
    // before the call. The width of unsigned long also differs between platforms, 32 bits on
    // Windows and 64 on 64-bit Linux.
    void SetScreeningThresholdForNominal(unsigned long v) { fScreeningThresholdForNominal = v; }
    bool IsCheckMeasureLevelForFeature() const { return fCheckMeasureLevelForFeature; }
    void SetCheckMeasureLevelForFeature(bool v) { fCheckMeasureLevelForFeature = v; }
    bool IsCheckMeasureLevelForTarget() const { return fCheckMeasureLevelForTarget; }
    void SetCheckMeasureLevelForTarget(bool v) { fCheckMeasureLevelForTarget = v; }
    unsigned long GetRecastContThreshold() const { return fRecastContThreshold; }
    // Independent of the categorical threshold: the defaults are 5 and 10, but no order between
    // the two is enforced. Negative arguments wrap as they do for the nominal threshold.
    void SetRecastContThreshold(unsigned long v) { fRecastContThreshold = v; }
    unsigned long GetRecastCatThreshold() const { return fRecastCatThreshold; }
    void SetRecastCatThreshold(unsigned long v) { fRecastCatThreshold = v; }

    // Outliers, missing values and the target.
    bool IsDetectOutlierForFeature() const { return fDetectOutlierForFeature; }
    void SetDetectOutlierForFeature(bool v) { fDetectOutlierForFeature = v; }
    bool IsDetectOutlierForTarget() const { return fDetectOutlierForTarget; }
    void SetDetectOutlierForTarget(bool v) { fDetectOutlierForTarget = v; }
    ADPConst_8_0_0::HandleOutlierMethod GetHandleOutlierMethod() const { return fHandleOutlierMethod; }
    // Applies to inputs and target alike: there are two detection switches but a single method and
    // a single cutoff, so the two cannot be treated differently.
    void SetHandleOutlierMethod(ADPConst_8_0_0::HandleOutlierMethod v) { fHandleOutlierMethod = v; }
    double GetOutlierSDCutoff() const { return fOutlierSDCutoff; }
    // A multiplier, not a percentage, so 3.0 is stored for a cutoff of three. Zero, negative
    // values and NaN are accepted here, which leaves the test to the caller.
    void SetOutlierSDCutoff(double v) { fOutlierSDCutoff = v; }
    bool IsReplaceMissingTarget() const { return fReplaceMissingTarget; }
    // Does not touch the three flags by measurement level, nor do they touch this one. Setting it
    // to true on a new record leaves nominal, ordinal and scale at false, so a caller that wants a
    // level replaced must set that flag as well.
    void SetReplaceMissingTarget(bool v) { fReplaceMissingTarget = v; }
    bool IsReplaceMissingNominalTarget() const { return fReplaceMissingNominalTarget; }
    void SetReplaceMissingNominalTarget(bool v) { fReplaceMissingNominalTarget = v; }
    bool IsReplaceMissingOrdinalTarget() const { return fReplaceMissingOrdinalTarget; }
    void SetReplaceMissingOrdinalTarget(bool v) { fReplaceMissingOrdinalTarget = v; }
    bool IsReplaceMissingScaleTarget() const { return fReplaceMissingScaleTarget; }
    void SetReplaceMissingScaleTarget(bool v) { fReplaceMissingScaleTarget = v; }
    bool IsReplaceMissingNominalFeature() const { return fReplaceMissingNominalFeature; }
    // Inputs have no general flag above the three levels, unlike the target, and their defaults
    // are the opposite: replacement is on for inputs and off for the target.
    void SetReplaceMissingNominalFeature(bool v) { fReplaceMissingNominalFeature = v; }
    bool IsReplaceMissingOrdinalFeature() const { return fReplaceMissingOrdinalFeature; }
    void SetReplaceMissingOrdinalFeature(bool v) { fReplaceMissingOrdinalFeature = v; }
    bool IsReplaceMissingScaleFeature() const { return fReplaceMissingScaleFeature; }
    void SetReplaceMissingScaleFeature(bool v) { fReplaceMissingScaleFeature = v; }
    bool IsReorderCatsOfNominalTarget() const { return fReorderCatsOfNominalTarget; }
    // Concerns the target only and is off by default; the switch for nominal inputs is a separate
    // one, set through ReorderNominalCats, and is on.
    void SetReorderCatsOfNominalTarget(bool v) { fReorderCatsOfNominalTarget = v; }
    bool IsRescaleContTarget() const { return fRescaleContTarget; }
    // Mean and standard deviation stay stored when this is false, so they may be set before or
    // after the switch.
    void SetRescaleContTarget(bool v) { fRescaleContTarget = v; }
    double GetRescaleContTargetMean() const { return fRescaleContTargetMean; }
    void SetRescaleContTargetMean(double v) { fRescaleContTargetMean = v; }
    /// The standard deviation of the rescaled target; 1 unless the host gives another.
    double GetRescaleContTargetSD() const { return fRescaleContTargetSD; }
    void SetRescaleContTargetSD(double v) { fRescaleContTargetSD = v; }
    double GetLambdaLowerBound() const { return fLambdaLowerBound; }
    // Lower bound, upper bound and step describe one search grid but are set one by one, with no
    // check that the lower bound is below the upper or that the step is positive. Change them
    // together: a reader of the record between two calls would see a mixed grid.
    void SetLambdaLowerBound(double v) { fLambdaLowerBound = v; }
    double GetLambdaUpperBound() const { return fLambdaUpperBound; }
    void SetLambdaUpperBound(double v) { fLambdaUpperBound = v; }
    double GetLambdaIncreasement() const { return fLambdaIncreasement; }
    // The step between grid values. With the defaults the range -3 to 3 is 6 wide, and 6 / 0.5 + 1
    // gives 13 values: -3, -2.5 and so on up to 3.
    void SetLambdaIncreasement(double v) { fLambdaIncreasement = v; }

    // Rescaling, binning, selection, construction and merging.
    bool IsRescaling() const { return fRescaling; }
    void SetRescaling(bool v) { fRescaling = v; }
    ADPConst_8_0_0::RescalingMethod GetRescalingMethod() const { return fRescalingMethod; }
    // Decides which pair of parameters applies: mean and standard deviation for kZScore, minimum
    // and maximum for kMinMax. Both pairs are kept whichever method is chosen, so switching the
    // method loses nothing.
    void SetRescalingMethod(ADPConst_8_0_0::RescalingMethod v) { fRescalingMethod = v; }
    double GetRescalingZscoreMean() const { return fRescalingZscoreMean; }
    void SetRescalingZscoreMean(double v) { fRescalingZscoreMean = v; }
    double GetRescalingZscoreSD() const { return fRescalingZscoreSD; }
    void SetRescalingZscoreSD(double v) { fRescalingZscoreSD = v; }
    double GetRescalingMinMaxMin() const { return fRescalingMinMaxMin; }
    void SetRescalingMinMaxMin(double v) { fRescalingMinMaxMin = v; }
    double GetRescalingMinMaxMax() const { return fRescalingMinMaxMax; }
    // Minimum and maximum are stored separately without comparison. With the defaults 0 and 100,
    // usual min-max scaling sends an input halfway between its own extremes to 50.
    void SetRescalingMinMaxMax(double v) { fRescalingMinMaxMax = v; }
    bool IsSupervisedBinning() const { return fSupervisedBinning; }
    void SetSupervisedBinning(bool v) { fSupervisedBinning = v; }
    double GetSupervisedBinningPvalue() const { return fSupervisedBinningPvalue; }
    // Binning, selection and supervised merging each have a p-value of their own. All three start
    // at 0.05, but changing one leaves the others. The setter would store NaN or 2.0 as well; the
    // range 0 < p <= 1 is tested by the reader's IsPValueValid.
    void SetSupervisedBinningPvalue(double v) { fSupervisedBinningPvalue = v; }
    bool IsFeatureSelection() const { return fFeatureSelection; }
    void SetFeatureSelection(bool v) { fFeatureSelection = v; }
    double GetFeatureSelectionPvalue() const { return fFeatureSelectionPvalue; }
    void SetFeatureSelectionPvalue(double v) { fFeatureSelectionPvalue = v; }
    bool IsFeatureConstruction() const { return fFeatureConstruction; }
    void SetFeatureConstruction(bool v) { fFeatureConstruction = v; }
    bool IsReorderNominalCats() const { return fReorderNominalCats; }
    // A plain setter in spite of lacking the Set prefix: it stores the switch and reorders nothing
    // itself.
    void ReorderNominalCats(bool v) { fReorderNominalCats = v; }
    bool IsSupervisedMerge() const { return fSupervisedMerge; }
    void SetSupervisedMerge(bool v) { fSupervisedMerge = v; }
    double GetSupervisedMergePvalue() const { return fSupervisedMergePvalue; }
    void SetSupervisedMergePvalue(double v) { fSupervisedMergePvalue = v; }
    /// A general flag that nothing consults (IsUnsupervisedMerege does not read it); shown only.
    void SetUnsupervisedMerge(bool v) { fUnsupervisedMerge = v; }
    bool IsUnsupervisedMeregeOrdinal() const { return fUnsupervisedMergeOrdinal; }
    // Feeds IsUnsupervisedMerege together with the nominal switch. With ordinal false and nominal
    // true the answer is true; with both false it is false, even while the general flag still
    // holds its default of true.
    void SetUnsupervisedMergeOrdinal(bool v) { fUnsupervisedMergeOrdinal = v; }
    bool IsUnsupervisedMeregeNominal() const { return fUnsupervisedMergeNominal; }
    void SetUnsupervisedMergeNominal(bool v) { fUnsupervisedMergeNominal = v; }
    /// True when ordinal or nominal fields are merged without a target.
    bool IsUnsupervisedMerege() const { return fUnsupervisedMergeOrdinal || fUnsupervisedMergeNominal; }
    double GetUnsupervisedMergeMin() const { return fUnsupervisedMergeMin; }
    // A fraction like the other shares: 0.1 is 10 percent, which in 200 records is 20.
    void SetUnsupervisedMergeMin(double v) { fUnsupervisedMergeMin = v; }

    // Working suffixes of derived fields, in the order the settings reader walks them.
    std::string GetSuffixTrimString() const { return fSuffixTrimString; }
    // The suffix getters return std::string by value and the setters take a const reference
    // because the reader walks them through member pointers of exactly these types (SuffixAccess).
    // Returning a const reference from one of them would break that list at compile time.
    void SetSuffixTrimString(const std::string& v) { fSuffixTrimString = v; }
    std::string GetSuffixYear() const { return fSuffixYear; }
    void SetSuffixYear(const std::string& v) { fSuffixYear = v; }
    std::string GetSuffixMonth() const { return fSuffixMonth; }
    void SetSuffixMonth(const std::string& v) { fSuffixMonth = v; }
    std::string GetSuffixDay() const { return fSuffixDay; }
    void SetSuffixDay(const std::string& v) { fSuffixDay = v; }
    std::string GetSuffixDurationYears() const { return fSuffixDurationYears; }
    // A duration suffix differs from the suffix of the extracted part ("_DurationYears" against
    // "_Year"), so both fields can be derived from one date without a name clash.
    void SetSuffixDurationYears(const std::string& v) { fSuffixDurationYears = v; }
    std::string GetSuffixDurationMonths() const { return fSuffixDurationMonths; }
    void SetSuffixDurationMonths(const std::string& v) { fSuffixDurationMonths = v; }
    std::string GetSuffixDurationDays() const { return fSuffixDurationDays; }
    void SetSuffixDurationDays(const std::string& v) { fSuffixDurationDays = v; }
    std::string GetSuffixHour() const { return fSuffixHour; }
    void SetSuffixHour(const std::string& v) { fSuffixHour = v; }
    std::string GetSuffixMinute() const { return fSuffixMinute; }
    void SetSuffixMinute(const std::string& v) { fSuffixMinute = v; }
    std::string GetSuffixSecond() const { return fSuffixSecond; }
    void SetSuffixSecond(const std::string& v) { fSuffixSecond = v; }
    std::string GetSuffixDurationHours() const { return fSuffixDurationHours; }
    void SetSuffixDurationHours(const std::string& v) { fSuffixDurationHours = v; }
    std::string GetSuffixDurationMinutes() const { return fSuffixDurationMinutes; }
    void SetSuffixDurationMinutes(const std::string& v) { fSuffixDurationMinutes = v; }
    std::string GetSuffixDurationSeconds() const { return fSuffixDurationSeconds; }
    void SetSuffixDurationSeconds(const std::string& v) { fSuffixDurationSeconds = v; }
    std::string GetSuffixRecastCont() const { return fSuffixRecastCont; }
    void SetSuffixRecastCont(const std::string& v) { fSuffixRecastCont = v; }
    std::string GetSuffixRecastOrdinal() const { return fSuffixRecastOrdinal; }
    void SetSuffixRecastOrdinal(const std::string& v) { fSuffixRecastOrdinal = v; }
    std::string GetSuffixOutlier() const { return fSuffixOutlier; }
    void SetSuffixOutlier(const std::string& v) { fSuffixOutlier = v; }
    std::string GetSuffixReplaceMissingCont() const { return fSuffixReplaceMissingCont; }
    void SetSuffixReplaceMissingCont(const std::string& v) { fSuffixReplaceMissingCont = v; }
    std::string GetSuffixReplaceMissingNominal() const { return fSuffixReplaceMissingNominal; }
    void SetSuffixReplaceMissingNominal(const std::string& v) { fSuffixReplaceMissingNominal = v; }
    std::string GetSuffixReplaceMissingOrdinal() const { return fSuffixReplaceMissingOrdinal; }
    void SetSuffixReplaceMissingOrdinal(const std::string& v) { fSuffixReplaceMissingOrdinal = v; }
    std::string GetSuffixRescaleScaleFeature() const { return fSuffixRescaleScaleFeature; }
    void SetSuffixRescaleScaleFeature(const std::string& v) { fSuffixRescaleScaleFeature = v; }
    std::string GetSuffixAdjustScaleCont() const { return fSuffixAdjustScaleCont; }
    void SetSuffixAdjustScaleCont(const std::string& v) { fSuffixAdjustScaleCont = v; }
    std::string GetSuffixRearrangeNominal() const { return fSuffixRearrangeNominal; }
    void SetSuffixRearrangeNominal(const std::string& v) { fSuffixRearrangeNominal = v; }
    std::string GetSuffixMergeNoTarget() const { return fSuffixMergeNoTarget; }
    // Merging without a target has one suffix for ordinal and nominal fields alike, while merging
    // with a target has one for each level.
    void SetSuffixMergeNoTarget(const std::string& v) { fSuffixMergeNoTarget = v; }
    std::string GetSuffixMergeOrdinalHasTarget() const { return fSuffixMergeOrdinalHasTarget; }
    void SetSuffixMergeOrdinalHasTarget(const std::string& v) { fSuffixMergeOrdinalHasTarget = v; }
    std::string GetSuffixMergeNominalHasTarget() const { return fSuffixMergeNominalHasTarget; }
    void SetSuffixMergeNominalHasTarget(const std::string& v) { fSuffixMergeNominalHasTarget = v; }
    std::string GetSuffixDeriveNewFeatureCont() const { return fSuffixDeriveNewFeatureCont; }
    void SetSuffixDeriveNewFeatureCont(const std::string& v) { fSuffixDeriveNewFeatureCont = v; }
    std::string GetSuffixCreateOrdinalFeatureCont() const { return fSuffixCreateOrdinalFeatureCont; }
    // The last of the 27 working suffixes. A further one also has to enter the reader's
    // CreateStrFuncPairs; otherwise the renaming would pass it by and it could coincide with a
    // name extension chosen by the host.
    void SetSuffixCreateOrdinalFeatureCont(const std::string& v) { fSuffixCreateOrdinalFeatureCont = v; }

    // Output options and final name extensions.
    ADPConst_8_0_0::NoUsedFieldSetting GetWayToNoUsedVar() const { return fWayToNoUsedVar; }
    void SetWayToNoUsedVar(ADPConst_8_0_0::NoUsedFieldSetting v) { fWayToNoUsedVar = v; }
    std::string GetTargetNameExtension() const { return fTargetNameExtension; }
    // Stored as given, blanks and empty text included. The rules for names, and the default for a
    // missing one, are applied by the reader before it calls this.
    void SetTargetNameExtension(const std::string& v) { fTargetNameExtension = v; }
    std::string GetFeatureNameExtension() const { return fFeatureNameExtension; }
    void SetFeatureNameExtension(const std::string& v) { fFeatureNameExtension = v; }
    std::string GetRootNameForConstructedFea() const { return fRootNameForConstructedFea; }
    // A root for whole names rather than an ending, hence no leading underscore in its default.
    // The reader still counts it among the 15 names that working suffixes must not equal.
    void SetRootNameForConstructedFea(const std::string& v) { fRootNameForConstructedFea = v; }
    std::string GetYearExtension() const { return fYearExtension; }
    // The final extension of the extracted year, distinct from the working suffix set by
    // SetSuffixYear. Changing one does not change the other.
    void SetYearExtension(const std::string& v) { fYearExtension = v; }
    std::string GetMonthExtension() const { return fMonthExtension; }
    void SetMonthExtension(const std::string& v) { fMonthExtension = v; }
    std::string GetDayExtension() const { return fDayExtension; }
    void SetDayExtension(const std::string& v) { fDayExtension = v; }
    std::string GetDurationYearsExtension() const { return fDurationYearsExtension; }
    void SetDurationYearsExtension(const std::string& v) { fDurationYearsExtension = v; }
    std::string GetDurationMonthsExtension() const { return fDurationMonthsExtension; }
    void SetDurationMonthsExtension(const std::string& v) { fDurationMonthsExtension = v; }
    std::string GetDurationDaysExtension() const { return fDurationDaysExtension; }
    void SetDurationDaysExtension(const std::string& v) { fDurationDaysExtension = v; }
    std::string GetHourExtension() const { return fHourExtension; }
    void SetHourExtension(const std::string& v) { fHourExtension = v; }
    std::string GetMinuteExtension() const { return fMinuteExtension; }
    void SetMinuteExtension(const std::string& v) { fMinuteExtension = v; }
    std::string GetSecondExtension() const { return fSecondExtension; }
    void SetSecondExtension(const std::string& v) { fSecondExtension = v; }
    std::string GetDurationHoursExtension() const { return fDurationHoursExtension; }
    void SetDurationHoursExtension(const std::string& v) { fDurationHoursExtension = v; }
    std::string GetDurationMinutesExtension() const { return fDurationMinutesExtension; }
    void SetDurationMinutesExtension(const std::string& v) { fDurationMinutesExtension = v; }
    std::string GetDurationSecondsExtension() const { return fDurationSecondsExtension; }
    void SetDurationSecondsExtension(const std::string& v) { fDurationSecondsExtension = v; }

    // The host's progress listener, not owned; copies share it.
    AkCommon_820::ProgressListener* GetProgressListener() const { return fpProgressListener; }
    // Only the address is stored, so the listener must outlive this record and its copies. Copies
    // made earlier keep the pointer they had. Null is the default and is allowed here, so test the
    // getter's result before calling through it.
    void SetProgressListener(AkCommon_820::ProgressListener* v) { fpProgressListener = v; }

    /// Writes the record to the diagnostic stream (AkDisplay_820): a start line, one labelled
    /// line per option, an end line. The reference date and time, the target missing-value
    /// replacement flags by level, the Box-Cox search, the supervised nominal merge suffix, the
    /// no-used-field setting, the name extensions and the listener are not shown.
    void Display() const;

private:
    int fAnalysisWeightFeatureIndex = -1;
    int fFrequencyWeightFeatureIndex = -1;
    std::vector<int> fvForcedFeatureIndex;
    bool fTrimBlank = true;
    bool fComputeDateDuration = true;
    // A default ADPDate would mean second 0 with year, month and day 0; the record's constructor
    // puts today in its place. Two records built on different days therefore differ, while a copy
    // keeps the date of its source, so all copies measure durations from the same day.
    ADPDate fReferenceDate;
    ADPConst_8_0_0::DateDurationUnit fDateDurationUnit = ADPConst_8_0_0::kDateUnitAutomatic;
    bool fExtractYear = false;
    bool fExtractMonth = false;
    bool fExtractDay = false;
    bool fComputeTimeDuration = true;
    // Must come from the same clock reading as the reference date. Two readings around midnight
    // could pair the old day with a time near 0 and put the reference almost 24 hours off.
    ADPTime fReferenceTime;
    ADPConst_8_0_0::TimeDurationUnit fTimeDurationUnit = ADPConst_8_0_0::kTimeUnitAutomatic;
    bool fExtractHour = false;
    bool fExtractMinute = false;
    bool fExtractSecond = false;
    bool fExcludeTooManyMissing = true;
    double fMaxPercentMissing = 0.5;
    bool fScreeningCatFeature = false;
    double fScreeningThresholdForCat = 0.95;
    bool fScreeningNominalFeature = true;
    unsigned long fScreeningThresholdForNominal = 100;
    bool fCheckMeasureLevelForFeature = true;
    bool fCheckMeasureLevelForTarget = true;
    unsigned long fRecastContThreshold = 5;
    unsigned long fRecastCatThreshold = 10;
    bool fDetectOutlierForFeature = true;
    bool fDetectOutlierForTarget = false;
    ADPConst_8_0_0::HandleOutlierMethod fHandleOutlierMethod = ADPConst_8_0_0::kTrimToCutoffValues;
    double fOutlierSDCutoff = 3.0;
    bool fReplaceMissingTarget = false;
    bool fReplaceMissingNominalTarget = false;
    bool fReplaceMissingOrdinalTarget = false;
    bool fReplaceMissingScaleTarget = false;
    bool fReplaceMissingNominalFeature = true;
    bool fReplaceMissingOrdinalFeature = true;
    bool fReplaceMissingScaleFeature = true;
    bool fReorderCatsOfNominalTarget = false;
    bool fRescaleContTarget = false;
    double fRescaleContTargetMean = 0.0;
    double fRescaleContTargetSD = 1.0;
    // The default bounds and the step of 0.5 are exact in binary floating point, so repeated
    // adding lands on 3.0 itself. A step such as 0.1 is not exact, and a loop over it may just
    // miss or pass the upper bound.
    double fLambdaLowerBound = -3.0;
    double fLambdaUpperBound = 3.0;
    double fLambdaIncreasement = 0.5;
    bool fRescaling = true;
    ADPConst_8_0_0::RescalingMethod fRescalingMethod = ADPConst_8_0_0::kZScore;
    double fRescalingZscoreMean = 0.0;
    double fRescalingZscoreSD = 1.0;
    double fRescalingMinMaxMin = 0.0;
    double fRescalingMinMaxMax = 100.0;
    bool fSupervisedBinning = true;
    double fSupervisedBinningPvalue = 0.05;
    bool fFeatureSelection = true;
    double fFeatureSelectionPvalue = 0.05;
    bool fFeatureConstruction = true;
    bool fReorderNominalCats = true;
    bool fSupervisedMerge = true;
    double fSupervisedMergePvalue = 0.05;
    bool fUnsupervisedMerge = true;
    bool fUnsupervisedMergeOrdinal = true;
    bool fUnsupervisedMergeNominal = true;
    double fUnsupervisedMergeMin = 0.1;
    std::string fSuffixTrimString = "_TrimString";
    // Differs from the default year extension "_year" only in case. Since std::string comparison
    // is case-sensitive the two do not conflict, but a host that picks "_Year" as its extension
    // makes the reader rename this suffix.
    std::string fSuffixYear = "_Year";
    std::string fSuffixMonth = "_Month";
    std::string fSuffixDay = "_Day";
    std::string fSuffixDurationYears = "_DurationYears";
    std::string fSuffixDurationMonths = "_DurationMonths";
    std::string fSuffixDurationDays = "_DurationDays";
    std::string fSuffixHour = "_Hour";
    std::string fSuffixMinute = "_Minute";
    std::string fSuffixSecond = "_Second";
    std::string fSuffixDurationHours = "_DurationHours";
    std::string fSuffixDurationMinutes = "_DurationMinutes";
    std::string fSuffixDurationSeconds = "_DurationSeconds";
    std::string fSuffixRecastCont = "_RecastCont";
    std::string fSuffixRecastOrdinal = "_RecastOrdinal";
    std::string fSuffixOutlier = "_Outlier";
    std::string fSuffixReplaceMissingCont = "_ReplaceMissingCont";
    std::string fSuffixReplaceMissingNominal = "_ReplaceMissingNominal";
    std::string fSuffixReplaceMissingOrdinal = "_ReplaceMissingOrdinal";
    std::string fSuffixRescaleScaleFeature = "_RescaleScaleFeature";
    std::string fSuffixAdjustScaleCont = "_AdjustScaleCont";
    std::string fSuffixRearrangeNominal = "_RearrangeNominal";
    std::string fSuffixMergeNoTarget = "_MergeNoTarget";
    std::string fSuffixMergeOrdinalHasTarget = "_MergeOrdinalHasTarget";
    std::string fSuffixMergeNominalHasTarget = "_MergeNominalHasTarget";
    std::string fSuffixDeriveNewFeatureCont = "_DeriveNewFeatureCont";
    std::string fSuffixCreateOrdinalFeatureCont = "_CreateOrdinalFeatureCont";
    ADPConst_8_0_0::NoUsedFieldSetting fWayToNoUsedVar = ADPConst_8_0_0::kFilterOut;
    // Target and inputs start with the same text. The list of name extensions then holds it twice,
    // which does no harm to a test for membership.
    std::string fTargetNameExtension = "_transformed";
    std::string fFeatureNameExtension = "_transformed";
    std::string fRootNameForConstructedFea = "feature";
    std::string fYearExtension = "_year";
    std::string fMonthExtension = "_month";
    std::string fDayExtension = "_day";
    std::string fDurationYearsExtension = "_years";
    std::string fDurationMonthsExtension = "_months";
    std::string fDurationDaysExtension = "_days";
    std::string fHourExtension = "_hour";
    std::string fMinuteExtension = "_minute";
    std::string fSecondExtension = "_second";
    std::string fDurationHoursExtension = "_hours";
    std::string fDurationMinutesExtension = "_minutes";
    std::string fDurationSecondsExtension = "_seconds";
    // The defaulted copy constructor copies this address and not the listener behind it, which is
    // why the class can leave its destructor defaulted.
    AkCommon_820::ProgressListener* fpProgressListener = nullptr;
};

} // namespace AkADP_8_0_0

#endif
