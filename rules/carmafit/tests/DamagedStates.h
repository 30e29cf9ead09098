#ifndef CARMAFIT_TESTS_DAMAGEDSTATES_H
#define CARMAFIT_TESTS_DAMAGEDSTATES_H

// The association builders' side of the damaged-state tests (DamagedSavedStates.h): a set
// dictionary's sets with their adjacent items, and a builder's settings.
#include "DamagedSavedStates.h"
#include "TransactionFixtures.h"

#include "assocbase/SetDictionary.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace damagedstates {

using ASSOC_NAMESPACE_800::LatticeSetDescriptor;
using ASSOC_NAMESPACE_800::SetDictionary;

// Each stored set of levels 0 to maxLevel with its adjacent items (empty for a counter that is
// no lattice descriptor).
using Shape = std::map<std::vector<int>, std::vector<int>>;

inline Shape ShapeOf(const SetDictionary& dict) {
    Shape out;
    for (int k = 0; k <= dict.getMaxLevel(); ++k) {
        for (auto it = dict.getLevel(k)->begin(); it != dict.getLevel(k)->end(); ++it) {
            std::vector<int> items;
            for (int i = 0; i < it->set->getSize(); ++i) items.push_back(it->set->getItemAt(i));
            std::vector<int> adjacent;
            if (const auto* l = dynamic_cast<const LatticeSetDescriptor*>(it->counter))
                for (int i = 0; i < l->getNumberOfAdjacent(); ++i) adjacent.push_back(l->getAdjacentItem(i));
            out[items] = adjacent;
        }
    }
    return out;
}

// The builder's settings in their binary form.
template <typename Builder>
std::string SettingsBytes(const Builder& b) {
    std::ostringstream out;
    b.GetSettings()->WriteObject(out);
    return out.str();
}

} // namespace damagedstates

#endif
