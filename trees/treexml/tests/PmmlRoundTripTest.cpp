// The fixture trees' PMML documents scored back through the scoring core's model factory: every
// record reaches the node the tree itself sends it to, with its class and probabilities, or its
// regression prediction; and every document validates against the PMML 4.1 schema.
#include "TreeXmlFixture.h"

#include "FactoryFixture.h"
#include "support/TreeFixtures.h"
#include "SchemaLint.h"
#include "AdapterFixture.h"
#include "AdapterGrowth.h"
#include "SplitMix64.h"
#include "ThrownMessage.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmMessageIds.h"
#include "treecommon/SystemMissing.h"
#include "treeeval/TreeClsResult.h"
#include "treeeval/TreeRegResult.h"
#include "treemeta/BinEncoder.h"
#include "treemeta/EncodingSet.h"
#include "treemeta/MapEncoder.h"
#include "treeinput/TreeInputAdapter.h"
#include "treesettings/AlgSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace pmml_round_trip_test {

using namespace AkVelmoraScore_820;

using PmmlRoundTrip = treetest::FactoryReading;

// A host value: text, number, or missing (monostate).
using HostValue = std::variant<std::monostate, std::string, double>;

// The node a record of codes reaches: the split, its surrogates, else the biggest child, as
// the document's surrogate predicates (ending in True on the biggest child) route it.
const tree_800::Node* Terminal(const tree_800::Node* node, const std::vector<double>& codes) {
    while (node->GetNumChildren() > 0) {
        int child = node->Classify(codes.data());
        if (child < 0) child = node->GetBiggestChildPos();
        node = node->GetChild(static_cast<unsigned>(child));
    }
    return node;
}

double CodeOf(const mdt_800::Variable& v, const HostValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return systemMissingValue();
    const mdt_800::Variant variant = std::holds_alternative<std::string>(value) ? mdt_800::Variant(std::get<std::string>(value))
                                                                              : mdt_800::Variant(std::get<double>(value));
    const mdt_800::Encoder* encoder = v.GetEncoding();
    if (encoder == nullptr) return variant;
    const mdt_800::MissingValues* missing = encoder->GetMissingValues();
    if (missing != nullptr && missing->IsMissing(variant)) return systemMissingValue();
    return encoder->Encode(variant);
}

// Every combination of the values given per predictor (a predictor without values missing).
std::vector<std::vector<HostValue>> Combinations(const std::vector<std::vector<HostValue>>& choices) {
    std::vector<std::vector<HostValue>> rows(1);
    for (const auto& options : choices) {
        std::vector<std::vector<HostValue>> next;
        for (const auto& row : rows) {
            for (const HostValue& v : options.empty() ? std::vector<HostValue>{HostValue()} : options) {
                next.push_back(row);
                next.back().push_back(v);
            }
        }
        rows = std::move(next);
    }
    return rows;
}

// The class shares a classification document gives: the leaf's probabilities (PMML), or its
// class percentages (tree XML, which carries no probabilities).
enum class Shares { kProbabilities, kPercentages };

// The text of a target class: the first value its code decodes to.
std::string ClassText(const mdt_800::Variable& target, int k) {
    const std::vector<mdt_800::Variant> values = target.GetEncoding()->Decode(k).GetAllValues();
    return values.empty() ? std::string() : static_cast<const std::string&>(values.front());
}

// The tree's own leaf of a record of codes; by default Terminal (the hand-built fixtures carry
// no default child), for grown trees the tree's own DropObservationThroughTree.
using Leaf = std::function<const tree_800::Node*(const tree_800::Node* root, const std::vector<double>& codes)>;

