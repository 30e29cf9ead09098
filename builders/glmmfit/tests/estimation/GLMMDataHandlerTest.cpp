// The data handler's passes over a record source: the optimizer's requests and the passes they
// read, the log-likelihood pass against the statistics fed directly and against lme4's REML
// criterion for sleepstudy (tests/data/lmer_optimum_r.csv), the failures of the factor-table pass
// and of the accumulator passes, and records that no pass may use (zero weight, missing covariate
// or offset), which leave every result as it is without them. With the records kept by the
// factor-table pass (and their design rows kept by the statistics), every pass looks at the cancel
// and ends as over the source, with the same bits.

#include "ArmedAllocationCounter.h"
#include "DataHandlerFixture.h"
#include "LmerOptimumFixture.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace glmm_data_handler_test {

using namespace handlertest;
using AkGLMM_800::GLMMStatus::kConstTargetBinomial;
using AkGLMM_800::GLMMStatus::kDuplicatedRepeatedLevels;
using AkGLMM_800::GLMMStatus::kInvalidEventsTrials;
using AkGLMM_800::GLMMStatus::kNoValidCase;
using AkGLMM_800::GLMMStatus::kNoValidCasesForDistribution;
using AkGLMM_800::GLMMStatus::kNoValidCasesForSpecifiedLinkFunction;
using AkGLMM_800::GLMMStatus::kRecordsDropped;
using AkGLMM_800::GLMMStatus::kRecordsNotGrouped;
using AkGLMM_800::GLMMStatus::kTargetNotCategory;
using AkGLMM_800::GLMMStatus::kTooFewTargetCategories;
using glmmdesigntest::Effect;
using ReVero_820::AkModelEffect;
namespace C = GLMMConst_800;
namespace L = ReVero_820::AkLsqStatus;

const double kMiss = AkCommon_820::AkMV::Missing();

// sleepstudy: 0 Reaction, 1 Days, 2 Subject (18), then 3 w (regression weight), 4 offset,
// 5 f (frequency weight), all neutral: 1, 0, 1. Reaction ~ 1 + Days + (1 + Days | Subject).
GLMMSettings SleepSettings() {
    const std::vector<int> vars = {1};
    GLMMSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(0));
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 0, {}, {1})));
    EXPECT_TRUE(s.SetRegrWeightVar(3));
    EXPECT_TRUE(s.SetOffset(4));
    EXPECT_TRUE(s.SetFrequencyWeightVar(5));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddEffect(Effect(vars, 0, {}, {1}));
    block.AddSubjectVar(2);
    block.SetCovarianceType(C::COVAR_UN);
    EXPECT_TRUE(s.AddRandomSpec(block));
    return s;
}

const std::map<int, int> kSleepCats = {{2, 18}};

std::vector<std::vector<double>> SleepRows() {
    std::vector<std::vector<double>> rows = accumtest::ReadRows(std::string(AK_TESTDATA_DIR) + "/sleepstudy.csv",
                                                                {"Reaction", "Days", "Subject"}, {"Subject"});
    for (std::vector<double>& row : rows) {
        row.push_back(1.0);
        row.push_back(0.0);
        row.push_back(1.0);
    }
    return rows;
}

glmmestimationtest::LmerOptimum SleepREML() { return glmmestimationtest::LmerOptimumOf("sleepstudy", "REML"); }

void MakeSleepRig(Rig& r, const std::vector<std::vector<double>>& rows) {
    MakeRig(r, SleepSettings(), rows, kSleepCats, C::THETA_REPL, SleepREML().thetas);
}

// The objective to 1e-9 relative: the thetas are lme4's 17-digit optimum.
constexpr double kObjectiveTol = 1e-9;

TEST(GLMMDataHandler, RequestTable) {
    Rig r;
    MakeSleepRig(r, SleepRows());
    ASSERT_TRUE(r.tablesStatus.IsOK());
    const double objective = SleepREML().objective;
    struct Case {
        unsigned request;
        long code;
        int passes;
    };
    // 1 reads once (kind 0); 3 twice (kind 1, then the gradient); 7 twice (kind 1, then the
    // gradient and the Hessian); 6 and 4 once (the derivatives at the point of the last pass).
    const std::vector<Case> cases = {
        {1, 0, 1}, {3, 0, 2}, {7, 0, 2}, {6, 0, 1}, {4, 0, 1}, {0, L::kBadRequest, 1},
    };
    const std::size_t nTheta = r.thetas.size();
    for (const Case& c : cases) {
        const int before = r.source.PassCount();
        const AkStatus status = r.handler->ComputeStatsForOptimizer(c.request);
        EXPECT_EQ(status.GetErrorCode(), c.code) << "request " << c.request;
        EXPECT_EQ(r.source.PassCount() - before, c.passes) << "request " << c.request;
        if (c.code != 0)
            continue;
        EXPECT_NEAR(r.acc->GetLL(), objective, kObjectiveTol * std::fabs(objective)) << "request " << c.request;
        if ((c.request & 2) != 0) {
            EXPECT_EQ(r.acc->GetGradient().size(), nTheta) << "request " << c.request;
        }
        if ((c.request & 4) != 0) {
            ReVero_820::AkSymMatrix hessian;
            r.acc->GetHessian(hessian);
            EXPECT_EQ(hessian.GetNRows(), static_cast<int>(nTheta)) << "request " << c.request;
        }
    }

    // 8: the Fisher form from what the statistics hold, no pass, the held status kept.
    r.source.FailNewPassWith(3);
    EXPECT_EQ(r.handler->ComputeStatsForOptimizer(1).GetErrorCode(), L::kNoValidRecord);
    r.source.FailNewPassWith(0);
    const int before = r.source.PassCount();
    const AkStatus held = r.handler->ComputeStatsForOptimizer(8);
    EXPECT_EQ(held.GetErrorCode(), L::kNoValidRecord);
    EXPECT_EQ(r.source.PassCount(), before);
    EXPECT_EQ(r.handler->ComputeStatsForOptimizer(1).GetErrorCode(), 0);
}

