// The record classifier: host records encoded through the predictors' encoders and dropped
// through the tree.
#include "RulesFixture.h"

#include "treecommon/SystemMissing.h"
#include "treemeta/ContinuousEncoder.h"
#include "treerules/RecordClassifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace record_classifier_test {

using mdt_800::Variant;

// A host record over the values given (element 0 the target).
struct Record {
    // By the time the body runs, v has been moved from, so the pointer and size must come from the
    // member. The pointer refers to this object's own vector, so values should not be resized
    // afterwards.
    explicit Record(std::vector<Variant> v) : values(std::move(v)) { record.Borrow(values.data(), values.size()); }
    std::vector<Variant> values;
    TreeOut_800::VariantRecord record;
};

// Checks the code a single value gets, with a map encoder, a continuous encoder and no encoder at
// all.
TEST(RecordClassifier, EncodedValues) {
    mdt_800::MissingValues unknown;
    mdt_800::DiscreteValues question;
    question.AddItem(mdt_800::EncodingItem(Variant("?"), false));
    unknown.AddEncodingSet(question);
    // "?" has a code of its own, -1, but is also declared user-missing; the table expects the
    // missing value for it, not -1.
    const mdt_800::Variable region = rulestest::Nominal("region", {{"N", 1}, {"S", 2}, {"?", -1}}, &unknown);
    mdt_800::MissingValues minusOne;
    mdt_800::DiscreteValues m1;
    m1.AddItem(mdt_800::EncodingItem(Variant(-1.0), false));
    minusOne.AddEncodingSet(m1);
    const mdt_800::ContinuousEncoder continuous(minusOne);
    // Compared with EXPECT_EQ below, so it has to be a number equal to itself; a NaN would fail
    // every missing row.
    const double missing = systemMissingValue();
    const struct {
        const char* what;
        Variant value;
        const mdt_800::Encoder* encoder;
        double code;
    } cases[] = {
        {"category", Variant("S"), region.GetEncoding(), 2},
        {"user-missing category", Variant("?"), region.GetEncoding(), missing},
        {"unknown category", Variant("X"), region.GetEncoding(), missing},
        {"none, map encoder", Variant(), region.GetEncoding(), missing},
        {"number", Variant(41.5), &continuous, 41.5},
        {"user-missing number", Variant(-1.0), &continuous, missing},
        {"none, continuous encoder", Variant(), &continuous, missing},
        {"none without encoder", Variant(), nullptr, missing},
        {"real without encoder", Variant(2.5), nullptr, 2.5},
        {"integer without encoder", Variant(7L), nullptr, 7},
    };
    // An unknown category and an absent value give the same code as a user-missing one, so the
    // result alone does not tell them apart. Without an encoder numbers pass through, and the
    // integer 7 comes back as the double 7.
    for (const auto& c : cases) EXPECT_EQ(TreeOut_800::GetEncodedValue(c.value, c.encoder), c.code) << c.what;
}

