#ifndef LSQCORE_IAKREGCOMPONENT_H
#define LSQCORE_IAKREGCOMPONENT_H

#include "lsqcore/AkRegrParameter.h"
#include "statbase/core/AkStatus.h"

#include <vector>

namespace AkCommon_820 {
class Record;
class MultiPassRecordIter;
} // namespace AkCommon_820

namespace ReVero_820 {

class AkRegSettings;
class IAkRegOutputStats;

/// A regression component: fits one model from a multi-pass record source and then scores
/// records and hands out its results. Implemented by the general linear model (type 0) and the
/// multinomial logistic regression (type 1) components; the caller owns a component and deletes
/// it through this interface. The virtual operations keep this order: hosts that were built
/// against an earlier release call them by slot.
class IAkRegComponent {
public:
    virtual ~IAkRegComponent() = default;

    /// 0 general linear model, 1 multinomial logistic regression.
    virtual int GetModelType() const = 0;
    /// The first data pass and the parameter list; the caller's vector receives the parameters.
    /// Answers the component status, which keeps an error for good (a kept error is answered
    /// without a pass); the general linear model answers 306 when the data were already counted.
    virtual AkCommon_820::AkStatus CreateParameters(AkCommon_820::MultiPassRecordIter& source,
                                                    std::vector<AkRegrParameter>& parameters) = 0;
    /// Fits the model, creating the parameters first when they do not exist yet. A kept error is
    /// answered at once; a second fit is refused with 310 and the model already built stays.
    virtual AkCommon_820::AkStatus BuildModel(AkCommon_820::MultiPassRecordIter& source) = 0;
    /// True when the model is built and the component status is not an error.
    virtual bool IsModelBuilt() const = 0;
    /// The result object, owned by the component, made on the first call and valid while the
    /// component lives; stats is null and the answer an error (the component's error, else the
    /// not-built code: 311 for the general linear model, 310 for the logistic model) before
    /// a successful fit.
    virtual AkCommon_820::AkStatus GetOutputStats(IAkRegOutputStats*& stats) = 0;
    /// The component's own copy of the settings.
    virtual const AkRegSettings& GetCompSettings() const = 0;
    /// Scores one record: the predicted value (the linear predictor, or the predicted category
    /// code, -1 when the record cannot be scored) and, for a categorical model, the category
    /// probabilities (missing when it cannot be scored). The component's error, or 311, before
    /// a successful fit.
    virtual AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, double& predicted,
                                         std::vector<double>& probabilities) const = 0;
    /// Asks a running fit to stop at its next poll.
    virtual void Cancel() = 0;
    /// The component status: the settings check, then the first error of a step, kept for good.
    virtual AkCommon_820::AkStatus GetStatus() const = 0;
    /// The warnings of the fit (none without an algorithm).
    virtual std::vector<AkCommon_820::AkStatus> GetWarnings() const = 0;
    /// Diagnostic dump of the settings, the algorithm and the output statistics.
    virtual void Display() const = 0;
};

} // namespace ReVero_820

#endif
