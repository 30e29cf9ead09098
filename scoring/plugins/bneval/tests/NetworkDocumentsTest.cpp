// Small network documents, each changed in one place: what the translator reads and refuses,
// and how the model scores records.
#include "BnTestSupport.h"
#include "ComparisonCountingValue.h"

#include "bneval/BayesNetTranslator.h"
#include "pmmlcore/ScoreVersionInfo.h"

#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <vector>

namespace network_documents_test {

using namespace bntest;

// A network of the target t (p, q) with the children a (text x, y), n (numbers 1, 2) and the
// binned v (derived field vb: 0-10, 10-20, 20-30).
struct Network {
    std::string header = "<Header><Application name=\"n\" version=\"\"/></Header>";
    std::string settings;
    std::string target = "<DataField name=\"t\" optype=\"categorical\" dataType=\"string\"><Value value=\"p\"/>"
                         "<Value value=\"q\"/></DataField>";
    std::string fields = "<DataField name=\"a\" optype=\"categorical\" dataType=\"string\"><Value value=\"x\"/>"
                         "<Value value=\"y\"/></DataField>"
                         "<DataField name=\"n\" optype=\"categorical\" dataType=\"integer\"><Value value=\"1\"/>"
                         "<Value value=\"2\"/></DataField>"
                         "<DataField name=\"v\" optype=\"continuous\" dataType=\"double\"><Value value=\"99\" "
                         "property=\"missing\"/></DataField>"
                         "<DataField name=\"w\" optype=\"categorical\" dataType=\"string\"><Value value=\"r\"/>"
                         "</DataField>";
    std::string bins = "<DiscretizeBin binValue=\"0\"><Interval closure=\"openClosed\" leftMargin=\"0\" "
                       "rightMargin=\"10\"/></DiscretizeBin><DiscretizeBin binValue=\"1\"><Interval "
                       "closure=\"openClosed\" leftMargin=\"10\" rightMargin=\"20\"/></DiscretizeBin>"
                       "<DiscretizeBin binValue=\"2\"><Interval closure=\"openClosed\" leftMargin=\"20\" "
                       "rightMargin=\"30\"/></DiscretizeBin>";
    std::string transformations;
    std::string schemaFields = "<MiningField name=\"a\"/><MiningField name=\"n\"/><MiningField name=\"v\">"
                               "<Extension><DerivedFieldRef name=\"vb\"/></Extension></MiningField>";
    std::string targetField = "<MiningField name=\"t\" usageType=\"predicted\"/>";
    std::string links = "<LinkSource><names>s; d; f</names><row>t; a; yes</row><row>t; n; yes</row>"
                        "<row>t; vb; yes</row></LinkSource>";
    std::string tables = "<ConditionalTables>"
                         "<ConditionalTable fieldName=\"t\" parentsNumber=\"0\"><names>p; q</names>"
                         "<row totalN=\"10\">0.4; 0.6</row></ConditionalTable>"
                         "<ConditionalTable fieldName=\"a\" parentsNumber=\"1\"><names>t; x; y</names>"
                         "<row totalN=\"4\">p; 0.7; 0.3</row><row totalN=\"6\">q; 0.2; 0.8</row></ConditionalTable>"
                         "<ConditionalTable fieldName=\"n\" parentsNumber=\"1\"><names>t; 1; 2</names>"
                         "<row totalN=\"4\">p; 0.5; 0.5</row><row totalN=\"6\">q; 0.1; 0.9</row></ConditionalTable>"
                         "<ConditionalTable fieldName=\"vb\" parentsNumber=\"1\"><names>t; lo; mid; hi</names>"
                         "<row totalN=\"4\">p; 0.2; 0.3; 0.5</row><row totalN=\"6\">q; 0.6; 0.3; 0.1</row>"
                         "</ConditionalTable></ConditionalTables>";

