/*
 * Turns the host's settings tree into a typed settings record, checking values on the way.
 * ParseAkSetting refuses a tree with an unknown key, then runs one step per group of settings; an
 * absent key leaves the record's value alone, except for a name extension that is needed. The
 * steps share fStatus, and the helpers that can fail do nothing once it holds an error, so the
 * first error is the one returned. Order matters, since the steps for name extensions ask which
 * operations earlier steps switched on. At the end, suffixes that equal a configured name are
 * renamed.
 */
#include "prepfit/settings/ADPSettingParser.h"

#include "prepfit/component/ADPStatus.h"
#include "prepfit/settings/ADPSettingXMLTags.h"

#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace AkADP_8_0_0 {

using AkCommon_820::AkStatus;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using namespace ADPSettingXMLTags_8_0_0;
namespace Const = ADPConst_8_0_0;

namespace {

// Percentages from the host are stored as fractions.
constexpr double kPercent = 100.0;
// ReadFixedUnit's answer when the unit stays as it is.
constexpr int kUnitUnchanged = -1;

// The keys of the vocabulary: those the reading sequence asks for, then those a host may write
// that it never asks for. Any other key (a misspelt "homogeneousSubsetsPValue", which left the
// binning at its default level and no recommended input) would leave its default standing.
const std::string* const kKnownKeys[] = {
    &XML_VAL_TRIMBLANKS, &XML_VAL_EXCLUDEFEATUREIFMANYUNIQUECATEGORIES, &XML_VAL_MAXNUMOFUNIQUECATEGORIES,
    &XML_VAL_EXTRACTYEARFROMDATE, &XML_VAL_EXTRACTMONTHFROMDATE, &XML_VAL_EXTRACTDAYFROMDATE,
    &XML_VAL_EXTRACTHOURFROMTIME, &XML_VAL_EXTRACTMINUTEFROMTIME, &XML_VAL_EXTRACTSECONDFROMTIME,
    &XML_VAL_COMPUTEDATEDURATION, &XML_VAL_REFERENCEDATETYPE, &XML_VAL_TODAYSDATE,
    &XML_VAL_REFERENCEDATEFORDURATIONS, &XML_VAL_COMPUTETIMEDURATION, &XML_VAL_REFERENCETIMETYPE,
    &XML_VAL_CURRENTTIME, &XML_VAL_REFERENCETIMEFORDURATIONS, &XML_VAL_AUTOCHOOSEDATEFIELDUNIT,
    &XML_VAL_DATEUNIT, &XML_VAL_AUTOCHOOSETIMEFIELDUNIT, &XML_VAL_TIMEUNIT,
    &XML_VAL_EXCLUDEFEATUREIFHASHIGHPERCENTAGEOFMISSINGVALUE, &XML_VAL_MAXPERCENTAGEOFMISSINGVALUE,
    &XML_VAL_EXCLUDECONSTANTCATFEATURE, &XML_VAL_CATFEATURESCREENTHRESHOLD, &XML_VAL_CHECKSETTARGETMEASURELEVEL,
    &XML_VAL_CHECKSETFEATUREMEASURELEVEL, &XML_VAL_SCALETOORDINALVALUESNUMTHRESHOLD,
    &XML_VAL_ORDINALTOSCALECATEGORIESNUMTHRESHOLD, &XML_VAL_DETECTTARGETOUTLIERS,
    &XML_VAL_DETECTFEATUREOUTLIERS, &XML_VAL_OUTLIERSOPERATION, &XML_VAL_OUTLIERIDENTCUTOFF,
    &XML_VAL_REPLACESCALETARGETMISSINGVALUE, &XML_VAL_REPLACEORDINALTARGETMISSINGVALUE,
    &XML_VAL_REPLACENOMINALTARGETMISSINGVALUE, &XML_VAL_REPLACENOMINALFEAMISSINGVALUE,
    &XML_VAL_REPLACEORDINALFEAMISSINGVALUE, &XML_VAL_REPLACESCALEFEATUREMISSINGVALUE,
    &XML_VAL_REORDERNOMINALTARGETCATEGORIES, &XML_VAL_RESCALESCALETARGETUSINGBOXCOX, &XML_VAL_TARGETMEAN,
    &XML_VAL_TARGETSD, &XML_VAL_RESCALINGMETHOD, &XML_VAL_ZSCORE_SD, &XML_VAL_ZSCOREMEAN, &XML_VAL_MINMAX_MAX,
    &XML_VAL_MINMAX_MIN, &XML_VAL_SUPERVISEDBINNING, &XML_VAL_HOMOGENEOUSSUBSETSPVALUE,
    &XML_VAL_FEATURESELECTION, &XML_VAL_FEATURESELECTIONPVALUE, &XML_VAL_FEATURECONSTRUCTION,
    &XML_VAL_REORDERNOMINALCATSPRIORTOMERGING, &XML_VAL_SUPERVISEDMERGING, &XML_VAL_SUPERVISEDMERGINGPVALUE,
    &XML_VAL_UNSUPERVISEDMERGEORDINAL, &XML_VAL_UNSUPERVISEDMERGENOMINAL,
    &XML_VAL_UNSUPERVISEDMERGINGMINPERCENTAGEOFCASES, &XML_VAL_SUFFIX_YEAR, &XML_VAL_SUFFIX_MONTH,
    &XML_VAL_SUFFIX_DAY, &XML_VAL_SUFFIX_HOUR, &XML_VAL_SUFFIX_MINUTE, &XML_VAL_SUFFIX_SECOND,
    &XML_VAL_SUFFIX_ELAPSEDYEARS, &XML_VAL_SUFFIX_ELAPSEDMONTHS, &XML_VAL_SUFFIX_ELAPSEDDAYS,
    &XML_VAL_SUFFIX_ELAPSEDHOURS, &XML_VAL_SUFFIX_ELAPSEDMINUTES, &XML_VAL_SUFFIX_ELAPSEDSECONDS,
    &XML_VAL_ANALYSISWEIGHT, &XML_VAL_TARGETNAMEEXTENSION, &XML_VAL_FEATURENAMEEXTENSION,
    &XML_VAL_ROOTNAMEFORCONSTRUCTEDFEATURE,
    // written by hosts, never asked for
    &XML_VAL_EXCLUDENOUSEDFIELD, &XML_VAL_EXCLUDECONSTANTSCALEFEATURE, &XML_VAL_UNSUPERVISEDMERGING,
    &XML_VAL_FORCEDVARIABLE, &XML_VAL_FREQUENCYWEIGHT, &XML_VAL_OUTPUTPMMLFILE, &XML_VAL_OUTPUTNAME,
    &XML_VAL_OUTPUTMODE, &XML_VAL_AUTOOUTPUTNAME, &XML_VAL_OUTPUTFILEPATH};

// True, with the key, when a key of the tree is none of the vocabulary's keys (the first one).
bool FindUnknownKey(const AkSettings& tree, std::string& unknown) {
    // A key added to the vocabulary must also go into kKnownKeys, or ParseAkSetting refuses a tree
    // that holds it.
    return tree.FindNameOutside(kKnownKeys, std::size(kKnownKeys), unknown);
}

// The reference (days or seconds) under the key the type key chooses: the named key when the
// type text is its name, the explicit key for any other text or none. False when the chosen key
// is absent or holds the missing value.
bool ReadReference(const AkSettings& tree, const std::string& typeKey, const std::string& namedKey,
                   const std::string& explicitKey, double& value) {
    std::string type;
    tree.GetSettingValByName(typeKey, type);
    const std::string& key = type == namedKey ? namedKey : explicitKey;
    // The value is looked at only after a successful read, so the caller's variable counts only
    // when this returns true.
    return tree.GetSettingValByName(key, value) && !AkCommon_820::AkMV::IsMissing(value);
}

// A fixed duration unit: when the choice key holds a text other than "automatic" and the unit
// key is present, 2 for the second unit word, 3 for the third, 1 for any other (the first unit
// and unknown words alike); kUnitUnchanged otherwise. The numbers are those of the date and
// time unit enumerations.
int ReadFixedUnit(const AkSettings& tree, const std::string& choiceKey, const std::string& unitKey,
                  const std::string& secondWord, const std::string& thirdWord) {
    std::string choice;
    std::string unit;
    if (!tree.GetSettingValByName(choiceKey, choice) || choice == XML_VAL_AUTOMATIC ||
        !tree.GetSettingValByName(unitKey, unit))
        return kUnitUnchanged;
    // The returns below use the date names for time units too. This stops the build if the two
    // enumerations ever drift apart.
    static_assert(int{Const::kDateUnitYears} == int{Const::kTimeUnitHours} &&
                      int{Const::kDateUnitMonths} == int{Const::kTimeUnitMinutes} &&
                      int{Const::kDateUnitDays} == int{Const::kTimeUnitSeconds},
                  "date and time units share their numbers");
    if (unit == secondWord)
        return Const::kDateUnitMonths;
    if (unit == thirdWord)
        return Const::kDateUnitDays;
    return Const::kDateUnitYears;
}

} // namespace

