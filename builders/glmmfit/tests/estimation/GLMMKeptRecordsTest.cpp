// The records the factor-table pass keeps for the later passes (GetMemCacheKB of the settings):
// whole builds through the component factory over the same records read from the source on
// every pass (limit 0), from the kept block (a limit that holds them) and with a limit too small
// for the block (the source again), with records the validator refuses among them. Every result
// the host reads must be the same to the bit on all three roads: the criterion, the estimates,
// their standard errors and tests, the counts and sums of the output statistics, the statuses
// and the warnings.

#include "AlgorithmFixture.h"
#include "DerivFixture.h"
#include "GlmmPqlFixture.h"

#include "glmmfit/estimation/GLMMDataHandler.h"
#include "glmmfit/estimation/GLMMOutputStats.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace glmm_kept_records_test {

using algotest::AlgoRun;
using algotest::Rows;
using AkGLMM_800::GLMMDataHandler;
using AkGLMM_800::GLMMSettings;
using derivtest::Case;
namespace C = GLMMConst_800;

const double kMiss = AkCommon_820::AkMV::Missing();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::uint64_t Bits(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// A refused copy of a clean record: the record after which it comes (-1: before the first), the
// column changed and its value.
struct Junk {
    long after;
    int column;
    double value;
};

// The clean rows with a copy of a row for each junk entry, changed as it says, after that row
// (the copy keeps the row's subject, so that the grouping of the accepted records is that of
// the clean rows).
Rows WithJunk(const Rows& clean, const std::vector<Junk>& junk) {
    Rows rows;
    const auto add = [&](long k) {
        for (const Junk& j : junk) {
            if (j.after != k) continue;
            std::vector<double> row = clean[static_cast<std::size_t>(k < 0 ? 0 : k)];
            row[static_cast<std::size_t>(j.column)] = j.value;
            rows.push_back(row);
        }
    };
    add(-1);
    for (long k = 0; k < static_cast<long>(clean.size()); ++k) {
        rows.push_back(clean[static_cast<std::size_t>(k)]);
        add(k);
    }
    return rows;
}

// Every number of a build the host reads, by name, as bits; the warnings' codes of both lists.
struct Outcome {
    long code = 0;
    bool isError = false;
    std::vector<std::pair<std::string, std::vector<std::uint64_t>>> numbers;
    std::vector<long> warnings;
    int restarts = 0;
    long reads = 0;
    int passesOverKept = 0;

    void Add(const std::string& name, const std::vector<double>& values) {
        std::vector<std::uint64_t> bits;
        for (double v : values) bits.push_back(Bits(v));
        numbers.emplace_back(name, std::move(bits));
    }
};

void AddParameterStats(Outcome& o, const std::string& name, const std::vector<ReVero_820::AkRegrParameterStats>& stats) {
    std::vector<double> estimates, errors, tests, dfs, sigs;
    for (const ReVero_820::AkRegrParameterStats& p : stats) {
        estimates.push_back(p.estimate);
        errors.push_back(p.stdError);
        tests.push_back(std::isnan(p.tStat) ? p.zStat : p.tStat);
        dfs.push_back(p.df);
        sigs.push_back(p.sig);
        errors.push_back(p.confLower);
        errors.push_back(p.confUpper);
    }
    o.Add(name + " estimates", estimates);
    o.Add(name + " standard errors and bounds", errors);
    o.Add(name + " tests", tests);
    o.Add(name + " df", dfs);
    o.Add(name + " significances", sigs);
}

void AddEffectTests(Outcome& o, const std::string& name, const ReVero_820::AkModelTestStats* tests) {
    std::vector<double> values;
    if (tests != nullptr) {
        for (int i = 0; i < tests->GetNTests(); ++i) {
            const ReVero_820::AkTestStats* t = tests->GetTestStats(i);
            if (t == nullptr) continue;
            values.push_back(t->GetDF());
            values.push_back(t->GetDF2());
            values.push_back(t->GetWald());
            values.push_back(t->GetSig());
        }
    }
    o.Add(name, values);
}

Outcome Build(const GLMMSettings& settings, const Rows& rows, const std::map<int, int>& nCats, int memCacheKB) {
    GLMMSettings s = settings;
    s.SetMemCacheKB(memCacheKB);
    AlgoRun run;
    algotest::RunAlgorithm(run, s, rows, nCats);
    Outcome o;
    if (run.algorithm == nullptr) return o;
    o.code = run.status.GetErrorCode();
    o.isError = run.status.IsError();
    for (bool hostList : {true, false})
        for (const AkCommon_820::AkStatus& w : run.algorithm->GetWarningMessages().GetWarnings(hostList))
            o.warnings.push_back(w.GetErrorCode());
    o.restarts = run.source->RestartCalls();
    o.reads = run.source->Reads();
    const AkGLMM_800::GLMMModelBuilder* builder = run.algorithm->GetModelBuilder();
    if (builder == nullptr) return o;
    if (builder->GetDataHandler() != nullptr) {
        const GLMMDataHandler& handler = *builder->GetDataHandler();
        o.passesOverKept = handler.GetNPassesOverKeptRecords();
        o.Add("records invalid for the link and the distribution",
              {static_cast<double>(handler.GetNInvalidForLinkRecords()),
               static_cast<double>(handler.GetNInvalidForDistRecords())});
    }
    if (builder->GetAccumStats() != nullptr) o.Add("criterion", {builder->GetAccumStats()->GetObjective()});
    o.Add("theta", builder->GetTheta());
    o.Add("beta", builder->GetBeta());
    o.Add("gamma", builder->GetGamma());
    const AkGLMM_800::GLMMOutputStats* out = run.algorithm->GetOutputStats();
    if (out == nullptr) return o;
    AddParameterStats(o, "fixed", out->GetBetaParamStats());
    AddParameterStats(o, "covariance", out->GetThetaParamStats());
    o.Add("counts and sums",
          {out->GetTotalFreqWeight(), out->GetTotalRegrWeight(), out->GetUnweightedCount(),
           static_cast<double>(out->GetNSuperSubjects()), out->GetNDegFreedom()});
    o.Add("fit statistics", {out->GetLogLikehood(), out->GetPearsonChiSquareValue(), out->GetAICC(), out->GetBIC()});
    AddEffectTests(o, "type III tests", out->GetTypeIIITestStats());
    AddEffectTests(o, "corrected model test", out->GetCorrectedModelTestStats());
    return o;
}

void ExpectSame(const Outcome& expected, const Outcome& actual, const std::string& label) {
    EXPECT_EQ(actual.code, expected.code) << label;
    EXPECT_EQ(actual.isError, expected.isError) << label;
    EXPECT_EQ(actual.warnings, expected.warnings) << label;
    EXPECT_EQ(actual.restarts, expected.restarts) << label;
    ASSERT_EQ(actual.numbers.size(), expected.numbers.size()) << label;
    for (std::size_t k = 0; k < expected.numbers.size(); ++k) {
        EXPECT_EQ(actual.numbers[k].first, expected.numbers[k].first) << label;
        EXPECT_EQ(actual.numbers[k].second, expected.numbers[k].second) << label << ": " << expected.numbers[k].first;
    }
}

struct KeptCase {
    std::string label;
    GLMMSettings settings;
    Rows rows;
    std::map<int, int> nCats;
    // The build ends with a built model (not an error).
    bool built = true;
};

std::vector<KeptCase> Cases() {
    std::vector<KeptCase> cases;
    {
        // Orthodont: 0 distance, 1 age, 2 Subject, 3 Sex, 4 f, 5 age index, 6 w. A random
        // intercept and age by Subject (UN), an AR(1) repeated block over the age, regression
        // weights; refused: a missing target, age, Sex and age index, a zero, a missing, a NaN and
        // a negative weight, before the first record, inside subjects and after the last.
        derivtest::OrthodontOptions o;
        o.regressionWeights = true;
        const Case c = derivtest::Orthodont(C::COVAR_UN, true, C::COVAR_AR1, o, {});
        const long last = static_cast<long>(c.rows.size()) - 1;
        cases.push_back({"Orthodont UN, AR(1) repeated, regression weights", c.settings,
                         WithJunk(c.rows, {{-1, 6, 0.0}, {0, 0, kMiss}, {4, 1, kMiss}, {4, 3, kMiss},
                                           {17, 6, kNaN}, {40, 5, kMiss}, {41, 6, kMiss}, {60, 1, kNaN},
                                           {last, 6, -1.0}, {last, 0, kNaN}}),
                         c.nCats});
    }
    {
        // Orthodont without a repeated block, a diagonal random block, frequency weights 1 to 3,
        // Satterthwaite's degrees of freedom (the post-estimation pass's derivative parts);
        // refused: zero and missing frequency weights, a missing age.
        derivtest::OrthodontOptions o;
        o.frequencyWeights = true;
        Case c = derivtest::Orthodont(C::COVAR_DIAG, false, C::COVAR_ID, o, {});
        c.settings.SetDegreesFreedomType(C::DF_SATTERTHWAITE);
        cases.push_back({"Orthodont DIAG, frequency weights, Satterthwaite", c.settings,
                         WithJunk(c.rows, {{2, 4, 0.0}, {3, 4, kMiss}, {3, 1, kMiss}, {90, 4, -2.0}}), c.nCats});
    }
    {
        // cbpp, binomial events/trials by PQL (many passes of every kind): refused by the
        // events/trials test alone (events above the trials by a half, which the fitting check
        // lets through), by the fitting check (no trials, missing events).
        const glmmestimationtest::GlmmPqlData data = glmmestimationtest::ReadGlmmPqlData("cbpp");
        const int incidence = data.Column("incidence"), size = data.Column("size");
        Rows rows = WithJunk(data.rows, {{-1, size, 0.0}, {5, incidence, kMiss}, {20, incidence, 0.0}});
        // Events above trials by a half in two records (their own herd's copies).
        for (long at : {11L, 31L}) {
            std::vector<double> row = data.rows[static_cast<std::size_t>(at)];
            row[static_cast<std::size_t>(incidence)] = row[static_cast<std::size_t>(size)] + 0.5;
            rows.insert(rows.begin() + at + 2, row);
        }
        cases.push_back({"cbpp binomial events/trials PQL", glmmestimationtest::CbppSettings(data), rows,
                         glmmestimationtest::CbppCategories(data)});
    }
    {
        // The Poisson random intercept by PQL: a missing count, x and g, a NaN x at the end.
        const glmmestimationtest::GlmmPqlData data = glmmestimationtest::ReadGlmmPqlData("poisson_ri");
        const int x = data.Column("x"), g = data.Column("g"), y = data.Column("y");
        const long last = static_cast<long>(data.rows.size()) - 1;
        cases.push_back({"Poisson random intercept PQL", glmmestimationtest::PoissonRiSettings(data),
                         WithJunk(data.rows, {{0, y, kMiss}, {7, x, kMiss}, {30, g, kMiss}, {last, x, kNaN}}),
                         glmmestimationtest::PoissonRiCategories(data)});
    }
    return cases;
}

TEST(GLMMKeptRecords, EveryResultTheSameOnEveryRoad) {
    for (const KeptCase& c : Cases()) {
        const Outcome source = Build(c.settings, c.rows, c.nCats, 0);
        ASSERT_FALSE(source.isError) << c.label << " " << source.code;
        ASSERT_FALSE(source.numbers.empty()) << c.label;
        EXPECT_EQ(source.passesOverKept, 0) << c.label;

        const Outcome kept = Build(c.settings, c.rows, c.nCats, GLMMDataHandler::kSuggestedRecordCacheKB);
        ExpectSame(source, kept, c.label + ", kept records");
        // Every pass of the builder after the factor-table pass read the block: the source was
        // read by that pass and by the component's scoring pass only.
        EXPECT_EQ(kept.passesOverKept, source.restarts - 2) << c.label;
        EXPECT_EQ(kept.reads, 2 * static_cast<long>(c.rows.size())) << c.label;

        // 1 KB holds 128 values: the block is given back during the first pass.
        ASSERT_GT(c.rows.size() * c.rows.front().size(), 128u) << c.label;
        const Outcome small = Build(c.settings, c.rows, c.nCats, 1);
        ExpectSame(source, small, c.label + ", limit too small");
        EXPECT_EQ(small.passesOverKept, 0) << c.label;
        EXPECT_EQ(small.reads, source.reads) << c.label;
    }
}

} // namespace glmm_kept_records_test
