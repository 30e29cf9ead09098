// The checks the model factory runs on every PMML document before a plug-in reads it: the same
// defect in documents of different plug-ins gets the same refusal, with the same message id
// and texts. Each case alters a test document of a plug-in from the build's plug-in folder;
// the unaltered documents read.
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/PMMLDocumentCheck.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include "ParsedDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace document_check_test {

using namespace AkVelmoraScore_820;

namespace Msg = VlmMessageId;

const std::vector<std::string> kNames = {
    "RegressionModel", "TreeModel",  "NaiveBayesModel", "SupportVectorMachineModel", "NeuralNetwork",
    "ClusteringModel", "GeneralRegressionModel", "RuleSetModel", "TimeSeriesModel",
};

// A plug-in's document, its model element and a number attribute it reads.
struct PluginDocument {
    const char* path;  // below the source tree
    const char* model;
    const char* numberAttribute;
};

const PluginDocument kDocuments[] = {
    {"testdata/pmml/iris_lm_setosa.xml", "RegressionModel", "coefficient"},
    {"testdata/pmml/iris_rpart_tree.xml", "TreeModel", "recordCount"},
    {"scoring/plugins/nbeval/tests/data/titanic_t1.xml", "NaiveBayesModel", "count"},
    {"scoring/plugins/svmeval/tests/data/linearsvc_iris.xml", "SupportVectorMachineModel", "coefficient"},
    {"scoring/plugins/neuraleval/tests/data/documents/act_tanh.xml", "NeuralNetwork", "weight"},
    {"scoring/plugins/clustereval/tests/data/documents/standard_euclidean.xml", "ClusteringModel", nullptr},
    {"scoring/plugins/genregeval/tests/data/documents/polr_ordinal.xml", "GeneralRegressionModel", "beta"},
    {"testdata/pmml/iris_rules_two.xml", "RuleSetModel", "confidence"},
    // The time-series plug-in reads its smoothing numbers with a reader of its own that keeps
    // the default for a text that is no number.
    {"scoring/plugins/tseval/tests/data/documents/co2_holtwinters.xml", "TimeSeriesModel", nullptr},
};

std::string ReadSource(const std::string& path) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/../../../" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first message of the refusal of a document; id 0 when it reads.
VlmException::ErrorInfo Refusal(const std::string& text) {
    std::istringstream in(text);
    try {
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, kNames, "UTF-8"));
    } catch (const VlmException& e) {
        return e.GetMessages().empty() ? VlmException::ErrorInfo{e.GetErrorCode(), {}} : e.GetMessages().front();
    }
    return {};
}

// Inserts text right after the first occurrence of anchor; false when there is none.
bool InsertAfter(std::string& doc, const std::string& anchor, const std::string& text) {
    const size_t at = doc.find(anchor);
    if (at == std::string::npos) return false;
    doc.insert(at + anchor.size(), text);
    return true;
}

// Removes the first attribute `name="..."` after `from`; false when there is none.
bool RemoveAttribute(std::string& doc, size_t from, const std::string& name) {
    const size_t at = doc.find(" " + name + "=\"", from);
    if (at == std::string::npos) return false;
    const size_t end = doc.find('"', at + name.size() + 3);
    doc.erase(at, end + 1 - at);
    return true;
}

std::string Derived(const std::string& name, const std::string& reference) {
    return "<DerivedField name=\"" + name + "\" optype=\"continuous\" dataType=\"double\"><FieldRef field=\"" +
           reference + "\"/></DerivedField>";
}

struct Alteration {
    const char* what;
    // Alters the document of the given model element; false when it cannot.
    std::function<bool(std::string&, const PluginDocument&)> alter;
    int id;
    std::vector<std::string> params;
};

