// The output statistics of a built model over the mtcars inputs of a selected model
// (mpg ~ cyl + gear + disp + hp + wt, some effects entered): the defaults before the inference,
// what SetInference copies and where, the candidate statistics' ownership, the design rows and
// the final warning list.
#include "autolinfit/output/ALMOutputStats.h"

#include "DisplayCapture.h"
#include "OutputStatsInputs.h"
#include "SelectedModelFixture.h"
#include "autolinfit/estimation/ALMCollectStats.h"
#include "autolinfit/estimation/ALMInference.h"
#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkFactorTables.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace AkALM_820 {
namespace alm_output_stats_test {

using AkCommon_820::AkMV;
using almtest::SelectedModelInputs;
using ReVero_820::AkBitSet;
using ReVero_820::AkRegrParameterStats;

using namespace almtest::selectedmodel;

// A record counts as default when both indices are -1, it is flagged redundant and all six
// statistics are missing. One differing field is enough to make it non-default, which is how the
// copy test below recognises the positions that were written.
bool IsDefault(const AkRegrParameterStats& s) {
    return s.paramIndex == -1 && s.modelEffectIndex == -1 && s.redundant && AkMV::IsMissing(s.estimate) &&
           AkMV::IsMissing(s.stdError) && AkMV::IsMissing(s.tStat) && AkMV::IsMissing(s.sig) &&
           AkMV::IsMissing(s.confLower) && AkMV::IsMissing(s.confUpper);
}

// Holds one built model per Build call. Build runs the inference to its end but does not pass it
// to `out`, so a test can look at the output statistics before SetInference or call it itself.
class OutputStatsTest : public ::testing::Test {
protected:
    // The build of a model with the given effects entered, up to the inference's results: the
    // selected model is candidate 1 of three.
    void Build(bool intercept, const std::vector<int>& entered) {
        in = MtcarsInputs(intercept, entered, vars);
        // A fatal failure in a helper returns from that helper alone, so it has to be checked
        // again here. The tests repeat the check after Build for the same reason.
        ASSERT_FALSE(HasFatalFailure());
        out = std::make_unique<ALMOutputStats>(in->settings, in->design.get(), &in->meansXProd, validator);
        // Index -1 appends, so these three calls fill positions 0, 1 and 2, and the real model's
        // statistics land at kSelected.
        out->AddOneCollectStats(PlaceholderStats(AkBitSet(kNEffects)), -1);
        out->AddOneCollectStats(ModelStats(*in), -1);
        out->AddOneCollectStats(PlaceholderStats(AkBitSet(kNEffects)), -1);
        // The inference gets kSelected as its model index. SetInference later uses that index to
        // find the candidate to copy, so it must match the position filled above.
        inference = std::make_unique<ALMInference>(in->settings, in->design.get(), &in->meansXProd, &in->swept,
                                                   in->model, kSelected, in->cancel, in->totalWeight);
        inference->SetSSE(in->anova.residualSS);
        inference->CollectStatsForTheSelectedModel();
        inference->ComputeEmmeans(vars);
    }

