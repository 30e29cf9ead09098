#include "genlinfit/GZLPreStatFactory.h"

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/protocol/AkQueryCancel.h"

#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace gzl_pre_stat_factory_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkModelEffect;
using ReVero_820::AkSymMatrix;

using gzlfit::CancelAt;

// Fixture columns (start_fixture_r.csv): a x o f w y count events trials.
enum Col { kA = 0, kX, kO, kF, kW, kY, kCount, kEvents, kTrials };
const std::vector<int> kVars = {kA, kX};

enum class Response { kNormal, kCount, kEventsTrials };

// Intercept, the factor a (3 columns, the last aliased) and the covariate x, with offset,
// frequency and scale weights unless told otherwise.
GZLSettings FixtureSettings(AkConst::DistType dist, AkConst::LinkType link, Response response,
                            bool rowScalars = true) {
    GZLSettings s;
    switch (response) {
    case Response::kNormal: EXPECT_TRUE(s.SetDependent(kY)); break;
    case Response::kCount: EXPECT_TRUE(s.SetDependent(kCount)); break;
    case Response::kEventsTrials: EXPECT_TRUE(s.SetEventsTrials(kEvents, kTrials)); break;
    }
    EXPECT_EQ(s.AddFactor(kA, 3), 1);
    EXPECT_EQ(s.AddCovariate(kX), 1);
    if (rowScalars) {
        EXPECT_TRUE(s.SetOffset(kO));
        EXPECT_TRUE(s.SetFrequencyWeightVar(kF));
        EXPECT_TRUE(s.SetRegrWeightVar(kW));
    }
    s.SetDistType(dist);
    s.SetLinkType(link);
    s.SetInterceptUse(true);
    AkModelEffect fa(1, 1, &kVars);
    fa.AddNewFactor(kA, false);
    AkModelEffect cx(1, 1, &kVars);
    cx.AddCovariate(kX);
    EXPECT_TRUE(s.AddModelEffect(fa));
    EXPECT_TRUE(s.AddModelEffect(cx));
    return s;
}

aktest::VectorRecordSource FixtureSource() {
    const GZLGoldenTable fix = ReadGoldenTable("start_fixture_r.csv");
    EXPECT_EQ(fix.rows.size(), 40u);
    return aktest::VectorRecordSource(fix.rows);
}

struct Fitted {
    explicit Fitted(const GZLSettings& s) : settings(s), src(FixtureSource()), dm(settings) {
        EXPECT_TRUE(dm.InputData(src).IsOK());
        dm.SetMultiPassData(src);
    }
    GZLSettings settings;
    aktest::VectorRecordSource src;
    GZLDesignMatrix dm;
};

// Reference rows of start_expected_r.csv, in file order.
enum Expected { kClosed = 0, kLogDet, kPoisson, kBinomial };
std::vector<double> Coefs(const GZLGoldenTable& t, Expected e) {
    std::vector<double> b;
    for (int i = 0; i < 5; ++i)
        b.push_back(t.Get(static_cast<std::size_t>(e), "b" + std::to_string(i)));
    return b;
}

void ExpectVectorNear(const std::vector<double>& got, const std::vector<double>& want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol * std::max(1.0, std::fabs(want[i]))) << "entry " << i;
}

