#ifndef TREEINPUT_GROWERFACTORIES_H
#define TREEINPUT_GROWERFACTORIES_H

#include "treecommon/AIterator.h"
#include "treecommon/EnvironmentSettings.h"
#include "treecommon/TRecord.h"
#include "treesettings/AlgSettings.h"
#include "treesettings/CoreSettings.h"
#include "treesettings/TreeAlgorithm.h"

namespace tia {

// The algorithm factory of one grower, as the adapter calls it.
struct GrowerFactory {
    tree_800::CoreSettings* (*fCreateCoreSettings)();
    tree_800::AlgSettings* (*fCreateAlgSettings)(const tree_800::CoreSettings& core);
    tree_800::TreeAlgorithm* (*fCreateTree)(const tree_800::AlgSettings& settings,
                                            AkTree_800::AIterator<AkTree_800::TRecord<double>>& records,
                                            AkTree_800::AIterator<AkTree_800::TRecord<double>>* testRecords,
                                            const AkTree_800::EnvironmentSettings* env);
};

// The factory of the grower of an algorithm type: C&RT for 0 and 1, CHAID for 2 and 3, QUEST for
// 4; null for any other type.
const GrowerFactory* FindGrowerFactory(int algorithmType);

} // namespace tia

#endif
