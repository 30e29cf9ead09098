// Best subsets of automatic linear modeling on the 20-predictor fixture (testdata/
// alm_subsets20.csv: 1,000 records of y and x1 .. x20, 2^20 subsets) through the component
// factory and BuildModel, the 10 best kept by the corrected AIC, with 1 and 4 threads. The search
// is timed apart from the passes: the time of a build with method none (the same passes, the
// final model and its statistics) is taken off the time of the best-subsets build. Both are
// read as wall time and as the process's CPU time (all threads): the CPU time shows the work
// the search does, which stays the same on 4 threads, apart from how long a loaded machine
// makes the threads wait. The allocator keeps the memory freed by a build (no trimming, large
// blocks from the heap) and one build runs untimed first, so that every build reuses the same
// pages instead of some builds faulting them in again and others not. The same data
// then go to leaps::regsubsets(method = "exhaustive", nbest = 10, nvmax = 20, really.big = TRUE)
// (tools/bench/autolinfit_subsets_reference.R, Debian r-base-core and r-cran-leaps), skipped
// with a message when Rscript is not installed. Prints the core count, leaps' time over the
// search's with 4 threads (target: within 10x, a ratio of at least 0.1) and the search's time
// with 1 thread over that with 4 (target: at least 3x).
//
// Usage: autolinfit_subsets_bench [--repeat n] [--no-r]
// (--repeat n, default 3, builds n times per setting and reports the median time)

#include "autolinfit/component/ALMAlgorithm.h"
#include "autolinfit/component/ALMFactory.h"
#include "autolinfit/estimation/ALMModelBuilder.h"
#include "autolinfit/estimation/ALMModelManager.h"
#include "statbase/core/AkStatus.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"
#include "taskpool/AkStdThreadFactory.h"

#include "BenchPeers.h"
#include "VectorRecordSource.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace akbench;

namespace {

constexpr int kPredictors = 20;
constexpr int kTopN = 10;
// The targets: leaps' time over ours with 4 threads, and 1 thread's over 4 threads'.
constexpr double kLeapsTarget = 0.1;
constexpr double kThreadTarget = 3.0;

struct Data {
    std::vector<std::string> names; // y, x1 .. x20
    std::vector<std::vector<double>> rows;
    AkXML_820::AkVarList dictionary;
};

// The fixture as written by R's write.csv: a header of quoted names, then rows of numbers.
bool Load(Data& data) {
    std::ifstream in(std::string(AK_SOURCE_DIR) + "/testdata/alm_subsets20.csv");
    std::string line;
    if (!std::getline(in, line)) return false;
    std::stringstream header(line);
    for (std::string name; std::getline(header, name, ',');) {
        name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
        data.names.push_back(name);
    }
    if (data.names.size() != kPredictors + 1) return false;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<double> r;
        const char* at = line.c_str();
        for (std::size_t c = 0; c < data.names.size(); ++c) {
            char* end = nullptr;
            r.push_back(std::strtod(at, &end));
            if (end == at) return false;
            at = *end == ',' ? end + 1 : end;
        }
        data.rows.push_back(r);
    }
    if (data.rows.empty()) return false;
    for (std::size_t c = 0; c < data.names.size(); ++c) {
        double lo = data.rows[0][c], hi = lo;
        for (const auto& r : data.rows) {
            lo = std::min(lo, r[c]);
            hi = std::max(hi, r[c]);
        }
        data.dictionary.AddContVar(data.names[c], data.names[c], lo, hi,
                                   c == 0 ? AkXML_820::IAkVariable::TargetResponseRole : AkXML_820::IAkVariable::InputRole,
                                   false, 0);
    }
    const double n = static_cast<double>(data.rows.size());
    data.dictionary.SetUnWeightedCount(n);
    data.dictionary.SetWeightedCount(n);
    return true;
}

struct Seconds {
    double wall = -1.0;
    double cpu = -1.0;
};

