#ifndef ASSOCEVAL_TESTS_TITANICDICTIONARY_H
#define ASSOCEVAL_TESTS_TITANICDICTIONARY_H

// Titanic's frequent item sets at support 0.005 (count 12 of 2,201), from the brute-force
// counts of every set (rules/assocbase/tests/data/titanic_counts.txt), as a built lattice: the
// dictionary that wrote testdata/pmml/titanic_lattice.xml.
#include "assocbase/SetDictionary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace assoctest {

constexpr int kTitanicTransactions = 2201;

inline std::unique_ptr<ASSOC_NAMESPACE_800::SetDictionary> TitanicDictionary(
    ASSOC_NAMESPACE_800::DictionarySettings& settings) {
    using namespace ASSOC_NAMESPACE_800;
    std::ifstream in(std::string(AK_TESTDATA_DIR) + "/../rules/assocbase/tests/data/titanic_counts.txt");
    EXPECT_TRUE(in.good());
    auto d = std::make_unique<SetDictionary>(4, &settings, false);
    d->defineLevel0(new SetCounter(kTitanicTransactions, 0));
    const int minCount = SetDictionary::Threshold(0.005 * kTitanicTransactions);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int count = 0;
        words >> count;
        std::vector<int> items;
        for (int item; words >> item;) items.push_back(item);
        if (count >= minCount) d->addSet(items.data(), static_cast<int>(items.size()), new SetCounter(count, 0));
    }
    d->buildLattice();
    return d;
}

} // namespace assoctest

#endif
