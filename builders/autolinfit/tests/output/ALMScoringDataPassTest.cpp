/*
 * Runs ALMScoringDataPass over the mtcars records and compares what it gathers (recomputed SSE,
 * histograms, Q-Q, P-P and scatter data, Cook's distances, warnings) with reference values from R,
 * then checks the binning helper on small hand-worked inputs. The fixture prepares settings,
 * validator and scorer for each test; a test then chooses the record identifier and the outlier
 * flag, builds a pass, hands it a validator, runs it over a record source and reads the getters.
 * Frequency weights tie this together: the weights from Rows, the total given to the pass and the
 * R case must agree wherever the reference is used. A five-point line with known residuals covers
 * the SSE tolerance apart from mtcars.
 */
#include "ALMLabeledRecordSource.h"
#include "ALMMtcarsFixture.h"
#include "QuotedCsv.h"
#include "VectorRecordSource.h"

#include "autolinfit/output/ALMScorer.h"
#include "autolinfit/output/ALMScoringDataPass.h"
#include "autolinfit/output/ALMScoringDataPassHelper.h"
#include "autolinfit/settings/ALMSettings.h"
#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkLiteDesignMatrix.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "lsqcore/AkRegrParameter.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace alm_scoring_data_pass_test {

using AkALM_820::ALMCooksDistInfo;
using AkALM_820::ALMScoringDataPass;
using AkALM_820::ALMScoringDataPassHelper;
using AkCommon_820::AkMV;
namespace S = AkALM_820::ALMStatus;

// The mtcars records get two more positions: the frequency weight and the row number.
constexpr int kFreq = almtest::kNColumns;
// Both positions depend on the order of appending: the fixture adds variable "f" before "row", and
// Rows pushes the weight before the row number. Swapping one side alone would make the pass read
// row numbers as weights.
constexpr int kRowId = almtest::kNColumns + 1;
constexpr int kNonRedundant = almtest::kMtcarsNonRedundant;

// R's independent binning (alm_diagnostics_r.csv) of one case: quantity -> values.
std::map<std::string, std::vector<double>> ReadDiagnostics(const std::string& which) {
    // Values keep the order they have in the file, so the lists can be compared index by index
    // with the pass's output. The third column is not read.
    std::map<std::string, std::vector<double>> out;
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(almtest::RefPath("alm_diagnostics_r.csv"));
    for (const quotedcsv::CsvRow& row : table.rows)
        if (row[0].text == which) out[row[1].text].push_back(quotedcsv::ParseNumber(row[3].text));
    // A case name that matches nothing gives an empty map, not an error; the size checks of the
    // callers then report it.
    return out;
}

// The fatal size check protects the indexing below it, but it leaves just this helper: the calling
// test goes on with its next comparison.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tol, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " " << i;
}

// Counts exactly, means and standard deviation within tol, against the reference's
// "<name>_counts", "<name>_means" and "<name>_stats" (mean, count, standard deviation).
void ExpectHistogram(const AkALM_820::ALMHistogram& got, std::map<std::string, std::vector<double>>& want,
                     const std::string& name, double tol) {
    SCOPED_TRACE(name);
    // The map is taken non-const because operator[] inserts an empty vector for a name the
    // reference lacks. Such a name shows up as a mismatch instead of an exception.
    EXPECT_EQ(got.binCounts, want[name + "_counts"]);
    ExpectNear(got.binMeans, want[name + "_means"], tol, "bin means");
    const std::vector<double>& stats = want[name + "_stats"];
    // Guards the three indexed reads below when the reference has no "_stats" entry.
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_NEAR(got.mean, stats[0], tol);
    EXPECT_EQ(got.count, stats[1]);
    EXPECT_NEAR(got.stdDeviation, stats[2], tol);
}