// The address of the warnings object is kept, so that object must outlive the parser.
ADPSettingParser::ADPSettingParser(AkSettings& tree, AkVarList& fields, ADPWarning& warnings)
    : fTree(tree), fFields(fields), fpWarnings(&warnings) {}

// Returns the first error, or else the status left by ParseNameExtParam. A tree that lacks a
// needed target extension can therefore end in a warning with the record filled.
AkStatus ADPSettingParser::ParseAkSetting() {
    // Warnings, messages and status start afresh, so the results of an earlier parse do not mix
    // with this one.
    fpWarnings->ClearWarning();
    fMessages = AkCommon_820::AkWarnings();
    fStatus = AkStatus();
    std::string unknown;
    // Runs ahead of the steps, so a refused tree has changed nothing in the record.
    if (FindUnknownKey(fTree, unknown)) {
        fStatus = ADPStatus::Error(ADPStatus::kUnknownSetting);
        // Attaches the offending key to the message, since the status code alone does not say
        // which one it was.
        fMessages.AddParameter(fStatus, unknown);
        return fStatus;
    }
    using Step = AkStatus (ADPSettingParser::*)(AkSettings&, ADPSettings&);
    // ParseVarExtensionParam has to come after ParseDateTimeHandleParam, because it reads the
    // extraction and duration flags set there. A new step must take the same two arguments and
    // return fStatus, or it would wipe out what its helpers reported.
    static constexpr Step kStepsBeforeWeights[] = {
        &ADPSettingParser::ParseTextVarParam,         &ADPSettingParser::ParseDateTimeHandleParam,
        &ADPSettingParser::ParseFeaScreenParam,       &ADPSettingParser::ParseMeasureLevelParam,
        &ADPSettingParser::ParseOutlierDetecParam,    &ADPSettingParser::ParseMissValueHandleParam,
        &ADPSettingParser::ParseTargetVarHandleParam, &ADPSettingParser::ParseFeatureOperationParam,
        &ADPSettingParser::ParseVarExtensionParam};
    // The result of a step is tested at the top of the next turn, and the test after the loop
    // covers the last step.
    for (Step step : kStepsBeforeWeights) {
        if (fStatus.IsError())
            return fStatus;
        fStatus = (this->*step)(fTree, fRecord);
    }
    if (fStatus.IsError())
        return fStatus;
    // This step returns a status of its own, which replaces fStatus. A warning about a default
    // date or time suffix then lives on in fpWarnings only.
    fStatus = ParseVariablesParam(fTree, fFields, fRecord);
    if (fStatus.IsError())
        return fStatus;
    // Comes after the target and feature steps, whose flags decide whether a missing extension
    // needs its default.
    fStatus = ParseNameExtParam(fTree, fRecord);
    if (fStatus.IsError())
        return fStatus;
    // Has to be last: it compares the final names, whether they came from the tree or from
    // defaults.
    DealWithConflictExtName();
    return fStatus;
}

