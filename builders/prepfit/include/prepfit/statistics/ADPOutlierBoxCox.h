#ifndef PREPFIT_ADPOUTLIERBOXCOX_H
#define PREPFIT_ADPOUTLIERBOXCOX_H

#include "prepfit/statistics/ADPUnivariate.h"

#include <memory>
#include <vector>

namespace ADPStatistic_8_0_0 {

/// A robust mean and standard deviation of a continuous field in one pass: the records fall into
/// eight bins around the mean (cut at m + (k - 3) s_w, k = 0 to 6), the thinner tail bins are
/// trimmed while the trimmed share stays below 5 %, and the kept bins are pooled.
class ADPOutlier : public ADPStatistics {
public:
    static constexpr int kNumberOfBins = 8;
    /// The largest share of the records that trimming may take.
    static constexpr double kTrimShare = 0.05;
    static constexpr double kTrimTolerance = 1e-14;

    /// mean, sd, sumOfWeights and numberOfValid are those of the field's `ADPUnivarCont`. With
    /// weights summing to at most 1 the weighted SD is taken as sd (the correction (n-1)/(W-1)
    /// has no meaning there).
    ADPOutlier(const AkADP_8_0_0::ADPSettings& settings, int fieldIndex, double mean, double sd,
               double sumOfWeights, long long numberOfValid);

    /// A value that is neither integer nor real is error 210010.
    AkCommon_820::AkStatus DoStatistics(const AkCommon_820::RawRecord& record) override;
    /// Trims, then pools the kept bins. A robust SD over at most one kept record is 0.
    AkCommon_820::AkStatus CollectStatisticInfo() override;

    double GetRobustMean() const { return fRobustMean; }
    double GetRobustSD() const { return fRobustSD; }
    /// The seven upper bounds (the eighth entry is unused).
    const std::vector<double>& GetUpperBounds() const { return fvUpperBounds; }
    const std::vector<double>& GetBinCounts() const { return fvCounts; }

private:
    int fFieldIndex;
    [[maybe_unused]] double fMean;
    [[maybe_unused]] double fSD;
    [[maybe_unused]] double fSumOfWeights;
    long long fNumberOfValid;
    double fRobustMean = 0.0;
    double fRobustSD = 0.0;
    std::vector<double> fvUpperBounds;
    std::vector<double> fvCounts;
    std::vector<double> fvWeights;
    std::vector<double> fvPreviousWeights;
    std::vector<double> fvMeans;
    std::vector<double> fvSquaredDeviations;
};

/// The Box-Cox exponent of a continuous target: for every lambda of a grid the moments of
/// ((x - c)^lambda - 1)/lambda (ln(x - c) for 0), c = minimum - 1, and the lambda with the largest
/// profile log-likelihood, the earlier one on ties.
class ADPBoxCox : public ADPStatistics {
public:
    /// An empty or reversed range, or a step not above 0, is error 210014 with an empty grid.
    ADPBoxCox(const AkADP_8_0_0::ADPSettings& settings, int fieldIndex, double lambdaLower,
              double lambdaUpper, double lambdaIncrement, double minimum, double requestedSD,
              double requestedMean);
    ~ADPBoxCox() override;

    AkCommon_820::AkStatus DoStatistics(const AkCommon_820::RawRecord& record) override;
    AkCommon_820::AkStatus CollectStatisticInfo() override;

    /// Appends a candidate with its own accumulator.
    AkCommon_820::AkStatus AddLambda(double lambda);

    double GetLambda() const { return fLambda; }
    double GetC() const { return fC; }
    double GetSD() const { return fSD; }
    double GetMean() const { return fMean; }
    double GetSkewness() const { return fSkewness; }
    double GetSDUser() const { return fRequestedSD; }
    double GetMeanUser() const { return fRequestedMean; }
    const std::vector<double>& GetLambdas() const { return fvLambdas; }
    /// The log-likelihood of each candidate, in grid order, as the last collection found them.
    const std::vector<double>& GetLogLikelihoods() const { return fvLogLikelihoods; }

    /// Rewrites the continuous statistics of the transformed target: minimum and maximum through
    /// the transform and the rescaling to the requested mean and SD. Not continuous: 210007; a
    /// chosen SD of 0: 210017.
    AkCommon_820::AkStatus UpateUnivarStatistics(ADPStatistics* univariate);

    /// -0.5 n ln(((n - 1)/n) sd^2) + (lambda - 1) sumOfLogs.
    static double LogLikelihood(double n, double sd, double lambda, double sumOfLogs);

private:
    double Transform(double x, double lambda) const;

    int fFieldIndex;
    [[maybe_unused]] double fLambdaLower;
    [[maybe_unused]] double fLambdaUpper;
    [[maybe_unused]] double fLambdaIncrement;
    [[maybe_unused]] double fMinimum;
    double fRequestedSD;
    double fRequestedMean;
    double fLambda = 0.0;
    double fC = 0.0;
    double fSD = -1.0;
    double fMean = 0.0;
    double fSumOfLogs = 0.0;
    double fSkewness = 0.0;
    std::vector<double> fvLambdas;
    std::vector<std::unique_ptr<ADPNumericUnivarHelper>> fvAccumulators;
    std::vector<double> fvLogLikelihoods;
    AkCommon_820::RawData fTransformed;
};

} // namespace ADPStatistic_8_0_0

#endif
