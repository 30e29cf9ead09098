// Trees over derived fields and deeply nested documents, read through the model factory.
// scikit-learn's iris tree over three derived fields (tools/refgen/treeeval_derived_trees.py)
// scores every row as sklearn's predict, predict_proba and apply, whether the fields are in the
// document's TransformationDictionary, in the tree's LocalTransformations or split between the
// two. Nesting of nodes, compound predicates and embedded trees is bounded, so that reading,
// scoring and deleting stay within the stack of a 512 KB host thread; deeper documents are
// refused with their message. An old-format scale split without a child position is refused
// without leaking the interval read before it (the sanitizer build's leak check sees it).
#include "FactoryFixture.h"
#include "TreeFixture.h"

#include "treeeval/SkTreePMMLTranslator.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"

#include "QuotedCsv.h"
#include "SmallStackThread.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace derived_and_nested_test {

using namespace AkVelmoraScore_820;
using namespace treetest;

using DerivedAndNested = FactoryReading;

const std::vector<std::string> kIrisFields = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};
const char* const kClasses[] = {"setosa", "versicolor", "virginica"};

// The document with the derived fields moved: petal_area stays in the TransformationDictionary,
// sepal_ratio and pl_scaled go to the tree's LocalTransformations.
std::string SplitDerivedFields(std::string text) {
    const std::string open = "<DerivedField name=\"sepal_ratio\"";
    const std::size_t from = text.find(open);
    const std::size_t to = text.find("</TransformationDictionary>");
    EXPECT_NE(from, std::string::npos);
    EXPECT_NE(to, std::string::npos);
    const std::string moved = text.substr(from, to - from);
    text.erase(from, to - from);
    const std::string schemaEnd = "</MiningSchema>";
    text.insert(text.find(schemaEnd) + schemaEnd.size(), "<LocalTransformations>" + moved + "</LocalTransformations>");
    return text;
}

TEST_F(DerivedAndNested, TreeOverDerivedFieldsScoresAsScikitLearn) {
    const std::string global = ReadFile(AK_TESTDATA_DIR "/pmml/tree_iris_derived_tdict.xml");
    const struct {
        const char* where;
        std::string document;
    } forms[] = {
        {"TransformationDictionary", global},
        {"LocalTransformations", ReadFile(AK_TESTDATA_DIR "/pmml/tree_iris_derived_local.xml")},
        {"both", SplitDerivedFields(global)},
    };
    const quotedcsv::CsvTable iris = quotedcsv::ReadCsvFile(AK_TESTDATA_DIR "/iris.csv");
    const quotedcsv::CsvTable golden = quotedcsv::ReadCsvFile(AK_SOURCE_TESTS_DIR "/data/tree_iris_derived.csv");
    ASSERT_EQ(golden.rows.size(), iris.rows.size());
    for (const auto& form : forms) {
        SCOPED_TRACE(form.where);
        std::unique_ptr<SkTreePMMLModel> model = Read(form.document);
        ASSERT_NE(model, nullptr);
        CaseRecord record;
        for (const std::string& name : kIrisFields) record.Add(name, new NumericValue(0.0));
        ScoreResult* result = nullptr;
        int right = 0;
        for (std::size_t r = 0; r < iris.rows.size(); ++r) {
            for (const std::string& name : kIrisFields) {
                record.SetValue(name, quotedcsv::ParseNumber(iris.rows[r][static_cast<std::size_t>(iris.Column(name))].text));
            }
            const AkScore::AkStatus status = model->GetScore(&record, result, false);
            ASSERT_TRUE(status.IsOK()) << "row " << r << " status " << status.GetErrorCode();
            const auto* answer = dynamic_cast<const TreeClsResult*>(result);
            ASSERT_NE(answer, nullptr);
            const quotedcsv::CsvRow& expected = golden.rows[r];
            right += PredictionText(answer) == expected[static_cast<std::size_t>(golden.Column("predict"))].text;
            EXPECT_EQ(answer->GetNodeID(), expected[static_cast<std::size_t>(golden.Column("leaf"))].text) << "row " << r;
            ASSERT_EQ(answer->GetAllValuePercent().size(), 3u);
            for (std::size_t k = 0; k < 3; ++k) {
                const double proba = quotedcsv::ParseNumber(expected[static_cast<std::size_t>(golden.Column(std::string("proba_") + kClasses[k]))].text);
                EXPECT_NEAR(answer->GetAllValuePercent()[k].second, proba, 1e-15) << "row " << r;
            }
        }
        EXPECT_EQ(right, 150);
        delete result;
    }
}