void Score(const treetest::TreeFixture& f, const std::unique_ptr<SkTreePMMLModel>& model,
           const std::vector<std::vector<HostValue>>& choices, Shares shares = Shares::kProbabilities,
           const Leaf& leaf = Terminal) {
    const std::vector<mdt_800::Variable>& predictors = f.meta->GetPredictors();
    CaseRecord record;
    for (const mdt_800::Variable& v : predictors) {
        if (v.GetStorageType() == global_800::kStringStorage) {
            record.Add(v.GetName(), new StringValue(""));
        } else {
            record.Add(v.GetName(), new NumericValue(0.0));
        }
    }
    ScoreResult* result = nullptr;
    for (const std::vector<HostValue>& row : Combinations(choices)) {
        std::vector<double> codes;
        std::string trace;
        for (size_t p = 0; p < predictors.size(); ++p) {
            const std::string& name = predictors[p].GetName();
            codes.push_back(CodeOf(predictors[p], row[p]));
            if (std::holds_alternative<std::string>(row[p])) {
                record.SetValue(name, std::get<std::string>(row[p]));
                trace += name + "=" + std::get<std::string>(row[p]) + " ";
            } else if (std::holds_alternative<double>(row[p])) {
                record.SetValue(name, std::get<double>(row[p]));
                char number[32];
                std::snprintf(number, sizeof number, "%.17g", std::get<double>(row[p]));
                trace += name + "=" + number + " ";
            } else {
                record.SetMissingValue(name);
                trace += name + "=missing ";
            }
        }
        SCOPED_TRACE(trace);
        const tree_800::Node* expected = leaf(f.tree->GetRoot(), codes);
        ASSERT_NE(expected, nullptr);
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        ASSERT_NE(result, nullptr);
        if (f.tree->HasClassificationTree()) {
            const auto* answer = dynamic_cast<const TreeClsResult*>(result);
            ASSERT_NE(answer, nullptr);
            EXPECT_EQ(answer->GetNodeID(), std::to_string(expected->GetId()));
            const tree_800::ClsInfoImp* info = expected->GetClsInfo(tree_800::kLearningSample);
            EXPECT_EQ(answer->GetPrediction()->GetString(), ClassText(f.meta->GetTarget(), info->GetPrediction()));
            ASSERT_EQ(answer->GetAllValuePercent().size(), static_cast<size_t>(info->GetNumClasses()));
            for (int k = 0; k < info->GetNumClasses(); ++k) {
                const double share =
                    shares == Shares::kProbabilities ? info->GetClassProbability(k) : info->GetClassPercent(k);
                EXPECT_NEAR(answer->GetAllValuePercent()[static_cast<size_t>(k)].second, share, 1e-12);
            }
        } else {
            const auto* answer = dynamic_cast<const TreeRegResult*>(result);
            ASSERT_NE(answer, nullptr);
            EXPECT_EQ(answer->GetNodeID(), std::to_string(expected->GetId()));
            const double prediction = expected->GetRegInfo(tree_800::kLearningSample)->GetPrediction();
            EXPECT_NEAR(answer->GetPrediction()->GetDouble(), prediction, 1e-12 * std::fabs(prediction));
        }
    }
    delete result;
}

// The classification fixture with "grade" coded by the numbers 1, 2, 3 in place of the texts
// A, B, C: the tree plug-in reads ordinal predictors only when they are numeric.
treetest::TreeFixture NumericGradeClassification() {
    treetest::TreeFixture f = treetest::ClassificationFixture();
    auto meta = std::make_unique<mdt_800::ModelMetadata>(f.meta->GetTarget());
    for (const mdt_800::Variable& p : f.meta->GetPredictors()) {
        if (p.GetName() != "grade") {
            meta->AddPredictor(p);
            continue;
        }
        mdt_800::Variable grade("grade");
        grade.SetMeasurementLevel(global_800::kOrdinal);
        const mdt_800::MapEncoder map = treetest::detail::Categories({1.0, 2.0, 3.0});
        grade.SetEncoding(&map);
        meta->AddPredictor(grade);
    }
    meta->SetFreqWeight(*f.meta->GetFreqWeight());
    f.meta = std::move(meta);
    return f;
}

