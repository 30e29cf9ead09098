// Fits a Poisson log-linear and a binomial logit model (single 0/1 dependent) by maximum
// likelihood on generated data (by default 1,000,000 rows of 20 normal covariates plus an
// intercept, then the same at 80 covariates) from an in-memory record source, and prints the time
// of each fit from the first record read to the post-estimation statistics (InputData,
// BuildModel, ComputeScaleAndStats). The same data then go to R's glm.fit
// (tools/bench/genlinfit_reference.R, Debian r-base-core, run without a shell on a data file made
// by mkstemp), skipped with a message when Rscript is not installed; it prints R's time over ours
// beside the target and both log-likelihoods, at each width.
//
// Usage: genlinfit_fit_bench [rows] [--repeat n] [--covariates n] [--no-r]
//                            [--only-poisson | --only-logit] [--no-pack]
// (--repeat n, default 3, fits each model n times on each side, ours one after the other in this
// process, and compares the medians; --covariates n fits that one width only; with --only-... the
// other fit and R are skipped: for profiling one fit; --no-pack reads the records on every pass,
// SetMemCacheKB(0), instead of the packed design rows)

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"

#include "BenchPeers.h"
#include "VectorRecordSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace GZLM_NAMESPACE_800;

namespace {

constexpr long kDefaultRows = 1000000;
// The widths a run fits by default: the speed figures are those of 20 covariates; at 80 the
// log-likelihoods are checked against R's as well (a sum over a million records whose terms
// repeat loses digits at that width unless it is compensated).
constexpr int kDefaultWidths[] = {20, 80};
// The width of the fits under way. Record layout: 0 count, 1 0/1 response, 2.. covariates.
int gCovariates = kDefaultWidths[0];
int Columns() { return 2 + gCovariates; }
// The ratio printed is R's glm.fit time over ours on the same design; the speed asked of the
// builder's fits is at least twenty times R's (a ratio of 20).
constexpr double kTarget = 20.0;

std::vector<std::vector<double>> Generate(long rows) {
    std::mt19937_64 rng(20261216);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<std::vector<double>> data(static_cast<std::size_t>(rows), std::vector<double>(static_cast<std::size_t>(Columns())));
    for (auto& r : data) {
        double eta = 0.2;
        for (int j = 0; j < gCovariates; ++j) {
            r[2 + j] = normal(rng);
            eta += 0.05 * (j % 5 - 2) * r[2 + j];
        }
        std::poisson_distribution<int> poisson(std::exp(eta));
        r[0] = poisson(rng);
        r[1] = uniform(rng) < 1.0 / (1.0 + std::exp(-eta)) ? 1.0 : 0.0;
    }
    return data;
}

bool gPacked = true;

GZLSettings Settings(bool poisson) {
    static std::vector<int> vars;
    vars.clear();
    for (int j = 0; j < gCovariates; ++j)
        vars.push_back(2 + j);
    GZLSettings s;
    if (poisson) {
        s.SetDependent(0);
        s.SetDistType(AkConst::DIST_POISSON);
        s.SetLinkType(AkConst::LINK_LOG);
    } else {
        s.SetDependent(1);
        s.SetDistType(AkConst::DIST_BINOMIAL);
        s.SetLinkType(AkConst::LINK_LOGIT);
        s.SetDependentRefCateg(0);
    }
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    // The packed rows need a memory limit from the host; 0, the settings' default, keeps none.
    s.SetMemCacheKB(gPacked ? GZLDesignMatrix::kSuggestedRowCacheKB : 0);
    s.SetInterceptUse(true);
    for (int j = 0; j < gCovariates; ++j) {
        s.AddCovariate(2 + j);
        ReVero_820::AkModelEffect e(0, gCovariates, &vars);
        e.AddCovariate(2 + j);
        s.AddModelEffect(e);
    }
    return s;
}

struct Result {
    double seconds = 0.0;
    // Processor time of the whole fit (user and system), steadier than wall time on a shared machine.
    double cpuSeconds = 0.0;
    // The three steps: the first pass (InputData), the fit (BuildModel), the statistics after it.
    double inputSeconds = 0.0;
    double buildSeconds = 0.0;
    double loglik = 0.0;
    int iterations = 0;
    long status = 0;
    // The rise of the resident set during the fit, MB.
    double peakMB = 0.0;
    // The packed design rows, MB (0 when the passes read the records).
    double packedMB = 0.0;
};

Result Fit(const std::vector<std::vector<double>>& data, bool poisson) {
    const GZLSettings settings = Settings(poisson);
    aktest::VectorRecordSource src(data);
    akbench::PeakMemoryProbe probe;
    probe.Start();
    const double cpuStart = akbench::CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    GZLDesignMatrix dm(settings);
    Result r;
    AkCommon_820::AkStatus st = dm.InputData(src);
    const auto input = std::chrono::steady_clock::now();
    r.inputSeconds = std::chrono::duration<double>(input - start).count();
    if (st.IsOK()) {
        dm.SetMultiPassData(src);
        GZLOptimizerForGZLM opt(dm);
        st = opt.BuildModel();
        r.buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - input).count();
        if (!st.IsError())
            st = opt.ComputeScaleAndStats(false, 0.0);
        r.loglik = opt.GetFullLikelihoodValue();
        r.iterations = opt.GetNIterations();
        r.packedMB = dm.HasPackedRows() ? dm.GetPackedBytes() / (1024.0 * 1024.0) : 0.0;
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.cpuSeconds = akbench::CpuSeconds() - cpuStart;
    r.peakMB = probe.GrowthMB();
    r.status = st.GetErrorCode();
    return r;
}

// The median of the fits by wall time (the upper middle one of an even count).
Result Median(std::vector<Result> fits) {
    std::sort(fits.begin(), fits.end(), [](const Result& a, const Result& b) { return a.seconds < b.seconds; });
    return fits[fits.size() / 2];
}

void PrintFits(const char* name, const std::vector<Result>& fits) {
    const Result res = Median(fits);
    std::printf("Ours: %s %.3f s, processor %.3f s (first pass %.3f, fit %.3f, statistics %.3f; %d iterations, "
                "status %ld, loglik %.10f; peak memory +%.0f MB, packed rows %.0f MB)\n",
                name, res.seconds, res.cpuSeconds, res.inputSeconds, res.buildSeconds,
                res.seconds - res.inputSeconds - res.buildSeconds, res.iterations, res.status, res.loglik,
                res.peakMB, res.packedMB);
    if (fits.size() > 1) {
        std::printf("      each fit:");
        for (const Result& f : fits)
            std::printf(" %.3f (%.3f + %.3f + %.3f)", f.seconds, f.inputSeconds, f.buildSeconds,
                        f.seconds - f.inputSeconds - f.buildSeconds);
        std::printf(" s\n");
    }
}

} // namespace

