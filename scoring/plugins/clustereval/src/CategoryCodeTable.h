#ifndef CLUSTEREVAL_SRC_CATEGORYCODETABLE_H
#define CLUSTEREVAL_SRC_CATEGORYCODETABLE_H

#include "clustereval/ClusteringModel.h"

#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreDictVar;
class ScoreValue;
class ScoreValueLabelSet;

// The codes of one categorical field's categories, resolved once so that a case's category is
// found without a lookup by text: a numeric field by number (the keys of the encoding that are a
// number's category key; equal numbers have equal keys, distinct numbers distinct ones), a text
// field by the label values that stand for its categories, compared by Equal with the field's
// trailing-blank flags.
class CategoryCodeTable {
public:
    // codes: the field's entry of the encoding map (null: no encoding); labels: the value labels
    // whose values spell the text categories (null: none).
    void Build(const ScoreDictVar* var, const ClusteringModel::CategoryCodes* codes, const ScoreValueLabelSet* labels);
    // The code of value; -1 when there is no encoding or it lacks the value.
    int Code(const ScoreDictVar* var, const ScoreValue* value) const;

private:
    const ClusteringModel::CategoryCodes* fpCodes = nullptr;
    std::vector<std::pair<double, int>> fvNumericCodes;
    std::vector<std::pair<const ScoreValue*, int>> fvLabelCodes;
};

} // namespace AkVelmoraScore_820

#endif
