// Times the tree data cache against numpy (tools/bench/tree_cache_reference.py).
//
// 1,000,000 generated records (a class target of 3 classes and 10 continuous predictors with
// ties) go into a C&RT-style root: a base view of every predictor and one view per predictor
// sorted by it. Timed: the load (writing every view) with SortViews; one Split(2) of every view
// by predictor 0 <= its median; MergeFrom back into an empty parent. Once with the default
// memory buffer (64 MiB: each sorted view is one in-memory run) and once with 1 MiB (runs and
// merge passes of the external sort).
//
// The reference does per predictor a stable argsort and the gather of id, target and value; the
// merge as a stable argsort of the two halves. Target: load and sort within 2.5x of numpy with
// the default buffer.
//
// Usage: tree_cache_bench [records] [--no-python]

#include "BenchPeers.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "VectorTreeRecords.h"
#include "treecache/CacheData.h"
#include "treecache/Canceler.h"
#include "treecache/NodeDataSource.h"
#include "treesettings/AlgSettings.h"

using namespace akbench;

namespace {

constexpr int kPredictors = 10;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The C&RT cache's views: the base view, then one sorted view per ordered predictor.
class CartViews : public statcom_800::CacheData {
public:
    std::vector<skg_800::ViewTemplate*> CreateViewTemplates(const tree_800::AlgSettings& settings,
                                                            bool) const override {
        std::vector<skg_800::ViewTemplate*> out;
        const tree_800::CoreSettings& core = settings.GetCoreSettings();
        skg_800::ViewTemplate* base = CreateTemplate(core, settings.GetMaxSurrogates() > 0 ? 1u : 2u, -1);
        if (base != nullptr) {
            base->SetIndex(0);
            out.push_back(base);
        }
        for (int i = 0; i < core.GetNumPredictors(); ++i) {
            if (skg_800::ViewTemplate* t = CreateTemplate(core, 4u, i)) {
                t->SetIndex(i + 1);
                out.push_back(t);
            }
        }
        return out;
    }
};

std::vector<std::vector<double>> Generate(std::size_t n) {
    std::mt19937_64 rng(20261217);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_int_distribution<int> cls(0, 2);
    std::vector<std::vector<double>> rows(n, std::vector<double>(1 + kPredictors));
    for (auto& r : rows) {
        r[0] = cls(rng);
        for (int j = 0; j < kPredictors; ++j) {
            // Rounded to 3 decimals: ties, as real data have.
            r[static_cast<std::size_t>(1 + j)] = std::round((normal(rng) + 0.3 * r[0]) * 1000.0) / 1000.0;
        }
    }
    return rows;
}

struct Times {
    double loadSort = 0;
    double split = 0;
    double merge = 0;
};

Times RunOnce(const std::vector<std::vector<double>>& rows, int memBuf, const std::string& folder) {
    tree_800::CCartSettings settings;
    tree_800::CoreSettings& core = settings.GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    core.GetTargetSettings()->SetNumValues(3);
    for (int j = 0; j < kPredictors; ++j) core.AddPredictorSettings()->SetMeasureLevel(global_800::kContinuous);
    settings.SetMaxSurrogates(5);
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(folder.c_str());
    env.SetMemBufSize(memBuf);
    Times t;
    CartViews cache;
    const Clock::time_point start = Clock::now();
    cache.CreateCacheManagers(settings, env);
    skg_800::NodeDataSource& root = *cache.GetRootNode();
    VectorTreeRecords source(rows);
    root.OpenIteration(skg_800::kOpenWrite);
    while (source.HasMore() == 0) root.AddRecord(*source.Next());
    root.CloseIteration();
    statcom_800::TreeProgressReport report;
    skg_800::Canceler canceler;
    root.SortViews(nullptr, report, &canceler);
    const Clock::time_point loaded = Clock::now();

    std::vector<double> p0(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) p0[i] = rows[i][1];
    std::vector<double> m = p0;
    std::nth_element(m.begin(), m.begin() + static_cast<long>(m.size() / 2), m.end());
    const double median = m[m.size() / 2];
    std::vector<std::unique_ptr<skg_800::NodeDataSource>> children;
    for (skg_800::NodeDataSource* c : root.Split(2)) children.emplace_back(c);
    const std::size_t views = root.GetNodeDataViews().size();
    for (std::size_t v = 0; v < views; ++v) {
        for (auto& c : children) c->OpenFilesIteration(static_cast<int>(v), skg_800::kOpenWrite);
        skg_800::NodeDataView& view = *root.GetNodeDataViews()[v];
        skg_800::NodeDataView* targets[2] = {children[0]->GetNodeDataViews()[v], children[1]->GetNodeDataViews()[v]};
        std::unique_ptr<skg_800::NodeDataViewIterator> it(view.GetObservations());
        while (it->HasMore() == 0) {
            const skg_800::Observation& o = *it->Next();
            targets[p0[static_cast<std::size_t>(o.GetID())] <= median ? 0 : 1]->AddObservation(o);
        }
        it.reset();
        view.Close();
        for (auto& c : children) c->CloseFilesIteration(static_cast<int>(v));
    }
    const Clock::time_point split = Clock::now();
    std::unique_ptr<skg_800::NodeDataSource> parent(root.StubClone());
    parent->MergeFrom({children[0].get(), children[1].get()});
    const Clock::time_point merged = Clock::now();
    t.loadSort = Seconds(start, loaded);
    t.split = Seconds(loaded, split);
    t.merge = Seconds(split, merged);
    return t;
}

Times Median(const std::vector<std::vector<double>>& rows, int memBuf, const std::string& folder) {
    std::vector<Times> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(RunOnce(rows, memBuf, folder));
    auto pick = [&runs](double Times::*field) {
        std::vector<double> v;
        for (const Times& t : runs) v.push_back(t.*field);
        std::sort(v.begin(), v.end());
        return v[1];
    };
    return Times{pick(&Times::loadSort), pick(&Times::split), pick(&Times::merge)};
}

} // namespace