// Common setup: mpg explained by the factors cyl and gear and the covariates disp, hp and wt,
// weighted by "f", with outlier flagging on. Tests change settings freely, since googletest builds
// a new fixture object for each one.
class DiagnosticsPassTest : public ::testing::Test {
protected:
    DiagnosticsPassTest() : vars(almtest::ScoringMtcarsVarList()), names(almtest::ScoringMtcarsNames()) {
        // Taken before the two extra variables are added, so these rows hold just the mtcars
        // columns; Rows appends the rest.
        plainRows = almtest::ScoringMtcarsRows(vars);
        // The constructor uses EXPECT throughout because a fatal ASSERT needs a function returning
        // void and does not compile in a constructor.
        EXPECT_EQ(vars.AddContVar("f", "f", 3.0, 4.0, AkXML_820::IAkVariable::InputRole, false, 0), kFreq);
        EXPECT_EQ(vars.AddContVar("row", "row", 0.0, 31.0, AkXML_820::IAkVariable::InputRole, false, 0), kRowId);
        EXPECT_TRUE(settings.SetDependent(almtest::kMpg));
        EXPECT_GT(settings.AddFactor(almtest::kCyl, 3), 0);
        EXPECT_GT(settings.AddFactor(almtest::kGear, 3), 0);
        for (int c : {almtest::kDisp, almtest::kHp, almtest::kWt}) EXPECT_GT(settings.AddCovariate(c), 0);
        EXPECT_TRUE(settings.SetFrequencyWeightVar(kFreq));
        settings.SetAutoOutlierRemoveFlag(true);
        // Has to follow the calls that choose the dependent, factors, covariates and weight,
        // because it takes the variable types, factors and factor sizes from the settings as they
        // are at this point.
        validator.SetRecordInfo(settings.GetVariableTypes(), settings.GetFactors(), settings.GetFactorSizes(), 0);
        scorer = almtest::MtcarsScorer(0);
    }

    // The records with frequency weight 4 for the first nHeavy rows and 3 for the others.
    std::vector<std::vector<double>> Rows(int nHeavy) const {
        std::vector<std::vector<double>> rows = plainRows;
        for (size_t i = 0; i < rows.size(); ++i) {
            // With 32 records the total weight is 3 * 32 + nHeavy: Rows(4) sums to 100 and Rows(5)
            // to 101, the totals of the R cases "f100" and "f101".
            rows[i].push_back(static_cast<int>(i) < nHeavy ? 4.0 : 3.0);
            rows[i].push_back(static_cast<double>(i));
        }
        return rows;
    }

    // The total must be the sum of the frequency weights the sources will deliver if results are
    // to match R. A test needing another threshold, scorer, validator or cancel state constructs
    // its pass directly.
    std::unique_ptr<ALMScoringDataPass> MakePass(double total) {
        // The usual 4 / (n - p) cut-off for Cook's distance, with n the total weight rather than
        // the 32 records, and p the number of non-redundant parameters.
        const double threshold = 4.0 / (total - kNonRedundant);
        // The pass gets a plain pointer to the scorer while the fixture keeps ownership, so
        // several passes in one test can share it.
        auto pass = std::make_unique<ALMScoringDataPass>(settings, vars, cancel, scorer.get(), total, threshold);
        pass->SetRecValidator(validator);
        pass->SetToleranceForSSE(1e-12);
        return pass;
    }

    AkXML_820::AkVarList vars;
    // Model names in record order: names[i] belongs to plainRows[i], which the label checks rely
    // on.
    std::vector<std::string> names;
    std::vector<std::vector<double>> plainRows;
    AkALM_820::ALMSettings settings;
    ReVero_820::AkRegRecordValidator validator;
    ReVero_820::AkCancelInfo cancel;
    std::unique_ptr<ALMSCORE_NAMESPACE_820::ALMScorer> scorer;
};

