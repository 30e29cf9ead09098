// Times the C&RT grower against rpart (tools/bench/rpart_reference.R).
//
// 1,000,000 generated records: 16 continuous predictors (rounded to 3 decimals, so with ties)
// and 4 nominal ones of 3, 4, 6 and 8 categories; a binary target from a known rule with 10%
// of the classes flipped. A Gini tree grows from VectorTreeRecords with empirical priors, depth
// 8, parent size 20, child size 7, minimum impurity change 0, 5 competitors and no validation,
// once without and once with 5 surrogates; timed from the tree's creation to the end of Grow.
// rpart grows the same tree (cp = 0, xval = 0, minsplit = 20, minbucket = 7, maxdepth = 8,
// maxcompete = 4, maxsurrogate = 0 or 5, usesurrogate = 0 or 2). Ours grows twice: with its
// views in memory (a memory limit they fit in) and in files (limit 0). Printed: times,
// peak memory, node counts, whether both roads grew the same tree (the whole tree dump, every
// number to the last digit), the ratios (target: rpart at least 3x slower) and the first two
// levels' splits.
//
// With --grower chaid or quest the same records grow a CHAID or a QUEST tree instead, with
// views in memory and in files as above, and no rpart run. CHAID: depth 8, parent size 20,
// child size 7, the grower's default merge and split levels (0.05) with Bonferroni adjustment;
// it takes category codes only, so each continuous predictor enters as an ordinal one of 10
// equal-frequency bins (cut at its deciles, before the timing starts). QUEST: depth 8, parent
// size 20, child size 7, alpha 0.05, empirical priors, 5 competitors and the grower's default
// of 5 surrogates (or --surrogates n), then C&RT with as many surrogates on the same records, and
// the ratio of the two times (goal: QUEST within 2x of C&RT, a ratio of at least 0.5).
//
// With --day-of-month a regression tree grows instead (C&RT only): the response from a day of
// the month (a nominal predictor of 31 categories, each with its own mean) and one continuous
// predictor plus noise; depth 8, parent size 20, child size 7, 5 competitors, no surrogates,
// views in memory, grown over the day alone and over both, each beside rpart
// (tools/bench/rpart_days_reference.R, method "anova"). Then the search over every partition
// that stays for more than two classes: a 3-class tree's root split over one nominal predictor
// of 18 to 26 categories (100,000 records), with its growth per category and the time of one
// partition.
//
// Usage: tree_cart_bench [records] [--no-r] [--memory-only] [--surrogates n] [--grower cart|chaid|quest]
//        [--day-of-month] [--dump prefix]
// (--surrogates n: grow with n surrogates only, for profiling one of the two trees; --dump prefix:
// each road's whole tree dump written to prefix-memory-<n>.txt and prefix-files-<n>.txt, n the
// surrogates, to compare trees between builds)

#include "BenchPeers.h"

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VectorTreeRecords.h"
#include "cartgrow/CartTreeAlgorithm.h"
#include "chaidgrow/ChaidTreeAlgorithm.h"
#include "questgrow/QuestTreeAlgorithm.h"
#include "treecache/NodeDataSource.h"
#include "treecache/TreeDump.h"
#include "treesettings/NodeImp.h"

using namespace akbench;

