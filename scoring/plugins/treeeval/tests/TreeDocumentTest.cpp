// Tree XML documents (root "Tree") read through the scoring core's model factory, which loads
// this plug-in for them: the worked old-format tree of OldTreeTest.cpp written as a document
// (data/old_tree.xml) scores as the hand-worked golden; dictionary, version and splits as
// written; a regression tree; and every failure of a bad document with its message, leaving
// no model behind.
#include "FactoryFixture.h"
#include "OldTreeGolden.h"

#include "treeeval/SkTreeModelTags.h"

#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoreVarStats.h"
#include "pmmlcore/ScoreVersionInfo.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"

#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tree_document_test {

using namespace AkVelmoraScore_820;
using namespace treetest;

using TreeXmlDocument = FactoryReading;

TEST_F(TreeXmlDocument, TheWorkedTreeScoresAsWorkedOut) {
    // The macro must expand to a string literal, because it is joined to the file name at compile
    // time.
    std::unique_ptr<ScoreModel> model = Read(ReadFile(AK_SOURCE_TESTS_DIR "/data/old_tree.xml"));
    ASSERT_NE(model, nullptr);
    // The factory hands back the base type, and the questions below about the old format and the
    // model type need the derived one. The cast pointer does not own anything; the unique_ptr
    // above keeps the model.
    auto* tree = dynamic_cast<SkTreePMMLModel*>(model.get());
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->IsOldTree());
    EXPECT_EQ(tree->GetModelType(), SkTreePMMLModel::kSingleTreeModel);
    // Major and minor numbers are joined without a separator, so version 1.1 reads "11". The
    // regression test below gets "20" from Major 2 and Minor 0.
    EXPECT_EQ(tree->GetVersionInfo()->GetVersionInfo(), "11");
    EXPECT_EQ(tree->GetTargetVar()->GetName(), "class");
    EXPECT_EQ(tree->GetVarRole("age"), ScoreModel::kRolePredictor);

    // The dictionary belongs to the model, as do the variables and labels reached through it, so
    // none of these pointers may outlive the model.
    const ScoreDictionary* data = tree->GetDictionary();
    EXPECT_EQ(data->GetVar("age")->GetVarType(), ScoreDictVar::kNUMERIC_VAR);
    EXPECT_EQ(data->GetVar("age")->GetLabel(), "Age in years");
    EXPECT_EQ(data->GetVar("age")->GetWidth(), 8);
    EXPECT_DOUBLE_EQ(data->GetVar("age")->GetVarStats()->GetMean(), 30.0);
    const ScoreDictVar* color = data->GetVar("color");
    EXPECT_EQ(color->GetVarType(), ScoreDictVar::STRING_VAR); // no Type: a string field
    EXPECT_EQ(color->GetMLevel(), ScoreDictVar::NOMINAL);
    const auto& labels = color->GetValueLabels()->GetAllValueLabels();
    // The size is asserted and not just expected, because the entries are then read by position.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0]->GetLabel(), "Red");
    EXPECT_EQ(labels[1]->GetLabel(), "green"); // no label: the value
    const ScoreDictVar* target = data->GetVar("class");
    const StringValue unknown("unknown");
    const StringValue yes("yes");
    EXPECT_TRUE(target->IsMissingValue(&unknown));
    const NumericValue inRange(950.0);
    const NumericValue end(999.0);
    const NumericValue outside(1000.0);
    // The declared range of missing ages ends at 999: 950 lies inside, 999 is its end, and 1000 is
    // an ordinary value.
    EXPECT_TRUE(data->GetVar("age")->IsMissingValue(&inRange));
    EXPECT_TRUE(data->GetVar("age")->IsMissingValue(&end)); // both ends included
    EXPECT_FALSE(data->GetVar("age")->IsMissingValue(&outside));
    EXPECT_FALSE(target->IsMissingValue(&yes));

    // The expected scores are shared with the tree that is built without a document, so a change
    // to the data file has to keep that tree the same.
    ExpectOldTreeGolden(*model);
}