// Fits both models at the current width, compares them with R's and prints the ratios.
int RunWidth(long rows, int repeats, bool withR, bool fitPoisson, bool fitLogit) {
    std::printf("genlinfit_fit_bench: %ld rows, %d covariates plus intercept, median of %d fits\n", rows, gCovariates,
                repeats);
    akbench::PrintMachine();
    const auto data = Generate(rows);
    std::vector<Result> poissonFits, logitFits;
    for (int r = 0; r < repeats; ++r) {
        if (fitPoisson)
            poissonFits.push_back(Fit(data, true));
        if (fitLogit)
            logitFits.push_back(Fit(data, false));
    }
    if (fitPoisson)
        PrintFits("poisson", poissonFits);
    if (fitLogit)
        PrintFits("logit  ", logitFits);
    if (!withR)
        return 0;
    const std::string rscript = akbench::FindOnPath("Rscript");
    if (rscript.empty()) {
        std::printf("R: skipped (Rscript is not on the path; install r-base-core)\n");
        return 0;
    }
    akbench::PeerValues r;
    {
        const akbench::TempDataFile file(data, "ak_genlinfitbench_");
        if (!file.Ok())
            return 1;
        akbench::RunPeer({rscript, std::string(AK_SOURCE_DIR) + "/tools/bench/genlinfit_reference.R", file.Path(),
                          std::to_string(data.size()), std::to_string(Columns()), std::to_string(repeats)},
                         r);
    }
    const Result poisson = Median(poissonFits);
    const Result logit = Median(logitFits);
    for (const auto& [key, res] : {std::pair<const char*, const Result&>{"poisson loglik", poisson},
                                   std::pair<const char*, const Result&>{"logit loglik", logit}}) {
        const double theirs = akbench::PeerNumber(r, key);
        if (!std::isnan(theirs))
            std::printf("%s: relative difference from R %.2e (1e-12 asked)\n", key,
                        std::fabs(res.loglik - theirs) / std::fabs(theirs));
    }
    std::printf("R glm.fit time / our time, medians of %d (\"-\": R skipped or failed):\n", repeats);
    akbench::PrintRatio("R poisson", akbench::PeerSeconds(r, "poisson seconds"), "ours", poisson.seconds, kTarget);
    akbench::PrintRatio("R logit", akbench::PeerSeconds(r, "logit seconds"), "ours", logit.seconds, kTarget);
    akbench::PrintRatio("R poisson processor", akbench::PeerSeconds(r, "poisson processor seconds"), "ours processor",
                        poisson.cpuSeconds, 0.0);
    akbench::PrintRatio("R logit processor", akbench::PeerSeconds(r, "logit processor seconds"), "ours processor",
                        logit.cpuSeconds, 0.0);
    return 0;
}

int main(int argc, char** argv) {
    long rows = kDefaultRows;
    int repeats = 3;
    bool withR = true;
    bool fitPoisson = true;
    bool fitLogit = true;
    std::vector<int> widths(std::begin(kDefaultWidths), std::end(kDefaultWidths));
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-r") == 0) {
            withR = false;
        } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            repeats = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--covariates") == 0 && i + 1 < argc) {
            widths = {std::max(1, std::atoi(argv[++i]))};
        } else if (std::strcmp(argv[i], "--only-poisson") == 0) {
            fitLogit = withR = false;
        } else if (std::strcmp(argv[i], "--only-logit") == 0) {
            fitPoisson = withR = false;
        } else if (std::strcmp(argv[i], "--no-pack") == 0) {
            gPacked = false;
        } else if (argv[i][0] >= '1' && argv[i][0] <= '9') {
            rows = std::atol(argv[i]);
        } else {
            std::fprintf(stderr,
                         "usage: %s [rows] [--repeat n] [--covariates n] [--no-r] [--only-poisson | --only-logit] "
                         "[--no-pack]\n",
                         argv[0]);
            return 2;
        }
    }
    for (int width : widths) {
        gCovariates = width;
        const int status = RunWidth(rows, repeats, withR, fitPoisson, fitLogit);
        if (status != 0)
            return status;
    }
    return 0;
}