TEST(GLMMDataHandler, FisherRequestReadsNothing) {
    Rig r;
    MakeSleepRig(r, SleepRows());
    ASSERT_TRUE(r.handler->ComputeStatsForOptimizer(7).IsOK());
    ReVero_820::AkSymMatrix newton;
    r.acc->GetHessian(newton);
    const int before = r.source.PassCount();
    ASSERT_TRUE(r.handler->ComputeStatsForOptimizer(8).IsOK());
    EXPECT_EQ(r.source.PassCount(), before);
    ReVero_820::AkSymMatrix fisher;
    r.acc->GetHessian(fisher);
    ASSERT_EQ(fisher.GetNRows(), newton.GetNRows());
    // The expected information differs from the observed one away from a perfect fit.
    EXPECT_NE(fisher.AsVectorConst(), newton.AsVectorConst());
}

TEST(GLMMDataHandler, LogLikelihoodRequestEqualsStatisticsFedDirectly) {
    const std::vector<std::vector<double>> rows = SleepRows();
    const glmmestimationtest::LmerOptimum ref = SleepREML();
    Rig r;
    MakeSleepRig(r, rows);
    ASSERT_TRUE(r.handler->ComputeStatsForOptimizer(1).IsOK());

    aktest::VectorRecordSource direct(rows);
    accumtest::Model m;
    accumtest::Make(m, SleepSettings(), direct, kSleepCats, C::THETA_REPL, ref.thetas);
    ASSERT_TRUE(accumtest::LLPass(*m.acc, rows));
    // The same records in the same order: the same operations.
    EXPECT_EQ(r.acc->GetLL(), m.acc->GetLL());
    EXPECT_EQ(r.acc->GetBeta(), m.acc->GetBeta());
    EXPECT_NEAR(r.acc->GetLL(), ref.objective, kObjectiveTol * std::fabs(ref.objective));
    for (int i = 0; i < ref.NFixef(); ++i)
        EXPECT_NEAR(r.acc->GetBeta()[ref.fixefColumns[i]], ref.fixef[i], 1e-8 * std::fabs(ref.fixef[i]));

    // The gradient of request 3 is the gradient pass after a kind-1 pass.
    ASSERT_TRUE(r.handler->ComputeStatsForOptimizer(3).IsOK());
    ASSERT_TRUE(accumtest::LLPass(*m.acc, rows, GLMMAccumStats::UPDATE_LOGLIKELIHOOD_KEEP));
    ASSERT_TRUE(m.acc->UpdatePreparation(GLMMAccumStats::UPDATE_GRADIENT));
    for (const std::vector<double>& row : rows) ASSERT_EQ(m.acc->UpdateRecord(row.data(), 3), 0);
    ASSERT_TRUE(m.acc->FinishComputeDeriv());
    EXPECT_EQ(r.acc->GetGradient(), m.acc->GetGradient());
}

// Rows that no pass may use, inserted among the sleepstudy rows: a zero regression or frequency
// weight, a missing weight, a missing or NaN covariate, a missing offset; some of them carry
// another subject's code between two records of one subject, or repeat the first subject at
// the end (a used record there would break the grouping).
std::vector<std::vector<double>> WithUnusableRows(const std::vector<std::vector<double>>& clean) {
    std::vector<std::vector<double>> rows;
    const auto junk = [&](std::size_t like, int var, double value, double subject) {
        std::vector<double> row = clean[like];
        row[static_cast<std::size_t>(var)] = value;
        row[2] = subject;
        rows.push_back(row);
    };
    junk(0, 3, 0.0, 17.0);
    for (std::size_t k = 0; k < clean.size(); ++k) {
        rows.push_back(clean[k]);
        if (k == 3) junk(3, 3, 0.0, clean[3][2]);
        if (k == 15) junk(15, 1, kMiss, 5.0);
        if (k == 50) junk(50, 4, kMiss, clean[50][2]);
        if (k == 77) junk(77, 5, 0.0, 2.0);
        if (k == 100) junk(100, 3, kMiss, clean[100][2]);
        if (k == 120) junk(120, 1, std::numeric_limits<double>::quiet_NaN(), clean[120][2]);
        if (k == 140) junk(140, 4, std::numeric_limits<double>::infinity(), 0.0);
    }
    junk(0, 1, kMiss, clean[0][2]);
    return rows;
}

void ExpectSameMatrix(const ReVero_820::AkSymMatrix& a, const ReVero_820::AkSymMatrix& b, const char* what) {
    ASSERT_EQ(a.GetNRows(), b.GetNRows()) << what;
    EXPECT_EQ(a.AsVectorConst(), b.AsVectorConst()) << what;
}

TEST(GLMMDataHandler, UnusableRecordsChangeNoPass) {
    const std::vector<std::vector<double>> clean = SleepRows();
    const std::vector<std::vector<double>> dirty = WithUnusableRows(clean);
    ASSERT_EQ(dirty.size(), clean.size() + 9);
    Rig a, b;
    MakeSleepRig(a, clean);
    MakeSleepRig(b, dirty);
    ASSERT_TRUE(a.tablesStatus.IsOK());
    ASSERT_TRUE(b.tablesStatus.IsOK()) << b.tablesStatus.GetErrorCode();
    const GLMMCovar_800::GLMMFactorTables& ta = *a.design->GetFactorTables();
    const GLMMCovar_800::GLMMFactorTables& tb = *b.design->GetFactorTables();
    EXPECT_EQ(ta.GetTotalWeight(), tb.GetTotalWeight());
    EXPECT_EQ(ta.GetNSuperSubjects(), tb.GetNSuperSubjects());
    EXPECT_EQ(ta.GetCovariateMeans(), tb.GetCovariateMeans());

    // Each pass on both, in the order of a fit. Identical records in identical order: the
    // results are equal to the last bit.
    for (Rig* r : {&a, &b}) ASSERT_TRUE(r->handler->FillZPrimeZ(false).IsOK());
    EXPECT_EQ(a.acc->GetSSt(), b.acc->GetSSt());
    EXPECT_EQ(a.acc->GetResidSumSquares(), b.acc->GetResidSumSquares());

    for (Rig* r : {&a, &b}) ASSERT_TRUE(r->handler->ComputeStatsForOptimizer(7).IsOK());
    EXPECT_EQ(a.acc->GetLL(), b.acc->GetLL());
    EXPECT_EQ(a.acc->GetGradient(), b.acc->GetGradient());
    ReVero_820::AkSymMatrix ha, hb;
    a.acc->GetHessian(ha);
    b.acc->GetHessian(hb);
    ExpectSameMatrix(ha, hb, "Hessian");
    EXPECT_NEAR(b.acc->GetLL(), SleepREML().objective, kObjectiveTol * std::fabs(SleepREML().objective));

    for (Rig* r : {&a, &b}) ASSERT_TRUE(r->handler->ComputeBetaGamma().IsOK());
    EXPECT_EQ(a.acc->GetBeta(), b.acc->GetBeta());
    EXPECT_EQ(a.acc->GetGamma(), b.acc->GetGamma());

    for (Rig* r : {&a, &b}) ASSERT_TRUE(r->handler->ComputePostEstimation().IsOK());
    ExpectSameMatrix(a.acc->GetPMatrix(), b.acc->GetPMatrix(), "P");
    EXPECT_EQ(a.acc->GetPearsonChiSquare(), b.acc->GetPearsonChiSquare());
    ASSERT_NE(a.acc->GetC21LeftPart(), nullptr);
    ASSERT_NE(b.acc->GetC21LeftPart(), nullptr);
    EXPECT_EQ(a.acc->GetC21LeftPart()->AsVectorConst(), b.acc->GetC21LeftPart()->AsVectorConst());

    for (Rig* r : {&a, &b}) ASSERT_TRUE(r->handler->FillXPrimeX(true).IsOK());
    ExpectSameMatrix(a.acc->GetXPrimeX(), b.acc->GetXPrimeX(), "X'X");
    // A second X'X pass computes it afresh.
    ASSERT_TRUE(b.handler->FillXPrimeX(true).IsOK());
    ExpectSameMatrix(a.acc->GetXPrimeX(), b.acc->GetXPrimeX(), "X'X again");
}

