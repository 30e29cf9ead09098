#include "genregeval/CLRModel.h"

#include "genregeval/CLRResult.h"
#include "genregeval/GenRegStatus.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/RememberedCast.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"

#include <algorithm>
#include <cmath>

namespace AkVelmoraScore_820 {

namespace {

constexpr size_t kEventRow = 0;

// The caller's result when it is a CLRResult, else a new one for target stored in result (a
// result of another type is deleted first); created tells which.
CLRResult* AcquireResult(ScoreResult*& result, const ScoreDictVar* target, bool& created) {
    created = false;
    if (result != nullptr && result->GetScoreResultType() == ScoreResult::RT_CLR) {
        return static_cast<CLRResult*>(result);
    }
    delete result;
    auto* own = new CLRResult(target);
    result = own;
    created = true;
    return own;
}

} // namespace

CLRModel::CLRModel() { SetMissingValuePolicy(kMVPolicyMissing); }

bool CLRModel::Setup() {
    const ScoreValueLabelSet* labels = fpTargetVar != nullptr ? fpTargetVar->GetValueLabels() : nullptr;
    const ScoreValue* event = nullptr;
    if (labels != nullptr) {
        const auto& all = labels->GetAllValueLabels();
        if (!all.empty() && all.front() != nullptr) event = all.front()->GetValue();
    }
    if (event == nullptr) return false;
    AddCategory(CategoryKey(*event));
    // An event category named like the internal one leaves a single row: nothing to set the
    // event against.
    AddCategory(fDummyCategory);
    if (fCategoryMap.size() != 2 || fParameterMap.empty() || fPredictorMap.empty()) return false;
    if (!ResolvePredictors()) return false;
    CreateTables();
    fvLinearPredictors.assign(fCategoryMap.size(), 0.0);
    return true;
}

AkScore::AkStatus CLRModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    if (record == nullptr) return GenRegStatus::Error(GenRegStatus::kInvalidRecord);
    PrepareIndexes(record, derivedGiven);
    bool created = false;
    CLRResult* own = AcquireResult(result, fpTargetVar, created);
    ForgetOutputFields(own);

    // Policy 1 (and 0 without a substitute) makes the share missing; policy 2 fails the record
    // and leaves the prediction as it was.
    bool predictionMissing = false;
    const AkScore::AkStatus status =
        ReadPredictorsByVarIndex(record, derivedGiven, SubstituteSource::kReplacementOrMean, predictionMissing);
    if (predictionMissing) WriteMissingPrediction(own, created, false);
    if (!status.IsOK()) return status;

    // One linear predictor per row; the internal row has no parameter cells and stays 0.
    const size_t rows = std::min(fvLinearPredictors.size(), fvCategoryBetas.size());
    double largest = 0.0;
    for (size_t r = 0; r < rows; ++r) {
        const std::vector<double>& betas = fvCategoryBetas[r];
        double eta = 0.0;
        for (size_t j = 0; j < betas.size(); ++j) {
            const double beta = betas[j];
            if (beta == 0.0) continue;
            const double x = DesignValue(static_cast<int>(j), beta, DesignRule::kGeneralized);
            if (x != 0.0) eta += x * beta;
        }
        fvLinearPredictors[r] = eta;
        if (r == 0 || eta > largest) largest = eta;
    }

    // Shift only when the largest would overflow; an exponential below the bound counts as 0.
    const double shift = largest > kExpBound ? largest : 0.0;
    double sum = 0.0;
    double event = 0.0;
    for (size_t r = 0; r < rows; ++r) {
        const double eta = fvLinearPredictors[r] - shift;
        const double p = eta >= -kExpBound ? std::exp(eta) : 0.0;
        if (r == kEventRow) event = p;
        sum += p;
    }
    const double share = event / sum;

    ScoreValue* prediction = created ? nullptr : own->GetPrediction();
    auto* number = prediction != nullptr && prediction->GetType() == ScoreValue::NUMERIC
                       ? CastTo<NumericValue>(prediction)
                       : nullptr;
    if (number != nullptr) {
        number->SetDoubleValue(share);
    } else {
        own->SetPrediction(new NumericValue(share));
    }
    FillOutputFields(record, own);
    return status;
}

void CLRModel::Display(std::ostream& out) const {
    out << "\nBegin display of CLRModel\n";
    RegressionModel::Display(out);
    out << "End display of CLRModel\n";
}

} // namespace AkVelmoraScore_820