// Returns true only when the tree itself switches the flag on. With the key absent, the setter is
// not called and the answer is false even if the record's default is on, so settings that hang on
// the flag are then not read either.
bool ADPSettingParser::ParseFlag(AkSettings& tree, const std::string& key, void (ADPSettings::*setter)(bool),
                                 ADPSettings& record) {
    bool value = false;
    if (!tree.GetSettingValByName(key, value))
        return false;
    (record.*setter)(value);
    return value;
}

// Stores the number and returns true, or returns false in three cases: an earlier error, an absent
// key, or a value that is not above 0. Only the last sets fStatus, so callers must look there to
// tell an error from an absent key.
bool ADPSettingParser::ParsePositive(AkSettings& tree, const std::string& key, RealSetter setter,
                                     ADPSettings& record) {
    double value = 0.0;
    // The status test comes first so that a second bad value cannot replace the error already
    // found.
    if (fStatus.IsError() || !tree.GetSettingValByName(key, value))
        return false;
    // Written so that NaN fails as well.
    if (!(value > 0.0)) {
        fStatus = ADPStatus::Error(ADPStatus::kNotPositive);
        return false;
    }
    (record.*setter)(value);
    return true;
}

// Reports only through fStatus. An absent key is no error and leaves the record's level in place.
void ADPSettingParser::ParsePValue(AkSettings& tree, const std::string& key, RealSetter setter, ADPSettings& record) {
    double value = 0.0;
    if (fStatus.IsError() || !tree.GetSettingValByName(key, value))
        return;
    // A level of 0.05 or 1 is stored; 0 and 1.2 are refused and leave the record unchanged.
    if (!IsPValueValid(value)) {
        fStatus = ADPStatus::Error(ADPStatus::kInvalidPValue);
        return;
    }
    (record.*setter)(value);
}

AkStatus ADPSettingParser::ParseTextVarParam(AkSettings& tree, ADPSettings& record) {
    ParseFlag(tree, XML_VAL_TRIMBLANKS, &ADPSettings::SetTrimBlank, record);
    // The category limit below is read only if the tree switches this screen on; otherwise a limit
    // in the tree is ignored.
    if (!ParseFlag(tree, XML_VAL_EXCLUDEFEATUREIFMANYUNIQUECATEGORIES, &ADPSettings::SetScreeningNominalFeature, record))
        return fStatus;
    int limit = 0;
    if (tree.GetSettingValByName(XML_VAL_MAXNUMOFUNIQUECATEGORIES, limit)) {
        // Not checked: the value is widened with its sign, so a negative limit becomes a count
        // near 2^64 that no field reaches (the screen keeps every nominal field) and 0 screens
        // out every nominal field with a category.
        record.SetScreeningThresholdForNominal(static_cast<unsigned long>(static_cast<long long>(limit)));
    }
    return fStatus;
}

// Extraction flags stand alone, whereas a reference date or time is read only when the tree turns
// the matching duration on.
AkStatus ADPSettingParser::ParseDateTimeHandleParam(AkSettings& tree, ADPSettings& record) {
    ParseFlag(tree, XML_VAL_EXTRACTYEARFROMDATE, &ADPSettings::SetExtractYear, record);
    ParseFlag(tree, XML_VAL_EXTRACTMONTHFROMDATE, &ADPSettings::SetExtractMonth, record);
    ParseFlag(tree, XML_VAL_EXTRACTDAYFROMDATE, &ADPSettings::SetExtractDay, record);
    ParseFlag(tree, XML_VAL_EXTRACTHOURFROMTIME, &ADPSettings::SetExtractHour, record);
    ParseFlag(tree, XML_VAL_EXTRACTMINUTEFROMTIME, &ADPSettings::SetExtractMinute, record);
    ParseFlag(tree, XML_VAL_EXTRACTSECONDFROMTIME, &ADPSettings::SetExtractSecond, record);

    // Shared by both reads below; this is sound because it is used only right after ReadReference
    // has filled it.
    double reference = 0.0;
    // The order of the two conditions matters: ParseFlag must run first, as it stores the flag as
    // well as testing it. If the reference is absent or missing, the flag stays on and the record
    // keeps its present reference date.
    if (ParseFlag(tree, XML_VAL_COMPUTEDATEDURATION, &ADPSettings::SetComputeDateDuration, record) &&
        ReadReference(tree, XML_VAL_REFERENCEDATETYPE, XML_VAL_TODAYSDATE, XML_VAL_REFERENCEDATEFORDURATIONS, reference))
        record.SetComputeDurationReferenceDate(ADPDate::FromDayCount(reference));
    // Same pattern as for dates, but the number counts seconds instead of days.
    if (ParseFlag(tree, XML_VAL_COMPUTETIMEDURATION, &ADPSettings::SetComputeTimeDuration, record) &&
        ReadReference(tree, XML_VAL_REFERENCETIMETYPE, XML_VAL_CURRENTTIME, XML_VAL_REFERENCETIMEFORDURATIONS, reference))
        record.SetComputeDurationReferenceTime(ADPTime::FromSecondCount(reference));

    // The unit is read whether or not durations are on, so it can be stored without taking effect
    // on the flags above.
    const int dateUnit = ReadFixedUnit(tree, XML_VAL_AUTOCHOOSEDATEFIELDUNIT, XML_VAL_DATEUNIT, XML_VAL_MONTH, XML_VAL_DAY);
    // The cast is valid because, apart from kUnitUnchanged, ReadFixedUnit returns only numbers of
    // the unit enumerations.
    if (dateUnit != kUnitUnchanged)
        record.SetDateDurationUnit(static_cast<Const::DateDurationUnit>(dateUnit));
    const int timeUnit =
        ReadFixedUnit(tree, XML_VAL_AUTOCHOOSETIMEFIELDUNIT, XML_VAL_TIMEUNIT, XML_VAL_MINUTE, XML_VAL_SECOND);
    if (timeUnit != kUnitUnchanged)
        record.SetTimeDurationUnit(static_cast<Const::TimeDurationUnit>(timeUnit));
    return fStatus;
}