// A classification tree over x whose nodes nest depth deep: node d holds "x > d" and the
// last holds score B; inner nodes score A.
std::string DeepTree(int depth, const std::string& innerPredicate = "") {
    std::string open;
    std::string close;
    for (int d = 1; d < depth; ++d) {
        open += "<Node score=\"A\" recordCount=\"1\">";
        open += d == 1 ? "<True/>" : "<SimplePredicate field=\"x\" operator=\"greaterThan\" value=\"" + std::to_string(d) + "\"/>";
        close += "</Node>";
    }
    const std::string leaf = "<Node score=\"B\" recordCount=\"1\">" +
                             (innerPredicate.empty() ? "<SimplePredicate field=\"x\" operator=\"greaterThan\" value=\"" +
                                                           std::to_string(depth) + "\"/>"
                                                     : innerPredicate) +
                             "</Node>";
    return "<PMML version=\"4.1\"><Header/><DataDictionary><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
           "<DataField name=\"T\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/><Value value=\"B\"/>"
           "</DataField></DataDictionary><TreeModel functionName=\"classification\"><MiningSchema>"
           "<MiningField name=\"x\"/><MiningField name=\"T\" usageType=\"predicted\"/></MiningSchema>" +
           open + leaf + close + "</TreeModel></PMML>";
}

// A compound predicate nesting depth "and" levels around x > 0.
std::string DeepCompound(int depth) {
    std::string text = "<SimplePredicate field=\"x\" operator=\"greaterThan\" value=\"0\"/>";
    for (int d = 0; d < depth; ++d) text = "<CompoundPredicate booleanOperator=\"and\">" + text + "<True/></CompoundPredicate>";
    return text;
}

// A tree whose root's only child embeds a tree that embeds another, depth trees in all.
std::string EmbeddedTrees(int depth) {
    std::string inner = "<Node score=\"B\" recordCount=\"1\"><True/></Node>";
    for (int d = 1; d < depth; ++d) {
        inner = "<Node score=\"A\" recordCount=\"1\"><True/><DecisionTree functionName=\"classification\">" + inner +
                "</DecisionTree></Node>";
    }
    return "<PMML version=\"4.1\"><Header/><DataDictionary><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
           "<DataField name=\"T\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/><Value value=\"B\"/>"
           "</DataField></DataDictionary><TreeModel functionName=\"classification\"><MiningSchema>"
           "<MiningField name=\"x\"/><MiningField name=\"T\" usageType=\"predicted\"/></MiningSchema>" +
           inner + "</TreeModel></PMML>";
}

// A tree XML document whose classification nodes nest depth deep, each answering "yes".
std::string DeepTreeDocument(int depth) {
    std::string open;
    std::string close;
    for (int d = 0; d < depth; ++d) {
        open += "<ClsNode Id=\"" + std::to_string(d) + "\" Count=\"1\"><Value>yes</Value>";
        close += "</ClsNode>";
    }
    return "<Tree Name=\"deep\" TargetName=\"class\"><VersionInfo Major=\"1\" Minor=\"1\"/><Dictionary>"
           "<Variable Name=\"x\" MeasurementLevel=\"CONTINUOUS\" Type=\"0\"/><Variable Name=\"class\" MeasurementLevel=\"NOMINAL\">"
           "<Categories><Category><Value>yes</Value></Category><Category><Value>no</Value></Category></Categories>"
           "</Variable></Dictionary><ClsTree>" + open + close + "</ClsTree></Tree>";
}