std::vector<Alteration> Alterations() {
    const std::string dictionaryEnd = "</DataDictionary>";
    return {
        {"a model element without functionName",
         [](std::string& d, const PluginDocument& p) {
             return RemoveAttribute(d, d.find(std::string("<") + p.model), "functionName");
         },
         Msg::kMissingAttribute, {"functionName", ""}},
        {"a DataField without name",
         [](std::string& d, const PluginDocument&) { return RemoveAttribute(d, d.find("<DataField"), "name"); },
         Msg::kMissingAttribute, {"name", "DataField"}},
        // An unused field beside the others, its name only white space: no name either.
        {"a DataField whose name is blanks",
         [](std::string& d, const PluginDocument&) {
             const size_t at = d.find("<DataField");
             if (at == std::string::npos) return false;
             d.insert(at, "<DataField name=\" &#9; \" optype=\"continuous\" dataType=\"double\"/>");
             return true;
         },
         Msg::kMissingAttribute, {"name", "DataField"}},
        {"two DataFields of one name",
         [](std::string& d, const PluginDocument&) {
             const size_t at = d.find("<DataField");
             if (at == std::string::npos) return false;
             d.insert(at, "<DataField name=\"twice\" optype=\"continuous\" dataType=\"double\"/>"
                          "<DataField name=\"twice\" optype=\"continuous\" dataType=\"double\"/>");
             return true;
         },
         Msg::kDuplicateVariable, {"twice", "DataDictionary"}},
        {"two derived fields referencing each other",
         [dictionaryEnd](std::string& d, const PluginDocument&) {
             return InsertAfter(d, dictionaryEnd,
                                "<TransformationDictionary>" + Derived("c1", "c2") + Derived("c2", "c1") +
                                    "</TransformationDictionary>");
         },
         Msg::kIncorrectDefinitionIn, {"c1", "TransformationDictionary"}},
        {"a derived field referencing itself",
         [dictionaryEnd](std::string& d, const PluginDocument&) {
             return InsertAfter(d, dictionaryEnd,
                                "<TransformationDictionary>" + Derived("s", "s") + "</TransformationDictionary>");
         },
         Msg::kIncorrectDefinitionIn, {"s", "TransformationDictionary"}},
        {"a derived field referencing an undeclared field",
         [dictionaryEnd](std::string& d, const PluginDocument&) {
             return InsertAfter(d, dictionaryEnd,
                                "<TransformationDictionary>" + Derived("u", "nosuch") + "</TransformationDictionary>");
         },
         Msg::kMissingVariableInEither, {"nosuch", "DataDictionary", "TransformationDictionary"}},
        {"a cycle in local transformations",
         [](std::string& d, const PluginDocument&) {
             return InsertAfter(d, "</MiningSchema>",
                                "<LocalTransformations>" + Derived("l1", "l2") + Derived("l2", "l3") +
                                    Derived("l3", "l1") + "</LocalTransformations>");
         },
         Msg::kIncorrectDefinitionIn, {"l1", "LocalTransformations"}},
        {"a MiningField naming no declared field",
         [](std::string& d, const PluginDocument&) {
             return InsertAfter(d, "<MiningSchema>", "<MiningField name=\"ghost\"/>");
         },
         Msg::kMissingVariable, {"ghost", "DataDictionary"}},
        {"an Array with a negative n",
         [dictionaryEnd](std::string& d, const PluginDocument&) {
             return InsertAfter(d, dictionaryEnd, "<Extension><Array n=\"-5\" type=\"real\">1 2</Array></Extension>");
         },
         Msg::kNegativeValue, {"-5", "n"}},
        {"an Array with n = 1e8",
         [dictionaryEnd](std::string& d, const PluginDocument&) {
             return InsertAfter(d, dictionaryEnd, "<Extension><Array n=\"1e8\" type=\"real\">1 2</Array></Extension>");
         },
         Msg::kInvalidValueOfType, {"1e8", "integer"}},
        {"an Array with n far beyond its entries",
         [dictionaryEnd](std::string& d, const PluginDocument&) {
             return InsertAfter(d, dictionaryEnd,
                                "<Extension><Array n=\"100000000\" type=\"string\">\"a b\" c</Array></Extension>");
         },
         Msg::kArraySizeMismatch, {"100000000", "n", "5"}},
        {"a number beyond the double range",
         [](std::string& d, const PluginDocument& p) {
             if (p.numberAttribute == nullptr) return false;
             const std::string key = std::string(" ") + p.numberAttribute + "=\"";
             const size_t at = d.find(key);
             if (at == std::string::npos) return false;
             const size_t start = at + key.size();
             d.replace(start, d.find('"', start) - start, "-1e999");
             return true;
         },
         Msg::kInvalidValueOfType, {"-1e999", "double"}},
    };
}

