#ifndef AUTOLINFIT_ALMOUTPUTSTATS_H
#define AUTOLINFIT_ALMOUTPUTSTATS_H

#include "autolinfit/component/ALMErrorHelper.h"
#include "autolinfit/estimation/ALMStatsRecords.h"
#include "autolinfit/output/ALMDiagnosticsInfo.h"
#include "lsqcore/IAkRegOutputStats.h"
#include "statbase/pmml/AkVariateData.h"

#include <memory>
#include <vector>

namespace ReVero_820 {
class AkDesignMatrix;
class AkMeansXProdData;
} // namespace ReVero_820

namespace AkALM_820 {

class ALMCollectStats;
class ALMInference;
class ALMScoringDataPass;
class ALMSettings;

/// The read-only view of a built automatic linear model: the regression output statistics the
/// host reads by slot, plus the candidate models' statistics, the selected model's inference
/// results, the residual diagnostics and the final warning list that the PMML and document
/// writers read.
///
/// The builder creates it before effect selection, hands it every candidate model's statistics
/// during the search and, after the build, the diagnostics pass and the inference, whose results
/// are copied (the covariance matrix is only pointed to). It owns the candidate statistics and
/// the copy of the selected model's; the settings, the design, the means and cross-products, the
/// record validator, the inference (with its covariance matrix) and the diagnostics pass belong
/// to the builder and must outlive this object. No operation reports a status: an object of a
/// build that stopped early answers defaults and empty containers.
class ALMOutputStats : public ReVero_820::IAkRegOutputStats {
public:
    /// Takes the parameters, the weights and the factor counts from the design, whose parameters
    /// must exist; one default statistics record (index -1, statistics missing, redundant) per
    /// parameter.
    ALMOutputStats(const ALMSettings& settings, const ReVero_820::AkDesignMatrix* design,
                   const ReVero_820::AkMeansXProdData* meansXProd,
                   const ReVero_820::AkRegRecordValidator& validator);
    ALMOutputStats(const ALMOutputStats&) = delete;
    ALMOutputStats& operator=(const ALMOutputStats&) = delete;
    /// Deletes every candidate statistics object and the selected model's copy.
    ~ALMOutputStats() override;

    // The regression output statistics, in the interface's slot order.

    /// 0: the model type of the general linear output statistics.
    int GetModelType() const override;
    /// The design's factor tables.
    const ReVero_820::AkFactorCounts& GetFactorCounts() const override;
    /// The means of all design parameters followed by the target's.
    const std::vector<double>& GetMeanValues() const override;
    /// The selected model's coefficients, one per design parameter; empty before SetInference.
    const std::vector<double>& GetParamEstimates() const override;
    /// The design's parameters, the intercept first when used.
    const std::vector<ReVero_820::AkRegrParameter>& GetParameters() const override;
    double GetTotalFreqWeight() const override;
    double GetTotalRegrWeight() const override;
    /// 0: the error degrees of freedom are in the selected model's analysis of variance.
    double GetNDegFreedom() const override;
    /// The missing value for every statistic: the fit statistics are in the selected model's
    /// statistics.
    double GetModelFitStat(AkConst::AkModelFitStat stat) const override;
    /// The inference's coefficient covariance (intercept, then the used parameters); null before
    /// SetInference.
    const ReVero_820::AkSymMatrix* GetCovarianceMatrix() const override;
    /// One record per design parameter at the parameter's position; parameters outside the
    /// selected model (and every parameter before SetInference) keep the default record.
    const std::vector<ReVero_820::AkRegrParameterStats>& GetParamStats() const override;
    /// The selected model's flags, one per design parameter, set for a parameter outside the
    /// model or redundant in it; empty before SetInference.
    const ReVero_820::AkBitSet& GetRedundancyIndicators() const override;
    const ReVero_820::AkRegRecordValidator& GetRecordValidator() const override;
    /// The record's design row followed by the target, over the design's expanded row width;
    /// false when the design cannot expand the record (its parameters do not exist, or a factor
    /// combination of the record was not seen in the build).
    bool ExpandRow(const AkCommon_820::Record& record, std::vector<double>& row) const override;
    /// Nothing to stop: the build is over when the host reads this object.
    void Cancel() override;
    /// Diagnostic dump between "ALMOutputStats display start" and "ALMOutputStats display end".
    void Display() const override;
    /// The type III records: the intercept's first when the model has one, then one per
    /// included effect; empty before SetInference.
    virtual const std::vector<ALMTypeIIIStats>& GetTypeIIIStats() const;

