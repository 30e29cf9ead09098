/*
 * Scores a target with exactly two categories by a logistic model: the reference row receives the
 * linear predictor, the other row stays at 0, and exponentials of the two give the probabilities.
 * Contrast matrices are filed by predictor index, so predictors must be added first, and Setup
 * needs a matrix for each factor. FinishSetup then derives the betas and active predictors that
 * scoring reads. For each record GetScore reads the predictors, computes the linear predictor,
 * normalizes the probabilities and picks a row. These steps pass their values through member
 * vectors that the next record overwrites, so one model scores one record at a time.
 */
#include "genregeval/BLRModel.h"

#include "genregeval/GenRegStatus.h"
#include "genregeval/MLRResult.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"

#include <algorithm>
#include <cmath>

namespace AkVelmoraScore_820 {

namespace {

constexpr double kSysmis = NumericValue::gSysmisValue;

} // namespace

BLRModel::BLRModel() = default;

BLRModel::~BLRModel() = default;

// Rows of the matrix belong to the level seen in the record and columns to the level named by a
// parameter's cell, both positioned by levels. An unknown predictor name gives false and stores
// nothing; a repeated call replaces the earlier matrix.
bool BLRModel::SetContrastMatrix(const std::string& factor, const Matrix& matrix, const std::vector<double>& levels) {
    const int index = GetPredictorIndex(factor);
    if (index < 0) return false;
    const size_t at = static_cast<size_t>(index);
    if (fvContrastMatrices.size() <= at) fvContrastMatrices.resize(at + 1);
    if (fvFactorLevels.size() <= at) fvFactorLevels.resize(at + 1);
    fvContrastMatrices[at] = matrix;
    fvFactorLevels[at] = levels;
    return true;
}

// Takes ownership of category and releases the one held before. GetScore resolves it to a row on
// the first record and keeps that row, so it has to be set before scoring starts.
void BLRModel::SetReferencedTargetCate(ScoreValue* category) { fpRefTargetCategory.reset(category); }

bool BLRModel::Setup() {
    AddTargetCategories();
    bool ok = ResolvePredictors();
    for (size_t j = 0; ok && j < fvPredictorVars.size(); ++j) {
        // A factor is coded through its contrast matrix; without one it cannot be scored.
        if (fvPredictorRoles[j] == ScoreModel::kRoleFactor &&
            (j >= fvContrastMatrices.size() || fvContrastMatrices[j].empty())) {
            ok = false;
        }
    }
    // The tables and scratch vectors are made even when a check above has failed; only the return
    // value reports the failure.
    CreateTables();
    // Each cell starts as system-missing, which marks a predictor that takes no part in the
    // parameter.
    fvNumericPPMatrix.assign(fParameterMap.size(), std::vector<double>(fvPredictorVars.size(), kSysmis));
    fvLinearPredictors.assign(fCategoryMap.size(), 0.0);
    fvProbabilities.assign(fCategoryMap.size(), 0.0);
    fvAbsent.assign(fvPredictorVars.size(), 0);
    // Grows the lists to one entry per predictor and never shrinks them, since
    // ComputeLinearPredictor indexes them by predictor without a bounds check.
    fvContrastMatrices.resize(std::max(fvContrastMatrices.size(), fvPredictorVars.size()));
    fvFactorLevels.resize(std::max(fvFactorLevels.size(), fvPredictorVars.size()));
    return ok && fCategoryMap.size() == 2;
}

// Reads the record when validation is off: no missing-value policy applies, and fvAbsent keeps a
// missing value apart from a real 0.
void BLRModel::ReadPredictorsUnchecked(const ScoreCaseRecord* record, bool derivedGiven) {
    const ScoreCaseRecord* derivedRecord = FetchDerivedRecord(record, derivedGiven);
    const size_t n = fvPredictorVars.size();
    if (fvPredictorValues.size() != n) fvPredictorValues.assign(n, 0.0);
    if (fvAbsent.size() != n) fvAbsent.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const int at = static_cast<int>(i);
        const ScoreValue* value = CachedValue(at, record, derivedGiven, derivedRecord, DerivedSource::kDerivedRecord);
        // An absent value never carries the previous record's number over.
        fvAbsent[i] = value == nullptr ? 1 : 0;
        fvPredictorValues[i] = value == nullptr ? 0.0 : CachedNumber(at, value);
    }
}

