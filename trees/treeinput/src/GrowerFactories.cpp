/*
 * Picks the grower that serves an algorithm type and hands it out as a table of three function
 * pointers. The template wraps each grower's algorithm factory in the same table type, so the
 * adapter calls any of them alike. FindGrowerFactory chooses among three tables.
 */
#include "GrowerFactories.h"

#include "cartgrow/CartTreeAlgorithm.h"
#include "chaidgrow/ChaidTreeAlgorithm.h"
#include "questgrow/QuestTreeAlgorithm.h"

namespace tia {

namespace {

// The growers' CreateTree answer their own tree classes; the adapter holds the common base.
template <class Factory>
tree_800::TreeAlgorithm* CreateTreeOf(const tree_800::AlgSettings& settings,
                                      AkTree_800::AIterator<AkTree_800::TRecord<double>>& records,
                                      AkTree_800::AIterator<AkTree_800::TRecord<double>>* testRecords,
                                      const AkTree_800::EnvironmentSettings* env) {
    return Factory::CreateTree(settings, records, testRecords, env);
}

template <class Factory>
constexpr GrowerFactory MakeGrowerFactory() {
    // Only fCreateTree goes through the adapter function: a pointer to a function returning a
    // derived pointer does not convert to one returning a base pointer.
    return {&Factory::CreateCoreSettings, &Factory::CreateAlgSettings, &CreateTreeOf<Factory>};
}

const GrowerFactory kCart = MakeGrowerFactory<cart_800::AlgorithmFactory>();
const GrowerFactory kChaid = MakeGrowerFactory<chaid_800::AlgorithmFactory>();
const GrowerFactory kQuest = MakeGrowerFactory<quest_800::AlgorithmFactory>();

} // namespace

const GrowerFactory* FindGrowerFactory(int algorithmType) {
    // The tables have static lifetime, so the answer is not to be freed.
    switch (algorithmType) {
    case tree_800::kCartRegression:
    case tree_800::kCartClassification:
        return &kCart;
    case tree_800::kChaidRegression:
    case tree_800::kChaidClassification:
        return &kChaid;
    case tree_800::kQuest:
        return &kQuest;
    default:
        return nullptr;
    }
}

} // namespace tia