// Allocations of one pass of the given kind over the rows, the statistics fed directly.
long DirectPassAllocations(GLMMAccumStats& acc, const std::vector<std::vector<double>>& rows,
                           GLMMAccumStats::UpdateRowTypes kind) {
    AllocationCounting::ArmedCounter counter;
    bool ok = acc.UpdatePreparation(kind);
    for (const std::vector<double>& row : rows) ok = acc.UpdateRecord(row.data(), kind) == 0 && ok;
    ok = (kind == GLMMAccumStats::UPDATE_BETA_GAMMA ? acc.FinishComputeGamma() : acc.FinishLLComputations()) && ok;
    const long count = counter.Count();
    EXPECT_TRUE(ok);
    return count;
}

TEST(GLMMDataHandler, PassesAllocateNothingPerRecord) {
    // The handler's passes, with unusable records in between so that the screening runs too,
    // allocate what the statistics fed directly with the usable records allocate (a fixed
    // number per pass, none per record); once warmed up, the X'X pass allocates nothing.
    const std::vector<std::vector<double>> clean = SleepRows();
    Rig r;
    MakeSleepRig(r, WithUnusableRows(clean));
    ASSERT_TRUE(r.handler->ComputeStatsForOptimizer(7).IsOK());
    ASSERT_TRUE(r.handler->ComputeBetaGamma().IsOK());
    ASSERT_TRUE(r.handler->FillXPrimeX(true).IsOK());

    aktest::VectorRecordSource direct(clean);
    accumtest::Model m;
    accumtest::Make(m, SleepSettings(), direct, kSleepCats, C::THETA_REPL, SleepREML().thetas);
    DirectPassAllocations(*m.acc, clean, GLMMAccumStats::UPDATE_LOGLIKELIHOOD);
    DirectPassAllocations(*m.acc, clean, GLMMAccumStats::UPDATE_BETA_GAMMA);

    const struct {
        GLMMAccumStats::UpdateRowTypes kind;
        const char* name;
    } passes[] = {{GLMMAccumStats::UPDATE_LOGLIKELIHOOD, "log-likelihood"},
                  {GLMMAccumStats::UPDATE_BETA_GAMMA, "beta and gamma"}};
    for (const auto& pass : passes) {
        const long expected = DirectPassAllocations(*m.acc, clean, pass.kind);
        AllocationCounting::ArmedCounter counter;
        const bool ok = (pass.kind == GLMMAccumStats::UPDATE_BETA_GAMMA ? r.handler->ComputeBetaGamma()
                                                                        : r.handler->ComputeStatsForOptimizer(1))
                            .IsOK();
        const long count = counter.Count();
        EXPECT_TRUE(ok) << pass.name;
        EXPECT_EQ(count, expected) << pass.name;
    }
    AllocationCounting::ArmedCounter counter;
    const bool ok = r.handler->FillXPrimeX(true).IsOK();
    const long count = counter.Count();
    EXPECT_TRUE(ok);
    EXPECT_EQ(count, 0);
}

TEST(GLMMDataHandler, RestartFailureIs307InEveryPass) {
    Rig r;
    MakeSleepRig(r, SleepRows());
    r.source.FailNewPassWith(3);
    EXPECT_EQ(r.handler->ComputeStatsForOptimizer(1).GetErrorCode(), L::kNoValidRecord);
    EXPECT_EQ(r.handler->ComputeStatsForOptimizer(3).GetErrorCode(), L::kNoValidRecord);
    EXPECT_EQ(r.handler->ComputeStatsForOptimizer(2).GetErrorCode(), L::kNoValidRecord);
    EXPECT_EQ(r.handler->ComputeBetaGamma().GetErrorCode(), L::kNoValidRecord);
    EXPECT_EQ(r.handler->ComputePostEstimation().GetErrorCode(), L::kNoValidRecord);
    EXPECT_EQ(r.handler->FillZPrimeZ(false).GetErrorCode(), L::kNoValidRecord);
    EXPECT_EQ(r.handler->FillXPrimeX(true).GetErrorCode(), L::kNoValidRecord);
    EXPECT_EQ(r.handler->FillFactorTables(r.design->GetFactorTables()).GetErrorCode(), L::kNoValidRecord);
    EXPECT_EQ(r.handler->GetStatus().GetErrorCode(), L::kNoValidRecord);
}

