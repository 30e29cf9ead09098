#ifndef PMMLCORE_SCORERESULT_H
#define PMMLCORE_SCORERESULT_H

#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreValue.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

/// What a model's GetScore fills for one record: a prediction and a confidence. The result
/// classes belong to the model plug-ins; each also implements ScoreResultField for its Output
/// field values. Whether a result deletes the prediction and pair values it holds is each
/// class's own decision. An interface without data; the virtual slot order is part of the
/// interface.
class ScoreResult {
public:
    /// The result kind codes (GetScoreResultType) of the plug-ins' result classes; stored and
    /// never renumbered. The comment names the interface each kind implements.
    enum ResultType : int {
        RT_TREE_CLS = 0,                // classification
        RT_TREE_REG = 1,                // regression
        RT_DA = 2,                      // classification
        RT_MLR = 3,                     // classification
        RT_CLR = 4,                     // regression
        RT_LR = 5,                      // regression
        RT_NNET_CLS = 6,                // classification
        RT_NNET_REG = 7,                // regression
        RT_NN_KOHONEN = 8,              // result only
        RT_CLUSTERING = 9,              // classification
        RT_NAIVE_BAYES_CLS = 10,        // classification
        RT_ASSOCIATION = 11,            // result only
        RT_ASSOCIATION_RULE = 12,       // result only
        RT_SEQUENTIAL = 13,             // result only
        RT_ANOMALY_DETECTION = 14,      // result only
        RT_RULE_SET = 15,               // classification
        RT_SELF_LEARNING = 16,          // result only
        RT_COX_REGRESSION = 17,         // result only
        RT_SVM_CLS = 18,                // classification
        RT_SVM_REG = 19,                // regression
        RT_BAYES_NET_CLS = 20,          // classification
        RT_KNN_CLS = 21,                // classification
        RT_KNN_REG = 22,                // regression
        RT_KNN_NO_RES = 23,             // regression
        RT_MINING_CLS = 24,             // classification
        RT_MINING_REG = 25,             // regression
        RT_REG_MODEL_CLS = 26,          // classification
        RT_REG_MODEL_REG = 27,          // regression
        RT_TIME_SERIES_REG = 28         // regression
    };

    virtual ~ScoreResult() = default;
    /// Stores the prediction; whether the result owns it is the class's decision.
    virtual void SetPrediction(ScoreValue* value) = 0;
    /// The prediction, or null when there is none.
    virtual ScoreValue* GetPrediction() const = 0;
    /// The target field the result was made for (given to its constructor); may be null.
    virtual const ScoreDictVar* GetTarget() const = 0;
    /// Stores the confidence of the prediction (a probability for classification results).
    virtual void SetConfidence(double confidence) = 0;
    /// The confidence last stored.
    virtual double GetConfidence() const = 0;
    /// The result kind code (ResultType).
    virtual int GetScoreResultType() const = 0;

protected:
    ScoreResult() = default;
    ScoreResult(const ScoreResult&) = default;
    ScoreResult& operator=(const ScoreResult&) = default;
};

/// Whether results of the kind carry (category, probability) pairs: the kinds 0, 2, 3, 4, 6, 10,
/// 15, 18, 20, 21, 24 and 26 (kind 4 is a regression result all the same).
inline bool IsValuePercentKind(int kind) {
    switch (kind) {
    case ScoreResult::RT_TREE_CLS:
    case ScoreResult::RT_DA:
    case ScoreResult::RT_MLR:
    case ScoreResult::RT_CLR:
    case ScoreResult::RT_NNET_CLS:
    case ScoreResult::RT_NAIVE_BAYES_CLS:
    case ScoreResult::RT_RULE_SET:
    case ScoreResult::RT_SVM_CLS:
    case ScoreResult::RT_BAYES_NET_CLS:
    case ScoreResult::RT_KNN_CLS:
    case ScoreResult::RT_MINING_CLS:
    case ScoreResult::RT_REG_MODEL_CLS: return true;
    default: return false;
    }
}

/// A classification result: besides the prediction, value and probability pairs in the order
/// added.
class ScoreClsResult : public ScoreResult {
public:
    using ValuePercent = std::pair<ScoreValue*, double>;

    /// Appends a value and probability pair; true.
    virtual bool AddValuePercent(ScoreValue* value, double percent) = 0;
    /// The probability of the first pair whose value equals value (the value's operator==);
    /// -1 when there is none (and for null).
    virtual double GetPercent(const ScoreValue* value) const = 0;
    /// The pairs in the order added.
    virtual const std::vector<ValuePercent>& GetAllValuePercent() const = 0;
};

/// The index of the pair whose value equals value (the pair value's operator==), tried first at
/// hint: a result refilled by the model that filled it holds the model's categories in the
/// model's order, so that filling one pair per category costs one comparison each and no
/// search. Otherwise the first such pair; -1 when none does (and for null).
inline std::ptrdiff_t FindPercentPair(const std::vector<ScoreClsResult::ValuePercent>& pairs, const ScoreValue* value,
                                      std::size_t hint) {
    if (value == nullptr) return -1;
    if (hint < pairs.size() && pairs[hint].first != nullptr && *pairs[hint].first == *value) {
        return static_cast<std::ptrdiff_t>(hint);
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].first != nullptr && *pairs[i].first == *value) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

/// A regression result: besides the prediction, a standard deviation.
class ScoreRegResult : public ScoreResult {
public:
    /// Stores the standard deviation of the prediction.
    virtual void SetStdDev(double stdDev) = 0;
    /// The standard deviation last stored.
    virtual double GetStdDev() const = 0;
};

} // namespace AkVelmoraScore_820

#endif
