/*
 * Gathers the indexes of a group of neurons and the union of the source indexes they read from.
 */
#include "neuralscorer/ScoringNeuron.h"

#include <algorithm>

namespace AkScoring_820 {

void ScoringNeuron::FillIds(const std::vector<ScoringNeuron*>& neurons, std::vector<int>& indexes,
                            std::vector<int>& fromIndexes) {
    indexes.clear();
    fromIndexes.clear();
    if (neurons.empty()) return;
    for (const ScoringNeuron* neuron : neurons) indexes.push_back(neuron->GetIndex());
    // The first neuron's order leads: sources {0,1} then {1,2} give {0,1,2}.
    fromIndexes = neurons.front()->GetFromIndexes();
    for (size_t n = 1; n < neurons.size(); ++n) {
        const std::vector<int>& sources = neurons[n]->GetFromIndexes();
        // Identical source lists, as in a fully connected layer, skip the search.
        if (sources == fromIndexes) continue;
        for (int source : sources)
            if (std::find(fromIndexes.begin(), fromIndexes.end(), source) == fromIndexes.end())
                fromIndexes.push_back(source);
    }
}

} // namespace AkScoring_820
