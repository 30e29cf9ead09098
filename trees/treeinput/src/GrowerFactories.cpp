#include "GrowerFactories.h"

#include "questgrow/QuestTreeAlgorithm.h"

namespace tia {

namespace {

tree_800::TreeAlgorithm* CreateQuestTree(const tree_800::AlgSettings& settings,
                                         AkTree_800::AIterator<AkTree_800::TRecord<double>>& records,
                                         AkTree_800::AIterator<AkTree_800::TRecord<double>>* testRecords,
                                         const AkTree_800::EnvironmentSettings* env) {
    return quest_800::AlgorithmFactory::CreateTree(settings, records, testRecords, env);
}

const GrowerFactory kQuest = {&quest_800::AlgorithmFactory::CreateCoreSettings,
                              &quest_800::AlgorithmFactory::CreateAlgSettings, &CreateQuestTree};

} // namespace

const GrowerFactory* FindGrowerFactory(int algorithmType) {
    switch (algorithmType) {
    case tree_800::kQuest:
        return &kQuest;
    // The C&RT (0, 1) and CHAID (2, 3) growers get their entries here once their algorithm
    // factories exist.
    default:
        return nullptr;
    }
}

} // namespace tia
