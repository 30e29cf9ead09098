// Cross-validation of the replayed kyphosis tree (rpart's, pruned with cp = 0.03) against a
// transcription of the fold sampler and fixed-split fold trees (tools/refgen/tree_cv_kyphosis.py).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/TreeFixtures.h"
#include "treecache/NodeDataSource.h"
#include "treecache/CrossValidation.h"
#include "treecommon/SystemMissing.h"
#include "treecommon/TreeStatusCodes.h"

namespace cross_validation_test {

using AkTree_800::AkStatus;
using treetest::Grower;
using Action = treetest::ScriptedAlgorithm::Action;
namespace codes = AkTree_800::TreeStatusCodes;

// Splits a comma-separated file into rows of strings. An empty line would give a row without
// fields, and the callers read f[0] at once, so their files must not contain one.
std::vector<std::vector<std::string>> Lines(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<std::vector<std::string>> out;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string x;
        while (std::getline(s, x, ',')) f.push_back(x);
        // getline yields no field after a final comma: "a,b," would give two fields instead of
        // three. The empty one is added here to keep the column count.
        if (!line.empty() && line.back() == ',') f.emplace_back();
        out.push_back(f);
    }
    return out;
}

std::vector<std::vector<double>> Kyphosis() {
    std::vector<std::vector<double>> rows;
    for (const auto& f : Lines(std::string(AK_TESTDATA_DIR) + "/kyphosis.csv")) {
        // The header is recognised by its leading quote. The other rows must be numeric
        // throughout, since stod throws on anything else.
        if (f[0].front() == '"') continue;
        std::vector<double> row;
        for (const std::string& x : f) row.push_back(std::stod(x));
        rows.push_back(row);
    }
    return rows;
}

// Builds one rule per split line, stored under the key in the second field; other kinds of line
// are skipped. A repeated key would replace the earlier rule.
treetest::Script Script() {
    treetest::Script script;
    for (const auto& f : Lines(std::string(AK_SOURCE_TESTS_DIR) + "/data/rpart_kyphosis_cp03.txt")) {
        if (f[0] != "split") continue;
        auto rule = std::make_shared<tree_800::OSplitRule>(std::stoi(f[2]), std::stod(f[3]));
        rule->SetReverse(f[4] == "1");
        rule->SetProperty(tree_800::kRuleProperty1, true);
        rule->SetMissingValueMapping(0);
        script.fRules[f[1]] = {rule};
    }
    return script;
}

// The position in folds is the unit number, so the unit lines must stand in unit order; their own
// index field is not read. The map holds risk and standard error under the name of the mode.
struct Golden {
    std::vector<int> folds;
    std::map<std::string, std::pair<double, double>> cv;
};

Golden ReadGolden() {
    Golden g;
    for (const auto& f : Lines(std::string(AK_SOURCE_TESTS_DIR) + "/data/cv_kyphosis.txt")) {
        if (f[0] == "unit") g.folds.push_back(std::stoi(f[2]));
        if (f[0] == "cv") g.cv[f[1]] = {std::stod(f[2]), std::stod(f[3])};
    }
    return g;
}

tree_800::CCartSettings Settings(int folds, bool customPriors) {
    tree_800::CCartSettings s;
    tree_800::CoreSettings& core = s.GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    core.GetTargetSettings()->SetNumValues(2);
    for (int i = 0; i < 3; ++i) core.AddPredictorSettings();
    treetest::Permissive(s);
    s.GetStopRule().SetMaxDepth(30);
    s.GetValidationSpec().SetValidationType(tree_800::kValidationCross);
    s.GetValidationSpec().SetNumFolds(folds);
    // The sampler test and the golden folds use the same seed. Changing it here alone would move
    // units to other folds and break the comparison of risks.
    s.GetValidationSpec().SetSeed(12345);
    if (customPriors) {
        s.GetPriors().SetPriorType(tree_800::kPriorsCustom);
        // The priors are sized for the two target values before either is set; 0.6 and 0.4 add up
        // to 1.
        s.GetPriors().Resize(2);
        s.GetPriors().Set(0, 0.6);
        s.GetPriors().Set(1, 0.4);
    }
    return s;
}

// Returns a fully grown tree, ready for CrossValidation. The checks are EXPECT because ASSERT
// cannot be used in a function that returns a value, so a failed growth is recorded and the grower
// still handed back. Callers finish with Destroy and expect 0 from it.
std::unique_ptr<Grower> Grown(int folds = 10, bool customPriors = false) {
    auto g = std::make_unique<Grower>(Settings(folds, customPriors), Kyphosis());
    g->fAlg->GetScript() = Script();
    EXPECT_TRUE(g->fAlg->CreateRoot().IsOK());
    EXPECT_TRUE(g->fAlg->Grow(nullptr).IsOK());
    return g;
}