TEST(GLMMDataHandler, EmptySourceIs303ButPostEstimationFinishes) {
    Rig r;
    MakeSleepRig(r, SleepRows());
    ASSERT_TRUE(r.handler->ComputeStatsForOptimizer(1).IsOK());
    r.source.Rows().clear();
    // From an OK status: no record, and the finishing step runs: (X'V^-1X)^- of no data is 0
    // where the log-likelihood pass had left its P.
    const std::vector<double> zero(r.acc->GetPMatrix().AsVectorConst().size(), 0.0);
    EXPECT_NE(r.acc->GetPMatrix().AsVectorConst(), zero);
    EXPECT_TRUE(r.handler->ComputePostEstimation().IsOK());
    EXPECT_EQ(r.acc->GetPMatrix().AsVectorConst(), zero);
    EXPECT_EQ(r.handler->ComputeStatsForOptimizer(1).GetErrorCode(), L::kBadRequest);
    EXPECT_EQ(r.handler->ComputeBetaGamma().GetErrorCode(), L::kBadRequest);
    EXPECT_EQ(r.handler->FillZPrimeZ(false).GetErrorCode(), L::kBadRequest);
    EXPECT_EQ(r.handler->FillXPrimeX(true).GetErrorCode(), L::kBadRequest);
    EXPECT_EQ(r.handler->FillFactorTables(r.design->GetFactorTables()).GetErrorCode(), L::kBadRequest);
    EXPECT_EQ(r.handler->FillFactorTables(nullptr).GetErrorCode(), L::kBadRequest);

    // Without statistics there is nothing to fill.
    Rig bare;
    MakeSleepRig(bare, SleepRows());
    bare.handler->CleanStatsModel();
    EXPECT_EQ(bare.handler->GetAccumStats(), nullptr);
    EXPECT_EQ(bare.handler->ComputeStatsForOptimizer(1).GetErrorCode(), L::kBadRequest);
    EXPECT_EQ(bare.handler->ComputeStatsForOptimizer(8).GetErrorCode(), L::kBadRequest);
}

TEST(GLMMDataHandler, NullRecordIs304InAccumulatorPassesOnly) {
    Rig r;
    MakeSleepRig(r, SleepRows());
    r.source.NullRecordAt(5);
    EXPECT_EQ(r.handler->ComputeStatsForOptimizer(1).GetErrorCode(), L::kNullRecordInEstimation);
    EXPECT_EQ(r.handler->ComputeStatsForOptimizer(2).GetErrorCode(), L::kNullRecordInEstimation);
    EXPECT_EQ(r.handler->ComputeBetaGamma().GetErrorCode(), L::kNullRecordInEstimation);
    EXPECT_EQ(r.handler->ComputePostEstimation().GetErrorCode(), L::kNullRecordInEstimation);
    // The cross-product passes skip it.
    EXPECT_TRUE(r.handler->FillZPrimeZ(false).IsOK());
    EXPECT_TRUE(r.handler->FillXPrimeX(true).IsOK());
}

TEST(GLMMDataHandler, CancelInsideTheDerivativePass) {
    const std::vector<std::vector<double>> rows = SleepRows();
    Rig r;
    MakeSleepRig(r, rows);
    // The log-likelihood pass looks once per record and once after its loop; the derivative
    // pass sees the cancel at its tenth look, before its tenth record.
    const long looksInLLPass = static_cast<long>(rows.size()) + 1;
    CancelAfter cancel(looksInLLPass + 10);
    r.cancel.SetCancelPtr(&cancel);
    EXPECT_EQ(r.handler->ComputeStatsForOptimizer(3).GetErrorCode(), L::kCancelled);
    EXPECT_EQ(r.source.Position(), 9);
    // The log-likelihood pass had finished.
    EXPECT_NEAR(r.acc->GetLL(), SleepREML().objective, kObjectiveTol * std::fabs(SleepREML().objective));
    EXPECT_EQ(r.handler->GetStatus().GetErrorCode(), L::kCancelled);
}

TEST(GLMMDataHandler, CancelInOtherPasses) {
    for (int pass = 0; pass < 4; ++pass) {
        Rig r;
        MakeSleepRig(r, SleepRows());
        CancelAfter cancel(5);
        r.cancel.SetCancelPtr(&cancel);
        AkStatus status;
        switch (pass) {
        case 0: status = r.handler->FillZPrimeZ(false); break;
        case 1: status = r.handler->FillXPrimeX(true); break;
        case 2: status = r.handler->ComputeBetaGamma(); break;
        case 3: status = r.handler->FillFactorTables(r.design->GetFactorTables()); break;
        }
        EXPECT_EQ(status.GetErrorCode(), L::kCancelled) << "pass " << pass;
        EXPECT_EQ(r.source.Position(), 4) << "pass " << pass;
    }
}

// The sleepstudy rig with the records kept by the factor-table pass (or not: kb 0).
void MakeSleepRigKeeping(Rig& r, const std::vector<std::vector<double>>& rows, int kb) {
    GLMMSettings s = SleepSettings();
    s.SetMemCacheKB(kb);
    MakeRig(r, s, rows, kSleepCats, C::THETA_REPL, SleepREML().thetas);
}

TEST(GLMMDataHandler, KeptRecordsLookAtTheCancelAsTheSourcePassesDo) {
    // Every pass over the kept records looks at the cancel object as often as a pass over the
    // source, before the same records (the refused ones included, at the start and at the end),
    // and ends with the same status and the same statistics.
    const std::vector<std::vector<double>> dirty = WithUnusableRows(SleepRows());
    const long n = static_cast<long>(dirty.size());
    const long looks[] = {1, 2, 3, 5, 17, 60, n - 1, n, n + 1, n + 2, n + 12, 4 * n};
    for (int pass = 0; pass < 7; ++pass) {
        for (long at : looks) {
            Rig source, kept;
            MakeSleepRigKeeping(source, dirty, 0);
            MakeSleepRigKeeping(kept, dirty, GLMMDataHandler::kSuggestedRecordCacheKB);
            ASSERT_FALSE(source.handler->HasKeptRecords());
            ASSERT_TRUE(kept.handler->HasKeptRecords());
            ASSERT_EQ(kept.handler->GetNKeptRecords(), SleepRows().size());
            if (pass == 6) {
                // The post-estimation pass reads what the estimation left.
                for (Rig* rig : {&source, &kept}) {
                    ASSERT_TRUE(rig->handler->ComputeStatsForOptimizer(7).IsOK());
                    ASSERT_TRUE(rig->handler->ComputeBetaGamma().IsOK());
                }
            }
            CancelAfter sourceCancel(at), keptCancel(at);
            source.cancel.SetCancelPtr(&sourceCancel);
            kept.cancel.SetCancelPtr(&keptCancel);
            AkStatus statuses[2];
            Rig* rigs[2] = {&source, &kept};
            for (int k = 0; k < 2; ++k) {
                GLMMDataHandler& h = *rigs[k]->handler;
                switch (pass) {
                case 0: statuses[k] = h.ComputeStatsForOptimizer(1); break;
                case 1: statuses[k] = h.ComputeStatsForOptimizer(3); break;
                case 2: statuses[k] = h.ComputeStatsForOptimizer(7); break;
                case 3: statuses[k] = h.FillZPrimeZ(false); break;
                case 4: statuses[k] = h.FillXPrimeX(true); break;
                case 5: statuses[k] = h.ComputeBetaGamma(); break;
                case 6: statuses[k] = h.ComputePostEstimation(); break;
                }
            }
            const std::string label = "pass " + std::to_string(pass) + ", cancel at look " + std::to_string(at);
            EXPECT_EQ(statuses[1].GetErrorCode(), statuses[0].GetErrorCode()) << label;
            EXPECT_EQ(statuses[1].IsError(), statuses[0].IsError()) << label;
            EXPECT_EQ(keptCancel.Looks(), sourceCancel.Looks()) << label;
            EXPECT_EQ(kept.handler->GetStatus().GetErrorCode(), source.handler->GetStatus().GetErrorCode()) << label;
            EXPECT_EQ(kept.acc->GetLL(), source.acc->GetLL()) << label;
            EXPECT_EQ(kept.acc->GetGradient(), source.acc->GetGradient()) << label;
            EXPECT_EQ(kept.acc->GetBeta(), source.acc->GetBeta()) << label;
            EXPECT_EQ(kept.acc->GetSSt(), source.acc->GetSSt()) << label;
            ExpectSameMatrix(kept.acc->GetXPrimeX(), source.acc->GetXPrimeX(), label.c_str());
            // Only the factor-table pass read the source of the kept rig.
            EXPECT_EQ(kept.source.Position(), 0) << label;
            EXPECT_EQ(kept.source.PassCount(), source.source.PassCount()) << label;
            EXPECT_EQ(kept.handler->GetNPassesOverKeptRecords(), kept.source.PassCount() - 1) << label;
            if (pass == 6)
                ExpectSameMatrix(kept.acc->GetPMatrix(), source.acc->GetPMatrix(), label.c_str());
        }
    }
}

