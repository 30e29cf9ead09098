#ifndef PREPFIT_ADPPREDICTIVEPOWER_H
#define PREPFIT_ADPPREDICTIVEPOWER_H

#include "prepfit/statistics/ADPBivariate.h"

#include <array>
#include <string>
#include <vector>

/// Cramér's V of a table of counts (rows of equal length) with total n; rows and columns whose
/// total is 0 do not count towards the degrees of freedom. 0 when fewer than two non-empty rows
/// or columns remain.
double CalculatePPCatTargetCat(double n, const std::vector<std::vector<double>>& counts);

namespace AkADP_8_0_0 {
class ADPVariableHandleInfo;
}

namespace ADPStatistic_8_0_0 {

/// What the predictive power of a continuous feature against a categorical target needs: the
/// feature cut into as many equal-width bins as the target has categories, and the counts of
/// each bin by target category.
class ADPBivarCatTargetContPredictivePower : public ADPStatistics {
public:
    /// Values within this distance of a bound fall into the bin the bound closes.
    static constexpr double kBoundTolerance = 1e-14;

    ADPBivarCatTargetContPredictivePower(const AkADP_8_0_0::ADPSettings& settings, int featureIndex, int targetIndex);
    /// The bins from the feature's `ADPUnivarCont` (else 210007), the categories from the
    /// target's categorical statistics.
    AkCommon_820::AkStatus SetUnivarStatistics(ADPStatistics* feature, ADPStatistics* target);
    /// A feature value without a bin or a target value without a category is 210017.
    AkCommon_820::AkStatus DoStatistics(const AkCommon_820::RawRecord& record) override;
    AkCommon_820::AkStatus CollectStatisticInfo() override;

    const std::vector<double>& GetNumericFeatureCats() const { return fvUpperBounds; }
    const std::vector<double>& GetNumericTargetCats() const { return fvNumericTargetCats; }
    const std::vector<std::string>& GetStringTargetCats() const { return fvStringTargetCats; }
    const std::vector<std::vector<double>>& GetNIJ() const { return fvCounts; }
    double GetNumberOfValid() const { return fNumberOfValid; }
    unsigned long GetTargetNumberOfCats() const { return fTargetCount; }
    unsigned long GetFeatureNumberOfCats() const { return fBinCount; }

private:
    int fFeatureIndex;
    int fTargetIndex;
    bool fTargetText = false;
    unsigned long fBinCount = 0;
    unsigned long fTargetCount = 0;
    std::vector<double> fvUpperBounds;
    std::vector<double> fvNumericTargetCats;
    std::vector<std::string> fvStringTargetCats;
    std::vector<std::vector<double>> fvCounts;
    double fNumberOfValid = 0.0;
};

/// The correlation of a continuous feature with a continuous target, taken from the pairwise
/// statistics when they hold both fields, else gathered from the records.
class ADPBivarContTargetContPredictivePower : public ADPStatistics {
public:
    ADPBivarContTargetContPredictivePower(const AkADP_8_0_0::ADPSettings& settings, int featureIndex, int targetIndex);
    /// A present value that is neither integer nor real is 210010.
    AkCommon_820::AkStatus DoStatistics(const AkCommon_820::RawRecord& record) override;
    AkCommon_820::AkStatus CollectStatisticInfo() override;
    /// From an `ADPBivarContCont`: another type or a target not among its fields is 210014,
    /// another class 210007. Collected at once when the feature is among its fields too.
    AkCommon_820::AkStatus SetStatisticInfo(const ADPStatistics* other) override;

    double GetCorrelation() const { return fCorrelation; }
    int GetFeatureIndex() const { return fFeatureIndex; }

private:
    int fFeatureIndex;
    int fTargetIndex;
    double fFeatureVariance = 0.0;
    double fCovariance = 0.0;
    double fTargetVariance = 0.0;
    double fCorrelation = 0.0;
    std::array<double, 2> fCounters{};
    std::array<double, 2> fWeightSums{};
    std::array<double, 2> fCrossProducts{};
    std::array<double, 2> fFirstMeans{};
    std::array<double, 2> fSecondMeans{};
};

/// The predictive power of a feature from the statistics the field list keeps for it, one case
/// per measure level of feature and target. Each answers the status; missing statistics or
/// statistics of another class are 210007 and leave the value 0.
class ADPPredictivePowerCalculator {
public:
    virtual ~ADPPredictivePowerCalculator() = default;

