/*
 * Builds the parts a category merge needs for the target at hand, and turns the merged groups into
 * a split rule. The measure level of the target selects the statistics and the test, that of the
 * predictor the form of the rule: value sets for nominal, adjoining intervals otherwise.
 * CreateSplit is the last step: it builds the rule from the groups left in the statistics, then
 * adds the fallback child and the test results.
 */
#include "chaidgrow/CompetitorSplits.h"

#include <algorithm>
#include <memory>

#include "treecache/AlgSettingsUtil.h"

namespace chaid_800 {

using global_800::kContinuous;
using global_800::kNominal;
using global_800::kOrdinal;

// The static casts are unchecked, so data must be of the kind that belongs to the target:
// RegressionData for a continuous one, ClassificationData for the rest. The caller owns the
// result.
PredictorStats* CreatePredictorStats(const tree_800::CoreSettings& core, const PredictorData& data) {
    if (core.GetTargetSettings()->GetMeasureLevel() == kContinuous) {
        auto* s = new RegressionStats();
        s->InitFromData(static_cast<const RegressionData&>(data));
        return s;
    }
    auto* s = new ClassificationStats();
    s->InitFromData(static_cast<const ClassificationData&>(data));
    s->SetWeightedExpectations(core.GetCaseWeightFlag());
    return s;
}

// The statistics must come from CreatePredictorStats with the same settings: for a mismatch the
// reference casts throw std::bad_cast.
PValueCompMethod* CreateComputationMethod(const PredictorStats& s, const PredictorData& data,
                                          const tree_800::ChaidSettings& settings) {
    const auto level = settings.GetCoreSettings().GetTargetSettings()->GetMeasureLevel();
    if (level == kContinuous) return new RegressionMethod(dynamic_cast<const RegressionStats&>(s));
    if (level == kOrdinal)
        return new OrdinalMethod(dynamic_cast<const ClassificationStats&>(s),
                                 static_cast<const ClassificationData&>(data).targetScores,
                                 dynamic_cast<const tree_800::CChaidSettingsImp&>(settings));
    return new NominalMethod(dynamic_cast<const ClassificationStats&>(s), settings);
}

// Lists the categories and returns whether missing may be among them. It is held back in one case
// only: a predictor that is not nominal, has missing records and faces a continuous target.
bool GetPredictorValues(const tree_800::ChaidSettings& s, const PredictorStats& stats, int predictor,
                        std::vector<int>& out) {
    const bool withMissing = statcom_800::AlgSettingsUtil::GetPredictorMeasure(&s, predictor) == kNominal ||
                             !stats.HasMissingStats() ||
                             s.GetCoreSettings().GetTargetSettings()->GetMeasureLevel() != kContinuous;
    out = stats.GetPredictorValues(withMissing);
    return withMissing;
}

namespace {

// Missing values with the group that took the missing category, else in a child of their own
// once every group is placed.
void MapMissing(tree_800::SplitRuleImp& rule, const PredictorStats& stats, int group) {
    // No child is named in the call, so this has to follow directly after the group's own child
    // was appended.
    if (stats.GetMissingValueMap() == group) rule.AddMissingValueMapping(false);
}

void MapMissingAlone(tree_800::SplitRuleImp& rule, const PredictorStats& stats) {
    const std::vector<int> groups = stats.GetPredictorValues(false);
    // If no group took the missing category, the map holds a value that is not among the groups;
    // only then, and only with missing records, is a child added.
    const int taken = stats.GetMissingValueMap();
    if (stats.HasMissingStats() && std::find(groups.begin(), groups.end(), taken) == groups.end())
        rule.AddMissingValueMapping(true);
}

} // namespace

// Makes one child per group, holding the codes merged into it. The missing code is left out of the
// value sets and mapped separately: groups {1, 3} and {2, missing} give children {1, 3} and {2},
// with missing sent to the second.
tree_800::SplitRuleImp* GetNominalCompetitor(const PredictorStats& stats, int predictor) {
    const std::vector<int> groups = stats.GetPredictorValues(false);
    std::unique_ptr<tree_800::NSplitRule> rule(new tree_800::NSplitRule(predictor, static_cast<int>(groups.size())));
    for (int g : groups) {
        tree_800::NValueSet values;
        for (int code : stats.GetPredictorValuesFor(static_cast<unsigned>(g)))
            if (code != stats.GetMissingValue()) values.Add(code);
        rule->AppendChildValues(values);
        MapMissing(*rule, stats, g);
    }
    MapMissingAlone(*rule, stats);
    return rule.release();
}

// Intervals exclude their left end and include their right one, so neighbours share a bound
// without overlapping: 1 and 4 in the middle give 1 < x <= 4. The first and last are unbounded
// outwards, and a single group covers everything.
tree_800::OValueSet CreateInterval(int left, int right, bool first, bool last) {
    tree_800::OValueSet v;
    v.SetOpenLeft(true);
    if (first) {
        v.SetBoundedLeft(false);
    } else {
        v.SetBoundedLeft(true);
        v.SetLeftEnd(left);
    }
    if (last) {
        v.SetBoundedRight(false);
        v.SetOpenRight(true);
    } else {
        v.SetBoundedRight(true);
        v.SetRightEnd(right);
        v.SetOpenRight(false);
    }
    return v;
}

// Relies on the groups coming in ascending order. Groups {0, 1}, {4, 5}, {7} give x <= 1, 1 < x <=
// 5 and x > 5, so codes not seen find a child too: 2 goes to the second, 9 to the third.
tree_800::SplitRuleImp* GetOrdinalCompetitor(const PredictorStats& stats, const tree_800::ChaidSettings& s,
                                             int predictor) {
    const tree_800::VariableSettings* settings = statcom_800::AlgSettingsUtil::GetPredictor(&s, predictor);
    // Stands in when the settings hold no entry for the predictor, as the rule's constructor needs
    // a reference.
    const tree_800::VariableSettings fallback;
    std::unique_ptr<tree_800::OSplitRule> rule(
        new tree_800::OSplitRule(settings != nullptr ? *settings : fallback, predictor));
    const std::vector<int> groups = stats.GetPredictorValues(false);
    int left = -1;
    for (size_t k = 0; k < groups.size(); ++k) {
        // The right end is the largest code of the group and becomes the next left end; the
        // missing code is skipped, or it could shift the bound.
        int right = left;
        for (int code : stats.GetPredictorValuesFor(static_cast<unsigned>(groups[k])))
            if (code != stats.GetMissingValue()) right = std::max(right, code);
        rule->AppendChildValues(CreateInterval(left, right, k == 0, k + 1 == groups.size()));
        MapMissing(*rule, stats, groups[k]);
        left = right;
    }
    MapMissingAlone(*rule, stats);
    return rule.release();
}

// Finds the group with the largest frequency weight and its share of the total: weights 10, 30, 20
// give child 1 and share 0.5. On a tie the earlier group stays. Without groups the child is -1 and
// the share 0.
void GetDumbRule(const PredictorStats& stats, int& child, double& share) {
    child = -1;
    share = 0.0;
    double best = 0.0, total = 0.0;
    const std::vector<int> groups = stats.GetPredictorValues(true);
    for (size_t k = 0; k < groups.size(); ++k) {
        const double w = stats.GetTotalFreqWeight(groups[k]);
        total += w;
        if (child < 0 || w > best) {
            child = static_cast<int>(k);
            best = w;
        }
    }
    if (child >= 0) share = best / total;
}

// The unique_ptr holds the rule until every statistic is set, so an exception on the way frees it;
// the caller owns what is returned.
tree_800::SplitRuleImp* CreateSplit(const tree_800::ChaidSettings& s, int predictor, const PredictorStats& stats,
                                    const AllStatistics& result) {
    std::unique_ptr<tree_800::SplitRuleImp> rule(
        statcom_800::AlgSettingsUtil::GetPredictorMeasure(&s, predictor) != kNominal
            ? GetOrdinalCompetitor(stats, s, predictor)
            : GetNominalCompetitor(stats, predictor));
    int child = -1;
    double share = 0.0;
    GetDumbRule(stats, child, share);
    rule->SetDumbRule(child, share);
    // The F test has a second degree of freedom, which the chi-square test lacks, so kDF2 is set
    // for regression only.
    if (s.GetAlgorithmType() == tree_800::kChaidRegression) {
        rule->SetStatistic(tree_800::kFStatistic, result.statistic);
        rule->SetStatistic(tree_800::kDF2, result.df2);
    } else {
        rule->SetStatistic(tree_800::kChiSquare, result.statistic);
    }
    // The same number is stored under one of two names: the Bonferroni flag only selects the slot,
    // and no adjustment is computed here.
    rule->SetStatistic(s.GetBonferroniFlag() ? tree_800::kAdjustedPValue : tree_800::kPValue, result.pValue);
    rule->SetStatistic(tree_800::kDF1, result.df1);
    return rule.release();
}

} // namespace chaid_800
