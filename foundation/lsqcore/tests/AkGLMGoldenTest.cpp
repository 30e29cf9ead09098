// The general linear model component against R's lm(y ~ ..., weights = f * r) on a fixture with
// two factors, their interaction (one cell never observed), a covariate, a covariate aliased with
// the intercept and the first one, a factor-by-covariate effect, integer frequency weights and
// real regression weights; with and without an intercept. Reference: tools/refgen/lsqcore_glm_fit.R.
#include "lsqcore/AkGLMAlgorithm.h"
#include "lsqcore/AkGLMComponent.h"
#include "lsqcore/AkGLMOutputStats.h"
#include "lsqcore/BinaryRecordIterator.h"

#include "GlmFixture.h"
#include "TestData.h"
#include "VectorRecordSource.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ReVero_820 {
namespace ak_glm_golden_test {

// Relative agreement with the reference; the sweep and lm's QR differ by rounding only, and
// every quantity here is of order 1 to 100 with a well-conditioned estimable part.
constexpr double kTol = 1e-10;

void ExpectNear(double actual, double expected, const std::string& what) {
    EXPECT_LE(std::fabs(actual - expected), kTol * std::max(1.0, std::fabs(expected)))
        << what << ": " << actual << " vs " << expected;
}

std::vector<double> ParseNumbers(std::istringstream& in) {
    std::vector<double> v;
    std::string cell;
    while (std::getline(in, cell, ',')) {
        std::istringstream c(cell);
        c.imbue(std::locale::classic());
        double x = 0.0;
        c >> x;
        v.push_back(x);
    }
    return v;
}


using Golden = std::map<std::string, std::vector<double>>;

Golden ReadGolden(const std::string& which) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/glm_golden.csv");
    Golden g;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string name, key;
        std::getline(s, name, ',');
        std::getline(s, key, ',');
        if (name == which)
            g[key] = ParseNumbers(s);
    }
    return g;
}

AkRegSettings FixtureSettings(bool intercept) {
    AkRegSettings s;
    EXPECT_TRUE(lsqtest::SetUpGlmFixture(s, intercept));
    return s;
}

// A binary record file of the rows, removed when the object goes.
class BinaryFile {
public:
    explicit BinaryFile(const std::vector<std::vector<double>>& rows) {
        char name[] = "/tmp/akglmXXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            unlink(name);
            file_ = fdopen(fd, "w+b");
        }
        if (file_ != nullptr) {
            for (const auto& r : rows)
                std::fwrite(r.data(), sizeof(double), r.size(), file_);
            std::fflush(file_);
        }
    }
    ~BinaryFile() {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    std::FILE* get() const { return file_; }

private:
    std::FILE* file_ = nullptr;
};

struct Case {
    const char* name;
    bool intercept;
    bool binary;
};

class GlmGolden : public ::testing::TestWithParam<Case> {};