// Total weight 100 (raw scatter points, text identifiers through the labelled source) and 101
// (a 20 x 20 grid, numeric identifiers) against R's residuals binned independently.
TEST_F(DiagnosticsPassTest, MatchesIndependentBinningOfRsResiduals) {
    struct Case {
        const char* name;
        int nHeavy;
        bool textIds;
    };
    // The two totals sit on either side of the switch from raw points to grid, and the identifier
    // kind changes with them, so both scatter forms and both identifier forms are covered by two
    // runs.
    for (const Case& c : {Case{"f100", 4, true}, Case{"f101", 5, false}}) {
        SCOPED_TRACE(c.name);
        // Equals the sum of weights of Rows(c.nHeavy): 96 + 4 = 100, 96 + 5 = 101.
        const double total = 96.0 + c.nHeavy;
        std::map<std::string, std::vector<double>> want = ReadDiagnostics(c.name);
        settings.SetRecordIDVar(c.textIds ? almtest::kModel : kRowId);
        almtest::LabeledRecordSource source(Rows(c.nHeavy), names);
        std::unique_ptr<ALMScoringDataPass> pass = MakePass(total);
        const AkCommon_820::AkStatus status = pass->DoScoringDataPass(source, nullptr);
        ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
        // Text identifiers make the pass start the source with labels exactly once; a numeric
        // identifier is an ordinary column, so no labelled start happens.
        EXPECT_EQ(source.LabelPassCount(), c.textIds ? 1 : 0);

        // The tolerance is relative here, scaled by the reference SSE, unlike the absolute ones
        // used for the plots.
        EXPECT_NEAR(pass->GetReComputedSSE(), want["sse"][0], 1e-10 * want["sse"][0]);
        EXPECT_EQ(pass->GetTotalWeight(), total);

        ExpectHistogram(pass->GetHistogramOfTarget(), want, "target", 1e-12);
        // The studentized residuals come from the scorer, which agrees with R to 1e-10.
        ExpectHistogram(pass->GetHistogramOfResidual(), want, "resid", 1e-10);
        ExpectNear(pass->GetQQPlotInfo().quantiles, want["qq_quantiles"], 1e-12, "QQ quantiles");
        ExpectNear(pass->GetQQPlotInfo().normalQuantiles, want["qq_normal"], 1e-12, "QQ normal");
        EXPECT_EQ(pass->GetQQPlotInfo().normalQuantiles.back(), ALMScoringDataPass::kLastNormalQuantile);
        ExpectNear(pass->GetPPPlotInfo().cumulativeProportions, want["pp_cum"], 1e-12, "PP proportions");
        ExpectNear(pass->GetPPPlotInfo().normalProbabilities, want["pp_prob"], 1e-12, "PP probabilities");

        const AkALM_820::ALMScatterPlotInfo& scatter = pass->GetScatterPlotInfo();
        EXPECT_EQ(scatter.counts, want["scatter_counts"]);
        ASSERT_EQ(scatter.meansObservedPredicted.size(), want["scatter_observed"].size());
        for (size_t i = 0; i < scatter.meansObservedPredicted.size(); ++i) {
            // In each pair the observed value is first and the predicted second. Observed values
            // come straight from the data and get the tighter tolerance; predicted ones carry the
            // scorer's 1e-10.
            EXPECT_NEAR(scatter.meansObservedPredicted[i].first, want["scatter_observed"][i], 1e-12) << i;
            EXPECT_NEAR(scatter.meansObservedPredicted[i].second, want["scatter_predicted"][i], 1e-10) << i;
        }

        const std::vector<ALMCooksDistInfo>& cooks = pass->GetTopNCooksDistInfo();
        ASSERT_EQ(cooks.size(), want["cooks_rows"].size());
        // Count and list length agree because fewer records are flagged than the list can hold;
        // with 128 flagged records they differ, as a later test shows.
        EXPECT_EQ(pass->GetNumberOfOutlier(), static_cast<double>(cooks.size()));
        for (size_t i = 0; i < cooks.size(); ++i) {
            // The reference stores zero-based record positions in the order of the pass's list, so
            // one number finds the observed value, the name and the expected numeric identifier.
            const int row = static_cast<int>(want["cooks_rows"][i]);
            EXPECT_NEAR(cooks[i].cooksDistance, want["cooks_values"][i], 1e-10) << i;
            EXPECT_EQ(cooks[i].observedValue, plainRows[static_cast<size_t>(row)][almtest::kMpg]);
            if (c.textIds) {
                // A flagged record carries one kind of identifier: with a text label the numeric
                // field is missing, and with a number the label is empty.
                EXPECT_TRUE(AkMV::IsMissing(cooks[i].recordID));
                EXPECT_EQ(cooks[i].recordLabel, names[static_cast<size_t>(row)]);
            } else {
                EXPECT_EQ(cooks[i].recordID, row);
                EXPECT_TRUE(cooks[i].recordLabel.empty());
            }
        }
        EXPECT_TRUE(pass->GetWarnings().GetMessages().empty());
        EXPECT_FALSE(pass->GetGains().empty());
    }
}