TEST_F(PmmlRoundTrip, ClassificationFixtureScoresToTheTreesLeaves) {
    const treetest::TreeFixture f = NumericGradeClassification();
    const std::unique_ptr<SkTreePMMLModel> model = Read(treexmltest::Pmml(f));
    ASSERT_NE(model, nullptr);
    // region, age, grade, income, opened; -1 is a user-missing age. The root's rule sends a
    // missing region to a child of its own and has surrogates besides, which no grower makes:
    // the document then tries the surrogates first, so region is never missing here.
    Score(f, model,
          {{std::string("N"), std::string("S"), std::string("E"), std::string("W")},
           {25.0, 40.0, 40.5, 60.0, -1.0, HostValue()},
           {1.0, 2.0, 3.0, HostValue()},
           {},
           {}});
}

TEST_F(PmmlRoundTrip, RegressionFixtureScoresToTheTreesLeaves) {
    const treetest::TreeFixture f = treetest::RegressionFixture();
    const std::unique_ptr<SkTreePMMLModel> model = Read(treexmltest::Pmml(f));
    ASSERT_NE(model, nullptr);
    // grade (used by no split), age, region.
    Score(f, model,
          {{},
           {18.0, 30.0, 30.5, 45.0, -1.0, HostValue()},
           {std::string("N"), std::string("S"), std::string("E"), std::string("W"), HostValue()}});
}

// The tree XML documents of the same trees score to the same leaves; the ordered text
// predictor "grade" is split by category lists there, so the fixture keeps its texts.
TEST_F(PmmlRoundTrip, TreeXmlDocumentsScoreToTheTreesLeaves) {
    {
        SCOPED_TRACE("classification");
        const treetest::TreeFixture f = treetest::ClassificationFixture();
        const std::unique_ptr<SkTreePMMLModel> model = Read(treexmltest::TreeXml(f));
        ASSERT_NE(model, nullptr);
        Score(f, model,
              {{std::string("N"), std::string("S"), std::string("E"), std::string("W"), std::string("?"), HostValue()},
               {25.0, 40.0, 40.5, 60.0, -1.0, HostValue()},
               {std::string("A"), std::string("B"), std::string("C"), HostValue()},
               {},
               {}},
              Shares::kPercentages);
    }
    {
        SCOPED_TRACE("regression");
        const treetest::TreeFixture f = treetest::RegressionFixture();
        const std::unique_ptr<SkTreePMMLModel> model = Read(treexmltest::TreeXml(f));
        ASSERT_NE(model, nullptr);
        Score(f, model,
              {{},
               {18.0, 30.0, 30.5, 45.0, -1.0, HostValue()},
               {std::string("N"), std::string("S"), std::string("E"), std::string("W"), HostValue()}});
    }
}

// A binned predictor whose cut points are full-precision data values: each split bound is a
// bin's upper end, written so that it reads back exactly ("%.15g" would write 0.3 and
// 1234567.89012346). Records at a cut point and beside it land on their own sides; the scoring
// core takes values within a relative 2.2e-14 of an included end as equal to it, so the
// neighbours lie a relative 1e-12 away.
TEST_F(PmmlRoundTrip, BinUpperEndsReadBackExactly) {
    const double cuts[] = {0.1 + 0.2, 2.5, 1234567.8901234567};
    mdt_800::Variable target("risk");
    target.SetMeasurementLevel(global_800::kNominal);
    target.SetStorageType(global_800::kStringStorage);
    const mdt_800::MapEncoder classes = treetest::detail::Categories({"bad", "good"});
    target.SetEncoding(&classes);
    auto meta = std::make_unique<mdt_800::ModelMetadata>(target);
    mdt_800::Variable v("v");
    v.SetMeasurementLevel(global_800::kContinuous);
    const mdt_800::BinEncoder bins(mdt_800::CutPoints(std::vector<double>(std::begin(cuts), std::end(cuts))));
    v.SetEncoding(&bins);
    meta->AddPredictor(v);

    // Bin codes 0 .. 3: the root sends bin 0 left; its right child sends bins 1 and 2 left.
    auto root = std::unique_ptr<tree_800::NodeImp>(treetest::detail::ClassNode(0, 50, 50, false));
    root->AddCompetitor(new tree_800::OSplitRule(0, 0.0));
    root->AddChild(treetest::detail::ClassNode(1, 20, 5, true));
    tree_800::NodeImp* right = treetest::detail::ClassNode(2, 30, 45, false);
    right->AddCompetitor(new tree_800::OSplitRule(0, 2.0));
    right->AddChild(treetest::detail::ClassNode(3, 10, 30, true));
    right->AddChild(treetest::detail::ClassNode(4, 20, 15, true));
    root->AddChild(right);
    treetest::TreeFixture f;
    f.tree = std::make_unique<treetest::HandTree>(std::move(root), treetest::detail::SettingsOf<tree_800::CCartSettings>(*meta),
                                                  true, 0.3, 0.05);
    f.meta = std::move(meta);

    const std::string text = treexmltest::Pmml(f);
    EXPECT_NE(text.find("value=\"0.30000000000000004\""), std::string::npos) << text;
    EXPECT_NE(text.find("value=\"1234567.8901234567\""), std::string::npos) << text;
    std::vector<HostValue> values = {HostValue(), -1e300, 1e300};
    for (const double cut : cuts) {
        values.emplace_back(cut);
        values.emplace_back(cut * (1 + 1e-12));
        values.emplace_back(cut * (1 - 1e-12));
    }
    for (const bool pmml : {true, false}) {
        SCOPED_TRACE(pmml ? "PMML" : "tree XML");
        const std::unique_ptr<SkTreePMMLModel> model = Read(pmml ? text : treexmltest::TreeXml(f));
        ASSERT_NE(model, nullptr);
        Score(f, model, {values}, pmml ? Shares::kProbabilities : Shares::kPercentages);
    }
}

