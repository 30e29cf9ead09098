#ifndef PREPFIT_ADPTRANSFORMRULES_H
#define PREPFIT_ADPTRANSFORMRULES_H

// The leaf rules, one class per kind of derived field. The factory picks the class by the
// operation that derives the field:
//   step 1 trimming, step 2 date and time, step 5 recast, step 6 outliers, step 7 missing values
//   (any action); (8, 33) and (9, 37) reordering; (8, 34) Box-Cox target; (9, 35) unsupervised
//   merging; (9, 38) supervised merging; (10, 39) and (10, 40) rescaling; (10, 41) binning;
//   (10, 43) constructed features.
// Every rule keeps its result in a member and returns a pointer to it, so computing a value
// allocates nothing (a text value reuses the result's storage).

#include "prepfit/transformation/ADPTransformRule.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ADPTransformation_8_0_0 {

/// Trailing spaces and tabs removed from a text. Always carries the operation (1, 1).
class ADPTrimEndFunctionRule final : public ADPFunctionTransformRule {
public:
    ADPTrimEndFunctionRule();
    const AkCommon_820::RawData* TransformData(const AkCommon_820::RawRecord& record) override;
    /// At least one value lost characters; once true it stays true over all passes.
    bool GetHasTrailingInCases() const { return fHasTrailingInCases; }

private:
    bool fHasTrailingInCases = false;
};

/// Calendar and clock elements and durations of a date or time value.
class ADPDateTimeFunctionRule final : public ADPFunctionTransformRule {
public:
    explicit ADPDateTimeFunctionRule(const ADPOperation_8_0_0::ADPOperationInfo& operation)
        : ADPFunctionTransformRule(operation) {}
    const AkCommon_820::RawData* TransformData(const AkCommon_820::RawRecord& record) override;
    /// The result for a day count since 1970-01-01 by the rule's action.
    void HandleDate(double x);
    /// The result for a second count by the rule's action.
    void HandleTime(double x);
    double DateDurationDays(double x);
    double TimeDurationSeconds(double x);
    double GetLastReference() const { return fLastReference; }

private:
    /// The reference value p: the first numeric parameter, 0 without one.
    double Reference() const { return GetDoubleParametersCount() > 0 ? GetDoubleParameter(0) : 0.0; }
    void SetReal(double value);
    void SetInteger(int64_t value);

    double fLastReference = 0.0;
};

/// A field treated with another measure level; the values are copied unchanged.
class ADPCheckTypeFunctionRule final : public ADPFunctionTransformRule {
public:
    using ADPFunctionTransformRule::ADPFunctionTransformRule;
    const AkCommon_820::RawData* TransformData(const AkCommon_820::RawRecord& record) override;
};

/// Outliers pulled back to the band around the robust mean, or made missing. Numeric parameters:
/// 0 the analysis weight's field index, 1 the frequency weight's (negative for none), 2 the
/// robust mean, 3 the robust SD, 4 the cutoff in robust SDs.
class ADPOutlierFunctionRule final : public ADPFunctionTransformRule {
public:
    using ADPFunctionTransformRule::ADPFunctionTransformRule;
    const AkCommon_820::RawData* TransformData(const AkCommon_820::RawRecord& record) override;
    /// The frequency-weighted number of outliers over every record seen.
    int64_t GetNumberOfOutlier() const { return fNumberOfOutlier; }

private:
    int64_t fNumberOfOutlier = 0;
};

/// A missing value replaced by the parameter: a number for integer and real values, a text for
/// text values.
class ADPMissingValueMappingRule final : public ADPValueMappingTransformRule {
public:
    using ADPValueMappingTransformRule::ADPValueMappingTransformRule;
    const AkCommon_820::RawData* TransformData(const AkCommon_820::RawRecord& record) override;
};

