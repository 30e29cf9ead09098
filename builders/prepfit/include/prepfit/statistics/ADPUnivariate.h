#ifndef PREPFIT_ADPUNIVARIATE_H
#define PREPFIT_ADPUNIVARIATE_H

#include "prepfit/statistics/ADPStatistics.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ADPStatistic_8_0_0 {

/// The count of the first entry whose key equals `key`, or 0.
template <class K>
long long GetValueInMap(const K& key, const std::map<K, long long>& counts) {
    const auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}

/// The one-pass counts and moments of a numeric field: valid and missing records (sums of the
/// frequency weight, truncated), the records of each distinct value up to a limit, and, unless
/// only counts are asked for, minimum, maximum and the weighted mean, standard deviation and
/// skewness by West's update. The standard deviation divides by the record count - 1.
class ADPNumericUnivarHelper {
public:
    /// `countLimit`: distinct values beyond which counting stops when the check flag that applies
    /// (`checkTarget` for a target, `checkFeature` otherwise) is on. `countsOnly`: no moments.
    ADPNumericUnivarHelper(unsigned long countLimit, bool countsOnly, bool checkTarget, bool checkFeature);

    /// Takes one value with its frequency weight fw and analysis weight aw. A value that is not
    /// an integer, a real, a date or a time is error 210010 and is not counted.
    AkCommon_820::AkStatus HandleData(const AkCommon_820::RawData& value, double fw, double aw);
    /// Standard deviation, skewness and, when the value counts are complete, median and mode.
    AkCommon_820::AkStatus CollectStatisticInfo();

    /// Keeps no value counts at all (nor median and mode): for accumulators whose counts nobody
    /// reads.
    void SetCountValues(bool countValues) { fCountValues = countValues; }

    long long GetNumberOfMissing() const { return fNumberOfMissing; }
    void SetNumberOfMissing(long long n) { fNumberOfMissing = n; }
    long long GetNumberOfValid() const { return fNumberOfValid; }
    /// Stores n and re-derives whether the skewness is valid.
    void SetNumberOfValid(long long n);
    double GetMin() const { return fMin; }
    void SetMin(double v) { fMin = v; }
    double GetMax() const { return fMax; }
    void SetMax(double v) { fMax = v; }
    double GetMean() const { return fMean; }
    void SetMean(double v) { fMean = v; }
    double GetSD() const { return fSD; }
    /// Stores s and re-derives whether the skewness is valid.
    void SetSD(double s);
    bool IsSkewnessValid() const { return fSkewnessValid; }
    double GetSkewness() const { return fSkewness; }
    void SetSkewness(double v) { fSkewness = v; }
    double GetMedian() const { return fMedian; }
    void SetMedian(double v) { fMedian = v; }
    double GetMode() const { return fMode; }
    void SetMode(double v) { fMode = v; }
    double GetWX() const { return fW; }
    void SetWX(double v) { fW = v; }
    unsigned long GetNumberOfCats() const { return static_cast<unsigned long>(fvValueCounts.size()); }
    const std::map<double, long long>& GetNumberOfEachCat() const { return fvValueCounts; }
    long long GetNumberOfEachCat(double value) const { return GetValueInMap(value, fvValueCounts); }
    void SetNumberOfEachCat(double value, long long count) { fvValueCounts[value] = count; }
    void SetNumberOfEachCat(const std::map<double, long long>& counts) { fvValueCounts = counts; }
    /// Missing records as a fraction of all records (0 without records).
    double GetPercentOfMissing() const;
    bool GetIsTargetVariable() const { return fIsTarget; }
    void SetIsTargetVariable(bool isTarget) { fIsTarget = isTarget; }
    /// The check flag that applies: for a target the target's, else the feature's.
    bool GetIsCheckMeasureLevel() const { return fIsTarget ? fCheckTarget : fCheckFeature; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

private:
    bool CountsComplete() const {
        return !GetIsCheckMeasureLevel() || fvValueCounts.size() <= fCountLimit;
    }
    void UpdateSkewnessValid();

    long long fNumberOfMissing = 0;
    long long fNumberOfValid = 0;
    double fMin;
    double fMax;
    double fMean = 0.0;
    double fSD = 0.0;
    bool fSkewnessValid = true;
    double fSkewness = 0.0;
    std::map<double, long long> fvValueCounts;
    double fMedian = 0.0;
    double fMode = 0.0;
    bool fCountsOnly;
    unsigned long fCountLimit;
    bool fIsTarget = false;
    bool fCheckTarget;
    bool fCheckFeature;
    double fW = 0.0;
    double fM2 = 0.0;
    double fM3 = 0.0;
    bool fCountValues = true;
    AkCommon_820::AkStatus fStatus;
};

/// The counts of a text field: valid and missing records and the records of each distinct text
/// (byte-wise order) up to a limit, and the mode.
class ADPStringUnivarHelper {
public:
    explicit ADPStringUnivarHelper(unsigned long countLimit) : fCountLimit(countLimit) {}