    /// The sparse form of ExpandRow: the indices of the record's non-zero design columns with
    /// the target's column last, and their values; false as ExpandRow.
    bool ExpandRow(const AkCommon_820::Record& record, std::vector<int>& indices, std::vector<double>& values) const;

    // Candidate and selected model statistics.

    /// Takes ownership of stats: replaces (and deletes) the entry at index when
    /// 0 <= index < number of entries, else appends.
    void AddOneCollectStats(ALMCollectStats* stats, int index);
    /// The candidate statistics in the order they were added.
    const std::vector<ALMCollectStats*>& GetModelsCollectStats() const;
    /// The candidate at index; null for an index outside the candidates.
    const ALMCollectStats* GetOneModelCollectStats(int index) const;
    /// The copy of the selected model's statistics; null before SetInference (and when the
    /// inference's model index names no candidate).
    const ALMCollectStats* GetSelectedModelCollectStats() const;

    /// Keeps the inference (not owned) and copies its results: the selected model's statistics
    /// (a copy of the candidate at its model index), the parameter records at their parameter
    /// indices, the type III records, the estimated means, the redundancy flags and coefficients
    /// of the selected model, and the recomputed criteria. A null inference changes nothing.
    void SetInference(ALMInference* inference);
    /// Keeps the diagnostics pass (not owned) and copies its results. A null pass changes
    /// nothing.
    void SetScoringDataPass(ALMScoringDataPass* pass);

    // The residual diagnostics, as copied from the pass; empty, 0 or missing before it.

    const ALMScatterPlotInfo& GetScatterPlotInfo() const;
    const ALMQQPlotInfo& GetQQPlotInfo() const;
    const ALMPPPlotInfo& GetPPPlotInfo() const;
    const ALMHistogram& GetHistogramOfResidual() const;
    const ALMHistogram& GetHistogramOfTarget() const;
    const std::vector<ALMCooksDistInfo>& GetTopNCooksDistInfo() const;
    double GetReComputedSSE() const;
    int GetNumberOfOutlier() const;

    // The inference's results.

    const std::vector<AkXML_820::AkVariateData>& GetFactorEmmeans() const;
    const std::vector<AkXML_820::AkVariateData>& GetCovarEmmeans() const;
    /// AIC, SBC and corrected AIC from the recomputed error sum of squares; missing before
    /// SetInference.
    const ALMModelInfoCriteria& GetRecomputedModelInfoCriteria() const;

    // Warnings.

    /// Appends the messages to the warning list (duplicates are dropped).
    void AddWarnings(const ALMErrorHelpers& warnings);
    /// The count of records dropped while the data were read.
    void SetRemovedCasesCount(double count);
    double GetRemovedCasesCount() const;
    /// Completes the warning list once at the end of a build: the diagnostics pass's warnings,
    /// the inference's, every candidate's in candidate order, warning 250054 with the removed
    /// count when it is positive, and warning 250043 when the model has an intercept and the
    /// selected model includes no effect.
    void ManagementWarningMessages();
    const ALMErrorHelpers& GetWarnings() const;

    class ALMOutStatsImpl;

private:
    std::unique_ptr<ALMOutStatsImpl> fpImpl;
};

} // namespace AkALM_820

#endif
