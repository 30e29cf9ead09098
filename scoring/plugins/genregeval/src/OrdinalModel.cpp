/*
 * Scores a case with an ordinal regression: it sums the linear predictor, turns thresholds into
 * cumulative probabilities and differences these into one probability per category. Setup must run
 * first, since it fixes the rows, tables and vectors that GetScore fills again for a case.
 * GetScore reads the predictors into the held values, LinearPredictor multiplies them out,
 * ComputeCumProb supplies the cumulative values and WriteOutput stores the outcome. Thresholds sit
 * in column 0 of the parameter table, one per row, while the slopes share the single row n - 2.
 */
#include "genregeval/OrdinalModel.h"

#include "genregeval/GenRegStatus.h"
#include "genregeval/MLRResult.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "genregeval/PPCMatrix.h"
#include "genregeval/ParamTable.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoreVarStats.h"
#include "statbase/dist/AkDistFun.h"

#include <cmath>

namespace AkVelmoraScore_820 {

namespace {

constexpr double kSysmis = NumericValue::gSysmisValue;
constexpr double kPi = 3.14159265358979323846;

} // namespace

// A failed check does not stop the work: the tables and vectors are still made and only the return
// value tells. The categories come before CreateTables because the parameter table takes its row
// count from them; parameters and predictors must already be registered by then.
bool OrdinalModel::Setup() {
    bool ok = true;
    AddTargetCategories();
    // The slopes sit in row n - 2: a target with fewer than two categories has none.
    if (fCategoryMap.size() < 2) ok = false;
    if (!ResolvePredictors()) ok = false;
    fBasePredictorCount = static_cast<int>(fvPredictorVars.size());
    if (fOffsetKind == kOffsetVariable) {
        fOffsetIndex = static_cast<int>(fvPredictorVars.size());
        // The offset goes in after ResolvePredictors, which would overwrite the slot, and after
        // the base count is taken, so that count still covers the predictors alone.
        AppendPredictorVar(fpOffsetVar);
    }
    CreateTables();
    fvThresholds.assign(fCategoryMap.size(), 0.0);
    fvProbabilities.assign(fCategoryMap.size(), 0.0);
    return ok;
}

// System-missing passes straight through, and an unknown link code also gives it. At x = 0 logit
// and cauchit give 0.5, complementary log-log 1 - exp(-1), about 0.632, and negative log-log
// exp(-1), about 0.368.
double OrdinalModel::CInvLinkFunction(int link, double x) {
    if (x == kSysmis) return kSysmis;
    switch (link) {
    case kLogit:
        // Without this cut exp(x) overflows a little above 709 and the quotient becomes infinity
        // over infinity, which is not a number.
        if (x > 709.0) return 1.0;
        if (x <= -708.0) return 0.0;
        return std::exp(x) / (1.0 + std::exp(x));
    case kCauchit:
        return std::atan(x) / kPi + 0.5;
    case kCLogLog: {
        if (x > 709.0) return 1.0;
        if (x <= -708.0) return 0.0;
        const double e = std::exp(x);
        return e > 708.0 ? 1.0 : 1.0 - std::exp(-e);
    }
    case kNLogLog: {
        if (x < -709.0) return 0.0;
        if (x >= 708.0) return 1.0;
        const double e = std::exp(-x);
        return e >= 708.0 ? 0.0 : std::exp(-e);
    }
    case kProbit:
        return ReVero_820::AkDistFun::CdfNorm(x, 0.0, 1.0);
    default:
        return kSysmis;
    }
}

const char* OrdinalModel::LinkText(int link) {
    switch (link) {
    case kLogit: return "Logit";
    case kCauchit: return "Cauchit";
    case kCLogLog: return "Complementary log-log";
    case kNLogLog: return "Negative log-log";
    case kProbit: return "Probit";
    default: return "";
    }
}

// Starts at parameter 1, because column 0 holds the thresholds. With slope 0.5, a matching factor
// level and a covariate of 3 with exponent 2, x becomes 9 and adds 4.5 to eta. A parameter with no
// matrix cells keeps x = 1 and adds its bare slope.
double OrdinalModel::LinearPredictor(int visited) const {
    double eta = 0.0;
    const int rows = static_cast<int>(fCategoryMap.size());
    const int slopeRow = rows - 2;
    const int columns = fpPPCMatrix != nullptr ? fpPPCMatrix->GetNumOfColumns() : 0;
    for (int i = 1; i < fParamCount; ++i) {
        const ParamTableCell* cell = slopeRow >= 0 ? fpParamTable->GetCell(slopeRow, i) : nullptr;
        const double beta = cell != nullptr ? cell->GetBeta() : 0.0;
        if (beta == 0.0) continue;
        double x = 1.0;
        // The bound on columns keeps an offset variable out of the product even when visited
        // counts its slot, since the matrix has columns for the predictors only.
        for (int j = 0; j < visited && j < columns && x != 0.0; ++j) {
            const ScoreValue* ppc = fpPPCMatrix->GetCell(i, j);
            if (ppc == nullptr) continue;
            const size_t at = static_cast<size_t>(j);
            const ScoreValue* value = GetHeldValues()[at];
            // An absent value (possible only with validation off) matches no factor level and
            // is 0 as a covariate.
            if (value == nullptr) {
                x = 0.0;
            } else if (fvPredictorRoles[at] == kRoleFactor) {
                if (!(*ppc == *value)) x = 0.0;
            } else {
                const double v = NumberAtUse(fvPredictorVars[at], value);
                const double e = ppc->GetDouble();
                if (v == 0.0) {
                    x = 0.0;
                } else if (e == 1.0) {
                    x *= v; // pow(v, 1) is v exactly
                } else if (e > 0.0 && v != 1.0) {
                    x *= std::pow(v, e);
                }
            }
        }
        if (x != 0.0) eta += x * beta;
    }
    return eta;
}

// When the offset was not among the checked slots its held value was never read for this case, so
// it is fetched from the record here. An absent value counts as 0.
double OrdinalModel::OffsetVarNumber(const ScoreCaseRecord* record, bool derivedGiven,
                                     const ScoreCaseRecord* derivedRecord) const {
    if (fOffsetIndex < 0) return 0.0;
    const ScoreValue* value = ChecksOffsetVar() ? GetHeldValues()[static_cast<size_t>(fOffsetIndex)]
                                                : VarIndexValue(fOffsetIndex, record, derivedGiven, derivedRecord);
    return value != nullptr ? PredictorNumber(static_cast<size_t>(fOffsetIndex), value->GetDouble()) : 0.0;
}

AkScore::AkStatus OrdinalModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    if (record == nullptr) {
        return ChecksOffsetVar() ? GenRegStatus::Error(GenRegStatus::kInvalidRecord)
                                 : TracedError(GenRegStatus::kInvalidRecord);
    }
    PrepareIndexes(record, derivedGiven);
    bool created = false;
    MLRResult* own = MLRResult::Acquire(result, fpTargetVar, created);
    // Done before the predictors are read, because the failing paths below return without reaching
    // FillOutputFields.
    ForgetOutputFields(own);
    const ScoreCaseRecord* derivedRecord = FetchDerivedRecord(record, derivedGiven);

