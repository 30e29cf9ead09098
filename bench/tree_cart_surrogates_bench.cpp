// Times C&RT regression trees with nominal surrogates of many categories against rpart
// (tools/bench/rpart_surrogates_reference.R).
//
// Two generated data sets of the shapes of two public ones, each always the same:
// - "ozone": 361 days of a year: the month (12 categories), the day of the month (31), the day
//   of the week (7) and 9 continuous weather readings, four of them with missing values; the
//   response a daily ozone reading from the month, two of the readings and noise.
// - "housing": 506 census tracts in 92 towns (a nominal predictor of 92 categories, 1 to 30
//   tracts a town) and 13 continuous predictors; the response a median value from two of them
//   and a town effect.
// A regression tree grows over each (depth 8, parent size 20, child size 7, minimum impurity
// change 0, 5 competitors, 5 surrogates, views in memory), timed from the tree's creation to
// the end of Grow, the median of --repeat runs (5 by default). rpart grows the same trees
// (method "anova", cp = 0, xval = 0, minsplit = 20, minbucket = 7, maxdepth = 8, maxcompete = 4,
// maxsurrogate = 5, usesurrogate = 2) when Rscript and rpart are installed; its figures recorded
// on the development machine are printed beside ours either way. Targets: the ozone tree
// within 10x of rpart's time (ratio rpart / ours at least 0.1); the housing tree under a second.
//
// Usage: tree_cart_surrogates_bench [--no-r] [--repeat n] [--surrogates n]

#include "BenchPeers.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "VectorTreeRecords.h"
#include "cartgrow/CartTreeAlgorithm.h"
#include "treesettings/NodeImp.h"

using namespace akbench;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMissing = -1e300;

// rpart's time for each tree with 5 surrogates, seconds: tools/bench/rpart_surrogates_reference.R,
// rpart 4.1.19, R 4.2.2, the median of 5 fits, the fastest of four runs on the development
// machine (2026-12-31, 15 logical CPUs shared, load average about 20; the others 0.008 and
// 0.008-0.009 s).
constexpr double kRpartOzoneSeconds = 0.004;
constexpr double kRpartHousingSeconds = 0.005;

struct DataSet {
    const char* name;
    std::vector<std::vector<double>> rows;  // the response first
    std::vector<bool> nominal;              // by predictor
};

// 366 days from a Thursday, the first of January; the response missing on 5 of them (left out,
// as the reference drops them): 361 records.
DataSet Ozone() {
    std::mt19937_64 rng(20261231);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int monthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    DataSet d{"ozone", {}, {true, true, true, false, false, false, false, false, false, false, false, false}};
    int weekday = 3;
    for (int month = 0; month < 12; ++month) {
        for (int day = 0; day < monthDays[month]; ++day, weekday = (weekday + 1) % 7) {
            const double season = std::sin(3.14159265358979 * (month + day / 31.0) / 12.0);
            const double temp = std::round(40 + 40 * season + 8 * normal(rng));
            const double humidity = std::round(std::clamp(60 + 20 * normal(rng), 10.0, 100.0));
            const double height = std::round(5750 - 200 * normal(rng) + 150 * season);
            const double wind = std::round(std::max(0.0, 5 + 2 * normal(rng)));
            const double elmonte = std::round(10 * (temp + 5 + 3 * normal(rng))) / 10;
            const double base = std::round(std::max(100.0, 2500 + 1500 * normal(rng)));
            const double gradient = std::round(20 * normal(rng));
            const double basetemp = std::round(10 * (temp + 10 * normal(rng))) / 10;
            const double visibility = std::round(std::max(0.0, 120 + 80 * normal(rng)));
            const double y = std::round(std::max(1.0, 0.25 * temp + 0.05 * humidity - 0.002 * base + 8 * season +
                                                          3 * normal(rng)));
            if (unit(rng) < 5.0 / 366) continue;  // the response missing
            std::vector<double> r = {y,
                                     static_cast<double>(month),
                                     static_cast<double>(day),
                                     static_cast<double>(weekday),
                                     unit(rng) < 0.03 ? kMissing : height,
                                     wind,
                                     humidity,
                                     unit(rng) < 0.01 ? kMissing : temp,
                                     unit(rng) < 0.38 ? kMissing : elmonte,
                                     unit(rng) < 0.04 ? kMissing : base,
                                     gradient,
                                     basetemp,
                                     visibility};
            d.rows.push_back(std::move(r));
        }
    }
    return d;
}

