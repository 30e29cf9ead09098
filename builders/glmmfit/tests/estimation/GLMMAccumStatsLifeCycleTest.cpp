// Construction, pass preparation, record results and the allocation discipline of the
// accumulated statistics.

#include "AccumStatsFixture.h"

#include "ArmedAllocationCounter.h"
#include "DisplayCapture.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkMV.h"

#include <cmath>
#include <limits>

namespace glmm_accum_stats_life_cycle_test {


using namespace accumtest;
namespace C = GLMMConst_800;
namespace S = AkGLMM_800::GLMMStatus;
using ReVero_820::AkLsqStatus::kBadRequest;

// Variables: 0 y, 1 x, 2 subject (n levels), 3 measure t (3 levels), 4 w.
std::vector<std::vector<double>> Rows(int nSubjects) {
    // Records run subject by subject, three each with t = 0, 1, 2, so a change in column 2 marks
    // the next super-subject. For s = 1, t = 2 the record is {7 + cos(2.4), 2.2, 1, 2, 1.2}. The
    // cosine term keeps y from being an exact linear function of the other columns.
    std::vector<std::vector<double>> rows;
    for (int s = 0; s < nSubjects; ++s)
        for (int t = 0; t < 3; ++t)
            rows.push_back({5.0 + t + std::cos(s + 0.7 * t), t + 0.2 * s, double(s), double(t), 1.0 + 0.1 * t});
    return rows;
}


// The level counts given to Make, nSubjects for variable 2 and 3 for variable 3, have to agree
// with the rows a test feeds afterwards. The source exists only during this call; the passes read
// the records again from the test's own Rows(nSubjects).
void MakeModel(Model& m, const GLMMSettings& s, int nSubjects, C::ThetaEstType type = C::THETA_REPL,
               const std::vector<double>& thetas = {}) {
    aktest::VectorRecordSource source(Rows(nSubjects));
    Make(m, s, source, {{2, nSubjects}, {3, 3}}, type, thetas);
}

// The nine thetas are two lower triangles packed by rows: 0 to 2 for the 2 x 2 G and 3 to 8 for
// the 3 x 3 R. The diagonals therefore sit at 0 and 2 for G and at 3 + 0, 3 + 2 and 3 + 5 for R,
// which gives the constraint list 0, 2, 3, 5, 8.
TEST(GLMMAccumStatsLifeCycle, ConstructionState) {
    Model m;
    MakeModel(m, SyntheticSettings(true, true), 4, C::THETA_REPL, {2.0, 0.3, 0.5, 1.5, 0.6, 1.2, 0.2, 0.4, 1.8});
    const GLMMAccumStats& acc = *m.acc;
    EXPECT_TRUE(acc.GetStatus().IsOK());
    // Until a pass has produced a value the log-likelihood is the missing value, not 0, which
    // could be mistaken for a result.
    EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(acc.GetLL()));
    EXPECT_EQ(acc.GetGradient(), std::vector<double>(9, 0.0));
    // The three G entries may step the whole way to their bound, while the six R entries stop at
    // 0.95 of the distance.
    EXPECT_EQ(acc.GetBoundStepFractions(),
              (std::vector<double>{1.0, 1.0, 1.0, 0.95, 0.95, 0.95, 0.95, 0.95, 0.95}));
    // UN variances are bounded below (one constraint each), covariances are free.
    EXPECT_EQ(acc.GetConstrList(), (std::vector<int>{0, 2, 3, 5, 8}));
    EXPECT_EQ(acc.GetHessianMethod(), AkConst::HESSIAN_NEWTON_RAPHSON);
    ASSERT_NE(acc.GetHessNewton(), nullptr);
    EXPECT_EQ(acc.GetHessNewton()->GetNRows(), 9);
    // The addresses are compared: the model-based covariance is the P matrix itself, not a copy of
    // it.
    EXPECT_EQ(acc.GetFixedEffectsCovbMatrix(), &acc.GetPMatrix());
    // Starting from -1 shows that GetCounts writes the zeros and does not merely leave its
    // arguments untouched.
    int n = -1, missing = -1;
    double w = -1;
    acc.GetCounts(n, missing, w);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(w, 0.0);
}

