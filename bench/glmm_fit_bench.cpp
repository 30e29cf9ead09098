// Fits a linear mixed model by restricted maximum likelihood on generated data (by default
// 1,000 subjects of 100 records: y ~ 1 + x with a random intercept and slope of x by subject,
// unstructured covariance) from an in-memory record source through the component factory, and
// prints the time of BuildModel (from the factory call to the built model with its output
// statistics and scoring pass), wall clock and processor, the passes over the records and the
// time per record and pass. The same data then go to lme4::lmer(y ~ x + (x | subject),
// REML = TRUE) (tools/bench/glmm_reference.R, Debian r-base-core and r-cran-lme4), skipped with a
// message when Rscript is not installed; it prints both REML criteria, fixed effects and
// covariance parameters, and lmer's time over ours beside the target.
//
// Usage: glmm_fit_bench [subjects] [--repeat n] [--no-r] [--no-keep]
// (100 records per subject; --repeat n, default 3, fits n times on each side and reports the
// median time). The fits set the memory limit SetMemCacheKB(GLMMDataHandler::
// kSuggestedRecordCacheKB), so that the passes after the first read the records it kept;
// --no-keep sets 0 and every pass reads the record source, to compare.

#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/estimation/GLMMAlgorithm.h"
#include "glmmfit/estimation/GLMMDataHandler.h"
#include "glmmfit/estimation/GLMMFactory.h"
#include "glmmfit/estimation/GLMMModelBuilder.h"
#include "glmmfit/settings/GLMMConst.h"
#include "glmmfit/settings/GLMMRandomSpec.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkStatus.h"
#include "statbase/variables/AkVarList.h"

#include "BenchPeers.h"
#include "VectorRecordSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace AkGLMM_800;
using namespace akbench;

