#ifndef PREPFIT_ADPSTATISTICS_H
#define PREPFIT_ADPSTATISTICS_H

#include "prepfit/settings/ADPSettings.h"

#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"

#include <ostream>
#include <string>

namespace ADPStatistic_8_0_0 {

/// Storage codes of raw values (a raw value's type).
constexpr int32_t kStorageInteger = 1;
constexpr int32_t kStorageReal = 2;
constexpr int32_t kStorageString = 3;
constexpr int32_t kStorageDate = 4;
constexpr int32_t kStorageTime = 5;
constexpr int32_t kStorageTimestamp = 6;

/// Whether a raw value is an integer or a real, the two types continuous statistics take.
inline bool IsIntegerOrReal(const AkCommon_820::RawData& value) {
    return value.storageType == kStorageInteger || value.storageType == kStorageReal;
}

/// What the statistics generator creates between two data passes. The numbers are fixed.
enum StatisticsAction : int32_t {
    UnKnown_Action = 0,
    CreateOutlier = 1,
    CreateBoxCox = 2,
    CreateBivariate = 3,
    CreateBivariatePredictivePower = 4,
    CreateUnivarContHistogram = 5,
};

/// The name of an action ("CreateOutlier", ...); "unrecognized" for a number outside 0 to 5.
std::string GetStatisticsActionString(StatisticsAction action);

/// The base of every statistic of a field (or, for the continuous pairs, of a set of fields):
/// fed one raw record at a time during a data pass, collected once at its end, then read only.
/// A statistic reads the frequency and the analysis weight of a record from the fields named
/// by the settings (1 for an index below 0); the record generator has already dropped records
/// whose weights are unusable, so no statistic tests them.
class ADPStatistics {
public:
    /// The kind of a statistic; the numbers are fixed and compared by number.
    enum StatisticsType : int32_t {
        UnivariateCont = 0,
        UnivariateNumericCat = 1,
        UnivariateStringCat = 2,
        BivariateContCont = 3,
        BivariateContTargetCat = 4,
        BivariateCatTargetCont = 5,
        BivariateCatTargetCat = 6,
        Outlier = 7,
        Box_Cox = 8,
        BivariateCatTargetContPredictivePower = 9,
        BivariateContTargetContPredictivePower = 10,
        UnivarContHistogram = 11,
    };

    virtual ~ADPStatistics();

    /// Takes one record into the statistic; answers the statistic's status.
    virtual AkCommon_820::AkStatus DoStatistics(const AkCommon_820::RawRecord& record) = 0;
    /// Computes the results after the last record and marks the statistic collected.
    virtual AkCommon_820::AkStatus CollectStatisticInfo() = 0;
    /// Makes the statistic collected from another one's results. The base only marks itself
    /// collected and reads nothing of the argument.
    virtual AkCommon_820::AkStatus SetStatisticInfo(const ADPStatistics* other);
    virtual StatisticsType GetStatisticsType() const { return fStatisticsType; }
    /// A line: "Display ADPStatistics, Type = <name>; [InfoIsCollected] " or
    /// "...; [Info Isnot Collected] ".
    virtual void Display(std::ostream& out) const;

    bool IsInfoCollected() const { return fInfoCollected; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    void SetFrequencyWeightVarIndex(int index) { fFrequencyWeightIndex = index; }
    void SetAnalysisWeightVarIndex(int index) { fAnalysisWeightIndex = index; }

    /// The name of a type ("UnivariateCont", ...); "unrecognized" outside 0 to 11.
    static std::string GetStatisticsTypeString(StatisticsType type);

    /// The number of a raw value as a real: the integer for storage 1, the real otherwise.
    static double NumberOf(const AkCommon_820::RawData& value) {
        return value.storageType == 1 ? static_cast<double>(value.intValue) : value.realValue;
    }

protected:
    ADPStatistics(const AkADP_8_0_0::ADPSettings& settings, StatisticsType type);
    ADPStatistics(const ADPStatistics&) = default;
    ADPStatistics& operator=(const ADPStatistics&) = delete;

    /// The frequency weight of the record (1 without a frequency-weight field).
    double FrequencyWeight(const AkCommon_820::RawRecord& record) const {
        return fFrequencyWeightIndex < 0 ? 1.0 : NumberOf(record[fFrequencyWeightIndex]);
    }
    /// The analysis weight of the record (1 without an analysis-weight field).
    double AnalysisWeight(const AkCommon_820::RawRecord& record) const {
        return fAnalysisWeightIndex < 0 ? 1.0 : NumberOf(record[fAnalysisWeightIndex]);
    }

    const AkADP_8_0_0::ADPSettings& fSettings;
    StatisticsType fStatisticsType;
    bool fInfoCollected = false;
    int fFrequencyWeightIndex;
    int fAnalysisWeightIndex;
    AkCommon_820::AkStatus fStatus;
};

} // namespace ADPStatistic_8_0_0

#endif
