// Fits the general linear model and the multinomial logistic regression on generated data
// (by default 1,000,000 rows: 2 factors with 4 and 5 levels and 18 covariates, 20 predictors)
// and prints the time of each fit. When Rscript is on the path (Debian r-base-core and
// r-cran-nnet), the same data go to tools/bench/lsq_reference.R, which times R's lm.fit and
// nnet::multinom (and lm from the formula), and the ratios R time / our time are printed.
//
// Usage: regression_fit_bench [rows] [--no-r] [--only-glm | --only-logit]

#include "lsqcore/AkLogRegSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegFactory.h"
#include "lsqcore/AkRegSettings.h"
#include "lsqcore/AkRegrParameter.h"
#include "lsqcore/IAkRegComponent.h"
#include "lsqcore/IAkRegOutputStats.h"
#include "statbase/core/AkStatus.h"

#include "VectorRecordSource.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ReVero_820;

namespace {

constexpr int kCovariates = 18;
constexpr int kF1Levels = 4;
constexpr int kF2Levels = 5;
// Record layout: 0 y, 1 category (0..2), 2 f1, 3 f2, 4.. covariates.
constexpr int kColumns = 4 + kCovariates;

std::vector<std::vector<double>> Generate(long n) {
    std::mt19937_64 gen(20261216);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> unif(0.0, 1.0);
    std::vector<std::vector<double>> rows(static_cast<size_t>(n), std::vector<double>(kColumns));
    for (auto& r : rows) {
        const int f1 = static_cast<int>(unif(gen) * kF1Levels);
        const int f2 = static_cast<int>(unif(gen) * kF2Levels);
        r[2] = f1;
        r[3] = f2;
        double y = 1.0 + 0.5 * f1 - 0.25 * f2;
        double e1 = 0.2 + 0.1 * f1, e2 = -0.1 + 0.05 * f2;
        for (int j = 0; j < kCovariates; ++j) {
            const double x = normal(gen);
            r[4 + j] = x;
            y += (j % 3 - 1) * 0.3 * x;
            e1 += ((j % 4) - 1.5) * 0.1 * x;
            e2 += ((j % 5) - 2.0) * 0.08 * x;
        }
        r[0] = y + normal(gen);
        const double d = 1.0 + std::exp(e1) + std::exp(e2);
        const double u = unif(gen);
        r[1] = u < std::exp(e1) / d ? 0.0 : (u < (std::exp(e1) + std::exp(e2)) / d ? 1.0 : 2.0);
    }
    return rows;
}

// Effects over the variable list f1, f2, covariates: the two factors and every covariate.
void AddEffects(AkRegSettings& s) {
    s.AddFactor(2, kF1Levels);
    s.AddFactor(3, kF2Levels);
    std::vector<int> slots = {2, 3};
    for (int j = 0; j < kCovariates; ++j) {
        s.AddCovariate(4 + j);
        slots.push_back(4 + j);
    }
    for (int f = 2; f <= 3; ++f) {
        AkModelEffect e(2, kCovariates, &slots);
        e.AddNewFactor(f, false);
        s.AddModelEffect(e);
    }
    for (int j = 0; j < kCovariates; ++j) {
        AkModelEffect e(2, kCovariates, &slots);
        e.AddCovariate(4 + j);
        s.AddModelEffect(e);
    }
}

double Fit(AkRegSettings& settings, aktest::VectorRecordSource& source, const char* what) {
    AkRegFactory factory;
    std::unique_ptr<IAkRegComponent> c(factory.CreateRegAlgorithm(settings));
    if (!c) {
        std::fprintf(stderr, "%s: settings refused (%ld)\n", what, factory.GetStatus().GetErrorCode());
        std::exit(1);
    }
    source.NewPass();
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<AkRegrParameter> parameters;
    AkCommon_820::AkStatus st = c->CreateParameters(source, parameters);
    const auto t1 = std::chrono::steady_clock::now();
    if (!st.IsError()) st = c->BuildModel(source);
    const auto t2 = std::chrono::steady_clock::now();
    const double secs = std::chrono::duration<double>(t2 - t0).count();
    const double first = std::chrono::duration<double>(t1 - t0).count();
    if (st.IsError()) {
        std::fprintf(stderr, "%s: fit failed (%ld)\n", what, st.GetErrorCode());
        std::exit(1);
    }
    IAkRegOutputStats* stats = nullptr;
    c->GetOutputStats(stats);
    std::printf("%-28s %8.3f s  (%d passes over the records; counting pass and parameters %.3f s, %zu parameters)\n",
                what, secs, source.PassCount(), first, parameters.size());
    return secs;
}

// Runs the R side on the same data; answers the seconds of lm.fit and multinom, or false.
bool RunR(const std::vector<std::vector<double>>& rows, double& lmSecs, double& lmFullSecs, double& mnSecs) {
    if (std::system("command -v Rscript >/dev/null 2>&1") != 0) return false;
    char path[] = "/tmp/ak_regbench_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    FILE* f = fdopen(fd, "wb");
    for (const auto& r : rows) std::fwrite(r.data(), sizeof(double), r.size(), f);
    std::fclose(f);
    const std::string script = std::string(AK_SOURCE_DIR) + "/tools/bench/lsq_reference.R";
    const std::string cmd = "Rscript '" + script + "' '" + path + "' " + std::to_string(rows.size()) + " " +
                            std::to_string(kColumns);
    FILE* p = popen(cmd.c_str(), "r");
    bool ok = false;
    lmSecs = lmFullSecs = mnSecs = 0.0;
    if (p != nullptr) {
        char line[256];
        while (std::fgets(line, sizeof line, p) != nullptr) {
            std::fputs(line, stdout);
            std::sscanf(line, "lm.fit seconds: %lf", &lmSecs);
            std::sscanf(line, "lm seconds: %lf", &lmFullSecs);
            std::sscanf(line, "multinom seconds: %lf", &mnSecs);
        }
        ok = pclose(p) == 0 && lmSecs > 0.0 && mnSecs > 0.0;
    }
    unlink(path);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    long n = 1000000;
    bool withR = true, glmFit = true, logitFit = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-r") == 0)
            withR = false;
        else if (std::strcmp(argv[i], "--only-glm") == 0)
            logitFit = withR = false;
        else if (std::strcmp(argv[i], "--only-logit") == 0)
            glmFit = withR = false;
        else
            n = std::atol(argv[i]);
    }
    if (n < 100) n = 100;
    std::printf("%ld rows, 2 factors (%d and %d levels), %d covariates\n", n, kF1Levels, kF2Levels, kCovariates);
    aktest::VectorRecordSource source(Generate(n));

    AkRegSettings glm;
    glm.SetDependent(0);
    AddEffects(glm);
    const double tGlm = glmFit ? Fit(glm, source, "general linear model") : 0.0;

    AkLogRegSettings logit;
    logit.SetDependent(1);
    logit.SetDependentRefCat(-1, 3);
    logit.SetUsePatternTabulator(false);
    AddEffects(logit);
    const double tLogit = logitFit ? Fit(logit, source, "multinomial logistic") : 0.0;

    double lmSecs = 0.0, lmFullSecs = 0.0, mnSecs = 0.0;
    if (withR && RunR(source.Rows(), lmSecs, lmFullSecs, mnSecs)) {
        std::printf("ratio R lm.fit / general linear model:   %.1fx\n", lmSecs / tGlm);
        if (lmFullSecs > 0.0) std::printf("ratio R lm / general linear model:       %.1fx\n", lmFullSecs / tGlm);
        std::printf("ratio R multinom / multinomial logistic: %.1fx\n", mnSecs / tLogit);
    } else {
        std::printf("no R reference (Rscript with r-cran-nnet not available, or --no-r)\n");
    }
    return 0;
}
