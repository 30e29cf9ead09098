#ifndef TREECACHE_ALGSETTINGSUTIL_H
#define TREECACHE_ALGSETTINGSUTIL_H

#include "treesettings/AlgSettings.h"

namespace statcom_800 {

// The questions the framework and the growers ask of the settings.
class AlgSettingsUtil {
public:
    static bool IsForClassificationTree(const tree_800::AlgSettings* s);
    // 0 for a continuous target, else the target's number of values.
    static int GetNumClasses(const tree_800::AlgSettings* s);
    static const tree_800::VariableSettings* GetPredictor(const tree_800::AlgSettings* s, int i);
    static tree_800::MeasurementLevel GetPredictorMeasure(const tree_800::AlgSettings* s, int i);
    // The number of ordered (not nominal) predictors among 0 .. i; 0 for null settings or i < 0.
    static int GetOrderedPredictorRank(const tree_800::AlgSettings* s, int i);
    static int GetNumOrderedPredictors(const tree_800::AlgSettings* s);
    static int GetNumNominalPredictors(const tree_800::AlgSettings* s);
    // CHAID and QUEST always; C&RT when it keeps surrogates.
    static bool HasFullView(const tree_800::AlgSettings& s);
    // A full view, or at least one nominal predictor.
    static bool HasLargeView(const tree_800::AlgSettings& s);
    // The cached view predictor i is read from: 0 for CHAID, QUEST and nominal predictors;
    // for an ordered C&RT predictor its rank among the ordered ones, minus 1 without a large view.
    static int GetPreferredViewIndex(const tree_800::AlgSettings* s, int i);
    // 0 for CHAID.
    static int GetMaxNumSurrogates(const tree_800::AlgSettings* s);
    // The costs of C&RT classification, CHAID classification and QUEST settings; null otherwise.
    static tree_800::CostImp* GetCost(const tree_800::AlgSettings* s);
    static const tree_800::PriorsImp* GetPriors(const tree_800::AlgSettings* s);
    static tree_800::PriorsImp* GetPriors(tree_800::AlgSettings* s);
};

} // namespace statcom_800

#endif