// The robust estimator needs subjects to sum over. Without them construction still succeeds, but
// the type drops to COVB_MODEL, and the covariance accessor follows it to the P matrix.
TEST(GLMMAccumStatsLifeCycle, RobustCovarianceWithoutSuperSubjectsFallsBackWithTwoWarnings) {
    GLMMSettings s = SyntheticSettings(false, false);
    s.SetCovbType(AkConst::COVB_ROBUST);
    Model m;
    MakeModel(m, s, 3, C::THETA_PL, {1.0});
    EXPECT_EQ(m.acc->GetCovbType(), AkConst::COVB_MODEL);
    EXPECT_EQ(m.acc->GetFixedEffectsCovbMatrix(), &m.acc->GetPMatrix());
    // The warning collection holds two lists. These construction warnings go to the list for false
    // and leave the one for true empty; the post-estimation warning about G further down is looked
    // up in the list for true.
    const auto& list1 = m.b.warnings.GetWarnings(false);
    ASSERT_EQ(list1.size(), 2u);
    EXPECT_EQ(list1[0].GetErrorCode(), S::kRobustWithoutSubjects);
    EXPECT_EQ(list1[1].GetErrorCode(), S::kRobustSEWithoutSubjects);
    EXPECT_TRUE(m.b.warnings.GetWarnings(true).empty());
}

TEST(GLMMAccumStatsLifeCycle, GetLLRemovesTheScaleJacobianForREPLOnly) {
    for (C::ThetaEstType type : {C::THETA_PL, C::THETA_REPL}) {
        Model m;
        MakeModel(m, SyntheticSettings(false, false), 3, type, {1.3});
        const auto rows = Rows(3);
        ASSERT_TRUE(LLPass(*m.acc, rows));
        const double objective = m.acc->GetObjective();
        // The Jacobian is set after the pass has finished, so the correction has to happen when
        // GetLL is read. With 4.0 the REPL value lies 2 log 4, about 2.77, below the objective,
        // and the PL value is the objective unchanged.
        m.acc->SetScaleJacobian(4.0);
        EXPECT_EQ(m.acc->GetLL(), type == C::THETA_REPL ? objective - 2.0 * std::log(4.0) : objective);
    }
}

TEST(GLMMAccumStatsLifeCycle, ResetWithNewtonRaphsonCreatesTheNewtonPartAndClearsTheSums) {
    Model m;
    MakeModel(m, SyntheticSettings(false, false), 3, C::THETA_PL, {1.3});
    // A finished pass over nine records comes first, so that the zeros expected after Reset are
    // the work of Reset and not the state left by construction.
    ASSERT_TRUE(LLPass(*m.acc, Rows(3)));
    m.acc->Reset(AkConst::HESSIAN_FISHER_SCORING, false);
    EXPECT_EQ(m.acc->GetHessianMethod(), AkConst::HESSIAN_FISHER_SCORING);
    ASSERT_NE(m.acc->GetHessNewton(), nullptr);  // kept
    EXPECT_EQ(m.acc->GetNCases(), 0.0);
    EXPECT_EQ(m.acc->GetLogDetV(), 0.0);
}

// ---- pass preparation ----

TEST(GLMMAccumStatsLifeCycle, PreparationSetsThePassFlagsOfItsKind) {
    struct Case {
        GLMMAccumStats::UpdateRowTypes kind;
        bool ll, deriv, hessian, gradient, postEst;
    };
    // The beta and gamma kind raises none of these five flags, so a pass of that kind cannot be
    // recognised by any of them alone.
    const Case cases[] = {
        {GLMMAccumStats::UPDATE_LOGLIKELIHOOD, true, false, false, false, false},
        {GLMMAccumStats::UPDATE_LOGLIKELIHOOD_KEEP, true, false, false, false, false},
        {GLMMAccumStats::UPDATE_GRADIENT_HESSIAN, false, true, true, true, false},
        {GLMMAccumStats::UPDATE_GRADIENT, false, true, false, true, false},
        {GLMMAccumStats::UPDATE_HESSIAN, false, true, true, false, false},
        {GLMMAccumStats::UPDATE_BETA_GAMMA, false, false, false, false, false},
        {GLMMAccumStats::UPDATE_POST_ESTIMATION, false, false, false, false, true},
    };
    // One model goes through all the kinds in turn, so a flag left over from the kind before would
    // show: UPDATE_GRADIENT comes right after UPDATE_GRADIENT_HESSIAN and has to clear the Hessian
    // flag, and UPDATE_HESSIAN then has to clear the gradient flag.
    Model m;
    MakeModel(m, SyntheticSettings(true, true), 4, C::THETA_REPL, {2.0, 0.3, 0.5, 1.5, 0.6, 1.2, 0.2, 0.4, 1.8});
    for (const Case& c : cases) {
        ASSERT_TRUE(m.acc->UpdatePreparation(c.kind)) << c.kind;
        EXPECT_EQ(m.acc->IsLLPass(), c.ll) << c.kind;
        EXPECT_EQ(m.acc->IsDerivPass(), c.deriv) << c.kind;
        EXPECT_EQ(m.acc->IsWantHessian(), c.hessian) << c.kind;
        EXPECT_EQ(m.acc->IsWantGradient(), c.gradient) << c.kind;
        EXPECT_EQ(m.acc->IsPostEstPass(), c.postEst) << c.kind;
        EXPECT_EQ(m.acc->GetNCases(), 0.0);
    }
}

