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
};

} // namespace chaid_800

#endif