// Classify returns 0 when the record's path meets a selected node and 1 otherwise, while Score
// returns the node where the record ends, whatever is selected.
TEST(RecordClassifier, ClassifyAndScore) {
    const treetest::TreeFixture f = rulestest::RegionTree();
    // Not const, because creating the classifier also resolves the selection against the tree, as
    // the checks on leaf show.
    TreeOut_800::RulesNodeSelection leaf = rulestest::Select(f, {2});
    TreeOut_800::RulesNodeSelection root = rulestest::Select(f, {0});
    std::unique_ptr<TreeOut_800::RecordClassifier> none(TreeOut_800::RuleFactory::CreateRecordClassifier(f.tree.get(), f.meta.get()));
    std::unique_ptr<TreeOut_800::RecordClassifier> toLeaf(
        TreeOut_800::RuleFactory::CreateRecordClassifier(f.tree.get(), f.meta.get(), leaf));
    std::unique_ptr<TreeOut_800::RecordClassifier> toRoot(
        TreeOut_800::RuleFactory::CreateRecordClassifier(f.tree.get(), f.meta.get(), root));
    // The selection was synchronised with the tree.
    ASSERT_EQ(leaf.GetResolvedNodes().size(), 1u);
    EXPECT_EQ(leaf.GetResolvedNodes()[0].first, f.tree->GetNode(2));

    const struct {
        Variant target;
        Variant region;
        int node;  // -1: the record ends at the root (no branch takes it)
    } cases[] = {
        {Variant("yes"), Variant("E"), 2},
        {Variant("no"), Variant("N"), 1},
        {Variant(), Variant("S"), 1},
        {Variant(3.0), Variant("E"), 2},  // the target is never read
        {Variant("no"), Variant(), -1},
        {Variant("no"), Variant("W"), -1},
    };
    for (const auto& c : cases) {
        Record r({c.target, c.region});
        // A record that no branch takes stays at the root, so -1 is turned into node 0 for the
        // comparison.
        const tree_800::NodeImp* expected = f.tree->GetNode(c.node < 0 ? 0 : c.node);
        EXPECT_EQ(toLeaf->Score(r.record), expected);
        EXPECT_EQ(toLeaf->Classify(r.record), c.node == 2 ? 0 : 1);
        EXPECT_EQ(none->Classify(r.record), 1);
        // The selected root is on every path, so even a record ending in leaf 2 gives 0 here,
        // while the classifier without a selection gives 1 for all of them.
        EXPECT_EQ(toRoot->Classify(r.record), 0);
    }

    // A selected node the tree does not have is reached by no record.
    TreeOut_800::RulesNodeSelection gone = rulestest::Select(f, {2});
    // This tree has only a root, so id 2 of the selection resolves to nothing, although the
    // metadata still describes the two-value record.
    const treetest::TreeFixture other = treetest::RootOnlyFixture();
    std::unique_ptr<TreeOut_800::RecordClassifier> toGone(
        TreeOut_800::RuleFactory::CreateRecordClassifier(other.tree.get(), f.meta.get(), gone));
    Record e({Variant("yes"), Variant("E")});
    EXPECT_EQ(toGone->Classify(e.record), 1);

    // A record of another size than predictors + 1 is never read past its end.
    for (const std::vector<Variant>& values :
         {std::vector<Variant>{}, std::vector<Variant>{Variant("yes")},
          std::vector<Variant>{Variant("yes"), Variant("E"), Variant("E")}}) {
        Record r(values);
        // This tree expects two values, the target and region. With 0, 1 or 3 values even the
        // selected root is not matched, and Score gives null, unlike a record that fits but ends
        // at the root.
        EXPECT_EQ(toRoot->Classify(r.record), 1) << values.size();
        EXPECT_EQ(toLeaf->Score(r.record), nullptr) << values.size();
    }
}

TEST(RecordClassifier, NodesOfTheFixtureTree) {
    // Root: region N, S -> node 1, E and missing -> node 2, W -> node 3; node 1: age > 40 ->
    // node 4, else node 5 (missing to node 4); node 2: grade up to B -> node 6, else node 7.
    const treetest::TreeFixture f = treetest::ClassificationFixture();
    // Nodes 4 and 7 have different parents and neither sibling set is complete, so both stay
    // selected instead of merging.
    TreeOut_800::RulesNodeSelection selected = rulestest::Select(f, {4, 7});
    std::unique_ptr<TreeOut_800::RecordClassifier> classifier(
        TreeOut_800::RuleFactory::CreateRecordClassifier(f.tree.get(), f.meta.get(), selected));
    // An age of -1 is below 40 but is user-missing, so it goes to node 4 and not to node 5. The
    // region "?" follows the missing branch to node 2, where grade C leads on to node 7.
    const struct {
        Variant region;
        Variant age;
        Variant grade;
        int node;
    } cases[] = {
        {Variant("N"), Variant(50.0), Variant("A"), 4}, {Variant("S"), Variant(30.0), Variant("C"), 5},
        {Variant("S"), Variant(), Variant("C"), 4},     {Variant("S"), Variant(-1.0), Variant("C"), 4},
        {Variant("E"), Variant(50.0), Variant("B"), 6}, {Variant("E"), Variant(50.0), Variant("C"), 7},
        {Variant("?"), Variant(20.0), Variant("C"), 7}, {Variant("W"), Variant(20.0), Variant("A"), 3},
    };
    for (const auto& c : cases) {
        Record r({Variant("good"), c.region, c.age, c.grade, Variant(1500.0), Variant()});
        EXPECT_EQ(classifier->Score(r.record), f.tree->GetNode(c.node)) << c.node;
        // The conditional operator binds more loosely than ||, so this expects 0 for nodes 4 and 7
        // and 1 for the others.
        EXPECT_EQ(classifier->Classify(r.record), c.node == 4 || c.node == 7 ? 0 : 1) << c.node;
    }
}

}  // namespace record_classifier_test