// Three ways for labels to be unavailable or unused: a source that cannot supply them, the same
// source with a cancelled pass, and a labelled source whose labelled start fails.
TEST_F(DiagnosticsPassTest, TextIdentifiersNeedALabelledSource) {
    settings.SetRecordIDVar(almtest::kModel);
    const std::map<std::string, std::vector<double>> want = ReadDiagnostics("f100");
    // A source that is not an ALMRecordIterator: identifiers dropped, the records still read,
    // and the status is the last record's.
    {
        aktest::VectorRecordSource source(Rows(4));
        std::unique_ptr<ALMScoringDataPass> pass = MakePass(100);
        EXPECT_TRUE(pass->DoScoringDataPass(source, nullptr).IsOK());
        // Dropping the identifiers must not cost a second read of the source.
        EXPECT_EQ(source.PassCount(), 1);
        ASSERT_EQ(pass->GetTopNCooksDistInfo().size(), want.at("cooks_rows").size());
        for (const ALMCooksDistInfo& info : pass->GetTopNCooksDistInfo()) {
            EXPECT_TRUE(AkMV::IsMissing(info.recordID));
            EXPECT_TRUE(info.recordLabel.empty());
        }
    }
    // The warning stays when no record is scored after it; a labelled source that cannot
    // restart with labels is read the ordinary way.
    settings.SetAutoOutlierRemoveFlag(false);
    {
        aktest::VectorRecordSource source(Rows(4));
        ReVero_820::AkCancelInfo cancelled;
        // Cancelling before the run means no record is scored, so no later record status replaces
        // the identifier warning. Outlier flagging is off as well, which keeps the no-outlier
        // warning from being the one returned.
        cancelled.SetCancel();
        ALMScoringDataPass pass(settings, vars, cancelled, scorer.get(), 100, 0.1);
        pass.SetRecValidator(validator);
        const AkCommon_820::AkStatus status = pass.DoScoringDataPass(source, nullptr);
        EXPECT_TRUE(status.IsWarning());
        EXPECT_EQ(status.GetErrorCode(), S::kRecordIdsUnavailable);
        EXPECT_EQ(pass.GetTotalWeight(), 0.0);
    }
    {
        almtest::LabeledRecordSource source(Rows(4), names);
        // Makes the labelled start fail, so the pass has to fall back to an ordinary start; the
        // label count stays 0 below.
        source.FailLabelsWith(2);
        aktest::VectorRecordSource test(Rows(4));
        // Keeps records 0 and 1 as test records. Both are among the first four, so they weigh 4
        // each.
        test.Rows().resize(2);
        std::unique_ptr<ALMScoringDataPass> pass = MakePass(100);
        EXPECT_TRUE(pass->DoScoringDataPass(source, &test).IsOK());
        EXPECT_EQ(source.LabelPassCount(), 0);
        // Training weight 100 plus 2 * 4 from the test records gives 108: test records count
        // towards the total even though the constructor was told 100.
        EXPECT_EQ(pass->GetTotalWeight(), 108.0);
        EXPECT_TRUE(pass->GetTopNCooksDistInfo().empty());
    }
}

TEST_F(DiagnosticsPassTest, CooksOutliers) {
    settings.SetRecordIDVar(kRowId);
    // One source serves both passes below; each run starts reading it from the beginning.
    aktest::VectorRecordSource source(Rows(4));
    // No record beyond the threshold: warning 250030, also among the pass's warnings.
    {
        // No Cook's distance here comes near 1e9, so flagging is on but finds nothing. That is a
        // warning and not an error, and the other results stay usable.
        ALMScoringDataPass pass(settings, vars, cancel, scorer.get(), 100, 1e9);
        pass.SetRecValidator(validator);
        const AkCommon_820::AkStatus status = pass.DoScoringDataPass(source, nullptr);
        EXPECT_TRUE(status.IsWarning());
        EXPECT_EQ(status.GetErrorCode(), S::kNoCooksOutlier);
        ASSERT_EQ(pass.GetWarnings().GetMessages().size(), 1u);
        EXPECT_EQ(pass.GetWarnings().GetMessages()[0].GetStauts().GetErrorCode(), S::kNoCooksOutlier);
        EXPECT_TRUE(pass.GetTopNCooksDistInfo().empty());
        EXPECT_EQ(pass.GetNumberOfOutlier(), 0.0);
    }
    // "CalculateCookDistance" off: no outlier counted, no list, no warning.
    settings.SetAutoOutlierRemoveFlag(false);
    {
        // A threshold of 0 would flag records if flagging were on, so the empty list and zero
        // count come from the flag and not from the threshold.
        ALMScoringDataPass pass(settings, vars, cancel, scorer.get(), 100, 0.0);
        pass.SetRecValidator(validator);
        EXPECT_TRUE(pass.DoScoringDataPass(source, nullptr).IsOK());
        EXPECT_TRUE(pass.GetTopNCooksDistInfo().empty());
        EXPECT_EQ(pass.GetNumberOfOutlier(), 0.0);
        EXPECT_TRUE(pass.GetWarnings().GetMessages().empty());
    }
}