namespace {

constexpr int kContinuous = 16;
constexpr int kNominal = 4;
constexpr int kCategories[kNominal] = {3, 4, 6, 8};

using Clock = std::chrono::steady_clock;

std::vector<std::vector<double>> Generate(std::size_t n) {
    std::mt19937_64 rng(20261218);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<double>> rows(n, std::vector<double>(1 + kContinuous + kNominal));
    for (auto& r : rows) {
        for (int j = 0; j < kContinuous; ++j) r[static_cast<std::size_t>(1 + j)] = std::round(normal(rng) * 1000.0) / 1000.0;
        for (int j = 0; j < kNominal; ++j) {
            r[static_cast<std::size_t>(1 + kContinuous + j)] = std::floor(unit(rng) * kCategories[j]);
        }
        const double x0 = r[1], x1 = r[2], x2 = r[3], x3 = r[4];
        const double c0 = r[1 + kContinuous], c1 = r[2 + kContinuous];
        bool y = (x0 > 0.5 && c0 < 2) || (x1 + x2 > 1.2) || (x3 < -1 && c1 == 2);
        if (unit(rng) < 0.1) y = !y;
        r[0] = y ? 1 : 0;
    }
    return rows;
}

// Processor seconds of this process (user and system), beside the wall time: the machine is
// shared, and the grower also waits on its temporary files.
struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMB = -1;
    bool inMemory = false;
    int nodes = 0;
    std::vector<std::string> splits;  // nodes 1 to 3 in rpart's numbering
    std::string text;                 // the whole tree, every number to the last digit
};

std::string Describe(const tree_800::SplitRuleImp& r, bool intervals) {
    char buf[128];
    const int p = r.GetPredictorIndex();
    const std::string name = p < kContinuous ? "x" + std::to_string(p) : "c" + std::to_string(p - kContinuous);
    const auto* o = dynamic_cast<const tree_800::OSplitRule*>(&r);
    if (o != nullptr && intervals) {
        // CHAID's split of an ordered predictor into intervals of its bins (no single cut).
        std::snprintf(buf, sizeof buf, "%s %d intervals", name.c_str(), r.GetNumChildren());
    } else if (o != nullptr) {
        std::snprintf(buf, sizeof buf, "%s %.10g", name.c_str(), o->GetCutPoint());
    } else {
        std::snprintf(buf, sizeof buf, "%s nom", name.c_str());
    }
    return buf;
}

enum class Grower { kCart, kChaid, kQuest };

const char* GrowerName(Grower grower) {
    switch (grower) {
    case Grower::kChaid: return "chaidgrow";
    case Grower::kQuest: return "questgrow";
    default: return "cartgrow";
    }
}

// The records CHAID reads: each continuous predictor replaced by its bin among 10 of equal
// frequency (code 0 to 9, cut at the column's deciles), the nominal ones and the target as they are.
std::vector<std::vector<double>> BinContinuous(const std::vector<std::vector<double>>& rows) {
    constexpr int kBins = 10;
    std::vector<std::vector<double>> binned = rows;
    std::vector<double> column(rows.size());
    for (int j = 0; j < kContinuous; ++j) {
        const std::size_t c = static_cast<std::size_t>(1 + j);
        for (std::size_t i = 0; i < rows.size(); ++i) column[i] = rows[i][c];
        std::sort(column.begin(), column.end());
        std::vector<double> cuts;
        for (int b = 1; b < kBins; ++b) cuts.push_back(column[column.size() * static_cast<std::size_t>(b) / kBins]);
        for (auto& r : binned) {
            r[c] = static_cast<double>(std::upper_bound(cuts.begin(), cuts.end(), r[c]) - cuts.begin());
        }
    }
    return binned;
}

void SetStopRule(tree_800::AlgSettings& settings) {
    tree_800::StopRule& stop = settings.GetStopRule();
    stop.SetMaxDepth(8);
    stop.SetMinParentSize(20);
    stop.SetMinChildSize(7);
    stop.SetMinParentPercent(0);
    stop.SetMinChildPercent(0);
}