// The first matching level wins; -1 means that x is none of the factor's levels.
int BLRModel::LevelPosition(size_t predictor, double x) const {
    const std::vector<double>& levels = fvFactorLevels[predictor];
    for (size_t l = 0; l < levels.size(); ++l) {
        if (NumericValue::IsEqual(levels[l], x)) return static_cast<int>(l);
    }
    return -1;
}

AkScore::AkStatus BLRModel::ComputeLinearPredictor() {
    const size_t row = static_cast<size_t>(fRefCategoryIndex);
    for (double& eta : fvLinearPredictors) eta = 0.0;
    const std::vector<double>* betas = row < fvCategoryBetas.size() ? &fvCategoryBetas[row] : nullptr;
    // Without betas for the reference row both predictors stay 0, so each category ends with
    // probability 0.5.
    if (betas == nullptr) return AkScore::AkStatus();
    double eta = 0.0;
    for (size_t i = 0; i < betas->size(); ++i) {
        const double beta = (*betas)[i];
        // A zero coefficient skips the whole parameter, so its factors are not looked up and
        // cannot fail the record.
        if (beta == 0.0) continue;
        double product = 1.0;
        bool active = true;
        for (int predictor : fvActivePredictors[i]) {
            const size_t j = static_cast<size_t>(predictor);
            const double v = fvNumericPPMatrix[i][j];
            const double x = fvPredictorValues[j];
            if (fvPredictorRoles[j] == ScoreModel::kRoleFactor) {
                const int c = LevelPosition(j, v);
                // An absent factor holds the number 0, which could match a real level 0; the flag
                // forces -1 instead. With levels 1, 2, 3, a record value of 2 and a cell of 1 give
                // k = 1 and c = 0, hence contrast[1][0].
                const int k = fvAbsent[j] != 0 ? -1 : LevelPosition(j, x);
                const Matrix& contrast = fvContrastMatrices[j];
                // A level without a contrast row, or a row without the cell's column, cannot be
                // coded.
                if (c < 0 || k < 0 || static_cast<size_t>(k) >= contrast.size() ||
                    static_cast<size_t>(c) >= contrast[static_cast<size_t>(k)].size()) {
                    return GenRegStatus::Error(GenRegStatus::kNoContrastRow);
                }
                product *= contrast[static_cast<size_t>(k)][static_cast<size_t>(c)];
            } else if (x == 0.0) {
                product = 0.0;
                // The loop goes on, so a later factor that cannot be coded still fails the record.
                // The flag also keeps the term out of the sum if a later power overflows, because
                // 0 times infinity is NaN and would pass the nonzero test.
                active = false;
            } else if (v == 1.0) {
                product *= x; // pow(x, 1) is x exactly
            } else if (v > 0.0 && x != 1.0) {
                product *= std::pow(x, v);
            }
        }
        // A parameter without predictors keeps the product 1 and adds its beta unchanged, as an
        // intercept does.
        if (active && product != 0.0) eta += product * beta;
    }
    if (row < fvLinearPredictors.size()) fvLinearPredictors[row] = eta;
    return AkScore::AkStatus();
}

// Without a cutoff the larger linear predictor wins and a tie goes to row 0. With one,
// fTargetRefCategory wins only when its probability is strictly above the cutoff: at cutoff 0.3, a
// probability of 0.4 selects it although the other category has 0.6.
int BLRModel::PredictedRow() const {
    if (fCutoff <= 0.0 || fTargetRefCategory.empty()) return fvLinearPredictors[0] < fvLinearPredictors[1] ? 1 : 0;
    int predicted = -1;
    for (const auto& category : fCategoryMap) {
        if (category.first == fTargetRefCategory) {
            if (fvProbabilities[static_cast<size_t>(category.second)] > fCutoff) return category.second;
        } else {
            predicted = category.second;
        }
    }
    return predicted;
}