// 506 tracts in 92 towns; no missing values.
DataSet Housing() {
    std::mt19937_64 rng(20261230);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr int kTowns = 92;
    constexpr int kTracts = 506;
    // Every town has a tract; the others go to towns drawn with weights, so that some towns
    // hold many tracts (at most 30).
    std::vector<int> town(kTracts);
    std::vector<int> size(kTowns, 0);
    std::vector<double> pull(kTowns);
    for (double& p : pull) p = std::exp(1.5 * normal(rng));
    double total = 0;
    for (double p : pull) total += p;
    for (int i = 0; i < kTracts; ++i) {
        int t = i;
        if (i >= kTowns) {
            do {
                double u = unit(rng) * total;
                t = 0;
                while (t + 1 < kTowns && u >= pull[static_cast<std::size_t>(t)]) u -= pull[static_cast<std::size_t>(t++)];
            } while (size[static_cast<std::size_t>(t)] >= 30);
        }
        town[static_cast<std::size_t>(i)] = t;
        ++size[static_cast<std::size_t>(t)];
    }
    std::vector<double> effect(kTowns);
    for (double& e : effect) e = 3 * normal(rng);
    DataSet d{"housing", {}, std::vector<bool>(14, false)};
    d.nominal[0] = true;
    for (int i = 0; i < kTracts; ++i) {
        const int t = town[static_cast<std::size_t>(i)];
        const double rm = std::round(1000 * (6.3 + 0.7 * normal(rng))) / 1000;
        const double lstat = std::round(100 * std::max(1.7, 12.6 + 7 * normal(rng))) / 100;
        const double crim = std::round(1e4 * std::exp(normal(rng) - 1)) / 1e4;
        const double zn = unit(rng) < 0.7 ? 0 : std::round(100 * unit(rng));
        const double indus = std::round(100 * (11 + 7 * normal(rng))) / 100;
        const double chas = unit(rng) < 0.07 ? 1 : 0;
        const double nox = std::round(1000 * (0.55 + 0.11 * normal(rng))) / 1000;
        const double age = std::round(10 * std::clamp(68 + 28 * normal(rng), 2.9, 100.0)) / 10;
        const double dis = std::round(1e4 * std::max(1.1, 3.8 + 2.1 * normal(rng))) / 1e4;
        const double rad = std::floor(unit(rng) * 8) + 1;
        const double tax = std::round(408 + 168 * normal(rng));
        const double ptratio = std::round(10 * (18.5 + 2.2 * normal(rng))) / 10;
        const double b = std::round(100 * std::min(396.9, 356 + 91 * normal(rng))) / 100;
        const double medv = std::round(10 * std::clamp(22.5 + 6 * (rm - 6.3) - 0.5 * (lstat - 12.6) +
                                                           effect[static_cast<std::size_t>(t)] + 2 * normal(rng),
                                                       5.0, 50.0)) / 10;
        d.rows.push_back({medv, static_cast<double>(t), crim, zn, indus, chas, nox, rm, age, dis, rad, tax, ptratio, b, lstat});
    }
    return d;
}

