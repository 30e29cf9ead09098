/*
 * Scores records with a single naive Bayes sub-model and picks the winning target category.
 * GetScore wraps ScoreRecord, which encodes the inputs, computes the posteriors and fills the
 * result, and then adds the Output fields. The target variable should be set before the counts,
 * since its category list gives the width to which tables and priors are padded. Index set-up and
 * table widening happen lazily while records are scored, and later records reuse them.
 */
#include "nbeval/NaiveBayesModel.h"

#include "nbeval/NaiveBayesClsResult.h"
#include "pmmlcore/ScoreStatusCodes.h"

#include <algorithm>
#include <cmath>

namespace AkVelmoraScore_820 {

// Categories are taken over only from a field that has value labels, so a target whose values are
// learnt from the document has to be set again once its labels exist.
void NaiveBayesModel::SetTargetVar(const ScoreDictVar* field) {
    fpTarget = field;
    if (field != nullptr && field->GetValueLabels() != nullptr) {
        fvTargetCategories = ModelHelpers::TargetCategoriesOf(field);
    }
}

void NaiveBayesModel::SetTargetCounts(const std::vector<double>& counts) {
    fModel.SetTargetCounts(counts, static_cast<int>(fvTargetCategories.size()));
}

void NaiveBayesModel::SetPredCounts(const std::vector<std::vector<double>>& table) {
    fModel.AddPredCounts(table, static_cast<int>(fvTargetCategories.size()));
}

double NaiveBayesModel::ComputePXYPY(const std::vector<double>& codes, int j) const {
    // The sub-model reads one code per input table without knowing the length of the array, so a
    // short vector is turned away here with a score of 0.
    if (codes.size() < fModel.fvInputs.size()) return 0.0;
    return fModel.ComputePXYPY(codes.data(), j);
}

void NaiveBayesModel::SetUpDictVarIndex(const ScoreCaseRecord* record, bool derivedGiven) {
    ModelHelpers::SetUpRecordIndexes(*this, fModel.fvPredictorNames, record, derivedGiven);
    fIndexSetUp = true;
}

ScoreDictionary* NaiveBayesModel::GetVarsOfRole(VarRole role) const {
    return ModelHelpers::VarsOfRole(*this, fpTarget, role);
}

// Output fields are filled after scoring because they are derived from the finished result. The
// cast lets results that cannot hold such fields pass through unchanged.
AkScore::AkStatus NaiveBayesModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result,
                                            bool derivedGiven) {
    const AkScore::AkStatus status = ScoreRecord(record, result, derivedGiven);
    if (result != nullptr && !fOutputFields.IsEmpty()) {
        // A failed record's Output fields are missing, not the values of the record before.
        if (auto* fields = dynamic_cast<ScoreResultField*>(result)) {
            if (status.IsError()) fOutputFields.FillMissing(*fields);
            else fOutputFields.Fill(record, *result, nullptr, *fields);
        }
    }
    return status;
}

