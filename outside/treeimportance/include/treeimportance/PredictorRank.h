#ifndef TREEIMPORTANCE_PREDICTORRANK_H
#define TREEIMPORTANCE_PREDICTORRANK_H

#include "treecommon/AkStatus.h"
#include "treesettings/TreeAlgorithm.h"

#include <vector>

namespace TreeOut_800 {

// How the importance of a predictor counts its surrogate splits: each surrogate adds its
// association times its node's primary improvement, times this weight (1 counts them fully).
class CartPredictorImportanceSettings {
public:
    explicit CartPredictorImportanceSettings(double surrogateWeight) : fSurrogateWeight(surrogateWeight) {}
    double GetSurrogateWeight() const { return fSurrogateWeight; }

private:
    double fSurrogateWeight;
};

// One predictor's importance.
class PredictorImportance {
public:
    PredictorImportance(int predictor, double importance) : fPredictor(predictor), fImportance(importance) {}
    int GetPredictorIndex() const { return fPredictor; }
    double GetImportance() const { return fImportance; }

private:
    int fPredictor;
    double fImportance;
};

// The importance of the predictors of a grown tree. For every node with children, the
// improvement (statistic 0x101) of its primary split (competitor 0) goes to the split's
// predictor, and each surrogate adds its association (0x1002) times that improvement, times the
// settings' weight, to the surrogate's predictor. A missing statistic counts 0, and so does a
// negative association (the growers' mark of an association not computed). Every predictor
// that some primary or surrogate split uses is ranked, also with importance 0.
class PredictorRank {
public:
    PredictorRank() = default;

    // Ranks the predictors anew: importance descending, ties by predictor index. An error
    // status (10004) for a tree without a root, which leaves the ranking empty.
    AkTree_800::AkStatus ComputeVariableImportance(const tree_800::TreeAlgorithmBase& tree,
                                                   const CartPredictorImportanceSettings& settings);

    // The predictor at rank i (0 the most important), or null past the ranked predictors.
    // Owned by the ranking and valid until the next computation.
    const PredictorImportance* GetPredictorImportance(int i) const;
    int GetNumRanked() const { return static_cast<int>(fvRanked.size()); }

private:
    std::vector<PredictorImportance> fvRanked;
};

} // namespace TreeOut_800

#endif
