/*
 * Computes derived values one record at a time. Each rule's TransformData works in the member
 * fResult and returns a pointer to it, so the next call on the same rule overwrites what the
 * caller was given. Most rules begin by copying the referenced source value and return early when
 * it is missing; the replacement rule does the reverse and acts only on missing values. The
 * constants a rule needs, such as means, cuts or mapping tables, must be set before the first
 * record is passed in.
 */
#include "prepfit/transformation/ADPTransformRules.h"

#include "prepfit/settings/ADPDateTimeConversion.h"

#include <cmath>

namespace ADPTransformation_8_0_0 {

using namespace ADPOperation_8_0_0;
using AkCommon_820::RawData;
using AkCommon_820::RawRecord;

namespace {

// Codes held in RawData::storageType. ADPTransformRule::NumberOf tests the literals 1 and 2 with
// the same meaning, so the two places must change together.
constexpr int kTypeInteger = 1;
constexpr int kTypeReal = 2;
constexpr int kTypeText = 3;
constexpr int kTypeDate = 4;
constexpr int kTypeTime = 5;

// Sets type, flag and number together, since an integer source turns real here. The old integer
// and text members are left alone, so a reader must go by storageType.
void SetRealValue(RawData& value, double x) {
    value.storageType = kTypeReal;
    value.missing = false;
    value.realValue = x;
}

} // namespace

// ---- trimming -------------------------------------------------------------------------------

ADPTrimEndFunctionRule::ADPTrimEndFunctionRule()
    : ADPFunctionTransformRule(ADPOperationInfo(kHandleStringFeature, kTrimTrailing)) {}

const RawData* ADPTrimEndFunctionRule::TransformData(const RawRecord& record) {
    CopySourceValue(record);
    if (fResult.missing) return &fResult;
    fWorkText = fResult.text;
    // Only blanks and tabs are trimmed. For "ab" followed by two blanks, last is 1 and the text is
    // cut to length 2.
    const std::string::size_type last = fWorkText.find_last_not_of(" \t");
    // A text of nothing but blanks becomes an empty string, not a missing value.
    if (last == std::string::npos) fWorkText.clear();
    else fWorkText.resize(last + 1);
    // Once set, the flag stays set for later records. The comparison needs the untrimmed text, so
    // it must run before fResult.text is overwritten.
    if (!fHasTrailingInCases && fWorkText.size() < fResult.text.size()) fHasTrailingInCases = true;
    fResult.text = fWorkText;
    fResult.storageType = kTypeText;
    fResult.missing = false;
    return &fResult;
}

// ---- date and time --------------------------------------------------------------------------

void ADPDateTimeFunctionRule::SetReal(double value) { SetRealValue(fResult, value); }

void ADPDateTimeFunctionRule::SetInteger(int64_t value) {
    fResult.storageType = kTypeInteger;
    fResult.missing = false;
    fResult.intValue = value;
}

const RawData* ADPDateTimeFunctionRule::TransformData(const RawRecord& record) {
    const int index = GetRefVarIndex(0);
    if (index < 0 || index >= record.Size()) {
        fResult.missing = true;
        return &fResult;
    }
    const RawData& source = record[index];
    if (source.missing) {
        // Type and number stay as the previous record left them.
        fResult.missing = true;
        return &fResult;
    }
    // A time is held as a count of seconds and a date as a count of days, both in realValue, which
    // is why they take separate paths.
    if (source.storageType == kTypeTime) HandleTime(source.realValue);
    else if (source.storageType == kTypeDate) HandleDate(source.realValue);
    return &fResult;
}

void ADPDateTimeFunctionRule::HandleDate(double x) {
    const double p = Reference();
    int64_t year = 0;
    int64_t month = 0;
    int64_t day = 0;
    switch (GetOperationInfo().GetAction()) {
    // Durations are fractional and signed, negative for dates before the reference. They use
    // average lengths, not calendar steps: 365.25 days a year and a twelfth of that, 30.4375, a
    // month, so 487 days give exactly 16 months. The reference used is kept in fLastReference.
    case kDateDurationsYear: SetReal((x - p) / 365.25); fLastReference = p; return;
    case kDateDurationsMonth: SetReal((x - p) / 30.4375); fLastReference = p; return;
    case kDateDurationsDay: SetReal(x - p); fLastReference = p; return;
    // The element actions split the day count into calendar parts and store one of them as an
    // integer; the reference plays no part in the result.
    case kDateElementYear: AkADP_8_0_0::CalendarOfDayCount(x, year, month, day); SetInteger(year); return;
    case kDateElementMonth: AkADP_8_0_0::CalendarOfDayCount(x, year, month, day); SetInteger(month); return;
    case kDateElementDay: AkADP_8_0_0::CalendarOfDayCount(x, year, month, day); SetInteger(day); return;
    default: return;
    }
}

void ADPDateTimeFunctionRule::HandleTime(double x) {
    const double p = Reference();
    int64_t hour = 0;
    int64_t minute = 0;
    int64_t second = 0;
    switch (GetOperationInfo().GetAction()) {
    // Works like the date durations but on seconds: 5400 seconds after the reference give 1.5
    // hours.
    case kTimeDurationsHour: SetReal((x - p) / 3600.0); fLastReference = p; return;
    case kTimeDurationsMinute: SetReal((x - p) / 60.0); fLastReference = p; return;
    case kTimeDurationsSecond: SetReal(x - p); fLastReference = p; return;
    case kTimeElementHour: AkADP_8_0_0::ClockOfSecondCount(x, hour, minute, second); SetInteger(hour); return;
    case kTimeElementMinute: AkADP_8_0_0::ClockOfSecondCount(x, hour, minute, second); SetInteger(minute); return;
    case kTimeElementSecond: AkADP_8_0_0::ClockOfSecondCount(x, hour, minute, second); SetInteger(second); return;
    default: return;
    }
}

// Gives the plain difference in days without touching fResult, but still records the reference it
// used.
double ADPDateTimeFunctionRule::DateDurationDays(double x) {
    fLastReference = Reference();
    return x - fLastReference;
}

double ADPDateTimeFunctionRule::TimeDurationSeconds(double x) {
    fLastReference = Reference();
    return x - fLastReference;
}

// ---- recast ---------------------------------------------------------------------------------

const RawData* ADPCheckTypeFunctionRule::TransformData(const RawRecord& record) {
    // The recast does not alter the value; it is passed on just as it was copied.
    CopySourceValue(record);
    return &fResult;
}

// ---- outliers -------------------------------------------------------------------------------

const RawData* ADPOutlierFunctionRule::TransformData(const RawRecord& record) {
    CopySourceValue(record);
    // Five parameters are needed: the record positions of the analysis and frequency weights, the
    // mean, and two factors whose product is the half width for weight 1. With fewer, the value
    // passes unchanged.
    if (fResult.missing || GetDoubleParametersCount() < 5) return &fResult;
    const double v = NumberOf(fResult);
    const int awIndex = static_cast<int>(GetDoubleParameter(0));
    const int fwIndex = static_cast<int>(GetDoubleParameter(1));
    int64_t fw = 1;
    double aw = 1.0;
    // An index outside the record, such as -1, means there is no such weight, and the default of 1
    // stays.
    if (fwIndex >= 0 && fwIndex < record.Size()) fw = static_cast<int64_t>(NumberOf(record[fwIndex]));
    if (awIndex >= 0 && awIndex < record.Size()) aw = NumberOf(record[awIndex]);
    const double mean = GetDoubleParameter(2);
    // A larger analysis weight narrows the interval. With mean 50, factors 10 and 3 and weight 4,
    // the half width is 30 / 2 = 15, so 80 lies above 65 and is an outlier; with weight 1 the
    // upper bound is 80 and the value is kept.
    const double halfWidth = GetDoubleParameter(4) * GetDoubleParameter(3) / std::sqrt(aw);
    const double lower = mean - halfWidth;
    const double upper = mean + halfWidth;
    double bound = 0.0;
    // The comparisons are strict, so a value exactly on a bound is not an outlier.
    if (v < lower) bound = lower;
    else if (v > upper) bound = upper;
    else return &fResult;
    if (GetOperationInfo().GetAction() == kTrimOutliersToExtreme) SetRealValue(fResult, bound);
    else fResult.missing = true;
    // Counts cases, not records: an outlier with frequency weight 3 adds 3.
    fNumberOfOutlier += fw;
    return &fResult;
}

// ---- missing values -------------------------------------------------------------------------

const RawData* ADPMissingValueMappingRule::TransformData(const RawRecord& record) {
    CopySourceValue(record);
    if (!fResult.missing) return &fResult;
    const int action = GetOperationInfo().GetAction();
    // A continuous field is replaced by its exact mean, as its statistics and its document
    // assume; only categorical values (category codes) are cut to integers.
    const bool continuous = action == kReplaceMissingScaleTarget || action == kReplaceMissingScaleFeature;
    // The storage type is still meaningful on a missing value and selects the kind of parameter to
    // use. The parameter is the one ADPMissingValueHandler adds; without it the value stays
    // missing.
    switch (fResult.storageType) {
    case kTypeInteger:
        if (GetDoubleParametersCount() == 0) return &fResult;
        if (continuous) {
            // The result changes from integer to real storage here, so a mean of 2.75 is kept in
            // full, while a category value of 2.5 would be stored as 2 below.
            SetRealValue(fResult, GetDoubleParameter(0));
        } else {
            fResult.intValue = static_cast<int64_t>(GetDoubleParameter(0));
            fResult.missing = false;
        }
        return &fResult;
    case kTypeReal:
        if (GetDoubleParametersCount() == 0) return &fResult;
        SetRealValue(fResult, GetDoubleParameter(0));
        return &fResult;
    case kTypeText:
        if (GetStringParametersCount() == 0) return &fResult;
        fResult.text = GetStringParameter(0);
        fResult.missing = false;
        return &fResult;
    default: return &fResult;
    }
}

// ---- Box-Cox target -------------------------------------------------------------------------

ADPBoxCoxFunctionRule::ADPBoxCoxFunctionRule()
    : ADPFunctionTransformRule(ADPOperationInfo(kHandleTarget, kRescaleScaleTarget)) {}

const RawData* ADPBoxCoxFunctionRule::TransformData(const RawRecord& record) {
    CopySourceValue(record);
    if (fResult.missing) return &fResult;
    const double x = fResult.storageType == kTypeReal ? fResult.realValue : static_cast<double>(fResult.intValue);
    // A power of 0 would divide by zero, so the logarithm, which is the limit of the formula,
    // takes its place. The shift fC must lie below x for the logarithm to exist.
    const double y = fLambda != 0.0 ? (std::pow(x - fC, fLambda) - 1.0) / fLambda : std::log(x - fC);
    // Standardizes y and moves it to the requested mean and SD. For x = 9, shift 0 and lambda 0.5,
    // y is (3 - 1) / 0.5 = 4; with mean 3, SD 2, requested SD 10 and requested mean 50 the result
    // is 55.
    SetRealValue(fResult, (y - fMean) * (fSDUser / fSD) + fMeanUser);
    return &fResult;
}

// ---- rescaling ------------------------------------------------------------------------------

const RawData* ADPRescaleContFeatureFunctionRule::TransformData(const RawRecord& record) {
    CopySourceValue(record);
    if (fResult.missing) return &fResult;
    const double v = NumberOf(fResult);
    switch (GetOperationInfo().GetAction()) {
    case kZscoreContFeature:
        // A source without spread sits at the requested mean.
        SetRealValue(fResult, fSD != 0.0 ? (v - fMean) * fUserSD / fSD + fUserMean : fUserMean);
        return &fResult;
    case kMinMaxContFeature:
        // Maps the source range linearly onto the requested one: 15 from 10..20 becomes 50 in
        // 0..100. Values outside the source range are not clamped, so 25 becomes 150. A constant
        // source gives the requested minimum, which avoids a division by zero.
        SetRealValue(fResult, fMax != fMin ? (fUserMax - fUserMin) * (v - fMin) / (fMax - fMin) + fUserMin : fUserMin);
        return &fResult;
    default: return &fResult;
    }
}

// ---- constructed features -------------------------------------------------------------------

const RawData* ADPConstructTransformRule::TransformData(const RawRecord& record) {
    const int count = GetDoubleParametersCount();
    // Parameter i is the coefficient of reference i, so the counts must agree. If they differ or
    // are zero, the result is a valid 0 and not a missing value.
    if (count != GetFieldRefsCount() || count == 0) {
        SetRealValue(fResult, 0.0);
        return &fResult;
    }
    double sum = 0.0;
    bool missing = false;
    for (int i = 0; i < count; ++i) {
        const RawData& member = record[GetRefVarIndex(i)];
        if (member.missing) {
            // One missing member makes the whole sum missing. The partial sum is still stored in
            // realValue, so the flag must be tested before the number is used.
            missing = true;
            break;
        }
        sum += NumberOf(member) * GetDoubleParameter(i);
    }
    fResult.storageType = kTypeReal;
    fResult.realValue = sum;
    fResult.missing = missing;
    return &fResult;
}

// ---- rules whose handlers come later: the value passes through --------------------------------

const RawData* ADPReorderFunctionRule::TransformData(const RawRecord& record) {
    CopySourceValue(record);
    return &fResult;
}

namespace {

// The mapping of a merge rule: a missing value stays missing; an integer is looked up as a real
// and stays an integer, a real is looked up as it is, a text in the text map; other types pass.
// A value the maps do not hold is not one the merge saw: it has no category, so the result is
// missing rather than an invented entry.
void MapValue(RawData& value, const std::map<double, double>& numbers, const std::map<std::string, std::string>& texts) {
    if (value.missing) return;
    switch (value.storageType) {
    case kTypeInteger:
    case kTypeReal: {
        // Integers and reals share one table keyed by real numbers: an integer 3 is looked up as
        // 3.0, and an entry of 1.0 is written back as the integer 1. The match is exact, with no
        // tolerance.
        const double key = value.storageType == kTypeInteger ? static_cast<double>(value.intValue) : value.realValue;
        const auto it = numbers.find(key);
        if (it == numbers.end()) value.missing = true;
        else if (value.storageType == kTypeInteger) value.intValue = static_cast<int64_t>(it->second);
        else value.realValue = it->second;
        return;
    }
    case kTypeText: {
        const auto it = texts.find(value.text);
        if (it == texts.end()) value.missing = true;
        else value.text = it->second;
        return;
    }
    default: return;
    }
}

} // namespace

const RawData* ADPUnsupervisedMergeMappingRule::TransformData(const RawRecord& record) {
    CopySourceValue(record);
    // This rule and the supervised one below share the lookup and differ only in the tables they
    // bring.
    MapValue(fResult, fNumericTable, fStringTable);
    return &fResult;
}

const RawData* ADPSupervisedMergeMappingRule::TransformData(const RawRecord& record) {
    CopySourceValue(record);
    MapValue(fResult, fNumericMap, fStringMap);
    return &fResult;
}

const RawData* ADPSupervisedBinningDiscretizationRule::TransformData(const RawRecord& record) {
    CopySourceValue(record);
    if (fResult.missing) return &fResult;
    const double x = NumberOf(fResult);
    // Finds the first cut that is not below x, so the cuts must ascend. Cuts 10 and 20 give three
    // bins: 10 falls in bin 0, 10.5 in bin 1 and 25 in bin 2. With no cuts everything lands in bin
    // 0, and a NaN passes every cut into the last bin.
    size_t bin = 0;
    while (bin < fvCuts.size() && !(x <= fvCuts[bin])) ++bin;
    SetRealValue(fResult, static_cast<double>(bin));
    return &fResult;
}

} // namespace ADPTransformation_8_0_0