TEST(GLMMAccumStatsLifeCycle, AnUnknownKindIsError303AndChangesNothing) {
    Model m;
    MakeModel(m, SyntheticSettings(true, false), 4, C::THETA_REPL, {2.0, 0.3, 0.5, 1.5});
    const auto rows = Rows(4);
    ASSERT_TRUE(m.acc->UpdatePreparation(GLMMAccumStats::UPDATE_LOGLIKELIHOOD));
    // One accepted record gives the pass a state that can be lost. The unknown kind has to be
    // refused before anything is reset, so the log-likelihood flag stays on and the case count
    // stays 1.
    ASSERT_EQ(m.acc->UpdateRecord(rows[0].data(), 0), GLMMAccumStats::kRowUsed);
    EXPECT_FALSE(m.acc->UpdatePreparation(static_cast<GLMMAccumStats::UpdateRowTypes>(7)));
    EXPECT_EQ(m.acc->GetStatus().GetErrorCode(), kBadRequest);
    EXPECT_TRUE(m.acc->GetStatus().IsError());
    EXPECT_TRUE(m.acc->IsLLPass());
    EXPECT_EQ(m.acc->GetNCases(), 1.0);
}

TEST(GLMMAccumStatsLifeCycle, WithoutRandomEffectsTheKindsWithAGStepOnlyResetSizesAndSums) {
    Model m;
    MakeModel(m, SyntheticSettings(false, false), 3, C::THETA_PL, {1.0});
    for (auto kind : {GLMMAccumStats::UPDATE_LOGLIKELIHOOD, GLMMAccumStats::UPDATE_LOGLIKELIHOOD_KEEP,
                      GLMMAccumStats::UPDATE_BETA_GAMMA}) {
        // There is no G to factor here, and that must count as success: the preparation returns
        // true and leaves no error behind.
        EXPECT_TRUE(m.acc->UpdatePreparation(kind)) << kind;
        EXPECT_TRUE(m.acc->GetStatus().IsOK()) << kind;
    }
}

TEST(GLMMAccumStatsLifeCycle, PostEstimationPreparationWarnsOfAGThatIsNotPositiveDefinite) {
    Model m;
    // A negative variance in G: the factorization zeroes that pivot, the manager's check warns.
    MakeModel(m, SyntheticSettings(true, false), 4, C::THETA_REPL, {-2.0, 0.3, 0.5, 1.5});
    // G is [[-2, 0.3], [0.3, 0.5]] with determinant -1.09. The log-likelihood preparation accepts
    // it silently, so an optimizer can pass through such thetas; only the post-estimation
    // preparation reports it.
    EXPECT_TRUE(m.acc->UpdatePreparation(GLMMAccumStats::UPDATE_LOGLIKELIHOOD));
    EXPECT_TRUE(m.acc->GetStatus().IsOK());
    // The return value is true even with the warning, so a caller learns of the indefinite G only
    // from the status or the warning list.
    EXPECT_TRUE(m.acc->UpdatePreparation(GLMMAccumStats::UPDATE_POST_ESTIMATION));
    EXPECT_TRUE(m.acc->GetStatus().IsWarning());
    EXPECT_EQ(m.acc->GetStatus().GetErrorCode(), S::kGNotPositiveDefinite);
    bool warned = false;
    for (const auto& w : m.b.warnings.GetWarnings(true)) warned = warned || w.GetErrorCode() == S::kGNotPositiveDefinite;
    EXPECT_TRUE(warned);
    // A held error is not replaced by the warning.
    EXPECT_FALSE(m.acc->UpdatePreparation(static_cast<GLMMAccumStats::UpdateRowTypes>(9)));
    // The return value speaks for this preparation alone, while the status keeps the earlier
    // error. The two have to be read separately: true here does not mean that the status is OK.
    EXPECT_TRUE(m.acc->UpdatePreparation(GLMMAccumStats::UPDATE_POST_ESTIMATION));
    EXPECT_EQ(m.acc->GetStatus().GetErrorCode(), kBadRequest);
}