class DocumentCheck : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

TEST_F(DocumentCheck, UnalteredDocumentsRead) {
    for (const PluginDocument& p : kDocuments) {
        const std::string doc = ReadSource(p.path);
        ASSERT_FALSE(doc.empty()) << p.path;
        const VlmException::ErrorInfo refusal = Refusal(doc);
        EXPECT_EQ(refusal.messageId, 0) << p.path << (refusal.params.empty() ? "" : " " + refusal.params[0]);
    }
}

TEST_F(DocumentCheck, TheSameDefectGetsTheSameRefusalInEveryPlugin) {
    for (const Alteration& a : Alterations()) {
        for (const PluginDocument& p : kDocuments) {
            SCOPED_TRACE(std::string(a.what) + " / " + p.model);
            std::string doc = ReadSource(p.path);
            if (!a.alter(doc, p)) {
                // Only the number case may not apply (a document without the attribute).
                EXPECT_EQ(a.id, Msg::kInvalidValueOfType);
                continue;
            }
            const VlmException::ErrorInfo refusal = Refusal(doc);
            EXPECT_EQ(refusal.messageId, a.id);
            std::vector<std::string> expected = a.params;
            if (a.id == Msg::kMissingAttribute && expected[1].empty()) expected[1] = p.model;
            EXPECT_EQ(refusal.params, expected);
        }
    }
}

// A tree document followed, inside PMML, by another model element or an extension: the
// factory answers a model or throws with its reason, never null without an exception, whether
// the tree is read while the document is parsed, from the whole document or the stream goes to
// the nearest-neighbour reader. An element named PMML inside the document does not end the
// pre-scan: the nearest-neighbour model after it still decides the road.
TEST_F(DocumentCheck, ATreeFollowedByAnotherElementIsAModelOrARefusal) {
    const std::string tree = ReadSource("testdata/pmml/iris_rpart_tree.xml");
    const std::string knn = ReadSource("scoring/plugins/knneval/tests/data/knn_iris_cls_k3_euclidean.xml");
    const std::string regression = ReadSource("testdata/pmml/iris_lm_setosa.xml");
    const auto modelOf = [](const std::string& doc, const char* element) {
        const size_t at = doc.find(std::string("<") + element);
        const std::string end = std::string("</") + element + ">";
        return doc.substr(at, doc.find(end) + end.size() - at);
    };
    const std::string neighbours = modelOf(knn, "NearestNeighborModel");
    const std::string treeModel = modelOf(tree, "TreeModel");
    const std::string innerPMML = "<Extension name=\"copy\"><PMML version=\"4.1\"/></Extension>";
    const struct {
        const char* what;
        const char* anchor;  // the text is inserted after the last occurrence
        std::string text;
    } cases[] = {
        {"nearest neighbours", "</TreeModel>", neighbours},
        {"an empty nearest-neighbour model", "</TreeModel>", "<NearestNeighborModel/>"},
        {"a regression", "</TreeModel>", modelOf(regression, "RegressionModel")},
        {"a second tree", "</TreeModel>", treeModel},
        {"a second tree inside the first", "</Node>", treeModel},
        {"an extension holding a tree", "</TreeModel>",
         "<Extension name=\"x\" value=\"1\"><TreeModel functionName=\"classification\"/></Extension>"},
        {"an empty extension", "</TreeModel>", "<Extension name=\"x\" value=\"1\"/>"},
        {"nearest neighbours after the end of PMML", "</PMML>", neighbours},
        {"an inner PMML, then nearest neighbours", "</TreeModel>", innerPMML + neighbours},
        {"an inner PMML in the header", "</Header>", innerPMML},
    };
    const std::vector<std::vector<std::string>> namesLists = {
        {"TreeModel", "NearestNeighborModel", "RegressionModel"},
        {"NearestNeighborModel", "TreeModel", "RegressionModel"},
        {"TreeModel", "RegressionModel"},
    };
    for (const std::vector<std::string>& names : namesLists) {
        std::vector<std::pair<bool, int>> answers;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", first listed " + names[0]);
            std::string doc = tree;
            const size_t at = doc.rfind(c.anchor);
            ASSERT_NE(at, std::string::npos) << c.anchor;
            doc.insert(at + std::string(c.anchor).size(), c.text);
            std::istringstream in(doc);
            std::unique_ptr<ScoreModel> model;
            int code = 0;
            try {
                model.reset(ModelFactory::MakeModelFromXML(in, names, "UTF-8"));
            } catch (const VlmException& e) {
                code = e.GetErrorCode();
            }
            EXPECT_TRUE(model != nullptr || code != 0);
            EXPECT_FALSE(model != nullptr && code != 0);
            answers.emplace_back(model != nullptr, code);
        }
        // The inner PMML changes nothing: the document goes where the one without it goes.
        EXPECT_EQ(answers[8], answers[0]) << names[0];
        // The nearest-neighbour reader refuses a document whose first model is a tree, with
        // its reason (the tree's dictionary gives its continuous fields no Interval, which the
        // neighbours' rebuild needs); without its plug-in the model is one without a plug-in.
        EXPECT_EQ(answers[0], std::make_pair(false, names.size() == 3 ? Msg::kMissingDefinitionOfIn : Msg::kMissingModelLibrary));
        // Another model, a second tree or an empty extension after the tree: the tree is read.
        EXPECT_TRUE(answers[2].first && answers[3].first && answers[4].first && answers[6].first);
        EXPECT_EQ(answers[9], std::make_pair(true, 0));
    }
}