// Seconds from the tree's creation to the end of Grow (negative when it failed), the nodes and
// the root's split predictor named as the reference names it (x1 the first predictor).
double GrowTree(const DataSet& d, int surrogates, const std::string& folder, int* nodes, std::string* rootSplit) {
    auto settings = std::make_unique<tree_800::RCartSettings>();
    settings->SetMaxSurrogates(surrogates);
    settings->SetMaxCompetitors(5);
    tree_800::CoreSettings& core = settings->GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(global_800::kContinuous);
    core.GetTargetSettings()->SetMissingValueCode(kMissing);
    for (bool n : d.nominal) {
        tree_800::VariableSettings* v = core.AddPredictorSettings();
        v->SetMeasureLevel(n ? global_800::kNominal : global_800::kContinuous);
        v->SetMissingValueCode(kMissing);
    }
    tree_800::StopRule& stop = settings->GetStopRule();
    stop.SetMaxDepth(8);
    stop.SetMinParentSize(20);
    stop.SetMinChildSize(7);
    stop.SetMinParentPercent(0);
    stop.SetMinChildPercent(0);
    stop.SetMinImpurityChange(0);
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(folder.c_str());
    VectorTreeRecords records(d.rows);
    const Clock::time_point start = Clock::now();
    std::unique_ptr<statcom_800::CommonTreeAlgorithm> tree(cart_800::AlgorithmFactory::CreateTree(*settings, records, nullptr, &env));
    if (!tree || !tree->CreateRoot().IsOK() || !tree->Grow(nullptr).IsOK()) return -1;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    *nodes = 0;
    tree_800::PrefixNodeIterator it(tree->GetRoot());
    while (it.Next() != nullptr) ++*nodes;
    const tree_800::Node* root = tree->GetRoot();
    rootSplit->clear();
    if (root->GetNumChildren() > 0) *rootSplit = "x" + std::to_string(root->GetCompetitorImp(0)->GetPredictorIndex() + 1);
    return seconds;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    bool useR = true;
    int repeat = 5;
    int surrogates = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-r") == 0) {
            useR = false;
        } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--surrogates") == 0 && i + 1 < argc) {
            surrogates = std::max(0, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: tree_cart_surrogates_bench [--no-r] [--repeat n] [--surrogates n]\n");
            return 1;
        }
    }
    PrintMachine();
    std::string folder = (std::filesystem::temp_directory_path() / "tree_cart_surrogates_benchXXXXXX").string();
    if (mkdtemp(&folder[0]) == nullptr) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const std::string rscript = useR ? FindOnPath("Rscript") : std::string();
    int status = 0;
    for (const DataSet& d : {Ozone(), Housing()}) {
        const bool ozone = std::strcmp(d.name, "ozone") == 0;
        std::vector<double> times;
        int nodes = 0;
        std::string rootSplit;
        for (int r = 0; r < repeat && status == 0; ++r) {
            const double t = GrowTree(d, surrogates, folder, &nodes, &rootSplit);
            if (t < 0) {
                std::printf("the %s tree could not be grown\n", d.name);
                status = 1;
            }
            times.push_back(t);
        }
        if (status != 0) break;
        const double ours = Median(times);
        std::printf("%s: %zu records, %zu predictors (%s); cartgrow, %d surrogates: %.4f s (median of %d), %d nodes, "
                    "root split %s\n",
                    d.name, d.rows.size(), d.nominal.size(),
                    ozone ? "nominal of 12, 31 and 7 categories" : "a nominal of 92 categories", surrogates, ours,
                    repeat, nodes, rootSplit.c_str());
        const double recorded = ozone ? kRpartOzoneSeconds : kRpartHousingSeconds;
        std::printf("  rpart recorded: %.4f s\n", recorded);
        PrintRatio("rpart recorded", recorded, "cartgrow", ours, ozone ? 0.1 : 0);
        if (!ozone) std::printf("  under a second: %s\n", ours < 1.0 ? "met" : "not met");
        if (rscript.empty()) continue;
        TempDataFile data(d.rows, "tree_cart_surrogates_bench_");
        if (!data.Ok()) continue;
        PeerValues peer;
        if (!RunPeer({rscript, std::string(AK_SOURCE_DIR) + "/tools/bench/rpart_surrogates_reference.R", data.Path(),
                      std::to_string(d.rows.size()), d.name, std::to_string(surrogates), std::to_string(repeat)},
                     peer)) {
            continue;
        }
        PrintRatio("rpart (this run)", PeerSeconds(peer, "rpart seconds"), "cartgrow", ours, ozone ? 0.1 : 0);
        const auto root = peer.find("rpart root split");
        if (root != peer.end()) std::printf("  root split agrees with rpart's: %s\n", root->second == rootSplit ? "yes" : "no");
    }
    std::filesystem::remove_all(folder);
    if (useR && rscript.empty()) std::printf("rpart: not run (Rscript is not installed; Debian r-base-core, r-cran-rpart)\n");
    return status;
}