TEST_F(PmmlRoundTrip, RootOnlyTreeScoresToItsRoot) {
    const treetest::TreeFixture f = treetest::RootOnlyFixture();
    const std::unique_ptr<SkTreePMMLModel> model = Read(treexmltest::Pmml(f));
    ASSERT_NE(model, nullptr);
    Score(f, model, {{std::string("N"), HostValue()}, {30.0}, {}, {}, {}});
}

// A tree grown by the tree framework's common algorithm from treecache's scripted test grower,
// with metadata naming its columns: target "class" (low, mid, high) or "y", "x0" continuous
// (no encoder), "x1" nominal coded 0, 1, 2 for the values 10, 20, 30, weights "f" and "cw".
struct GrownFixture {
    treetest::Grower grower;
    treetest::TreeFixture fixture;  // the metadata; its tree is left empty
};

std::unique_ptr<mdt_800::ModelMetadata> GrownMetadata(bool classification) {
    mdt_800::Variable target(classification ? "class" : "y");
    if (classification) {
        target.SetMeasurementLevel(global_800::kNominal);
        target.SetStorageType(global_800::kStringStorage);
        const mdt_800::MapEncoder classes = treetest::detail::Categories({"low", "mid", "high"});
        target.SetEncoding(&classes);
    }
    auto meta = std::make_unique<mdt_800::ModelMetadata>(target);
    mdt_800::Variable x0("x0");
    x0.SetMeasurementLevel(global_800::kContinuous);
    meta->AddPredictor(x0);
    mdt_800::Variable x1("x1");
    x1.SetMeasurementLevel(global_800::kNominal);
    const mdt_800::MapEncoder values = treetest::detail::Categories({10.0, 20.0, 30.0});
    x1.SetEncoding(&values);
    meta->AddPredictor(x1);
    meta->SetFreqWeight(mdt_800::Variable("f"));
    meta->SetCaseWeight(mdt_800::Variable("cw"));
    return meta;
}

// The grown tree's own leaf of a record of codes.
const tree_800::Node* Drop(const tree_800::Node* root, const std::vector<double>& codes) {
    return static_cast<const tree_800::NodeImp*>(root)->DropObservationThroughTree(codes.data());
}

