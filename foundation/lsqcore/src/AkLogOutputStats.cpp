/*
 * Collects the results of a logistic regression fit for output: factor counts, means, estimates,
 * covariance, R-squares and per-parameter statistics. Construction reads them from the algorithm
 * and its model, so the values stored here, such as weights, degrees of freedom and R-squares,
 * show the fit as it stood at that moment. Means, counts, parameters and estimates are held by
 * reference instead. The accessors hand these out, while the row expanders, the validator and
 * Cancel go back to the live algorithm. Settings and algorithm must therefore outlive this object.
 */
#include "lsqcore/AkLogOutputStats.h"

#include "AkRegOutputDisplay.h"
#include "AkRegParamStatsFill.h"

#include "lsqcore/AkLogAlgorithm.h"
#include "lsqcore/AkLogRegSettings.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"

namespace ReVero_820 {

using AkCommon_820::AkMV;
using AkCommon_820::Record;

class AkLogOutputStats::AkLogOutStatsImpl {
public:
    AkLogOutStatsImpl(const AkLogRegSettings& settings, AkLogAlgorithm& algorithm)
        : fSettings(settings),
          fAlgorithm(algorithm),
          fMeanValues(algorithm.GetMeanValues()),
          fFactorCounts(algorithm.GetFactorCounts()),
          fParameters(algorithm.GetModel().GetParameters()),
          fEstimates(algorithm.GetModel().GetParamEstimates()),
          fTotalFreqWeight(algorithm.GetTotalWeight()),
          fTotalRegrWeight(algorithm.GetTotalRegrWeight()),
          fCoxSnell(AkMV::Missing()),
          fNagelkerke(AkMV::Missing()),
          fMcFadden(AkMV::Missing()),
          fpCovariance(algorithm.GetModel().GetHessianGI()) {
        const AkLogModel& model = algorithm.GetModel();
        // The residual degrees of freedom count cases (frequency weights) less the rank: the
        // regression weight only scales a case's contribution, and an aliased parameter is not
        // estimated.
        fDegFreedom = settings.GetDF() > 0.0 ? settings.GetDF() : fTotalFreqWeight - model.GetNNonRedParams();
        // Without an optimizer the three R-squares keep the missing value set above, and
        // GetModelFitStat returns it as it stands.
        if (const AkRegOptimizer* optimizer = algorithm.GetOptimizer())
            optimizer->ComputeRSquares(fCoxSnell, fNagelkerke, fMcFadden);
        const AkBitSet& kept = model.GetRedundancyInfo();
        // The statistics need one redundancy flag per parameter. With 8 parameters and a set of 7
        // flags, fParamStats stays empty and fRedundancy stays default constructed, so callers
        // must check the sizes before they index.
        if (kept.Size() == static_cast<int>(fParameters.size())) {
            fRedundancy = kept;
            fParamStats = MakeRegParamStats(fParameters, fEstimates, kept);
        }
    }