    /// The predictive power of a feature entry against a target entry, by whether each is
    /// continuous; a missing entry is 210006.
    AkCommon_820::AkStatus Calculate(AkADP_8_0_0::ADPVariableHandleInfo* feature, AkADP_8_0_0::ADPVariableHandleInfo* target);

    /// r^2 from an `ADPBivarContTargetContPredictivePower`.
    AkCommon_820::AkStatus CalculateContTargetCont(const ADPStatistics* statistics);
    /// 1 - sum M2_k / MX2 from an `ADPBivarContTargetCat`; 0 when MX2 is 0 (no variation to
    /// explain).
    AkCommon_820::AkStatus CalculateContTargetCat(const ADPStatistics* statistics);
    /// Cramér's V of the bins of an `ADPBivarCatTargetContPredictivePower`.
    AkCommon_820::AkStatus CalculateCatTargetCont(const ADPStatistics* statistics);
    /// Cramér's V of the cross table of an `ADPBivarCatTargetCat`.
    AkCommon_820::AkStatus CalculateCatTargetCat(const ADPStatistics* statistics);

    double GetPredictivePowerValue() const { return fValue; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

private:
    double fValue = 0.0;
    AkCommon_820::AkStatus fStatus;
};

/// The significance of a categorical feature against the target: the F test of per-category
/// summaries of a continuous target, and the chi-square tests of a cross table (Pearson's, or
/// the likelihood ratio of the row-effects model for an ordered target). Every p-value comes
/// from the upper-tail distribution function; -1 on failure, with the reason in the status.
class ADPPValueCatFeature {
public:
    /// At most this many iterations of an iterative fit.
    static constexpr int kMaxIterations = 99;
    /// A fit stops once no expected count changes by this much.
    static constexpr double kFitTolerance = 0.001;
    /// A within-category sum of squares below this is no variation: the F test answers 0.
    static constexpr double kNoVariation = 2.220446049250313e-16;

    virtual ~ADPPValueCatFeature() = default;

    /// The F test of the category summaries of a continuous variable.
    double Calculate(const ADPBivarInfoContCat& info);
    /// The chi-square test of a cross table: Pearson when `ordinal` is false, the row-effects
    /// likelihood ratio when true.
    double Calculate(const ADPBivarInfoCatCat& info, bool ordinal);
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

    /// The total of counts of row `index` (`row` true) or column `index`; 0 out of range.
    static double AccumulateNIJ(const ADPBivarInfoCatCat& info, int index, bool row);
    /// The total of weights of column `index`; 0 out of range.
    static double AccumulateWj(const ADPBivarInfoCatCat& info, int index);
    /// The score floor(100 j / (J - 1)) of target category j, in integers.
    static int RescaleTargetOrder(const ADPBivarInfoCatCat& info, int j);

    /// The fitted counts of the last chi-square test: independence, and row effects.
    const std::vector<std::vector<double>>& GetIndependenceFit() const { return fvM0; }
    const std::vector<std::vector<double>>& GetRowEffectsFit() const { return fvM1; }

private:
    AkCommon_820::AkStatus CalculateWijandInitializeMm(const ADPBivarInfoCatCat& info);
    AkCommon_820::AkStatus CalculateMm1(const ADPBivarInfoCatCat& info);
    AkCommon_820::AkStatus CalculateMm2(const ADPBivarInfoCatCat& info);
    /// alpha_i *= n_i. / sum_j m_ij.
    void CalculateAlpha(const ADPBivarInfoCatCat& info);

    AkCommon_820::AkStatus fStatus;
    // Working storage of the fits, sized once per test.
    std::vector<std::vector<double>> fvMeanWeights;
    std::vector<std::vector<double>> fvM;
    std::vector<std::vector<double>> fvM0;
    std::vector<std::vector<double>> fvM1;
    std::vector<double> fvAlpha;
    std::vector<double> fvBeta;
    std::vector<double> fvGamma;
    std::vector<double> fvRowTotals;
    std::vector<double> fvColumnTotals;
};

} // namespace ADPStatistic_8_0_0

#endif
