#ifndef PREPFIT_ADPBIVARIATE_H
#define PREPFIT_ADPBIVARIATE_H

#include "prepfit/statistics/ADPStatistics.h"

#include "statbase/matrix/AkSymMatrix.h"

#include <string>
#include <vector>

namespace ADPStatistic_8_0_0 {

/// The summary of a continuous variable in one category: weighted mean, sum of squared
/// deviations, count (sum of frequency weights) and weight (sum of combined weights).
struct MMNWInfo {
    double mean = 0.0;
    double M2 = 0.0;
    double N = 0.0;
    double W = 0.0;
};

/// One row of a cross table: counts and weights per target category.
struct NWNInfo {
    std::vector<double> NIJ;
    std::vector<double> WIJ;
};

/// One weighted provisional-means update of a summary with value x, frequency weight f and
/// combined weight w; `weightBefore` receives the weight before the update.
inline void UpdateProvisionalMeans(MMNWInfo& info, double& weightBefore, double x, double f, double w) {
    weightBefore = info.W;
    info.W += w;
    if (info.W > 0.0) {
        const double d = (x - info.mean) * w / info.W;
        info.mean += d;
        info.M2 += d * d * info.W * weightBefore / w;
    }
    info.N += f;
}

/// The position of a raw value among the categories by exact equality (texts for a text value,
/// numbers for an integer, real, date, time or timestamp value); -1 when none is equal or the
/// value has another type.
int IndexInCats(const AkCommon_820::RawData& value, const std::vector<std::string>& textCats,
                const std::vector<double>& numericCats);

/// The sorted categories of a field's categorical univariate statistics: texts byte-wise for an
/// `ADPUnivarStringCat`, numbers ascending for an `ADPUnivarNumericCat`; anything else is 210011.
AkCommon_820::AkStatus ExtractCatsInfo(ADPStatistics* univariate, bool& isText, std::vector<std::string>& textCats,
                                       std::vector<double>& numericCats, unsigned long& numberOfCats);

/// A cross table of feature categories (rows) by target categories (columns) with counts and
/// weights. Index operations answer false and change nothing outside the table.
class ADPBivarInfoCatCat {
public:
    bool SetCatVariableValue(const std::vector<double>& cats, bool target);
    bool SetCatVariableValue(const std::vector<std::string>& cats, bool target);
    bool GetNIJ(unsigned long i, unsigned long j, double& value) const;
    bool SetNIJ(unsigned long i, unsigned long j, double value);
    bool GetNIJ(unsigned long i, std::vector<double>& row) const;
    bool SetNIJ(unsigned long i, const std::vector<double>& row);
    bool GetWIJ(unsigned long i, unsigned long j, double& value) const;
    bool SetWIJ(unsigned long i, unsigned long j, double value);
    bool GetWIJ(unsigned long i, std::vector<double>& row) const;
    bool SetWIJ(unsigned long i, const std::vector<double>& row);
    /// Removes one feature category with its row.
    bool RemoveInfo(unsigned long i);

    bool IsStringCatFeature() const { return fStringFeature; }
    bool IsStringCatTarget() const { return fStringTarget; }
    const std::vector<double>& GetNumericFeatureCats() const { return fvNumericFeatureCats; }
    const std::vector<std::string>& GetStringFeatureCats() const { return fvStringFeatureCats; }
    const std::vector<double>& GetNumericTargetCats() const { return fvNumericTargetCats; }
    const std::vector<std::string>& GetStringTargetCats() const { return fvStringTargetCats; }
    unsigned long GetFeatureNumberOfCats() const { return fFeatureCount; }
    unsigned long GetTargetNumberOfCats() const { return fTargetCount; }
    double GetNumberOfValid() const { return fNumberOfValid; }
    void SetNumberOfValid(double n) { fNumberOfValid = n; }
    const std::vector<NWNInfo>& GetCells() const { return fvCells; }

private:
    void ResizeContainer();