// ---- records ----

TEST(GLMMAccumStatsLifeCycle, SuperSubjectValuesThatAreNotFiniteOrDoNotFitAnIntAre303) {
    // 3e9 and -3e9 are finite but outside a 32-bit int, whose largest value is 2147483647.
    // Converting such a double, a NaN or an infinity to int is undefined in C++, so the range has
    // to be tested before the conversion.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 3e9, -3e9, AkCommon_820::AkMV::Missing()};
    // The bad value arrives either as the very first record, with no super-subject open, or after
    // one record, where it would otherwise look like a change of subject and close the open one.
    for (bool first : {true, false}) {
        for (double value : bad) {
            Model m;
            MakeModel(m, SyntheticSettings(true, false), 4, C::THETA_REPL, {2.0, 0.3, 0.5, 1.5});
            const auto rows = Rows(4);
            ASSERT_TRUE(m.acc->UpdatePreparation(GLMMAccumStats::UPDATE_LOGLIKELIHOOD));
            if (!first) {
                ASSERT_EQ(m.acc->UpdateRecord(rows[0].data(), 0), GLMMAccumStats::kRowUsed);
            }
            // A copy is altered, so rows[1] itself stays intact and is still fed to the pass
            // below.
            std::vector<double> record = rows[1];
            record[2] = value;
            EXPECT_EQ(m.acc->UpdateRecord(record.data(), 0), GLMMAccumStats::kRowFailed) << value;
            EXPECT_EQ(m.acc->GetStatus().GetErrorCode(), kBadRequest) << value;
            EXPECT_EQ(m.acc->GetNCases(), first ? 0.0 : 1.0) << value;
            // The query answers false for such a value too, so it cannot be used to tell a bad
            // subject from a continuing one.
            EXPECT_FALSE(m.acc->IsNewSuperSubject(record.data())) << value;
            // The record changed nothing: the rest of the pass goes on as without it.
            if (first) {
                ASSERT_EQ(m.acc->UpdateRecord(rows[0].data(), 0), GLMMAccumStats::kRowUsed);
            }
            // Both branches have used rows[0] by now, so the rest starts at 1 and each original
            // record enters exactly once.
            for (std::size_t r = 1; r < rows.size(); ++r)
                ASSERT_EQ(m.acc->UpdateRecord(rows[r].data(), 0), GLMMAccumStats::kRowUsed) << r;
            ASSERT_TRUE(m.acc->FinishLLComputations());
            // The comparison model sees the same records in the same order without the bad one.
            // The likelihoods are compared for exact equality, so even a rounding-size trace of
            // the rejected record would fail.
            Model clean;
            MakeModel(clean, SyntheticSettings(true, false), 4, C::THETA_REPL, {2.0, 0.3, 0.5, 1.5});
            ASSERT_TRUE(LLPass(*clean.acc, rows));
            EXPECT_EQ(m.acc->GetLL(), clean.acc->GetLL()) << value;
        }
    }
}

// The subject value 9 is finite and fits an int, so it gets past the check that answers
// kBadRequest. It fails only when the record is expanded, because the model knows the levels 0 to
// 2, and the error code differs accordingly.
TEST(GLMMAccumStatsLifeCycle, ARecordThatCannotBeExpandedFailsWith230072) {
    Model m;
    MakeModel(m, SyntheticSettings(true, false), 3, C::THETA_PL, {2.0, 0.3, 0.5, 1.0});
    auto rows = Rows(3);
    ASSERT_TRUE(m.acc->UpdatePreparation(GLMMAccumStats::UPDATE_LOGLIKELIHOOD));
    rows[0][2] = 9.0;  // a subject the factor tables never saw
    EXPECT_EQ(m.acc->UpdateRecord(rows[0].data(), 0), GLMMAccumStats::kRowFailed);
    EXPECT_EQ(m.acc->GetStatus().GetErrorCode(), S::kNumericalFailure);
}

