/*
 * Takes a snapshot of a fitted model when it is constructed and serves it through plain getters.
 * Estimates, counts, weights and fit values are held as members of its own, so later changes to
 * the model do not show in them. Record validation, row expansion and cancelling go back to the
 * algorithm, which must therefore outlive this object.
 */
#include "lsqcore/AkGLMOutputStats.h"

#include "AkRegOutputDisplay.h"
#include "AkRegParamStatsFill.h"

#include "lsqcore/AkFactorCounts.h"
#include "lsqcore/AkGLMAlgorithm.h"
#include "lsqcore/AkRegSettings.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/core/Record.h"

namespace ReVero_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::Record;

class AkGLMOutputStats::AkGLMOutStatsImpl {
public:
    AkGLMOutStatsImpl(const AkRegSettings& settings, AkGLMAlgorithm* algorithm);

    // Not owned; it is used after construction by the validator, ExpandRow and Cancel calls.
    AkGLMAlgorithm* fpAlgorithm;
    std::vector<double> fMeanValues;
    AkFactorCounts fFactorCounts;
    std::vector<AkRegrParameter> fParameters;
    std::vector<double> fParamEstimates;
    double fTotalFreqWeight;
    double fTotalRegrWeight;
    double fNDegFreedom;
    double fMultipleRSquare;
    double fRootMSE;
    std::unique_ptr<AkSymMatrix> fpCovariance;
    std::vector<AkRegrParameterStats> fParamStats;
    // Holds one bit per parameter, set when that parameter was swept, that is, when it could be
    // estimated.
    AkBitSet fRedundancy;
};

// Runs after the fit and the error pass are finished, because R square and the root error are read
// once, here.
AkGLMOutputStats::AkGLMOutStatsImpl::AkGLMOutStatsImpl(const AkRegSettings& settings, AkGLMAlgorithm* algorithm)
    : fpAlgorithm(algorithm),
      fMeanValues(algorithm->GetMeanValues()),
      fFactorCounts(algorithm->GetFactorCounts()),
      fParameters(algorithm->GetModel().GetParameters()),
      fParamEstimates(algorithm->GetModel().GetParamEstimates()),
      fTotalFreqWeight(algorithm->GetTotalFreqWeight()),
      fTotalRegrWeight(algorithm->GetTotalRegrWeight()),
      fMultipleRSquare(algorithm->GetModel().GetMultipleRSquare()),
      fRootMSE(algorithm->GetModel().GetRootMeanSquareError()) {
    const AkGLMModel& model = algorithm->GetModel();
    const AkBitSet& swept = model.GetRedundancyInfo();
    const int n = static_cast<int>(fParameters.size());

    // The model's set has one more bit, for the dependent; copying the first n bits keeps it out
    // of the count below.
    fRedundancy = AkBitSet(n);
    for (int j = 0; j < n; ++j)
        fRedundancy.Set(j, swept.IsIn(j));
    fParamStats = MakeRegParamStats(fParameters, fParamEstimates, swept);

    // Every parameter that was not swept is aliased with the ones before it: the residual degrees
    // of freedom lose one per estimable parameter only.
    const double df = settings.GetDF();
    // A positive value in the settings wins. Otherwise a frequency weight of 100 with 5
    // parameters, one of them aliased, gives 100 - 4 = 96.
    fNDegFreedom = df > 0.0 ? df : fTotalFreqWeight - static_cast<double>(fRedundancy.InSet());

    // Being n by n, the matrix has no room for the dependent's row, which is cut off.
    fpCovariance = std::make_unique<AkSymMatrix>(n, true);
    if (const AkSymMatrix* zz = model.GetZPrimeZ()) {
        zz->ExtractFirstNRows(*fpCovariance);
        // Sweeping leaves the inverse block with its sign reversed, and this turns it back.
        // Without a matrix in the model the block stays as it was constructed.
        fpCovariance->ChangeSign();
    }
}

AkGLMOutputStats::AkGLMOutputStats(const AkRegSettings& settings, AkGLMAlgorithm& algorithm)
    : fpImpl(std::make_unique<AkGLMOutStatsImpl>(settings, &algorithm)) {}

AkGLMOutputStats::~AkGLMOutputStats() = default;

const AkFactorCounts& AkGLMOutputStats::GetFactorCounts() const { return fpImpl->fFactorCounts; }
const std::vector<double>& AkGLMOutputStats::GetMeanValues() const { return fpImpl->fMeanValues; }
const std::vector<double>& AkGLMOutputStats::GetParamEstimates() const { return fpImpl->fParamEstimates; }
const std::vector<AkRegrParameter>& AkGLMOutputStats::GetParameters() const { return fpImpl->fParameters; }
double AkGLMOutputStats::GetTotalFreqWeight() const { return fpImpl->fTotalFreqWeight; }
double AkGLMOutputStats::GetTotalRegrWeight() const { return fpImpl->fTotalRegrWeight; }
double AkGLMOutputStats::GetNDegFreedom() const { return fpImpl->fNDegFreedom; }

// Any statistic other than these two is answered with the missing value, not with an error.
double AkGLMOutputStats::GetModelFitStat(AkConst::AkModelFitStat stat) const {
    switch (stat) {
    case AkConst::FIT_ROOT_MEAN_SQUARE_ERROR: return fpImpl->fRootMSE;
    case AkConst::FIT_MULTIPLE_R_SQUARE: return fpImpl->fMultipleRSquare;
    default: return AkMV::Missing();
    }
}

// The matrix belongs to this object, and the pointer is good for as long as the object lives.
const AkSymMatrix* AkGLMOutputStats::GetCovarianceMatrix() const { return fpImpl->fpCovariance.get(); }
const std::vector<AkRegrParameterStats>& AkGLMOutputStats::GetParamStats() const { return fpImpl->fParamStats; }
const AkBitSet& AkGLMOutputStats::GetRedundancyIndicators() const { return fpImpl->fRedundancy; }

const AkRegRecordValidator& AkGLMOutputStats::GetRecordValidator() const {
    return fpImpl->fpAlgorithm->GetRecordValidator();
}

// Checks the record as for scoring and then lets the model fill the row. The reason for a refusal
// stays in the local status; the caller learns just true or false. A record refused by the
// validator leaves row unchanged.
bool AkGLMOutputStats::ExpandRow(const Record& record, std::vector<double>& row) const {
    AkStatus scratch;
    if (!fpImpl->fpAlgorithm->GetRecordValidator().IsValid4Scoring(record, scratch))
        return false;
    // With exactly n entries there is no slot for the dependent, so the model does not write it.
    row.assign(fpImpl->fParameters.size(), 0.0);
    return fpImpl->fpAlgorithm->GetModel().ExpandRow(row, record.GetAll());
}

void AkGLMOutputStats::Cancel() { fpImpl->fpAlgorithm->Cancel(); }

void AkGLMOutputStats::Display() const {
    using namespace AkDisplay_820;
    const AkGLMOutStatsImpl& m = *fpImpl;
    DisplayText(1L, "AkGLMOutputStats display start");
    DisplayRegOutputBasics(*this);
    DisplayD("RMSE", m.fRootMSE);
    DisplayD("Multiple R Square", m.fMultipleRSquare);
    DisplayRegOutputCovariance(*this);
    DisplayText(1L, "AkGLMOutputStats display end");
}

} // namespace ReVero_820