    /// Takes one value with its frequency weight; a value that is not a text is error 210010.
    AkCommon_820::AkStatus HandleData(const AkCommon_820::RawData& value, double fw);
    /// The mode when the counts are complete: the largest count, the byte-wise first on ties.
    AkCommon_820::AkStatus CollectStatisticInfo();

    unsigned long long GetNumberOfMissing() const { return fNumberOfMissing; }
    void SetNumberOfMissing(unsigned long long n) { fNumberOfMissing = n; }
    unsigned long long GetNumberOfValid() const { return fNumberOfValid; }
    void SetNumberOfValid(unsigned long long n) { fNumberOfValid = n; }
    unsigned long GetNumberOfCats() const { return static_cast<unsigned long>(fvValueCounts.size()); }
    const std::map<std::string, long long>& GetNumberOfEachCat() const { return fvValueCounts; }
    long long GetNumberOfEachCat(const std::string& value) const { return GetValueInMap(value, fvValueCounts); }
    void SetNumberOfEachCat(const std::string& value, long long count) { fvValueCounts[value] = count; }
    void SetNumberOfEachCat(const std::map<std::string, long long>& counts) { fvValueCounts = counts; }
    const std::string& GetMode() const { return fMode; }
    void SetMode(const std::string& mode) { fMode = mode; }
    double GetPercentOfMissing() const;
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

private:
    unsigned long long fNumberOfMissing = 0;
    unsigned long long fNumberOfValid = 0;
    std::map<std::string, long long> fvValueCounts;
    std::string fMode;
    unsigned long fCountLimit;
    AkCommon_820::AkStatus fStatus;
};

/// What the continuous and the numeric categorical statistics share: one field's numeric helper
/// fed from the record, and the copy of another numeric statistic's results.
class ADPUnivarNumeric : public ADPStatistics {
public:
    AkCommon_820::AkStatus DoStatistics(const AkCommon_820::RawRecord& record) override;
    AkCommon_820::AkStatus CollectStatisticInfo() override;
    /// Copies the whole helper of a continuous or numeric categorical statistic; another source
    /// is error 210007.
    AkCommon_820::AkStatus SetStatisticInfo(const ADPStatistics* other) override;

    const ADPNumericUnivarHelper& GetStatisticsHelper() const { return fHelper; }
    long long GetNumberOfMissing() const { return fHelper.GetNumberOfMissing(); }
    void SetNumberOfMissing(long long n) { fHelper.SetNumberOfMissing(n); }
    long long GetNumberOfValid() const { return fHelper.GetNumberOfValid(); }
    void SetNumberOfValid(long long n) { fHelper.SetNumberOfValid(n); }
    unsigned long GetNumberOfCats() const { return fHelper.GetNumberOfCats(); }
    const std::map<double, long long>& GetNumberOfEachCat() const { return fHelper.GetNumberOfEachCat(); }
    long long GetNumberOfEachCat(double value) const { return fHelper.GetNumberOfEachCat(value); }
    void SetNumberOfEachCat(double value, long long count) { fHelper.SetNumberOfEachCat(value, count); }
    void SetNumberOfEachCat(const std::map<double, long long>& counts) { fHelper.SetNumberOfEachCat(counts); }
    double GetPercentOfMissing() const { return fHelper.GetPercentOfMissing(); }
    double GetMin() const { return fHelper.GetMin(); }
    void SetMin(double v) { fHelper.SetMin(v); }
    double GetMax() const { return fHelper.GetMax(); }
    void SetMax(double v) { fHelper.SetMax(v); }
    double GetMean() const { return fHelper.GetMean(); }
    void SetMean(double v) { fHelper.SetMean(v); }
    double GetSD() const { return fHelper.GetSD(); }
    void SetSD(double v) { fHelper.SetSD(v); }
    bool IsSkewnessValid() const { return fHelper.IsSkewnessValid(); }
    double GetSkewness() const { return fHelper.GetSkewness(); }
    void SetSkewness(double v) { fHelper.SetSkewness(v); }
    double GetMedian() const { return fHelper.GetMedian(); }
    void SetMedian(double v) { fHelper.SetMedian(v); }
    bool GetIsTargetVariable() const { return fIsTarget; }
    void SetIsTargetVariable(bool isTarget) { fIsTarget = isTarget; }
    int GetFieldIndex() const { return fFieldIndex; }

protected:
    ADPUnivarNumeric(const AkADP_8_0_0::ADPSettings& settings, StatisticsType type, int index,
                     unsigned long countLimit, bool countsOnly);