    bool predictionMissing = false;
    // The offset variable is checked with the predictors only where the model says so.
    const int visited = ChecksOffsetVar() ? static_cast<int>(fvPredictorVars.size()) : fBasePredictorCount;
    const AkScore::AkStatus status = ReadPredictorsByVarIndex(record, derivedGiven, SubstituteSource::kReplacementOrMean,
                                                              predictionMissing, true, visited);
    if (predictionMissing) {
        WriteMissingPrediction(own, created,
                               fpTargetVar != nullptr && fpTargetVar->GetVarType() == ScoreDictVar::STRING_VAR);
    }
    if (!status.IsOK()) return status;

    const int n = static_cast<int>(fCategoryMap.size());
    double eta = LinearPredictor(visited);
    if (fOffsetKind == kOffsetFixed) eta += fOffsetValue;
    if (fOffsetKind == kOffsetVariable) eta += OffsetVarNumber(record, derivedGiven, derivedRecord);
    fEta = eta;

    for (int c = 0; c < n; ++c) {
        const ParamTableCell* cell = fpParamTable->GetCell(c, 0);
        fvThresholds[static_cast<size_t>(c)] = cell != nullptr ? cell->GetBeta() : 0.0;
    }
    // A cumulative value below the last accepted one (decreasing thresholds) gives its
    // category 0; the next is differenced against the last accepted value.
    int best = 0;
    // With logit, eta 0 and thresholds -1 and 1, the cumulative values are about 0.269, 0.731 and
    // 1, so the probabilities are 0.269, 0.462 and 0.269 and row 1 wins. With cumulative values
    // 0.5, 0.4 and 1 the probabilities are 0.5, 0 and 0.5, because prev stays at 0.5.
    if (n > 0) {
        double cum = ComputeCumProb(fLinkFunction, n, 0, eta, fvThresholds);
        fvProbabilities[0] = cum == kSysmis ? 0.0 : cum;
        double prev = fvProbabilities[0];
        for (int c = 1; c < n; ++c) {
            cum = ComputeCumProb(fLinkFunction, n, c, eta, fvThresholds);
            double& p = fvProbabilities[static_cast<size_t>(c)];
            if (cum == kSysmis || cum < prev) {
                p = 0.0;
            } else {
                p = cum - prev;
                prev = cum;
            }
        }
        for (int c = 1; c < n; ++c) {
            if (Beats(fvProbabilities[static_cast<size_t>(c)], fvProbabilities[static_cast<size_t>(best)])) best = c;
        }
    }
    WriteOutput(own, created, best);
    FillOutputFields(record, own);
    return status;
}

void OrdinalModel::WriteOutput(MLRResult* result, bool created, int predictedRow) {
    // The map runs in key order, not row order, so the row must come from the entry. Position
    // counts pairs in that same key order, which is how they were added, and so must advance once
    // per category.
    const bool update = !result->GetAllValuePercent().empty();
    size_t position = 0;  // the pair of the category in a result this model filled
    for (const auto& category : fCategoryMap) {
        const std::string& name = category.first;
        const int row = category.second;
        if (!fPredictionOnly) {
            const double p = fvProbabilities[static_cast<size_t>(row)];
            if (update) {
                result->SetPercent(name, p, position++);
            } else if (fpTargetVar != nullptr) {
                result->AddValuePercent(fpTargetVar->ToMyValue(name), p);
            }
        }
        if (row == predictedRow) result->SetPredictedCategory(name, created);
    }
}

} // namespace AkVelmoraScore_820