TEST(GLMMDataHandler, KeptRowsWhereTheLimitLeavesRoom) {
    // The block of the 180 accepted records (6 values each) takes 8.6 KB; their design rows
    // (5 entries and a mark each) 11 KB more. The statistics keep the rows only when the limit
    // leaves room for all of them, and every pass gives the same bits either way.
    const std::vector<std::vector<double>> dirty = WithUnusableRows(SleepRows());
    const std::size_t accepted = SleepRows().size();
    Rig source;
    MakeSleepRigKeeping(source, dirty, 0);
    const struct {
        int kb;
        std::size_t rows;
    } cases[] = {{10, 0}, {20, accepted}, {GLMMDataHandler::kSuggestedRecordCacheKB, accepted}};
    for (const auto& c : cases) {
        Rig kept;
        MakeSleepRigKeeping(kept, dirty, c.kb);
        ASSERT_TRUE(kept.handler->HasKeptRecords()) << c.kb;
        for (Rig* r : {&source, &kept}) {
            ASSERT_TRUE(r->handler->FillZPrimeZ(false).IsOK());
            for (int pass = 0; pass < 2; ++pass) ASSERT_TRUE(r->handler->ComputeStatsForOptimizer(7).IsOK());
            ASSERT_TRUE(r->handler->ComputeBetaGamma().IsOK());
            ASSERT_TRUE(r->handler->ComputePostEstimation().IsOK());
            ASSERT_TRUE(r->handler->FillXPrimeX(true).IsOK());
        }
        EXPECT_EQ(kept.acc->GetNKeptRows(), c.rows) << c.kb;
        EXPECT_EQ(source.acc->GetNKeptRows(), 0u);
        EXPECT_EQ(kept.acc->GetSSt(), source.acc->GetSSt()) << c.kb;
        EXPECT_EQ(kept.acc->GetLL(), source.acc->GetLL()) << c.kb;
        EXPECT_EQ(kept.acc->GetGradient(), source.acc->GetGradient()) << c.kb;
        ReVero_820::AkSymMatrix hk, hs;
        kept.acc->GetHessian(hk);
        source.acc->GetHessian(hs);
        ExpectSameMatrix(hk, hs, "Hessian");
        EXPECT_EQ(kept.acc->GetBeta(), source.acc->GetBeta()) << c.kb;
        EXPECT_EQ(kept.acc->GetGamma(), source.acc->GetGamma()) << c.kb;
        ExpectSameMatrix(kept.acc->GetPMatrix(), source.acc->GetPMatrix(), "P");
        EXPECT_EQ(kept.acc->GetPearsonChiSquare(), source.acc->GetPearsonChiSquare()) << c.kb;
        ExpectSameMatrix(kept.acc->GetXPrimeX(), source.acc->GetXPrimeX(), "X'X");
        // Given back with the block.
        kept.handler->ReleaseKeptRecords();
        EXPECT_EQ(kept.acc->GetNKeptRows(), 0u);
    }
}

TEST(GLMMDataHandler, KeptRecordsGivenBackWhenTheSourceCannotShowThem) {
    // A null record is an error of the accumulator passes that only the source can show them:
    // the block is given back, and the passes answer as over the source.
    Rig r;
    r.source.NullRecordAt(5);
    MakeSleepRigKeeping(r, SleepRows(), GLMMDataHandler::kSuggestedRecordCacheKB);
    ASSERT_TRUE(r.tablesStatus.IsOK());
    EXPECT_FALSE(r.handler->HasKeptRecords());
    EXPECT_EQ(r.handler->ComputeStatsForOptimizer(1).GetErrorCode(), L::kNullRecordInEstimation);
    EXPECT_TRUE(r.handler->FillXPrimeX(true).IsOK());
    EXPECT_EQ(r.handler->GetNPassesOverKeptRecords(), 0);

    // Records of different lengths: the longer record's values past the others' are not kept.
    std::vector<std::vector<double>> rows = SleepRows();
    rows[7].push_back(2.0);
    Rig longer;
    MakeSleepRigKeeping(longer, rows, GLMMDataHandler::kSuggestedRecordCacheKB);
    ASSERT_TRUE(longer.tablesStatus.IsOK());
    EXPECT_FALSE(longer.handler->HasKeptRecords());

    // A source that answers no record on a later pass runs none, as before.
    Rig emptied;
    MakeSleepRigKeeping(emptied, SleepRows(), GLMMDataHandler::kSuggestedRecordCacheKB);
    ASSERT_TRUE(emptied.handler->HasKeptRecords());
    ASSERT_TRUE(emptied.handler->ComputeStatsForOptimizer(1).IsOK());
    emptied.source.Rows().clear();
    const std::vector<double> zero(emptied.acc->GetPMatrix().AsVectorConst().size(), 0.0);
    EXPECT_TRUE(emptied.handler->ComputePostEstimation().IsOK());
    EXPECT_EQ(emptied.acc->GetPMatrix().AsVectorConst(), zero);
    EXPECT_EQ(emptied.handler->ComputeStatsForOptimizer(1).GetErrorCode(), L::kBadRequest);

    // Released, the passes read the source again.
    Rig released;
    MakeSleepRigKeeping(released, SleepRows(), GLMMDataHandler::kSuggestedRecordCacheKB);
    released.handler->ReleaseKeptRecords();
    EXPECT_FALSE(released.handler->HasKeptRecords());
    ASSERT_TRUE(released.handler->ComputeStatsForOptimizer(1).IsOK());
    EXPECT_EQ(released.source.Position(), static_cast<long>(SleepRows().size()));
}