    int fFieldIndex;
    ADPNumericUnivarHelper fHelper;
    bool fIsTarget = false;
};

/// Univariate statistics of a continuous field (and of a frequency-weight field): moments and
/// value counts bounded by the recast threshold.
class ADPUnivarCont : public ADPUnivarNumeric {
public:
    ADPUnivarCont(const AkADP_8_0_0::ADPSettings& settings, int index);
    double GetWX() const { return fHelper.GetWX(); }
    void SetWX(double v) { fHelper.SetWX(v); }
};

/// Univariate statistics of a numeric categorical field: a nominal one is only counted (up to
/// the nominal screening threshold), an ordinal one is counted (up to the recast threshold) and
/// gets moments.
class ADPUnivarNumericCat : public ADPUnivarNumeric {
public:
    ADPUnivarNumericCat(const AkADP_8_0_0::ADPSettings& settings, int index, bool nominal);
    /// The distinct values, ascending.
    std::vector<double> GetCats() const;
    double GetMode() const { return fHelper.GetMode(); }
    void SetMode(double v) { fHelper.SetMode(v); }
    /// Records of the mode as a fraction of all records (0 when the mode was not counted).
    double GetPercentOfMode() const;
};

/// Univariate statistics of a text field: counts up to the nominal screening threshold and the
/// mode.
class ADPUnivarStringCat : public ADPStatistics {
public:
    ADPUnivarStringCat(const AkADP_8_0_0::ADPSettings& settings, int index);

    AkCommon_820::AkStatus DoStatistics(const AkCommon_820::RawRecord& record) override;
    AkCommon_820::AkStatus CollectStatisticInfo() override;
    /// Copies counts and mode of another text statistic; a statistic of another type is error
    /// 210011, one of type 2 and another class 210007.
    AkCommon_820::AkStatus SetStatisticInfo(const ADPStatistics* other) override;

    const ADPStringUnivarHelper& GetStatisticsHelper() const { return fHelper; }
    unsigned long long GetNumberOfMissing() const { return fHelper.GetNumberOfMissing(); }
    void SetNumberOfMissing(unsigned long long n) { fHelper.SetNumberOfMissing(n); }
    unsigned long long GetNumberOfValid() const { return fHelper.GetNumberOfValid(); }
    void SetNumberOfValid(unsigned long long n) { fHelper.SetNumberOfValid(n); }
    unsigned long GetNumberOfCats() const { return fHelper.GetNumberOfCats(); }
    const std::map<std::string, long long>& GetNumberOfEachCat() const { return fHelper.GetNumberOfEachCat(); }
    long long GetNumberOfEachCat(const std::string& v) const { return fHelper.GetNumberOfEachCat(v); }
    void SetNumberOfEachCat(const std::string& v, long long count) { fHelper.SetNumberOfEachCat(v, count); }
    void SetNumberOfEachCat(const std::map<std::string, long long>& counts) { fHelper.SetNumberOfEachCat(counts); }
    double GetPercentOfMissing() const { return fHelper.GetPercentOfMissing(); }
    /// The categories in byte-wise order.
    std::vector<std::string> GetCats() const;
    const std::string& GetMode() const { return fHelper.GetMode(); }
    void SetMode(const std::string& mode) { fHelper.SetMode(mode); }
    double GetPercentOfMode() const;
    int GetFieldIndex() const { return fFieldIndex; }

private:
    int fFieldIndex;
    ADPStringUnivarHelper fHelper;
};

/// A 400-bin histogram of a continuous field with counts and weighted means per bin; the bounds
/// come from the field's completed continuous statistics.
class ADPUnivarContHistogram : public ADPStatistics {
public:
    static constexpr unsigned long kNumberOfBins = 400;
    /// Values within this distance of a bound fall into the bin the bound closes.
    static constexpr double kBoundTolerance = 1e-14;

    ADPUnivarContHistogram(const AkADP_8_0_0::ADPSettings& settings, int index);

    /// Sets the bins up from an `ADPUnivarCont` (else 210007): bound i = (M - m)/400 (i + 1) + m,
    /// the last M + 1.
    AkCommon_820::AkStatus SetUnivarStatistics(ADPStatistics* univariate);
    /// A value above the last bound is error 210017; a text value 210010.
    AkCommon_820::AkStatus DoStatistics(const AkCommon_820::RawRecord& record) override;
    AkCommon_820::AkStatus CollectStatisticInfo() override;

    const std::vector<long long>& GetNumberOfEachCat() const { return fvCounts; }
    const std::vector<double>& GetMeanOfEachCat() const { return fvMeans; }
    const std::vector<double>& GetUpperBounds() const { return fvUpperBounds; }
    const std::vector<double>& GetWeightOfEachCat() const { return fvWeights; }

private:
    int fFieldIndex;
    unsigned long fNumberOfBins = 0;
    std::vector<double> fvUpperBounds;
    std::vector<long long> fvCounts;
    std::vector<double> fvMeans;
    std::vector<double> fvWeights;
};

} // namespace ADPStatistic_8_0_0

#endif
