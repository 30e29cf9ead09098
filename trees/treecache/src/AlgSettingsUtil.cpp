/*
 * Derives facts from an algorithm's settings: whether the target calls for classes, how a
 * predictor ranks among the ordered ones, which cached view suits it, and where the cost and prior
 * objects sit. The functions keep no state of their own. The view choice builds on the rank and on
 * the presence of a large view. Several tests compare algorithm types with > and so depend on the
 * order of that enumeration.
 */
#include "treecache/AlgSettingsUtil.h"

namespace statcom_800 {

using namespace tree_800;

bool AlgSettingsUtil::IsForClassificationTree(const AlgSettings* s) {
    return s->GetCoreSettings().GetTargetSettings()->GetMeasureLevel() != global_800::kContinuous;
}

int AlgSettingsUtil::GetNumClasses(const AlgSettings* s) {
    if (!IsForClassificationTree(s)) return 0;
    return s->GetCoreSettings().GetTargetSettings()->GetNumValues();
}

const VariableSettings* AlgSettingsUtil::GetPredictor(const AlgSettings* s, int i) {
    return s->GetCoreSettings().GetPredictorSettings(i);
}

MeasurementLevel AlgSettingsUtil::GetPredictorMeasure(const AlgSettings* s, int i) {
    return GetPredictor(s, i)->GetMeasureLevel();
}

// Counts the non-nominal predictors from 0 through i, so ordered predictors rank from 1. With
// levels nominal, continuous, ordinal the ranks are 0, 1, 2. An i past the end is clamped to the
// last predictor.
int AlgSettingsUtil::GetOrderedPredictorRank(const AlgSettings* s, int i) {
    if (s == nullptr || i < 0) return 0;
    const CoreSettings& core = s->GetCoreSettings();
    const int last = i < core.GetNumPredictors() ? i : core.GetNumPredictors() - 1;
    int rank = 0;
    for (int j = 0; j <= last; ++j) {
        if (core.GetPredictorSettings(j)->GetMeasureLevel() != global_800::kNominal) ++rank;
    }
    return rank;
}

int AlgSettingsUtil::GetNumOrderedPredictors(const AlgSettings* s) {
    if (s == nullptr) return 0;
    return GetOrderedPredictorRank(s, s->GetCoreSettings().GetNumPredictors() - 1);
}

int AlgSettingsUtil::GetNumNominalPredictors(const AlgSettings* s) {
    if (s == nullptr) return 0;
    return s->GetCoreSettings().GetNumPredictors() - GetNumOrderedPredictors(s);
}

bool AlgSettingsUtil::HasFullView(const AlgSettings& s) {
    if (s.GetAlgorithmType() > kCartClassification) return true;
    return s.GetMaxSurrogates() > 0;
}

bool AlgSettingsUtil::HasLargeView(const AlgSettings& s) {
    return HasFullView(s) || GetNumNominalPredictors(&s) > 0;
}

// Index 0 is the large view when there is one, with the ordered predictors after it by rank;
// without it they start at 0. For a CART type with levels ordinal, nominal, continuous, predictor
// 2 has rank 2 and gets view 2. With two continuous predictors and no surrogates, predictor 1 has
// rank 2 and gets view 1.
int AlgSettingsUtil::GetPreferredViewIndex(const AlgSettings* s, int i) {
    if (s->GetAlgorithmType() > kCartClassification) return 0;
    if (GetPredictorMeasure(s, i) == global_800::kNominal) return 0;
    const int rank = GetOrderedPredictorRank(s, i);
    return HasLargeView(*s) ? rank : rank - 1;
}

int AlgSettingsUtil::GetMaxNumSurrogates(const AlgSettings* s) {
    switch (s->GetAlgorithmType()) {
    case kCartRegression:
    case kCartClassification:
    case kQuest: return s->GetMaxSurrogates();
    default: return 0;
    }
}

CostImp* AlgSettingsUtil::GetCost(const AlgSettings* s) {
    if (s == nullptr || !IsForClassificationTree(s)) return nullptr;
    // The const is cast away because the caller gets a modifiable pointer to the settings' own
    // cost object, which it must not delete.
    AlgSettings* m = const_cast<AlgSettings*>(s);
    switch (s->GetAlgorithmType()) {
    case kCartClassification:
        if (auto* c = dynamic_cast<CCartSettings*>(m)) return &c->GetCost();
        break;
    case kChaidClassification:
        if (auto* c = dynamic_cast<CChaidSettingsImp*>(m)) return &c->GetCost();
        break;
    case kQuest:
        if (auto* c = dynamic_cast<QuestSettingsImp*>(m)) return &c->GetCost();
        break;
    default: break;
    }
    return nullptr;
}

PriorsImp* AlgSettingsUtil::GetPriors(AlgSettings* s) {
    if (s == nullptr || !IsForClassificationTree(s)) return nullptr;
    switch (s->GetAlgorithmType()) {
    case kCartClassification:
        if (auto* c = dynamic_cast<CCartSettings*>(s)) return &c->GetPriors();
        break;
    case kChaidClassification:
        if (auto* c = dynamic_cast<CChaidSettingsImp*>(s)) return c->GetPriors();
        break;
    case kQuest:
        if (auto* c = dynamic_cast<QuestSettingsImp*>(s)) return &c->GetPriors();
        break;
    default: break;
    }
    return nullptr;
}

const PriorsImp* AlgSettingsUtil::GetPriors(const AlgSettings* s) {
    return GetPriors(const_cast<AlgSettings*>(s));
}

} // namespace statcom_800
