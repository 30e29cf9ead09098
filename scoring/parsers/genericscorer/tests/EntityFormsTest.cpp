// Documents whose DTD declares internal entities holding elements (the Nodes of a tree, a Segment,
// the vectors of a support vector machine, the counts of naive Bayes, the smoothing of a time
// series): both roads read them as the document with the entities written out, so every record
// gets the answers of the document without entities, and a defect inside an entity gets the
// refusal it gets written inline.
#include "EndToEndFixture.h"

#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace entity_forms_test {

using namespace e2e;
using AkCommon_820::ValueRecord;

// Characters of one entity's replacement text the safe parser accepts.
constexpr size_t kEntityText = 4096;

// The end of the element that starts at `start` (just past its end tag or "/>"); npos when the
// text ends first. Comments and processing instructions inside are passed over.
size_t ElementEnd(const std::string& doc, size_t start) {
    int depth = 0;
    for (size_t at = start; at < doc.size();) {
        at = doc.find('<', at);
        if (at == std::string::npos) return at;
        if (doc.compare(at, 4, "<!--") == 0) {
            at = doc.find("-->", at);
            if (at == std::string::npos) return at;
            at += 3;
            continue;
        }
        const size_t close = doc.find('>', at);
        if (close == std::string::npos) return close;
        if (doc[at + 1] == '/') --depth;
        else if (doc[at + 1] != '?' && doc[close - 1] != '/') ++depth;
        at = close + 1;
        if (depth == 0) return at;
    }
    return std::string::npos;
}

// The document with each child element of the first `parent` element whose text fits an entity
// moved into an entity of its own, declared in an internal DTD and referenced where the child
// was; `moved` counts them.
std::string EntityForm(const std::string& doc, const std::string& parent, size_t& moved) {
    moved = 0;
    size_t at = doc.find("<" + parent);
    while (at != std::string::npos && doc[at + parent.size() + 1] != ' ' && doc[at + parent.size() + 1] != '>') {
        at = doc.find("<" + parent, at + 1);
    }
    if (at == std::string::npos) return doc;
    std::string body = doc.substr(0, doc.find('>', at) + 1);
    std::string declarations;
    size_t next = body.size();
    while (true) {
        const size_t child = doc.find('<', next);
        if (child == std::string::npos || doc[child + 1] == '/') break;
        const size_t end = ElementEnd(doc, child);
        if (end == std::string::npos) return doc;
        body += doc.substr(next, child - next);
        const std::string element = doc.substr(child, end - child);
        if (doc[child + 1] == '!' || element.size() > kEntityText - 100) {
            body += element;
        } else {
            std::string text;
            for (char c : element) text += c == '"' ? std::string("&#34;") : c == '%' ? std::string("&#37;") : std::string(1, c);
            const std::string name = "e" + std::to_string(moved++);
            declarations += "<!ENTITY " + name + " \"" + text + "\">\n";
            body += "&" + name + ";";
        }
        next = end;
    }
    body += doc.substr(next);
    const size_t declaration = body.compare(0, 5, "<?xml") == 0 ? body.find("?>") + 2 : 0;
    return body.substr(0, declaration) + "\n<!DOCTYPE PMML [\n" + declarations + "]>" + body.substr(declaration);
}

struct Kind {
    const char* label;
    const char* document;  // relative to the project root
    const char* parent;    // whose child elements go into entities
    std::vector<Field> fields;
    std::vector<Row> rows;
    bool frontEnd;         // the front end serves it too
};

const std::vector<Field> kIris = {{"Sepal.Length"}, {"Sepal.Width"}, {"Petal.Length"}, {"Petal.Width"}};
const std::vector<Row> kIrisRows = {{{"5.1", "3.5", "1.4", "0.2"}, {}}, {{"6.4", "3.2", "4.5", "1.5"}, {}},
                                    {{"6.3", "3.3", "6.0", "2.5"}, {}}, {{"4.9", "2.5", "4.5", "1.7"}, {}},
                                    {{"7.7", "2.6", "6.9", "2.3"}, {}}, {{"5.0", "2.0", "3.5", "1.0"}, {}}};

