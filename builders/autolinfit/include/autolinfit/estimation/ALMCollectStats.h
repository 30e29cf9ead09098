#ifndef AUTOLINFIT_ALMCOLLECTSTATS_H
#define AUTOLINFIT_ALMCOLLECTSTATS_H

#include "autolinfit/component/ALMErrorHelper.h"
#include "autolinfit/estimation/ALMStatsRecords.h"
#include "autolinfit/settings/ALMConst.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"

#include <memory>
#include <vector>

namespace ReVero_820 {
class AkDesignMatrix;
class AkMeansXProdData;
class AkSymMatrix;
} // namespace ReVero_820

namespace AkALM_820 {

class ALMModelInfo;

/// The statistics of one fitted candidate model: its analysis of variance, its summary (R-square,
/// adjusted R-square, the change against the previous model of a selection sequence, the
/// test-record ASE) and its information criteria (AIC, SBC, AICC).
///
/// The fit is read from the correlation-scale cross-product matrix of the non-intercept design
/// parameters with the target last, swept on the model's non-redundant parameters: its last
/// diagonal element is the residual proportion f = 1 - R-square. N is the total training weight,
/// p the number of non-redundant parameters (the intercept included), SST the target's corrected
/// (without an intercept: uncorrected) sum of squares held by the means and cross-products.
///
/// The design, the means and cross-products, the swept matrix given and the correlation matrix
/// given are not owned and must outlive ComputeStatistics; afterwards the object keeps only its
/// own results (and uses the design again only in ComputeChangedEffsNonRedundantParmNum).
class ALMCollectStats {
public:
    /// Takes the model: `selected` has one bit per model effect (intercept excluded), `redundant`
    /// one bit per design parameter (the intercept's at bit 0 when used), set for a parameter
    /// outside the model or redundant in it; p = its size minus its set bits. `previous` (may be
    /// null) is the model before this one in a selection sequence. With `correlation` (unswept,
    /// may be null) the object sweeps its own copy of it on the model's non-redundant parameters
    /// with `tolerance` and reads f from that copy instead of from `swept`. Neither matrix, or one
    /// whose order does not match the parameters, leaves f missing and makes ComputeStatistics
    /// answer error 250033.
    ALMCollectStats(const ReVero_820::AkDesignMatrix* design, const ReVero_820::AkMeansXProdData* data,
                    ReVero_820::AkSymMatrix* swept, const ReVero_820::AkBitSet& selected,
                    const std::vector<double>& estimates, const ReVero_820::AkBitSet& redundant, bool intercept,
                    double n, const ALMModelInfo* previous, const ReVero_820::AkSymMatrix* correlation,
                    double tolerance);
    /// Copies every value; the matrices given (and a swept copy the original made) are shared.
    ALMCollectStats(const ALMCollectStats& other);
    ALMCollectStats& operator=(const ALMCollectStats& other);
    virtual ~ALMCollectStats();

    /// Stores the parameters per effect (counted in the change statistics), the criterion, the
    /// ASE of the test records and the selection method, then computes the analysis of variance
    /// and, while no error occurred, the summary and the information criteria. Answers the status
    /// of the last step run: error 250033 when f could not be read or the previous model's effect
    /// set differs in size from this one's (the summary and criteria then stay missing). A
    /// perfect fit adds warning 250029 to GetWarnings. A swept copy made by the constructor is
    /// released afterwards.
    AkCommon_820::AkStatus ComputeStatistics(std::vector<int> parametersPerEffect,
                                             ALMConst_820::SelectCriterion criterion, double ase,
                                             ALMConst_820::SelectionMethod method);

    /// The parameter estimates given at construction.
    const std::vector<double>& GetParamEstimates() const;
    const ALMANOVA& GetModelANOVA() const;
    const ALMModelSumStats& GetModelSummaryStats() const;
    /// Writable: the builder sets the ASE of a model it computed afterwards.
    ALMModelSumStats& GetModelSummaryStats();
    const ALMModelInfoCriteria& GetModelInfoCriteria() const;
    /// One bit per design parameter, set for a parameter outside the model or redundant.
    const ReVero_820::AkBitSet& GetRedundancyIndicators() const;
    /// One bit per model effect, set for an effect in the model.
    const ReVero_820::AkBitSet& GetSelectedEffects() const;
    /// The warnings of the computation (the perfect-fit warning 250029).
    const ALMErrorHelpers& GetWarnings() const;

    /// The number of non-redundant parameters of the listed effects (effect indices without the
    /// intercept): per effect its parameter count in the design minus its redundant parameters.
    /// 0 for an empty list; an effect the design does not know counts 0.
    int ComputeChangedEffsNonRedundantParmNum(std::vector<int> effects) const;

    /// Writes the values between "ALMCollectStats display start" and "ALMCollectStats display end"
    /// to the display stream.
    void Display() const;

private:
    class ALMCollectStatsImpl;
    std::unique_ptr<ALMCollectStatsImpl> fpImpl;
};

} // namespace AkALM_820

#endif
