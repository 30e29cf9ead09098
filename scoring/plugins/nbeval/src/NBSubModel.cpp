/*
 * Evaluates a naive Bayes classifier held as count tables. Encoders turn a record's values into
 * category codes, a code picks a row of its input's table, and the rows are combined with the
 * priors into a probability per target category. Predictor fields, encoders and tables sit in
 * parallel vectors joined by position, so they must be added in the same order. Threshold and
 * zero-handling mode are read while tables and priors are built, so both have to be set before any
 * counts arrive.
 */
#include "nbeval/NBSubModel.h"

#include "nbeval/InputValue.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictVar.h"

#include <algorithm>
#include <cmath>

namespace AkVelmoraScore_820 {

// Encoders and input tables belong to this object once added; the predictor fields are borrowed
// and are not deleted.
NBSubModel::~NBSubModel() {
    for (INBVlmEncoder* encoder : fvEncoders) delete encoder;
    for (AkNB_700::NBayesInputBase* input : fvInputs) delete input;
}

void NBSubModel::AddPredictorVar(const std::string& name, const ScoreDictVar* field) {
    fvPredictorNames.push_back(name);
    fvPredictorVars.push_back(field);
}

void NBSubModel::AddEncoder(INBVlmEncoder* encoder) { fvEncoders.push_back(encoder); }

void NBSubModel::AddPredCounts(std::vector<std::vector<double>> table, int targetCategories) {
    for (std::vector<double>& row : table) {
        if (row.size() < static_cast<size_t>(std::max(targetCategories, 0))) row.resize(targetCategories, 0.0);
    }
    auto* input = new AkNB_700::NBayesInputBase();
    input->Setup(fThreshold, table);
    // Setup has just filled the tables with the additive form, so the ratio form must come second
    // to overwrite it.
    if (fThresholdReplacesZero) input->ComputeRatioProbabilities(fThreshold);
    fvInputs.push_back(input);
}

void NBSubModel::SetTargetCounts(const std::vector<double>& counts, int targetCategories) {
    fvTargetCounts = counts;
    if (fvTargetCounts.size() < static_cast<size_t>(std::max(targetCategories, 0))) {
        fvTargetCounts.resize(targetCategories, 0.0);
    }
    ComputePriors(targetCategories);
}

// With counts 30 and 10 and nothing added, the priors are 0.75 and 0.25; an added threshold of 1
// gives 31/42 and 11/42. A prior of 0 has the logarithm minus infinity, which rules the category
// out in Posteriors.
void NBSubModel::ComputePriors(int targetCategories) {
    const size_t k = fvTargetCounts.size();
    // PMML's prior is the category's share of the training cases; the self-learning form adds
    // the threshold to every count.
    const double added = fThresholdReplacesZero ? 0.0 : fThreshold;
    double sum = 0.0;
    for (double n : fvTargetCounts) sum += n + added;
    fvPriors.assign(k, 0.0);
    fvLogPriors.assign(k, 0.0);
    for (size_t j = 0; j < k; ++j) {
        fvPriors[j] = sum > 0.0 ? std::max(fvTargetCounts[j] + added, 0.0) / sum : 0.0;
        fvLogPriors[j] = std::log(fvPriors[j]);
    }
    const int width = std::max(targetCategories, static_cast<int>(k));
    for (AkNB_700::NBayesInputBase* input : fvInputs) {
        // Widening recomputes a table in the additive form, so the ratio form has to be applied
        // again afterwards.
        input->PadTargets(width, fThreshold);
        if (fThresholdReplacesZero) input->ComputeRatioProbabilities(fThreshold);
    }
}

int NBSubModel::EncodeInputs(const ScoreCaseRecord* record, const ScoreCaseRecord* derived, bool derivedGiven,
                             double* codes) const {
    int usable = 0;
    const size_t n = fvPredictorVars.size();
    for (size_t i = 0; i < n; ++i) {
        // Missing is written first, so whichever test below skips the predictor leaves a code that
        // the scoring methods ignore.
        codes[i] = NumericValue::GetSysmisValue();
        const ScoreDictVar* field = fvPredictorVars[i];
        if (field == nullptr || i >= fvEncoders.size() || i >= fvInputs.size()) continue;
        const ScoreValue* value = InputValue::Find(record, derived, field, derivedGiven);
        if (!InputValue::Usable(field, value)) continue;
        const int code = fvEncoders[i]->EncodeConst(value);
        // A code without a table row (a category the document gave no counts for) drops out
        // like an unknown value rather than reading outside the table.
        if (code < 0 || code >= fvInputs[i]->GetNumberOfCategories()) continue;
        codes[i] = code;
        ++usable;
    }
    return usable;
}

double NBSubModel::ComputePXYPY(const double* codes, int j) const {
    if (j < 0 || static_cast<size_t>(j) >= fvPriors.size()) return 0.0;
    double score = fvPriors[static_cast<size_t>(j)];
    for (size_t i = 0; i < fvInputs.size(); ++i) {
        const double code = codes[i];
        // The negated comparison also drops a NaN code, which would otherwise reach the integer
        // conversion.
        if (NumericValue::IsSystemMissingValue(code) || !(code > -0.5)) continue;
        const int m = static_cast<int>(code + 0.5);
        const AkNB_700::NBayesInputBase* input = fvInputs[i];
        if (m >= input->GetNumberOfCategories() || j >= input->GetNumberOfTargetCategories()) continue;
        score *= input->GetProbabilities()[static_cast<size_t>(m)][static_cast<size_t>(j)];
    }
    return score;
}

// Works with sums of logarithms, since a product of many small probabilities could underflow to 0.
// Subtracting the largest sum before exponentiating keeps the leader at exactly 1: sums of -1000
// and -1001 become 1 and 0.368, then 0.731 and 0.269 after division.
void NBSubModel::Posteriors(const double* codes, int targetCategories, double* out) const {
    const int k = std::min(targetCategories, static_cast<int>(fvLogPriors.size()));
    for (int j = 0; j < k; ++j) out[j] = fvLogPriors[static_cast<size_t>(j)];
    // Categories beyond the known priors start at minus infinity and so end with probability 0.
    for (int j = k; j < targetCategories; ++j) out[j] = -HUGE_VAL;
    for (size_t i = 0; i < fvInputs.size(); ++i) {
        const double code = codes[i];
        if (NumericValue::IsSystemMissingValue(code) || !(code > -0.5)) continue;
        const AkNB_700::NBayesInputBase* input = fvInputs[i];
        const int m = static_cast<int>(code + 0.5);
        if (m >= input->GetNumberOfCategories()) continue;
        const double* row = input->LogRow(m);
        const int width = std::min(k, input->GetNumberOfTargetCategories());
        for (int j = 0; j < width; ++j) out[j] += row[j];
    }
    double largest = -HUGE_VAL;
    for (int j = 0; j < targetCategories; ++j) largest = std::max(largest, out[j]);
    double sum = 0.0;
    for (int j = 0; j < targetCategories; ++j) {
        // When all sums are minus infinity the subtraction would give NaN, so the whole result is
        // set to 0 instead.
        out[j] = largest == -HUGE_VAL ? 0.0 : std::exp(out[j] - largest);
        sum += out[j];
    }
    for (int j = 0; j < targetCategories; ++j) out[j] = sum > 0.0 ? out[j] / sum : 0.0;
}

void NBSubModel::DisplayEncoders(std::ostream& out) const {
    for (const INBVlmEncoder* encoder : fvEncoders) encoder->Display(out);
}

void NBSubModel::DisplayInputs(std::ostream& out) const {
    for (size_t i = 0; i < fvPredictorVars.size(); ++i) {
        if (fvPredictorVars[i] != nullptr) fvPredictorVars[i]->Display(out);
        if (i < fvInputs.size()) fvInputs[i]->Display(out);
    }
}

} // namespace AkVelmoraScore_820