    std::string Text() const {
        const std::string td = transformations.empty()
                                   ? "<TransformationDictionary><DerivedField name=\"vb\" optype=\"categorical\" "
                                     "dataType=\"string\"><Discretize field=\"v\">" + bins +
                                         "</Discretize></DerivedField></TransformationDictionary>"
                                   : transformations;
        return "<PMML version=\"3.1\">" + header + settings + "<DataDictionary>" + fields + target +
               "</DataDictionary>" + td + "<BayesNetModel><MiningSchema>" + schemaFields + targetField +
               "</MiningSchema>" + links + tables + "</BayesNetModel></PMML>";
    }
};

std::string Row(const std::string& text) { return "<row totalN=\"1\">" + text + "</row>"; }

struct Case {
    const char* name;
    std::function<void(Network&)> change;
    const char* expected;
};

using BnDocuments = BnPluginTest;

TEST_F(BnDocuments, RefusalsAndAcceptances) {
    const Case cases[] = {
        {"as written", [](Network&) {}, "ok"},
        {"second target", [](Network& d) { d.schemaFields += "<MiningField name=\"w\" usageType=\"predicted\"/>"; },
         "C12(Only one target is allowed.)"},
        {"no target", [](Network& d) { d.targetField = ""; }, "E260135(t)"},
        {"no LinkSource", [](Network& d) { d.links = ""; }, "E260189(MiningSchema;LinkSource;ConditionalTables)"},
        {"no tables", [](Network& d) { d.tables = ""; }, "E260189(MiningSchema;LinkSource;ConditionalTables)"},
        {"target without values",
         [](Network& d) {
             d.target = "<DataField name=\"t\" optype=\"categorical\" dataType=\"string\"/>";
             d.tables = "<ConditionalTables/>";
         },
         "E260189(MiningSchema;LinkSource;ConditionalTables)"},
        {"unknown mining field", [](Network& d) { d.schemaFields += "<MiningField name=\"zz\"/>"; },
         "E260124(zz;DataDictionary)"},
        {"unknown derived ref",
         [](Network& d) {
             d.schemaFields += "<MiningField name=\"w\"><Extension><DerivedFieldRef name=\"nn\"/>"
                               "</Extension></MiningField>";
         },
         "E260124(nn;TransformationDictionary)"},
        {"supplementary field has no role",
         [](Network& d) { d.schemaFields += "<MiningField name=\"w\" usageType=\"supplementary\"/>"; }, "ok"},
        {"links without names", [](Network& d) { d.links = "<LinkSource><row>t; a; yes</row></LinkSource>"; },
         "E260178(row;names;LinkSource)"},
        {"links other element",
         [](Network& d) { d.links = "<LinkSource><names/><row>t; a; yes</row><x/></LinkSource>"; },
         "E260178(x;row;names)"},
        {"link of two items", [](Network& d) { d.links = "<LinkSource><names/><row>t; a</row></LinkSource>"; },
         "E260156(t; a;row)"},
        {"link of four items",
         [](Network& d) { d.links = "<LinkSource><names/><row>t; a; yes; no</row></LinkSource>"; },
         "E260156(t; a; yes; no;row)"},
        {"link bad escape", [](Network& d) { d.links = "<LinkSource><names/><row>t\\x; a; yes</row></LinkSource>"; },
         "E260156(t\\x; a; yes;row)"},
        {"link to itself whatever the flag",
         [](Network& d) { d.links = "<LinkSource><names/><row>t; t; no</row></LinkSource>"; }, "E260297(t;row)"},
        {"link to itself after one blank",
         [](Network& d) { d.links = "<LinkSource><names/><row>a;  a; yes</row></LinkSource>"; },
         "E260125( a;DataDictionary;TransformationDictionary)"},
        {"escaped separator in the source",
         [](Network& d) { d.links = "<LinkSource><names/><row>t\\;x; a; yes</row></LinkSource>"; },
         "E260125(t;x;DataDictionary;TransformationDictionary)"},
        {"bins 11 after 10",
         [](Network& d) { d.bins.replace(d.bins.find("leftMargin=\"10\""), 15, "leftMargin=\"11\""); },
         "E260258(11;leftMargin;10;rightMargin;Interval)"},
        {"one bin",
         [](Network& d) {
             d.bins = "<DiscretizeBin binValue=\"0\"><Interval closure=\"openClosed\" leftMargin=\"0\" "
                      "rightMargin=\"10\"/></DiscretizeBin>";
         },
         "E260129(Discretize)"},
        {"derived field that is no Discretize",
         [](Network& d) {
             d.transformations =
                 "<TransformationDictionary><DerivedField name=\"vb\" optype=\"continuous\" "
                 "dataType=\"double\"><FieldRef field=\"v\"/></DerivedField></TransformationDictionary>";
         },
         "E260178(FieldRef;Discretize;DerivedField)"},
        {"continuous predictor without a link",
         [](Network& d) {
             d.schemaFields = "<MiningField name=\"a\"/><MiningField name=\"n\"/><MiningField name=\"v\"/>";
         },
         "E260132(v;TransformationDictionary)"},
        {"short row", [](Network& d) { d.tables.replace(d.tables.find("p; 0.7; 0.3"), 11, "p; 0.7"); },
         "E260156(p; 0.7;row)"},
        {"long row", [](Network& d) { d.tables.replace(d.tables.find("p; 0.7; 0.3"), 11, "p; 0.7; 0.3; 0"); },
         "E260156(p; 0.7; 0.3; 0;row)"},
        {"names shorter than the parents",
         [](Network& d) {
             const std::string a = "fieldName=\"a\" parentsNumber=\"1\"";
             d.tables.replace(d.tables.find(a), a.size(), "fieldName=\"a\" parentsNumber=\"4\"");
         },
         "E260156(t; x; y;names)"},
        {"parent value no category",
         [](Network& d) { d.tables.replace(d.tables.find("q; 0.2; 0.8"), 11, "z; 0.2; 0.8"); }, "E260127(z;t)"},
        {"parent without encoder",
         [](Network& d) { d.tables.replace(d.tables.find("<names>t; x; y</names>"), 22, "<names>w; x; y</names>"); },
         "E260135(w)"},
        {"table of another element",
         [](Network& d) { d.tables.insert(d.tables.find("<ConditionalTable "), "<Other/>"); },
         "E260178(Other;ConditionalTable;ConditionalTables)"},
        {"table without names", [](Network& d) { d.tables.replace(d.tables.find("<names>p; q</names>"), 19, ""); },
         "E260178(row;names;ConditionalTable)"},
        {"no totalN", [](Network& d) { d.tables.replace(d.tables.find("<row totalN=\"10\">"), 17, "<row>"); },
         "E260151(;integer)"},
    };
    for (const Case& c : cases) {
        Network doc;
        c.change(doc);
        EXPECT_EQ(Outcome(doc.Text()), c.expected) << c.name;
    }
}

TEST_F(BnDocuments, ArcsRowKeysAndVersion) {
    Network doc;
    doc.links = "<LinkSource><names/><row>t; a; yes</row><row>a; t; yes</row><row>t; n; no</row>"
                "<row>t; vb; yes</row></LinkSource>";
    // A numeric parent's key "1.0" names category 1 through its number.
    doc.tables += "";
    doc.tables.replace(doc.tables.find("<ConditionalTable fieldName=\"n\""), 0, "");
    std::unique_ptr<BayesNetModel> model = Build(doc.Text());
    ASSERT_TRUE(model);
    std::vector<std::string> children;
    model->GetChildren("t", children);
    EXPECT_EQ(children, (std::vector<std::string>{"v"}));
    model->GetChildren("a", children);
    EXPECT_EQ(children, (std::vector<std::string>{"t"}));
    EXPECT_EQ(model->GetVersionInfo()->GetVersionInfo(), "3.1");
    EXPECT_EQ(model->GetCPT().at("v").size(), 2u);

    Network numeric;
    numeric.tables = "<ConditionalTables><ConditionalTable fieldName=\"t\" parentsNumber=\"1\"><names>n; p; q</names>"
                     "<row totalN=\"1\">1.0; 0.25; 0.75</row><row totalN=\"1\">2; 0.5; 0.5</row></ConditionalTable>"
                     "</ConditionalTables>";
    model = Build(numeric.Text());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetCPT().at("t").count({0}), 1u);
    EXPECT_EQ(model->GetCPT().at("t").at({0}), (std::vector<double>{0.25, 0.75, 1}));
}