// 0 y, 1 x, 2 subject (3): a random intercept by subject; the target values given.
GLMMSettings CountSettings(AkConst::LinkType link) {
    const std::vector<int> vars = {1};
    GLMMSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(0));
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(link);
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 0, {}, {1})));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(2);
    EXPECT_TRUE(s.AddRandomSpec(block));
    return s;
}

std::vector<std::vector<double>> CountRows(const std::vector<double>& y) {
    std::vector<std::vector<double>> rows;
    for (std::size_t k = 0; k < y.size(); ++k)
        rows.push_back({y[k], 0.5 * static_cast<double>(k % 4), static_cast<double>(k / 4)});
    return rows;
}

std::vector<std::string> TextParameters(AkCommon_820::AkWarnings& warnings, long code) {
    std::vector<std::string> texts;
    for (const auto& p : warnings.GetParameters(AkStatus(code, false))) texts.push_back(p.ToString());
    return texts;
}

TEST(GLMMDataHandler, EveryRecordInvalidForTheLinkIs230086) {
    // The log link needs a positive mean; at the first outer iteration the mean is the target.
    Rig r;
    MakeRig(r, CountSettings(AkConst::LINK_LOG), CountRows({-1, 0, -2, -1, 0, -3, -1, -1, 0, -2, -1, -4}),
            {{2, 3}}, C::THETA_PL, {}, true);
    ASSERT_TRUE(r.tablesStatus.IsOK());
    EXPECT_EQ(r.handler->ComputeStatsForOptimizer(1).GetErrorCode(), kNoValidCasesForSpecifiedLinkFunction);
    EXPECT_EQ(r.handler->GetNInvalidForLinkRecords(), 12);
    EXPECT_EQ(TextParameters(r.warnings, kNoValidCasesForSpecifiedLinkFunction), std::vector<std::string>{"LOG"});
    // The cross-product pass refuses them the same way.
    EXPECT_EQ(r.handler->FillZPrimeZ(false).GetErrorCode(), kNoValidCasesForSpecifiedLinkFunction);
    EXPECT_EQ(r.handler->GetStatus().GetErrorCode(), kNoValidCasesForSpecifiedLinkFunction);
}

TEST(GLMMDataHandler, SomeRecordsInvalidForTheLinkAreCountedPerPass) {
    Rig r;
    MakeRig(r, CountSettings(AkConst::LINK_LOG), CountRows({1, 0, 2, 1, 3, 3, 1, 0, 4, 2, 1, 4}), {{2, 3}},
            C::THETA_PL, {}, true);
    ASSERT_TRUE(r.tablesStatus.IsOK());
    EXPECT_TRUE(r.handler->ComputeStatsForOptimizer(1).IsOK());
    EXPECT_EQ(r.handler->GetNInvalidForLinkRecords(), 2);
    // A warning of the last record handed on comes back; the count is of this pass alone.
    EXPECT_FALSE(r.handler->FillZPrimeZ(false).IsError());
    EXPECT_EQ(r.handler->GetNInvalidForLinkRecords(), 2);
    EXPECT_TRUE(r.handler->ComputeStatsForOptimizer(1).IsOK());
    EXPECT_EQ(r.handler->GetNInvalidForLinkRecords(), 2);
    EXPECT_EQ(r.handler->GetNInvalidForDistRecords(), 0);
}

TEST(GLMMDataHandler, EveryRecordInvalidForTheDistributionIs230119) {
    // The identity link takes a negative mean; the Poisson variance does not.
    Rig r;
    MakeRig(r, CountSettings(AkConst::LINK_IDENTITY), CountRows({-1, -2, -2, -1, -5, -3, -1, -1, -7, -2, -1, -4}),
            {{2, 3}}, C::THETA_PL, {}, true);
    ASSERT_TRUE(r.tablesStatus.IsOK());
    EXPECT_EQ(r.handler->ComputeStatsForOptimizer(1).GetErrorCode(), kNoValidCasesForDistribution);
    EXPECT_EQ(r.handler->GetNInvalidForDistRecords(), 12);
    EXPECT_EQ(TextParameters(r.warnings, kNoValidCasesForDistribution), std::vector<std::string>{"Poisson"});
    // Counted over all passes.
    EXPECT_EQ(r.handler->ComputeStatsForOptimizer(1).GetErrorCode(), kNoValidCasesForDistribution);
    EXPECT_EQ(r.handler->GetNInvalidForDistRecords(), 24);
}

TEST(GLMMDataHandler, LinkAndDistributionNames) {
    using H = GLMMDataHandler;
    const std::vector<std::pair<AkConst::LinkType, std::string>> links = {
        {AkConst::LINK_CLOGLOG, "CLOGLOG"},   {AkConst::LINK_IDENTITY, "IDENTITY"},
        {AkConst::LINK_LOG, "LOG"},           {AkConst::LINK_LOG_COMPLEMENT, "LOGC"},
        {AkConst::LINK_LOGIT, "LOGIT"},       {AkConst::LINK_NEGATIVE_LOGLOG, "NLOGLOG"},
        {AkConst::LINK_POWER, "POWER"},       {AkConst::LINK_PROBIT, "PROBIT"},
        {AkConst::LINK_ODDS_POWER, ""},       {AkConst::LINK_NEGATIVE_BINOMIAL, ""},
        {AkConst::LINK_CUM_LOGIT, ""},        {AkConst::LINK_CUM_PROBIT, ""},
    };
    for (const auto& [link, name] : links) EXPECT_EQ(H::LinkFuncTypeToString(link), name) << link;
    const std::vector<std::pair<AkConst::DistType, std::string>> dists = {
        {AkConst::DIST_GAMMA, "gamma"},
        {AkConst::DIST_INVERSE_GAUSSIAN, "inverse_Gaussian"},
        {AkConst::DIST_NEGATIVE_BINOMIAL, "negative_binomial"},
        {AkConst::DIST_POISSON, "Poisson"},
        {AkConst::DIST_NORMAL, ""},
        {AkConst::DIST_BINOMIAL, ""},
        {AkConst::DIST_NOMINAL_MULTINOMIAL, ""},
    };
    for (const auto& [dist, name] : dists) EXPECT_EQ(H::DistTypeToString(dist), name) << dist;
}

