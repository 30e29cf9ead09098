// What the tree metadata, the writers and the rule export rely on in the two outside tree
// libraries, checked against our stand-ins, and the hand-built trees of TreeFixture.h.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TreeFixture.h"
#include "treecommon/AIterator.h"
#include "treecommon/AkStatus.h"
#include "treecommon/EnvironmentSettings.h"
#include "treemeta/TreeMetaStatus.h"
#include "treecommon/Progress.h"
#include "treecommon/RefCount.h"
#include "treecommon/SystemMissing.h"
#include "treecommon/TRecord.h"
#include "treesettings/AlgSettings.h"
#include "treesettings/NodeImp.h"
#include "treesettings/SplitRuleImp.h"

namespace tree_interface_test {

using namespace tree_800;

const double kInf = std::numeric_limits<double>::infinity();

// Upper-cases its input: the host's converter as the writers call it.
class UpperTranscoder : public AkTree_800::Transcoder {
public:
    // Copying first and then changing out in place means the input is never altered through in,
    // and the result has the same length.
    int Convert(const std::string& in, std::string& out) override {
        out = in;
        // The plain range test touches only a to z and does not depend on the locale; all other
        // bytes pass unchanged.
        for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        return 0;
    }
};

// Counts its destruction through Unreferenced.
class Counted : public AkTree_800::RefCount {
public:
    // The counter belongs to the caller and must outlive the object and all copies of it, because
    // the destructor writes to it.
    explicit Counted(int* gone) : fpGone(gone) {}
    ~Counted() override { ++*fpGone; }

private:
    int* fpGone;
};

TEST(TreeInterface, CommonTypes) {
    // The system-missing value is the lowest finite double, not a NaN, so it can be tested with ==
    // as the code here does.
    EXPECT_EQ(systemMissingValue(), -std::numeric_limits<double>::max());

    EXPECT_TRUE(AkTree_800::AkStatus().IsOK());
    // The second argument marks a warning: the code is kept, but IsError stays false. With false,
    // as below, a code counts as an error.
    const AkTree_800::AkStatus warning(10034, true);
    EXPECT_FALSE(warning.IsError());
    EXPECT_EQ(warning.GetErrorCode(), 10034);
    EXPECT_TRUE(AkTree_800::AkStatus(mdt_800::TreeMetaStatus::kMissingSetHoldsNone, false).IsError());

    const AkTree_800::AkVersionImp version(3, 4, 5, 6, "stamp");
    EXPECT_EQ(version.GetMajor(), 3);
    EXPECT_EQ(version.GetMinor(), 4);
    EXPECT_EQ(version.GetRevision(), 5);

    AkTree_800::EnvironmentSettings env;
    // Either null or an empty text may stand for no directory, so users of the settings have to be
    // ready for both.
    EXPECT_TRUE(env.GetTempDirectory() == nullptr || env.GetTempDirectory()[0] == '\0');
    env.SetCPTempDirectory("/tmp");
    std::unique_ptr<AkTree_800::EnvironmentSettings> clone(env.Clone());
    // The directory set before the call has to arrive in the clone; the checks after it accept any
    // positive default.
    EXPECT_STREQ(clone->GetTempDirectory(), "/tmp");
    EXPECT_GT(clone->GetMemBufSize(), 0);
    EXPECT_GT(clone->GetNumExtSortTempFiles(), 0);
    EXPECT_FALSE(clone->HasHostStorage());

    UpperTranscoder upper;
    // Calls through the base class, as code that only knows the interface would.
    AkTree_800::Transcoder& transcoder = upper;
    std::string out;
    transcoder.Convert("Node 1", out);
    EXPECT_EQ(out, "NODE 1");

    int gone = 0;
    // Must come from new, because the last Release deletes it. The count starts at 0, so two
    // AddRef calls need two Release calls: gone stays 0 after the first and becomes 1 after the
    // second.
    Counted* object = new Counted(&gone);
    AkTree_800::RefCount::AddRef(object);
    AkTree_800::RefCount::AddRef(object);
    // The copy takes over the pointer to gone and will add to it when it is destroyed at the end
    // of the test. That comes after the checks, and gone was declared earlier, so it still exists
    // then.
    Counted copy(*object);  // a copy starts its own count
    EXPECT_EQ(copy.GetRefCount(), 0);
    AkTree_800::RefCount::Release(object);
    EXPECT_EQ(gone, 0);
    AkTree_800::RefCount::Release(object);
    EXPECT_EQ(gone, 1);

    // Declaring it is the whole check: the template must compile and construct for double.
    AkTree_800::TRecord<double> record;
    (void)record;
}

TEST(TreeInterface, SettingsTypes) {
    // The numbers are fixed here because code that stores or compares them as plain integers would
    // break without notice if they were renumbered.
    EXPECT_EQ(CCartSettings().GetAlgorithmType(), 1);
    EXPECT_EQ(RCartSettings().GetAlgorithmType(), 0);
    EXPECT_EQ(RChaidSettingsImp().GetAlgorithmType(), 2);
    EXPECT_EQ(CChaidSettingsImp().GetAlgorithmType(), 3);
    EXPECT_EQ(QuestSettingsImp().GetAlgorithmType(), 4);
    EXPECT_EQ(static_cast<int>(kValidationNone), 0);
    EXPECT_EQ(static_cast<int>(kValidationTestSample), 1);
    EXPECT_EQ(static_cast<int>(kValidationCross), 2);
    EXPECT_EQ(static_cast<int>(kLearningSample), 0);
    EXPECT_EQ(static_cast<int>(kTestSample), 1);
    EXPECT_EQ(static_cast<int>(global_800::kUnknown), 3);
    EXPECT_EQ(static_cast<int>(global_800::kStringStorage), 1);

    CChaidSettingsImp chaid;
    ASSERT_NE(chaid.GetPriors(), nullptr);
    CoreSettings& core = chaid.GetCoreSettings();
    // The settings answered here stay inside core and are changed in place, so they must not be
    // deleted by the caller.
    VariableSettings* p = core.AddPredictorSettings();
    p->SetMissingValueCode(-1);
    p->SetMeasureLevel(global_800::kOrdinal);
    core.SetFreqWeightFlag(true);
    // Cloning through the base class must carry over the predictors and flags set above, while the
    // case weight flag, which was not set, stays false.
    std::unique_ptr<AlgSettings> copy(chaid.Clone());
    ASSERT_EQ(copy->GetCoreSettings().GetNumPredictors(), 1);
    EXPECT_EQ(copy->GetCoreSettings().GetPredictorSettings(0)->GetMeasureLevel(), global_800::kOrdinal);
    EXPECT_EQ(copy->GetCoreSettings().GetPredictorSettings(0)->GetMissingValueCode(), -1);
    EXPECT_TRUE(copy->GetCoreSettings().GetFreqWeightFlag());
    EXPECT_FALSE(copy->GetCoreSettings().GetCaseWeightFlag());
    // An index past the last predictor answers null, so callers can test the pointer.
    EXPECT_EQ(copy->GetCoreSettings().GetPredictorSettings(1), nullptr);
}

// The nine statistic flags of the node statistics, with the values the writers ask by.
TEST(TreeInterface, SplitRuleStatisticsAndMapping) {
    // The arguments are the predictor index, 3, and the number of children, 2, as read back
    // further down.
    NSplitRule rule(3, 2);
    // Categories 0 and 5 go to child 1 and category 4 to child 0, which is what GetMappedValues(1)
    // has to gather as {0, 5}.
    rule.SetCatMapping(0, 1);
    rule.SetCatMapping(4, 0);
    rule.SetCatMapping(5, 1);
    const struct { StatisticFlag flag; int value; } flags[] = {
        {kImprovement, 0x101}, {kFStatistic, 0x201}, {kLeveneF, 0x801}, {kChiSquare, 0x401},
        {kAssociation, 0x1002}, {kPValue, 0x2002}, {kAdjustedPValue, 0x4002}, {kDF1, 0x8004},
        {kDF2, 0x10008},
    };
    // An arbitrary start value that no statistic here has, so a write by a failed GetStatistic
    // would show.
    double x = -7;
    for (const auto& f : flags) {
        EXPECT_EQ(static_cast<int>(f.flag), f.value);
        EXPECT_FALSE(rule.GetStatistic(f.flag, &x));
        EXPECT_EQ(x, -7);  // untouched when absent
    }
    // Half of the flag's own value differs for each flag, for example 0x101 = 257 gives 128.5, so
    // two statistics stored in the same place would be noticed.
    for (const auto& f : flags) rule.SetStatistic(f.flag, f.value / 2.0);
    // Overwrites the value from the loop; an infinite F must be stored and reported as present,
    // not treated as absent.
    rule.SetStatistic(kFStatistic, kInf);
    // Reading goes through a SplitRule made from the rule, so this also checks that the statistics
    // and the mapping arrive there.
    const SplitRule handle(rule);
    for (const auto& f : flags) {
        ASSERT_TRUE(handle.GetStatistic(f.flag, &x));
        EXPECT_EQ(x, f.flag == kFStatistic ? kInf : f.value / 2.0);
    }
    EXPECT_EQ(handle.GetPredictorIndex(), 3);
    EXPECT_EQ(handle.GetNumChildren(), 2);
    // No child was set for missing values, and a negative number says so.
    EXPECT_LT(handle.GetMissingValueMapping(), 0);
    std::unique_ptr<ValueSet> one(handle.GetMappedValues(1));
    const NValueSet* codes = dynamic_cast<const NValueSet*>(one.get());
    ASSERT_NE(codes, nullptr);
    EXPECT_EQ(codes->GetCodes(), (std::vector<int>{0, 5}));
    // Children are numbered 0 and 1, so 2 has no value set. The unique_ptr takes ownership of
    // whatever is answered.
    EXPECT_EQ(std::unique_ptr<ValueSet>(handle.GetMappedValues(2)), nullptr);

    // A cut at 2.5 splits the line in two: child 0 takes everything up to and including 2.5, child
    // 1 everything above it.
    OSplitRule ordered(0, 2.5);
    std::unique_ptr<ValueSet> low(ordered.GetMappedValues(0));
    const OValueSet* range = dynamic_cast<const OValueSet*>(low.get());
    ASSERT_NE(range, nullptr);
    EXPECT_FALSE(range->IsBoundedLeft());
    EXPECT_TRUE(range->IsBoundedRight());
    EXPECT_FALSE(range->IsOpenRight());
    EXPECT_EQ(range->GetUpper(), 2.5);
    std::unique_ptr<ValueSet> high(ordered.GetMappedValues(1));
    EXPECT_FALSE(dynamic_cast<const OValueSet&>(*high).IsBoundedRight());  // the top interval
    const OValueSet copied = *range;
    EXPECT_EQ(copied.GetUpper(), 2.5);
}

TEST(TreeInterface, NodesOfTheClassificationFixture) {
    treetest::TreeFixture f = treetest::ClassificationFixture();
    const Node* root = f.tree->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(f.tree->HasClassificationTree());
    EXPECT_EQ(root->GetNumChildren(), 3u);
    EXPECT_EQ(root->GetBiggestChildPos(), 0);
    EXPECT_EQ(root->GetNumCompetitors(), 2u);
    EXPECT_EQ(root->GetNumSurrogates(), 2u);
    // Competitor 0 is the split in use and the later ones are alternatives that were not chosen.
    // Each call answers an object the caller owns, hence the unique_ptr.
    std::unique_ptr<SplitRuleImp> split(root->GetCompetitor(0));
    std::unique_ptr<SplitRuleImp> unchosen(root->GetCompetitor(1));
    std::unique_ptr<SplitRuleImp> surrogate(root->GetSurrogate(0));
    EXPECT_EQ(split->GetPredictorIndex(), 0);
    EXPECT_EQ(split->GetMissingValueMapping(), 1);
    EXPECT_EQ(unchosen->GetPredictorIndex(), 3);
    EXPECT_EQ(std::unique_ptr<ValueSet>(surrogate->GetMappedValues(2)), nullptr);  // no value set
    EXPECT_EQ(std::unique_ptr<SplitRuleImp>(root->GetCompetitor(2)), nullptr);

    // Both start at 1, a value that differs from the expected 18 and 80, so it is clear whether
    // the call wrote to them.
    double low = 1, high = 1;
    EXPECT_TRUE(root->GetPredictorRange(1, &low, &high));
    EXPECT_EQ(low, 18);
    EXPECT_EQ(high, 80);
    low = high = 1;
    EXPECT_FALSE(root->GetPredictorRange(0, &low, &high));
    EXPECT_EQ(low, 1);  // left as it was

    // Probabilities: present on the leaves of the learning sample, negative elsewhere.
    const ClsInfo* rootInfo = root->GetClsInfo(kLearningSample);
    ASSERT_NE(rootInfo, nullptr);
    // The root has children, so it carries no probability, and a negative number stands for that.
    // Callers must test the sign before using it.
    EXPECT_LT(rootInfo->GetClassProbability(0), 0);
    EXPECT_EQ(rootInfo->GetNumClasses(), 2);
    EXPECT_EQ(rootInfo->GetPrediction(), 0);
    EXPECT_DOUBLE_EQ(rootInfo->GetClassPercent(1), 0.4);
    const Node* leaf = f.tree->GetNode(4);
    ASSERT_NE(leaf, nullptr);
    EXPECT_NEAR(leaf->GetClsInfo(kLearningSample)->GetClassProbability(1), 26.0 / 32, 1e-15);
    EXPECT_LT(leaf->GetClsInfo(kTestSample)->GetClassProbability(1), 0);
    EXPECT_EQ(leaf->GetRegInfo(kLearningSample), nullptr);
    // Node sizes can be fractions, as with weighted cases, so they must not be cut to an integer.
    EXPECT_EQ(root->GetNodeSize(kTestSample), 100.0 / 3);

    std::unique_ptr<SplitRuleImp> ageSplit(f.tree->GetNode(1)->GetCompetitor(0));
    double fStats = 0;
    ASSERT_TRUE(ageSplit->GetStatistic(kFStatistic, &fStats));
    // The infinite F has to survive the way through the tree, not only in a rule on its own as
    // checked above.
    EXPECT_EQ(fStats, kInf);

    // Every node once, parents before children, ids unique.
    PrefixNodeIterator nodes(root);
    std::vector<unsigned> order;
    // HasMore answers 0 while there are nodes left, the reverse of what the name suggests, so the
    // loop must compare with 0.
    while (nodes.HasMore() == 0) {
        const Node* node = nodes.Next();
        if (node != nullptr) order.push_back(node->GetId());
    }
    // Each subtree is finished before the next begins: node 1 with 4 and 5, node 2 with 6 and 7,
    // then 3.
    EXPECT_EQ(order, (std::vector<unsigned>{0, 1, 4, 5, 2, 6, 7, 3}));
    EXPECT_EQ(nodes.Next(), nullptr);

    // Records in column order of the predictors, encoded by the metadata's encoders.
    const double sysmis = systemMissingValue();
    const mdt_800::ModelMetadata& meta = *f.meta;
    // Encodes with the predictor's own encoder, so the records hold the same codes that the splits
    // were built on. The reference to meta is valid as long as the fixture f.
    auto code = [&meta](int i, const mdt_800::Variant& v) {
        return meta.GetPredictors()[static_cast<std::size_t>(i)].GetEncoding()->Encode(v);
    };
    // Each record has one value for each of the five predictors, and leaf is the id of the node
    // where it should end.
    struct Case { std::vector<double> values; unsigned leaf; };
    const Case cases[] = {
        {{code(0, "N"), code(1, 55L), code(2, "A"), 0, 0}, 4},
        {{code(0, "S"), code(1, 30L), code(2, "C"), 0, 0}, 5},
        {{code(0, "S"), code(1, -1L), code(2, "C"), 0, 0}, 4},  // user-missing age: child 0
        {{code(0, "E"), code(1, 30L), code(2, "B"), 0, 0}, 6},
        {{sysmis, code(1, 30L), code(2, "C"), 0, 0}, 7},        // missing region: child 1
        // The map encoder's missing code -1 is no category of the split: the age surrogate decides.
        {{code(0, "?"), code(1, 30L), code(2, "C"), 0, 0}, 5},
        {{code(0, "W"), 0, 0, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        // Only a bare pointer is passed, without a length, so a record must be long enough for
        // every predictor a split or surrogate may read.
        const NodeImp* reached = root->DropObservationThroughTree(c.values.data());
        ASSERT_NE(reached, nullptr);
        EXPECT_EQ(reached->GetId(), c.leaf);
    }
    // For the age predictor -1 is a declared missing value and becomes the system-missing code,
    // unlike the -1 that the map encoder uses as its own missing code.
    EXPECT_EQ(code(1, -1L), sysmis);
    const std::vector<double> toSix = {code(0, "E"), 0, code(2, "A"), 0, 0};
    // With a target node the call answers that node when the record reaches it, and null when the
    // record takes another path, as for node 3.
    EXPECT_EQ(root->DropObservationThroughTree(toSix.data(), f.tree->GetNode(6)), f.tree->GetNode(6));
    EXPECT_EQ(root->DropObservationThroughTree(toSix.data(), f.tree->GetNode(3)), nullptr);

    // The settings copy carries the metadata's levels and missing codes.
    std::unique_ptr<AlgSettings> settings(f.tree->GetAlgSettings());
    const CoreSettings& core = settings->GetCoreSettings();
    ASSERT_EQ(core.GetNumPredictors(), 5);
    EXPECT_EQ(core.GetPredictorSettings(0)->GetMeasureLevel(), global_800::kNominal);
    EXPECT_EQ(core.GetPredictorSettings(2)->GetMeasureLevel(), global_800::kOrdinal);
    // The missing code depends on the encoder: -1 for this predictor, but the system-missing value
    // for age, which is passed through as a number.
    EXPECT_EQ(core.GetPredictorSettings(3)->GetMissingValueCode(), -1);
    EXPECT_EQ(core.GetPredictorSettings(1)->GetMissingValueCode(), sysmis);
    EXPECT_TRUE(core.GetFreqWeightFlag());

    TreeStatistics stats;
    ASSERT_TRUE(f.tree->GetTreeStatistics(kValidationNone, &stats).IsOK());
    EXPECT_EQ(stats.GetRisk(), 0.3);
    EXPECT_EQ(stats.GetStdError(), 0.045);
}

TEST(TreeInterface, OtherFixtures) {
    treetest::TreeFixture regression = treetest::RegressionFixture();
    EXPECT_FALSE(regression.tree->HasClassificationTree());
    const Node* root = regression.tree->GetRoot();
    ASSERT_NE(root, nullptr);
    // A regression tree has RegInfo in place of ClsInfo, so callers have to test the pointer for
    // the kind they want.
    EXPECT_EQ(root->GetClsInfo(kLearningSample), nullptr);
    const RegInfo* info = root->GetRegInfo(kTestSample);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetPrediction(), 1501.5);
    EXPECT_EQ(info->GetStdDev(), 300.25);
    // A standard deviation can be absent, and the system-missing value then takes its place; it
    // must not be used in arithmetic.
    EXPECT_EQ(regression.tree->GetNode(4)->GetRegInfo(kLearningSample)->GetStdDev(), systemMissingValue());
    EXPECT_EQ(regression.tree->GetNode(3)->GetRegInfo(kLearningSample)->GetNumBins(), 2);
    EXPECT_NE(regression.meta->GetCaseWeight(), nullptr);
    // A target without an encoder is allowed, so the pointer needs a test before use.
    EXPECT_EQ(regression.meta->GetTarget().GetEncoding(), nullptr);

    treetest::TreeFixture rootOnly = treetest::RootOnlyFixture();
    ASSERT_NE(rootOnly.tree->GetRoot(), nullptr);
    EXPECT_EQ(rootOnly.tree->GetRoot()->GetNumChildren(), 0u);
    EXPECT_EQ(rootOnly.tree->GetRoot()->GetNumCompetitors(), 0u);
    // Here the root is itself a leaf and does carry a probability, unlike the root with children
    // in the classification fixture.
    EXPECT_GE(rootOnly.tree->GetRoot()->GetClsInfo(kLearningSample)->GetClassProbability(0), 0);

    treetest::TreeFixture none = treetest::NoRootFixture();
    // A tree without a root is a valid state: node lookups answer null and the statistics answer
    // an error status.
    EXPECT_EQ(none.tree->GetRoot(), nullptr);
    EXPECT_EQ(none.tree->GetNode(0), nullptr);
    TreeStatistics stats;
    EXPECT_TRUE(none.tree->GetTreeStatistics(kValidationNone, &stats).IsError());
    // The iterator accepts a null root and reports the end at once, so callers need no test of
    // their own before the loop.
    PrefixNodeIterator nothing(none.tree->GetRoot());
    EXPECT_NE(nothing.HasMore(), 0);
    // The metadata does not depend on the tree and keeps all its predictors.
    EXPECT_EQ(none.meta->GetPredictors().size(), 5u);
}

}  // namespace tree_interface_test