// ---- allocations ----

// After the first super-subject a pass allocates nothing: one sparse update per record and one
// sweep per super-subject in matrices sized once.
void ExpectNoAllocationAfterTheFirstSuperSubject(Model& m, const std::vector<std::vector<double>>& rows,
                                                 const std::string& label) {
    // The second pass shows that preparing again does not bring back allocations in the records
    // that follow the first super-subject.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(m.acc->UpdatePreparation(GLMMAccumStats::UPDATE_LOGLIKELIHOOD)) << label;
        // The first super-subject and the first record of the second, which closes it.
        std::size_t r = 0;
        // The bound 4 depends on Rows giving three records per subject: records 0 to 2 fill the
        // first super-subject and record 3 opens the second.
        for (; r < 4; ++r) ASSERT_EQ(m.acc->UpdateRecord(rows[r].data(), 0), GLMMAccumStats::kRowUsed) << label;
        long count = 0;
        // Results are gathered in a flag and asserted after the block, since an assertion or its
        // message inside the counted scope could allocate and spoil the count.
        bool used = true;
        {
            AllocationCounting::ArmedCounter counter;
            // UpdateRecord stands to the left of &&, so it runs for each record even after a
            // failure; with used first, the loop would skip the remaining calls and count too
            // little.
            for (; r < rows.size(); ++r) used = m.acc->UpdateRecord(rows[r].data(), 0) == GLMMAccumStats::kRowUsed && used;
            count = counter.Count();
        }
        EXPECT_TRUE(used) << label;
        EXPECT_EQ(count, 0) << label << " pass " << pass;
        // Finishing lies outside the counted scope, so whatever the close of the last
        // super-subject allocates is not part of the claim.
        ASSERT_TRUE(m.acc->FinishLLComputations()) << label;
    }
}

TEST(GLMMAccumStatsLifeCycle, NoAllocationPerRecordAfterTheFirstSuperSubject) {
    // Twelve subjects give 36 records, of which 32 are counted. They include ten closings of a
    // super-subject, so the sweep is covered as well as the update per record.
    const auto rows = Rows(12);
    {
        Model m;
        MakeModel(m, SyntheticSettings(true, false), 12, C::THETA_REPL, {2.0, 0.3, 0.5, 1.5});
        ExpectNoAllocationAfterTheFirstSuperSubject(m, rows, "diagonal R");
    }
    {
        Model m;
        MakeModel(m, SyntheticSettings(true, true), 12, C::THETA_REPL, {2.0, 0.3, 0.5, 1.5, 0.6, 1.2, 0.2, 0.4, 1.8});
        ExpectNoAllocationAfterTheFirstSuperSubject(m, rows, "unstructured R");
    }
}



TEST(GLMMAccumStatsLifeCycle, ANewSuperSubjectWithoutRepeatedGroupAnswersMinusOne) {
    // Variables: 0 y, 1 subject, 2 time (repeated measure), 3 repeated group; UN residual.
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(0));
    ASSERT_GT(s.AddFactor(2, 3), 0);
    GLMMRandomSpec repeated;
    const std::vector<int> vars = {2};
    repeated.AddEffect(Effect(vars, 1, {2}));
    repeated.AddSubjectVar(1);
    repeated.AddGroupVar(3);
    repeated.SetCovarianceType(C::COVAR_UN);
    ASSERT_TRUE(s.SetRepeated(repeated));
    // Subject 0 has times 0 and 1 in group 0, subject 1 has times 0 and 2 in group 1. Together
    // they show all three times and both groups to the factor tables.
    const std::vector<std::vector<double>> rows = {{1, 0, 0, 0}, {2, 0, 1, 0}, {3, 1, 0, 1}, {4, 1, 2, 1}};
    aktest::VectorRecordSource source(rows);
    Model m;
    // The twelve thetas are six packed UN entries of order 3 for each of the two groups.
    Make(m, s, source, {{1, 2}, {2, 3}, {3, 2}}, C::THETA_PL, {2, 0.5, 2, 0.1, 0.2, 2, 3, 0.5, 3, 0.1, 0.2, 3});
    ASSERT_TRUE(m.acc->UpdatePreparation(GLMMAccumStats::UPDATE_LOGLIKELIHOOD));
    ASSERT_EQ(m.acc->UpdateRecord(rows[0].data(), 0), GLMMAccumStats::kRowUsed);
    ASSERT_EQ(m.acc->UpdateRecord(rows[1].data(), 0), GLMMAccumStats::kRowUsed);
    // The subject changes from 0 to 1, so this record would open a super-subject, but group 5 is
    // not among the known ones. The result is a code of its own, distinct from kRowFailed,
    // although the status is the usual kBadRequest.
    const std::vector<double> unknownGroup = {3, 1, 0, 5};
    EXPECT_EQ(m.acc->UpdateRecord(unknownGroup.data(), 0), GLMMAccumStats::kRowNoRepeatedGroup);
    EXPECT_EQ(m.acc->GetStatus().GetErrorCode(), kBadRequest);
}

