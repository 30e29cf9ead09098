#ifndef CARMAFIT_TESTS_TRANSACTIONFIXTURES_H
#define CARMAFIT_TESTS_TRANSACTIONFIXTURES_H

// Host-side fixtures of the association builders' tests: transactions held in memory, a source
// over them, support schedules, the brute-force counts of tools/refgen/assocbase_counts.py and
// the dictionary's contents as a map.
#include "carmafit/HostInterfaces.h"

#include "assocbase/SetDictionary.h"

#include "SaveStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <streambuf>
#include <unistd.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace assoctest {

using ASSOC_NAMESPACE_800::MultiPassTransIter;
using ASSOC_NAMESPACE_800::SetDictionary;
using ASSOC_NAMESPACE_800::SupportSource;
using ASSOC_NAMESPACE_800::Transaction;
using Baskets = std::vector<std::vector<int>>;
using Counts = std::map<std::vector<int>, int>;

class VectorTransaction : public Transaction {
public:
    const std::vector<int>* fpItems = nullptr;
    int GetItem(int index) const override { return (*fpItems)[static_cast<size_t>(index)]; }
    int GetNumItems() const override { return static_cast<int>(fpItems->size()); }
};

/// The transactions of a vector; NewPass answers rewindCode (0 rewinds).
class VectorSource : public MultiPassTransIter {
public:
    explicit VectorSource(const Baskets& baskets, int rewindCode = 0) : fBaskets(baskets), fRewindCode(rewindCode) {}
    bool HasMore() override { return fNext < fBaskets.size(); }
    Transaction* Next() override {
        if (fNext >= fBaskets.size()) return nullptr;
        fTransaction.fpItems = &fBaskets[fNext++];
        return &fTransaction;
    }
    int NewPass() override {
        ++fPasses;
        if (fRewindCode == 0) fNext = 0;
        return fRewindCode;
    }
    /// Moves to transaction i (0-based), as a host resuming a run does.
    void Seek(size_t i) { fNext = i; }
    size_t Position() const { return fNext; }
    int Passes() const { return fPasses; }

private:
    const Baskets fBaskets; // a copy: sources outlive the vectors they were made from
    int fRewindCode;
    size_t fNext = 0;
    int fPasses = 0;
    VectorTransaction fTransaction;
};

/// Falls linearly from high to low over the first n transactions, then stays at low.
class FallingSupport : public SupportSource {
public:
    FallingSupport(double high, double low, int n) : fHigh(high), fLow(low), fN(n) {}
    double GetSupport(int t) override { return t >= fN ? fLow : fHigh + (fLow - fHigh) * (t - 1) / (fN - 1); }

private:
    double fHigh, fLow;
    int fN;
};

/// Records the transaction numbers asked for.
class RecordingSupport : public SupportSource {
public:
    explicit RecordingSupport(std::vector<int>* asked, double s) : fpAsked(asked), fS(s) {}
    double GetSupport(int t) override {
        fpAsked->push_back(t);
        return fS;
    }

private:
    std::vector<int>* fpAsked;
    double fS;
};

inline Baskets ReadBaskets(const std::string& path, bool header) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    Baskets baskets;
    std::string line;
    if (header) std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<int> basket;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) basket.push_back(std::stoi(cell));
        std::sort(basket.begin(), basket.end());
        baskets.push_back(basket);
    }
    return baskets;
}

inline Baskets Titanic() { return ReadBaskets(std::string(AK_TESTDATA_DIR) + "/titanic_transactions.csv", true); }
inline Baskets SeededBaskets() { return ReadBaskets(std::string(AK_TESTDATA_DIR) + "/baskets.csv", false); }

/// The brute-force counts of every set of 1 to 4 items ("titanic" or "baskets").
inline Counts BruteForce(const std::string& name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/../../assocbase/tests/data/" + name + "_counts.txt");
    EXPECT_TRUE(in.good()) << name;
    Counts counts;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int count = 0;
        words >> count;
        std::vector<int> items;
        for (int item; words >> item;) items.push_back(item);
        counts[items] = count;
    }
    return counts;
}

/// The sets of brute force whose count reaches the threshold.
inline Counts Frequent(const Counts& all, int threshold) {
    Counts out;
    for (const auto& kv : all) {
        if (kv.second >= threshold) out.insert(kv);
    }
    return out;
}

struct Stored {
    int count;
    int ordinal;
    int maxMissed;
};

/// Every stored set of 1 item or more with its counter.
inline std::map<std::vector<int>, Stored> Contents(const SetDictionary& dict) {
    std::map<std::vector<int>, Stored> out;
    for (int k = 1; k <= dict.getMaxLevel(); ++k) {
        ASSOC_NAMESPACE_800::HashtablePair& table = *dict.getLevel(k);
        for (ASSOC_NAMESPACE_800::HashIterator it = table.begin(); it != table.end(); ++it) {
            const auto* c = (*it).counter;
            out[std::vector<int>((*it).set->getItems(), (*it).set->getItems() + k)] =
                Stored{c->getCount(), c->getOrdinalOfEntry(), c->getMaxMissed()};
        }
    }
    return out;
}

inline Counts CountsOf(const SetDictionary& dict) {
    Counts out;
    for (const auto& kv : Contents(dict)) out[kv.first] = kv.second.count;
    return out;
}

/// Whether the ascending set is in the ascending basket.
inline bool Holds(const std::vector<int>& basket, const std::vector<int>& set) {
    return std::includes(basket.begin(), basket.end(), set.begin(), set.end());
}

using savestreams::CallbackBuffer;
using savestreams::FailingBuffer;
using savestreams::TempFile;

} // namespace assoctest

#endif