// The settings of the chosen grower over the records' columns: a binary nominal target, then
// the continuous predictors (ordinal bins for CHAID) and the nominal ones.
std::unique_ptr<tree_800::AlgSettings> MakeSettings(Grower grower, int surrogates) {
    std::unique_ptr<tree_800::AlgSettings> settings;
    if (grower == Grower::kChaid) {
        settings = std::make_unique<tree_800::CChaidSettingsImp>();
    } else if (grower == Grower::kQuest) {
        auto quest = std::make_unique<tree_800::QuestSettingsImp>();
        quest->GetPriors().SetPriorType(tree_800::kPriorsEmpirical);
        quest->SetMaxSurrogates(surrogates);
        settings = std::move(quest);
    } else {
        auto cart = std::make_unique<tree_800::CCartSettings>();
        cart->SetMaxSurrogates(surrogates);
        cart->GetStopRule().SetMinImpurityChange(0);
        settings = std::move(cart);
    }
    tree_800::CoreSettings& core = settings->GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    core.GetTargetSettings()->SetNumValues(2);
    core.GetTargetSettings()->SetMissingValueCode(-1);
    const global_800::MeasurementLevel ordered = grower == Grower::kChaid ? global_800::kOrdinal : global_800::kContinuous;
    for (int j = 0; j < kContinuous + kNominal; ++j) {
        tree_800::VariableSettings* v = core.AddPredictorSettings();
        v->SetMeasureLevel(j < kContinuous ? ordered : global_800::kNominal);
        v->SetMissingValueCode(grower == Grower::kChaid ? -1 : -1e300);
    }
    settings->SetMaxCompetitors(5);
    SetStopRule(*settings);
    return settings;
}

statcom_800::CommonTreeAlgorithm* CreateTree(Grower grower, const tree_800::AlgSettings& settings,
                                             VectorTreeRecords& records, const AkTree_800::EnvironmentSettings& env) {
    switch (grower) {
    case Grower::kChaid: return chaid_800::AlgorithmFactory::CreateTree(settings, records, nullptr, &env);
    case Grower::kQuest: return quest_800::AlgorithmFactory::CreateTree(settings, records, nullptr, &env);
    default: return cart_800::AlgorithmFactory::CreateTree(settings, records, nullptr, &env);
    }
}