/// The continuous target moved by the Box-Cox transformation to the requested mean and SD.
/// Always carries the operation (8, 34).
class ADPBoxCoxFunctionRule final : public ADPFunctionTransformRule {
public:
    ADPBoxCoxFunctionRule();
    const AkCommon_820::RawData* TransformData(const AkCommon_820::RawRecord& record) override;
    double GetLambda() const { return fLambda; }
    void SetLambda(double v) { fLambda = v; }
    double GetC() const { return fC; }
    void SetC(double v) { fC = v; }
    double GetSD() const { return fSD; }
    void SetSD(double v) { fSD = v; }
    double GetMean() const { return fMean; }
    void SetMean(double v) { fMean = v; }
    double GetSDUser() const { return fSDUser; }
    void SetSDUser(double v) { fSDUser = v; }
    double GetMeanUser() const { return fMeanUser; }
    void SetMeanUser(double v) { fMeanUser = v; }

private:
    double fLambda = 0.0;
    double fC = 0.0;
    double fSD = 1.0;
    double fMean = 0.0;
    double fSDUser = 0.0;
    double fMeanUser = 0.0;
};

/// A continuous feature rescaled to a requested mean and SD (10, 39) or range (10, 40). A source
/// without spread (SD or range 0) gives the requested mean or minimum.
class ADPRescaleContFeatureFunctionRule final : public ADPFunctionTransformRule {
public:
    using ADPFunctionTransformRule::ADPFunctionTransformRule;
    const AkCommon_820::RawData* TransformData(const AkCommon_820::RawRecord& record) override;
    double GetUserMean() const { return fUserMean; }
    void SetUserMean(double v) { fUserMean = v; }
    double GetUserSD() const { return fUserSD; }
    void SetUserSD(double v) { fUserSD = v; }
    double GetSD() const { return fSD; }
    void SetSD(double v) { fSD = v; }
    double GetMean() const { return fMean; }
    void SetMean(double v) { fMean = v; }
    double GetUserMin() const { return fUserMin; }
    void SetUserMin(double v) { fUserMin = v; }
    double GetUserMax() const { return fUserMax; }
    void SetUserMax(double v) { fUserMax = v; }
    double GetMin() const { return fMin; }
    void SetMin(double v) { fMin = v; }
    double GetMax() const { return fMax; }
    void SetMax(double v) { fMax = v; }

private:
    double fUserMean = 0.0;
    double fUserSD = 1.0;
    double fSD = 1.0;
    double fMean = 0.0;
    double fUserMin = 0.0;
    double fUserMax = 100.0;
    double fMin = 0.0;
    double fMax = 100.0;
};

/// The weighted sum of member fields; one reference and one weight per member, in order.
class ADPConstructTransformRule final : public ADPTransformRule {
public:
    using ADPTransformRule::ADPTransformRule;
    TransformType GetTransformType() const override { return ConstructFeature; }
    const AkCommon_820::RawData* TransformData(const AkCommon_820::RawRecord& record) override;
};

/// A nominal field whose categories are listed from the least to the most frequent. The values
/// pass through unchanged; only the document recodes them to positions in the new order.
class ADPReorderFunctionRule final : public ADPFunctionTransformRule {
public:
    using ADPFunctionTransformRule::ADPFunctionTransformRule;
    const AkCommon_820::RawData* TransformData(const AkCommon_820::RawRecord& record) override;
    void SetOrderedValues(const std::vector<std::string>& values) { fvOrderedStrings = values; }
    void SetOrderedValues(const std::vector<double>& values) { fvOrderedDoubles = values; }
    const std::vector<std::string>& GetOrderedStringValues() const { return fvOrderedStrings; }
    const std::vector<double>& GetOrderedDoubleValues() const { return fvOrderedDoubles; }
    void SetValueLabels(const std::vector<std::string>& labels) { fvLabels = labels; }
    const std::vector<std::string>& GetValueLabels() const { return fvLabels; }

private:
    std::vector<std::string> fvOrderedStrings;
    std::vector<double> fvOrderedDoubles;
    std::vector<std::string> fvLabels;
};