// Scores the documents of a grown tree: every record reaches the leaf the tree's own
// DropObservationThroughTree gives.
void ScoreGrown(const tree_800::TreeAlgorithmBase& tree, std::unique_ptr<mdt_800::ModelMetadata> meta,
                const std::function<std::unique_ptr<SkTreePMMLModel>(const std::string&)>& read) {
    const treetest::TreeFixture f = treexmltest::BorrowedFixture(tree, std::move(meta));
    const Leaf drop = Drop;
    const std::vector<std::vector<HostValue>> choices = {{1.0, 5.5, 6.5, 6.6, 8.5, 9.5, 12.0, HostValue()},
                                                         {10.0, 20.0, 30.0, HostValue()}};
    for (const bool pmml : {true, false}) {
        SCOPED_TRACE(pmml ? "PMML" : "tree XML");
        const std::string text = pmml ? treexmltest::Pmml(f) : treexmltest::TreeXml(f);
        const std::string xmllint = aktest::FindXmllint();
        if (pmml && !xmllint.empty()) {
            const aktest::LintResult lint = aktest::Validate(xmllint, AK_SCHEMA_DIR "/pmml-4-1.xsd", text);
            EXPECT_EQ(lint.exitCode, 0) << lint.output;
        }
        const std::unique_ptr<SkTreePMMLModel> model = read(text);
        ASSERT_NE(model, nullptr) << text;
        Score(f, model, choices, pmml ? Shares::kProbabilities : Shares::kPercentages, drop);
    }
}

TEST_F(PmmlRoundTrip, GrownClassificationTreeScoresToItsLeaves) {
    treetest::Grower g(treetest::ClassificationSettings(), treetest::ClassificationRows());
    ASSERT_TRUE(g.fStatus.IsOK());
    treetest::ClassificationScript(g.fAlg->GetScript());
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    ASSERT_FALSE(g.fAlg->Grow(nullptr).IsError());
    ScoreGrown(*g.fAlg, GrownMetadata(true), Read);
}

TEST_F(PmmlRoundTrip, GrownRegressionTreeScoresToItsLeaves) {
    treetest::Grower g(treetest::RegressionSettings(), treetest::RegressionRows());
    ASSERT_TRUE(g.fStatus.IsOK());
    treetest::RegressionScript(g.fAlg->GetScript());
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    ASSERT_FALSE(g.fAlg->Grow(nullptr).IsError());
    ScoreGrown(*g.fAlg, GrownMetadata(false), Read);
}

// Every document validates against the PMML 4.1 schema, the root-only and rootless ones
// included.
TEST(PmmlSchema, FixtureDocumentsValidate) {
    const std::string xmllint = aktest::FindXmllint();
    if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
    const struct {
        const char* name;
        treetest::TreeFixture (*make)();
    } fixtures[] = {{"classification", treetest::ClassificationFixture},
                    {"regression", treetest::RegressionFixture},
                    {"root only", treetest::RootOnlyFixture},
                    {"no root", treetest::NoRootFixture}};
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        if (fixture.make == treetest::NoRootFixture) {
            // Without a root the document is the bare PMML element, which the schema does not
            // accept (it requires a Header and a DataDictionary).
            EXPECT_EQ(treexmltest::Pmml(fixture.make()).find("<Header"), std::string::npos);
            continue;
        }
        const aktest::LintResult lint =
            aktest::Validate(xmllint, AK_SCHEMA_DIR "/pmml-4-1.xsd", treexmltest::Pmml(fixture.make()));
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
    }
}

// Trees grown from host records through the tree input adapter, written as PMML and tree XML and
// scored back: every record, and every copy of it with one predictor cell blanked, reaches the
// grower's own terminal node with its class and shares, or its prediction.

mdt_800::ModelMetadata ContinuousMetadata(const char* target, const std::vector<const char*>& predictors) {
    mdt_800::ModelMetadata m(tiatest::Field(target, global_800::kNominal, true));
    for (const char* name : predictors) m.AddPredictor(tiatest::Field(name, global_800::kContinuous));
    return m;
}

HostValue ToHost(const mdt_800::Variant& v) {
    switch (v.GetType()) {
    case mdt_800::Variant::kNone:
        return HostValue();
    case mdt_800::Variant::kString:
        return HostValue(static_cast<const std::string&>(v));
    default:
        return HostValue(static_cast<double>(v));
    }
}

