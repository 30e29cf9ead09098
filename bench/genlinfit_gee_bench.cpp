// Fits a Poisson log-linear model by generalized estimating equations with an exchangeable
// working correlation on generated clustered data (by default 200,000 records: 20,000 subjects
// of 10 measurements, numbered by a time variable, an intercept and 5 normal covariates with a
// subject effect), from an in-memory record source, through the model factory as a host builds
// it (the first pass, the maximum-likelihood fit for the starting values, the GEE iterations and
// the post-estimation statistics), and prints the time of the first pass and of the rest, the
// iterations, the estimates and QIC.
//
// Usage: genlinfit_gee_bench [records] [--no-pack]
// (--no-pack reads the records on every pass, SetMemCacheKB(0), instead of the packed design rows)

#include "genlinfit/GEEAlgorithm.h"
#include "genlinfit/GEEOptimizer.h"
#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLOutputStats.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"

#include "BenchPeers.h"
#include "VectorRecordSource.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace GZLM_NAMESPACE_800;

namespace {

constexpr long kDefaultRecords = 200000;
constexpr int kMeasures = 10;
constexpr int kCovariates = 5;
// Record layout: 0 subject, 1 time, 2 count, 3.. covariates.
constexpr int kColumns = 3 + kCovariates;

std::vector<std::vector<double>> Generate(long records) {
    std::mt19937_64 rng(20261219);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<std::vector<double>> data(static_cast<std::size_t>(records), std::vector<double>(kColumns));
    double u = 0.0;
    for (long i = 0; i < records; ++i) {
        std::vector<double>& r = data[static_cast<std::size_t>(i)];
        if (i % kMeasures == 0)
            u = 0.3 * normal(rng);
        r[0] = static_cast<double>(i / kMeasures);
        r[1] = static_cast<double>(i % kMeasures);
        double eta = 0.2 + u;
        for (int j = 0; j < kCovariates; ++j) {
            r[3 + j] = normal(rng);
            eta += 0.1 * (j % 3 - 1) * r[3 + j];
        }
        std::poisson_distribution<int> poisson(std::exp(eta));
        r[2] = poisson(rng);
    }
    return data;
}

GZLSettings Settings(long records, bool packed) {
    static std::vector<int> vars;
    vars.clear();
    for (int j = 0; j < kCovariates; ++j)
        vars.push_back(3 + j);
    GZLSettings s;
    s.SetDependent(2);
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
    for (int v : vars) {
        s.AddCovariate(v);
        ReVero_820::AkModelEffect e(0, kCovariates, &vars);
        e.AddCovariate(v);
        s.AddModelEffect(e);
    }
    s.SetInterceptUse(true);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    s.SetGZLModelType(GZLConst_800::MODEL_GEE);
    s.AddGEESubjectVar(0, static_cast<int>((records + kMeasures - 1) / kMeasures));
    s.AddGEEWSVar(1, kMeasures);
    s.SetGEECorrType(GZLConst_800::CORR_EXCHANGEABLE);
    s.SetCovbType(AkConst::COVB_ROBUST);
    s.SetMemCacheKB(packed ? GZLDesignMatrix::kSuggestedRowCacheKB : 0);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    long records = kDefaultRecords;
    bool packed = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-pack") == 0)
            packed = false;
        else
            records = std::atol(argv[i]);
    }
    akbench::PrintMachine();
    std::printf("genlinfit_gee_bench: %ld records, subjects of %d, %d covariates plus intercept, Poisson log, "
                "exchangeable%s\n",
                records, kMeasures, kCovariates, packed ? "" : ", no packed rows");
    const auto data = Generate(records);
    GZLSettings settings = Settings(records, packed);
    aktest::VectorRecordSource src(data);
    akbench::PeakMemoryProbe probe;
    probe.Start();
    const double cpuStart = akbench::CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<IGZLAlgorithm> algorithm(GZLFactory().CreateAlgorithm(settings, false));
    auto* gee = dynamic_cast<GEEAlgorithm*>(algorithm.get());
    if (gee == nullptr)
        return 1;
    AkCommon_820::AkStatus status = gee->CreateParameters(src);
    const auto firstPass = std::chrono::steady_clock::now();
    if (!status.IsError()) {
        src.NewPass();
        status = gee->BuildModel(src);
    }
    const auto end = std::chrono::steady_clock::now();
    const double cpu = akbench::CpuSeconds() - cpuStart;
    const double firstSeconds = std::chrono::duration<double>(firstPass - start).count();
    const double seconds = std::chrono::duration<double>(end - start).count();
    const GEEOptimizer* opt = gee->GetModel();
    if (status.IsError() || opt == nullptr) {
        std::printf("status %ld\n", status.GetErrorCode());
        return 1;
    }
    GZLOutputStats* view = nullptr;
    const double qic = gee->GetOutputStats(view).IsOK() && view != nullptr ? view->GetQICValue() : 0.0;
    std::printf("Ours: %.3f s, processor %.3f s (first pass %.3f, fit and statistics %.3f; %d GEE iterations, "
                "status %ld; peak memory +%.0f MB, packed rows %s)\n",
                seconds, cpu, firstSeconds, seconds - firstSeconds, opt->GetNIterations(), status.GetErrorCode(),
                probe.GrowthMB(), opt->GetGEEDesignMatrix().HasPackedRows() ? "yes" : "no");
    std::printf("estimates:");
    for (double b : opt->GetParameters(false))
        std::printf(" %.17g", b);
    std::printf("\nQIC: %.17g\n", qic);
    return 0;
}