    bool fStringFeature = true;
    bool fStringTarget = true;
    unsigned long fFeatureCount = 0;
    unsigned long fTargetCount = 0;
    double fNumberOfValid = 0.0;
    std::vector<double> fvNumericFeatureCats;
    std::vector<double> fvNumericTargetCats;
    std::vector<std::string> fvStringFeatureCats;
    std::vector<std::string> fvStringTargetCats;
    std::vector<NWNInfo> fvCells;
};

/// Per-category summaries of a continuous variable, with its overall sum of squared deviations.
class ADPBivarInfoContCat {
public:
    void SetCatVariableValue(const std::vector<double>& cats);
    void SetCatVariableValue(const std::vector<std::string>& cats);
    bool SetMMNWInfo(unsigned long i, const MMNWInfo& info);
    bool SetMMNWInfo(unsigned long i, const MMNWInfo& info, double cat);
    bool SetMMNWInfo(unsigned long i, const MMNWInfo& info, const std::string& cat);
    const std::vector<MMNWInfo>& GetMMNWInfo() const { return fvInfo; }
    bool GetMMNWInfo(unsigned long i, MMNWInfo& info) const;
    bool RemoveInfo(unsigned long i);
    /// The weighted grand mean of the category means.
    double CalculateMean() const;

    double GetMX2() const { return fMX2; }
    void SetMX2(double v) { fMX2 = v; }
    double GetNumberOfValid() const { return fNumberOfValid; }
    void SetNumberOfValid(double n) { fNumberOfValid = n; }
    bool IsStringCatVariable() const { return fString; }
    const std::vector<double>& GetNumericFeatureCats() const { return fvNumericCats; }
    const std::vector<std::string>& GetStringFeatureCats() const { return fvStringCats; }
    unsigned long GetNumberOfCats() const { return fCount; }

private:
    unsigned long fCount = 0;
    bool fString = true;
    std::vector<double> fvNumericCats;
    std::vector<std::string> fvStringCats;
    std::vector<MMNWInfo> fvInfo;
    double fMX2 = 0.0;
    double fNumberOfValid = 0.0;
};

/// The cross table of a categorical feature against a categorical target. A record whose value
/// has no category is not counted.
class ADPBivarCatTargetCat : public ADPStatistics {
public:
    ADPBivarCatTargetCat(const AkADP_8_0_0::ADPSettings& settings, int featureIndex, int targetIndex, bool nominalTarget);
    AkCommon_820::AkStatus SetUnivarStatistics(ADPStatistics* feature, ADPStatistics* target);
    AkCommon_820::AkStatus DoStatistics(const AkCommon_820::RawRecord& record) override;
    AkCommon_820::AkStatus CollectStatisticInfo() override;
    /// Copies another cross-table statistic: another type is 210014, another class 210007.
    AkCommon_820::AkStatus SetStatisticInfo(const ADPStatistics* other) override;

    ADPBivarInfoCatCat& GetStatisticsInfo() { return fData.info; }
    const ADPBivarInfoCatCat& GetStatisticsInfo() const { return fData.info; }
    /// Replaces the table and marks the statistic collected.
    void SetStatisticsInfo(const ADPBivarInfoCatCat& info);
    bool IsNominalTarget() const { return fData.nominalTarget; }

private:
    struct Data {
        int featureIndex;
        int targetIndex;
        ADPBivarInfoCatCat info;
        bool featureText = false;
        bool targetText = false;
        bool nominalTarget;
        double total = 0.0;
        std::vector<std::vector<double>> counts;
        std::vector<std::vector<double>> weights;
        std::vector<std::string> featureTextCats, targetTextCats;
        std::vector<double> featureNumericCats, targetNumericCats;
    } fData;
};

/// A continuous feature summarised per category of a categorical target.
class ADPBivarCatTargetCont : public ADPStatistics {
public:
    ADPBivarCatTargetCont(const AkADP_8_0_0::ADPSettings& settings, int featureIndex, int targetIndex);
    AkCommon_820::AkStatus SetUnivarStatistics(ADPStatistics* feature, ADPStatistics* target);
    /// A feature value that is neither integer nor real is 210010.
    AkCommon_820::AkStatus DoStatistics(const AkCommon_820::RawRecord& record) override;
    AkCommon_820::AkStatus CollectStatisticInfo() override;
    AkCommon_820::AkStatus SetStatisticInfo(const ADPStatistics* other) override;