AkScore::AkStatus BLRModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    if (record == nullptr) return GenRegStatus::Error(GenRegStatus::kInvalidRecord);
    PrepareIndexes(record, derivedGiven);

    bool created = false;
    MLRResult* own = MLRResult::Acquire(result, fpTargetVar, created);
    ForgetOutputFields(own);

    if (fRefCategoryIndex == -1) {
        if (fpRefTargetCategory != nullptr) {
            const auto found = fCategoryMap.find(CategoryKey(*fpRefTargetCategory));
            if (found == fCategoryMap.end()) return GenRegStatus::Error(GenRegStatus::kReferenceCategoryUnknown);
            fRefCategoryIndex = found->second;
        } else {
            fRefCategoryIndex = 1;
        }
    }

    AkScore::AkStatus status;
    if (fScoreCaseValidationCheck) {
        bool predictionMissing = false;
        status = ReadPredictorsCached(record, derivedGiven, DerivedSource::kDerivedRecord, true, predictionMissing);
        // The validated read does not fill fvAbsent, so flags left by an earlier unchecked read
        // must be cleared.
        for (char& absent : fvAbsent) absent = 0;
        if (predictionMissing) {
            WriteMissingPrediction(result, created,
                                   fpTargetVar != nullptr && fpTargetVar->GetVarType() != ScoreDictVar::kNUMERIC_VAR);
        }
        if (!status.IsOK()) return status;
    } else {
        ReadPredictorsUnchecked(record, derivedGiven);
    }

    status = ComputeLinearPredictor();
    if (!status.IsOK()) return status;

    // The probabilities are computed in prediction-only mode as well: the cutoff rule needs the
    // reference category's; only the pairs are left out there.
    const double eta0 = fvLinearPredictors[0];
    const double eta1 = fvLinearPredictors[1];
    const double largest = std::max(eta0, eta1);
    // Subtracting the largest value leaves the ratios unchanged and keeps std::exp from
    // overflowing. One row is 0 beforehand, so predictors 0 and ln 3 give exponentials 1 and 3,
    // sum 4, and probabilities 0.25 and 0.75.
    const double shift = largest > kExpBound ? largest : 0.0;
    double sum = 0.0;
    for (size_t k = 0; k < 2; ++k) {
        const double eta = fvLinearPredictors[k] - shift;
        fvProbabilities[k] = eta >= -kExpBound ? std::exp(eta) : 0.0;
        sum += fvProbabilities[k];
    }
    for (size_t k = 0; k < 2; ++k) fvProbabilities[k] /= sum;

    const int predictedRow = PredictedRow();
    const bool update = !own->GetAllValuePercent().empty();
    size_t position = 0;  // the pair of the category in a result this model filled
    for (const auto& category : fCategoryMap) {
        const std::string& key = category.first;
        if (!fPredictionOnly) {
            const double p = fvProbabilities[static_cast<size_t>(category.second)];
            if (update) {
                // Pairs were added in category map order, so counting along the same map finds
                // each one again in a reused result.
                own->SetPercent(key, p, position++);
            } else if (fpTargetVar != nullptr) {
                own->AddValuePercent(fpTargetVar->ToMyValue(key), p);
            }
        }
        if (category.second == predictedRow) own->SetPredictedCategory(key, created);
    }
    FillOutputFields(record, own);
    return status;
}

void BLRModel::Display(std::ostream& out) const {
    out << "Begin display of BLRModel" << std::endl;
    out << "Contrast matrices:" << std::endl;
    for (size_t j = 0; j < fvContrastMatrices.size(); ++j) {
        if (fvContrastMatrices[j].empty()) continue;
        std::string name;
        // The map is keyed by name, so the factor's name is found by searching for its index.
        for (const auto& predictor : fPredictorMap) {
            if (predictor.second == static_cast<int>(j)) name = predictor.first;
        }
        DisplayMatrix("For factor " + name, fvContrastMatrices[j], out);
        out.flush();
    }
    RegressionModel::Display(out);
    out << "End display of BLRModel" << std::endl;
}

} // namespace AkVelmoraScore_820