    // Position of the ModelStats candidate in the order in which Build appends the three.
    static constexpr int kSelected = 1;
    AkXML_820::AkVarList vars = almtest::WeightedMtcarsVarList();
    ReVero_820::AkRegRecordValidator validator;
    // Declared before `out` and `inference`, which are given pointers into it. Members are
    // destroyed in reverse order, so both are gone before the inputs are.
    std::unique_ptr<SelectedModelInputs> in;
    std::unique_ptr<ALMOutputStats> out;
    std::unique_ptr<ALMInference> inference;
};

// Reads the results through the host interface where it offers them, and through the concrete
// class for the rest.
TEST_F(OutputStatsTest, BeforeTheInferenceEveryResultIsADefault) {
    Build(true, {kCylEffect, kDispEffect});
    ASSERT_FALSE(HasFatalFailure());
    const ReVero_820::IAkRegOutputStats& host = *out;

    EXPECT_EQ(host.GetModelType(), 0);
    // Addresses are compared here, not contents: the host sees the design's own factor tables and,
    // on the next line, the means of the inputs' cross-product matrix.
    EXPECT_EQ(&host.GetFactorCounts(), in->design->GetFactorTables());
    EXPECT_EQ(&host.GetMeanValues(), &in->meansXProd.GetMeans());
    EXPECT_EQ(host.GetParameters().size(), in->design->GetFixedParameters().size());
    EXPECT_EQ(host.GetTotalFreqWeight(), 32.0);
    EXPECT_EQ(host.GetTotalRegrWeight(), in->design->GetFactorTables()->GetTotalRegrWeight());
    EXPECT_EQ(host.GetNDegFreedom(), 0.0);
    for (AkConst::AkModelFitStat stat : {AkConst::FIT_ROOT_MEAN_SQUARE_ERROR, AkConst::FIT_MULTIPLE_R_SQUARE,
                                         AkConst::FIT_COX_SNELL, AkConst::FIT_NAGELKERKE, AkConst::FIT_MCFADDEN})
        EXPECT_TRUE(AkMV::IsMissing(host.GetModelFitStat(stat))) << stat;
    EXPECT_EQ(&host.GetRecordValidator(), &validator);

    EXPECT_EQ(host.GetCovarianceMatrix(), nullptr);
    EXPECT_TRUE(host.GetParamEstimates().empty());
    EXPECT_EQ(host.GetRedundancyIndicators().Size(), 0);
    // One record per design parameter, whether its effect was entered or not: the intercept, three
    // for cyl, three for gear, then disp, hp and wt, which makes ten although only cyl and disp
    // were entered.
    ASSERT_EQ(host.GetParamStats().size(), 10u);
    for (const AkRegrParameterStats& s : host.GetParamStats())
        EXPECT_TRUE(IsDefault(s));
    EXPECT_TRUE(out->GetTypeIIIStats().empty());
    // Build has added three candidates by now, but none is the selected one until SetInference
    // names it.
    EXPECT_EQ(out->GetSelectedModelCollectStats(), nullptr);
    EXPECT_TRUE(out->GetFactorEmmeans().empty());
    EXPECT_TRUE(AkMV::IsMissing(out->GetRecomputedModelInfoCriteria().aicc));
}

// cyl, disp and wt entered: the inference's records land at their design positions; gear's and
// hp's parameters (not selected) and cyl's redundant last level keep the default record.
TEST_F(OutputStatsTest, SetInferenceCopiesTheSelectedModelsResults) {
    Build(true, {kCylEffect, kDispEffect, kWtEffect});
    ASSERT_FALSE(HasFatalFailure());
    // Results of a failed inference would say nothing about the copying, so the test stops here in
    // that case.
    ASSERT_TRUE(inference->GetStatus().IsOK());
    out->SetInference(inference.get());

    // Design parameters: intercept, cyl 4, 6, 8, gear 3, 4, 5, disp, hp, wt.
    const std::vector<bool> copied = {true, true, true, false, false, false, false, true, false, true};
    const std::vector<AkRegrParameterStats>& ps = out->GetParamStats();
    ASSERT_EQ(ps.size(), copied.size());
    int nCopied = 0;
    for (const AkRegrParameterStats& s : inference->GetParamStats()) {
        // A negative index means that the record has no design position, so there is nothing to
        // look up in `ps`.
        if (s.paramIndex < 0)
            continue;
        ++nCopied;
        SCOPED_TRACE("parameter " + std::to_string(s.paramIndex));
        // The lookup uses the record's own parameter index and not its place in the inference's
        // list, because the two differ once an effect is left out. With gear and hp not entered,
        // disp still belongs at position 7.
        const AkRegrParameterStats& got = ps[static_cast<std::size_t>(s.paramIndex)];
        EXPECT_EQ(got.paramIndex, s.paramIndex);
        EXPECT_EQ(got.modelEffectIndex, s.modelEffectIndex);
        EXPECT_FALSE(got.redundant);
        EXPECT_EQ(got.estimate, s.estimate);
        EXPECT_EQ(got.stdError, s.stdError);
        EXPECT_EQ(got.sig, s.sig);
        EXPECT_EQ(got.confUpper, s.confUpper);
    }
    // The five are the intercept, cyl 4, cyl 6, disp and wt. The count also keeps the loop above
    // from passing with nothing compared.
    EXPECT_EQ(nCopied, 5);
    for (std::size_t k = 0; k < copied.size(); ++k) {
        // Checks the other direction too: positions 3 (cyl 8), 4 to 6 (gear) and 8 (hp) must not
        // have been touched.
        EXPECT_EQ(!IsDefault(ps[k]), copied[k]) << k;
        if (copied[k]) {
            EXPECT_EQ(ps[k].paramIndex, static_cast<int>(k));
        }
    }

    // The pointers are equal, so the matrix is shared and not copied. The inference has to stay
    // alive for as long as the matrix is read through the output statistics.
    EXPECT_EQ(out->GetCovarianceMatrix(), inference->GetCovarMatrix());
    ASSERT_NE(out->GetCovarianceMatrix(), nullptr);

    const std::vector<ALMTypeIIIStats>& t3 = out->GetTypeIIIStats();
    ASSERT_EQ(t3.size(), 4u);   // intercept, cyl, disp, wt
    for (std::size_t t = 0; t < t3.size(); ++t) {
        // The Type III records keep the inference's order, so they are compared position by
        // position.
        EXPECT_EQ(t3[t].effectIndex, inference->GetTypeIIIStats()[t].effectIndex);
        EXPECT_EQ(t3[t].fStatistic, inference->GetTypeIIIStats()[t].fStatistic);
    }
    EXPECT_EQ(out->GetFactorEmmeans().size(), inference->GetFactorEmmeans().size());
    EXPECT_EQ(out->GetCovarEmmeans().size(), inference->GetCovarEmmeans().size());
    // Equal sizes could both be zero, so at least one of the two lists must hold something.
    EXPECT_FALSE(out->GetFactorEmmeans().empty() && out->GetCovarEmmeans().empty());
    const ALMModelInfoCriteria& crit = out->GetRecomputedModelInfoCriteria();
    EXPECT_EQ(crit.aic, inference->GetRecomputedModelInfoCriteria().aic);
    EXPECT_EQ(crit.sbc, inference->GetRecomputedModelInfoCriteria().sbc);
    EXPECT_EQ(crit.aicc, inference->GetRecomputedModelInfoCriteria().aicc);
    EXPECT_FALSE(AkMV::IsMissing(crit.aicc));

    // A copy of the candidate at the inference's model index, with its flags and coefficients.
    const ALMCollectStats* candidate = out->GetOneModelCollectStats(kSelected);
    const ALMCollectStats* selected = out->GetSelectedModelCollectStats();
    ASSERT_NE(selected, nullptr);
    // A different address shows that the selected statistics are a separate object, so replacing
    // the candidate later does not pull them away. The equal numbers below show which candidate
    // was copied.
    EXPECT_NE(selected, candidate);
    EXPECT_EQ(selected->GetModelANOVA().residualSS, candidate->GetModelANOVA().residualSS);
    EXPECT_EQ(selected->GetModelInfoCriteria().aicc, candidate->GetModelInfoCriteria().aicc);
    EXPECT_EQ(out->GetParamEstimates(), in->model.GetCoefficients());
    // Has one bit per design parameter, ten here, and must agree with the exclusion flags of the
    // model.
    const AkBitSet& redundancy = out->GetRedundancyIndicators();
    ASSERT_EQ(redundancy.Size(), 10);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(redundancy.IsIn(k), in->model.GetExclusionFlags().IsIn(k)) << k;

    const std::string dump = displaytest::Captured([&] { out->Display(); });
    // The end marker is searched from the start marker onwards, so the two must also appear in
    // this order.
    const std::size_t start = dump.find("ALMOutputStats display start");
    ASSERT_NE(start, std::string::npos);
    EXPECT_NE(dump.find("ALMOutputStats display end", start), std::string::npos);
}

// Replacing deletes the old object, appending keeps all; the sanitizer checks that every
// candidate is deleted exactly once with the output statistics.
TEST_F(OutputStatsTest, CandidateStatisticsAreOwnedReplacedOrAppended) {
    Build(true, {kCylEffect});
    ASSERT_FALSE(HasFatalFailure());
    // Mirrors the list that `out` should hold, as raw pointers in order, beginning with the three
    // candidates from Build.
    std::vector<const ALMCollectStats*> expected = {out->GetOneModelCollectStats(0), out->GetOneModelCollectStats(1),
                                                    out->GetOneModelCollectStats(2)};
    // `index` is the argument of AddOneCollectStats and `replaced` the position that should
    // change.
    struct Case {
        int index;
        int replaced;   // -1: appended
    };
    // The list starts with 3 entries. Indices 0 and 2 replace, -1 appends (4 entries), 4 equals
    // the size and appends (5), 3 replaces, and 100 appends (6). An index past the end therefore
    // never leaves a gap.
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{-1, -1}, Case{4, -1}, Case{3, 3}, Case{100, -1}}) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        // `out` takes ownership in the next call, so the test must not delete this object.
        ALMCollectStats* stats = PlaceholderStats(AkBitSet(kNEffects));
        out->AddOneCollectStats(stats, c.index);
        if (c.replaced < 0)
            expected.push_back(stats);
        else
            expected[static_cast<std::size_t>(c.replaced)] = stats;
        // Asserted, because the loop below indexes both lists up to this size.
        ASSERT_EQ(out->GetModelsCollectStats().size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(out->GetModelsCollectStats()[i], expected[i]) << i;
    }
    // Outside the candidates there is none.
    const int n = static_cast<int>(expected.size());
    // `n` is 6 after the cases above, so 5 is the last valid index and 6 the first that gives
    // null.
    EXPECT_EQ(out->GetOneModelCollectStats(n - 1), expected.back());
    EXPECT_EQ(out->GetOneModelCollectStats(n), nullptr);
    EXPECT_EQ(out->GetOneModelCollectStats(-1), nullptr);

    // An inference whose model index names no candidate selects none and copies no flags.
    ALMInference stray(in->settings, in->design.get(), &in->meansXProd, &in->swept, in->model, n, in->cancel,
                       in->totalWeight);
    // The stray inference names model 6, one past the last candidate. The call is accepted, and
    // the estimates stay as empty as they were before it.
    out->SetInference(&stray);
    EXPECT_EQ(out->GetSelectedModelCollectStats(), nullptr);
    EXPECT_TRUE(out->GetParamEstimates().empty());
}

