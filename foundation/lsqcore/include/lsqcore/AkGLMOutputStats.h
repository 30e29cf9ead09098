#ifndef LSQCORE_AKGLMOUTPUTSTATS_H
#define LSQCORE_AKGLMOUTPUTSTATS_H

#include "lsqcore/AkLsqConst.h"
#include "lsqcore/IAkRegOutputStats.h"

#include <memory>

namespace ReVero_820 {

class AkGLMAlgorithm;
class AkRegSettings;

// The results of a built general linear model: a snapshot taken at construction (means, factor
// counts, parameters, estimates, weights, degrees of freedom, fit statistics, the covariance
// matrix and per-parameter statistics) plus the live algorithm for the record validator, row
// expansion and cancelling. Owned by the component; it must not outlive it.
//
// The covariance matrix is (X' diag(f r) X)^-1 over the estimable parameters, zero in the rows
// and columns of redundant ones, not multiplied by an error variance. The residual degrees of
// freedom are the settings' value when above 0, else the total frequency weight minus the rank
// (the number of estimable parameters).
class AkGLMOutputStats : public IAkRegOutputStats {
public:
    // The algorithm's model must be built.
    AkGLMOutputStats(const AkRegSettings& settings, AkGLMAlgorithm& algorithm);
    AkGLMOutputStats(const AkGLMOutputStats&) = delete;
    AkGLMOutputStats& operator=(const AkGLMOutputStats&) = delete;
    ~AkGLMOutputStats() override;

    int GetModelType() const override { return REG_MODEL_GENERAL_LINEAR; }
    const AkFactorCounts& GetFactorCounts() const override;
    const std::vector<double>& GetMeanValues() const override;
    const std::vector<double>& GetParamEstimates() const override;
    const std::vector<AkRegrParameter>& GetParameters() const override;
    double GetTotalFreqWeight() const override;
    double GetTotalRegrWeight() const override;
    double GetNDegFreedom() const override;
    // FIT_ROOT_MEAN_SQUARE_ERROR and FIT_MULTIPLE_R_SQUARE; the missing value for any other.
    double GetModelFitStat(AkConst::AkModelFitStat stat) const override;
    const AkSymMatrix* GetCovarianceMatrix() const override;
    const std::vector<AkRegrParameterStats>& GetParamStats() const override;
    const AkBitSet& GetRedundancyIndicators() const override;
    const AkRegRecordValidator& GetRecordValidator() const override;
    // False, row untouched, when the record fails the scoring check; otherwise the row over the
    // parameters and whether every effect found its parameter row.
    bool ExpandRow(const AkCommon_820::Record& record, std::vector<double>& row) const override;
    void Cancel() override;
    void Display() const override;

    class AkGLMOutStatsImpl;

private:
    std::unique_ptr<AkGLMOutStatsImpl> fpImpl;
};

} // namespace ReVero_820

#endif
