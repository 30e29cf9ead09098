// Records holding a NaN or an infinity in the response, an offset, a weight or a factor: a GZLM
// fit skips them as it skips records with missing values, fits the others exactly as it fits them
// alone, and reports how many it skipped (warning 130053, discrete datum 0). An infinite
// covariate value fails the fit with 130079 naming the record and the variable.
#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLInference.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "statbase/core/AkMV.h"
#include "statbase/variables/AkVarList.h"

#include "GZLEndToEndFits.h"
#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace gzl_invalid_records_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GZLSettings;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;
using Rows = std::vector<std::vector<double>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Columns: a (3 levels), x, y (count), o (offset), w (scale weight), f (frequency weight).
enum Col { kA = 0, kX, kY, kO, kW, kF };

// Poisson log y ~ a + x with offset o, scale weight w and frequency weight f.
GZLSettings Settings() {
    static const std::vector<int> vars = {kA, kX};
    GZLSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    s.SetEffectAnalysisType(AkConst::ANALYSIS_NONE);
    EXPECT_GT(s.AddFactor(kA, 3), 0);
    EXPECT_GT(s.AddCovariate(kX), 0);
    EXPECT_TRUE(s.SetDependent(kY));
    EXPECT_TRUE(s.SetOffset(kO));
    EXPECT_TRUE(s.SetRegrWeightVar(kW));
    EXPECT_TRUE(s.SetFrequencyWeightVar(kF));
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {kA})));
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {}, kX)));
    return s;
}

// The 60 records of the profile fixture (a x y) with an offset and two weights added.
Rows CleanRows() {
    const GZLGoldenTable data = ReadGoldenTable("gzlprofile_transformed_fixture_r.txt");
    Rows rows;
    for (std::size_t i = 0; i < data.rows.size(); ++i) {
        const std::vector<double>& r = data.rows[i];
        rows.push_back({r[0], r[1], r[2], 0.1 * static_cast<double>(i % 3), 1.0 + 0.5 * static_cast<double>(i % 2),
                        1.0 + static_cast<double>(i % 3)});
    }
    return rows;
}

// A valid record with one value replaced.
std::vector<double> With(int column, double value) {
    std::vector<double> row = {1.0, 50.0, 12.0, 0.1, 1.0, 2.0};
    row[static_cast<std::size_t>(column)] = value;
    return row;
}

bool HasWarning(const std::vector<AkStatus>& list, long code, long datum) {
    return std::any_of(list.begin(), list.end(), [&](const AkStatus& w) {
        return w.IsWarning() && w.GetErrorCode() == code && w.GetDiscreteDatum(0) == datum;
    });
}

TEST(GZLInvalidRecordsTest, NonFiniteValuesSkipTheirRecordsAndAreCounted) {
    const Rows clean = CleanRows();
    const Rows bad = {With(kO, kInf),   With(kO, -kInf), With(kW, kInf),  With(kY, kInf),
                      With(kY, -kInf),  With(kY, kNaN),  With(kF, kInf),  With(kF, kNaN),
                      With(kW, kNaN),   With(kO, kNaN),  With(kA, -kInf), With(kA, kInf),
                      With(kA, kNaN),   With(kX, kNaN)};
    Rows mixed;
    std::size_t b = 0;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        if (i % 4 == 0 && b < bad.size())
            mixed.push_back(bad[b++]);
        mixed.push_back(clean[i]);
    }
    ASSERT_EQ(b, bad.size());

    gzle2e::Build want(Settings(), clean);
    gzle2e::Build got(Settings(), mixed);
    ASSERT_NE(want.algorithm, nullptr);
    ASSERT_NE(got.algorithm, nullptr);
    ASSERT_TRUE(want.status.IsOK()) << want.status.GetErrorCode();
    // The fit's status is the skipped-records warning with their count, listed once.
    ASSERT_TRUE(got.status.IsWarning()) << got.status.GetErrorCode();
    EXPECT_EQ(got.status.GetErrorCode(), GZLStatus::kInvalidRecords);
    EXPECT_EQ(got.status.GetDiscreteDatum(0), static_cast<long>(bad.size()));
    EXPECT_TRUE(HasWarning(*got.algorithm->GetBuildModelWarnings(), GZLStatus::kInvalidRecords,
                           static_cast<long>(bad.size())));
    EXPECT_TRUE(want.algorithm->GetBuildModelWarnings()->empty());

    const auto& w = want.Algorithm().GetInference()->GetParamStats();
    const auto& g = got.Algorithm().GetInference()->GetParamStats();
    ASSERT_EQ(g.size(), w.size());
    for (std::size_t i = 0; i + 2 < w.size(); ++i) {
        if (w[i].redundant)
            continue;
        EXPECT_NEAR(g[i].estimate, w[i].estimate, 1e-12 * std::max(1.0, std::fabs(w[i].estimate))) << i;
        EXPECT_NEAR(g[i].stdError, w[i].stdError, 1e-12 * w[i].stdError) << i;
    }
}