// Reads the document on a thread with a host's small stack and, when it is read, scores x = 1e6
// there (the walk descends to the deepest node) and deletes the model there: the outcome of the
// reading and the predicted text.
std::pair<std::string, std::string> ReadAndScoreOnSmallStack(const std::string& document) {
    std::string outcome = "not run";
    std::string predicted;
    const bool ran = smallstack::RunWithStack(smallstack::kHostStackBytes, [&] {
        std::unique_ptr<SkTreePMMLModel> model;
        outcome = thrown::Outcome([&] {
            std::istringstream in(document);
            std::unique_ptr<ScoreModel> read(ModelFactory::MakeModelFromXML(in, {"TreeModel"}, "UTF-8"));
            model.reset(dynamic_cast<SkTreePMMLModel*>(read.release()));
        });
        if (model == nullptr) return;
        CaseRecord record;
        record.Add("x", new NumericValue(1e6));
        ScoreResult* result = nullptr;
        if (model->GetScore(&record, result, false).IsOK() && result != nullptr && result->GetPrediction() != nullptr) {
            predicted = result->GetPrediction()->GetString();
        }
        delete result;
    });
    EXPECT_TRUE(ran);
    return {outcome, predicted};
}

TEST_F(DerivedAndNested, NestingWithinTheLimitsIsReadAndScoredOnAHostThread) {
    EXPECT_EQ(ReadAndScoreOnSmallStack(DeepTree(SkTreePMMLTranslator::kMaxNodeDepth)), std::make_pair(std::string("ok"), std::string("B")));
    EXPECT_EQ(ReadAndScoreOnSmallStack(DeepTree(SkTreePMMLTranslator::kMaxNodeDepth - 1, DeepCompound(PMMLTranslator::kMaxApplyDepth - 1))),
              std::make_pair(std::string("ok"), std::string("B")));
    EXPECT_EQ(ReadAndScoreOnSmallStack(EmbeddedTrees(SkTreePMMLTranslator::kMaxEmbeddedDepth + 1)), std::make_pair(std::string("ok"), std::string("B")));
    EXPECT_EQ(ReadAndScoreOnSmallStack(DeepTreeDocument(SkTreePMMLTranslator::kMaxNodeDepth)).first, "ok");
}

TEST_F(DerivedAndNested, DeeperNestingIsRefusedOnAHostThread) {
    const struct {
        const char* what;
        std::string document;
        const char* message;
    } cases[] = {
        {"one node too deep", DeepTree(SkTreePMMLTranslator::kMaxNodeDepth + 1), "E260221(Node)"},
        {"3,000 nested nodes", DeepTree(3000), "E260221(Node)"},
        {"a compound predicate nested too deep", DeepTree(3, DeepCompound(PMMLTranslator::kMaxApplyDepth + 1)),
         "E260221(CompoundPredicate)"},
        {"embedded trees nested too deep", EmbeddedTrees(SkTreePMMLTranslator::kMaxEmbeddedDepth + 2), "E260221(DecisionTree)"},
        {"a tree XML document nested too deep", DeepTreeDocument(3000), "E260221(ClsNode)"},
    };
    for (const auto& c : cases) {
        const auto [outcome, predicted] = ReadAndScoreOnSmallStack(c.document);
        EXPECT_EQ(outcome, c.message) << c.what;
        EXPECT_EQ(predicted, "") << c.what;
    }
}

TEST_F(DerivedAndNested, OldFormatScaleSplitWithoutChildPositionIsRefused) {
    std::string text = ReadFile(AK_SOURCE_TESTS_DIR "/data/old_tree.xml");
    const std::string position = " MappedChildPosition=\"1\"";
    const std::size_t at = text.find(position);
    ASSERT_NE(at, std::string::npos);
    text.erase(at, position.size());
    std::unique_ptr<SkTreePMMLModel> model;
    EXPECT_EQ(thrown::Outcome([&] { model = Read(text); }), "E260120(MappedChildPosition;MappedOrdinalValue)");
    EXPECT_EQ(model, nullptr);
}

}  // namespace derived_and_nested_test