TEST_F(TreeXmlDocument, ARegressionTreeReplacesAClassificationTree) {
    // The document holds a ClsTree and a RegTree, and the regression tree is the one that scores;
    // the node with id 9 must never be the answer. The split sends values up to 3.5 to child
    // position 0 and values above to position 1. Its missing-value mapping of -1 names no child.
    // Positions count from 0, so position 1 is the node with id 2.
    const std::string document =
        "<Tree TargetName=\"y\"><VersionInfo Major=\"2\" Minor=\"0\"/><Dictionary>"
        "<Variable Name=\"x\" MeasurementLevel=\"CONTINUOUS\" Type=\"0\"/>"
        "<Variable Name=\"y\" MeasurementLevel=\"CONTINUOUS\" Type=\"0\"/></Dictionary>"
        "<ClsTree><ClsTerminalNode Id=\"9\"><Value>1</Value></ClsTerminalNode></ClsTree>"
        "<RegTree><RegNode Id=\"0\" Prediction=\"5\" Deviation=\"2\" Count=\"40\" BiggestChild=\"1\">"
        "<ScaleSplit VarName=\"x\" MissingValueMapping=\"-1\" TopIntervalMapping=\"1\">"
        "<MappedOrdinalValue MappedChildPosition=\"0\"><Value>3.5</Value></MappedOrdinalValue></ScaleSplit>"
        "<RegTerminalNode Id=\"1\" Prediction=\"2.25\" Deviation=\"0.5\" Count=\"15\"/>"
        "<RegTerminalNode Id=\"2\" Prediction=\"6.75\" Count=\"25\"/>"
        "</RegNode></RegTree></Tree>";
    std::unique_ptr<ScoreModel> model = Read(document);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetVersionInfo()->GetVersionInfo(), "20");
    struct Case {
        double x;
        double prediction;
        double stdDev;
        const char* node;
    };
    // The limit 3.5 itself belongs to the lower interval, and 3.6 falls into the top one. The
    // missing value has no mapped child and follows BiggestChild="1" to node 2. That node has no
    // Deviation attribute, and its standard deviation is then reported as -1.
    const Case cases[] = {{3.5, 2.25, 0.5, "1"}, {3.6, 6.75, -1.0, "2"}, {NumericValue::gSysmisValue, 6.75, -1.0, "2"}};
    CaseRecord record;
    // The value is added once and changed in place by SetValue for each case, so the number given
    // here is never scored.
    record.Add("x", new NumericValue(0.0));
    // The result starts as null and is handed to each call again, so one object can serve the
    // whole loop. It is freed once, after the loop.
    ScoreResult* result = nullptr;
    for (const Case& c : cases) {
        record.SetValue("x", c.x);
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        // The cast also checks the kind of answer: a classification result would give null and
        // stop the test.
        const auto* answer = dynamic_cast<const TreeRegResult*>(result);
        ASSERT_NE(answer, nullptr);
        EXPECT_DOUBLE_EQ(answer->GetPrediction()->GetDouble(), c.prediction);
        EXPECT_DOUBLE_EQ(answer->GetStdDev(), c.stdDev);
        EXPECT_EQ(answer->GetNodeID(), c.node);
    }
    delete result;
}

