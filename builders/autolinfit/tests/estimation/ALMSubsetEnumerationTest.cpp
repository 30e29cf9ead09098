// The enumeration that sweeps only the leading rows its steps read, against the step routine
// on the whole matrix: step by step the same decisions (models reached, deferrals, joins) and
// flags with R(p, p) equal up to rounding, the matrix up to date once settled, kept models with
// the coefficients of the whole-matrix search, and the whole-matrix steps under ASE.

#include "SubsetSearchFixture.h"

#include "autolinfit/estimation/ALMBuilderUtils.h"
#include "autolinfit/estimation/ALMSubsetEnumeration.h"
#include "autolinfit/estimation/ALMSweepSeqGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace AkALM_820 {
namespace alm_subset_enumeration_test {

using almtest::SubsetFixture;

// The two paths reach each model through different sweeps of the same matrix (order 12), and
// each agrees with lm to almtest::kRelTol: so do they with each other (after the sweeps around
// the aliased covariate the whole-matrix path carries errors of about 1e-11).
constexpr double kPathTol = almtest::kRelTol;

void ExpectSameFlags(const ALMSubsetSearchState& want, const ALMSubsetSearchState& got, const std::string& what) {
    EXPECT_EQ(got.effects, want.effects) << what;
    EXPECT_EQ(got.swept, want.swept) << what;
    EXPECT_EQ(got.exclusion, want.exclusion) << what;
    EXPECT_EQ(got.pending, want.pending) << what;
    EXPECT_EQ(got.deferred, want.deferred) << what;
}

// got's matrix against R swept afresh on got's swept rows, out of the base matrix of start.
void ExpectSettled(const SubsetFixture& f, const ALMSubsetSearchState& got, const std::string& what) {
    ALMSubsetSearchState want = f.StartState();
    std::vector<int> rows;
    for (int k = 0; k < got.swept.Size(); ++k)
        if (got.swept.IsIn(k)) rows.push_back(k);
    ASSERT_TRUE(want.matrix.SweepOnSelected(rows, f.Utils().GetTolerance(), want.swept, false, nullptr)) << what;
    ASSERT_EQ(want.swept, got.swept) << what;
    const int n = want.matrix.GetNRows();
    ASSERT_EQ(got.matrix.GetNRows(), n) << what;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            EXPECT_NEAR(got.matrix.GetElem(i, j), want.matrix.GetElem(i, j),
                        kPathTol * std::max(1.0, std::fabs(want.matrix.GetElem(i, j))))
                << what << " (" << i << ", " << j << ")";
}

// Runs the enumeration of `positions` from `start` beside the step routine on a copy, step by
// step, each model's R-square against lm's (tools/refgen/autolinfit_best_subsets.R); answers
// the number of models reached.
int RunBeside(const SubsetFixture& f, const ALMSubsetSearchState& start, const std::vector<int>& positions,
              const std::string& what) {
    static const std::map<int, almtest::SubsetRow> lm = almtest::ReadSubsets();
    ALMSubsetSearchState whole = start;
    ALMSubsetSearchState leading = start;
    int models = 0;
    {
        ALMSubsetEnumeration enumeration(f.Utils(), positions, ALMConst_820::kAICC, leading, f.P());
        EXPECT_TRUE(enumeration.SweepsLeadingRows()) << what;
        const std::uint64_t steps = ALMSweepSeqGenerator::StepCount(static_cast<int>(positions.size()));
        for (std::uint64_t t = 0; t < steps; ++t) {
            const int effect = positions[static_cast<std::size_t>(ALMSweepSeqGenerator::TogglePosition(t))];
            const bool reached = f.Utils().StepSubsetSearch(effect, whole);
            const std::string at = what + ", step " + std::to_string(t);
            EXPECT_EQ(enumeration.Step(t), reached) << at;
            ExpectSameFlags(whole, leading, at);
            EXPECT_EQ(leading.sweptCount, whole.swept.InSet()) << at;
            EXPECT_NEAR(leading.matrix.GetElem(f.P(), f.P()), whole.matrix.GetElem(f.P(), f.P()), kPathTol) << at;
            if (reached)
                almtest::ExpectRelNear(lm.at(almtest::Mask(leading.effects)).r2,
                                       1.0 - leading.matrix.GetElem(f.P(), f.P()), at);
            models += reached ? 1 : 0;
            if (t == steps / 2) {
                // Settled in the middle, the matrix is up to date and the steps go on.
                enumeration.Settle();
                ExpectSettled(f, leading, at);
            }
        }
    }
    // The destructor settles and drops the count.
    ExpectSettled(f, leading, what + ", end");
    EXPECT_EQ(leading.sweptCount, -1) << what;
    return models;
}

TEST(ALMSubsetEnumeration, StepsDecideAsTheStepRoutineOnTheWholeMatrix) {
    const std::vector<std::vector<double>> records = almtest::MtcarsAllRecords();
    // Every subset of the ten covariates from the empty model.
    const SubsetFixture plain(records, almtest::kAllMpg, almtest::MtcarsCovariates(false), ALMConst_820::kAICC);
    EXPECT_EQ(RunBeside(plain, plain.StartState(), plain.AllEffects(), "ten covariates"), 1023);

    // dispwt = disp + wt: deferred when its turn comes with both in the model, joining when
    // one of them leaves.
    const SubsetFixture aliased(records, almtest::kAllMpg, almtest::MtcarsCovariates(true), ALMConst_820::kAICC);
    RunBeside(aliased, aliased.StartState(), aliased.AllEffects(), "aliased");

    // Effects outside the list in the model (hp, swept before) and pending (dispwt, deferred
    // before: disp and wt are in), as a hybrid search or a task starts: positions in another
    // order than the effects.
    ALMSubsetSearchState start = aliased.StartState();
    for (int e : {1, 4, 10, 2})
        aliased.Utils().StepSubsetSearch(e, start);
    ASSERT_EQ(start.pending, std::vector<int>{10});
    ASSERT_TRUE(start.effects.IsIn(2));
    RunBeside(aliased, start, {4, 0, 1, 9, 3, 8, 5}, "hybrid start");
}

TEST(ALMSubsetEnumeration, KeptModelsCarryTheCoefficientsOfTheWholeMatrixSearch) {
    const SubsetFixture f(almtest::MtcarsAllRecords(), almtest::kAllMpg, almtest::MtcarsCovariates(false),
                          ALMConst_820::kAICC);
    ALMModelManager whole(ALMConst_820::kAICC, true, 5);
    ALMModelManager leading(ALMConst_820::kAICC, true, 5);
    ALMSubsetSearchState wholeState = f.StartState();
    ALMSubsetSearchState leadingState = f.StartState();
    std::vector<double> coefficients;
    ALMModelInfo record;
    const std::vector<int> positions = f.AllEffects();
    {
        ALMSubsetEnumeration enumeration(f.Utils(), positions, ALMConst_820::kAICC, leadingState, f.P());
        const std::uint64_t steps = ALMSweepSeqGenerator::StepCount(f.NEffects());
        for (std::uint64_t t = 0; t < steps; ++t) {
            if (f.Utils().StepSubsetSearch(positions[static_cast<std::size_t>(ALMSweepSeqGenerator::TogglePosition(t))],
                                           wholeState))
                f.Utils().RecordSubset(ALMConst_820::kAICC, f.P(), wholeState, 0, coefficients, record, whole);
            if (enumeration.Step(t))
                f.Utils().RecordSubset(ALMConst_820::kAICC, f.P(), leadingState, 0, coefficients, record, leading,
                                       &enumeration);
        }
    }
    whole.Sort();
    leading.Sort();
    ASSERT_EQ(leading.GetNModels(), 5);
    for (int k = 0; k < 5; ++k) {
        const ALMModelInfo& want = *whole.GetModelInfo(k);
        const ALMModelInfo& got = *leading.GetModelInfo(k);
        EXPECT_EQ(got.GetEffects(), want.GetEffects()) << "rank " << k;
        EXPECT_NEAR(got.GetCriterionValue(), want.GetCriterionValue(), kPathTol * std::fabs(want.GetCriterionValue()));
        ASSERT_EQ(got.GetCoefficients().size(), want.GetCoefficients().size()) << "rank " << k;
        for (std::size_t c = 0; c < want.GetCoefficients().size(); ++c)
            EXPECT_NEAR(got.GetCoefficients()[c], want.GetCoefficients()[c],
                        kPathTol * std::max(1.0, std::fabs(want.GetCoefficients()[c])))
                << "rank " << k << ", coefficient " << c;
    }
}

TEST(ALMSubsetEnumeration, SettlingCarriesOutTheUpdateAStepLeftPending) {
    // One covariate: the block of position 0 is the whole matrix (wt, mpg), so no step
    // refreshes it from a kept copy and the settle must make the update the step only
    // prepared. Two rows are swept by the same operations in either order: bits equal.
    const SubsetFixture f(almtest::MtcarsAllRecords(), almtest::kAllMpg, {almtest::MainEffect{almtest::kAllWt, 0}},
                          ALMConst_820::kAICC);
    ALMSubsetSearchState want = f.StartState();
    ALMSubsetSearchState state = f.StartState();
    ALMSubsetEnumeration enumeration(f.Utils(), {0}, ALMConst_820::kAICC, state, f.P());
    ASSERT_TRUE(enumeration.SweepsLeadingRows());
    ASSERT_TRUE(f.Utils().StepSubsetSearch(0, want));
    ASSERT_TRUE(enumeration.Step(0));
    EXPECT_EQ(state.matrix.GetElem(f.P(), f.P()), want.matrix.GetElem(f.P(), f.P()));
    EXPECT_NE(state.matrix.AsVectorConst(), want.matrix.AsVectorConst()); // the rest behind until settled
    enumeration.Settle();
    EXPECT_EQ(state.matrix.AsVectorConst(), want.matrix.AsVectorConst());
    ExpectSameFlags(want, state, "settled");
}

TEST(ALMSubsetEnumeration, AverageSquaredErrorStepsSweepTheWholeMatrix) {
    // ASE reads the coefficients of every model: every row at every step, as the step routine.
    const SubsetFixture f(almtest::MtcarsAllRecords(), almtest::kAllMpg, almtest::MtcarsCovariates(false),
                          ALMConst_820::kASE);
    ALMSubsetSearchState whole = f.StartState();
    ALMSubsetSearchState state = f.StartState();
    ALMSubsetEnumeration enumeration(f.Utils(), f.AllEffects(), ALMConst_820::kASE, state, f.P());
    EXPECT_FALSE(enumeration.SweepsLeadingRows());
    for (std::uint64_t t = 0; t < 40; ++t) {
        EXPECT_EQ(enumeration.Step(t), f.Utils().StepSubsetSearch(ALMSweepSeqGenerator::TogglePosition(t), whole));
        EXPECT_EQ(state.matrix.AsVectorConst(), whole.matrix.AsVectorConst()) << t;
    }
    EXPECT_EQ(state.sweptCount, -1);
}

}  // namespace alm_subset_enumeration_test
} // namespace AkALM_820