// A stream that answers another text after each rewind (a seek to its start), the last one
// for good: what a file that changes between two reads looks like to the factory.
class ChangingBuffer : public std::streambuf {
public:
    explicit ChangingBuffer(std::vector<std::string> texts) : fvTexts(std::move(texts)) { Show(); }

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (off == 0 && dir == std::ios_base::beg) return seekpos(0, which);
        if (off == 0 && dir == std::ios_base::cur) return pos_type(gptr() - eback());
        return pos_type(off_type(-1));
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override {
        if (pos != pos_type(0)) return pos_type(off_type(-1));
        if (fShown + 1 < fvTexts.size()) ++fShown;
        Show();
        return pos;
    }

private:
    void Show() {
        std::string& text = fvTexts[fShown];
        setg(&text[0], &text[0], &text[0] + text.size());
    }

    std::vector<std::string> fvTexts;
    size_t fShown = 0;
};

// A document that changes between the factory's pre-scan and its readings (a tree at the
// pre-scan, a nearest-neighbour model or something else at the reading) is a model or a
// refusal with its reason, never null without an exception.
TEST_F(DocumentCheck, AStreamThatChangesBetweenReadsIsAModelOrARefusal) {
    const std::string tree = ReadSource("testdata/pmml/iris_rpart_tree.xml");
    const std::string knn = ReadSource("scoring/plugins/knneval/tests/data/knn_iris_cls_k3_euclidean.xml");
    const std::string regression = ReadSource("testdata/pmml/iris_lm_setosa.xml");
    const std::string ensemble = ReadSource("scoring/plugins/ensembleeval/tests/data/segments_iris.xml");
    ASSERT_FALSE(tree.empty() || knn.empty() || regression.empty() || ensemble.empty());
    const struct {
        const char* what;
        std::vector<std::string> reads;  // what the stream holds at each read, the last one for good
    } cases[] = {
        {"a tree, then nearest neighbours", {tree, knn}},
        {"a tree twice, then nearest neighbours", {tree, tree, knn}},
        {"nearest neighbours, then a tree", {knn, tree}},
        {"a tree, then a regression", {tree, regression}},
        {"an ensemble, then nearest neighbours", {ensemble, knn}},
        {"an ensemble, then a tree, then nearest neighbours", {ensemble, tree, knn}},
        {"a tree, then nothing", {tree, ""}},
        {"a tree, then no XML", {tree, "no document"}},
    };
    const std::vector<std::vector<std::string>> namesLists = {
        {"TreeModel", "NearestNeighborModel", "RegressionModel", "MiningModel"},
        {"NearestNeighborModel", "TreeModel", "MiningModel"},
    };
    for (const std::vector<std::string>& names : namesLists) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", first listed " + names[0]);
            ChangingBuffer buffer(c.reads);
            std::istream in(&buffer);
            std::unique_ptr<ScoreModel> model;
            int code = 0;
            try {
                model.reset(ModelFactory::MakeModelFromXML(in, names, "UTF-8"));
            } catch (const VlmException& e) {
                code = e.GetErrorCode();
            }
            EXPECT_TRUE(model != nullptr || code != 0);
            EXPECT_FALSE(model != nullptr && code != 0);
        }
    }
}

