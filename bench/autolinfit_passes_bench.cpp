// Times the buffered means and cross-products pass of automatic linear modeling over generated
// records (by default 1,000,000 rows of 48 covariates and a target: 50 design columns with the
// intercept) with 1 and 4 threads of the std::thread pool, and prints the times, the speed-up of
// 4 threads over 1 beside the number of logical CPUs, and R's crossprod on the same data
// (tools/bench/autolinfit_passes_reference.R, when Rscript is installed).
// Target: 4 threads at least 3x faster than 1 on a machine with 4 or more CPUs.
//
// Usage: autolinfit_passes_bench [rows] [--repeat n] [--no-r]

#include "autolinfit/estimation/ALMDataHandler.h"
#include "autolinfit/settings/ALMSettings.h"
#include "lsqcore/AkDesignMatrix.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/stats/AkMeansXProdData.h"
#include "taskpool/AkStdThreadFactory.h"
#include "taskpool/AkThreadIterFactory.h"

#include "BenchPeers.h"
#include "VectorRecordSource.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace akbench;

namespace {

constexpr int kCovariates = 48;
// The memory cache handed to the pass: 4 MB, so that the four buffers of 5,000 records stay in the
// processor caches while a task accumulates its batch.
constexpr int kCacheKB = 4 * 1024;

std::vector<std::vector<double>> Generate(long rows) {
    std::mt19937_64 rng(20261217);
    std::normal_distribution<double> z(0.0, 1.0);
    std::vector<std::vector<double>> data(static_cast<std::size_t>(rows), std::vector<double>(kCovariates + 1));
    for (auto& row : data) {
        double y = 1.0;
        for (int c = 0; c < kCovariates; ++c) {
            row[static_cast<std::size_t>(c)] = z(rng);
            y += 0.1 * (c % 5) * row[static_cast<std::size_t>(c)];
        }
        row[kCovariates] = y + z(rng);
    }
    return data;
}

// One timed pass with the given thread count; answers the seconds, or a negative value on error.
double TimePass(aktest::VectorRecordSource& source, int threads, double& targetMean) {
    AkALM_820::ALMSettings settings;
    static const std::vector<int> slots = [] {
        std::vector<int> s;
        for (int c = 0; c < kCovariates; ++c)
            s.push_back(c);
        return s;
    }();
    settings.SetDependent(kCovariates);
    for (int c = 0; c < kCovariates; ++c) {
        settings.AddCovariate(c);
        ReVero_820::AkModelEffect e(0, kCovariates, &slots);
        e.AddCovariate(c);
        settings.AddModelEffect(e);
    }
    settings.SetInterceptUse(true);
    AkThread_820::AkStdThreadFactory pool;
    AkThread_820::AkThreadIterFactory iterators;
    settings.SetComputeMeansMethod(ALMConst_820::kMeansXProdBuff);
    settings.SetMaxThreadNum(threads);
    settings.SetMemCacheKB(kCacheKB);
    settings.SetThreadFactory(&pool);
    settings.SetThreadIterFactory(&iterators);
    ReVero_820::AkCancelInfo cancel;
    AkCommon_820::AkWarnings warnings;
    ReVero_820::AkDesignMatrix design(settings, cancel, warnings);
    design.SetDepVars({kCovariates}, {-1});
    ReVero_820::AkRegRecordValidator validator(settings.GetVariableTypes(), settings.GetFactors(),
                                               settings.GetFactorSizes(), 0);
    AkALM_820::ALMDataHandler handler(&settings, &source, nullptr, &cancel, &validator, &warnings);
    const int nRows = static_cast<int>(source.Rows().size());
    handler.SetMultiThreadParams(kCovariates + 1, nRows, 0);
    if (!handler.FillFactorTables(design.GetFactorTables()).IsOK() || !design.CreateParameters().IsOK() ||
        handler.CreateMCMeansXPD(&design) == nullptr)
        return -1.0;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = handler.FillMCMeansXPD().IsOK();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    targetMean = handler.GetMCMeansXPD()->GetMeans().back();
    return ok ? secs : -1.0;
}

double MedianPass(aktest::VectorRecordSource& source, int threads, int repeats, double& targetMean) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i)
        times.push_back(TimePass(source, threads, targetMean));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    long rows = 1000000;
    int repeats = 3;
    bool withR = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--no-r") == 0)
            withR = false;
        else
            rows = std::max(1L, std::atol(argv[i]));
    }
    PrintMachine();
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    std::printf("data: %ld rows, %d covariates and a target (%d design columns with the intercept)\n", rows,
                kCovariates, kCovariates + 2);
    aktest::VectorRecordSource source(Generate(rows));

    double mean1 = 0.0, mean4 = 0.0;
    const double t1 = MedianPass(source, 1, repeats, mean1);
    const double t4 = MedianPass(source, 4, repeats, mean4);
    std::printf("buffered cross-products pass, 1 thread:  %.3f s (median of %d)\n", t1, repeats);
    std::printf("buffered cross-products pass, 4 threads: %.3f s (median of %d)\n", t4, repeats);
    std::printf("mean of the target: %.12g (1 thread), %.12g (4 threads)\n", mean1, mean4);
    std::printf("logical CPUs: %ld\n", cpus);
    PrintRatio("1 thread", t1, "4 threads", t4, cpus >= 4 ? 3.0 : 0.0);
    if (cpus < 4)
        std::printf("  (fewer than 4 CPUs: the 3x target does not apply)\n");

    if (withR) {
        const std::string rscript = FindOnPath("Rscript");
        if (rscript.empty()) {
            std::printf("R: skipped (Rscript is not on the path; install r-base-core)\n");
        } else {
            TempDataFile data(source.Rows(), "autolinfit_passes_bench_");
            PeerValues values;
            if (data.Ok() &&
                RunPeer({rscript, std::string(AK_SOURCE_DIR) + "/tools/bench/autolinfit_passes_reference.R",
                         data.Path(), std::to_string(rows), std::to_string(kCovariates + 1)},
                        values)) {
                const double tr = PeerSeconds(values, "crossprod seconds");
                PrintRatio("R crossprod", tr, "ours 1 thread", t1, 0.0);
                PrintRatio("R crossprod", tr, "ours 4 threads", t4, 0.0);
            }
        }
    }
    return 0;
}