// A blank text of a text predictor is no category. A nominal field treats a value that is no
// category as missing: the split's missing-value child. An ordinal field treats as missing only
// its declared missing values: no split maps the blank, and the walk follows the biggest child.
TEST_F(TreeXmlDocument, ABlankTextOfANominalOrOrdinalPredictor) {
    // The expected nodes follow from the split and the root below. MissingValueMapping="2" leads a
    // nominal blank to the third child, id 3, while BiggestChild="1" leads an ordinal blank to the
    // second child, id 2.
    const struct {
        const char* level;
        const char* blankNode;
    } levels[] = {{"NOMINAL", "3"}, {"ORDINAL", "2"}};
    for (const auto& [level, blankNode] : levels) {
        // The documents differ only in the measurement level. The MappedDiscreteValues elements
        // belong to the children by position: low goes to the first child, mid and high to the
        // second. The third element is empty, so its child can be reached only through the
        // missing-value mapping.
        const std::string document =
            std::string("<Tree TargetName=\"y\"><VersionInfo Major=\"1\" Minor=\"0\"/><Dictionary>"
                        "<Variable Name=\"o\" MeasurementLevel=\"") +
            level +
            "\"><Categories><Category><Value>low</Value></Category><Category><Value>mid</Value></Category>"
            "<Category><Value>high</Value></Category></Categories></Variable>"
            "<Variable Name=\"y\" MeasurementLevel=\"CONTINUOUS\" Type=\"0\"/></Dictionary>"
            "<RegTree><RegNode Id=\"0\" Prediction=\"5\" Count=\"40\" BiggestChild=\"1\">"
            "<DiscreteSplit VarName=\"o\" MissingValueMapping=\"2\">"
            "<MappedDiscreteValues><Value>low</Value></MappedDiscreteValues>"
            "<MappedDiscreteValues><Value>mid</Value><Value>high</Value></MappedDiscreteValues>"
            "<MappedDiscreteValues/></DiscreteSplit>"
            "<RegTerminalNode Id=\"1\" Prediction=\"1\" Count=\"10\"/>"
            "<RegTerminalNode Id=\"2\" Prediction=\"2\" Count=\"20\"/>"
            "<RegTerminalNode Id=\"3\" Prediction=\"3\" Count=\"10\"/>"
            "</RegNode></RegTree></Tree>";
        std::unique_ptr<ScoreModel> model = Read(document);
        ASSERT_NE(model, nullptr) << level;
        struct Case {
            const char* text;
            const char* node;
        };
        // A text of no characters and one of two blanks have to end in the same node; the known
        // categories show that the split itself works.
        const Case cases[] = {{"low", "1"}, {"high", "2"}, {"", blankNode}, {"  ", blankNode}};
        ScoreResult* result = nullptr;
        for (const Case& c : cases) {
            // Each case gets a fresh record, while the result is passed on from call to call and
            // freed after the inner loop.
            CaseRecord record;
            record.Add("o", new StringValue(c.text));
            ASSERT_TRUE(model->GetScore(&record, result, false).IsOK()) << level << " '" << c.text << "'";
            const auto* answer = dynamic_cast<const TreeRegResult*>(result);
            ASSERT_NE(answer, nullptr);
            EXPECT_EQ(answer->GetNodeID(), c.node) << level << " '" << c.text << "'";
        }
        delete result;
    }
}

// A document of the dictionary head plus the given parts.
std::string Document(const std::string& tree, const std::string& dictionary, const std::string& nodes,
                     const std::string& version = "<VersionInfo Major=\"1\" Minor=\"0\"/>") {
    // The tree argument is attribute text placed directly after the tag name, so it must be empty
    // or begin with a blank. An empty version or dictionary leaves that part out. The nodes are
    // always wrapped in a ClsTree, and a test of a regression tree therefore writes its document
    // in full.
    return "<Tree" + tree + ">" + version + dictionary + "<ClsTree>" + nodes + "</ClsTree></Tree>";
}

// One of the cases below inserts a variable at offset 12, which is the length of the opening
// Dictionary tag. This text must go on beginning with exactly that tag.
const char* const kDictionary =
    "<Dictionary><Variable Name=\"x\" MeasurementLevel=\"CONTINUOUS\" Type=\"0\"/>"
    "<Variable Name=\"c\" MeasurementLevel=\"NOMINAL\"><Categories><Category><Value>a</Value></Category>"
    "</Categories></Variable></Dictionary>";
// The target c is the nominal variable with the single category a, which is why the nodes below
// predict a.
const char* const kTarget = " TargetName=\"c\"";