// A binned parent keys its rows by the leading decimal integer of the key (0 when there is none),
// alone or before the bin's label; a number that names none of the parent's three bins would key
// a row scoring never reaches, and is refused.
TEST_F(BnDocuments, BinnedParentKeysAreBinsOfTheParent) {
    const struct {
        const char* bin;
        const char* expected;
    } cases[] = {
        {"0", "ok"},
        {"2", "ok"},
        {"2 hi", "ok"},
        {"3", "E260127(3;v)"},
        {"-5", "E260127(-5;v)"},
        {"-1", "E260127(-1;v)"},
        {"+1", "ok"},
        {"2147483648", "E260127(2147483648;v)"},
        {"4294967297", "E260127(4294967297;v)"},
        {"1.5", "ok"},
        {"1e3", "ok"},
        {"x", "ok"},
    };
    for (const auto& c : cases) {
        Network doc;
        const std::string a = doc.tables.substr(doc.tables.find("<ConditionalTable fieldName=\"a\""));
        doc.tables.replace(doc.tables.find(a.substr(0, a.find("</ConditionalTable>"))),
                           a.find("</ConditionalTable>"),
                           std::string("<ConditionalTable fieldName=\"a\" parentsNumber=\"1\"><names>vb; x; y</names>") +
                               Row("0; 0.7; 0.3") + Row(std::string(c.bin) + "; 0.2; 0.8"));
        EXPECT_EQ(Outcome(doc.Text()), c.expected) << c.bin;
    }
}