int main(int argc, char** argv) {
    std::size_t records = 1000000;
    bool python = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-python") == 0) {
            python = false;
        } else {
            records = static_cast<std::size_t>(std::strtoul(argv[i], nullptr, 10));
        }
    }
    PrintMachine();
    const std::vector<std::vector<double>> rows = Generate(records);
    std::string folder = (std::filesystem::temp_directory_path() / "tree_cache_benchXXXXXX").string();
    if (mkdtemp(&folder[0]) == nullptr) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    std::printf("records: %zu, predictors: %d, views: 1 base + %d sorted\n", records, kPredictors, kPredictors);
    const Times byDefault = Median(rows, AkTree_800::EnvironmentSettings::kDefaultMemBufSize, folder);
    std::printf("treecache, 64 MiB buffer: load and sort %.3f s, split %.3f s, merge %.3f s (median of 3)\n",
                byDefault.loadSort, byDefault.split, byDefault.merge);
    const Times small = Median(rows, 1 << 20, folder);
    std::printf("treecache, 1 MiB buffer:  load and sort %.3f s, split %.3f s, merge %.3f s (median of 3)\n",
                small.loadSort, small.split, small.merge);
    std::filesystem::remove_all(folder);
    if (!python) return 0;
    const char* py = "/usr/bin/python3";
    if (access(py, X_OK) != 0) {
        std::printf("numpy: skipped (%s is not installed; Debian python3, python3-numpy)\n", py);
        return 0;
    }
    TempDataFile data(rows, "tree_cache_bench_");
    if (!data.Ok()) return 1;
    std::printf("numpy (%s tools/bench/tree_cache_reference.py):\n", py);
    PeerValues peer;
    RunPeer({py, std::string(AK_SOURCE_DIR) + "/tools/bench/tree_cache_reference.py", data.Path(),
             std::to_string(kPredictors)},
            peer);
    const double numpySort = PeerSeconds(peer, "load and sort seconds");
    const double numpyMerge = PeerSeconds(peer, "merge seconds");
    // Ours over numpy's: the target is at most 2.5.
    if (numpySort > 0) {
        const double ratio = byDefault.loadSort / numpySort;
        std::printf("  treecache / numpy, load and sort (64 MiB): %.2fx   target <= 2.5x: %s\n", ratio,
                    ratio <= 2.5 ? "met" : "not met");
        std::printf("  treecache / numpy, load and sort (1 MiB):  %.2fx\n", small.loadSort / numpySort);
    }
    if (numpyMerge > 0) {
        std::printf("  treecache / numpy, split and merge (64 MiB): %.2fx\n",
                    (byDefault.split + byDefault.merge) / numpyMerge);
    }
    return 0;
}