TEST_F(TreeXmlDocument, BadDocumentsFailWithTheirMessage) {
    struct Case {
        const char* what;
        std::string document;
        const char* message;
    };
    // The cases with an empty node text fail on the head of the document, before a node would
    // matter. For an unexpected child of a split, the message gives the element found, the one
    // allowed there and the parent. The bad Count sits two levels below the outermost node, so its
    // error has to pass up through half-built parents. A repeated variable name is refused even
    // though the two definitions differ.
    const Case cases[] = {
        {"no dictionary", Document(kTarget, "", "<ClsTerminalNode><Value>a</Value></ClsTerminalNode>"), "E260114(Variable)"},
        {"unknown child of a variable",
         Document(kTarget, "<Dictionary><Variable Name=\"c\"><Foo/></Variable></Dictionary>", ""), "E260159(Foo;Variable)"},
        {"no target name", Document("", kDictionary, ""), "E260120(TargetName;Tree)"},
        {"target not in the dictionary", Document(" TargetName=\"z\"", kDictionary, ""), "E260124(z;Dictionary)"},
        {"no version", Document(kTarget, kDictionary, "", ""), "E260114(VersionInfo)"},
        {"split field not in the dictionary",
         Document(kTarget, kDictionary,
                  "<ClsNode><Value>a</Value><DiscreteSplit VarName=\"q\" MissingValueMapping=\"-1\"/></ClsNode>"),
         "E260124(q;Dictionary)"},
        {"unknown child of a discrete split",
         Document(kTarget, kDictionary,
                  "<ClsNode><Value>a</Value><DiscreteSplit VarName=\"c\" MissingValueMapping=\"-1\"><Value>a</Value>"
                  "</DiscreteSplit></ClsNode>"),
         "E260178(Value;MappedDiscreteValues;DiscreteSplit)"},
        {"unknown child of a scale split",
         Document(kTarget, kDictionary,
                  "<ClsNode><Value>a</Value><ScaleSplit VarName=\"x\" MissingValueMapping=\"-1\" TopIntervalMapping=\"1\">"
                  "<MappedDiscreteValues/></ScaleSplit></ClsNode>"),
         "E260178(MappedDiscreteValues;MappedOrdinalValue;ScaleSplit)"},
        {"no missing-value mapping",
         Document(kTarget, kDictionary, "<ClsNode><Value>a</Value><DiscreteSplit VarName=\"c\"/></ClsNode>"),
         "E260120(MissingValueMapping;DiscreteSplit)"},
        {"a percent that is no number",
         Document(kTarget, kDictionary,
                  "<ClsNode><Value>a</Value><ValuePercentage Percent=\"half\"><Value>a</Value></ValuePercentage></ClsNode>"),
         "E260151(half;double)"},
        {"a child deep in the tree fails",
         Document(kTarget, kDictionary,
                  "<ClsNode><Value>a</Value><ClsNode><Value>a</Value><ClsTerminalNode Count=\"many\"/></ClsNode></ClsNode>"),
         "E260151(many;integer)"},
        {"a regression tree without nodes",
         "<Tree TargetName=\"x\"><VersionInfo Major=\"1\" Minor=\"0\"/>" + std::string(kDictionary) + "<RegTree/></Tree>",
         "E260114(RegNode)"},
        // Both were dropped with the variable leaked, the first Variable of the name kept.
        {"a second variable of a name",
         Document(kTarget,
                  "<Dictionary><Variable Name=\"c\" MeasurementLevel=\"NOMINAL\"><Categories><Category><Value>a</Value>"
                  "</Category></Categories></Variable><Variable Name=\"c\" MeasurementLevel=\"NOMINAL\"><Categories>"
                  "<Category><Value>b</Value></Category></Categories><MissingValues><Category><Value>u</Value></Category>"
                  "</MissingValues></Variable></Dictionary>",
                  "<ClsTerminalNode><Value>a</Value></ClsTerminalNode>"),
         "E260202(c;Dictionary)"},
        {"a variable named by an empty name",
         Document(kTarget, std::string(kDictionary).insert(12, "<Variable Name=\"\" Type=\"0\"/>"),
                  "<ClsTerminalNode><Value>a</Value></ClsTerminalNode>"),
         "E260120(Name;Variable)"},
        {"a categorical target without categories",
         Document(kTarget, "<Dictionary><Variable Name=\"c\" MeasurementLevel=\"NOMINAL\"/></Dictionary>",
                  "<ClsTerminalNode><Value>a</Value></ClsTerminalNode>"),
         "E260126(c)"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ScoreModel> model;
        // The assignment happens only if Read returns, so a throwing document leaves the pointer
        // null for the check that follows.
        EXPECT_EQ(thrown::Outcome([&] { model = Read(c.document); }), c.message) << c.what;
        EXPECT_EQ(model, nullptr) << c.what;
    }
}

// A category of a nominal variable without text (no Value, or an empty one, and no Label): the
// document reads as before, and the value made for it is not left behind (the leak checker of
// the sanitized build reported it).
TEST_F(TreeXmlDocument, ACategoryWithoutTextReads) {
    // The first form has text directly in the Category and no Value element; the second has a
    // Value that is empty.
    for (const char* category : {"<Category>no value</Category>", "<Category><Value/></Category>"}) {
        // The category a is kept beside the textless one because c is the target, and a target
        // without any category is refused with 260126.
        const std::string dictionary = "<Dictionary><Variable Name=\"c\" MeasurementLevel=\"NOMINAL\"><Categories>"
                                       "<Category><Value>a</Value></Category>" + std::string(category) +
                                       "</Categories></Variable></Dictionary>";
        std::unique_ptr<ScoreModel> model;
        // Outcome gives "ok" when nothing was thrown. The comparison therefore shows the actual
        // message if the document should be refused.
        EXPECT_EQ(thrown::Outcome([&] { model = Read(Document(kTarget, dictionary, "<ClsTerminalNode><Value>a</Value></ClsTerminalNode>")); }),
                  "ok")
            << category;
        EXPECT_NE(model, nullptr) << category;
    }
}

// A missing value given twice, as a category and as a range: the document reads as before
// (the value missing once), and the second is not left behind.
TEST_F(TreeXmlDocument, AMissingValueGivenTwiceReads) {
    // The single value 9 and the range from 90 to 99 are each declared twice in identical form.
    // Unlike a repeated variable name, such a repetition is accepted.
    const std::string dictionary =
        "<Dictionary><Variable Name=\"x\" MeasurementLevel=\"CONTINUOUS\" Type=\"0\"><MissingValues>"
        "<Category><Value>9</Value></Category><Category><Value>9</Value></Category>"
        "<Range><Category><Value>90</Value></Category><Category><Value>99</Value></Category></Range>"
        "<Range><Category><Value>90</Value></Category><Category><Value>99</Value></Category></Range>"
        "</MissingValues></Variable>"
        "<Variable Name=\"c\" MeasurementLevel=\"NOMINAL\"><Categories><Category><Value>a</Value></Category>"
        "</Categories></Variable></Dictionary>";
    std::unique_ptr<ScoreModel> model = Read(Document(kTarget, dictionary, "<ClsTerminalNode><Value>a</Value></ClsTerminalNode>"));
    ASSERT_NE(model, nullptr);
    // The variable is owned by the model's dictionary, so the model has to stay alive for the
    // checks below.
    const ScoreDictVar* x = model->GetDictionary()->GetVar("x");
    const NumericValue nine(9.0);
    const NumericValue inRange(95.0);
    // The value 10 lies next to the single value 9 and outside the range, so it shows that the
    // declarations did not widen into one another.
    const NumericValue other(10.0);
    EXPECT_TRUE(x->IsMissingValue(&nine));
    EXPECT_TRUE(x->IsMissingValue(&inRange));
    EXPECT_FALSE(x->IsMissingValue(&other));
}

// No document is read here, so the test needs no fixture.
TEST(SkTreeModelTags, TheTableHoldsTheVocabulary) {
    // The count is fixed on purpose: adding or removing a tag makes this line fail until it is
    // brought up to date.
    EXPECT_EQ(SkTreeModelTags::kTagCount, 64);
    EXPECT_EQ(SkTreeModelTags::XML_ELE_TREE, "Tree");
    // This is the value that the documents above write as Type="0" for a numeric variable.
    EXPECT_EQ(SkTreeModelTags::XML_VAL_VR_TYPE_NUMERIC, "0");
    EXPECT_EQ(SkTreeModelTags::XML_VAL_ML_ORDINAL, "ORDINAL");
}

}  // namespace tree_document_test