// Each record and each copy with one predictor blanked, as host values of the p predictors
// (the records' columns 1 .. p); the predictor `keep` is never blanked.
std::vector<std::vector<HostValue>> RecordsAndBlankedCopies(const treexmltest::HostRecords& records, std::size_t p,
                                                            std::size_t keep) {
    std::vector<std::vector<HostValue>> rows;
    for (const auto& r : records) {
        std::vector<HostValue> row;
        for (std::size_t i = 1; i <= p; ++i) row.push_back(ToHost(r[i]));
        rows.push_back(row);
        for (std::size_t k = 0; k < p; ++k) {
            if (k == keep) continue;
            rows.push_back(row);
            rows.back()[k] = HostValue();
        }
    }
    return rows;
}

// Reads the document and scores every record and blanked copy against the grower's own leaf.
using Reader = std::function<std::unique_ptr<SkTreePMMLModel>(const std::string&)>;

constexpr std::size_t kBlankEvery = static_cast<std::size_t>(-1);

void ScoreAdapterTree(const Reader& read, const treetest::TreeFixture& f, const std::string& text,
                      const treexmltest::HostRecords& records, Shares shares, std::size_t keep = kBlankEvery) {
    const std::unique_ptr<SkTreePMMLModel> model = read(text);
    ASSERT_NE(model, nullptr) << text;
    for (const std::vector<HostValue>& row : RecordsAndBlankedCopies(records, f.meta->GetPredictors().size(), keep)) {
        std::vector<std::vector<HostValue>> one;
        for (const HostValue& v : row) one.push_back({v});
        ASSERT_NO_FATAL_FAILURE(Score(f, model, one, shares, Drop));
    }
}

// Scores the grown tree's PMML (validated against the schema) and tree XML documents.
void RoundTrip(const Reader& read, const treexmltest::AdapterTree& t, const treexmltest::HostRecords& records) {
    const treetest::TreeFixture f =
        treexmltest::BorrowedFixture(*t.tree, std::make_unique<mdt_800::ModelMetadata>(t.adapter->GetMetadata()));
    {
        SCOPED_TRACE("PMML");
        const std::string text = treexmltest::Pmml(f);
        const std::string xmllint = aktest::FindXmllint();
        if (!xmllint.empty()) {
            const aktest::LintResult lint = aktest::Validate(xmllint, AK_SCHEMA_DIR "/pmml-4-1.xsd", text);
            EXPECT_EQ(lint.exitCode, 0) << lint.output;
        }
        ASSERT_NO_FATAL_FAILURE(ScoreAdapterTree(read, f, text, records, Shares::kProbabilities));
    }
    {
        SCOPED_TRACE("tree XML");
        ASSERT_NO_FATAL_FAILURE(ScoreAdapterTree(read, f, treexmltest::TreeXml(f), records, Shares::kPercentages));
    }
}

struct AdapterCase {
    const char* what;
    const char* file;
    std::vector<bool> strings;  // per CSV column
    std::vector<int> order;     // CSV columns of the target, then the predictors
    mdt_800::ModelMetadata metadata;
    tree_800::AlgorithmType type;
    int classes;  // 0 for a regression tree
};