TEST(TreeCVSampler, QuotasAndFoldsOfTheUnits) {
    // 10 units over 3 folds leave a remainder of 1, which goes to the first fold: 4, 3, 3.
    statcom_800::CVSamplerImp small(10, 10, 1, 3, 0, false, false);
    EXPECT_EQ(small.GetQuota(0), 4);
    EXPECT_EQ(small.GetQuota(1), 3);
    EXPECT_EQ(small.GetQuota(2), 3);
    // The fold of every unit: the held-out fold whose test pass takes it.
    const Golden golden = ReadGolden();
    ASSERT_EQ(golden.folds.size(), 81u);
    std::vector<int> folds(81, -1);
    for (int h = 0; h < 10; ++h) {
        // Both samplers share seed and held-out fold and see the records in the same order, so
        // they assign the same fold to each unit. New ones are built for each h because a pass
        // uses up the quotas.
        statcom_800::CVSamplerImp learning(81, 81, 12345, 10, h, true, false);
        statcom_800::CVSamplerImp test(81, 81, 12345, 10, h, false, false);
        for (int r = 0; r < 81; ++r) {
            const double e = learning.Sample(1, r, tree_800::kLearningSample);
            // Asked right after Sample for the same record, ReplicateSample gives the other side
            // of that assignment: with one unit, 1 in learning means 0 in test.
            EXPECT_EQ(learning.ReplicateSample(1, r, tree_800::kTestSample), 1 - e);
            if (test.Sample(1, r, tree_800::kTestSample) == 1) {
                EXPECT_EQ(e, 0);
                // -1 means that no fold has held this unit out yet, so a unit taken by two folds
                // fails here. A unit taken by none would keep -1 and fail the final comparison.
                EXPECT_EQ(folds[static_cast<std::size_t>(r)], -1);
                folds[static_cast<std::size_t>(r)] = h;
            }
        }
        // One pass over the 81 units uses each quota exactly.
        for (int f = 0; f < 10; ++f) EXPECT_EQ(learning.GetQuota(f), 0);
    }
    EXPECT_EQ(folds, golden.folds);
}

TEST(TreeCrossValidation, PlainAndMatrixModes) {
    const Golden golden = ReadGolden();
    for (bool custom : {false, true}) {
        SCOPED_TRACE(custom ? "matrix" : "plain");
        auto g = Grown(10, custom);
        tree_800::TreeStatistics stats;
        // Asking before the run succeeds but gives missing values, so an OK status alone does not
        // show that a result exists.
        ASSERT_EQ(g->fAlg->GetTreeStatistics(tree_800::kValidationCross, &stats), AkStatus());
        EXPECT_EQ(stats.GetRisk(), systemMissingValue());
        EXPECT_EQ(stats.GetStdError(), systemMissingValue());
        ASSERT_EQ(g->fAlg->CrossValidation(), AkStatus());
        EXPECT_EQ(g->fAlg->GetFolds(), 10);
        ASSERT_EQ(g->fAlg->GetTreeStatistics(tree_800::kValidationCross, &stats), AkStatus());
        const auto& want = golden.cv.at(custom ? "matrix" : "plain");
        EXPECT_NEAR(stats.GetRisk(), want.first, 1e-12);
        EXPECT_NEAR(stats.GetStdError(), want.second, 1e-12);
        // Run once: a second call does nothing.
        EXPECT_EQ(g->fAlg->CrossValidation(), AkStatus());
        // The count would be 20 if the second call had grown the folds again.
        EXPECT_EQ(g->fAlg->GetFolds(), 10);
        EXPECT_EQ(g->Destroy(), 0);
    }
}

TEST(TreeCrossValidation, AFailedFoldLeavesNoResultAndARetryRunsAgain) {
    const Golden golden = ReadGolden();
    auto g = Grown();
    g->fAlg->SetFoldHook(3, Action::kReturn, codes::kCacheFailure);
    EXPECT_EQ(g->fAlg->CrossValidation(), AkStatus(codes::kCacheFailure, false));
    // Folds 0 to 2 finished and fold 3 was started before it failed, which makes 4.
    EXPECT_EQ(g->fAlg->GetFolds(), 4);
    tree_800::TreeStatistics stats;
    ASSERT_EQ(g->fAlg->GetTreeStatistics(tree_800::kValidationCross, &stats), AkStatus());
    EXPECT_EQ(stats.GetRisk(), systemMissingValue());
    EXPECT_EQ(stats.GetStdError(), systemMissingValue());
    ASSERT_EQ(g->fAlg->CrossValidation(), AkStatus());
    // The retry begins again at the first fold instead of resuming: 4 + 10 = 14. The hook does not
    // fire a second time.
    EXPECT_EQ(g->fAlg->GetFolds(), 14);
    ASSERT_EQ(g->fAlg->GetTreeStatistics(tree_800::kValidationCross, &stats), AkStatus());
    EXPECT_NEAR(stats.GetRisk(), golden.cv.at("plain").first, 1e-12);
    EXPECT_EQ(g->Destroy(), 0);
}

