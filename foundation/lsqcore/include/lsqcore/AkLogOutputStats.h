#ifndef LSQCORE_AKLOGOUTPUTSTATS_H
#define LSQCORE_AKLOGOUTPUTSTATS_H

#include "lsqcore/AkLsqConst.h"
#include "lsqcore/IAkRegOutputStats.h"

#include <memory>
#include <vector>

namespace ReVero_820 {

class AkLogAlgorithm;
class AkLogRegSettings;

// The read-only results of a built multinomial logistic component: estimates, parameter
// statistics, covariance matrix (the inverse information), weights, residual degrees of freedom
// and the Cox and Snell, Nagelkerke and McFadden pseudo R-squares. It borrows from the algorithm
// and dies with the component.
class AkLogOutputStats : public IAkRegOutputStats {
public:
    AkLogOutputStats(const AkLogRegSettings& settings, AkLogAlgorithm& algorithm);
    AkLogOutputStats(const AkLogOutputStats&) = delete;
    AkLogOutputStats& operator=(const AkLogOutputStats&) = delete;
    ~AkLogOutputStats() override;

    int GetModelType() const override { return REG_MODEL_MULTINOMIAL_LOGISTIC; }
    const AkFactorCounts& GetFactorCounts() const override;
    // The weighted covariate means.
    const std::vector<double>& GetMeanValues() const override;
    const std::vector<double>& GetParamEstimates() const override;
    const std::vector<AkRegrParameter>& GetParameters() const override;
    double GetTotalFreqWeight() const override;
    double GetTotalRegrWeight() const override;
    // The settings' degrees of freedom when above 0, else the total frequency weight minus the
    // number of non-redundant parameters.
    double GetNDegFreedom() const override;
    // FIT_COX_SNELL, FIT_NAGELKERKE, FIT_MCFADDEN; the missing value for any other statistic.
    double GetModelFitStat(AkConst::AkModelFitStat stat) const override;
    const AkSymMatrix* GetCovarianceMatrix() const override;
    const std::vector<AkRegrParameterStats>& GetParamStats() const override;
    const AkBitSet& GetRedundancyIndicators() const override;
    const AkRegRecordValidator& GetRecordValidator() const override;
    // The design row over the basic parameters in the first entries, the rest 0.
    bool ExpandRow(const AkCommon_820::Record& record, std::vector<double>& row) const override;
    // The per-effect basic parameter indices and design values.
    bool ExpandRow(const AkCommon_820::Record& record, std::vector<int>& indices, std::vector<double>& values) const;
    // The dependent category codes in local order, the reference last.
    const std::vector<int>& GetDependCategories() const;
    void Cancel() override;
    void Display() const override;

    class AkLogOutStatsImpl;

private:
    std::unique_ptr<AkLogOutStatsImpl> fpImpl;
};

} // namespace ReVero_820

#endif