// Normal identity in closed form against R's weighted lm with offset; the last level of a is
// aliased; the scale is the weighted residual sum of squares over the cases; the sum of logs is
// the log determinant of the kept cross products.
TEST(GZLClosedFormFactoryTest, MatchesWeightedLeastSquares) {
    const GZLGoldenTable ref = ReadGoldenTable("start_expected_r.csv");
    Fitted fx(FixtureSettings(AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, Response::kNormal));
    ASSERT_EQ(fx.dm.GetParamSize(), 5);
    GZLClosedFormFactory cf(fx.dm);
    AkSymMatrix info;
    AkSymMatrix* full = nullptr;
    ASSERT_TRUE(cf.Compute(info, true, full).IsOK());
    std::unique_ptr<AkSymMatrix> owned(full);
    ExpectVectorNear(cf.GetEstimation(), Coefs(ref, kClosed), 1e-10);
    const AkBitSet& kept = *cf.GetRedundancyInfo();
    EXPECT_TRUE(kept.IsIn(0) && kept.IsIn(1) && kept.IsIn(2) && kept.IsIn(4));
    EXPECT_FALSE(kept.IsIn(3));
    EXPECT_NEAR(cf.GetSumOfLogs(), ref.Get(kLogDet, "extra"), 1e-10);
    ASSERT_EQ(info.GetNRows(), 5);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetNRows(), 6);
    // info is X'(f w)X: its (0, 0) element is the weighted case count.
    EXPECT_DOUBLE_EQ(info.GetElem(0, 0), full->GetElem(0, 0));
    ASSERT_TRUE(cf.ComputePhi().IsOK());
    EXPECT_NEAR(cf.GetPhi(), ref.Get(kClosed, "extra"), 1e-10);
}

// One weighted least-squares step on the link scale: Poisson-log (rows with a zero count have no
// log and are rejected) and binomial-logit events/trials against R's lm on the working response.
TEST(GZLPreStatFactoryTest, OneStepMatchesWorkingLeastSquares) {
    const GZLGoldenTable ref = ReadGoldenTable("start_expected_r.csv");
    {
        Fitted fx(FixtureSettings(AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kCount));
        GZLPreStatFactory pre(fx.dm);
        AkBitSet kept;
        AkSymMatrix info;
        AkSymMatrix* full = nullptr;
        ASSERT_TRUE(pre.Compute(1.0, kept, info, false, full).IsOK());
        EXPECT_EQ(full, nullptr);
        ExpectVectorNear(pre.GetInitBeta(), Coefs(ref, kPoisson), 1e-10);
        int zeros = 0;
        for (const auto& r : fx.src.Rows())
            zeros += r[kCount] == 0.0;
        EXPECT_GT(zeros, 0);
        EXPECT_EQ(pre.GetNBadRecords(), zeros);
        const AkBitSet redundancy = pre.GetRedunInitHess();
        ASSERT_EQ(redundancy.Size(), 5);
        EXPECT_FALSE(redundancy.IsIn(3));
        EXPECT_EQ(redundancy.InSet(), 4);
        // The caller's set is the aliasing of X'(f w)X, p + 1 bits.
        EXPECT_EQ(kept.Size(), 6);
        EXPECT_EQ(kept.InSet(), 4);
        ASSERT_TRUE(pre.ComputePhi().IsOK());
        EXPECT_NEAR(pre.GetInitPhi(), ref.Get(kPoisson, "extra"), 1e-10);
    }
    {
        Fitted fx(FixtureSettings(AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, Response::kEventsTrials));
        GZLPreStatFactory pre(fx.dm);
        AkBitSet kept;
        AkSymMatrix info;
        AkSymMatrix* full = nullptr;
        ASSERT_TRUE(pre.Compute(1.0, kept, info, true, full).IsOK());
        std::unique_ptr<AkSymMatrix> owned(full);
        ExpectVectorNear(pre.GetInitBeta(), Coefs(ref, kBinomial), 1e-10);
        EXPECT_EQ(pre.GetNBadRecords(), 0);
    }
}