// Wall and CPU seconds of one BuildModel with the method and thread count; negative when the
// build fails.
Seconds TimeBuild(const Data& data, const char* method, int threads) {
    AkXML_820::AkSettings settings;
    settings.AddSetting("TargetField", data.names[0], true);
    settings.AddSetting("InputFieldList", std::vector<std::string>(data.names.begin() + 1, data.names.end()), true);
    settings.AddSetting("Intercept", 1.0, true);
    settings.AddSetting("VarSelectionMethod", std::string(method), true);
    settings.AddSetting("CriteriaForBestSubsets", std::string("AICC"), true);
    settings.AddSetting("NumOfTopN", static_cast<double>(kTopN), true);
    AkXML_820::AkVarList dictionary = data.dictionary;
    AkALM_820::ALMFactory factory;
    AkThread_820::AkStdThreadFactory pool;
    aktest::VectorRecordSource training(data.rows);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    std::unique_ptr<AkCommon_820::IAkAlgorithm> made(factory.CreateAkAlgorithm(settings, dictionary));
    if (made == nullptr) return {};
    auto& algorithm = dynamic_cast<AkALM_820::ALMAlgorithm&>(*made);
    if (threads > 1) algorithm.SetMultiThreadParams(threads, &pool, nullptr, 0, 0);
    const AkCommon_820::AkStatus status = algorithm.BuildModel(training, nullptr);
    Seconds seconds;
    seconds.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    seconds.cpu = CpuSeconds() - cpuStart;
    if (status.IsError()) {
        std::printf("  BuildModel (%s, %d threads) failed with %ld\n", method, threads, status.GetErrorCode());
        return {};
    }
    return seconds;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1.0 : v[v.size() / 2];
}

// The medians of the wall and CPU seconds of repeated builds.
Seconds MedianBuild(const Data& data, const char* method, int threads, int repeats) {
    std::vector<double> wall, cpu;
    for (int r = 0; r < repeats; ++r) {
        const Seconds t = TimeBuild(data, method, threads);
        if (t.wall < 0.0) return {};
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    return {Median(wall), Median(cpu)};
}

} // namespace

int main(int argc, char** argv) {
    int repeats = 3;
    bool runR = true;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--repeat") == 0 && a + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++a]));
        else if (std::strcmp(argv[a], "--no-r") == 0)
            runR = false;
        else {
            std::fprintf(stderr, "usage: %s [--repeat n] [--no-r]\n", argv[0]);
            return 2;
        }
    }
    PrintMachine();
    std::printf("cores: %u (std::thread::hardware_concurrency)\n", std::thread::hardware_concurrency());
    Data data;
    if (!Load(data)) {
        std::fprintf(stderr, "cannot read testdata/alm_subsets20.csv\n");
        return 1;
    }
    std::printf("data: %zu records, %d predictors, %d subsets searched, top %d by AICC; median of %d builds\n",
                data.rows.size(), kPredictors, 1 << kPredictors, kTopN, repeats);

    // Freed memory stays with the process and large blocks come from the heap, so that no build
    // pays for page faults that another does not; the untimed build touches the pages first.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    if (TimeBuild(data, "none", 1).wall < 0.0) return 1;
    const Seconds passes = MedianBuild(data, "none", 1, repeats);
    const Seconds build1 = MedianBuild(data, "bestSubsets", 1, repeats);
    const Seconds build4 = MedianBuild(data, "bestSubsets", 4, repeats);
    if (passes.wall < 0.0 || build1.wall < 0.0 || build4.wall < 0.0) return 1;
    const double search1 = std::max(build1.wall - passes.wall, 1e-9);
    const double search4 = std::max(build4.wall - passes.wall, 1e-9);
    std::printf("ours: method none build %.3f s; best subsets build %.3f s (1 thread), %.3f s (4 threads)\n",
                passes.wall, build1.wall, build4.wall);
    std::printf("search seconds, 1 thread: %.3f\nsearch seconds, 4 threads: %.3f\n", search1, search4);
    std::printf("search CPU seconds (all threads), 1 thread: %.3f\nsearch CPU seconds (all threads), 4 threads: %.3f\n",
                std::max(build1.cpu - passes.cpu, 0.0), std::max(build4.cpu - passes.cpu, 0.0));

    double leaps = 0.0;
    if (!runR) {
        std::printf("R: skipped (--no-r)\n");
    } else {
        const std::string rscript = FindOnPath("Rscript");
        if (rscript.empty()) {
            std::printf("R: skipped (Rscript is not on the path; install r-base-core and r-cran-leaps)\n");
        } else {
            const TempDataFile file(data.rows, "ak_subsetsbench_");
            PeerValues r;
            if (file.Ok() &&
                RunPeer({rscript, std::string(AK_SOURCE_DIR) + "/tools/bench/autolinfit_subsets_reference.R", file.Path(),
                         std::to_string(data.rows.size()), std::to_string(kPredictors + 1), std::to_string(repeats)},
                        r))
                leaps = PeerSeconds(r, "regsubsets seconds");
        }
    }
    PrintRatio("regsubsets", leaps, "search 4 threads", search4, kLeapsTarget);
    PrintRatio("search 1 thread", search1, "search 4 threads", search4, kThreadTarget);
    return 0;
}