// Both limits arrive as percentages and are stored as fractions: 50 becomes 0.5. Each is read only
// when the tree turns its screen on.
AkStatus ADPSettingParser::ParseFeaScreenParam(AkSettings& tree, ADPSettings& record) {
    double percent = 0.0;
    if (ParseFlag(tree, XML_VAL_EXCLUDEFEATUREIFHASHIGHPERCENTAGEOFMISSINGVALUE, &ADPSettings::SetExcludeTooManyMissing,
                  record) &&
        tree.GetSettingValByName(XML_VAL_MAXPERCENTAGEOFMISSINGVALUE, percent))
        record.SetMaxPercentMissing(percent / kPercent);
    // The variable is reused from above, but a value left over from the first read is never
    // stored, since a failed read skips the setter.
    if (ParseFlag(tree, XML_VAL_EXCLUDECONSTANTCATFEATURE, &ADPSettings::SetScreeningCatFeature, record) &&
        tree.GetSettingValByName(XML_VAL_CATFEATURESCREENTHRESHOLD, percent))
        record.SetScreeningThresholdForCat(percent / kPercent);
    return fStatus;
}

// The two flags are stored before the thresholds are checked, so they stay in the record even if
// this step ends in an error.
AkStatus ADPSettingParser::ParseMeasureLevelParam(AkSettings& tree, ADPSettings& record) {
    ParseFlag(tree, XML_VAL_CHECKSETTARGETMEASURELEVEL, &ADPSettings::SetCheckMeasureLevelForTarget, record);
    ParseFlag(tree, XML_VAL_CHECKSETFEATUREMEASURELEVEL, &ADPSettings::SetCheckMeasureLevelForFeature, record);
    int scaleToOrdinal = 0;
    int ordinalToScale = 0;
    // The thresholds are judged as a pair. If one is absent, the other is ignored without a check
    // and both record values stand.
    if (!tree.GetSettingValByName(XML_VAL_SCALETOORDINALVALUESNUMTHRESHOLD, scaleToOrdinal) ||
        !tree.GetSettingValByName(XML_VAL_ORDINALTOSCALECATEGORIESNUMTHRESHOLD, ordinalToScale))
        return fStatus;
    // With 5 for scale to ordinal and 10 for ordinal to scale, both are stored; 10 and 10, or 10
    // and 5, are refused. Testing for values above 0 first also keeps the casts to unsigned from
    // wrapping.
    if (scaleToOrdinal > 0 && ordinalToScale > 0 && scaleToOrdinal < ordinalToScale) {
        // The setters are named after the type a field has before the recast: scale to ordinal
        // goes to the Cont threshold, ordinal to scale to the Cat threshold. The step summary
        // reads them back the same way.
        record.SetRecastContThreshold(static_cast<unsigned long>(scaleToOrdinal));
        record.SetRecastCatThreshold(static_cast<unsigned long>(ordinalToScale));
    } else {
        fStatus = ADPStatus::Error(ADPStatus::kInvalidRecastThresholds);
    }
    return fStatus;
}

AkStatus ADPSettingParser::ParseOutlierDetecParam(AkSettings& tree, ADPSettings& record) {
    ParseFlag(tree, XML_VAL_DETECTTARGETOUTLIERS, &ADPSettings::SetDetectOutlierForTarget, record);
    ParseFlag(tree, XML_VAL_DETECTFEATUREOUTLIERS, &ADPSettings::SetDetectOutlierForFeature, record);
    std::string operation;
    // A text that matches neither word is no error; the record keeps its present method.
    if (tree.GetSettingValByName(XML_VAL_OUTLIERSOPERATION, operation)) {
        if (operation == XML_VAL_COERCETOCUTOFFVAL)
            record.SetHandleOutlierMethod(Const::kTrimToCutoffValues);
        else if (operation == XML_VAL_SETTOMISSINGVAL)
            record.SetHandleOutlierMethod(Const::kSetToMissingValues);
    }
    // Checked even when both detection flags are off, so a cutoff of 0 fails the parse in that
    // case too. The return value is not needed, because the error is in fStatus.
    ParsePositive(tree, XML_VAL_OUTLIERIDENTCUTOFF, &ADPSettings::SetOutlierSDCutoff, record);
    return fStatus;
}

