// Counts every 1- to 3-item subset of generated baskets into one set dictionary of the
// association core and times it against Python's collections.Counter over
// itertools.combinations (tools/bench/assoc_count_reference.py).
//
// The baskets are generated here: 200,000 baskets over the items 1..100, sizes uniform on 1..15
// (mean 8), items drawn with weights falling linearly from 100 to 1 (a seeded mt19937_64). Each
// subset is counted as the builders count: incrementCount, and addSet of a new counter entered
// at its basket when the set is not stored yet. The subsets go to the dictionary in batches
// (incrementCounts): for a run of 32 baskets, the 1-item subsets of each, then the 2-item, then
// the 3-item ones, laid out one after the other, so that the dictionary can load the buckets
// and nodes of the sets ahead while it counts.
//
// Usage: assoc_count_bench [--no-python]
// Prints the subsets counted per second and the ratio to Python (target: at least 5x).

#include "BenchPeers.h"

#include "assocbase/SetDictionary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace akbench;
using namespace ASSOC_NAMESPACE_800;

namespace {

constexpr int kBaskets = 200000;
constexpr int kItems = 100;
constexpr int kMaxBasket = 15;
constexpr int kLongestSubset = 3;
constexpr double kTarget = 5.0;

std::vector<std::vector<int>> Generate() {
    std::mt19937_64 rng(20261217);
    std::vector<double> weights;
    for (int i = 1; i <= kItems; ++i) weights.push_back(kItems + 1 - i);
    std::discrete_distribution<int> item(weights.begin(), weights.end());
    std::uniform_int_distribution<int> size(1, kMaxBasket);
    std::vector<std::vector<int>> baskets(kBaskets);
    for (auto& b : baskets) {
        const int n = size(rng);
        while (static_cast<int>(b.size()) < n) {
            const int x = item(rng) + 1;
            if (std::find(b.begin(), b.end(), x) == b.end()) b.push_back(x);
        }
        std::sort(b.begin(), b.end());
    }
    return baskets;
}

struct Tally {
    long long subsets = 0;
    int distinct = 0;
};

// One counting run into a fresh dictionary.
Tally Count(const std::vector<std::vector<int>>& baskets) {
    DictionarySettings settings;
    SetDictionary dict(kLongestSubset, &settings, false);
    dict.defineLevel0(new SetCounter(0, 0));
    Tally tally;
    // The k-subsets of a run of baskets, laid out one after the other, with the basket of each.
    constexpr int kRun = 32;
    std::vector<int> sets;
    std::vector<int> tids;
    sets.reserve(static_cast<size_t>(kRun) * 455 * kLongestSubset);
    tids.reserve(static_cast<size_t>(kRun) * 455);
    int idx[kLongestSubset];
    for (size_t first = 0; first < baskets.size(); first += kRun) {
        const size_t last = std::min(baskets.size(), first + kRun);
        for (int k = 1; k <= kLongestSubset; ++k) {
            sets.clear();
            tids.clear();
            for (size_t tid = first; tid < last; ++tid) {
                const std::vector<int>& all = baskets[tid];
                const int n = static_cast<int>(all.size());
                if (k > n) continue;
                for (int j = 0; j < k; ++j) idx[j] = j;
                while (true) {
                    for (int j = 0; j < k; ++j) sets.push_back(all[static_cast<size_t>(idx[j])]);
                    tids.push_back(static_cast<int>(tid));
                    int j = k - 1;
                    while (j >= 0 && idx[j] == n - k + j) --j;
                    if (j < 0) break;
                    ++idx[j];
                    for (int m = j + 1; m < k; ++m) idx[m] = idx[m - 1] + 1;
                }
            }
            const int count = static_cast<int>(tids.size());
            dict.incrementCounts(sets.data(), k, count, [&](int r) {
                dict.addSet(sets.data() + static_cast<size_t>(r) * k, k, new SetCounter(1, tids[static_cast<size_t>(r)]));
            });
            tally.subsets += count;
        }
    }
    tally.distinct = dict.CountSetsOfSize(1) + dict.CountSetsOfSize(2) + dict.CountSetsOfSize(3);
    return tally;
}

} // namespace

int main(int argc, char** argv) {
    const bool python = !(argc > 1 && std::strcmp(argv[1], "--no-python") == 0);
    PrintMachine();
    const std::vector<std::vector<int>> baskets = Generate();
    std::vector<double> times;
    Tally tally;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        tally = Count(baskets);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    const double ours = times[1];
    std::printf("set dictionary: %lld subsets of %d baskets, %d distinct sets, %.3f s (median of 3), %.1f million subsets/s\n",
                tally.subsets, kBaskets, tally.distinct, ours, tally.subsets / ours / 1e6);
    if (!python) return 0;
    const std::string py = FindPython();
    if (py.empty()) {
        std::printf("python3 not found: no reference\n");
        return 0;
    }
    const std::vector<std::vector<double>> rows = BasketRows(baskets);
    TempDataFile file(rows, "assoc_count_bench_");
    if (!file.Ok()) return 1;
    PeerValues values;
    if (!RunPeer({py, std::string(AK_SOURCE_DIR) + "/tools/bench/assoc_count_reference.py", file.Path()}, values)) return 1;
    if (static_cast<long long>(PeerNumber(values, "subsets counted")) != tally.subsets ||
        static_cast<int>(PeerNumber(values, "distinct sets")) != tally.distinct) {
        std::printf("  the reference counted other sets\n");
        return 1;
    }
    PrintRatio("Counter", PeerSeconds(values, "counter seconds"), "set dictionary", ours, kTarget);
    return 0;
}