/// Sparse categories pooled into groups without a target: each category maps to its group
/// number ("0", "1", ... for texts). A value the table does not hold gives a missing result.
class ADPUnsupervisedMergeMappingRule final : public ADPValueMappingTransformRule {
public:
    using ADPValueMappingTransformRule::ADPValueMappingTransformRule;
    const AkCommon_820::RawData* TransformData(const AkCommon_820::RawRecord& record) override;
    void SetValueMappingTable(const std::map<double, double>& table) { fNumericTable = table; }
    void SetValueMappingTable(const std::map<std::string, std::string>& table) { fStringTable = table; }
    const std::map<double, double>& GetNumericValueMappingTable() const { return fNumericTable; }
    const std::map<std::string, std::string>& GetStringValueMappingTable() const { return fStringTable; }
    /// The source's order when the source is itself a reordered field.
    void SetOrderedValue(const std::vector<std::string>& values) { fvOrderedStrings = values; }
    void SetOrderedValue(const std::vector<double>& values) { fvOrderedDoubles = values; }
    const std::vector<std::string>& GetStrOrderedValue() const { return fvOrderedStrings; }
    const std::vector<double>& GetNumericOrderedValue() const { return fvOrderedDoubles; }

private:
    std::map<double, double> fNumericTable;
    std::map<std::string, std::string> fStringTable;
    std::vector<std::string> fvOrderedStrings;
    std::vector<double> fvOrderedDoubles;
};

/// Categories merged by their association with the target: each source category maps to its
/// new category (texts "0", "1", ...). A value the maps do not hold gives a missing result.
class ADPSupervisedMergeMappingRule final : public ADPValueMappingTransformRule {
public:
    using ADPValueMappingTransformRule::ADPValueMappingTransformRule;
    const AkCommon_820::RawData* TransformData(const AkCommon_820::RawRecord& record) override;
    void SetMapInfos(const std::map<double, double>& map) { fNumericMap = map; }
    void SetMapInfos(const std::map<std::string, std::string>& map) { fStringMap = map; }
    const std::map<double, double>& GetNumericMapInfos() const { return fNumericMap; }
    const std::map<std::string, std::string>& GetStrMapInfos() const { return fStringMap; }
    /// The source's order when the source is itself a reordered field.
    void SetOrderedValue(const std::vector<double>& values) { fvOrderedDoubles = values; }
    void SetOrderedValue(const std::vector<std::string>& values) { fvOrderedStrings = values; }
    const std::vector<double>& GetNumericOrderedValue() const { return fvOrderedDoubles; }
    const std::vector<std::string>& GetStrOrderedValue() const { return fvOrderedStrings; }

private:
    std::map<double, double> fNumericMap;
    std::map<std::string, std::string> fStringMap;
    std::vector<double> fvOrderedDoubles;
    std::vector<std::string> fvOrderedStrings;
};

/// A continuous feature binned against the target: the bin number of a value, the first k with
/// x <= cut[k], or the number of cut points above them all.
class ADPSupervisedBinningDiscretizationRule final : public ADPDiscretizationTransformRule {
public:
    using ADPDiscretizationTransformRule::ADPDiscretizationTransformRule;
    const AkCommon_820::RawData* TransformData(const AkCommon_820::RawRecord& record) override;
    void SetCutPointOfBins(const std::vector<double>& cuts) { fvCuts = cuts; }
    const std::vector<double>& GetCutPointOfBins() const { return fvCuts; }
    void SetMin(double v) { fMin = v; }
    double GetMin() const { return fMin; }
    void SetMax(double v) { fMax = v; }
    double GetMax() const { return fMax; }

private:
    std::vector<double> fvCuts;
    double fMin = 0.0;
    double fMax = 0.0;
};

} // namespace ADPTransformation_8_0_0

#endif