TEST(GLMMAccumStatsLifeCycle, NoCovarianceParameterIsError230023) {
    Model m;
    aktest::VectorRecordSource source(Rows(3));
    // The last argument fixes the residual scale. With neither random effects nor a repeated block
    // that removes the only remaining parameter, so the theta count is 0.
    Make(m, SyntheticSettings(false, false), source, {{2, 3}, {3, 3}}, C::THETA_PL, {}, true);
    ASSERT_EQ(m.manager->GetNTheta(), 0);
    // The object is still created and carries the failure in its status, so a caller has to check
    // the status after construction as well as the pointer.
    EXPECT_EQ(m.acc->GetStatus().GetErrorCode(), S::kInsufficientMemory);
}

TEST(GLMMAccumStatsLifeCycle, TheOptimizersSlotsDriveTheSamePass) {
    const auto rows = Rows(4);
    const std::vector<double> thetas = {2.0, 0.3, 0.5, 1.5};
    Model direct, slots;
    MakeModel(direct, SyntheticSettings(true, false), 4, C::THETA_REPL, thetas);
    MakeModel(slots, SyntheticSettings(true, false), 4, C::THETA_REPL, thetas);
    ASSERT_TRUE(LLPass(*direct.acc, rows));
    // Only the rows, the finish and the results go through the base interface; the preparation is
    // still called on the concrete class and has to come first.
    ReVero_820::IAkOptAccumStats& base = *slots.acc;
    ASSERT_TRUE(slots.acc->UpdatePreparation(GLMMAccumStats::UPDATE_LOGLIKELIHOOD));
    for (const auto& row : rows) base.UpdateForRow(row.data(), GLMMAccumStats::UPDATE_LOGLIKELIHOOD);
    base.FinishComputations();
    // The loop looks at no result per row, so this status check is where a failed record or finish
    // would show.
    EXPECT_TRUE(base.GetStatus().IsOK());
    EXPECT_EQ(base.GetLL(), direct.acc->GetLL());
}

TEST(GLMMAccumStatsLifeCycle, DisplayWritesTheLabelledDump) {
    Model m;
    MakeModel(m, SyntheticSettings(false, false), 3, C::THETA_PL, {1.3});
    ASSERT_TRUE(LLPass(*m.acc, Rows(3)));
    const std::string full = displaytest::Captured([&] { m.acc->Display(false); });
    // The labels are searched for one by one, so the test fixes their wording but not their order
    // or the numbers printed beside them.
    for (const char* label : {"GLMMAccumStats display start", "Accumulated objective function",
                              "Number of estimated parameters in the model", "Number of valid rows processed",
                              "Accumulated weight", "Beta", "Redundancy indicators for Beta:", "Theta",
                              "Gradient vector", "GLMMAccumStats display end"})
        EXPECT_NE(full.find(label), std::string::npos) << label;
    // The brief form keeps the objective and leaves out the gradient.
    const std::string brief = displaytest::Captured([&] { m.acc->Display(true); });
    EXPECT_NE(brief.find("Accumulated objective function"), std::string::npos);
    EXPECT_EQ(brief.find("Gradient vector"), std::string::npos);
}


}  // namespace glmm_accum_stats_life_cycle_test