// The dense and the sparse design row of every record, as the design expands it.
TEST_F(OutputStatsTest, ExpandRowGivesTheDesignsRowAndTarget) {
    Build(true, {kCylEffect, kGearEffect, kHpEffect});
    ASSERT_FALSE(HasFatalFailure());
    // A copy of the rows, since the end of the test overwrites a cyl value in it.
    std::vector<std::vector<double>> rows = almtest::WeightedMtcarsRows(vars);
    // One column for each design parameter and a last one for the target.
    const int width = in->design->GetNFixedParameters() + 1;
    // `row` starts with a wrong size and wrong contents, so ExpandRow must both resize and
    // overwrite it. `want` is sized in advance because the design writes to it through a bare
    // pointer.
    std::vector<double> row(3, 7.0), want(static_cast<std::size_t>(width));
    std::vector<int> indices, wantIndices;
    std::vector<double> values, wantValues;
    for (const std::vector<double>& r : rows) {
        const AkCommon_820::Record record = SelectedModelInputs::ToRecord(r);
        ASSERT_TRUE(out->ExpandRow(record, row));
        ASSERT_TRUE(in->design->ExpandRowXY(r.data(), want.data(), false));
        EXPECT_EQ(row, want);
        // The target stands in the last column, checked against the input row and not only against
        // the design's answer.
        EXPECT_EQ(row.back(), r[almtest::kMpg]);
        ASSERT_TRUE(out->ExpandRow(record, indices, values));
        ASSERT_TRUE(in->design->ExpandRowXY(r.data(), wantIndices, wantValues, false));
        EXPECT_EQ(indices, wantIndices);
        EXPECT_EQ(values, wantValues);
        // In the sparse form the target also comes last and carries the last column's index.
        EXPECT_EQ(indices.back(), width - 1);
    }
    // A cyl code the build never saw cannot be expanded.
    rows[0][almtest::kCyl] = 5.0;
    // Both forms must report the failure through their return value. What they leave in the
    // buffers is not checked.
    const AkCommon_820::Record unseen = SelectedModelInputs::ToRecord(rows[0]);
    EXPECT_FALSE(out->ExpandRow(unseen, row));
    EXPECT_FALSE(out->ExpandRow(unseen, indices, values));
}