// 128 records (mtcars four times), every one beyond the threshold: the 100 largest Cook's
// distances are kept, in ascending order; the raw scatter data keep the first 100 records.
TEST_F(DiagnosticsPassTest, KeepsTheHundredLargestCooksDistancesAscending) {
    settings.SetRecordIDVar(kRowId);
    std::vector<std::vector<double>> rows;
    for (int copy = 0; copy < 4; ++copy) {
        // Iterates by value because the row is changed before it is stored.
        for (std::vector<double> row : Rows(0)) {
            row[kFreq] = 1.0;
            // Shifts the row number by 32 per copy, so the 128 records have the distinct
            // identifiers 0 to 127.
            row[kRowId] += 32.0 * copy;
            rows.push_back(row);
        }
    }
    aktest::VectorRecordSource source(rows);
    // The stated total of 100 is lower than the 128 records that follow. It keeps the scatter data
    // in raw form, so the limit on raw points is really reached.
    ALMScoringDataPass pass(settings, vars, cancel, scorer.get(), 100, 0.0);
    pass.SetRecValidator(validator);
    EXPECT_TRUE(pass.DoScoringDataPass(source, nullptr).IsOK());
    // The count covers every flagged record, including the 28 that do not fit into the list.
    EXPECT_EQ(pass.GetNumberOfOutlier(), 128.0);

    // Builds the expected list from the reference distances in column 4, repeated as often as the
    // records are.
    std::vector<double> all;
    for (int copy = 0; copy < 4; ++copy)
        for (const std::vector<double>& r : almtest::ReadMtcarsScores(0)) all.push_back(r[4]);
    std::sort(all.begin(), all.end());
    // Every distance occurs four times, so the 100 largest are the 25 largest cases complete.
    // Records with equal distances can be kept in any order, which is why distances and not
    // identifiers are compared.
    const std::vector<double> largest(all.end() - ALMScoringDataPass::kMaxCooksRecords, all.end());
    const std::vector<ALMCooksDistInfo>& kept = pass.GetTopNCooksDistInfo();
    ASSERT_EQ(kept.size(), largest.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_NEAR(kept[i].cooksDistance, largest[i], 1e-10) << i;
        if (i > 0) {
            EXPECT_LE(kept[i - 1].cooksDistance, kept[i].cooksDistance) << i;
        }
    }

    const AkALM_820::ALMScatterPlotInfo& scatter = pass.GetScatterPlotInfo();
    ASSERT_EQ(scatter.counts.size(), static_cast<size_t>(ALMScoringDataPassHelper::kMaxRawPoints));
    // Raw points are stored in reading order, so point i belongs to record i; later records are
    // left out rather than replacing earlier ones.
    for (size_t i = 0; i < scatter.counts.size(); ++i)
        EXPECT_EQ(scatter.meansObservedPredicted[i].first, rows[i][almtest::kMpg]) << i;
}

// Test records join the plots, histograms and the Cook's list; the recomputed SSE, which
// corrects the model's analysis of variance, takes them only when the model was refitted on them.
TEST_F(DiagnosticsPassTest, TestRecordsJoinThePlotsAndTheSSEOnlyWhenRefitted) {
    settings.SetRecordIDVar(kRowId);
    const std::vector<std::vector<double>> rows = Rows(4);
    // Splits the 32 records into 20 for training and 12 for testing. Together they are the whole
    // "f100" data, so the combined plots can be compared with that reference.
    aktest::VectorRecordSource train(std::vector<std::vector<double>>(rows.begin(), rows.begin() + 20));
    aktest::VectorRecordSource test(std::vector<std::vector<double>>(rows.begin() + 20, rows.end()));
    const std::vector<std::vector<double>> r = almtest::ReadMtcarsScores(0);
    double trainSSE = 0.0, allSSE = 0.0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // A record adds its frequency weight times its squared residual, the latter from column 1
        // of the reference scores, whose rows are in the same order as the records.
        const double term = rows[i][kFreq] * r[i][1] * r[i][1];
        allSSE += term;
        if (i < 20) trainSSE += term;
    }
    const std::map<std::string, std::vector<double>> want = ReadDiagnostics("f100");
    for (bool refitted : {false, true}) {
        SCOPED_TRACE(refitted);
        std::unique_ptr<ALMScoringDataPass> pass = MakePass(100);
        // Set before the run, since the SSE is summed while the records are read.
        pass->SetTestRecordsInSSE(refitted);
        EXPECT_TRUE(pass->DoScoringDataPass(train, &test).IsOK());
        const double sse = refitted ? allSSE : trainSSE;
        EXPECT_NEAR(pass->GetReComputedSSE(), sse, 1e-10 * sse);
        // These checks are the same for both values of refitted: the flag moves the SSE alone and
        // leaves weight, histograms, scatter counts and outliers as they are.
        EXPECT_EQ(pass->GetTotalWeight(), 100.0);
        EXPECT_EQ(pass->GetHistogramOfTarget().binCounts, want.at("target_counts"));
        EXPECT_EQ(pass->GetHistogramOfResidual().binCounts, want.at("resid_counts"));
        EXPECT_EQ(pass->GetScatterPlotInfo().counts, want.at("scatter_counts"));
        EXPECT_EQ(pass->GetTopNCooksDistInfo().size(), want.at("cooks_rows").size());
    }
}