TEST(TreeCrossValidation, Refusals) {
    // One fold more than the 81 cases, the smallest number that is refused.
    auto many = Grown(82);
    EXPECT_EQ(many->fAlg->CrossValidation(), AkStatus(codes::kFewerCasesThanFolds, false));
    EXPECT_EQ(many->Destroy(), 0);
    // A forced split is not free.
    auto forced = std::make_unique<Grower>(Settings(10, false), Kyphosis());
    forced->fAlg->GetScript() = Script();
    ASSERT_TRUE(forced->fAlg->CreateRoot().IsOK());
    tree_800::OSplitRule rule(2, 8.5);
    rule.SetMissingValueMapping(0);
    // Passing a rule to GrowOneLevel is what makes the split forced; Grown leaves the choice to
    // the script.
    ASSERT_EQ(forced->fAlg->GrowOneLevel(tree_800::SplitRule(rule), nullptr), AkStatus());
    EXPECT_EQ(forced->fAlg->CrossValidation(), AkStatus(codes::kCrossValidationForced, false));
    EXPECT_EQ(forced->Destroy(), 0);
    // Another validation type.
    tree_800::CCartSettings none = Settings(10, false);
    none.GetValidationSpec().SetValidationType(tree_800::kValidationNone);
    Grower plain(none, Kyphosis());
    ASSERT_TRUE(plain.fAlg->CreateRoot().IsOK());
    EXPECT_EQ(plain.fAlg->CrossValidation(), AkStatus(codes::kCrossValidationNotAsked, false));
    EXPECT_EQ(plain.Destroy(), 0);
}

// A sampler that answers fixed unit counts by record position.
class FixedSampler : public statcom_800::CVSampler {
public:
    explicit FixedSampler(std::vector<double> units) : fUnits(std::move(units)) {}
    // The weight and the kind of sample are ignored, so learning and test answers are equal here,
    // not complementary. The position must lie within the given units.
    double Sample(double, int position, tree_800::DataSample) override { return fUnits[static_cast<std::size_t>(position)]; }
    double ReplicateSample(double w, int position, tree_800::DataSample s) override { return Sample(w, position, s); }

private:
    std::vector<double> fUnits;
};

TEST(TreeRecViewIterator, RecordsOfTheSampleWithTheirUnits) {
    TreeScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.Path().c_str());
    // Target, two predictors, frequency and case weights.
    const skg_800::ViewTemplate view({0, 1, 2, -2, -3}, -1, 0);
    {
        skg_800::NodeDataSource source({&view}, 2, true, true, env);
        VectorTreeRecords records({{1, 10, 20, 3, 0.5}, {0, 11, 21, 2, 1.0}, {1, 12, 22, 3, 2.0}, {0, 13, 23, 1, 1.5}});
        source.OpenIteration(skg_800::kOpenWrite);
        while (records.HasMore() == 0) source.AddRecord(*records.Next());
        // Writing ends before the view is read back below.
        source.CloseIteration();
        skg_800::NodeDataView& v = *source.GetNodeDataViews()[0];
        std::unique_ptr<skg_800::NodeDataViewIterator> rows(v.GetObservations());
        // The frequencies are 3, 2, 3 and 1. The iterator drops records with 0 units and puts the
        // unit count in place of the frequency, while the case weight stays as it was.
        FixedSampler sampler({2, 0, 3, 0});
        statcom_800::RecViewIterator it(*rows, 2, true, true, nullptr, &sampler, tree_800::kLearningSample);
        std::vector<std::vector<double>> got;
        while (it.HasMore() == 0) {
            const AkTree_800::TRecord<double>* r = it.Next();
            // HasMore answers 0 while records remain, but those may all have 0 units. After the
            // third record only such a one is left, so Next can still return null.
            if (r == nullptr) break;
            got.emplace_back(r->GetValues(), r->GetValues() + r->GetSize());
        }
        // The second and the last record have no unit in the sample; the first keeps 2 of 3.
        EXPECT_EQ(got, (std::vector<std::vector<double>>{{1, 10, 20, 2, 0.5}, {1, 12, 22, 3, 2.0}}));
        // The row iterator is released before its view is closed.
        rows.reset();
        v.Close();
    }
    // Checked outside the inner block, once the source is destroyed, so that a leftover cache file
    // would show.
    EXPECT_EQ(dir.CacheEntries(), 0);
}

TEST(TreeCVSampler, UnitsOfARecordSplitBetweenLearningAndTest) {
    for (int h = 0; h < 3; ++h) {
        // Four records of 3 units each make 12 units. A record may be divided, for instance 2
        // units for learning and 1 for test, but the two parts add up to 3.
        statcom_800::CVSamplerImp learning(12, 4, 777, 3, h, true, true);
        statcom_800::CVSamplerImp test(12, 4, 777, 3, h, false, true);
        double heldOut = 0;
        for (int r = 0; r < 4; ++r) {
            const double e = learning.Sample(3, r, tree_800::kLearningSample);
            const double t = test.Sample(3, r, tree_800::kTestSample);
            EXPECT_EQ(e + t, 3);
            EXPECT_EQ(learning.ReplicateSample(3, r, tree_800::kTestSample), t);
            heldOut += t;
        }
        EXPECT_EQ(heldOut, 4);  // quotas of 12 units over 3 folds
    }
}

}  // namespace cross_validation_test
