#ifndef NBEVAL_NBAYESINPUTBASE_H
#define NBEVAL_NBAYESINPUTBASE_H

#include <ostream>
#include <vector>

namespace AkNB_700 {

/// The count and probability table of one naive Bayes input: row m is input category m,
/// column j target category j. The probabilities are (count + t) / (S_j + M' t), S_j the
/// column sum and M' the rows whose counts sum above 0 (every probability t when there is
/// none). The logarithms of the probabilities are kept beside them, row after row, for
/// scoring.
class NBayesInputBase {
public:
    /// No tables; M and J are -1.
    NBayesInputBase() = default;
    /// Zero tables of M rows and J columns.
    NBayesInputBase(int inputCategories, int targetCategories) { Setup(inputCategories, targetCategories); }
    virtual ~NBayesInputBase() = default;

    void Setup(int inputCategories, int targetCategories);
    /// Copies the counts (rows padded with zeros to the longest) and computes the
    /// probabilities with the threshold.
    void Setup(double threshold, const std::vector<std::vector<double>>& counts);
    /// Computes the probabilities and their logarithms; returns M'.
    int ComputeProbabilities(double threshold);
    /// Pads every row to at least J columns of zero counts and recomputes.
    void PadTargets(int targetCategories, double threshold);
    /// The probabilities as PMML's naive Bayes model has them: p(m | j) = c_mj / S_j, S_j the
    /// sum of this input's counts of target category j (the training cases of j in which the
    /// input had a value: fewer than the BayesOutput's count where it was missing), and the
    /// threshold in place of every probability that is 0 (a zero count, or a category the
    /// input has no counts of).
    void ComputeRatioProbabilities(double threshold);

    int GetNumberOfCategories() const { return fNumCategories; }
    int GetNumberOfNonEmptyCategories() const { return fNumNonEmpty; }
    int GetNumberOfTargetCategories() const { return fNumTargetCategories; }
    const std::vector<std::vector<double>>& GetCounts() const { return fvCounts; }
    const std::vector<std::vector<double>>& GetProbabilities() const { return fvProbabilities; }
    /// The logarithms of row m's probabilities (J entries); m must be a row.
    const double* LogRow(int m) const {
        return fvLogProbabilities.data() + static_cast<size_t>(m) * fNumTargetCategories;
    }

    void Display(std::ostream& out) const;

private:
    int fNumCategories = -1;
    int fNumNonEmpty = 0;
    int fNumTargetCategories = -1;
    std::vector<std::vector<double>> fvCounts;
    std::vector<std::vector<double>> fvProbabilities;
    std::vector<double> fvLogProbabilities;
};

} // namespace AkNB_700

#endif