    const AkLogRegSettings& fSettings;
    // The reference is non-const, so the const methods of the outer class can still reach the
    // mutable model through it.
    AkLogAlgorithm& fAlgorithm;
    const std::vector<double>& fMeanValues;
    const AkFactorCounts& fFactorCounts;
    const std::vector<AkRegrParameter>& fParameters;
    const std::vector<double>& fEstimates;
    double fTotalFreqWeight;
    double fTotalRegrWeight;
    // A positive value from the settings wins. Otherwise a total frequency weight of 120 with 7
    // non-redundant parameters gives 113.
    double fDegFreedom;
    double fCoxSnell;
    double fNagelkerke;
    double fMcFadden;
    const AkSymMatrix* fpCovariance;
    std::vector<AkRegrParameterStats> fParamStats;
    AkBitSet fRedundancy;
};

AkLogOutputStats::AkLogOutputStats(const AkLogRegSettings& settings, AkLogAlgorithm& algorithm)
    : fpImpl(std::make_unique<AkLogOutStatsImpl>(settings, algorithm)) {}

AkLogOutputStats::~AkLogOutputStats() = default;

const AkFactorCounts& AkLogOutputStats::GetFactorCounts() const {
    return fpImpl->fFactorCounts;
}
const std::vector<double>& AkLogOutputStats::GetMeanValues() const {
    return fpImpl->fMeanValues;
}
const std::vector<double>& AkLogOutputStats::GetParamEstimates() const {
    return fpImpl->fEstimates;
}
const std::vector<AkRegrParameter>& AkLogOutputStats::GetParameters() const {
    return fpImpl->fParameters;
}
double AkLogOutputStats::GetTotalFreqWeight() const {
    return fpImpl->fTotalFreqWeight;
}
double AkLogOutputStats::GetTotalRegrWeight() const {
    return fpImpl->fTotalRegrWeight;
}
double AkLogOutputStats::GetNDegFreedom() const {
    return fpImpl->fDegFreedom;
}

// A statistic other than the three R-squares yields the missing value rather than an error, so a
// caller cannot tell it from an R-square that was not computed.
double AkLogOutputStats::GetModelFitStat(AkConst::AkModelFitStat stat) const {
    switch (stat) {
    case AkConst::FIT_COX_SNELL: return fpImpl->fCoxSnell;
    case AkConst::FIT_NAGELKERKE: return fpImpl->fNagelkerke;
    case AkConst::FIT_MCFADDEN: return fpImpl->fMcFadden;
    default: return AkMV::Missing();
    }
}

const AkSymMatrix* AkLogOutputStats::GetCovarianceMatrix() const {
    return fpImpl->fpCovariance;
}
const std::vector<AkRegrParameterStats>& AkLogOutputStats::GetParamStats() const {
    return fpImpl->fParamStats;
}
const AkBitSet& AkLogOutputStats::GetRedundancyIndicators() const {
    return fpImpl->fRedundancy;
}
const AkRegRecordValidator& AkLogOutputStats::GetRecordValidator() const {
    return fpImpl->fAlgorithm.GetRecordValidator();
}
const std::vector<int>& AkLogOutputStats::GetDependCategories() const {
    return fpImpl->fAlgorithm.GetModel().GetDependCategories();
}

// Validation comes first, and a rejected record leaves row as it was. For an accepted one the row
// is resized to the model's parameter count and zeroed before the model fills it, so nothing
// survives from a row reused between calls. The reason for a rejection stays in the local status.
bool AkLogOutputStats::ExpandRow(const Record& record, std::vector<double>& row) const {
    AkCommon_820::AkStatus status;
    if (!fpImpl->fAlgorithm.GetRecordValidator().IsValid4Scoring(record, status))
        return false;
    AkLogModel& model = fpImpl->fAlgorithm.GetModel();
    row.assign(static_cast<std::size_t>(model.GetNParameters()), 0.0);
    return model.ExpandRow(row, record.GetAll());
}

// Applies the same validation as the dense overload, but passes indices and values to the model
// without clearing them here.
bool AkLogOutputStats::ExpandRow(const Record& record, std::vector<int>& indices, std::vector<double>& values) const {
    AkCommon_820::AkStatus status;
    if (!fpImpl->fAlgorithm.GetRecordValidator().IsValid4Scoring(record, status))
        return false;
    return fpImpl->fAlgorithm.GetModel().ExpandRow(record.GetAll(), indices, values);
}

void AkLogOutputStats::Cancel() {
    fpImpl->fAlgorithm.Cancel();
}

void AkLogOutputStats::Display() const {
    using namespace AkDisplay_820;
    const AkLogOutStatsImpl& d = *fpImpl;
    DisplayText(1L, "AkLogOutputStats display start");
    DisplayRegOutputBasics(*this);
    DisplayRegOutputCovariance(*this);
    DisplayD("fCoxSnellRSquare", d.fCoxSnell);
    DisplayD("fNagelkerkeRSquare", d.fNagelkerke);
    DisplayD("fMcFaddenRSquare", d.fMcFadden);
    DisplayText(1L, "AkLogOutputStats display end");
}

} // namespace ReVero_820