// ---- the factor-table pass ----

// 0 y (binomial: 2 codes; nominal: 3 codes), 1 x, 2 subject (3), for a categorical target.
GLMMSettings CategoricalSettings(AkConst::DistType dist, int reference) {
    const std::vector<int> vars = {1};
    GLMMSettings s;
    s.SetInterceptUse(true);
    s.SetDistType(dist);
    EXPECT_TRUE(s.SetDependent(0));
    if (dist == AkConst::DIST_NOMINAL_MULTINOMIAL)
        s.SetDependentSize(3);
    else
        s.SetLinkType(AkConst::LINK_LOGIT);
    EXPECT_TRUE(s.SetDependentRefCateg(reference));
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 0, {}, {1})));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(2);
    EXPECT_TRUE(s.AddRandomSpec(block));
    return s;
}

std::vector<std::vector<double>> CategoricalRows(const std::vector<double>& y) {
    std::vector<std::vector<double>> rows;
    for (std::size_t k = 0; k < y.size(); ++k)
        rows.push_back({y[k], 0.25 * static_cast<double>(k % 3), static_cast<double>(k / 3)});
    return rows;
}

TEST(GLMMDataHandler, FactorTablePassTargetChecks) {
    struct Case {
        const char* name;
        AkConst::DistType dist;
        int reference;
        std::vector<double> y;
        long code;
    };
    const std::vector<Case> cases = {
        {"binomial with both values", AkConst::DIST_BINOMIAL, 0, {0, 1, 1, 0, 1, 0, 0, 1, 1}, 0},
        {"binomial all events", AkConst::DIST_BINOMIAL, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1}, kConstTargetBinomial},
        {"binomial all reference", AkConst::DIST_BINOMIAL, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}, kConstTargetBinomial},
        // The record with a code outside the target's categories ends the pass.
        {"binomial code 2", AkConst::DIST_BINOMIAL, 0, {0, 1, 2, 0, 1, 0, 0, 1, 1}, L::kBadCategory},
        {"nominal with three values", AkConst::DIST_NOMINAL_MULTINOMIAL, 2, {0, 1, 2, 0, 1, 2, 0, 1, 2}, 0},
        {"nominal one value", AkConst::DIST_NOMINAL_MULTINOMIAL, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1},
         kTooFewTargetCategories},
        {"nominal without the reference", AkConst::DIST_NOMINAL_MULTINOMIAL, 2, {0, 1, 1, 0, 1, 0, 0, 1, 1},
         kTargetNotCategory},
        // Records refused for another reason do not count as having the reference.
        {"nominal reference only where refused", AkConst::DIST_NOMINAL_MULTINOMIAL, 2,
         {0, 1, 1, 0, 1, 0, 0, 1, 1, kMiss}, kTargetNotCategory},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<double>> rows = CategoricalRows(c.y);
        if (c.y.back() == kMiss) {
            rows.back() = {2.0, kMiss, 2.0};
        }
        Rig r;
        MakeRig(r, CategoricalSettings(c.dist, c.reference), rows, {{2, 4}}, C::THETA_PL);
        EXPECT_EQ(r.tablesStatus.GetErrorCode(), c.code) << c.name;
        EXPECT_EQ(r.handler->GetStatus().GetErrorCode(), c.code) << c.name;
    }
}

TEST(GLMMDataHandler, FactorTablePassWithoutWeightIs230024) {
    std::vector<std::vector<double>> rows = SleepRows();
    rows.resize(20);
    for (std::vector<double>& row : rows) row[5] = 0.0;
    Rig r;
    MakeSleepRig(r, rows);
    EXPECT_EQ(r.tablesStatus.GetErrorCode(), kNoValidCase);
}

TEST(GLMMDataHandler, FactorTablePassEndsOnMalformedRecords) {
    struct Case {
        const char* name;
        std::size_t at;
        std::vector<double> row;
        long code;
        long datumVar;
    };
    const std::vector<std::vector<double>> clean = SleepRows();
    std::vector<double> shortRow = clean[3];
    shortRow.pop_back();
    std::vector<double> badSubject = clean[3];
    badSubject[2] = 0.5;
    std::vector<double> unknownSubject = clean[3];
    unknownSubject[2] = 18.0;
    const std::vector<Case> cases = {
        {"short record", 3, shortRow, L::kShortRecord, 0},
        {"subject code not whole", 3, badSubject, L::kBadCategory, 2},
        {"subject code beyond the count", 3, unknownSubject, L::kBadCategory, 2},
        // A first record refused with an error: its status, not the missing weight.
        {"first record malformed", 0, badSubject, L::kBadCategory, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<double>> rows = clean;
        rows[c.at] = c.row;
        Rig r;
        MakeSleepRig(r, rows);
        EXPECT_EQ(r.tablesStatus.GetErrorCode(), c.code) << c.name;
        EXPECT_TRUE(r.tablesStatus.IsError()) << c.name;
        if (c.code == L::kBadCategory) {
            EXPECT_EQ(r.tablesStatus.GetDiscreteDatum(1), c.datumVar) << c.name;
        }
        EXPECT_EQ(r.source.Position(), static_cast<long>(c.at) + 1) << c.name;
    }
}

TEST(GLMMDataHandler, SuperSubjectThatComesBackIs230028) {
    std::vector<std::vector<double>> rows = SleepRows();
    // A record of the first subject after the second subject's.
    std::vector<double> moved = rows[4];
    rows.erase(rows.begin() + 4);
    rows.insert(rows.begin() + 25, moved);
    Rig r;
    MakeSleepRig(r, rows);
    EXPECT_EQ(r.tablesStatus.GetErrorCode(), kRecordsNotGrouped);
    EXPECT_EQ(r.source.Position(), 26);
}

// 0 y, 1 t (3 codes, repeated measure), 2 a (2 codes, random-intercept subject), 3 c (2 codes),
// with groups 4 g (2 codes): a random intercept by a; the residual over t by (a, c), unstructured,
// in groups of g when asked.
GLMMSettings NestedSettings(bool grouped) {
    const std::vector<int> vars = {1};
    GLMMSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(0));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(2);
    EXPECT_TRUE(s.AddRandomSpec(block));
    GLMMRandomSpec repeated;
    repeated.AddEffect(Effect(vars, 1, {1}));
    repeated.AddSubjectVar(2);
    repeated.AddSubjectVar(3);
    if (grouped)
        repeated.AddGroupVar(4);
    repeated.SetCovarianceType(C::COVAR_UN);
    EXPECT_TRUE(s.SetRepeated(repeated));
    return s;
}