Run Grow(Grower grower, const std::vector<std::vector<double>>& rows, int surrogates, const std::string& folder,
         long long memory) {
    const std::unique_ptr<tree_800::AlgSettings> settings = MakeSettings(grower, surrogates);
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(folder.c_str());
    VectorTreeRecords records(rows);
    const long long oldLimit = skg_800::NodeDataSource::GetMemoryLimit();
    skg_800::NodeDataSource::SetMemoryLimit(memory);
    Run run;
    PeakMemoryProbe probe;
    probe.Start();
    const Clock::time_point start = Clock::now();
    const double cpuStart = CpuSeconds();
    std::unique_ptr<statcom_800::CommonTreeAlgorithm> tree(CreateTree(grower, *settings, records, env));
    bool ok = tree && tree->CreateRoot().IsOK();
    if (ok) {
        const statcom_800::StatNodeImp* root = tree->GetRootImp();
        run.inMemory = root->GetDataSource() != nullptr && root->GetDataSource()->IsInMemory();
        ok = tree->Grow(nullptr).IsOK();
    }
    skg_800::NodeDataSource::SetMemoryLimit(oldLimit);
    if (!ok) {
        std::printf("the %s tree could not be grown\n", GrowerName(grower));
        return run;
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpuSeconds = CpuSeconds() - cpuStart;
    run.peakMB = probe.GrowthMB();
    std::ostringstream text;
    text.precision(17);
    VisitTree(tree.get(), &text);
    run.text = text.str();
    tree_800::PrefixNodeIterator it(tree->GetRoot());
    while (it.Next() != nullptr) ++run.nodes;
    const tree_800::Node* root = tree->GetRoot();
    if (root->GetNumChildren() > 0) {
        run.splits.push_back(Describe(*root->GetCompetitorImp(0), grower == Grower::kChaid));
        for (unsigned i = 0; i < 2; ++i) {
            const tree_800::Node* c = root->GetChild(i);
            if (c->GetNumChildren() > 0) run.splits.push_back(Describe(*c->GetCompetitorImp(0), grower == Grower::kChaid));
        }
    }
    return run;
}

// The day-of-month records: the response, the day (0 .. 30) and a continuous predictor.
std::vector<std::vector<double>> GenerateDays(std::size_t n) {
    std::mt19937_64 rng(20261230);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<double>> rows(n, std::vector<double>(3));
    for (auto& r : rows) {
        const double day = std::floor(unit(rng) * 31);
        const double x0 = std::round(normal(rng) * 1000.0) / 1000.0;
        r[0] = 2 * std::sin(day) + 0.5 * x0 + normal(rng);
        r[1] = day;
        r[2] = x0;
    }
    return rows;
}

// One nominal predictor of m categories and a 3-class target that depends on it.
std::vector<std::vector<double>> GenerateClasses(std::size_t n, int m) {
    std::mt19937_64 rng(20261231 + static_cast<unsigned>(m));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<double>> rows(n, std::vector<double>(2));
    for (auto& r : rows) {
        const double c = std::floor(unit(rng) * m);
        r[1] = c;
        r[0] = unit(rng) < 0.5 ? std::fmod(c, 3) : std::floor(unit(rng) * 3);
    }
    return rows;
}

// A C&RT tree over records of a target and the given predictor levels (nominal codes, the rest
// continuous): regression when classes is 0. Answers the seconds from creation to the end of
// Grow (negative when it failed) and the node count.
double GrowPlain(const std::vector<std::vector<double>>& rows, int classes, const std::vector<bool>& nominal, int depth,
                 const std::string& folder, int* nodes) {
    std::unique_ptr<tree_800::CartSettings> settings;
    if (classes > 0) {
        settings = std::make_unique<tree_800::CCartSettings>();
    } else {
        settings = std::make_unique<tree_800::RCartSettings>();
    }
    settings->SetMaxSurrogates(0);
    settings->SetMaxCompetitors(5);
    tree_800::CoreSettings& core = settings->GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(classes > 0 ? global_800::kNominal : global_800::kContinuous);
    if (classes > 0) core.GetTargetSettings()->SetNumValues(classes);
    core.GetTargetSettings()->SetMissingValueCode(-1e300);
    for (bool n : nominal) {
        tree_800::VariableSettings* v = core.AddPredictorSettings();
        v->SetMeasureLevel(n ? global_800::kNominal : global_800::kContinuous);
        v->SetMissingValueCode(-1e300);
    }
    SetStopRule(*settings);
    settings->GetStopRule().SetMaxDepth(depth);
    settings->GetStopRule().SetMinImpurityChange(0);
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(folder.c_str());
    VectorTreeRecords records(rows);
    const Clock::time_point start = Clock::now();
    std::unique_ptr<statcom_800::CommonTreeAlgorithm> tree(CreateTree(Grower::kCart, *settings, records, env));
    if (!tree || !tree->CreateRoot().IsOK() || !tree->Grow(nullptr).IsOK()) return -1;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    *nodes = 0;
    tree_800::PrefixNodeIterator it(tree->GetRoot());
    while (it.Next() != nullptr) ++*nodes;
    return seconds;
}

int RunDays(std::size_t records, bool useR, const std::string& folder) {
    const std::vector<std::vector<double>> rows = GenerateDays(records);
    std::printf("records: %zu, predictors: a day of the month (31 categories), 1 continuous; regression\n", records);
    const std::string rscript = useR ? FindOnPath("Rscript") : std::string();
    std::unique_ptr<TempDataFile> data;
    if (!rscript.empty()) data = std::make_unique<TempDataFile>(rows, "tree_cart_bench_days_");
    // The day alone, then the day and the continuous predictor.
    for (bool both : {false, true}) {
        int nodes = 0;
        std::vector<std::vector<double>> grown = rows;
        if (!both) {
            for (auto& r : grown) r.pop_back();
        }
        const double ours = GrowPlain(grown, 0, both ? std::vector<bool>{true, false} : std::vector<bool>{true}, 8,
                                      folder, &nodes);
        if (ours < 0) {
            std::printf("the cartgrow tree could not be grown\n");
            return 1;
        }
        const char* what = both ? "the day and x0" : "the day alone";
        std::printf("cartgrow, %s: %.3f s, %d nodes\n", what, ours, nodes);
        if (data && data->Ok()) {
            PeerValues peer;
            RunPeer({rscript, std::string(AK_SOURCE_DIR) + "/tools/bench/rpart_days_reference.R", data->Path(),
                     std::to_string(records), both ? "both" : "day"},
                    peer);
            PrintRatio(both ? "rpart (day and x0)" : "rpart (day alone)", PeerSeconds(peer, "rpart seconds"), "cartgrow",
                       ours, 0);
        } else if (useR) {
            std::printf("rpart: not run (Rscript is not installed); its recorded figure for the day-of-month split is 5 ms\n");
        }
    }
    // The search that visits every partition, for three classes: the root split alone.
    constexpr std::size_t kClassRecords = 100000;
    // Beside the time, the time per partition measured over those added since the previous
    // size (the data pass is the same).
    double previous = 0;
    int nodes = 0;
    for (int m = 18; m <= 26; m += 2) {
        const double t = GrowPlain(GenerateClasses(kClassRecords, m), 3, {true}, 1, folder, &nodes);
        std::printf("cartgrow, 3 classes, %d categories (%.0f partitions): root split %.3f s", m, std::ldexp(1.0, m - 1) - 1, t);
        if (previous > 0 && t > 0) {
            std::printf(", x%.2f per category, %.1f ns per added partition", std::sqrt(t / previous),
                        1e9 * (t - previous) / (std::ldexp(1.0, m - 1) - std::ldexp(1.0, m - 3)));
        }
        std::printf("\n");
        previous = t;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t records = 1000000;
    bool useR = true;
    bool filesToo = true;
    std::vector<int> surrogateCounts = {0, 5};
    bool surrogatesGiven = false;
    Grower grower = Grower::kCart;
    bool days = false;
    std::string dumpPrefix;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--grower") == 0 && i + 1 < argc) {
            const std::string name = argv[++i];
            if (name == "chaid") {
                grower = Grower::kChaid;
            } else if (name == "quest") {
                grower = Grower::kQuest;
            } else if (name != "cart") {
                std::fprintf(stderr, "unknown grower %s (cart, chaid or quest)\n", name.c_str());
                return 1;
            }
        } else if (std::strcmp(argv[i], "--no-r") == 0) {
            useR = false;
        } else if (std::strcmp(argv[i], "--surrogates") == 0 && i + 1 < argc) {
            surrogateCounts = {std::atoi(argv[++i])};
            surrogatesGiven = true;
        } else if (std::strcmp(argv[i], "--memory-only") == 0) {
            filesToo = false;
        } else if (std::strcmp(argv[i], "--day-of-month") == 0) {
            days = true;
        } else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) {
            dumpPrefix = argv[++i];
        } else {
            records = static_cast<std::size_t>(std::strtoul(argv[i], nullptr, 10));
        }
    }
    // CHAID has no surrogates: one tree; QUEST grows with its default of 5 unless told.
    if (grower == Grower::kChaid) surrogateCounts = {0};
    if (grower == Grower::kQuest && !surrogatesGiven) surrogateCounts = {5};
    if (grower != Grower::kCart) useR = false;
    PrintMachine();
    if (days) {
        std::string dayFolder = (std::filesystem::temp_directory_path() / "tree_cart_benchXXXXXX").string();
        if (mkdtemp(&dayFolder[0]) == nullptr) {
            std::fprintf(stderr, "cannot create a temporary folder\n");
            return 1;
        }
        const int r = RunDays(records, useR, dayFolder);
        std::filesystem::remove_all(dayFolder);
        return r;
    }
    const std::vector<std::vector<double>> generated = Generate(records);
    const std::vector<std::vector<double>> rows = grower == Grower::kChaid ? BinContinuous(generated) : generated;
    std::string folder = (std::filesystem::temp_directory_path() / "tree_cart_benchXXXXXX").string();
    if (mkdtemp(&folder[0]) == nullptr) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    std::printf("records: %zu, predictors: %d continuous, %d nominal\n", records, kContinuous, kNominal);
    if (grower == Grower::kChaid) std::printf("chaidgrow: the continuous predictors as ordinal ones of 10 equal-frequency bins\n");
    const std::string rscript = FindOnPath("Rscript");
    std::unique_ptr<TempDataFile> data;
    if (useR && !rscript.empty()) data = std::make_unique<TempDataFile>(rows, "tree_cart_bench_");
    // Room for the records and the root's views in memory (about 680 bytes a record, 800 with
    // surrogates).
    const long long memory = std::max(1LL << 30, 1024LL * static_cast<long long>(records));
    std::printf("memory limit of the tree cache for the views in memory: %lld MiB\n", memory >> 20);
    for (int surrogates : surrogateCounts) {
        const Run ours = Grow(grower, rows, surrogates, folder, memory);
        const Run files = filesToo ? Grow(grower, rows, surrogates, folder, 0) : Run();
        for (const Run* r : {&ours, &files}) {
            if (r->text.empty()) continue;
            std::printf("%s, %d surrogates, views %s: %.3f s (processor %.3f s), peak memory +%.0f MB, %d nodes; splits:",
                        GrowerName(grower), surrogates, r->inMemory ? "in memory" : "in files", r->seconds, r->cpuSeconds, r->peakMB, r->nodes);
            for (const std::string& s : r->splits) std::printf(" [%s]", s.c_str());
            std::printf("\n");
        }
        if (filesToo) {
            std::printf("  the same tree on both roads: %s\n", !ours.text.empty() && ours.text == files.text ? "yes" : "NO");
        }
        if (!dumpPrefix.empty()) {
            for (const Run* r : {&ours, &files}) {
                if (r->text.empty()) continue;
                const std::string path = dumpPrefix + (r == &ours ? "-memory-" : "-files-") + std::to_string(surrogates) + ".txt";
                if (FILE* f = std::fopen(path.c_str(), "w")) {
                    std::fwrite(r->text.data(), 1, r->text.size(), f);
                    std::fclose(f);
                } else {
                    std::fprintf(stderr, "cannot write %s\n", path.c_str());
                }
            }
        }
        if (grower == Grower::kQuest && !ours.text.empty()) {
            // QUEST beside C&RT with as many surrogates on the same records (goal: within 2x).
            const Run cart = Grow(Grower::kCart, rows, surrogates, folder, memory);
            std::printf("cartgrow, %d surrogates, views in memory: %.3f s (processor %.3f s), %d nodes\n", surrogates,
                        cart.seconds, cart.cpuSeconds, cart.nodes);
            PrintRatio("cartgrow", cart.seconds, "questgrow (memory)", ours.seconds, 0.5);
        }
        if (!data || !data->Ok()) continue;
        PeerValues peer;
        RunPeer({rscript, std::string(AK_SOURCE_DIR) + "/tools/bench/rpart_reference.R", data->Path(),
                 std::to_string(records), std::to_string(surrogates)},
                peer);
        const char* label = surrogates == 0 ? "rpart (0 surrogates)" : "rpart (5 surrogates)";
        PrintRatio(label, PeerSeconds(peer, "rpart seconds"), "cartgrow (memory)", ours.seconds, 3.0);
        if (filesToo) PrintRatio(label, PeerSeconds(peer, "rpart seconds"), "cartgrow (files)", files.seconds, 3.0);
        // The first two levels: ours above, rpart's echoed with its output.
        const auto first = peer.find("rpart split 1");
        if (first != peer.end() && !ours.splits.empty()) {
            std::printf("  root split agrees with rpart's: %s\n", first->second == ours.splits[0] ? "yes" : "no");
        }
    }
    std::filesystem::remove_all(folder);
    if (useR && rscript.empty()) std::printf("rpart: skipped (Rscript is not installed; Debian r-base-core, r-cran-rpart)\n");
    return 0;
}