// The same warning when the host made the first pass itself (CreateParameters, then BuildModel).
TEST(GZLInvalidRecordsTest, SkippedCountSurvivesASeparateFirstPass) {
    Rows rows = CleanRows();
    rows.push_back(With(kY, kInf));
    rows.push_back(With(kF, kInf));
    aktest::VectorRecordSource src(rows);
    const GZLSettings settings = Settings();   // the algorithm keeps a reference
    GZLM_NAMESPACE_800::GZLAlgorithm alg(settings);
    const AkStatus first = alg.CreateParameters(src);
    EXPECT_EQ(first.GetErrorCode(), GZLStatus::kInvalidRecords);
    EXPECT_EQ(first.GetDiscreteDatum(0), 2);
    src.NewPass();
    const AkStatus built = alg.BuildModel(src);
    EXPECT_EQ(built.GetErrorCode(), GZLStatus::kInvalidRecords);
    EXPECT_EQ(built.GetDiscreteDatum(0), 2);
    EXPECT_TRUE(alg.IsModelBuilt());
}

// An infinite covariate value fails the fit: error 130079 names the record (1-based) and the
// covariate's variable; nothing is built. So it does in a record that the other checks reject
// too (a missing response, a factor code out of range), and after records that were rejected.
TEST(GZLInvalidRecordsTest, InfiniteCovariateFailsNamingTheRecord) {
    struct Case {
        double value;
        int otherColumn;  // -1: the rest of the record is valid
        double otherValue;
    };
    for (const Case& c : {Case{kInf, -1, 0.0}, Case{-kInf, -1, 0.0}, Case{kInf, kY, AkMV::Missing()},
                          Case{-kInf, kA, 7.0}, Case{kInf, kF, -1.0}}) {
        const double v = c.value;
        Rows rows = CleanRows();
        rows.insert(rows.begin() + 2, With(kY, AkMV::Missing()));
        std::vector<double> bad = With(kX, v);
        if (c.otherColumn >= 0)
            bad[static_cast<std::size_t>(c.otherColumn)] = c.otherValue;
        rows.insert(rows.begin() + 7, bad);
        gzle2e::Build b(Settings(), rows);
        ASSERT_NE(b.algorithm, nullptr);
        EXPECT_TRUE(b.status.IsError()) << v;
        EXPECT_EQ(b.status.GetErrorCode(), GZLStatus::kInvalidRecordsOverflow) << v;
        EXPECT_EQ(b.status.GetDiscreteDatum(0), 8) << v;
        EXPECT_EQ(b.status.GetDiscreteDatum(1), kX) << v;
        EXPECT_FALSE(b.algorithm->IsModelBuilt()) << v;
    }
}

// A finite response so large that the fit's sums overflow (1e308): whatever the family, the fit
// ends in error 130079 (a fit that overflows), is not built and exports nothing. The normal and
// inverse Gaussian log fits used to end with warnings only (log-likelihood, deviance and standard
// errors infinite or missing); the others with 130073, as if no record lay in the link's domain.
TEST(GZLInvalidRecordsTest, OverflowingFitIsAnErrorAndExportsNothing) {
    struct Case {
        AkConst::DistType dist;
        AkConst::LinkType link;
    };
    const Case cases[] = {
        {AkConst::DIST_NORMAL, AkConst::LINK_LOG},
        {AkConst::DIST_INVERSE_GAUSSIAN, AkConst::LINK_LOG},
        {AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY},
        {AkConst::DIST_GAMMA, AkConst::LINK_LOG},
        {AkConst::DIST_POISSON, AkConst::LINK_LOG},
    };
    static const std::vector<int> vars = {kA, kX};
    for (const Case& c : cases) {
        SCOPED_TRACE("distribution " + std::to_string(c.dist) + ", link " + std::to_string(c.link));
        GZLSettings s;
        s.SetInterceptUse(true);
        s.SetEffectAnalysisType(AkConst::ANALYSIS_NONE);
        ASSERT_GT(s.AddFactor(kA, 3), 0);
        ASSERT_GT(s.AddCovariate(kX), 0);
        ASSERT_TRUE(s.SetDependent(kY));
        s.SetDistType(c.dist);
        s.SetLinkType(c.link);
        s.SetScaleType(c.dist == AkConst::DIST_POISSON ? GZLConst_800::SCALE_FIXED : GZLConst_800::SCALE_MLE);
        ASSERT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {kA})));
        ASSERT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {}, kX)));
        Rows rows = CleanRows();
        rows[5][kY] = 1e308;
        gzle2e::Build b(s, rows);
        ASSERT_NE(b.algorithm, nullptr);
        EXPECT_TRUE(b.status.IsError()) << b.status.GetErrorCode();
        EXPECT_EQ(b.status.GetErrorCode(), GZLStatus::kInvalidRecordsOverflow);
        EXPECT_FALSE(b.algorithm->IsModelBuilt());
        AkXML_820::AkVarList variables;
        std::ostringstream pmml;
        EXPECT_TRUE(b.algorithm->ExportPMML(variables, pmml, true, nullptr).IsError());
        EXPECT_TRUE(pmml.str().empty());
    }
}

}  // namespace gzl_invalid_records_test