// Events of trials where one proportion, or one count of events, comes with different trials
// (0 of 2 and of 5, a half of 2, 4 and 6, all of 2, 3, 4 and 5): each row's step takes its own
// trials, over the records and over packed rows, against R's lm on the working response (the
// binomial step of tools/refgen/genlinfit_start_values.R, for these rows and x alone).
TEST(GZLPreStatFactoryTest, EqualProportionsOfDifferentTrialsTakeTheirOwnStep) {
    const double x[] = {-1.5, -1.0, -0.5, 0.0, 0.5, 1.0, 1.5, 2.0, -2.0, 0.25, 0.75, -0.75};
    const double events[] = {0, 0, 1, 2, 3, 4, 2, 5, 1, 2, 1, 3};
    const double trials[] = {2, 5, 2, 4, 6, 4, 2, 5, 3, 6, 4, 3};
    const std::vector<double> fromR = {-0.082602214537253388, 0.9059148576382009};
    std::vector<std::vector<double>> rows;
    for (std::size_t i = 0; i < 12; ++i)
        rows.push_back({0.0, x[i], 0.0, 1.0, 1.0, 0.0, events[i], events[i], trials[i]});
    GZLSettings s;
    EXPECT_TRUE(s.SetEventsTrials(kEvents, kTrials));
    EXPECT_EQ(s.AddCovariate(kX), 1);
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetLinkType(AkConst::LINK_LOGIT);
    s.SetInterceptUse(true);
    const std::vector<int> vars = {kX};
    AkModelEffect cx(0, 1, &vars);
    cx.AddCovariate(kX);
    EXPECT_TRUE(s.AddModelEffect(cx));
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed rows" : "records");
        gzlfit::PackedFitted design(s, rows, packed);
        GZLPreStatFactory pre(design.dm);
        AkBitSet kept;
        AkSymMatrix info;
        AkSymMatrix* full = nullptr;
        ASSERT_TRUE(pre.Compute(1.0, kept, info, false, full).IsOK());
        ExpectVectorNear(pre.GetInitBeta(), fromR, 1e-10);
        EXPECT_EQ(pre.GetNBadRecords(), 0);
    }
}

// The aliasing and information of the starting point without parameters: the fixed scale divides
// the information.
TEST(GZLPreStatFactoryTest, InitRedundancyUsesFixedScale) {
    GZLSettings s = FixtureSettings(AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kCount);
    Fitted unit(s);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    ASSERT_TRUE(s.SetScaleValue(4.0));
    Fitted fixed(s);
    AkBitSet kept1, kept4;
    AkSymMatrix info1, info4;
    AkSymMatrix* full = nullptr;
    GZLPreStatFactory p1(unit.dm), p4(fixed.dm);
    ASSERT_TRUE(p1.ComputeInitRedunInfo(kept1, info1, false, full).IsOK());
    ASSERT_TRUE(p4.ComputeInitRedunInfo(kept4, info4, false, full).IsOK());
    ASSERT_EQ(info1.GetNRows(), 5);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j <= i; ++j)
            EXPECT_NEAR(info4.GetElem(i, j), info1.GetElem(i, j) / 4.0, 1e-12 * std::fabs(info1.GetElem(i, j)));
    EXPECT_EQ(kept1, kept4);
    EXPECT_FALSE(p1.GetRedunInitHess().IsIn(3));
    EXPECT_TRUE(p1.GetInitBeta().empty());
}

