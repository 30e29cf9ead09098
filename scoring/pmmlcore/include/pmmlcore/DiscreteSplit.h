#ifndef PMMLCORE_DISCRETESPLIT_H
#define PMMLCORE_DISCRETESPLIT_H

#include "pmmlcore/ScoreSplitVar.h"

#include <map>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

/// The split of a categorical or ordinal field: category values, and their encoder codes, each
/// leading to a child. Several values may lead to one child. The split owns its values.
class DiscreteSplit : public ScoreSplitVar {
public:
    /// No values or codes, start and end index -1, missing-value map -1; the field is lent.
    explicit DiscreteSplit(const ScoreDictVar* var);
    /// The same field, a clone of every value with its child, the same code map, missing-value
    /// map and start and end index.
    DiscreteSplit(const DiscreteSplit& other);
    DiscreteSplit& operator=(const DiscreteSplit&) = delete;
    /// Deletes the values.
    ~DiscreteSplit() override;

    ScoreSplitVar* Clone() const override;
    /// Appends value (owned from then on) leading to child; null is ignored.
    void PutSplit(ScoreValue* value, int child);
    /// Enters an encoder code; a code already entered keeps its first child. NaN is never a
    /// code and is ignored.
    void PutSplit(double code, int child);
    int GetSplitVarType() const override { return DISCRETE_SPLIT; }
    /// The missing-value map for null; else the child of the first listed value equal to value
    /// (string fields compare with Equal and the field's trimming flags), -1 when none is.
    /// Declared missing values are not tested here; callers test them first.
    int GetSplitChildIndex(const ScoreValue* value) const override;
    /// The missing-value map for a code below 0 on a nominal field; else the child entered for
    /// exactly that code, -1 when there is none (NaN included).
    int GetSplitChildIndex(double code) const override;
    /// All listed values in the order added, still owned by the split.
    std::vector<ScoreValue*> GetSplitValues() const;
    /// The listed values of child in the order added, still owned by the split.
    std::vector<ScoreValue*> GetSplitValuesForIndex(int child) const;
    /// The first listed value alone, or empty; still owned by the split.
    std::vector<ScoreValue*> GetSplitValuesFirst() const;
    /// The first and last category index of the ordinal range covered, kept for display.
    void SetStartAndEndIndex(int start, int end);
    void GetStartAndEndIndex(int& start, int& end) const;
    void Display(std::ostream& out) const override;

private:
    std::vector<std::pair<ScoreValue*, int>> fvValues;
    int fStartIndex = -1;
    int fEndIndex = -1;
    std::map<double, int> fCodeMap;
};

} // namespace AkVelmoraScore_820

#endif