// Six independent flags whose order does not matter. ParseFlag cannot set an error, so fStatus
// leaves this step as it came in.
AkStatus ADPSettingParser::ParseMissValueHandleParam(AkSettings& tree, ADPSettings& record) {
    ParseFlag(tree, XML_VAL_REPLACESCALETARGETMISSINGVALUE, &ADPSettings::SetReplaceMissingScaleTarget, record);
    ParseFlag(tree, XML_VAL_REPLACEORDINALTARGETMISSINGVALUE, &ADPSettings::SetReplaceMissingOrdinalTarget, record);
    ParseFlag(tree, XML_VAL_REPLACENOMINALTARGETMISSINGVALUE, &ADPSettings::SetReplaceMissingNominalTarget, record);
    ParseFlag(tree, XML_VAL_REPLACENOMINALFEAMISSINGVALUE, &ADPSettings::SetReplaceMissingNominalFeature, record);
    ParseFlag(tree, XML_VAL_REPLACEORDINALFEAMISSINGVALUE, &ADPSettings::SetReplaceMissingOrdinalFeature, record);
    ParseFlag(tree, XML_VAL_REPLACESCALEFEATUREMISSINGVALUE, &ADPSettings::SetReplaceMissingScaleFeature, record);
    return fStatus;
}

// The mean and SD are read whether or not the Box-Cox rescaling is switched on.
AkStatus ADPSettingParser::ParseTargetVarHandleParam(AkSettings& tree, ADPSettings& record) {
    ParseFlag(tree, XML_VAL_REORDERNOMINALTARGETCATEGORIES, &ADPSettings::SetReorderCatsOfNominalTarget, record);
    ParseFlag(tree, XML_VAL_RESCALESCALETARGETUSINGBOXCOX, &ADPSettings::SetRescaleContTarget, record);
    double mean = 0.0;
    // Stored without a range check, as a mean may be zero or negative; the SD below must be above
    // 0.
    if (tree.GetSettingValByName(XML_VAL_TARGETMEAN, mean))
        record.SetRescaleContTargetMean(mean);
    ParsePositive(tree, XML_VAL_TARGETSD, &ADPSettings::SetRescaleContTargetSD, record);
    return fStatus;
}

// The method text does two jobs: it switches rescaling on and picks which pair of numbers is read.
// Without it, rescaling and its numbers stay as they are, and the numbers in the tree are not
// looked at.
AkStatus ADPSettingParser::ParseContFeature(AkSettings& tree, ADPSettings& record) {
    std::string method;
    if (!tree.GetSettingValByName(XML_VAL_RESCALINGMETHOD, method))
        return fStatus;
    if (method == XML_VAL_ZSCORE) {
        record.SetRescaling(true);
        record.SetRescalingMethod(Const::kZScore);
        ParsePositive(tree, XML_VAL_ZSCORE_SD, &ADPSettings::SetRescalingZscoreSD, record);
        double mean = 0.0;
        // Needs its own status test, because the plain read does not look at fStatus the way
        // ParsePositive does. After a bad SD, the mean is left alone.
        if (!fStatus.IsError() && tree.GetSettingValByName(XML_VAL_ZSCOREMEAN, mean))
            record.SetRescalingZscoreMean(mean);
    } else if (method == XML_VAL_MINMAX) {
        record.SetRescaling(true);
        record.SetRescalingMethod(Const::kMinMax);
        double high = 0.0;
        double low = 0.0;
        // Both ends are needed; if one is absent, the other is dropped without an error and the
        // record keeps its range.
        if (tree.GetSettingValByName(XML_VAL_MINMAX_MAX, high) && tree.GetSettingValByName(XML_VAL_MINMAX_MIN, low)) {
            // A range of 0 to 100 is stored, while 5 to 5 is refused as having no width. NaN at
            // either end fails the comparison and is refused too.
            if (high > low) {
                record.SetRescalingMinMaxMax(high);
                record.SetRescalingMinMaxMin(low);
            } else {
                fStatus = ADPStatus::Error(ADPStatus::kInvalidMinMaxRange);
            }
        }
    } else {
        // A text that names neither method turns rescaling off, unlike an absent key, which leaves
        // it as it is.
        record.SetRescaling(false);
    }
    return fStatus;
}

// A new switch is added as a row of the table; the pointer to its level key is null when it has no
// level, and the setter beside it is then not used.
AkStatus ADPSettingParser::ParseFeatureOperationParam(AkSettings& tree, ADPSettings& record) {
    // The returned status can be ignored, since it is also in fStatus, which the loop tests before
    // its first group.
    ParseContFeature(tree, record);
    // Each switch, followed by its significance level where it has one.
    const struct {
        const std::string& key;
        void (ADPSettings::*setter)(bool);
        const std::string* pValueKey;
        RealSetter pValueSetter;
    } kGroups[] = {
        {XML_VAL_SUPERVISEDBINNING, &ADPSettings::SetSupervisedBinning, &XML_VAL_HOMOGENEOUSSUBSETSPVALUE,
         &ADPSettings::SetSupervisedBinningPvalue},
        {XML_VAL_FEATURESELECTION, &ADPSettings::SetFeatureSelection, &XML_VAL_FEATURESELECTIONPVALUE,
         &ADPSettings::SetFeatureSelectionPvalue},
        {XML_VAL_FEATURECONSTRUCTION, &ADPSettings::SetFeatureConstruction, nullptr, nullptr},
        {XML_VAL_REORDERNOMINALCATSPRIORTOMERGING, &ADPSettings::ReorderNominalCats, nullptr, nullptr},
        {XML_VAL_SUPERVISEDMERGING, &ADPSettings::SetSupervisedMerge, &XML_VAL_SUPERVISEDMERGINGPVALUE,
         &ADPSettings::SetSupervisedMergePvalue},
        {XML_VAL_UNSUPERVISEDMERGEORDINAL, &ADPSettings::SetUnsupervisedMergeOrdinal, nullptr, nullptr},
        {XML_VAL_UNSUPERVISEDMERGENOMINAL, &ADPSettings::SetUnsupervisedMergeNominal, nullptr, nullptr}};
    // Table order decides which error is reported when several levels are bad: binning comes
    // before selection, and selection before merging.
    for (const auto& group : kGroups) {
        if (fStatus.IsError())
            return fStatus;
        ParseFlag(tree, group.key, group.setter, record);
        // A significance level is checked whether or not its operation is on.
        if (group.pValueKey != nullptr)
            ParsePValue(tree, *group.pValueKey, group.pValueSetter, record);
    }
    double percent = 0.0;
    // Stored as a fraction, so 5 percent becomes 0.05.
    if (!fStatus.IsError() && tree.GetSettingValByName(XML_VAL_UNSUPERVISEDMERGINGMINPERCENTAGEOFCASES, percent))
        record.SetUnsupervisedMergeMin(percent / kPercent);
    return fStatus;
}