// The starting step without the plain cross products gives what the full step gives, to the
// last bit: parameters, their aliasing, the information and the cross products with the working
// response, and the rejected rows; for the Poisson log and the binomial logit forms.
TEST(GZLPreStatFactoryTest, StartWithoutPlainCrossProductsMatchesFullStep) {
    const std::vector<std::pair<Response, std::pair<AkConst::DistType, AkConst::LinkType>>> forms = {
        {Response::kCount, {AkConst::DIST_POISSON, AkConst::LINK_LOG}},
        {Response::kEventsTrials, {AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT}},
    };
    for (const auto& [response, model] : forms) {
        const GZLSettings s = FixtureSettings(model.first, model.second, response);
        Fitted a(s), b(s);
        GZLPreStatFactory full(a.dm), start(b.dm);
        AkBitSet kept;
        AkSymMatrix infoFull, infoStart;
        AkSymMatrix* crossFull = nullptr;
        AkSymMatrix* crossStart = nullptr;
        ASSERT_TRUE(full.Compute(1.0, kept, infoFull, true, crossFull).IsOK());
        ASSERT_TRUE(start.ComputeStart(1.0, infoStart, true, crossStart).IsOK());
        std::unique_ptr<AkSymMatrix> ownedFull(crossFull), ownedStart(crossStart);
        ASSERT_NE(crossStart, nullptr);
        EXPECT_EQ(start.GetInitBeta(), full.GetInitBeta());
        EXPECT_EQ(start.GetRedunInitHess(), full.GetRedunInitHess());
        EXPECT_EQ(start.GetNBadRecords(), full.GetNBadRecords());
        ASSERT_EQ(infoStart.GetNRows(), infoFull.GetNRows());
        ASSERT_EQ(crossStart->GetNRows(), crossFull->GetNRows());
        for (int i = 0; i < infoFull.GetNRows(); ++i)
            for (int j = 0; j <= i; ++j)
                EXPECT_EQ(infoStart.GetElem(i, j), infoFull.GetElem(i, j)) << i << ", " << j;
        for (int i = 0; i < crossFull->GetNRows(); ++i)
            for (int j = 0; j <= i; ++j)
                EXPECT_EQ(crossStart->GetElem(i, j), crossFull->GetElem(i, j)) << i << ", " << j;
    }
}

// Failure table: every Poisson count 0 (no log) rejects every row; a cancel keeps status 1 (the
// end-of-pass checks do not overwrite it).
TEST(GZLPreStatFactoryTest, FailuresAndCancel) {
    {
        GZLSettings s = FixtureSettings(AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kCount);
        Fitted fx(s);
        for (auto& r : fx.src.Rows())
            r[kCount] = 0.0;
        GZLPreStatFactory pre(fx.dm);
        AkBitSet kept;
        AkSymMatrix info;
        AkSymMatrix* full = nullptr;
        EXPECT_EQ(pre.Compute(1.0, kept, info, false, full).GetErrorCode(),
                  GZLStatus::kAllInvalidRecordsForLinkFunction);
        EXPECT_EQ(pre.ComputePhi().GetErrorCode(), GZLStatus::kCantBuildModel);
        EXPECT_EQ(pre.GetInitPhi(), 0.0);
    }
    for (int at : {1, 2, 41}) {
        SCOPED_TRACE(at);
        CancelAt cancel(at);
        GZLSettings s = FixtureSettings(AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kCount);
        Fitted fx(s);
        // Every row rejected: without the cancel this pass would end with 130073.
        for (auto& r : fx.src.Rows())
            r[kCount] = 0.0;
        fx.settings.SetCancelPointer(&cancel);
        GZLPreStatFactory pre(fx.dm);
        AkBitSet kept;
        AkSymMatrix info;
        AkSymMatrix* full = nullptr;
        const AkStatus st = pre.Compute(1.0, kept, info, false, full);
        EXPECT_TRUE(st.IsError());
        EXPECT_EQ(st.GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled);
        EXPECT_EQ(cancel.fCalls, at);
    }
}

// Records [A, x, y]: a factor A of 2 levels, a covariate x and a category response 0 .. 2 whose
// categories have the given frequencies.
aktest::VectorRecordSource CategorySource(const std::vector<int>& frequencies) {
    aktest::VectorRecordSource src;
    int i = 0;
    for (std::size_t c = 0; c < frequencies.size(); ++c)
        for (int k = 0; k < frequencies[c]; ++k, ++i)
            src.Add({static_cast<double>(i % 2), 0.25 * (i % 7), static_cast<double>(c)});
    return src;
}