TEST_F(PmmlRoundTrip, AdapterGrownTreesScoreToTheGrowersLeaves) {
    const std::vector<AdapterCase> cases = {
        {"C&RT on kyphosis", "kyphosis.csv", {true, false, false, false}, {0, 1, 2, 3},
         ContinuousMetadata("Kyphosis", {"Age", "Number", "Start"}), tree_800::kCartClassification, 2},
        {"QUEST on iris", "iris.csv", {false, false, false, false, true}, {4, 0, 1, 2, 3},
         ContinuousMetadata("Species", {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"}), tree_800::kQuest,
         3},
        {"C&RT regression on car.test.frame", "car_test_frame.csv", treexmltest::CarsTextColumns(),
         {0, 1, 2, 3, 4, 5, 6}, treexmltest::CarsMetadata(), tree_800::kCartRegression, 0},
    };
    for (const AdapterCase& c : cases) {
        SCOPED_TRACE(c.what);
        const treexmltest::HostRecords records =
            tiatest::ReadRecords(std::string(AK_TESTDATA_DIR) + "/" + c.file, c.strings, c.order);
        treexmltest::AdapterTree t;
        ASSERT_NO_FATAL_FAILURE(
            treexmltest::GrowThroughAdapter(t, c.metadata, c.type, records, [&](tia::TreeInputAdapter& adapter) {
                tree_800::AlgSettings& s = *adapter.GetAlgSettings();
                if (c.classes > 0) s.GetCoreSettings().GetTargetSettings()->SetNumValues(c.classes);
                s.GetStopRule().SetMinParentSize(c.classes > 0 ? 20 : 10);
                s.GetStopRule().SetMinChildSize(c.classes > 0 ? 7 : 3);
            }));
        ASSERT_NO_FATAL_FAILURE(RoundTrip(Read, t, records));
    }
}

// CHAID's generated data: a string target y (lo, mid, hi) on two full-precision continuous
// predictors x and z (binned by the adapter's pass, a few cells blank), a nominal text predictor
// region whose "?" is user-missing, an ordinal predictor grade (texts A .. E with "X", or the
// numbers 1 .. 5 with 9, user-missing), and a frequency weight w of 1, 2 or 3. The adapter bins
// x and z and maps region and the numeric grade from the host's values.
struct ChaidData {
    mdt_800::ModelMetadata metadata{tiatest::Field("y", global_800::kNominal, true)};
    treexmltest::HostRecords records;
};

mdt_800::MissingValues MissingOf(const mdt_800::Variant& value) {
    mdt_800::DiscreteValues values;
    values.AddItem(mdt_800::EncodingItem(value, false));
    mdt_800::MissingValues missing;
    EXPECT_TRUE(missing.AddEncodingSet(values).IsOK());
    return missing;
}

ChaidData GeneratedChaidData(bool textGrade) {
    ChaidData d;
    d.metadata.AddPredictor(tiatest::Field("x", global_800::kContinuous));
    d.metadata.AddPredictor(tiatest::Field("region", global_800::kNominal, true));
    mdt_800::Variable grade = tiatest::Field("grade", global_800::kOrdinal, textGrade);
    if (textGrade) {
        // The host orders an ordinal text's categories by its encoder, here against the
        // alphabet: E, D, C, B, A.
        const mdt_800::MissingValues missing = MissingOf(mdt_800::Variant(std::string("X")));
        mdt_800::MapEncoder order(&missing);
        for (const char* text : {"E", "D", "C", "B", "A"}) order.AddMapping(mdt_800::Variant(std::string(text)));
        grade.SetEncoding(&order);
    }
    d.metadata.AddPredictor(grade);
    d.metadata.AddPredictor(tiatest::Field("z", global_800::kContinuous));
    d.metadata.SetFreqWeight(tiatest::Field("w", global_800::kContinuous));
    uint64_t state = 20241218;
    auto uniform = [&] { return static_cast<double>(testsupport::SplitMix64(state) >> 11) * 0x1.0p-53; };
    const char* const regions[] = {"N", "S", "E", "W"};
    const char* const grades[] = {"A", "B", "C", "D", "E"};
    const char* const classes[] = {"lo", "mid", "hi"};
    for (int i = 0; i < 900; ++i) {
        const double x = 100 * uniform();
        const double z = std::exp(4 * uniform()) - 1.0 / 3;
        const int region = static_cast<int>(4 * uniform());
        const int grade = static_cast<int>(5 * uniform());
        int score = (x > 35) + (x > 70) + (region == 0 || region == 2) + (grade >= 2) + (grade >= 4);
        if (uniform() < 0.2) score += uniform() < 0.5 ? -1 : 1;
        const int y = score <= 1 ? 0 : (score <= 3 ? 1 : 2);
        std::vector<mdt_800::Variant> row{mdt_800::Variant(std::string(classes[y]))};
        row.push_back(uniform() < 0.04 ? mdt_800::Variant() : mdt_800::Variant(x));
        const double r = uniform();
        row.push_back(r < 0.06 ? mdt_800::Variant(std::string("?"))
                               : (r < 0.08 ? mdt_800::Variant() : mdt_800::Variant(std::string(regions[region]))));
        const bool gradeMissing = uniform() < 0.05;
        if (textGrade) {
            row.push_back(mdt_800::Variant(std::string(gradeMissing ? "X" : grades[grade])));
        } else {
            row.push_back(mdt_800::Variant(gradeMissing ? 9.0 : grade + 1.0));
        }
        row.push_back(uniform() < 0.03 ? mdt_800::Variant() : mdt_800::Variant(z));
        row.push_back(mdt_800::Variant(1.0 + static_cast<double>(testsupport::SplitMix64(state) % 3)));
        d.records.push_back(std::move(row));
    }
    return d;
}

void GrowChaid(treexmltest::AdapterTree& t, const ChaidData& d, bool textGrade) {
    const mdt_800::MissingValues regionMissing = MissingOf(mdt_800::Variant(std::string("?")));
    const mdt_800::MissingValues gradeMissing = MissingOf(mdt_800::Variant(9.0));
    const auto configure = [&](tia::TreeInputAdapter& adapter) {
        EXPECT_TRUE(adapter.ApplyEncoder(tia::MapSpec(true), "region", &regionMissing).IsOK());
        // An ordinal text comes with its encoder and its missing values.
        if (!textGrade) {
            EXPECT_TRUE(adapter.ApplyEncoder(tia::MapSpec(true), "grade", &gradeMissing).IsOK());
        }
        adapter.GetAlgSettings()->GetStopRule().SetMinParentSize(60);
        adapter.GetAlgSettings()->GetStopRule().SetMinChildSize(20);
    };
    treexmltest::GrowThroughAdapter(t, d.metadata, tree_800::kChaidClassification, d.records, configure);
}

// CHAID grown through the adapter on generated data, its grade coded by numbers (ordinal): every
// record and blanked copy, user-missing cells included, reaches the grower's leaf.
TEST_F(PmmlRoundTrip, AdapterGrownChaidTreeScoresToTheGrowersLeaves) {
    const ChaidData d = GeneratedChaidData(false);
    treexmltest::AdapterTree t;
    ASSERT_NO_FATAL_FAILURE(GrowChaid(t, d, false));
    ASSERT_NO_FATAL_FAILURE(RoundTrip(Read, t, d.records));
}

// With grade's texts the tree plug-in refuses the PMML document (it reads ordinal predictors
// only when they are numeric); the tree XML document, which splits grade by category lists,
// scores every record, user-missing grades included, to the grower's leaf. Blank grade cells
// are left out: the plug-in reads a blank ordinal text as a value below every category, not as
// missing, and sends it to the branch of the lowest categories.
TEST_F(PmmlRoundTrip, OrdinalTextChaidTreeIsRefusedInPmmlAndScoresInTreeXml) {
    const ChaidData d = GeneratedChaidData(true);
    treexmltest::AdapterTree t;
    ASSERT_NO_FATAL_FAILURE(GrowChaid(t, d, true));
    const treetest::TreeFixture f =
        treexmltest::BorrowedFixture(*t.tree, std::make_unique<mdt_800::ModelMetadata>(t.adapter->GetMetadata()));
    std::unique_ptr<SkTreePMMLModel> model;
    EXPECT_EQ(thrown::Outcome([&] { model = Read(treexmltest::Pmml(f)); }),
              "E" + std::to_string(VlmMessageId::kNotNumericOrdinal) + "(grade)");
    EXPECT_EQ(model, nullptr);
    const std::size_t grade = 2;
    ASSERT_EQ(f.meta->GetPredictors()[grade].GetName(), "grade");
    ASSERT_NO_FATAL_FAILURE(ScoreAdapterTree(Read, f, treexmltest::TreeXml(f), d.records, Shares::kPercentages, grade));
}

}  // namespace pmml_round_trip_test