TEST(GLMMDataHandler, RepeatedSubjectChecks) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> rows;  // {y, t, a, c} or {y, t, a, c, g}
        long code;
        bool grouped = false;
    };
    const std::vector<Case> cases = {
        {"grouped",
         {{1.0, 0, 0, 0}, {2.0, 1, 0, 0}, {1.5, 0, 0, 1}, {2.5, 2, 0, 1}, {0.5, 0, 1, 0}, {1.0, 1, 1, 0}},
         0},
        {"level twice in one subject",
         {{1.0, 0, 0, 0}, {2.0, 1, 0, 0}, {2.2, 1, 0, 0}, {1.5, 0, 0, 1}, {0.5, 0, 1, 0}, {1.0, 1, 1, 0}},
         kDuplicatedRepeatedLevels},
        {"repeated subject back inside its super-subject",
         {{1.0, 0, 0, 0}, {1.5, 0, 0, 1}, {2.0, 1, 0, 0}, {2.5, 2, 0, 1}, {0.5, 0, 1, 0}, {1.0, 1, 1, 0}},
         kRecordsNotGrouped},
        // With a repeated group, a subject is a subject in its group.
        {"repeated group back inside its subject",
         {{1.0, 0, 0, 0, 0}, {1.5, 1, 0, 0, 0}, {2.0, 0, 0, 0, 1}, {2.5, 2, 0, 0, 0}, {0.5, 0, 1, 0, 0}},
         kRecordsNotGrouped, true},
        {"repeated groups in turn",
         {{1.0, 0, 0, 0, 0}, {1.5, 1, 0, 0, 0}, {2.0, 0, 0, 0, 1}, {2.5, 0, 0, 1, 0}, {0.5, 0, 1, 0, 0}},
         0, true},
        // A refused record between the records of one subject does not split it.
        {"refused record in between",
         {{1.0, 0, 0, 0}, {kMiss, 2, 0, 1}, {2.0, 1, 0, 0}, {1.5, 0, 0, 1}, {0.5, 0, 1, 0}, {1.0, 1, 1, 0}},
         0},
    };
    for (const Case& c : cases) {
        Rig r;
        if (c.grouped)
            MakeRig(r, NestedSettings(true), c.rows, {{1, 3}, {2, 2}, {3, 2}, {4, 2}}, C::THETA_REPL);
        else
            MakeRig(r, NestedSettings(false), c.rows, {{1, 3}, {2, 2}, {3, 2}}, C::THETA_REPL);
        EXPECT_EQ(r.tablesStatus.GetErrorCode(), c.code) << c.name;
    }
}

TEST(GLMMDataHandler, InvalidEventsOrTrialsWarn) {
    // 0 events, 1 trials, 2 x, 3 subject (3): binomial events/trials, random intercept.
    const std::vector<int> vars = {2};
    GLMMSettings s;
    s.SetInterceptUse(true);
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetLinkType(AkConst::LINK_LOGIT);
    ASSERT_TRUE(s.SetEventsTrials(0, 1));
    ASSERT_GT(s.AddCovariate(2), 0);
    ASSERT_TRUE(s.AddModelEffect(Effect(vars, 0, {}, {2})));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(3);
    ASSERT_TRUE(s.AddRandomSpec(block));
    const std::vector<std::vector<double>> clean = {{1, 3, 0.1, 0}, {2, 4, 0.3, 0}, {0, 2, 0.2, 0},
                                                    {3, 5, 0.4, 1}, {1, 5, 0.1, 1}, {2, 2, 0.9, 1},
                                                    {4, 6, 0.5, 2}, {1, 3, 0.6, 2}};
    std::vector<std::vector<double>> rows = clean;
    // Five events of three trials, and 2.5 events of two trials (whole part fine, value not).
    rows.insert(rows.begin() + 2, {5, 3, 0.2, 0});
    rows.insert(rows.begin() + 6, {2.5, 2, 0.2, 1});
    Rig r;
    MakeRig(r, s, rows, {{3, 3}}, C::THETA_PL, {}, true);
    EXPECT_EQ(r.tablesStatus.GetErrorCode(), kInvalidEventsTrials);
    EXPECT_TRUE(r.tablesStatus.IsWarning());
    EXPECT_TRUE(r.handler->GetStatus().IsOK());
    const std::vector<AkStatus>& first = r.warnings.GetWarnings(true);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].GetErrorCode(), kRecordsDropped);
    EXPECT_EQ(first[1].GetErrorCode(), kInvalidEventsTrials);
    EXPECT_EQ(r.handler->GetWarnings().GetWarnings(true).size(), 2u);
    EXPECT_EQ(r.design->GetFactorTables()->GetTotalWeight(), 8.0);

    // The accumulator passes neither use nor count them: the same as without them.
    Rig without;
    MakeRig(without, s, clean, {{3, 3}}, C::THETA_PL, {}, true);
    ASSERT_TRUE(without.tablesStatus.IsOK());
    for (Rig* rig : {&r, &without}) ASSERT_TRUE(rig->handler->ComputeStatsForOptimizer(3).IsOK());
    EXPECT_EQ(r.acc->GetLL(), without.acc->GetLL());
    EXPECT_EQ(r.acc->GetBeta(), without.acc->GetBeta());
    EXPECT_EQ(r.acc->GetGradient(), without.acc->GetGradient());
    EXPECT_EQ(r.acc->GetNCases(), 8.0);
    EXPECT_EQ(r.handler->GetNInvalidForLinkRecords(), 0);
}

}  // namespace glmm_data_handler_test
