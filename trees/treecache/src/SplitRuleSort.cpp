/*
 * Ranks split rules so that the best competitor or surrogate comes first. The comparators answer 1
 * if the first rule goes ahead, 2 if the second does and 0 for a tie, and they chain single keys
 * until one decides, with predictor order among the last. SplitRuleSortPredicate chooses the chain
 * for the tree algorithm and turns its answer into the boolean that sorting needs.
 */
#include "treecache/SplitRuleSort.h"

#include <limits>

#include "treecache/MathUtils.h"

namespace statcom_800 {

using tree_800::SplitRuleImp;
using tree_800::StatisticFlag;

namespace {

// Comparisons with NaN are false, so in CompareStatistic a missing statistic ends in a tie and
// leaves the choice to the next key.
const double kAbsent = std::numeric_limits<double>::quiet_NaN();

// The statistic as the comparators read it: NaN when the rule has none.
double StatisticOf(const SplitRuleImp* r, StatisticFlag flag) {
    double x = kAbsent;
    if (r->GetStatistic(flag, &x)) return x;
    // An adjusted p-value stands in for a missing plain one, and likewise the Levene F for a
    // missing F, so rules carrying either kind can be compared.
    if (flag == tree_800::kPValue && r->GetStatistic(tree_800::kAdjustedPValue, &x)) return x;
    if (flag == tree_800::kFStatistic && r->GetStatistic(tree_800::kLeveneF, &x)) return x;
    return kAbsent;
}

// The larger statistic first.
int Larger(const SplitRuleImp* a, const SplitRuleImp* b, StatisticFlag flag) {
    // CompareStatistic puts the smaller value first; 3 - r swaps 1 and 2 to reverse that, while a
    // tie stays 0.
    const int r = CompareStatistic(a, b, flag);
    return r == 0 ? 0 : 3 - r;
}

bool HasF(const SplitRuleImp* r) {
    return r->HasStatistic(tree_800::kFStatistic) || r->HasStatistic(tree_800::kLeveneF);
}

} // namespace

int CompareCustom(const SplitRuleImp* a, const SplitRuleImp* b) {
    if (a->HasProperty(tree_800::kRuleCustom)) return 1;
    if (b->HasProperty(tree_800::kRuleCustom)) return 2;
    return 0;
}

int CompareStatistic(const SplitRuleImp* a, const SplitRuleImp* b, StatisticFlag flag) {
    const double x = StatisticOf(a, flag);
    const double y = StatisticOf(b, flag);
    // Values that IsEqualTo accepts as equal tie here, so that rounding noise does not decide
    // ahead of the later keys. Otherwise 0.01 against 0.05 answers 1.
    if (IsEqualTo(x, y)) return 0;
    if (x < y) return 1;
    if (y < x) return 2;
    return 0;
}

int CompareFileOrder(const SplitRuleImp* a, const SplitRuleImp* b) {
    if (a->GetPredictorIndex() < b->GetPredictorIndex()) return 1;
    if (a->GetPredictorIndex() > b->GetPredictorIndex()) return 2;
    return 0;
}

int CompareSumDF(const SplitRuleImp* a, const SplitRuleImp* b) {
    // The larger sum goes first, so 2 + 97 ranks ahead of 3 + 95. If either degree of freedom is
    // absent the sum is NaN and the rules tie.
    const double sa = StatisticOf(a, tree_800::kDF1) + StatisticOf(a, tree_800::kDF2);
    const double sb = StatisticOf(b, tree_800::kDF1) + StatisticOf(b, tree_800::kDF2);
    if (sb > sa + 1e-10) return 2;
    if (sa > sb + 1e-10) return 1;
    return 0;
}

int SortSurrogates(const SplitRuleImp* a, const SplitRuleImp* b) {
    int r = Larger(a, b, tree_800::kAssociation);
    if (r != 0) return r;
    // Improvement counts only when both rules have it; otherwise predictor order decides straight
    // after association.
    if (a->HasStatistic(tree_800::kImprovement) && b->HasStatistic(tree_800::kImprovement)) {
        r = Larger(a, b, tree_800::kImprovement);
        if (r != 0) return r;
    }
    return CompareFileOrder(a, b);
}

int Cart_SortCompetitors(const SplitRuleImp* a, const SplitRuleImp* b) {
    int r = CompareCustom(a, b);
    if (r != 0) return r;
    r = Larger(a, b, tree_800::kImprovement);
    if (r != 0) return r;
    return CompareFileOrder(a, b);
}

int Chaid_SortCompetitors(const SplitRuleImp* a, const SplitRuleImp* b) {
    int r = CompareCustom(a, b);
    if (r != 0) return r;
    r = CompareStatistic(a, b, tree_800::kPValue);
    if (r != 0) return r;
    // Equal p-values, such as two that are both 0, are separated by the larger test statistic.
    // Which one is read depends on the first rule alone, so both rules should come from the same
    // kind of test.
    r = Larger(a, b, HasF(a) ? tree_800::kFStatistic : tree_800::kChiSquare);
    if (r != 0) return r;
    r = CompareStatistic(a, b, tree_800::kDF1);
    if (r != 0) return r;
    return CompareFileOrder(a, b);
}

int Quest_SortCompetitors(const SplitRuleImp* a, const SplitRuleImp* b) {
    int r = CompareCustom(a, b);
    if (r != 0) return r;
    r = CompareStatistic(a, b, tree_800::kPValue);
    if (r != 0) return r;
    const bool chiA = a->HasStatistic(tree_800::kChiSquare);
    // A chi-square and an F value are on different scales, so a mixed pair skips both branches and
    // goes on to predictor order.
    const bool chiB = b->HasStatistic(tree_800::kChiSquare);
    if (chiA && chiB) {
        r = Larger(a, b, tree_800::kChiSquare);
        if (r != 0) return r;
        r = CompareStatistic(a, b, tree_800::kDF1);
        if (r != 0) return r;
    } else if (!chiA && !chiB) {
        r = Larger(a, b, tree_800::kFStatistic);
        if (r != 0) return r;
        r = CompareSumDF(a, b);
        if (r != 0) return r;
        r = CompareStatistic(a, b, tree_800::kDF1);
        if (r != 0) return r;
    }
    r = CompareFileOrder(a, b);
    if (r != 0) return r;
    return a->HasStatistic(tree_800::kFStatistic) ? 1 : 2;
}

SplitRuleSortPredicate::SplitRuleSortPredicate(tree_800::AlgorithmType type, bool surrogates)
    : fType(type),
      fSurrogates(surrogates && type != tree_800::kChaidRegression && type != tree_800::kChaidClassification) {}

bool SplitRuleSortPredicate::operator()(const SplitRuleImp* a, const SplitRuleImp* b) const {
    if (a == b) return false;
    // Only the answer 1 becomes true, so a tie is false in both directions, as a strict ordering
    // requires. The same holds for the competitor chains below.
    if (fSurrogates) return SortSurrogates(a, b) == 1;
    switch (fType) {
    case tree_800::kQuest: return Quest_SortCompetitors(a, b) == 1;
    case tree_800::kChaidRegression:
    case tree_800::kChaidClassification: return Chaid_SortCompetitors(a, b) == 1;
    case tree_800::kCartRegression:
    case tree_800::kCartClassification: return Cart_SortCompetitors(a, b) == 1;
    default: return false;
    }
}

} // namespace statcom_800
