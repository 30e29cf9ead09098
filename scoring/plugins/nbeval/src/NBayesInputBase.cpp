/*
 * Keeps one input's counts per input category and target category, and derives from them the
 * conditional probabilities and their logarithms. Counts are the lasting data; both probability
 * tables are rebuilt from them whenever the threshold form or the width changes. The additive and
 * the ratio computation write to the same tables, so the one called last decides what scoring
 * reads.
 */
#include "nbeval/NBayesInputBase.h"

#include "nbeval/AkNaiveBayes.h"

#include <algorithm>
#include <cmath>

namespace AkNB_700 {

void NBayesInputBase::Setup(int inputCategories, int targetCategories) {
    fNumCategories = std::max(inputCategories, 0);
    fNumTargetCategories = std::max(targetCategories, 0);
    fNumNonEmpty = 0;
    const std::vector<double> row(static_cast<size_t>(fNumTargetCategories), 0.0);
    fvCounts.assign(static_cast<size_t>(fNumCategories), row);
    fvProbabilities = fvCounts;
    // The logarithms lie in one flat array, row after row: category m and target j are at m *
    // width + j.
    fvLogProbabilities.assign(static_cast<size_t>(fNumCategories) * fNumTargetCategories, 0.0);
}

void NBayesInputBase::Setup(double threshold, const std::vector<std::vector<double>>& counts) {
    size_t width = 0;
    for (const std::vector<double>& row : counts) width = std::max(width, row.size());
    fNumCategories = static_cast<int>(counts.size());
    fNumTargetCategories = static_cast<int>(width);
    fvCounts = counts;
    // Rows of unequal length are filled with zero counts to the longest one, because the
    // computations index each row up to the common width.
    for (std::vector<double>& row : fvCounts) row.resize(width, 0.0);
    ComputeProbabilities(threshold);
}

// Existing counts keep their places and new target columns count 0. A table that is already wide
// enough is left untouched; otherwise the probabilities are recomputed in the additive form.
void NBayesInputBase::PadTargets(int targetCategories, double threshold) {
    if (targetCategories <= fNumTargetCategories && fNumCategories >= 0) return;
    if (fNumCategories < 0) fNumCategories = 0;
    fNumTargetCategories = std::max(targetCategories, std::max(fNumTargetCategories, 0));
    for (std::vector<double>& row : fvCounts) row.resize(static_cast<size_t>(fNumTargetCategories), 0.0);
    ComputeProbabilities(threshold);
}

// Adds the threshold to each count. For one target with counts 3 and 1 and a threshold of 0.5,
// both rows being non-empty, the results are 3.5/5 = 0.7 and 1.5/5 = 0.3. Rows without any count
// do not enlarge the denominator. Returns the number of non-empty rows.
int NBayesInputBase::ComputeProbabilities(double threshold) {
    const size_t rows = fvCounts.size();
    const size_t columns = fNumTargetCategories > 0 ? static_cast<size_t>(fNumTargetCategories) : 0;
    std::vector<double> columnSums(columns, 0.0);
    fNumNonEmpty = 0;
    for (const std::vector<double>& row : fvCounts) {
        double rowSum = 0.0;
        for (size_t j = 0; j < columns; ++j) {
            columnSums[j] += row[j];
            rowSum += row[j];
        }
        if (rowSum > 0.0) ++fNumNonEmpty;
    }
    fvProbabilities = fvCounts;
    fvLogProbabilities.assign(rows * columns, 0.0);
    for (size_t m = 0; m < rows; ++m) {
        for (size_t j = 0; j < columns; ++j) {
            const double p = fNumNonEmpty == 0
                                 ? threshold
                                 : (fvCounts[m][j] + threshold) / (columnSums[j] + fNumNonEmpty * threshold);
            fvProbabilities[m][j] = p;
            fvLogProbabilities[m * columns + j] = std::log(p);
        }
    }
    return fNumNonEmpty;
}

// Uses plain shares of the column and puts the threshold where a share is 0. Counts 3, 0 and 1
// with a threshold of 0.001 give 0.75, 0.001 and 0.25; the column is not rescaled to sum to 1. A
// column without counts gets the threshold throughout.
void NBayesInputBase::ComputeRatioProbabilities(double threshold) {
    const size_t rows = fvCounts.size();
    const size_t columns = fNumTargetCategories > 0 ? static_cast<size_t>(fNumTargetCategories) : 0;
    std::vector<double> columnSums(columns, 0.0);
    for (const std::vector<double>& row : fvCounts) {
        for (size_t j = 0; j < columns; ++j) columnSums[j] += row[j];
    }
    fvProbabilities = fvCounts;
    fvLogProbabilities.assign(rows * columns, 0.0);
    for (size_t m = 0; m < rows; ++m) {
        for (size_t j = 0; j < columns; ++j) {
            const double n = columnSums[j];
            const double ratio = n > 0.0 ? fvCounts[m][j] / n : 0.0;
            const double p = ratio > 0.0 ? ratio : threshold;
            fvProbabilities[m][j] = p;
            fvLogProbabilities[m * columns + j] = std::log(p);
        }
    }
}

void NBayesInputBase::Display(std::ostream& out) const {
    out << "Begin NBayesInputBase object. " << "Number of categories: " << fNumCategories
        << ", non-empty categories: " << fNumNonEmpty << ", target categories: " << fNumTargetCategories
        << std::endl;
    for (size_t m = 0; m < fvCounts.size(); ++m) {
        out << "Category " << m << ": ";
        AkNaiveBayes::DisplayD(out, fvCounts[m], "Counts  ");
        AkNaiveBayes::DisplayD(out, fvProbabilities[m], "Probability_{mk}^j");
    }
    out << "End of NBayesInputBase display." << std::endl;
}

} // namespace AkNB_700