TEST_F(DiagnosticsPassTest, FailuresBeforeReading) {
    aktest::VectorRecordSource source(Rows(4));
    {
        // Without a scorer the run ends with an error status instead of dereferencing the null
        // pointer.
        ALMScoringDataPass pass(settings, vars, cancel, nullptr, 100, 0.1);
        const AkCommon_820::AkStatus status = pass.DoScoringDataPass(source, nullptr);
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(status.GetErrorCode(), S::kInternalError);
    }
    {
        // The source fails with its own code 5, but the caller sees the pass's code for a source
        // that cannot start.
        source.FailNewPassWith(5);
        std::unique_ptr<ALMScoringDataPass> pass = MakePass(100);
        const AkCommon_820::AkStatus status = pass->DoScoringDataPass(source, nullptr);
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(status.GetErrorCode(), S::kSourceCannotStart);
        // After a failed start the results are empty or missing rather than zero, so they cannot
        // be taken for a histogram of no records.
        EXPECT_TRUE(pass->GetHistogramOfTarget().binCounts.empty());
        EXPECT_TRUE(AkMV::IsMissing(pass->GetHistogramOfTarget().mean));
    }
}

// A record the scorer cannot score (an unknown level) is kept in the scoring warnings and adds
// nothing else.
TEST_F(DiagnosticsPassTest, UnscorableRecordsGoToTheScoringWarnings) {
    aktest::VectorRecordSource source(Rows(4));
    // mtcars has cars with 4, 6 or 8 cylinders, so 7 is a level the model has no parameter for.
    // Record 1 weighs 4, which the totals below depend on.
    source.Rows()[1][almtest::kCyl] = 7.0;
    // A validator that allows eight levels of cyl lets the unknown level through to the scorer.
    ReVero_820::AkRegRecordValidator lenient;
    // Sizes follow the order in which the fixture added the factors: 8 for cyl, 3 for gear. With
    // the fixture's own sizes the validator could stop the record before the scorer sees it.
    lenient.SetRecordInfo(settings.GetVariableTypes(), settings.GetFactors(), {8, 3}, 0);
    settings.SetAutoOutlierRemoveFlag(false);
    ALMScoringDataPass pass(settings, vars, cancel, scorer.get(), 100, 0.1);
    pass.SetRecValidator(lenient);
    EXPECT_TRUE(pass.DoScoringDataPass(source, nullptr).IsOK());
    const std::vector<AkCommon_820::AkStatus>& warnings = pass.GetAPPWarnings().GetWarnings(true);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].GetErrorCode(), S::kUnscorableRecord);
    // 100 minus the weight 4 of the skipped record. The target histogram loses the same weight and
    // the scatter data one point, 32 - 1 = 31.
    EXPECT_EQ(pass.GetTotalWeight(), 96.0);
    EXPECT_EQ(pass.GetHistogramOfTarget().count, 96.0);
    EXPECT_EQ(pass.GetScatterPlotInfo().counts.size(), 31u);
}