// A text from the tree is checked and stored even when its operation is off. Without one, the
// default is used only if the extension is needed, and that choice is reported as a warning. An
// extension neither given nor needed stays as it is in the record.
void ADPSettingParser::ParseNameExtension(AkSettings& tree, const std::string& key, TextSetter setter,
                                          const std::string& defaultText, bool needed, ADPSettings& record) {
    if (fStatus.IsError())
        return;
    std::string text;
    // The result is not tested: an absent key and an empty text are treated alike below.
    tree.GetSettingValByName(key, text);
    if (!text.empty()) {
        // A given text with a space is an error, not a reason to fall back on the default.
        if (HasBlank(text))
            fStatus = ADPStatus::Error(ADPStatus::kBlankInName);
        else
            (record.*setter)(text);
        return;
    }
    if (!needed)
        return;
    (record.*setter)(defaultText);
    // Left in fStatus as well as in the list of warnings; later extensions are still read, since
    // only errors stop them.
    fStatus = ADPStatus::Warning(ADPStatus::kDefaultNameExtension);
    fpWarnings->AddWarning(fStatus);
}

// Each call passes the flag of its own operation as the need for a name. Those flags must already
// be in the record, or a missing suffix would go without its default.
AkStatus ADPSettingParser::ParseVarExtensionParam(AkSettings& tree, ADPSettings& record) {
    ParseNameExtension(tree, XML_VAL_SUFFIX_YEAR, &ADPSettings::SetYearExtension, DEFAULT_YEAR_EXTENSION,
                       record.IsExtractYear(), record);
    ParseNameExtension(tree, XML_VAL_SUFFIX_MONTH, &ADPSettings::SetMonthExtension, DEFAULT_MONTH_EXTENSION,
                       record.IsExtractMonth(), record);
    ParseNameExtension(tree, XML_VAL_SUFFIX_DAY, &ADPSettings::SetDayExtension, DEFAULT_DAY_EXTENSION,
                       record.IsExtractDay(), record);
    ParseNameExtension(tree, XML_VAL_SUFFIX_HOUR, &ADPSettings::SetHourExtension, DEFAULT_HOUR_EXTENSION,
                       record.IsExtractHour(), record);
    ParseNameExtension(tree, XML_VAL_SUFFIX_MINUTE, &ADPSettings::SetMinuteExtension, DEFAULT_MINUTE_EXTENSION,
                       record.IsExtractMinute(), record);
    ParseNameExtension(tree, XML_VAL_SUFFIX_SECOND, &ADPSettings::SetSecondExtension, DEFAULT_SECOND_EXTENSION,
                       record.IsExtractSecond(), record);
    // One flag stands for all three units, whichever unit is set. With date durations on and no
    // suffixes in the tree, the record takes three defaults and three warnings are added.
    const bool dates = record.IsComputeDateDuration();
    ParseNameExtension(tree, XML_VAL_SUFFIX_ELAPSEDYEARS, &ADPSettings::SetDurationYearsExtension,
                       DEFAULT_ELAPSEDYEARS_EXTENSION, dates, record);
    ParseNameExtension(tree, XML_VAL_SUFFIX_ELAPSEDMONTHS, &ADPSettings::SetDurationMonthsExtension,
                       DEFAULT_ELAPSEDMONTHS_EXTENSION, dates, record);
    ParseNameExtension(tree, XML_VAL_SUFFIX_ELAPSEDDAYS, &ADPSettings::SetDurationDaysExtension,
                       DEFAULT_ELAPSEDDAYS_EXTENSION, dates, record);
    // The time units follow the same rule with their own flag, independent of the dates.
    const bool times = record.IsComputeTimeDuration();
    ParseNameExtension(tree, XML_VAL_SUFFIX_ELAPSEDHOURS, &ADPSettings::SetDurationHoursExtension,
                       DEFAULT_ELAPSEDHOURS_EXTENSION, times, record);
    ParseNameExtension(tree, XML_VAL_SUFFIX_ELAPSEDMINUTES, &ADPSettings::SetDurationMinutesExtension,
                       DEFAULT_ELAPSEDMINUTES_EXTENSION, times, record);
    ParseNameExtension(tree, XML_VAL_SUFFIX_ELAPSEDSECONDS, &ADPSettings::SetDurationSecondsExtension,
                       DEFAULT_ELAPSEDSECONDS_EXTENSION, times, record);
    return fStatus;
}

