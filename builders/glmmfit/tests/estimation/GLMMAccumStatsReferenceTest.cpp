// One log-likelihood pass at lme4's optimum gives lme4's criterion, fixed effects and (with the
// sign of the sweep) minus its fixed-effect covariance.
//
// lmer_fits_r.csv (tools/refgen/glmmfit_design_matrix.R) holds REML fits as lme4 parametrizes
// them: theta packs the relative Cholesky factor Lambda by column and sigma is the residual
// standard deviation; the test turns them into this library's thetas (G = sigma^2 Lambda
// Lambda' packed by rows, then the residual variance sigma^2). lmer_optimum_r.csv holds the
// optima already in the library's form, with ML, a weighted fit, q = 0 and vcov().
//
// Tolerances: the objective to 1e-9 relative (the 17-digit thetas and the sweep's rounding
// reach about 1e-12); beta to 1e-8 relative to max(1, |beta|); P against -vcov to 1e-8 of
// sqrt(vcov_ii vcov_jj).

#include "AccumStatsFixture.h"
#include "LmerOptimumFixture.h"

#include <cmath>
#include <map>
#include <string>

namespace glmm_accum_stats_reference_test {

using namespace accumtest;
namespace C = GLMMConst_800;

const std::string kData = std::string(AK_SOURCE_TESTS_DIR) + "/data/";

// Model definitions over their data files; fixed parameter names in the design's order.
struct ModelSetup {
    std::string file;
    std::vector<std::string> columns;
    std::set<std::string> coded;
    std::vector<std::string> fixedNames;
    GLMMSettings settings;
    std::map<int, int> nCats;
    bool hasRandom = true;
};

// sleepstudy: 0 Reaction, 1 Days, 2 Subject (+ 3 w, 4 f in the weighted file).
ModelSetup Sleepstudy(bool weighted, bool random) {
    ModelSetup s;
    s.file = std::string(AK_TESTDATA_DIR) + (weighted ? "/sleepstudy_weighted.csv" : "/sleepstudy.csv");
    s.columns = {"Reaction", "Days", "Subject"};
    if (weighted) {
        s.columns.push_back("w");
        s.columns.push_back("f");
    }
    s.coded = {"Subject"};
    s.fixedNames = {"(Intercept)", "Days"};
    const std::vector<int> vars = {1};
    s.settings.SetInterceptUse(true);
    EXPECT_TRUE(s.settings.SetDependent(0));
    EXPECT_GT(s.settings.AddCovariate(1), 0);
    EXPECT_TRUE(s.settings.AddModelEffect(Effect(vars, 0, {}, {1})));
    if (weighted) {
        EXPECT_TRUE(s.settings.SetRegrWeightVar(3));
    }
    if (random) {
        GLMMRandomSpec block;
        block.AddEffect(AkModelEffect());
        block.AddEffect(Effect(vars, 0, {}, {1}));
        block.AddSubjectVar(2);
        block.SetCovarianceType(C::COVAR_UN);
        EXPECT_TRUE(s.settings.AddRandomSpec(block));
        s.nCats = {{2, 18}};
    }
    s.hasRandom = random;
    return s;
}

// Dyestuff: 0 Yield, 1 Batch.
ModelSetup Dyestuff() {
    ModelSetup s;
    s.file = std::string(AK_TESTDATA_DIR) + "/Dyestuff.csv";
    s.columns = {"Yield", "Batch"};
    s.coded = {"Batch"};
    s.fixedNames = {"(Intercept)"};
    s.settings.SetInterceptUse(true);
    EXPECT_TRUE(s.settings.SetDependent(0));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(1);
    EXPECT_TRUE(s.settings.AddRandomSpec(block));
    s.nCats = {{1, 6}};
    return s;
}

// Orthodont: 0 distance, 1 age, 2 Subject, 3 Sex; full indicator coding, so SexMale and
// age:SexMale are aliased.
ModelSetup Orthodont() {
    ModelSetup s;
    s.file = std::string(AK_TESTDATA_DIR) + "/Orthodont.csv";
    s.columns = {"distance", "age", "Subject", "Sex"};
    s.coded = {"Subject", "Sex"};
    s.fixedNames = {"(Intercept)", "age", "SexFemale", "SexMale", "age:SexFemale", "age:SexMale"};
    const std::vector<int> vars = {3, 1};
    s.settings.SetInterceptUse(true);
    EXPECT_TRUE(s.settings.SetDependent(0));
    EXPECT_GT(s.settings.AddFactor(3, 2), 0);
    EXPECT_GT(s.settings.AddCovariate(1), 0);
    EXPECT_TRUE(s.settings.AddModelEffect(Effect(vars, 1, {}, {1})));
    EXPECT_TRUE(s.settings.AddModelEffect(Effect(vars, 1, {3})));
    EXPECT_TRUE(s.settings.AddModelEffect(Effect(vars, 1, {3}, {1})));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddEffect(Effect(vars, 1, {}, {1}));
    block.AddSubjectVar(2);
    block.SetCovarianceType(C::COVAR_UN);
    EXPECT_TRUE(s.settings.AddRandomSpec(block));
    s.nCats = {{2, 27}};
    return s;
}

struct Reference {
    std::vector<double> theta;
    double objective = 0.0;
    std::map<std::string, double> fixef;
    std::map<std::pair<std::string, std::string>, double> vcov;
};

void ExpectMatches(const ModelSetup& setup, const Reference& ref, C::ThetaEstType type, const std::string& label) {
    std::vector<std::vector<double>> rows = ReadRows(setup.file, setup.columns, setup.coded);
    aktest::VectorRecordSource source(rows);
    Model m;
    Make(m, setup.settings, source, setup.nCats, type, ref.theta);
    ASSERT_TRUE(m.acc != nullptr) << label;
    ASSERT_TRUE(m.acc->GetStatus().IsOK()) << label;
    ASSERT_TRUE(LLPass(*m.acc, rows)) << label << " status " << m.acc->GetStatus().GetErrorCode();
    EXPECT_NEAR(m.acc->GetLL(), ref.objective, 1e-9 * std::fabs(ref.objective)) << label;

    const std::vector<double>& beta = m.acc->GetBeta();
    ASSERT_EQ(beta.size(), setup.fixedNames.size()) << label;
    std::set<int> referenced;
    for (const auto& [name, value] : ref.fixef) {
        const auto at = std::find(setup.fixedNames.begin(), setup.fixedNames.end(), name);
        ASSERT_NE(at, setup.fixedNames.end()) << label << " " << name;
        const int i = static_cast<int>(at - setup.fixedNames.begin());
        referenced.insert(i);
        EXPECT_TRUE(m.acc->GetBetaRedundancy().IsIn(i)) << label << " " << name;
        EXPECT_NEAR(beta[i], value, 1e-8 * std::max(1.0, std::fabs(value))) << label << " " << name;
    }
    // Parameters the reference does not estimate are aliased: 0, with zero rows in P.
    const ReVero_820::AkSymMatrix& pm = m.acc->GetPMatrix();
    ASSERT_EQ(pm.GetNRows(), static_cast<int>(beta.size())) << label;
    for (int i = 0; i < static_cast<int>(beta.size()); ++i) {
        if (referenced.count(i)) continue;
        EXPECT_FALSE(m.acc->GetBetaRedundancy().IsIn(i)) << label << " " << i;
        EXPECT_EQ(beta[i], 0.0) << label << " " << i;
        for (int j = 0; j < pm.GetNRows(); ++j) EXPECT_EQ(pm.GetElem(i, j), 0.0) << label << " " << i << "," << j;
    }
    for (const auto& [names, value] : ref.vcov) {
        const int i = static_cast<int>(std::find(setup.fixedNames.begin(), setup.fixedNames.end(), names.first) -
                                       setup.fixedNames.begin());
        const int j = static_cast<int>(std::find(setup.fixedNames.begin(), setup.fixedNames.end(), names.second) -
                                       setup.fixedNames.begin());
        ASSERT_LT(i, pm.GetNRows()) << label << " " << names.first;
        ASSERT_LT(j, pm.GetNRows()) << label << " " << names.second;
        const double scale = std::sqrt(ref.vcov.at({names.first, names.first}) * ref.vcov.at({names.second, names.second}));
        EXPECT_NEAR(pm.GetElem(i, j), -value, 1e-8 * scale) << label << " " << names.first << "," << names.second;
    }
}

// ---- lmer_fits_r.csv: lme4's own parametrization ----

std::map<std::string, Reference> ReadLmerFits() {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(kData + "lmer_fits_r.csv");
    std::map<std::string, std::vector<double>> lambda;
    std::map<std::string, double> sigma;
    std::map<std::string, Reference> refs;
    const int set = t.Column("set"), quantity = t.Column("quantity"), name = t.Column("name"),
              value = t.Column("value");
    for (const auto& row : t.rows) {
        const std::string& s = row[set].text;
        const std::string& q = row[quantity].text;
        const double v = quotedcsv::ParseNumber(row[value].text);
        if (q == "beta") refs[s].fixef[row[name].text] = v;
        if (q == "theta") lambda[s].push_back(v);
        if (q == "sigma") sigma[s] = v;
        if (q == "reml") refs[s].objective = v;
    }
    for (auto& [s, ref] : refs) {
        // Lambda packed by column, lower triangle; G = sigma^2 Lambda Lambda' packed by rows.
        const std::vector<double>& l = lambda[s];
        const double s2 = sigma[s] * sigma[s];
        if (l.size() == 1) {
            ref.theta = {s2 * l[0] * l[0], s2};
        } else {
            EXPECT_EQ(l.size(), 3u) << s;
            const double l00 = l[0], l10 = l[1], l11 = l[2];
            ref.theta = {s2 * l00 * l00, s2 * l10 * l00, s2 * (l10 * l10 + l11 * l11), s2};
        }
    }
    return refs;
}

TEST(GLMMAccumStatsReference, OnePassAtTheLmerREMLOptimum) {
    std::map<std::string, Reference> refs = ReadLmerFits();
    ASSERT_EQ(refs.size(), 3u);
    ExpectMatches(Sleepstudy(false, true), refs["sleepstudy"], C::THETA_REPL, "sleepstudy");
    ExpectMatches(Dyestuff(), refs["Dyestuff"], C::THETA_REPL, "Dyestuff");
    ExpectMatches(Orthodont(), refs["Orthodont"], C::THETA_REPL, "Orthodont");
}

// ---- lmer_optimum_r.csv: optima in the library's form ----

// The optimum of one model and criterion, fixed effects and their covariance keyed by name.
Reference OptimumOf(const std::string& model, const std::string& criterion) {
    const glmmestimationtest::LmerOptimum o = glmmestimationtest::LmerOptimumOf(model, criterion);
    Reference r;
    r.theta = o.thetas;
    r.objective = o.objective;
    for (int i = 0; i < o.NFixef(); ++i) {
        r.fixef[o.fixefNames[static_cast<std::size_t>(i)]] = o.fixef[static_cast<std::size_t>(i)];
        for (int j = 0; j < o.NFixef(); ++j)
            r.vcov[{o.fixefNames[static_cast<std::size_t>(i)], o.fixefNames[static_cast<std::size_t>(j)]}] = o.Vcov(i, j);
    }
    return r;
}

TEST(GLMMAccumStatsReference, OnePassAtTheLmerOptimaGivesObjectiveBetaAndMinusVcov) {
    ExpectMatches(Sleepstudy(false, true), OptimumOf("sleepstudy", "REML"), C::THETA_REPL, "sleepstudy REML");
    ExpectMatches(Sleepstudy(false, true), OptimumOf("sleepstudy", "ML"), C::THETA_PL, "sleepstudy ML");
    ExpectMatches(Dyestuff(), OptimumOf("Dyestuff", "REML"), C::THETA_REPL, "Dyestuff");
    ExpectMatches(Orthodont(), OptimumOf("Orthodont", "REML"), C::THETA_REPL, "Orthodont");
}

TEST(GLMMAccumStatsReference, WeightedAndNoRandomEffectFits) {
    ExpectMatches(Sleepstudy(true, true), OptimumOf("sleepstudy_weighted", "REML"), C::THETA_REPL, "weighted");
    // q = 0 with regression weights w and frequency weights f: the PL objective equals
    // -2 sum f log dnorm(y, X beta, sqrt(r / w)) at the weighted least-squares beta.
    ModelSetup q0 = Sleepstudy(true, false);
    EXPECT_TRUE(q0.settings.SetFrequencyWeightVar(4));
    ExpectMatches(q0, OptimumOf("sleepstudy_q0", "PL"), C::THETA_PL, "q0");
}

}  // namespace glmm_accum_stats_reference_test