const Kind kKinds[] = {
    {"the root Node's children", "testdata/pmml/iris_rpart_tree.xml", "Node", kIris, kIrisRows, true},
    {"a Segment", "scoring/plugins/ensembleeval/tests/data/segments_iris.xml", "Segmentation", kIris, kIrisRows, true},
    {"support vectors", "scoring/plugins/svmeval/tests/data/e1071_iris_linear.xml", "VectorDictionary", kIris, kIrisRows,
     true},
    {"naive Bayes counts", "scoring/plugins/nbeval/tests/data/iris_binned.xml", "BayesInputs", kIris, kIrisRows, true},
    {"exponential smoothing", "scoring/plugins/tseval/tests/data/documents/co2_holtwinters.xml", "ExponentialSmoothing",
     {{"h"}}, {{{"1"}, {}}, {{"2"}, {}}, {{"7"}, {}}, {{"13"}, {}}, {{"30"}, {}}}, false},
};

// The core's score of every row, as text; the refusal's code alone when the document is refused.
std::vector<std::string> CoreScores(const std::string& document, const Kind& kind) {
    std::vector<std::string> names = ModelElements();
    names.push_back("TimeSeriesModel");
    std::unique_ptr<CoreModel> built;
    try {
        built = std::make_unique<CoreModel>(document, names);
    } catch (const AkVelmoraScore_820::VlmException& e) {
        return {"refused " + std::to_string(e.GetErrorCode())};
    }
    CoreModel& model = *built;
    std::vector<std::string> scores;
    if (!model.IsBuilt()) return scores;
    Block block;
    block.fields = kind.fields;
    for (const Row& row : kind.rows) {
        const CoreScore s = model.Score(block, row);
        std::ostringstream text;
        text.precision(17);
        text << s.ok << " " << (s.textPrediction ? s.text : "") << " " << s.number << " " << s.confidence;
        for (const auto& p : s.percents) text << " " << p.first << "=" << p.second;
        scores.push_back(text.str());
    }
    return scores;
}

// The front end's outputs of every row.
std::vector<std::string> FrontEndScores(const std::string& document, const Kind& kind) {
    AkXML_820::AkSettings settings;
    std::unique_ptr<AkXML_820::IAkScoreComputer> computer = Computer(document, settings);
    std::vector<std::string> scores;
    ValueRecord out;
    if (computer == nullptr || !computer->Scorable(out).IsOK()) return scores;
    Block block;
    block.fields = kind.fields;
    for (const Row& row : kind.rows) {
        ValueRecord in = InputRecord(block, row);
        std::ostringstream text;
        text.precision(17);
        text << computer->Score(in, out, false).IsOK() << " " << out;
        scores.push_back(text.str());
    }
    return scores;
}

TEST(EntityForms, ElementsInsideEntitiesScoreAsTheDocumentWithoutThem) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.label);
        const std::string base = ReadFile(Source(kind.document));
        ASSERT_FALSE(base.empty()) << kind.document;
        size_t moved = 0;
        const std::string form = EntityForm(base, kind.parent, moved);
        ASSERT_GT(moved, 0u) << "no child of " << kind.parent << " fits an entity";

        const std::vector<std::string> expected = CoreScores(base, kind);
        ASSERT_EQ(expected.size(), kind.rows.size());
        EXPECT_EQ(CoreScores(form, kind), expected);
        if (!kind.frontEnd) continue;
        const std::vector<std::string> front = FrontEndScores(base, kind);
        ASSERT_EQ(front.size(), kind.rows.size());
        EXPECT_EQ(FrontEndScores(form, kind), front);
    }
}

TEST(EntityForms, ADefectInsideAnEntityIsRefusedAsInline) {
    const std::string tree = ReadFile(Source("testdata/pmml/iris_rpart_tree.xml"));
    ASSERT_FALSE(tree.empty());
    const std::string field = "field=\"Petal.Length\"";
    const size_t at = tree.find(field);
    ASSERT_NE(at, std::string::npos);
    std::string inlineForm = tree;
    inlineForm.replace(at, field.size(), "field=\"NoSuchField\"");
    size_t moved = 0;
    const std::string entityForm = EntityForm(inlineForm, "Node", moved);
    ASSERT_GT(moved, 0u);
    // The defect is written in an entity of the document type, nowhere else.
    ASSERT_LT(entityForm.find("NoSuchField"), entityForm.find("]>"));
    const std::string core = CoreReading(inlineForm);
    EXPECT_EQ(core.compare(0, 7, "260125:"), 0) << core;
    EXPECT_EQ(CoreReading(entityForm), core);
    const std::string front = FrontEndReading(inlineForm);
    EXPECT_NE(front, "built");
    EXPECT_EQ(FrontEndReading(entityForm), front);
}

}  // namespace entity_forms_test
