#ifndef TREECACHE_SPLITRULESORT_H
#define TREECACHE_SPLITRULESORT_H

#include "treesettings/SplitRuleImp.h"
#include "treesettings/TreeTypes.h"

// The ordering of a node's competitor and surrogate splits. Each comparator answers 1 when a
// ranks first, 2 when b does, 0 for no preference.
namespace statcom_800 {

// 1 when a has the custom property flag, else 2 when b has it, else 0.
int CompareCustom(const tree_800::SplitRuleImp* a, const tree_800::SplitRuleImp* b);
// 1 when a's statistic is the smaller, 2 when b's, 0 when tolerantly equal or not comparable.
// For the p-value a rule without one uses its adjusted p-value; for F, its Levene's F.
int CompareStatistic(const tree_800::SplitRuleImp* a, const tree_800::SplitRuleImp* b,
                     tree_800::StatisticFlag flag);
// 1 when a's predictor index is lower, 2 when higher.
int CompareFileOrder(const tree_800::SplitRuleImp* a, const tree_800::SplitRuleImp* b);
// The larger DF1 + DF2 first (tolerance 1e-10).
int CompareSumDF(const tree_800::SplitRuleImp* a, const tree_800::SplitRuleImp* b);
int SortSurrogates(const tree_800::SplitRuleImp* a, const tree_800::SplitRuleImp* b);
int Cart_SortCompetitors(const tree_800::SplitRuleImp* a, const tree_800::SplitRuleImp* b);
int Chaid_SortCompetitors(const tree_800::SplitRuleImp* a, const tree_800::SplitRuleImp* b);
int Quest_SortCompetitors(const tree_800::SplitRuleImp* a, const tree_800::SplitRuleImp* b);

// True when a ranks before b among a node's competitors (or surrogates).
class SplitRuleSortPredicate {
public:
    SplitRuleSortPredicate(tree_800::AlgorithmType type, bool surrogates);
    bool operator()(const tree_800::SplitRuleImp* a, const tree_800::SplitRuleImp* b) const;

private:
    tree_800::AlgorithmType fType;
    bool fSurrogates;
};

} // namespace statcom_800

#endif