// Fields may be used before their definition in the document, and local transformations may
// use the dictionary's derived fields and each other's: none of that is refused.
TEST_F(DocumentCheck, ReferencesInScopeAreNotRefused) {
    std::string doc = ReadSource("testdata/pmml/iris_lm_setosa.xml");
    ASSERT_TRUE(InsertAfter(doc, "</DataDictionary>",
                            "<TransformationDictionary>" + Derived("late", "early") +
                                Derived("early", "Sepal.Width") + "</TransformationDictionary>"));
    ASSERT_TRUE(InsertAfter(doc, "</MiningSchema>",
                            "<LocalTransformations>" + Derived("l2", "l1") + Derived("l1", "late") +
                                "</LocalTransformations>"));
    EXPECT_EQ(Refusal(doc).messageId, 0);
}

// A mining schema may name a data field, a derived field of the transformation dictionary or
// of any local transformations, and an output field of another model of the document (the
// segments of a chain read the outputs of those before them): the check refuses only a name
// declared nowhere.
TEST(DocumentCheckMiningFields, DerivedAndOutputFieldsAreDeclaredFields) {
    const auto document = [](const std::string& dictionary, const std::string& schema, const std::string& first) {
        return "<PMML version=\"4.1\"><DataDictionary><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
               "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>" + dictionary +
               "<MiningModel functionName=\"regression\"><MiningSchema><MiningField name=\"x\"/></MiningSchema>"
               "<Segmentation multipleModelMethod=\"modelChain\"><Segment><True/><RegressionModel functionName=\"regression\">"
               "<MiningSchema><MiningField name=\"x\"/></MiningSchema>" + first +
               "<RegressionTable intercept=\"1\"/></RegressionModel></Segment><Segment><True/>"
               "<RegressionModel functionName=\"regression\"><MiningSchema>" + schema +
               "</MiningSchema><RegressionTable intercept=\"2\"/></RegressionModel></Segment></Segmentation>"
               "</MiningModel></PMML>";
    };
    const std::string dictionaryField = "<TransformationDictionary><DerivedField name=\"d\" optype=\"continuous\" "
                                        "dataType=\"double\"><FieldRef field=\"x\"/></DerivedField></TransformationDictionary>";
    const std::string localField = "<LocalTransformations><DerivedField name=\"l\" optype=\"continuous\" dataType=\"double\">"
                                   "<FieldRef field=\"x\"/></DerivedField></LocalTransformations>";
    const std::string output = "<Output><OutputField name=\"first\" feature=\"predictedValue\"/></Output>";
    const struct {
        const char* what;
        std::string document;
        const char* refused;  // the name refused, null when accepted
    } cases[] = {
        {"a data field", document("", "<MiningField name=\"y\"/>", ""), nullptr},
        {"a derived field of the dictionary", document(dictionaryField, "<MiningField name=\"d\"/>", ""), nullptr},
        {"a derived field of a model's local transformations", document("", "<MiningField name=\"l\"/>", localField), nullptr},
        {"an output field of the model before", document("", "<MiningField name=\"first\"/>", output), nullptr},
        {"a name declared nowhere", document(dictionaryField, "<MiningField name=\"dd\"/>", output + localField), "dd"},
    };
    for (const auto& c : cases) {
        ParsedDocument parsed(c.document);
        ASSERT_NE(parsed.Root(), nullptr) << c.what;
        std::string outcome = "ok";
        try {
            CheckPMMLDocument(parsed.Root());
        } catch (const VlmException& e) {
            ASSERT_FALSE(e.GetMessages().empty()) << c.what;
            EXPECT_EQ(e.GetMessages().front().messageId, Msg::kMissingVariable) << c.what;
            outcome = e.GetMessages().front().params.at(0);
        }
        EXPECT_EQ(outcome, c.refused == nullptr ? "ok" : c.refused) << c.what;
    }
}

}  // namespace document_check_test