TEST(ALMScoringDataPassHelperTest, BinsAValueOnACutPointIntoTheLowerBin) {
    // Four bins over [0, 1]: cut points 0.25, 0.5, 0.75, 1.
    ALMScoringDataPassHelper helper(4, 0.0, 1.0);
    // A bin includes its upper cut point and excludes its lower one, within a small tolerance:
    // 0.25 + 1e-13 still counts as 0.25 and goes to bin 0, while 0.25 + 1e-9 goes to bin 1. Values
    // outside the range are clamped, so -5 gives bin 0 and 5 gives bin 3.
    struct Case {
        double value;
        int bin;
    };
    const Case cases[] = {{0.0, 0}, {0.1, 0}, {0.25, 0}, {0.25 + 1e-13, 0}, {0.25 + 1e-9, 1}, {0.5, 1},
                          {0.74, 2}, {0.75, 2}, {0.9, 3}, {1.0, 3}, {-5.0, 0}, {5.0, 3}};
    for (const Case& c : cases) EXPECT_EQ(helper.BinIndex(c.value), c.bin) << c.value;
    // The cut points are the upper ends of the bins, so the range's minimum 0 is not among them.
    // Exact comparison works because quarters are exact in binary.
    EXPECT_EQ(helper.GetCutPointOfBins(), (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
}

TEST(ALMScoringDataPassHelperTest, HistogramAccumulatorKeepsNoPointsAndBinsAlike) {
    // The residuals' 400 bins without the 160,000-cell grid: the same bins and moments, and
    // no (observed, predicted) point kept, whether a grid or raw points would hold it.
    for (int n : {400, 0}) {
        // With n = 400 this helper keeps a 400 by 400 grid, with n = 0 raw points; the second
        // helper gets false as its last argument and keeps neither.
        ALMScoringDataPassHelper with(n, -8.0, 8.0);
        ALMScoringDataPassHelper without(n, -8.0, 8.0, false);
        EXPECT_TRUE(without.GetMeansObserveVSPredicted().empty()) << n;
        EXPECT_TRUE(without.GetCountsObserveVSPredicted().empty()) << n;
        for (ALMScoringDataPassHelper* h : {&with, &without}) {
            // The values -9 and 8.5 lie outside [-8, 8], so the outlier lists are compared on real
            // entries and not just on empty ones.
            for (double v : {-9.0, -1.5, 0.0, 0.25, 3.0, 8.5}) h->UpdateOneData(2.0, 1.0, v);
            h->UpdateDataForObserveVSPredicted(1.0, 1.0, 0.5, 0.75);
        }
        EXPECT_TRUE(without.GetCountsObserveVSPredicted().empty()) << n;
        // Exact equality is intended: both helpers must do the same arithmetic on the same inputs,
        // and leaving out the points may not change a bit of it.
        EXPECT_EQ(without.GetCountsOfBins(), with.GetCountsOfBins()) << n;
        EXPECT_EQ(without.GetMeansOfBins(), with.GetMeansOfBins()) << n;
        EXPECT_EQ(without.GetLeftOutlierMeansCounts(), with.GetLeftOutlierMeansCounts()) << n;
        EXPECT_EQ(without.GetRightOutlierMeansCounts(), with.GetRightOutlierMeansCounts()) << n;
        EXPECT_EQ(without.GetMean(), with.GetMean()) << n;
        EXPECT_EQ(without.GetStdDeviation(), with.GetStdDeviation()) << n;
        // Six values with frequency 2 each, the two outside the range included.
        EXPECT_EQ(without.GetTotalFreqCount(), 12.0) << n;
        // The accumulator that keeps points counts the point in a cell or a raw slot.
        double kept = 0.0;
        for (double c : with.GetCountsObserveVSPredicted()) kept += c;
        EXPECT_EQ(kept, 1.0) << n;
    }
}

TEST(ALMScoringDataPassHelperTest, OutliersBeyondTheRangeShareEqualValues) {
    // Unlike BinIndex, which clamps, UpdateOneData puts values outside the range into separate
    // lists of value and count, so the end bins are not inflated by them.
    ALMScoringDataPassHelper helper(400, -8.0, 8.0);
    helper.UpdateOneData(2.0, 1.0, 9.5);
    helper.UpdateOneData(1.0, 1.0, 9.5 + 1e-13);
    helper.UpdateOneData(1.0, 1.0, -8.5);
    helper.UpdateOneData(3.0, 1.0, 8.0);  // on the range's edge: the last bin
    helper.UpdateOneData(1.0, 1.0, -8.0); // the first bin
    using Pairs = std::vector<std::pair<double, double>>;
    // The two values differ by 1e-13 and are merged with count 2 + 1 = 3. The first one seen
    // stands for both, since the exact comparison would reject a mean shifted by the second.
    EXPECT_EQ(helper.GetRightOutlierMeansCounts(), (Pairs{{9.5, 3.0}}));
    EXPECT_EQ(helper.GetLeftOutlierMeansCounts(), (Pairs{{-8.5, 1.0}}));
    EXPECT_EQ(helper.GetCountsOfBins().back(), 3.0);
    EXPECT_EQ(helper.GetCountsOfBins().front(), 1.0);
    // Outliers count as well: 3 on the right, 1 on the left and 3 + 1 in the end bins make 8.
    EXPECT_EQ(helper.GetTotalFreqCount(), 8.0);
    // Weighted moments: values 9.5 x2, 9.5, -8.5, 8 x3, -8.
    const double mean = (9.5 * 3 - 8.5 + 24.0 - 8.0) / 8.0;
    // The sum is 28.5 - 8.5 + 24 - 8 = 36, divided by 8 gives 4.5; outliers enter with their own
    // values, not with the range's limits.
    EXPECT_NEAR(helper.GetMean(), mean, 1e-12);
    const double ss = 3 * (9.5 - mean) * (9.5 - mean) + (8.5 + mean) * (8.5 + mean) +
                      3 * (8.0 - mean) * (8.0 - mean) + (8.0 + mean) * (8.0 + mean);
    // At this level GetStdDeviation gives the weighted sum of squared deviations, neither divided
    // nor square-rooted: 75 + 169 + 36.75 + 156.25 = 437 around the mean 4.5.
    EXPECT_NEAR(helper.GetStdDeviation(), ss, 1e-9);
}

// y = 1 + 2 x + d with residuals d of 1e-6: SSE 4e-12, below 1e-8. It counts as 0 only when it
// is also below the SSE tolerance.
TEST(ALMScoringDataPassTest, ATinySSEBelowTheToleranceIsZero) {
    AkXML_820::AkVarList vars;
    vars.AddContVar("y", "y", 1.0, 9.0, AkXML_820::IAkVariable::TargetRole, false, 0);
    vars.AddContVar("x", "x", 0.0, 4.0, AkXML_820::IAkVariable::InputRole, false, 0);
    AkALM_820::ALMSettings settings;
    ASSERT_TRUE(settings.SetDependent(0));
    ASSERT_GT(settings.AddCovariate(1), 0);
    ReVero_820::AkRegRecordValidator validator;
    // Two empty lists, because the line model has a covariate and no factors.
    validator.SetRecordInfo(settings.GetVariableTypes(), {}, {}, 0);

    ALMSCORE_NAMESPACE_820::ALMScorer scorer(almtest::NewLineDesign(), true, true);
    // The coefficients are set, not estimated, so the residuals are the chosen deviations d and do
    // not shift with a fit.
    ASSERT_TRUE(scorer.SetEstimatedParameters({1.0, 2.0}, 2));
    // (X'X)^-1 of x = 0..4 with an intercept: X'X = [5 10; 10 30], determinant 50.
    auto* g = new ReVero_820::AkSymMatrix(2, true);
    // The inverse is [30 -10; -10 5] / 50. The matrix is symmetric, so just one of the two
    // off-diagonal elements is set.
    g->SetElem(0, 0, 30.0 / 50.0);
    g->SetElem(1, 0, -10.0 / 50.0);
    g->SetElem(1, 1, 5.0 / 50.0);
    scorer.SetGMatrix(g);
    // SSE over its degrees of freedom: five records minus two parameters leave 3.
    scorer.SetMeanSquareError(4e-12 / 3.0);

    const double d[] = {1e-6, -1e-6, 1e-6, -1e-6, 0.0};
    aktest::VectorRecordSource source;
    // The values follow the order in which the variables were added: y first, then x.
    for (int i = 0; i < 5; ++i) source.Add({1.0 + 2.0 * i + d[i], static_cast<double>(i)});
    ReVero_820::AkCancelInfo cancel;
    // The SSE of 4e-12 lies between the two tolerances: below 1e-10, so it becomes exactly 0, and
    // above 1e-13, so it is kept although it is under 1e-8.
    for (double tolerance : {1e-10, 1e-13}) {
        SCOPED_TRACE(tolerance);
        ALMScoringDataPass pass(settings, vars, cancel, &scorer, 5.0, 1.0);
        pass.SetRecValidator(validator);
        pass.SetToleranceForSSE(tolerance);
        EXPECT_TRUE(pass.DoScoringDataPass(source, nullptr).IsOK());
        if (tolerance > 4e-12) {
            EXPECT_EQ(pass.GetReComputedSSE(), 0.0);
        } else {
            EXPECT_NEAR(pass.GetReComputedSSE(), 4e-12, 1e-20);
        }
    }
}

}  // namespace alm_scoring_data_pass_test
