#ifndef LSQCORE_IAKREGOUTPUTSTATS_H
#define LSQCORE_IAKREGOUTPUTSTATS_H

#include "lsqcore/AkRegrParameter.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "statbase/core/AkConst.h"

#include <vector>

namespace AkCommon_820 {
class Record;
} // namespace AkCommon_820

namespace ReVero_820 {

class AkBitSet;
class AkFactorCounts;
class AkRegRecordValidator;
class AkSymMatrix;

/// The read-only results of a built regression component. The object belongs to its component
/// and must not outlive it; references and pointers it hands out stay valid as long as the
/// object does. The virtual operations keep this order: hosts call them by slot.
class IAkRegOutputStats {
public:
    virtual ~IAkRegOutputStats() = default;

    /// 0 general linear model, 1 multinomial logistic regression.
    virtual int GetModelType() const = 0;
    /// The weighted and unweighted counts of the factor levels seen in the fit.
    virtual const AkFactorCounts& GetFactorCounts() const = 0;
    /// The weighted covariate means followed by the dependent's.
    virtual const std::vector<double>& GetMeanValues() const = 0;
    /// One estimate per parameter; 0 for redundant parameters.
    virtual const std::vector<double>& GetParamEstimates() const = 0;
    /// The parameters, in the order of the estimates.
    virtual const std::vector<AkRegrParameter>& GetParameters() const = 0;
    /// The sum of the frequency weights of the records used.
    virtual double GetTotalFreqWeight() const = 0;
    /// The sum of the regression weights of the records used.
    virtual double GetTotalRegrWeight() const = 0;
    /// The residual degrees of freedom.
    virtual double GetNDegFreedom() const = 0;
    /// The model's value of the statistic, the missing value for a statistic the model does not
    /// compute.
    virtual double GetModelFitStat(AkConst::AkModelFitStat stat) const = 0;
    /// The covariance matrix of the estimates (zero rows and columns for redundant parameters);
    /// null when none was computed. The caller does not delete it.
    virtual const AkSymMatrix* GetCovarianceMatrix() const = 0;
    /// One row of statistics per parameter (estimate, standard error, test, interval).
    virtual const std::vector<AkRegrParameterStats>& GetParamStats() const = 0;
    /// One flag per parameter; a set flag marks a parameter that is not redundant.
    virtual const AkBitSet& GetRedundancyIndicators() const = 0;
    /// The record checks the fit applied, for scoring records the same way.
    virtual const AkRegRecordValidator& GetRecordValidator() const = 0;
    /// The design row of a record over the parameters (the logistic model fills the basic
    /// parameters, the rest 0); false when the record cannot be scored.
    virtual bool ExpandRow(const AkCommon_820::Record& record, std::vector<double>& row) const = 0;
    /// Passes a cancel request on to the component's algorithm.
    virtual void Cancel() = 0;
    /// Diagnostic dump through the display stream.
    virtual void Display() const = 0;
};

} // namespace ReVero_820

#endif