GZLSettings CategorySettings(AkConst::DistType dist, bool intercept) {
    static const std::vector<int> vars = {0, 1};
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(2));
    s.SetDependentSize(3);
    EXPECT_EQ(s.AddFactor(0, 2), 1);
    EXPECT_EQ(s.AddCovariate(1), 1);
    s.SetDistType(dist);
    s.SetLinkType(dist == AkConst::DIST_ORDINAL_MULTINOMIAL ? AkConst::LINK_CUM_LOGIT : AkConst::LINK_LOGIT);
    s.SetInterceptUse(intercept);
    AkModelEffect fa(1, 1, &vars);
    fa.AddNewFactor(0, false);
    AkModelEffect cx(1, 1, &vars);
    cx.AddCovariate(1);
    EXPECT_TRUE(s.AddModelEffect(fa));
    EXPECT_TRUE(s.AddModelEffect(cx));
    return s;
}

// Ordinal thresholds from the cumulative proportions; an empty category cannot start; the
// redundancy keeps the thresholds and aliases the last level of A.
TEST(GZLPreStatFactoryTest, OrdinalStart) {
    {
        const GZLSettings s = CategorySettings(AkConst::DIST_ORDINAL_MULTINOMIAL, true);
        aktest::VectorRecordSource src = CategorySource({10, 20, 30});
        GZLDesignMatrix dm(s);
        ASSERT_TRUE(dm.InputData(src).IsOK());
        dm.SetMultiPassData(src);
        GZLPreStatFactory pre(dm);
        ASSERT_TRUE(pre.ComputeInitBetaForOrdinal().IsOK());
        const std::vector<double> b = pre.GetInitBeta();
        ASSERT_EQ(b.size(), 5u);   // 2 thresholds, A (2 columns), x
        EXPECT_NEAR(b[0], std::log(1.0 / 5.0), 1e-12);
        EXPECT_NEAR(b[1], 0.0, 1e-12);
        EXPECT_EQ(b[2], 0.0);
        AkBitSet kept;
        AkSymMatrix info;
        AkSymMatrix* full = nullptr;
        ASSERT_TRUE(pre.ComputeInitRedunOrdinal(kept, info, true, full).IsOK());
        std::unique_ptr<AkSymMatrix> owned(full);
        ASSERT_EQ(kept.Size(), 5);
        EXPECT_TRUE(kept.IsIn(0) && kept.IsIn(1) && kept.IsIn(2) && kept.IsIn(4));
        EXPECT_FALSE(kept.IsIn(3));
        EXPECT_EQ(info.GetNRows(), 4);
        EXPECT_EQ(full->GetNRows(), 5);
        EXPECT_EQ(info.GetElem(0, 0), 60.0);
    }
    {
        const GZLSettings s = CategorySettings(AkConst::DIST_ORDINAL_MULTINOMIAL, true);
        aktest::VectorRecordSource src = CategorySource({10, 0, 5});
        GZLDesignMatrix dm(s);
        ASSERT_TRUE(dm.InputData(src).IsOK());
        GZLPreStatFactory pre(dm);
        EXPECT_EQ(pre.ComputeInitBetaForOrdinal().GetErrorCode(), GZLStatus::kCantBuildModel);
        EXPECT_TRUE(pre.GetInitBeta().empty());
    }
}

// Nominal starting logits log(n_i / n_ref) on the intercepts; without intercept all 0 and OK.
TEST(GZLPreStatFactoryTest, NominalStart) {
    for (bool intercept : {true, false}) {
        SCOPED_TRACE(intercept);
        const GZLSettings s = CategorySettings(AkConst::DIST_NOMINAL_MULTINOMIAL, intercept);
        aktest::VectorRecordSource src = CategorySource({10, 20, 40});
        GZLDesignMatrix dm(s);
        ASSERT_TRUE(dm.InputData(src).IsOK());
        dm.SetMultiPassData(src);
        GZLPreStatFactory pre(dm);
        ASSERT_TRUE(pre.ComputeInitBetaForNominal().IsOK());
        const std::vector<double> b = pre.GetInitBeta();
        const int q = intercept ? 4 : 3;
        ASSERT_EQ(b.size(), static_cast<std::size_t>(2 * q));
        EXPECT_NEAR(b[0], intercept ? std::log(0.25) : 0.0, 1e-12);
        EXPECT_NEAR(b[static_cast<std::size_t>(q)], intercept ? std::log(0.5) : 0.0, 1e-12);
        AkBitSet kept;
        AkSymMatrix info;
        AkSymMatrix* full = nullptr;
        ASSERT_TRUE(pre.ComputeInitRedunNominal(kept, info, false, full).IsOK());
        EXPECT_EQ(info.GetNRows(), q);
        ASSERT_EQ(kept.Size(), 2 * q);
        // The design row repeated per non-reference category is collinear with its first copy, so
        // only the first category's block is kept (the fit takes its aliasing from the first
        // inversion instead); within it the last level of A is aliased under an intercept.
        EXPECT_EQ(kept.InSet(), intercept ? q - 1 : q);
        EXPECT_EQ(kept.IsIn(2), !intercept);
        EXPECT_FALSE(kept.IsIn(q));
    }
}