AkScore::AkStatus NaiveBayesModel::ScoreRecord(const ScoreCaseRecord* record, ScoreResult*& result,
                                               bool derivedGiven) {
    if (record == nullptr) return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
    // Done for the first record that has a map; the flag set in SetUpDictVarIndex keeps later
    // records from repeating it.
    if (!fIndexSetUp && record->HasMap()) SetUpDictVarIndex(record, derivedGiven);
    auto* answer = ModelHelpers::ReuseResult<NaiveBayesClsResult>(result, ScoreResult::RT_NAIVE_BAYES_CLS, fpTarget);

    const ScoreCaseRecord* derived = ModelHelpers::DerivedValues(*this, fNeedDerivedPredictor, record, derivedGiven);

    const int k = static_cast<int>(fvTargetCategories.size());
    // Without target categories there is nothing to predict: the record is not scored.
    if (k == 0) return ScoreStatus::Error(ScoreStatus::kNoPredictedCategory);
    // The tables are widened to the target categories once (categories learnt after a table
    // was read count 0 in it).
    if (fModel.fvPriors.size() < static_cast<size_t>(k)) fModel.SetTargetCounts(fModel.fvTargetCounts, k);
    // Both buffers are members reused from record to record, so calls that score on the same model
    // object must not overlap.
    fvCodes.resize(fModel.fvPredictorVars.size());
    fvProbabilities.resize(static_cast<size_t>(k));
    const int usable = fModel.EncodeInputs(record, derived, derivedGiven, fvCodes.data());
    // With no usable input there is no evidence to weigh, and the priors themselves become the
    // answer.
    if (usable > 0) {
        fModel.Posteriors(fvCodes.data(), k, fvProbabilities.data());
    } else {
        std::copy(fModel.fvPriors.begin(), fModel.fvPriors.begin() + k, fvProbabilities.begin());
    }

    // The most probable category; equal probabilities (within the tolerance of IsEqual) go to
    // the category with the larger truncated training count, then to the first.
    int best = 0;
    double max = fvProbabilities[0];
    bool tied = false;
    for (int j = 1; j < k; ++j) {
        // Equality is tested before order, so a value larger by less than the tolerance counts as
        // a tie and leaves the leader in place. A clearly larger value starts afresh and clears
        // the tie: 0.2, 0.2, 0.6 ends untied with the third category.
        if (NumericValue::IsEqual(fvProbabilities[static_cast<size_t>(j)], max)) {
            tied = true;
        } else if (fvProbabilities[static_cast<size_t>(j)] > max) {
            best = j;
            max = fvProbabilities[static_cast<size_t>(j)];
            tied = false;
        }
    }
    // No category with a positive probability (every likelihood 0: a threshold of 0 standing in
    // for a zero count in every category, no training counts; or not numbers: counts reaching
    // infinities) predicts nothing.
    if (!(max > 0.0) || !std::isfinite(max)) {
        return ScoreStatus::Error(ScoreStatus::kNoPredictedCategory);
    }
    if (tied) {
        const std::vector<double>& counts = fModel.fvTargetCounts;
        auto countOf = [&](int j) {
            return static_cast<size_t>(j) < counts.size() ? counts[static_cast<size_t>(j)] : 0.0;
        };
        double leading = std::trunc(countOf(best));
        for (int j = best + 1; j < k; ++j) {
            // Categories whose probability is below the shared maximum take no part in the
            // tie-break, whatever their counts.
            if (!NumericValue::IsEqual(fvProbabilities[static_cast<size_t>(j)], max)) continue;
            if (countOf(j) > leading) {
                best = j;
                leading = std::trunc(countOf(j));
            }
        }
    }

    // Confidence and the percentages per category are left out in prediction-only mode; the
    // predicted category is set in both cases.
    if (!fPredictionOnly) {
        answer->SetConfidence(fvProbabilities[static_cast<size_t>(best)]);
        answer->SetValuePercents(fvTargetCategories, fvProbabilities.data());
    }
    ModelHelpers::SetPredictedCategory(answer, fpTarget, fvTargetCategories[static_cast<size_t>(best)]);
    return AkScore::AkStatus();
}

void NaiveBayesModel::Display(std::ostream& out) const {
    out << "\nBegin Display of NaiveBayesModel." << std::endl;
    out << "Input variable names: ";
    for (const std::string& name : fModel.fvPredictorNames) out << name << " ";
    out << std::endl;
    out << "Threshold value = " << fModel.fThreshold << " Only prediction? " << (fPredictionOnly ? "True." : "False.")
        << std::endl;
    out << "Encoders: " << std::endl;
    fModel.DisplayEncoders(out);
    out << "Target variable: ";
    if (fpTarget != nullptr) fpTarget->Display(out);
    out << "Target categories: ";
    for (const ScoreValue* category : fvTargetCategories) out << category->GetString();
    out << "Target category counts: ";
    for (double n : fModel.fvTargetCounts) out << n << " ";
    out << std::endl;
    out << "Target probabilities: ";
    for (double p : fModel.fvPriors) out << p << " ";
    out << std::endl;
    out << "Dict var index set up? " << (fIndexSetUp ? "True" : "False") << std::endl;
    out << "Predictor variables and their stats:";
    fModel.DisplayInputs(out);
    out << "End of NaiveBayesModel display." << std::endl;
}

} // namespace AkVelmoraScore_820
