/*
 * Turns customer data into sources the builder can read, and turns its results into text and maps
 * that tests can compare. Customers come from a CSV file or a short string, ToSequence converts
 * them, and VectorSequenceSource hands them out in order until NewPass rewinds it. Text gives
 * sequences one spelling, which Contents uses as the key for their counters, so two dictionaries
 * compare equal whatever the order inside their hash tables.
 */
#ifndef SEQCARMAFIT_TESTS_SEQFIXTURES_H
#define SEQCARMAFIT_TESTS_SEQFIXTURES_H

// Customers, sources and files shared by the sequence builder's tests.
#include "seqcarmafit/SeqHostInterfaces.h"

#include "seqbase/NTSequence.h"
#include "seqbase/Sequence.h"
#include "seqbase/SequenceDictionary.h"

#include "SaveStreams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

namespace seqtest {

using namespace SEQUENCE_NAMESPACE_800;

// One customer: its sets in time order, each a time and its items ascending.
struct Customer {
    std::vector<std::pair<double, std::vector<int>>> sets;
};
using Customers = std::vector<Customer>;

// Nothing is sorted here: sets and items are added in the order given, so the customer must
// already be ordered.
inline Sequence ToSequence(const Customer& c) {
    Sequence s;
    for (const auto& set : c.sets) {
        TimedItemSet t(static_cast<int>(set.second.size()), set.first);
        for (int item : set.second) t.AddItem(item);
        s.AddTimedItemSet(&t);
    }
    return s;
}

// testdata/sequences.csv: customer,time,item rows in customer and time order.
inline Customers GeneratedCustomers() {
    std::ifstream in(AK_TESTDATA_DIR "/sequences.csv");
    EXPECT_TRUE(in.good());
    std::string line;
    // Drops the header row.
    std::getline(in, line);
    Customers out;
    int last = -1;
    while (std::getline(in, line)) {
        int customer = 0, item = 0;
        double time = 0;
        if (std::sscanf(line.c_str(), "%d,%lf,%d", &customer, &time, &item) != 3) continue;
        // Only the previous row's customer is compared, so a customer's rows must be adjacent. The
        // starting value of -1 must not occur as an id.
        if (customer != last) {
            out.emplace_back();
            last = customer;
        }
        auto& sets = out.back().sets;
        // A new time opens a new set. Rows 7,1,4 then 7,1,9 then 7,2,4 give customer 7 the set {4,
        // 9} at time 1 and {4} at time 2.
        if (sets.empty() || sets.back().first != time) sets.push_back({time, {}});
        sets.back().second.push_back(item);
    }
    return out;
}

// Customers from text such as "1 2@1|3@4;5@2": customers split by ';', sets by '|', items then
// '@' and the time.
inline Customers Parse(const std::string& text) {
    // The sample "1 2@1|3@4;5@2" gives two customers: one with {1, 2} at time 1 and {3} at time 4,
    // the other with {5} at time 2.
    Customers out;
    std::stringstream all(text);
    std::string customer;
    while (std::getline(all, customer, ';')) {
        Customer c;
        std::stringstream sets(customer);
        std::string part;
        while (std::getline(sets, part, '|')) {
            // Each set needs its '@' and a number after it; stod throws when there is no number.
            const auto at = part.find('@');
            std::pair<double, std::vector<int>> set{std::stod(part.substr(at + 1)), {}};
            std::stringstream items(part.substr(0, at));
            for (int item = 0; items >> item;) set.second.push_back(item);
            c.sets.push_back(set);
        }
        out.push_back(c);
    }
    return out;
}

// The customers held in memory, rewound for every pass; position k answers null when listed.
class VectorSequenceSource : public SequenceIterator {
public:
    // The nulls are zero-based positions. The sequences are all built here and the vector never
    // changes afterwards, so pointers from Next stay valid while the source lives.
    explicit VectorSequenceSource(const Customers& customers, std::vector<size_t> nulls = {}) : fNulls(nulls) {
        for (const Customer& c : customers) fSequences.push_back(ToSequence(c));
    }
    bool HasMore() override { return fNext < fSequences.size(); }
    Sequence* Next() override {
        if (fNext >= fSequences.size()) return nullptr;
        // The position advances before the null check, so a listed customer is used up and the
        // next call goes on to the one after it. Null also marks the end, and HasMore tells the
        // two apart.
        const size_t k = fNext++;
        for (size_t n : fNulls)
            if (n == k) return nullptr;
        return &fSequences[k];
    }
    int NewPass() override {
        fNext = 0;
        ++fPasses;
        return 0;
    }
    size_t Position() const { return fNext; }
    int Passes() const { return fPasses; }

private:
    std::vector<Sequence> fSequences;
    std::vector<size_t> fNulls;
    size_t fNext = 0;
    int fPasses = 0;
};

// "1 2|3": sets joined by '|', items by blanks.
inline std::string Text(const NTSequence& key) {
    std::string out;
    for (int s = 0; s < key.getNSets(); ++s) {
        if (s > 0) out += "|";
        for (int i = 0; i < key.getSizeOfSet(s); ++i) out += (i ? " " : "") + std::to_string(key.getItemInSet(i, s));
    }
    return out;
}

// Uses the same spelling as the overload above, so both kinds of sequence can be compared as text.
inline std::string Text(const Sequence& s) {
    std::string out;
    for (int i = 0; i < s.Length(); ++i) {
        if (i > 0) out += "|";
        for (const int* it = s[i].Begin(); it != s[i].End(); ++it)
            out += (it != s[i].Begin() ? " " : "") + std::to_string(*it);
    }
    return out;
}

struct Stored {
    int count, entry, missed;
    bool operator==(const Stored& o) const { return count == o.count && entry == o.entry && missed == o.missed; }
};

// Every stored sequence but the empty one.
inline std::map<std::string, Stored> Contents(const SequenceDictionary& d) {
    std::map<std::string, Stored> out;
    // Level 0 is skipped because it holds the empty sequence.
    for (int k = 1; k < d.getLevelCount(); ++k) {
        const HashtableSQPair* level = d.getLevel(k);
        for (auto it = level->begin(); it != level->end(); ++it) {
            const SequenceCounter* c = it->counter;
            out[Text(*it->sequence)] = Stored{c->getCount(), c->getOrdinalOfEntry(), c->getMaxMissed()};
        }
    }
    return out;
}

using savestreams::CallbackBuffer;
using savestreams::FailingBuffer;
using savestreams::TempFile;

} // namespace seqtest

#endif