TEST_P(GlmGolden, MatchesWeightedLeastSquaresOfR) {
    const Case c = GetParam();
    const std::vector<std::vector<double>> rows = lsqtest::ReadNumberRows("glm_fixture.csv");
    ASSERT_EQ(rows.size(), 30u);
    const Golden g = ReadGolden(c.intercept ? "intercept" : "nointercept");
    ASSERT_EQ(g.count("coef"), 1u);

    AkGLMComponent component(FixtureSettings(c.intercept));
    ASSERT_TRUE(component.GetStatus().IsOK());
    aktest::VectorRecordSource memory(rows);
    BinaryFile file(rows);
    ASSERT_NE(file.get(), nullptr);
    AkCommon_820::BinaryRecordIterator binary(file.get(), 7);
    AkCommon_820::MultiPassRecordIter& source =
        c.binary ? static_cast<AkCommon_820::MultiPassRecordIter&>(binary) : memory;

    const AkCommon_820::AkStatus st = component.BuildModel(source);
    ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
    IAkRegOutputStats* out = nullptr;
    ASSERT_TRUE(component.GetOutputStats(out).IsOK());
    ASSERT_NE(out, nullptr);

    const std::vector<double>& coef = g.at("coef");
    const int p = static_cast<int>(coef.size());
    ASSERT_EQ(p, c.intercept ? 16 : 15);
    ASSERT_EQ(static_cast<int>(out->GetParamEstimates().size()), p);
    const std::vector<double>& cov = g.at("cov");
    ASSERT_EQ(static_cast<int>(cov.size()), p * p);

    const AkSymMatrix* v = out->GetCovarianceMatrix();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->GetNRows(), p);
    for (int i = 0; i < p; ++i) {
        ExpectNear(out->GetParamEstimates()[static_cast<std::size_t>(i)], coef[static_cast<std::size_t>(i)],
                   "estimate " + std::to_string(i));
        for (int j = 0; j < p; ++j)
            ExpectNear(v->GetElem(i, j), cov[static_cast<std::size_t>(i * p + j)],
                       "covariance " + std::to_string(i) + "," + std::to_string(j));
        // lm reports an aliased coefficient as NA with no row in cov.unscaled.
        const bool aliased = cov[static_cast<std::size_t>(i * p + i)] == 0.0;
        EXPECT_EQ(out->GetParamStats()[static_cast<std::size_t>(i)].redundant, aliased) << i;
        EXPECT_EQ(out->GetRedundancyIndicators().IsIn(i), !aliased) << i;
    }
    const double rank = g.at("rank")[0];
    const double sumf = g.at("sumf")[0];
    EXPECT_EQ(out->GetRedundancyIndicators().InSet(), static_cast<int>(rank));
    EXPECT_EQ(out->GetRedundancyIndicators().Size(), p);

    ExpectNear(out->GetModelFitStat(AkConst::FIT_MULTIPLE_R_SQUARE), g.at("rsquare")[0], "R-square");
    // The model's sums carry the case weights divided by the total frequency weight.
    const AkGLMModel& model = component.GetAlgorithm()->GetModel();
    ExpectNear(model.GetResidualSS() * sumf, g.at("rss")[0], "residual sum of squares");
    ExpectNear(model.GetTotalSS() * sumf, g.at("tss")[0], "total sum of squares");
    ExpectNear(out->GetModelFitStat(AkConst::FIT_ROOT_MEAN_SQUARE_ERROR), std::sqrt(g.at("rss")[0] / sumf), "RMSE");

    EXPECT_EQ(out->GetTotalFreqWeight(), sumf);
    ExpectNear(out->GetTotalRegrWeight(), g.at("sumfr")[0], "total regression weight");
    // Frequency-weighted cases less the estimable parameters.
    EXPECT_EQ(out->GetNDegFreedom(), sumf - rank);

    // Scoring gives the fitted value: the linear predictor of the reference coefficients.
    AkCommon_820::Record r(7);
    const std::vector<double>& row = rows[3]; // A = 1, B = 1
    for (int i = 0; i < 7; ++i)
        r[i] = row[static_cast<std::size_t>(i)];
    double predicted = 0.0;
    std::vector<double> unused;
    ASSERT_TRUE(component.Score(r, predicted, unused).IsOK());
    const double x = row[2], z = row[3];
    // Columns: [intercept] A0 A1 A2 B0 B1 AB00 AB01 AB10 AB11 AB20 x z Ax0 Ax1 Ax2.
    const int o = c.intercept ? 1 : 0;
    double expected = c.intercept ? coef[0] : 0.0;
    expected += coef[static_cast<std::size_t>(o + 1)] + coef[static_cast<std::size_t>(o + 4)] +
                coef[static_cast<std::size_t>(o + 8)] + coef[static_cast<std::size_t>(o + 10)] * x +
                coef[static_cast<std::size_t>(o + 11)] * z + coef[static_cast<std::size_t>(o + 13)] * x;
    ExpectNear(predicted, expected, "score");
}

INSTANTIATE_TEST_SUITE_P(Sources, GlmGolden,
                         ::testing::Values(Case{"InterceptMemory", true, false}, Case{"InterceptBinaryFile", true, true},
                                           Case{"NoInterceptMemory", false, false},
                                           Case{"NoInterceptBinaryFile", false, true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace ak_glm_golden_test
} // namespace ReVero_820