// The two weights come from different places: the frequency weight from the variable list, the
// analysis weight by name from the tree. Works with a local status, so fStatus changes only when
// the caller assigns the result.
AkStatus ADPSettingParser::ParseVariablesParam(AkSettings& tree, AkVarList& fields, ADPSettings& record) {
    AkStatus status;
    // An index of -1 means that the list has no such weight, and the record is then left alone.
    if (fields.GetWeightVarIndex() != -1)
        record.SetFrequencyWeightFeatureIndex(fields.GetWeightVarIndex());
    std::string name;
    tree.GetSettingValByName(XML_VAL_ANALYSISWEIGHT, name);
    // Naming no analysis weight is normal and returns a plain status.
    if (name.empty())
        return status;
    int index = -1;
    status = GetWeightVarIndx(name, fields, index);
    // Stored only on success, so the index of -1 above does not reach the record.
    if (!status.IsError())
        record.SetAnalysisWeightFeatureIndex(index);
    return status;
}

// The needs are worked out from fRecord, not from the record argument, so the two must be the same
// object, as they are in the call from ParseAkSetting.
AkStatus ADPSettingParser::ParseNameExtParam(AkSettings& tree, ADPSettings& record) {
    ParseNameExtension(tree, XML_VAL_TARGETNAMEEXTENSION, &ADPSettings::SetTargetNameExtension,
                       DEFAULT_TARGET_NAME_EXTENSION, NeedTransformedTarget(), record);
    ParseNameExtension(tree, XML_VAL_FEATURENAMEEXTENSION, &ADPSettings::SetFeatureNameExtension,
                       DEFAULT_FEATURE_NAME_EXTENSION, NeedTransformedFeature(), record);
    ParseNameExtension(tree, XML_VAL_ROOTNAMEFORCONSTRUCTEDFEATURE, &ADPSettings::SetRootNameForConstructedFea,
                       DEFAULT_ROOT_NAME_FORCONSTRUCTEDFEATURE, record.IsFeatureConstruction(), record);
    return fStatus;
}

// The configured names win and the suffixes give way. If a configured extension is "_bin" and a
// suffix is also "_bin", the suffix gets digits added and the extension stays. No warning is
// raised for this.
void ADPSettingParser::DealWithConflictExtName() {
    std::vector<std::string> names;
    CreateNameExtVec(names);
    std::vector<SuffixAccess> suffixes;
    CreateStrFuncPairs(suffixes);
    for (const std::string& name : names) {
        for (const SuffixAccess& access : suffixes) {
            // Read anew for each name, so a suffix renamed for an earlier name is compared in its
            // new form.
            const std::string suffix = (fRecord.*access.first)();
            if (suffix != name)
                continue;
            std::string renamed;
            // The full list goes in, not just the clashing name, so the new suffix cannot clash
            // with another configured name.
            CreateNewDefExtName(suffix, renamed, names);
            (fRecord.*access.second)(renamed);
        }
    }
}

// An unknown name and a field stored as text give the same error, because a weight has to be
// numeric. On an error, index is not touched.
AkStatus ADPSettingParser::GetWeightVarIndx(std::string& name, AkVarList& fields, int& index) {
    const int found = fields.FindVariable(name);
    if (found == -1)
        return ADPStatus::Error(ADPStatus::kInvalidAnalysisWeight);
    // Reached only with an index that FindVariable returned, so -1 is never passed on.
    const AkXML_820::IAkVariable* variable = fields.GetVarAt(found);
    if (variable->GetVariableStorage() == AkXML_820::IAkVariable::StringStorage)
        return ADPStatus::Error(ADPStatus::kInvalidAnalysisWeight);
    index = found;
    return AkStatus();
}

// One active operation is enough, as a transformed target then needs a name. Trimming blanks
// counts for the target and for the features alike.
bool ADPSettingParser::NeedTransformedTarget() const {
    const ADPSettings& r = fRecord;
    return r.IsCheckMeasureLevelForTarget() || r.IsDetectOutlierForTarget() || r.IsReorderCatsOfNominalTarget() ||
           r.IsReplaceMissingNominalTarget() || r.IsReplaceMissingOrdinalTarget() || r.IsReplaceMissingScaleTarget() ||
           r.IsReplaceMissingTarget() || r.IsRescaleContTarget() || r.IsTrimBlank();
}

// Feature construction is left out, since its features take a root name of their own in
// ParseNameExtParam, which asks for that flag separately.
bool ADPSettingParser::NeedTransformedFeature() const {
    const ADPSettings& r = fRecord;
    return r.IsCheckMeasureLevelForFeature() || r.IsDetectOutlierForFeature() || r.IsFeatureSelection() ||
           r.IsReplaceMissingNominalFeature() || r.IsReplaceMissingOrdinalFeature() ||
           r.IsReplaceMissingScaleFeature() || r.IsRescaling() || r.IsSupervisedBinning() || r.IsSupervisedMerge() ||
           r.IsTrimBlank() || r.IsUnsupervisedMeregeNominal() || r.IsUnsupervisedMeregeOrdinal();
}

// Takes the names regardless of whether their operations are on, so a suffix can be renamed
// because of an extension that is not in use. A new configurable name has to be added here to be
// kept apart from the suffixes.
void ADPSettingParser::CreateNameExtVec(std::vector<std::string>& names) const {
    const ADPSettings& r = fRecord;
    names = {r.GetYearExtension(),          r.GetMonthExtension(),          r.GetDayExtension(),
             r.GetDurationYearsExtension(), r.GetDurationMonthsExtension(), r.GetDurationDaysExtension(),
             r.GetHourExtension(),          r.GetMinuteExtension(),         r.GetSecondExtension(),
             r.GetDurationHoursExtension(), r.GetDurationMinutesExtension(), r.GetDurationSecondsExtension(),
             r.GetTargetNameExtension(),    r.GetFeatureNameExtension(),    r.GetRootNameForConstructedFea()};
}

