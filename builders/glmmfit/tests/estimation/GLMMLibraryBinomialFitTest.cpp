// Binomial models without random effects and with the default residual block, built through the
// mixed-model component, are the library's fits: separated data keep their fit and warn 230096
// where glm warns "fitted probabilities numerically 0 or 1 occurred", and fits of data that are
// not separated keep glm's estimates (the records and figures of
// tools/refgen/genlinfit_separation.R, in the library's tests/data).

#include "AlgorithmFixture.h"

#include "glmmfit/estimation/GLMMOutputStats.h"
#include "glmmfit/settings/GLMMStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace glmm_library_binomial_fit_test {

using namespace algotest;
namespace S = AkGLMM_800::GLMMStatus;

// A whitespace-separated table with a header line, "NA" read as NaN.
struct Table {
    std::map<std::string, int> columns;
    std::vector<std::vector<double>> rows;
    double Get(std::size_t row, const std::string& name) const { return rows[row][columns.at(name)]; }
};

Table ReadTable(const std::string& name) {
    Table t;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/../../genlinfit/tests/data/" + name);
    std::string line;
    if (!std::getline(in, line)) {
        ADD_FAILURE() << "cannot read " << name;
        return t;
    }
    std::istringstream head(line);
    std::string word;
    for (int i = 0; head >> word; ++i) t.columns[word] = i;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<double> row;
        while (fields >> word) {
            std::istringstream number(word);
            number.imbue(std::locale::classic());
            double v = std::numeric_limits<double>::quiet_NaN();
            if (word != "NA") number >> v;
            row.push_back(v);
        }
        if (!row.empty()) t.rows.push_back(row);
    }
    return t;
}

// Columns of the records: 0 y, 1 trials, 2.. the covariates.
GLMMSettings BinomialSettings(AkConst::LinkType link, int covariates, bool eventsTrials) {
    GLMMSettings s;
    s.SetInterceptUse(true);
    if (eventsTrials) {
        EXPECT_TRUE(s.SetEventsTrials(0, 1));
    } else {
        EXPECT_TRUE(s.SetDependent(0));
    }
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetLinkType(link);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.SetScaleValue(1.0));
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-10));
    std::vector<int> vars;
    for (int c = 0; c < covariates; ++c) vars.push_back(2 + c);
    for (int c = 0; c < covariates; ++c) {
        EXPECT_GT(s.AddCovariate(2 + c), 0);
        EXPECT_TRUE(s.AddModelEffect(glmmdesigntest::Effect(vars, 0, {}, {2 + c})));
    }
    return s;
}

struct Built {
    AlgoRun run;
    bool warns = false;
    std::vector<double> estimates;
};

void Build(Built& b, AkConst::LinkType link, const std::vector<std::vector<double>>& rows, int covariates,
           bool eventsTrials) {
    // A 0/1 target is a categorical field of two categories.
    std::map<int, int> nCats;
    if (!eventsTrials) nCats[0] = 2;
    RunAlgorithm(b.run, BinomialSettings(link, covariates, eventsTrials), rows, nCats);
    ASSERT_TRUE(b.run.algorithm);
    ASSERT_FALSE(b.run.status.IsError()) << b.run.status.GetErrorCode();
    ASSERT_TRUE(b.run.algorithm->IsModelBuilt());
    EXPECT_EQ(b.run.algorithm->GetModelBuilder(), nullptr);
    b.warns = b.run.HasWarning(false, S::kTranslated230096) || b.run.HasWarning(true, S::kTranslated230096);
    ASSERT_NE(b.run.algorithm->GetOutputStats(), nullptr);
    for (const auto& p : b.run.algorithm->GetOutputStats()->GetBetaParamStats()) b.estimates.push_back(p.estimate);
}

TEST(GLMMLibraryBinomialFit, SeparatedDataWarnAndOtherDataKeepGlmsEstimates) {
    const Table data = ReadTable("gzlsep_data_r.txt");
    const Table ref = ReadTable("gzlsep_expected_r.txt");
    ASSERT_EQ(ref.rows.size(), 21u);
    const AkConst::LinkType links[] = {AkConst::LINK_LOGIT, AkConst::LINK_PROBIT, AkConst::LINK_CLOGLOG};
    for (std::size_t r = 0; r < ref.rows.size(); ++r) {
        const int set = static_cast<int>(ref.Get(r, "set"));
        const int link = static_cast<int>(ref.Get(r, "link"));
        SCOPED_TRACE("set " + std::to_string(set) + " link " + std::to_string(link));
        std::vector<std::vector<double>> rows;
        int covariates = 0;
        bool eventsTrials = false;
        for (const std::vector<double>& record : data.rows) {
            if (static_cast<int>(record[0]) != set) continue;
            std::vector<double> row(record.begin() + 1, record.end());
            eventsTrials = eventsTrials || row[1] != 1.0;
            covariates = 0;
            for (std::size_t c = 2; c < row.size(); ++c) {
                if (std::isnan(row[c]))
                    row[c] = 0.0;  // a covariate the set's model does not read
                else
                    ++covariates;
            }
            rows.push_back(row);
        }
        ASSERT_FALSE(rows.empty());
        Built b;
        Build(b, links[link], rows, covariates, eventsTrials);
        if (HasFatalFailure()) return;
        const bool warns = ref.Get(r, "warns") != 0.0;
        EXPECT_EQ(b.warns, warns);
        if (warns) continue;
        ASSERT_GE(b.estimates.size(), static_cast<std::size_t>(covariates + 1));
        for (int i = 0; i <= covariates; ++i) {
            const double want = ref.Get(r, "b" + std::to_string(i));
            EXPECT_NEAR(b.estimates[static_cast<std::size_t>(i)], want, 1e-7 * std::max(1.0, std::fabs(want))) << i;
        }
    }
}

// Not separated, fitted probabilities reaching 1 alone (x = 1 .. 104, y = 0 at x = 1 and 3): glm
// warns; the estimates are the logit root of the score equations (Newton's method in 50-digit
// decimal arithmetic).
TEST(GLMMLibraryBinomialFit, FittedProbabilitiesNearOneAloneWarn) {
    std::vector<std::vector<double>> rows;
    for (int x = 1; x <= 104; ++x) rows.push_back({(x == 1 || x == 3) ? 0.0 : 1.0, 1.0, static_cast<double>(x)});
    Built b;
    Build(b, AkConst::LINK_LOGIT, rows, 1, false);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(b.warns);
    ASSERT_GE(b.estimates.size(), 2u);
    EXPECT_NEAR(b.estimates[0], -2.8366559461046377, 1e-7);
    EXPECT_NEAR(b.estimates[1], 1.1727985125812358, 1e-7);
}

} // namespace glmm_library_binomial_fit_test