TEST(BnTextLists, SplitStringAndTrims) {
    const struct {
        const char* text;
        bool ok;
        std::vector<std::string> items;
    } cases[] = {
        {"", true, {}},
        {"a;b;c", true, {"a", "b", "c"}},
        {"a;;b", true, {"a", "", "b"}},
        {";a", true, {"", "a"}},
        {"a;", true, {"a"}},
        {"a\\;b;c", true, {"a;b", "c"}},
        {"a\\\\;b", true, {"a\\", "b"}},
        {"a\\;", true, {"a;"}},
        {"a;b\\", false, {"a", "b\\"}},
        {"a\\x;b", false, {"a\\x;b"}},
        {"a; b", true, {"a", " b"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> items{"old"};
        EXPECT_EQ(BayesNetTranslator::SplitString(items, c.text, ';', '\\'), c.ok) << c.text;
        EXPECT_EQ(items, c.items) << c.text;
    }
    EXPECT_EQ(BayesNetTranslator::TrimFirstBlank("  a"), " a");
    EXPECT_EQ(BayesNetTranslator::TrimFirstBlank("a "), "a ");
    EXPECT_EQ(BayesNetTranslator::Str2Double(" 2.5e1xyz"), 25);
    EXPECT_EQ(BayesNetTranslator::Str2Double("x1"), 0);
    EXPECT_EQ(BayesNetTranslator::TrimString("--a-b--", '-'), "a-b");
    EXPECT_EQ(BayesNetTranslator::TrimString("---", '-'), "---");
}

// Scores a record of a, n and v (an empty text leaves the field out).
AkScore::AkStatus Score(BayesNetModel& model, ScoreResult*& result, const std::string& a, double n, double v) {
    CaseRecord record;
    if (!a.empty()) record.Add("a", new StringValue(a));
    record.Add("n", new NumericValue(n));
    record.Add("v", new NumericValue(v));
    return model.GetScore(&record, result, false);
}

TEST_F(BnDocuments, ScoringRecords) {
    std::unique_ptr<BayesNetModel> model = Build(Network().Text());
    ASSERT_TRUE(model);
    // p: 0.4 * 0.7 * 0.5 * factor(v | p); q: 0.6 * 0.2 * 0.1 * factor(v | q).
    const struct {
        double v;
        double fp;
        double fq;
    } bins[] = {{9.99, 0.2, 0.6}, {10, 0.2, 0.6}, {10.5, 0.3, 0.3}, {20, 0.3, 0.3}, {20.5, 0.5, 0.1}};
    ScoreResult* result = nullptr;
    for (const auto& b : bins) {
        ASSERT_TRUE(Score(*model, result, "x", 1, b.v).IsOK()) << b.v;
        const double sp = 0.4 * 0.7 * 0.5 * b.fp;
        const double sq = 0.6 * 0.2 * 0.1 * b.fq;
        const std::vector<double> p = Percents(result);
        EXPECT_NEAR(p[0], sp / (sp + sq), 1e-15) << b.v;
        EXPECT_NEAR(p[1], sq / (sp + sq), 1e-15) << b.v;
        EXPECT_EQ(result->GetPrediction()->GetString(), sp >= sq ? "p" : "q");
    }
    ScoreResult* first = result;
    const ScoreValue* prediction = result->GetPrediction();

    // Unknown category, declared missing value, a missing input: 90029 with missing pairs; the
    // reused result keeps its objects.
    for (const auto& bad : {std::make_pair(std::string("z"), 5.0), std::make_pair(std::string("x"), 99.0),
                            std::make_pair(std::string(), 5.0)}) {
        EXPECT_EQ(Score(*model, result, bad.first, 1, bad.second).GetErrorCode(), 90029);
        EXPECT_EQ(result, first);
        EXPECT_EQ(result->GetPrediction(), prediction);
        EXPECT_EQ(prediction->GetString(), "");
        for (double x : Percents(result)) EXPECT_TRUE(NumericValue::IsSystemMissingValue(x));
    }
    delete result;

    ScoreResult* fresh = nullptr;
    EXPECT_EQ(Score(*model, fresh, "z", 1, 5).GetErrorCode(), 90029);
    EXPECT_EQ(fresh->GetConfidence(), -1.0);
    delete fresh;

    // Prediction only; a result of another kind is replaced.
    model->SetPredictionOnly(true);
    ScoreResult* other = new CategoryResult<ScoreResult::RT_NAIVE_BAYES_CLS>(nullptr);
    ASSERT_TRUE(Score(*model, other, "x", 1, 5).IsOK());
    EXPECT_EQ(other->GetScoreResultType(), 20);
    EXPECT_EQ(other->GetConfidence(), -1.0);
    EXPECT_TRUE(Percents(other).empty());
    EXPECT_EQ(other->GetPrediction()->GetString(), "p");
    delete other;
    ScoreResult* none = nullptr;
    EXPECT_EQ(model->GetScore(nullptr, none, false).GetErrorCode(), 90029);
    EXPECT_EQ(none, nullptr);
}

// The bins of v written closedOpen: a value on a cut point belongs to the upper bin, as the
// closures say (10 is mid, 20 is hi); values off the cut points keep their bins.
TEST_F(BnDocuments, AValueOnACutPointGoesToTheBinItsClosureNames) {
    Network doc;
    for (size_t at = doc.bins.find("openClosed"); at != std::string::npos; at = doc.bins.find("openClosed")) {
        doc.bins.replace(at, 10, "closedOpen");
    }
    std::unique_ptr<BayesNetModel> model = Build(doc.Text());
    ASSERT_TRUE(model);
    const struct {
        double v;
        double fp;
        double fq;
    } bins[] = {{9.99, 0.2, 0.6}, {10, 0.3, 0.3}, {19.5, 0.3, 0.3}, {20, 0.5, 0.1}, {0, 0.2, 0.6}};
    ScoreResult* result = nullptr;
    for (const auto& b : bins) {
        ASSERT_TRUE(Score(*model, result, "x", 1, b.v).IsOK()) << b.v;
        const double sp = 0.4 * 0.7 * 0.5 * b.fp;
        const double sq = 0.6 * 0.2 * 0.1 * b.fq;
        EXPECT_NEAR(Percents(result)[0], sp / (sp + sq), 1e-15) << b.v;
    }
    delete result;
}

TEST_F(BnDocuments, BlanketCases) {
    // A child outside the predictors makes every product 0.
    Network outside;
    outside.links += "<LinkSource><names/><row>t; w; yes</row></LinkSource>";
    outside.tables.insert(outside.tables.find("</ConditionalTables>"),
                          "<ConditionalTable fieldName=\"w\" parentsNumber=\"1\"><names>t; r</names>" + Row("p; 1") +
                              Row("q; 1") + "</ConditionalTable>");
    std::unique_ptr<BayesNetModel> model = Build(outside.Text());
    ASSERT_TRUE(model);
    ScoreResult* result = nullptr;
    EXPECT_EQ(Score(*model, result, "x", 1, 5).GetErrorCode(), 90021);
    EXPECT_EQ(result->GetPrediction()->GetString(), "");
    delete result;

    // Without children the target's own row, normalised; equal products give the first
    // category with confidence 0.5.
    Network alone;
    alone.links = "<LinkSource><names/></LinkSource>";
    alone.tables = "<ConditionalTables><ConditionalTable fieldName=\"t\" parentsNumber=\"0\"><names>p; q</names>" +
                   Row("0.3; 0.3") + "</ConditionalTable></ConditionalTables>";
    model = Build(alone.Text());
    ASSERT_TRUE(model);
    result = nullptr;
    ASSERT_TRUE(Score(*model, result, "x", 1, 5).IsOK());
    EXPECT_EQ(result->GetPrediction()->GetString(), "p");
    EXPECT_EQ(result->GetConfidence(), 0.5);
    delete result;

    // A blanket node without a table: 0 under "maxLikelihood", 1/k under "adjustedBayes".
    Network untabled;
    untabled.links += "<LinkSource><names/><row>t; w; yes</row></LinkSource>";
    untabled.schemaFields += "<MiningField name=\"w\"/>";
    model = Build(untabled.Text());
    ASSERT_TRUE(model);
    result = nullptr;
    CaseRecord record;
    record.Add("a", new StringValue("x"));
    record.Add("n", new NumericValue(1));
    record.Add("v", new NumericValue(5));
    record.Add("w", new StringValue("r"));
    EXPECT_EQ(model->GetScore(&record, result, false).GetErrorCode(), 90021);
    untabled.settings = "<MiningBuildTask><Extension><BayesNetSettings><ParameterLearning method=\"adjustedBayes\"/>"
                        "</BayesNetSettings></Extension></MiningBuildTask>";
    std::unique_ptr<BayesNetModel> adjusted = Build(untabled.Text());
    ASSERT_TRUE(adjusted);
    ASSERT_TRUE(adjusted->GetScore(&record, result, false).IsOK());
    const double sp = 0.4 * 0.7 * 0.5 * 0.2;
    const double sq = 0.6 * 0.2 * 0.1 * 0.6;
    EXPECT_NEAR(Percents(result)[0], sp / (sp + sq), 1e-15);
    delete result;

    // Under the fallback, a child named by a derived field that no mining field refers to
    // stands for no data field: its factor is 0, not 1/k.
    Network unlinked = untabled;
    unlinked.schemaFields = Network().schemaFields;
    unlinked.links = Network().links + "<LinkSource><names/><row>t; ub; yes</row></LinkSource>";
    unlinked.transformations =
        "<TransformationDictionary><DerivedField name=\"vb\" optype=\"categorical\" dataType=\"string\">"
        "<Discretize field=\"v\">" + unlinked.bins + "</Discretize></DerivedField>"
        "<DerivedField name=\"ub\" optype=\"categorical\" dataType=\"string\"><Discretize field=\"v\">" +
        unlinked.bins + "</Discretize></DerivedField></TransformationDictionary>";
    model = Build(unlinked.Text());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetParamLearnMethod(), 1);
    result = nullptr;
    EXPECT_EQ(Score(*model, result, "x", 1, 5).GetErrorCode(), 90021);
    delete result;

    // A numeric target predicts a number.
    Network numeric;
    numeric.target = "<DataField name=\"t\" optype=\"categorical\" dataType=\"integer\"><Value value=\"7\"/>"
                     "<Value value=\"8\"/></DataField>";
    numeric.tables = "<ConditionalTables><ConditionalTable fieldName=\"t\" parentsNumber=\"0\"><names>7; 8</names>" +
                     Row("0.2; 0.8") + "</ConditionalTable></ConditionalTables>";
    numeric.links = "<LinkSource><names/></LinkSource>";
    model = Build(numeric.Text());
    ASSERT_TRUE(model);
    result = nullptr;
    ASSERT_TRUE(Score(*model, result, "x", 1, 5).IsOK());
    EXPECT_EQ(result->GetPrediction()->GetType(), ScoreValue::NUMERIC);
    EXPECT_EQ(result->GetPrediction()->GetDouble(), 8);
    delete result;
}

using namespace bntest;

TEST_F(BnDocuments, LabelsFirstAndDisplay) {
    // A row key matches a display label before the category's own text.
    Network labelled;
    labelled.fields = "<DataField name=\"a\" optype=\"categorical\" dataType=\"string\"><Value value=\"x\" "
                      "displayValue=\"y\"/><Value value=\"y\" displayValue=\"x\"/></DataField>";
    labelled.schemaFields = "<MiningField name=\"a\"/>";
    labelled.links = "<LinkSource><names/><row>a; t; yes</row></LinkSource>";
    labelled.tables = "<ConditionalTables><ConditionalTable fieldName=\"t\" parentsNumber=\"1\"><names>a; p; q</names>"
                      "<row totalN=\"1\">x; 0.9; 0.1</row><row totalN=\"1\">y; 0.2; 0.8</row></ConditionalTable>"
                      "</ConditionalTables>";
    labelled.transformations = "<TransformationDictionary/>";
    std::string text = labelled.Text();
    text.replace(text.find("<TransformationDictionary/>"), 27, "");
    std::unique_ptr<BayesNetModel> model = Build(text);
    ASSERT_TRUE(model);
    // Label "x" is category 1 (value y).
    EXPECT_EQ(model->GetCPT().at("t").at({1}), (std::vector<double>{0.9, 0.1, 1}));
    CaseRecord record;
    record.Add("a", new StringValue("y"));
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    EXPECT_NEAR(Percents(result)[0], 0.9, 1e-15);
    delete result;

    std::ostringstream out;
    model->Display(out);
    const std::string shown = out.str();
    size_t at = 0;
    for (const char* label :
         {"\nBegin Display of BayesNetModel.\n", "Input variable names: a  Only prediction? False.\n", "Encoders: \n",
          "Target variable: ", "Target categories: pqTarget category counts: \n", "Target probabilities: \n",
          "Dict var index set up? True\n", "Predictor variables and their stats:", "End of BayesNetModel display.\n"}) {
        const size_t found = shown.find(label, at);
        ASSERT_NE(found, std::string::npos) << label;
        at = found;
    }
}

using CountedCategory = aktest::ComparisonCountingValue;

TEST_F(BnDocuments, ReusedResultOfManyCategoriesIsFilledWithoutASearchPerCategory) {
    // The target t of n categories depends on a alone: given a = x, category c has probability
    // (c + 1) / (n (n + 1) / 2). A result scored before holds n pairs of other value objects;
    // filling it compares no pair per category (the work does not grow with n squared).
    long counts[2] = {0, 0};
    const int sizes[2] = {40, 160};
    for (int s = 0; s < 2; ++s) {
        const int n = sizes[s];
        const double total = n * (n + 1) / 2.0;
        Network wide;
        std::ostringstream target, names, rowX, rowY;
        target << "<DataField name=\"t\" optype=\"categorical\" dataType=\"string\">";
        names << "a";
        rowX << std::setprecision(17) << "x";
        rowY << std::setprecision(17) << "y";
        for (int c = 0; c < n; ++c) {
            target << "<Value value=\"t" << c << "\"/>";
            names << "; t" << c;
            rowX << "; " << (c + 1) / total;
            rowY << "; " << 1.0 / n;
        }
        wide.target = target.str() + "</DataField>";
        wide.fields = "<DataField name=\"a\" optype=\"categorical\" dataType=\"string\"><Value value=\"x\"/>"
                      "<Value value=\"y\"/></DataField>";
        wide.schemaFields = "<MiningField name=\"a\"/>";
        wide.links = "<LinkSource><names/><row>a; t; yes</row></LinkSource>";
        wide.tables = "<ConditionalTables><ConditionalTable fieldName=\"t\" parentsNumber=\"1\"><names>" + names.str() +
                      "</names><row totalN=\"1\">" + rowX.str() + "</row><row totalN=\"1\">" + rowY.str() +
                      "</row></ConditionalTable></ConditionalTables>";
        wide.transformations = "<TransformationDictionary/>";
        std::string text = wide.Text();
        text.replace(text.find("<TransformationDictionary/>"), 27, "");
        std::unique_ptr<BayesNetModel> model = Build(text);
        ASSERT_TRUE(model);
        long comparisons = 0;
        std::vector<std::unique_ptr<CountedCategory>> earlier;
        auto* reused = new BayesNetClsResult(nullptr);
        for (int c = 0; c < n; ++c) {
            earlier.push_back(std::make_unique<CountedCategory>("t" + std::to_string(c), comparisons));
            reused->AddValuePercent(earlier.back().get(), -1.0);
        }
        comparisons = 0;
        ScoreResult* result = reused;
        CaseRecord record;
        record.Add("a", new StringValue("x"));
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        std::unique_ptr<ScoreResult> owned(result);
        ASSERT_EQ(result, reused);
        counts[s] = comparisons;
        const std::vector<double> p = Percents(result);
        ASSERT_EQ(p.size(), static_cast<size_t>(n));
        for (int c = 0; c < n; c += n / 8) EXPECT_NEAR(p[static_cast<size_t>(c)], (c + 1) / total, 1e-12) << c;
        EXPECT_EQ(result->GetPrediction()->GetString(), "t" + std::to_string(n - 1));
    }
    EXPECT_LE(counts[1], 5 * counts[0] + 5 * sizes[0]) << counts[0] << " comparisons for " << sizes[0] << " categories, "
                                                     << counts[1] << " for " << sizes[1];
}

}  // namespace network_documents_test