// The builder's warning comes first; 250054 carries the removed count when it is positive;
// 250043 appears only for a selected model without effects that has an intercept.
TEST_F(OutputStatsTest, ManagementWarningMessagesCompleteTheList) {
    // This code appears nowhere else in the expected lists, so the builder's message can be
    // recognised by its position.
    constexpr long kBuilder = ALMStatus::kPerfectFit;
    // `codes` is the complete expected list in order, so a surplus message fails a case just as a
    // missing one does.
    struct Case {
        bool intercept;
        std::vector<int> entered;
        double removed;
        std::vector<long> codes;
    };
    // The cases cross the intercept, the number of entered effects and the removed count. The last
    // one uses -1 to show that a negative count is treated like 0.
    const std::vector<Case> cases = {
        {true, {}, 0.0, {kBuilder, ALMStatus::kNoEffectSelected}},
        {true, {}, 3.0, {kBuilder, ALMStatus::kRecordsExcluded, ALMStatus::kNoEffectSelected}},
        {true, {kWtEffect}, 0.0, {kBuilder}},
        {true, {kWtEffect}, 2.0, {kBuilder, ALMStatus::kRecordsExcluded}},
        {false, {}, 2.0, {kBuilder, ALMStatus::kRecordsExcluded}},
        {false, {}, 0.0, {kBuilder}},
        {false, {kHpEffect}, -1.0, {kBuilder}},
    };
    // Build replaces the output statistics for each case, so no message of an earlier case is left
    // in the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.intercept ? "intercept" : "no intercept") + ", " +
                     std::to_string(c.entered.size()) + " effects, removed " + std::to_string(c.removed));
        Build(c.intercept, c.entered);
        ASSERT_FALSE(HasFatalFailure());
        ALMErrorHelpers builder;
        builder.AddMessage(ALMErrorHelper(ALMStatus::Warning(kBuilder)));
        out->AddWarnings(builder);
        // There is no selected model before this call, and the message about missing effects
        // depends on it, so it has to come before ManagementWarningMessages.
        out->SetInference(inference.get());
        out->SetRemovedCasesCount(c.removed);
        EXPECT_EQ(out->GetRemovedCasesCount(), c.removed);
        out->ManagementWarningMessages();

        const std::vector<ALMErrorHelper>& messages = out->GetWarnings().GetMessages();
        // Asserted, because the loop below reads `c.codes` at the same positions.
        ASSERT_EQ(messages.size(), c.codes.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(messages[i].GetStauts().GetErrorCode(), c.codes[i]) << i;
            EXPECT_TRUE(messages[i].GetStauts().IsWarning()) << i;
            if (c.codes[i] == ALMStatus::kRecordsExcluded) {
                // Of the expected messages, just the one about removed records carries a number,
                // and it is the count set above.
                EXPECT_EQ(messages[i].GetNumberParams(), std::vector<double>{c.removed});
            } else {
                EXPECT_TRUE(messages[i].GetNumberParams().empty());
            }
        }
    }
}

}  // namespace alm_output_stats_test
} // namespace AkALM_820