// The starting step's weighted pass over packed rows read in place (filled by a later pass, or by
// the first pass for a covariate alone) gives what it gives over the records, bit for bit: the
// information, the full cross products, the starting values, the aliasing and the rejected rows
// (zero counts have no log), for Compute, ComputeStart and ComputeInitRedunInfo; and a cancel
// in the middle of the pass stops both the same way. The fixture's rows are also taken many times
// over (each copy's covariate, counts and some of its frequencies moved), so that the packed rows
// go to the cross products in whole blocks read in place, and runs of rows end inside them.
TEST(GZLPreStatFactoryTest, WeightedPassSameOverPackedRows) {
    struct Case {
        const char* name;
        AkConst::DistType dist;
        AkConst::LinkType link;
        Response response;
        bool covariateAlone;
        int cancelAt;  // 0: never
        int copies;
        // Offset, frequency and scale weight per row; else none, or only an offset the same in
        // every row (the packed pass then keeps each response's whole step).
        enum class Scalars { kPerRow, kNone, kFixedOffset } scalars = Scalars::kPerRow;
    };
    using Scalars = Case::Scalars;
    const std::vector<Case> cases = {
        {"Poisson log", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kCount, false, 0, 1},
        {"Poisson log, covariate alone", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kCount, true, 0, 1},
        {"binomial logit, events of trials", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, Response::kEventsTrials,
         false, 0, 1},
        {"normal log, covariate alone", AkConst::DIST_NORMAL, AkConst::LINK_LOG, Response::kNormal, true, 0, 1},
        {"Poisson log, cancelled", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kCount, false, 12, 1},
        {"Poisson log, 31 copies", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kCount, false, 0, 31},
        {"Poisson log, covariate alone, 31 copies", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kCount, true,
         0, 31},
        {"binomial logit, events of trials, 31 copies", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT,
         Response::kEventsTrials, false, 0, 31},
        {"Poisson log, 31 copies, cancelled", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kCount, false, 700,
         31},
        {"Poisson log, 31 copies, no weights or offset", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kCount,
         false, 0, 31, Scalars::kNone},
        {"Poisson log, 31 copies, fixed offset", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kCount, false, 0,
         31, Scalars::kFixedOffset},
        {"Poisson log, covariate alone, 31 copies, fixed offset", AkConst::DIST_POISSON, AkConst::LINK_LOG,
         Response::kCount, true, 0, 31, Scalars::kFixedOffset},
        {"binomial logit, events of trials, 31 copies, no weights or offset", AkConst::DIST_BINOMIAL,
         AkConst::LINK_LOGIT, Response::kEventsTrials, false, 0, 31, Scalars::kNone},
        {"normal log, covariate alone, no weights or offset", AkConst::DIST_NORMAL, AkConst::LINK_LOG,
         Response::kNormal, true, 0, 1, Scalars::kNone},
        {"Poisson log, 31 copies, no weights or offset, cancelled", AkConst::DIST_POISSON, AkConst::LINK_LOG,
         Response::kCount, false, 700, 31, Scalars::kNone},
    };
    const GZLGoldenTable fix = ReadGoldenTable("start_fixture_r.csv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<double>> rows;
        for (int copy = 0; copy < c.copies; ++copy) {
            for (std::vector<double> r : fix.rows) {
                if (copy > 0) {
                    r[kX] += 0.0625 * copy;
                    r[kCount] = std::fmod(r[kCount] + copy, 7.0);
                    if ((copy + static_cast<int>(rows.size())) % 11 == 0)
                        r[kF] += 1.0;
                }
                rows.push_back(r);
            }
        }
        const bool rowScalars = c.scalars == Scalars::kPerRow;
        GZLSettings s = FixtureSettings(c.dist, c.link, c.response, rowScalars);
        if (c.covariateAlone) {
            s = GZLSettings();
            switch (c.response) {
            case Response::kNormal: EXPECT_TRUE(s.SetDependent(kY)); break;
            case Response::kCount: EXPECT_TRUE(s.SetDependent(kCount)); break;
            case Response::kEventsTrials: EXPECT_TRUE(s.SetEventsTrials(kEvents, kTrials)); break;
            }
            EXPECT_EQ(s.AddCovariate(kX), 1);
            if (rowScalars) {
                EXPECT_TRUE(s.SetOffset(kO));
                EXPECT_TRUE(s.SetFrequencyWeightVar(kF));
                EXPECT_TRUE(s.SetRegrWeightVar(kW));
            }
            s.SetDistType(c.dist);
            s.SetLinkType(c.link);
            s.SetInterceptUse(true);
            const std::vector<int> vars = {kX};
            AkModelEffect cx(0, 1, &vars);
            cx.AddCovariate(kX);
            EXPECT_TRUE(s.AddModelEffect(cx));
        }
        if (c.scalars == Scalars::kFixedOffset) {
            EXPECT_TRUE(s.SetOffsetValue(0.25));
        }
        struct Result {
            std::vector<double> info, full, beta;
            std::vector<bool> kept;
            int bad;
            long status;
        };
        auto run = [&](bool packed, int which) {
            gzlfit::PackedFitted design(s, rows, packed);
            std::unique_ptr<CancelAt> cancel;
            GZLSettings& settings = design.settings;
            if (c.cancelAt > 0) {
                cancel = std::make_unique<CancelAt>(c.cancelAt);
                settings.SetCancelPointer(cancel.get());
            }
            GZLPreStatFactory pre(design.dm);
            AkBitSet kept;
            AkSymMatrix info;
            AkSymMatrix* full = nullptr;
            AkStatus st;
            if (which == 0)
                st = pre.Compute(1.0, kept, info, true, full);
            else if (which == 1)
                st = pre.ComputeStart(1.0, info, true, full);
            else
                st = pre.ComputeInitRedunInfo(kept, info, true, full);
            std::unique_ptr<AkSymMatrix> owned(full);
            settings.SetCancelPointer(nullptr);
            Result r{info.AsVectorConst(), full != nullptr ? full->AsVectorConst() : std::vector<double>(),
                     pre.GetInitBeta(), {}, pre.GetNBadRecords(), st.GetErrorCode()};
            for (int i = 0; i < kept.Size(); ++i)
                r.kept.push_back(kept.IsIn(i));
            return r;
        };
        for (int which = 0; which < 3; ++which) {
            SCOPED_TRACE("entry " + std::to_string(which));
            const Result p = run(true, which), r = run(false, which);
            EXPECT_EQ(p.status, r.status);
            EXPECT_EQ(p.bad, r.bad);
            EXPECT_EQ(p.info, r.info);
            EXPECT_EQ(p.full, r.full);
            EXPECT_EQ(p.beta, r.beta);
            EXPECT_EQ(p.kept, r.kept);
            if (c.cancelAt > 0) {
                EXPECT_TRUE(p.status != 0);
            } else {
                EXPECT_EQ(p.status, 0);
            }
        }
    }
}

}  // namespace gzl_pre_stat_factory_test
