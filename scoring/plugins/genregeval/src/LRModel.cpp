#include "genregeval/LRModel.h"

#include "LinearScoring.h"
#include "genregeval/GenRegStatus.h"
#include "genregeval/LRResult.h"
#include "genregeval/PCovMatrix.h"

#include <algorithm>
#include <cmath>

namespace AkVelmoraScore_820 {

namespace {
constexpr double kSysmis = NumericValue::gSysmisValue;
} // namespace

const char* const LRModel::kDummyCategory = "LRdummy";

LRModel::LRModel() : fDummyCategory(kDummyCategory) {}

double LRModel::t05(double df) { return LinearScoring::T05(df); }

bool LRModel::Setup() {
    AddCategory(fDummyCategory);
    // The tables are created even when a predictor cannot be resolved, so that a failed model
    // is still complete enough to be displayed and destroyed.
    const bool resolved = ResolvePredictors();
    CreateTables();
    CreatePCovMatrix();
    // Parameter k is the coefficient of predictor k and the last one the intercept; any other
    // count would read coefficients or covariances of parameters that do not exist.
    return resolved && fParameterMap.size() == fPredictorMap.size() + 1;
}

AkScore::AkStatus LRModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    if (record == nullptr) return GenRegStatus::Error(GenRegStatus::kInvalidRecord);
    PrepareIndexes(record, derivedGiven);
    bool created = false;
    LRResult* out = LinearScoring::AcquireResult(result, fpTargetVar, created);
    ForgetOutputFields(out);

    bool predictionMissing = false;
    const AkScore::AkStatus status =
        ReadPredictorsByVarIndex(record, derivedGiven, SubstituteSource::kReplacementOrMean, predictionMissing);
    if (predictionMissing) out->SetPrediction(new NumericValue(kSysmis));
    if (!status.IsOK()) return status;

    const std::vector<const ScoreValue*>& held = GetHeldValues();
    const size_t n = fvPredictorVars.size();
    fvX.resize(n);
    for (size_t k = 0; k < n; ++k) fvX[k] = k < held.size() ? NumberAtUse(fvPredictorVars[k], held[k]) : 0.0;

    // Covariance cells outside the matrix read as 0.
    auto cov = [this](size_t i, size_t k) {
        return fpPCovMatrix == nullptr ? 0.0 : fpPCovMatrix->GetCell(static_cast<int>(i), static_cast<int>(k));
    };

    double eta = Beta(n);
    double v = 0.0;
    if (!fPredictionOnly) {
        v = cov(n, n);
        for (size_t k = 0; k < n; ++k) {
            const double c = cov(n, k);
            if (c != 0.0 && fvX[k] != 0.0) v += 2.0 * c * fvX[k];
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const double xi = fvX[i];
        if (xi == 0.0) continue;
        const double beta = Beta(i);
        if (beta != 0.0) eta += beta * xi;
        if (fPredictionOnly) continue;
        // A predictor with beta 0 still carries its covariance terms.
        for (size_t k = 0; k < n; ++k) {
            const double c = cov(i, k);
            if (c != 0.0 && fvX[k] != 0.0) v += c * xi * fvX[k];
        }
    }

    LinearScoring::StorePrediction(out, created, GetTargetRescale().Apply(eta));
    if (fPredictionOnly) {
        FillOutputFields(record, out);
        return status;
    }

    const double s = std::sqrt(std::max(v, 0.0));
    out->SetStdDev(s);
    const double t = t05(fDF);
    if (t != kSysmis) {
        out->SetCIBottom(eta - s * t);
        out->SetCITop(eta + s * t);
    } else {
        out->SetCIBottom(kSysmis);
        out->SetCITop(kSysmis);
    }
    FillOutputFields(record, out);
    return status;
}

void LRModel::Display(std::ostream& out) const {
    out << "Begin display of LRModel\n";
    RegressionModel::Display(out);
    out << "End display of LRModel\n";
}

} // namespace AkVelmoraScore_820
