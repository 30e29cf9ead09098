#ifndef KNNFIT_KNNPREDICTIONSUMMARY_H
#define KNNFIT_KNNPREDICTIONSUMMARY_H

#include "knnfit/common/KNNConst.h"
#include "knnfit/search/KNNMinKValues.h"

#include "statbase/core/AkStatus.h"

#include <utility>
#include <vector>

namespace KNN_800 {

/// Turns a neighbour list into the prediction of one target, for the active neighbours or for
/// every number of them from 1 up, and accumulates prediction errors. Rows (training rows and
/// transformed records alike) hold one value per dictionary field. The output vector belongs to
/// the summary and is overwritten by the next prediction.
class KNNPredictionSummary {
public:
    virtual ~KNNPredictionSummary() = default;

    /// The prediction with all active neighbours (a categorical target: n probabilities, then
    /// the class; a continuous one: the mean or median).
    virtual const std::vector<double>* Predict(const double* values, KNNMinKValues& neighbours) = 0;
    /// The prediction with the nearest 1, 2, ..., A neighbours (A the active count, which ends
    /// as it started); a categorical target puts its n probabilities with all A first and counts
    /// the record's valid observed code into the confusion matrix.
    virtual const std::vector<double>* PredictForEachK(const double* values, KNNMinKValues& neighbours) = 0;
    /// The final error of an accumulated value: 1 - hits / N (categorical), the sum of squared
    /// errors unchanged (continuous).
    virtual double GetFinalError(double accumulated) const = 0;
    /// A copy of the confusion matrix (observed rows, predicted columns); nothing for a
    /// continuous target.
    virtual void GetConfusionMatrix(std::vector<std::vector<int>>& out) const = 0;
    /// Adds the error of the prediction's last entry against the row's observed target: a hit
    /// (categorical), or the squared error (continuous; error 200059, nothing added, when the
    /// square is not representable).
    virtual AkCommon_820::AkStatus AccumulateError(const double* values, const std::vector<double>& prediction,
                                                   double& accumulated) = 0;
    /// Zeroes the confusion matrix.
    virtual void Clear() = 0;
    virtual void Display() const {}

    /// A new continuous summary when the flag is set, else a new categorical one over the
    /// target field's category counts; owned by the caller.
    static KNNPredictionSummary* CreatePredictionSummary(bool continuous, KNNConst_800::ComputePredValFunc function,
                                                         int targetField, int fieldCount,
                                                         const std::vector<int>* categoryCounts,
                                                         const std::vector<const double*>& rows);
};

/// The vote of the neighbours on a categorical target: most votes; a tie goes to the code with
/// the larger training count, then to the lowest code. Probabilities (votes + 1) / (A + n).
class KNNCatPredictionSummary : public KNNPredictionSummary {
public:
    KNNCatPredictionSummary(int targetField, int fieldCount, const std::vector<int>* categoryCounts,
                            const std::vector<const double*>& rows);

    const std::vector<double>* Predict(const double* values, KNNMinKValues& neighbours) override;
    const std::vector<double>* PredictForEachK(const double* values, KNNMinKValues& neighbours) override;
    double GetFinalError(double hits) const override;
    void GetConfusionMatrix(std::vector<std::vector<int>>& out) const override;
    AkCommon_820::AkStatus AccumulateError(const double* values, const std::vector<double>& prediction,
                                           double& accumulated) override;
    void Clear() override;

    int GetCategoryCount() const { return fCategoryCount; }

private:
    // The class of the active neighbours; with probabilities they go to output 0 .. n - 1.
    int GetClassification(const KNNMinKValues& neighbours, bool withProbabilities);
    // The row's target as a code, -1 when it is not one.
    int ObservedCode(const double* values) const;

    // The (observed, predicted) codes of every record counted since the last Clear: at most one
    // a training row, where a categories x categories table would grow with the square of a
    // target's values. Room for one pass is reserved when the summary is made.
    std::vector<std::pair<int, int>> fvClassified;
    int fCategoryCount;
    int fTargetField;
    int fCaseCount;
    const std::vector<int>* fpCategoryCounts;
    const std::vector<const double*>* fpRows;
    std::vector<double> fvOutput;
    std::vector<int> fvVotes;  // scratch of the vote, sized once
    [[maybe_unused]] int fFieldCount;
};

/// The mean (or, with the median flag, the median) of the neighbours' continuous target values.
class KNNContPredictionSummary : public KNNPredictionSummary {
public:
    KNNContPredictionSummary(int targetField, int fieldCount, KNNConst_800::ComputePredValFunc function,
                             const std::vector<const double*>& rows);

    const std::vector<double>* Predict(const double* values, KNNMinKValues& neighbours) override;
    const std::vector<double>* PredictForEachK(const double* values, KNNMinKValues& neighbours) override;
    double GetFinalError(double sumOfSquares) const override { return sumOfSquares; }
    void GetConfusionMatrix(std::vector<std::vector<int>>&) const override {}
    AkCommon_820::AkStatus AccumulateError(const double* values, const std::vector<double>& prediction,
                                           double& accumulated) override;
    void Clear() override {}

private:
    // The prediction from the nearest count neighbours.
    double Compute(const KNNMinKValues& neighbours, int count);

    int fTargetField;
    bool fMedian;
    const std::vector<const double*>* fpRows;
    std::vector<double> fvOutput;
    std::vector<double> fvSorted;  // scratch of the median, grown only when a longer list arrives
    [[maybe_unused]] int fFieldCount;
};

} // namespace KNN_800

#endif