// Getter and setter in a pair must belong to the same suffix; a mixed pair would leave the clash
// in place and overwrite another suffix. A suffix missing from this list is not checked for
// clashes.
void ADPSettingParser::CreateStrFuncPairs(std::vector<SuffixAccess>& pairs) const {
    using S = ADPSettings;
    pairs = {{&S::GetSuffixTrimString, &S::SetSuffixTrimString},
             {&S::GetSuffixYear, &S::SetSuffixYear},
             {&S::GetSuffixMonth, &S::SetSuffixMonth},
             {&S::GetSuffixDay, &S::SetSuffixDay},
             {&S::GetSuffixDurationYears, &S::SetSuffixDurationYears},
             {&S::GetSuffixDurationMonths, &S::SetSuffixDurationMonths},
             {&S::GetSuffixDurationDays, &S::SetSuffixDurationDays},
             {&S::GetSuffixHour, &S::SetSuffixHour},
             {&S::GetSuffixMinute, &S::SetSuffixMinute},
             {&S::GetSuffixSecond, &S::SetSuffixSecond},
             {&S::GetSuffixDurationHours, &S::SetSuffixDurationHours},
             {&S::GetSuffixDurationMinutes, &S::SetSuffixDurationMinutes},
             {&S::GetSuffixDurationSeconds, &S::SetSuffixDurationSeconds},
             {&S::GetSuffixRecastCont, &S::SetSuffixRecastCont},
             {&S::GetSuffixRecastOrdinal, &S::SetSuffixRecastOrdinal},
             {&S::GetSuffixOutlier, &S::SetSuffixOutlier},
             {&S::GetSuffixReplaceMissingCont, &S::SetSuffixReplaceMissingCont},
             {&S::GetSuffixReplaceMissingNominal, &S::SetSuffixReplaceMissingNominal},
             {&S::GetSuffixReplaceMissingOrdinal, &S::SetSuffixReplaceMissingOrdinal},
             {&S::GetSuffixRescaleScaleFeature, &S::SetSuffixRescaleScaleFeature},
             {&S::GetSuffixAdjustScaleCont, &S::SetSuffixAdjustScaleCont},
             {&S::GetSuffixRearrangeNominal, &S::SetSuffixRearrangeNominal},
             {&S::GetSuffixMergeNoTarget, &S::SetSuffixMergeNoTarget},
             {&S::GetSuffixMergeOrdinalHasTarget, &S::SetSuffixMergeOrdinalHasTarget},
             {&S::GetSuffixMergeNominalHasTarget, &S::SetSuffixMergeNominalHasTarget},
             {&S::GetSuffixDeriveNewFeatureCont, &S::SetSuffixDeriveNewFeatureCont},
             {&S::GetSuffixCreateOrdinalFeatureCont, &S::SetSuffixCreateOrdinalFeatureCont}};
}

// With "_x" and a first random number 41, the result is "_x41". If that is taken and the next
// number is 7, the digits grow to "417" and are added whole, giving "_x41417". The name depends on
// the state of rand(), so nothing may rely on its exact text.
void ADPSettingParser::CreateNewDefExtName(const std::string& old, std::string& result,
                                           const std::vector<std::string>& names) const {
    std::string digits = std::to_string(std::rand());
    result = old + digits;
    // Each turn makes the result longer, so it soon outgrows the finite list of names and the loop
    // ends.
    while (std::find(names.begin(), names.end(), result) != names.end()) {
        digits += std::to_string(std::rand());
        result += digits;
    }
}

// A text that matches neither word, like an absent key, leaves the record's choice as it is.
AkStatus ADPSettingParser::ParseNoUsedFieldSetting(AkSettings& tree, ADPSettings& record) {
    std::string choice;
    if (tree.GetSettingValByName(XML_VAL_EXCLUDENOUSEDFIELD, choice)) {
        if (choice == XML_VAL_FILTEROUT)
            record.SetWayToNoUsedVar(Const::kFilterOut);
        else if (choice == XML_VAL_SETDIRECTIONTONONE)
            record.SetWayToNoUsedVar(Const::kSetDirectionNone);
    }
    return fStatus;
}

// A target or a response variable is enough to pass. Without either, the supervised operations
// stay switched on in the record and only warnings are given.
AkStatus ADPSettingParser::CheckSettingsValidation(ADPSettings& record, AkVarList& fields) {
    AkStatus status;
    if (fields.GetTargetVarIndex() != -1 || fields.GetResponseVarIndex() != -1)
        return status;
    if (record.IsFeatureSelection()) {
        status = ADPStatus::Warning(ADPStatus::kNoTargetForSelection);
        fpWarnings->AddWarning(status);
    }
    // When both operations are on, both warnings go into the list, but the returned status is the
    // one for merging.
    if (record.IsSupervisedMerge()) {
        status = ADPStatus::Warning(ADPStatus::kNoTargetForMerging);
        fpWarnings->AddWarning(status);
    }
    return status;
}

// The lower bound is excluded and the upper one included; NaN fails the first comparison.
bool ADPSettingParser::IsPValueValid(double p) { return p > 0.0 && p <= 1.0; }

// Looks for the space character alone; a tab is not found.
bool ADPSettingParser::HasBlank(std::string text) { return text.find(' ') != std::string::npos; }

} // namespace AkADP_8_0_0