namespace {

constexpr long kDefaultSubjects = 1000;
constexpr int kRecordsPerSubject = 100;
// Record layout: 0 y, 1 x, 2 the subject's number 0 .. subjects - 1.
constexpr int kColumns = 3;
constexpr int kY = 0;
constexpr int kX = 1;
constexpr int kSubject = 2;
// The ratio printed is lmer's time over BuildModel's on the same data; the speed asked of the
// mixed-model builder is at least lmer's (a ratio of 1).
constexpr double kTarget = 1.0;

// The model the data are drawn from: y = 10 + 2 x + b0 + b1 x + e, (b0, b1) normal with standard
// deviations 2 and 0.5 and correlation 0.3, e normal with standard deviation 3, x standard normal.
// The records of a subject come together, subject after subject.
std::vector<std::vector<double>> Generate(long subjects) {
    std::mt19937_64 rng(20261217);
    std::normal_distribution<double> normal(0.0, 1.0);
    constexpr double kSdIntercept = 2.0, kSdSlope = 0.5, kCorrelation = 0.3, kSdResidual = 3.0;
    std::vector<std::vector<double>> rows;
    rows.reserve(static_cast<std::size_t>(subjects * kRecordsPerSubject));
    for (long s = 0; s < subjects; ++s) {
        const double z0 = normal(rng), z1 = normal(rng);
        const double b0 = kSdIntercept * z0;
        const double b1 = kSdSlope * (kCorrelation * z0 + std::sqrt(1.0 - kCorrelation * kCorrelation) * z1);
        for (int j = 0; j < kRecordsPerSubject; ++j) {
            const double x = normal(rng);
            const double y = 10.0 + 2.0 * x + b0 + b1 * x + kSdResidual * normal(rng);
            std::vector<double> row(kColumns);
            row[kY] = y;
            row[kX] = x;
            row[kSubject] = static_cast<double>(s);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// y ~ 1 + x, (1 + x | subject) unstructured, REML; the records kept for the passes when keep.
GLMMSettings Settings(bool keep) {
    const std::vector<int> vars = {kX};
    ReVero_820::AkModelEffect slope(0, 1, &vars);
    slope.AddCovariate(kX);
    GLMMSettings s;
    s.SetInterceptUse(true);
    s.SetThetaEstType(GLMMConst_800::THETA_REPL);
    s.SetMemCacheKB(keep ? GLMMDataHandler::kSuggestedRecordCacheKB : 0);
    bool ok = s.SetDependent(kY);
    ok = s.AddCovariate(kX) > 0 && ok;
    ok = s.AddModelEffect(slope) && ok;
    GLMMRandomSpec block;
    block.AddEffect(ReVero_820::AkModelEffect());
    block.AddEffect(slope);
    block.AddSubjectVar(kSubject);
    block.SetCovarianceType(GLMMConst_800::COVAR_UN);
    ok = s.AddRandomSpec(block) && ok;
    if (!ok) {
        std::fprintf(stderr, "the settings refused the model\n");
        std::exit(1);
    }
    return s;
}

AkXML_820::AkVarList Variables(long subjects) {
    AkXML_820::AkVarList vars;
    vars.AddContVar("y", "y", AkXML_820::IAkVariable::InputRole);
    vars.AddContVar("x", "x", AkXML_820::IAkVariable::InputRole);
    vars.AddCatVar("subject", "subject", static_cast<int>(subjects),
                   AkXML_820::IAkVariable::NumericCategoricalLevel, AkXML_820::IAkVariable::InputRole);
    return vars;
}

struct OurFit {
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    int passes = 0;
    int passesOverKept = 0;
    double objective = NAN;
    std::vector<double> beta;
    std::vector<double> theta;
};

// One fit as a host makes it: the component from the factory on copies of the settings and the
// variables, then BuildModel over the source (the fit, the output statistics and the scoring
// pass over the training records), timed from the factory call to the built model.
OurFit Fit(const GLMMSettings& settings, const AkXML_820::AkVarList& vars, aktest::VectorRecordSource& source) {
    GLMMSettings settingsCopy = settings;
    AkXML_820::AkVarList varsCopy = vars;
    OurFit out;
    // The component expects a source at its first record, as a host hands it over.
    source.NewPass();
    const int passesBefore = source.PassCount();
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    GLMMFactory factory;
    std::unique_ptr<AkCommon_820::IAkAlgorithm> algorithm(factory.CreateAkAlgorithm(settingsCopy, varsCopy));
    if (!algorithm) {
        std::fprintf(stderr, "the factory refused the settings (%ld)\n", factory.GetStatus().GetErrorCode());
        std::exit(1);
    }
    const AkCommon_820::AkStatus status = algorithm->BuildModel(source, nullptr);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.cpuSeconds = CpuSeconds() - cpuStart;
    const auto* component = dynamic_cast<const GLMMAlgorithm*>(algorithm.get());
    const GLMMModelBuilder* builder = component != nullptr ? component->GetModelBuilder() : nullptr;
    if (status.IsError() || !algorithm->IsModelBuilt() || builder == nullptr) {
        std::fprintf(stderr, "the fit failed (%ld)\n", status.GetErrorCode());
        std::exit(1);
    }
    out.passes = source.PassCount() - passesBefore;
    if (builder->GetDataHandler() != nullptr) out.passesOverKept = builder->GetDataHandler()->GetNPassesOverKeptRecords();
    out.objective = builder->GetAccumStats()->GetObjective();
    out.beta = builder->GetBeta();
    out.theta = builder->GetTheta();
    return out;
}

void PrintNumbers(const char* label, const std::vector<double>& v) {
    std::printf("  %-28s", label);
    for (double x : v) std::printf(" %.17g", x);
    std::printf("\n");
}

// The numbers of a peer's "key: a b c" line; empty when it did not print the key.
std::vector<double> PeerNumbers(const PeerValues& values, const char* key) {
    std::vector<double> out;
    const auto it = values.find(key);
    if (it == values.end()) return out;
    const char* at = it->second.c_str();
    char* end = nullptr;
    for (double v = std::strtod(at, &end); end != at; v = std::strtod(at, &end)) {
        out.push_back(v);
        at = end;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    long subjects = kDefaultSubjects;
    int repeats = 3;
    bool withR = true;
    bool keep = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-r") == 0) {
            withR = false;
        } else if (std::strcmp(argv[i], "--no-keep") == 0) {
            keep = false;
        } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            repeats = std::max(1, std::atoi(argv[++i]));
        } else if (argv[i][0] >= '1' && argv[i][0] <= '9') {
            subjects = std::atol(argv[i]);
        } else {
            std::fprintf(stderr, "usage: %s [subjects] [--repeat n] [--no-r] [--no-keep]\n", argv[0]);
            return 2;
        }
    }
    if (subjects < 2) subjects = 2;
    const long records = subjects * kRecordsPerSubject;
    std::printf("glmm_fit_bench: %ld records (%ld subjects of %d), y ~ 1 + x + (1 + x | subject) UN, REML\n",
                records, subjects, kRecordsPerSubject);
    PrintMachine();

    aktest::VectorRecordSource source(Generate(subjects));
    const GLMMSettings settings = Settings(keep);
    const AkXML_820::AkVarList vars = Variables(subjects);
    std::vector<OurFit> fits;
    for (int r = 0; r < repeats; ++r) fits.push_back(Fit(settings, vars, source));
    std::sort(fits.begin(), fits.end(), [](const OurFit& a, const OurFit& b) { return a.seconds < b.seconds; });
    const OurFit& ours = fits[fits.size() / 2];
    std::printf("ours (GLMMFactory, GLMMAlgorithm::BuildModel; median of %d):\n", repeats);
    const double recordPasses = static_cast<double>(ours.passes) * static_cast<double>(records);
    std::printf("  %-28s %.3f s, processor %.3f s (%d passes over the records; per record and pass %.0f ns, "
                "processor %.0f ns)\n",
                "seconds:", ours.seconds, ours.cpuSeconds, ours.passes, 1e9 * ours.seconds / recordPasses,
                1e9 * ours.cpuSeconds / recordPasses);
    std::printf("  %-28s %d of the %d passes (SetMemCacheKB(%d))\n", "over the kept records:", ours.passesOverKept,
                ours.passes, settings.GetMemCacheKB());
    std::printf("  %-28s %.17g\n", "REML criterion:", ours.objective);
    PrintNumbers("fixed effects:", ours.beta);
    PrintNumbers("covariance parameters:", ours.theta);

    if (!withR) {
        std::printf("R: skipped (--no-r)\n");
        return 0;
    }
    const std::string rscript = FindOnPath("Rscript");
    if (rscript.empty()) {
        std::printf("R: skipped (Rscript is not on the path; install r-base-core and r-cran-lme4)\n");
        return 0;
    }
    PeerValues r;
    {
        const TempDataFile data(source.Rows(), "ak_glmmbench_");
        if (!data.Ok()) return 1;
        std::printf("R (%s tools/bench/glmm_reference.R, median of %d):\n", rscript.c_str(), repeats);
        RunPeer({rscript, std::string(AK_SOURCE_DIR) + "/tools/bench/glmm_reference.R", data.Path(),
                 std::to_string(records), std::to_string(repeats)},
                r);
    }
    const double rCriterion = PeerNumber(r, "lmer REML criterion");
    if (!std::isnan(rCriterion))
        std::printf("REML criterion: ours %.10f, lmer %.10f (lmer - ours %+.3g)\n", ours.objective, rCriterion,
                    rCriterion - ours.objective);
    const std::vector<double> rBeta = PeerNumbers(r, "lmer fixed effects");
    const std::vector<double> rTheta = PeerNumbers(r, "lmer covariance parameters");
    double betaDiff = 0.0, thetaDiff = 0.0;
    for (std::size_t k = 0; k < rBeta.size() && k < ours.beta.size(); ++k)
        betaDiff = std::max(betaDiff, std::fabs(rBeta[k] - ours.beta[k]) / std::fabs(rBeta[k]));
    for (std::size_t k = 0; k < rTheta.size() && k < ours.theta.size(); ++k)
        thetaDiff = std::max(thetaDiff, std::fabs(rTheta[k] - ours.theta[k]) / std::fabs(rTheta[k]));
    if (rBeta.size() == ours.beta.size() && rTheta.size() == ours.theta.size())
        std::printf("largest relative difference from lmer: fixed effects %.2g, covariance parameters %.2g\n",
                    betaDiff, thetaDiff);
    std::printf("lmer time / our time (\"-\": lmer skipped or failed):\n");
    PrintRatio("lmer", PeerSeconds(r, "lmer seconds"), "BuildModel", ours.seconds, kTarget);
    PrintRatio("lmer processor", PeerSeconds(r, "lmer processor seconds"), "BuildModel processor", ours.cpuSeconds,
               0.0);
    return 0;
}
