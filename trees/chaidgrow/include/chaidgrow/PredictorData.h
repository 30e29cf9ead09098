#ifndef CHAIDGROW_PREDICTORDATA_H
#define CHAIDGROW_PREDICTORDATA_H

#include <climits>
#include <set>
#include <vector>

#include "chaidgrow/ChaidContingencyTable.h"
#include "treecache/RegTargetStats.h"

namespace chaid_800 {

// The code of the missing category in every table and statistic of the grower.
constexpr int kMissingCategory = INT_MIN;

// What a CHAID predictor collects over the records of a node: the distinct predictor values.
struct PredictorData {
    std::set<double> predictorValues;
};

// For a classification target: the target classes seen and the two tables, target class by
// predictor value, of frequency weights and of frequency x case weights; the target scores
// (indexed by class code) are filled before each split search.
struct ClassificationData : PredictorData {
    std::set<double> targetValues;
    ContingencyTable freqTable;
    ContingencyTable weightTable;
    std::vector<double> targetScores;
    int missingCode = kMissingCategory;
};

// For a scale target: one set of target statistics per predictor category (index = code) and
// one for the records with a missing predictor value.
struct RegressionData : PredictorData {
    std::vector<statcom_800::RegTargetStats> categoryStats;
    statcom_800::RegTargetStats missingStats;

    // True when every category with a positive weighted count has a sum of squared deviations
    // within the tolerance and a mean within the tolerance of the first such category's mean;
    // the missing statistics are not looked at.
    bool CheckIsConstantTarget() const;
    // True when no value was seen, or one value and flag is false.
    bool CheckIsConstantPredictor(bool flag) const {
        return predictorValues.empty() || (predictorValues.size() == 1 && !flag);
    }
};

// The statistics the grower keeps per category: weighted count, mean and sum of squared
// deviations, plus the frequency count when the records carry a frequency weight.
void InitRegTargetStats(statcom_800::RegTargetStats& s, bool frequencyWeight);
// The same for the entries [from, to) of a vector.
void InitRegTargetStats(std::vector<statcom_800::RegTargetStats>& v, size_t from, size_t to, bool frequencyWeight);

} // namespace chaid_800

#endif