    ADPBivarInfoContCat& GetStatisticsInfo() { return fData.info; }
    const ADPBivarInfoContCat& GetStatisticsInfo() const { return fData.info; }
    void SetStatisticsInfo(const ADPBivarInfoContCat& info) { fData.info = info; }

private:
    struct Data {
        int featureIndex;
        int targetIndex;
        ADPBivarInfoContCat info;
        bool targetText = false;
        std::vector<MMNWInfo> accumulators;
        double total = 0.0;
        std::vector<double> weightBefore;
        std::vector<std::string> textCats;
        std::vector<double> numericCats;
    } fData;
};

/// A continuous target summarised per category of a categorical feature, with the target's
/// overall sum of squared deviations.
class ADPBivarContTargetCat : public ADPStatistics {
public:
    ADPBivarContTargetCat(const AkADP_8_0_0::ADPSettings& settings, int featureIndex, int targetIndex);
    AkCommon_820::AkStatus SetUnivarStatistics(ADPStatistics* feature, ADPStatistics* target);
    /// A target value that is neither integer nor real is 210010.
    AkCommon_820::AkStatus DoStatistics(const AkCommon_820::RawRecord& record) override;
    AkCommon_820::AkStatus CollectStatisticInfo() override;
    AkCommon_820::AkStatus SetStatisticInfo(const ADPStatistics* other) override;

    ADPBivarInfoContCat& GetStatisticsInfo() { return fData.info; }
    const ADPBivarInfoContCat& GetStatisticsInfo() const { return fData.info; }
    /// Replaces the summaries and marks the statistic collected.
    void SetStatisticsInfo(const ADPBivarInfoContCat& info);

private:
    struct Data {
        int featureIndex;
        int targetIndex;
        ADPBivarInfoContCat info;
        bool featureText = false;
        std::vector<MMNWInfo> accumulators;
        MMNWInfo overall;
        double overallWeightBefore = 0.0;
        std::vector<double> weightBefore;
        std::vector<std::string> textCats;
        std::vector<double> numericCats;
    } fData;
};

/// Pairwise covariances, correlations and valid counts of a list of continuous fields, each pair
/// over the records where both are present. cov = C / (v - 1) with v the pair's sum of frequency
/// weights (0 when v is at most 1); a correlation with a variance not above 0 is 0.
class ADPBivarContCont : public ADPStatistics {
public:
    ADPBivarContCont(const AkADP_8_0_0::ADPSettings& settings, const std::vector<int>& indexes);
    /// A present value that is neither integer nor real is 210010.
    AkCommon_820::AkStatus DoStatistics(const AkCommon_820::RawRecord& record) override;
    AkCommon_820::AkStatus CollectStatisticInfo() override;
    AkCommon_820::AkStatus SetStatisticInfo(const ADPStatistics* other) override;

    const ReVero_820::AkSymMatrix& GetCovarianceSymMatrix() const { return fData.covariance; }
    const ReVero_820::AkSymMatrix& GetCorrelationSymMatrix() const { return fData.correlation; }
    const ReVero_820::AkSymMatrix& GetNumberOfValidSymMatrix() const { return fData.valid; }
    const std::vector<int>& GetVariableIndex() const { return fData.indexes; }

private:
    struct Data {
        std::vector<int> indexes;
        ReVero_820::AkSymMatrix covariance, correlation, valid;
        std::vector<std::vector<double>> covarianceTable, correlationTable, validTable;
        std::vector<double> weightSum, crossProduct, meanI, meanK;
    } fData;
};

} // namespace ADPStatistic_8_0_0

#endif
