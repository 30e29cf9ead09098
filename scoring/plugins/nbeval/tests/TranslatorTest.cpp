// What the translator reads and refuses: small documents, each changed in one place.
#include "ArmedElementVisitCounter.h"
#include "NbTestSupport.h"
#include "ParsedDocument.h"
#include "ThrownMessage.h"

#include "nbeval/NaiveBayesTranslator.h"

#include "pmmlcore/ScoreVersionInfo.h"

#include <functional>

namespace translator_test {

using namespace nbtest;

// Through the translator itself, for documents the factory does not hand to the plug-in.
std::string Direct(const std::string& text) {
    return thrown::Outcome([&] {
        ParsedDocument document(text);
        NaiveBayesTranslator translator;
        std::unique_ptr<ScoreModel> model(translator.ParseFromTree(document.Get(), "UTF-8"));
        if (!model) throw std::runtime_error("no model");
    });
}

template <typename Model>
std::unique_ptr<Model> BuildDirect(const std::string& text) {
    ParsedDocument document(text);
    NaiveBayesTranslator translator;
    std::unique_ptr<ScoreModel> model(translator.ParseFromTree(document.Get(), "UTF-8"));
    auto* typed = dynamic_cast<Model*>(model.get());
    if (typed == nullptr) return nullptr;
    model.release();
    return std::unique_ptr<Model>(typed);
}

std::string Outcome(const std::string& text) {
    return thrown::Outcome([&] {
        std::unique_ptr<ScoreModel> model = BuildAny(text);
        if (!model) throw std::runtime_error("no model");
    });
}

const std::string kBinnedInput =
    "<BayesInput fieldName=\"x\">" + Discretize({{"0", "10"}, {"10", "20"}, {"20", "30"}}, {"lo", "mid", "hi"}) +
    Pair("mid", 2, 3) + "</BayesInput>";

std::string WithBinnedInput(const std::string& discretize, const std::string& pairs) {
    return "<BayesInputs><BayesInput fieldName=\"x\">" + discretize + pairs + "</BayesInput></BayesInputs>";
}

struct Refusal {
    const char* name;
    std::function<void(SmallDocument&)> change;
    const char* expected;
};

using NbTranslatorRefusals = NbPluginTest;

TEST_F(NbTranslatorRefusals, EveryFaultGivesItsMessage) {
    const Refusal cases[] = {
        {"no model element", [](SmallDocument& d) { d.modelAttributes = "threshold=\"1\" x=\"\""; },
         "ok"},
        // The plain form's threshold replaces a probability of 0: 0 is valid, below 0 is not.
        {"threshold 0", [](SmallDocument& d) { d.modelAttributes = "threshold=\"0\""; }, "ok"},
        {"threshold negative", [](SmallDocument& d) { d.modelAttributes = "threshold=\"-0.001\""; },
         "E260182(-0.001;threshold)"},
        {"self-learning threshold 0",
         [](SmallDocument& d) { d.modelAttributes = "threshold=\"0\" algorithmName=\"SelfLearning\" modelName=\"m\""; },
         "E260182(0;threshold)"},
        {"threshold tiny", [](SmallDocument& d) { d.modelAttributes = "threshold=\"1e-9\""; }, "ok"},
        {"threshold absent", [](SmallDocument& d) { d.modelAttributes = ""; }, "E260120(threshold;NaiveBayesModel)"},
        {"threshold text", [](SmallDocument& d) { d.modelAttributes = "threshold=\"one\""; }, "E260151(one;double)"},
        {"isScorable FALSE", [](SmallDocument& d) { d.modelAttributes = "threshold=\"1\" isScorable=\"FALSE\""; },
         "E260281(isScorable;PMML)"},
        {"isScorable no", [](SmallDocument& d) { d.modelAttributes = "threshold=\"1\" isScorable=\"no\""; }, "ok"},
        {"isScorable empty", [](SmallDocument& d) { d.modelAttributes = "threshold=\"1\" isScorable=\"\""; }, "ok"},
        {"dictionary extension", [](SmallDocument& d) { d.dataFields += "<Extension name=\"a\" value=\"b\"/>"; },
         "E260178(Extension;DataField;DataDictionary)"},
        {"unknown mining field", [](SmallDocument& d) { d.miningSchema.insert(14, "<MiningField name=\"q\"/>"); },
         "E260124(q;DataDictionary)"},
        {"field twice", [](SmallDocument& d) { d.miningSchema.insert(14, "<MiningField name=\"c\"/>"); },
         "E260201(c)"},
        {"two targets",
         [](SmallDocument& d) {
             d.miningSchema.replace(d.miningSchema.find("\"x\""), 3, "\"x\" usageType=\"predicted\"");
         },
         "E260273(y;x)"},
        {"no predicted field",
         [](SmallDocument& d) {
             d.miningSchema = "<MiningSchema><MiningField name=\"c\"/><MiningField name=\"x\"/></MiningSchema>";
         },
         "E260116(predicted;usageType;MiningSchema)"},
        {"inputs before the schema",
         [](SmallDocument& d) { std::swap(d.miningSchema, d.inputs); }, "E260116(predicted;usageType;MiningSchema)"},
        {"no BayesOutput", [](SmallDocument& d) { d.output = ""; }, "E260115(BayesOutput;NaiveBayesModel)"},
        {"two BayesOutputs", [](SmallDocument& d) { d.output += d.output; }, "E260272(BayesOutput;NaiveBayesModel)"},
        {"no BayesInputs", [](SmallDocument& d) { d.inputs = ""; }, "E260115(BayesInput;NaiveBayesModel)"},
        {"empty BayesInputs", [](SmallDocument& d) { d.inputs = "<BayesInputs><Extension/></BayesInputs>"; },
         "E260115(BayesInput;NaiveBayesModel)"},
        {"output of another field",
         [](SmallDocument& d) { d.output.replace(d.output.find("\"y\""), 3, "\"c\""); },
         "E260254(c;fieldName;BayesOutput;y;MiningSchema)"},
        {"output without counts",
         [](SmallDocument& d) { d.output = "<BayesOutput fieldName=\"y\"><Extension/></BayesOutput>"; },
         "E260177(Extension;TargetValueCounts)"},
        {"output empty", [](SmallDocument& d) { d.output = "<BayesOutput fieldName=\"y\"/>"; },
         "E260115(TargetValueCounts;BayesOutput)"},
        {"bad count child",
         [](SmallDocument& d) {
             d.output = "<BayesOutput fieldName=\"y\"><TargetValueCounts><Value/></TargetValueCounts></BayesOutput>";
         },
         "E260178(Value;TargetValueCount;TargetValueCounts)"},
        {"bad inputs child", [](SmallDocument& d) { d.inputs = "<BayesInputs><Other/></BayesInputs>"; },
         "E260178(Other;BayesInput;BayesInputs)"},
        {"input not mined",
         [](SmallDocument& d) { d.inputs = "<BayesInputs><BayesInput fieldName=\"q\"/></BayesInputs>"; },
         "E260125(q;MiningSchema;TransformationDictionary)"},
        {"pair value no category",
         [](SmallDocument& d) { d.inputs = "<BayesInputs><BayesInput fieldName=\"c\">" + Pair("w", 1, 1) +
                                           "</BayesInput></BayesInputs>"; },
         "E260153(w;value;PairCounts)"},
        {"extension among pairs",
         [](SmallDocument& d) { d.inputs = "<BayesInputs><BayesInput fieldName=\"c\">" + Pair("u", 1, 1) +
                                           "<Extension/></BayesInput></BayesInputs>"; },
         "E260178(Extension;PairCounts;BayesInput)"},
        {"continuous without derived field",
         [](SmallDocument& d) { d.inputs = WithBinnedInput("", Pair("lo", 1, 1)); },
         "E260177(PairCounts;DerivedField)"},
        {"continuous derived field without Discretize",
         [](SmallDocument& d) {
             d.inputs = WithBinnedInput("<DerivedField name=\"xb\"><MapValues/></DerivedField>", "");
         },
         "E260178(MapValues;Discretize;DerivedField)"},
        {"bins 0-10, 11-20",
         [](SmallDocument& d) { d.inputs = WithBinnedInput(Discretize({{"0", "10"}, {"11", "20"}}, {"a", "b"}), ""); },
         "E260258(11;leftMargin;10;rightMargin;Interval)"},
        {"bins 0-10.5, 10.5-20",
         [](SmallDocument& d) {
             d.inputs = WithBinnedInput(Discretize({{"0", "10.5"}, {"10.5", "20"}}, {"a", "b"}), "");
         },
         "ok"},
        {"bins 0-10.5, 10.7-20",
         [](SmallDocument& d) {
             d.inputs = WithBinnedInput(Discretize({{"0", "10.5"}, {"10.7", "20"}}, {"a", "b"}), "");
         },
         "E260258(10;leftMargin;10;rightMargin;Interval)"},
        {"no right margin before",
         [](SmallDocument& d) { d.inputs = WithBinnedInput(Discretize({{"0", ""}, {"10", "20"}}, {"a", "b"}), ""); },
         "E260258(10;leftMargin;-2147483648;rightMargin;Interval)"},
        {"margins beyond 32 bits",
         [](SmallDocument& d) {
             d.inputs = WithBinnedInput(Discretize({{"0", "1e12"}, {"-1e12", "2e12"}}, {"a", "b"}), "");
         },
         "E260258(-2147483648;leftMargin;2147483647;rightMargin;Interval)"},
        {"one bin",
         [](SmallDocument& d) { d.inputs = WithBinnedInput(Discretize({{"0", "10"}}, {"a"}), ""); },
         "E260129(Discretize)"},
        {"repeated bin label",
         [](SmallDocument& d) {
             d.inputs = WithBinnedInput(Discretize({{"0", "10"}, {"10", "20"}}, {"low", "low"}), "");
         },
         "E260306(Discretize)"},
        {"pair value no bin",
         [](SmallDocument& d) {
             d.inputs = WithBinnedInput(Discretize({{"0", "10"}, {"10", "20"}}, {"a", "b"}), Pair("c", 1, 1));
         },
         "E260128(c;Discretize)"},
        // Counts beyond every 64-bit integer, or whose sum is, are refused before they reach
        // the priors and the truncated counts of ties.
        {"target count 1e308",
         [](SmallDocument& d) { d.output.replace(d.output.find("count=\"6\""), 9, "count=\"1e308\""); },
         "E260153(1e308;count;TargetValueCount)"},
        {"target count -1e308",
         [](SmallDocument& d) { d.output.replace(d.output.find("count=\"6\""), 9, "count=\"-1e308\""); },
         "E260153(-1e308;count;TargetValueCount)"},
        {"target counts summing beyond 2^63",
         [](SmallDocument& d) {
             d.output = "<BayesOutput fieldName=\"y\"><TargetValueCounts>"
                        "<TargetValueCount value=\"a\" count=\"5e18\"/><TargetValueCount value=\"b\" count=\"5e18\"/>"
                        "</TargetValueCounts></BayesOutput>";
         },
         "E260153(5e18;count;TargetValueCount)"},
        {"target count just below 2^63",
         [](SmallDocument& d) { d.output.replace(d.output.find("count=\"6\""), 9, "count=\"9.2e18\""); }, "ok"},
        {"pair count 1e308",
         [](SmallDocument& d) { d.inputs.replace(d.inputs.find("count=\"5\""), 9, "count=\"1e308\""); },
         "E260153(1e308;count;TargetValueCount)"},
        {"target without categories",
         [](SmallDocument& d) {
             d.target = "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"/>";
             d.output = "<BayesOutput fieldName=\"y\"><TargetValueCounts/></BayesOutput>";
         },
         "E260126(y)"},
    };
    for (const Refusal& c : cases) {
        SmallDocument doc;
        c.change(doc);
        EXPECT_EQ(Outcome(doc.Text()), c.expected) << c.name;
    }
}

TEST_F(NbTranslatorRefusals, DocumentLevelFaults) {
    EXPECT_EQ(Direct("<PMML version=\"4.1\"><DataDictionary><DataField name=\"y\" optype=\"categorical\" "
                      "dataType=\"string\"><Value value=\"a\"/></DataField></DataDictionary></PMML>"),
              "E260115(NaiveBayesModel;PMML)");
    EXPECT_EQ(Outcome("<PMML version=\"4.1\"><NaiveBayesModel functionName=\"classification\" threshold=\"1\"/></PMML>"), "E260114(DataDictionary)");
    // A field without a name is refused (the dictionary reader meets it first).
    EXPECT_NE(Direct("<PMML version=\"4.1\"><DataDictionary><DataField name=\"\" optype=\"categorical\" "
                     "dataType=\"string\"/></DataDictionary><NaiveBayesModel functionName=\"classification\" threshold=\"1\"/></PMML>"),
              "ok");
}

TEST_F(NbTranslatorRefusals, NoModelLeaksOnRefusal) {
    // Every refusal above runs under the leak checker of the sanitized build; this one adds a
    // failure after encoders and tables were handed to the model.
    SmallDocument doc;
    doc.inputs += "<BayesInputs><Other/></BayesInputs>";
    EXPECT_EQ(Outcome(doc.Text()), "E260178(Other;BayesInput;BayesInputs)");
}

using NbTranslatorReadings = NbPluginTest;

TEST_F(NbTranslatorReadings, VersionAndPlainForm) {
    SmallDocument doc;
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(doc.Text());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetVersionInfo()->GetVersionInfo(), "7.5");
    doc.header = "<Header><Application name=\"t\" version=\"\"/></Header>";
    EXPECT_EQ(Build<NaiveBayesModel>(doc.Text())->GetVersionInfo()->GetVersionInfo(), "2.1");
    doc.header = "";
    EXPECT_EQ(Build<NaiveBayesModel>(doc.Text())->GetVersionInfo()->GetVersionInfo(), "2.1");
    // Another letter case of the self-learning name builds the plain form, which reads the first
    // model element only.
    doc.modelAttributes = "threshold=\"1\" algorithmName=\"selflearning\"";
    doc.extra = "<NaiveBayesModel functionName=\"classification\" threshold=\"0\"/>";
    EXPECT_TRUE(Build<NaiveBayesModel>(doc.Text()));
}

TEST_F(NbTranslatorReadings, TargetCategoriesAndCounts) {
    // Listed values decide the categories; a count of another value is dropped and a repeated
    // count keeps the later.
    SmallDocument doc;
    doc.output = "<BayesOutput fieldName=\"y\"><TargetValueCounts><TargetValueCount value=\"a\" count=\"1\"/>"
                 "<TargetValueCount value=\"C\" count=\"50\"/><TargetValueCount value=\"b\" count=\"6\"/>"
                 "<TargetValueCount value=\"a\" count=\"4\"/></TargetValueCounts></BayesOutput>";
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(doc.Text());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetTargetCounts(), (std::vector<double>{4, 6}));
    EXPECT_NEAR(model->GetTargetProbabilities()[0], 4.0 / 10.0, 1e-15);

    // Without listed values the BayesOutput's values in document order, even after the inputs.
    doc.target = "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"/>";
    doc.output = "<BayesOutput fieldName=\"y\"><TargetValueCounts><TargetValueCount value=\"b\" count=\"6\"/>"
                 "<TargetValueCount value=\"a\" count=\"4\"/></TargetValueCounts></BayesOutput>";
    model = Build<NaiveBayesModel>(doc.Text());
    ASSERT_TRUE(model);
    ASSERT_EQ(model->GetTargetCategories().size(), 2u);
    EXPECT_EQ(model->GetTargetCategories()[0]->GetString(), "b");
    EXPECT_EQ(model->GetTargetCounts(), (std::vector<double>{6, 4}));
    // The input rows were read by the new codes: u gives a 3, b 1, so row u is (1, 3).
    EXPECT_EQ(model->GetInputTables()[0]->GetCounts()[0], (std::vector<double>{1, 3}));
}

TEST_F(NbTranslatorReadings, InputRowsFollowTheDictionaryOrder) {
    SmallDocument doc;
    doc.dataFields =
        "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\"><Value value=\"v\"/>"
        "<Value value=\"u\"/></DataField><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>";
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(doc.Text());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetInputTables()[0]->GetCounts()[0], (std::vector<double>{1, 5}));
    EXPECT_EQ(model->GetInputTables()[0]->GetCounts()[1], (std::vector<double>{3, 1}));

    // A binned input: the PairCounts of the second label fill row 1.
    doc.inputs = "<BayesInputs>" + kBinnedInput + "</BayesInputs>";
    model = Build<NaiveBayesModel>(doc.Text());
    ASSERT_TRUE(model);
    const auto& counts = model->GetInputTables()[0]->GetCounts();
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[1], (std::vector<double>{2, 3}));
    EXPECT_EQ(counts[0], (std::vector<double>{0, 0}));
    EXPECT_EQ(model->GetEncoders()[0]->GetEncoderType(), 1);
}

// The self-learning documents: sub-models of one two-category target.
std::string SelfLearning(const std::string& models, const std::string& targetValues = "<Value value=\"n\"/>"
                                                                                      "<Value value=\"y\"/>",
                         const std::string& mark = "<Extension name=\"isSelfLearningTarget\" value=\"true\"/>") {
    return "<PMML version=\"4.1\"><DataDictionary>"
           "<DataField name=\"offer\" optype=\"categorical\" dataType=\"string\">" + mark +
           "<Value value=\"A\"/><Value value=\"B\"/></DataField>"
           "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\"><Value value=\"u\"/>"
           "<Value value=\"v\"/></DataField>"
           "<DataField name=\"r\" optype=\"categorical\" dataType=\"string\">" + targetValues + "</DataField>"
           "</DataDictionary>" + models + "</PMML>";
}

std::string SubModel(const std::string& name, const std::string& threshold, double n0, double n1,
                     const std::string& extensions = "", const std::string& target = "r") {
    std::ostringstream s;
    s << "<NaiveBayesModel functionName=\"classification\" algorithmName=\"SelfLearning\" modelName=\"" << name << "\" threshold=\"" << threshold
      << "\">" << extensions << "<MiningSchema><MiningField name=\"c\"/><MiningField name=\"" << target
      << "\" usageType=\"predicted\"/></MiningSchema><BayesOutput fieldName=\"" << target
      << "\"><TargetValueCounts><TargetValueCount value=\"n\" count=\"" << n0
      << "\"/><TargetValueCount value=\"y\" count=\"" << n1 << "\"/></TargetValueCounts></BayesOutput>"
      << "</NaiveBayesModel>";
    return s.str();
}

TEST_F(NbTranslatorReadings, SelfLearningForm) {
    // No model element but a marked field: zero sub-models; without the mark, refused.
    std::unique_ptr<SelfLearningModel> empty = BuildDirect<SelfLearningModel>(SelfLearning(""));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetNumOfModels(), 0);
    EXPECT_EQ(empty->GetSelflearningTarget(), "offer");
    EXPECT_EQ(empty->GetAllModelNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Direct(SelfLearning("", "", "")), "E260115(NaiveBayesModel;PMML)");
    EXPECT_EQ(Direct(SelfLearning("", "", "<Extension name=\"isSelfLearningTarget\" value=\"True\"/>")),
              "E260115(NaiveBayesModel;PMML)");

    // Two sub-models with their performances; the sample size sets no performance.
    const std::string ext = "<Extension name=\"meanPerformance\" value=\"0.5\"/>"
                            "<Extension name=\"stdDevPerformance\" value=\"0.1\"/>"
                            "<Extension name=\"trainingSampleSize\" value=\"1000\"/>";
    std::unique_ptr<SelfLearningModel> model =
        Build<SelfLearningModel>(SelfLearning(SubModel("A", "1", 90, 10, ext) + SubModel("B", "0.5", 50, 50)));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetNumOfModels(), 2);
    EXPECT_EQ(model->GetPredictorVarNames(), (std::vector<std::string>{"offer", "c"}));
    CaseRecord record;
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    const auto& d = static_cast<const SelfLearningResult::Descriptors*>(result->GetPrediction())->GetElements();
    ASSERT_EQ(d.size(), 2u);
    // Without a usable input each sub-model answers its normalised prior of the second category.
    EXPECT_NEAR(d[0].fScore, 11.0 / 102.0, 1e-15);
    EXPECT_NEAR(d[1].fScore, 0.5, 1e-15);
    EXPECT_EQ(d[0].fMeanPerformance, 0.5);
    EXPECT_EQ(d[0].fStdDevPerformance, 0.1);
    EXPECT_TRUE(NumericValue::IsSystemMissingValue(d[1].fMeanPerformance));
    EXPECT_EQ(result->GetPrediction()->GetString(), "Vector Value: Length of vector = 2\n");
    EXPECT_EQ(result->GetScoreResultType(), 16);
    EXPECT_EQ(result->GetConfidence(), -1.0);
    // Reused: the same vector value refreshed.
    const ScoreValue* held = result->GetPrediction();
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    EXPECT_EQ(result->GetPrediction(), held);
    delete result;

    EXPECT_EQ(Outcome(SelfLearning(SubModel("A", "1", 1, 1) + SubModel("B", "1", 1, 1, "", "c"))),
              "E260273(c;r)");
    EXPECT_EQ(Outcome(SelfLearning(SubModel("A", "1", 1, 1), "<Value value=\"n\"/><Value value=\"y\"/>"
                                                             "<Value value=\"z\"/>")),
              "E260181(Value;r)");
}

// A self-learning document of n sub-models, the first one named "A", the others "m1", "m2", ...
std::string ManySubModels(int n) {
    std::string models;
    for (int k = 0; k < n; ++k) models += SubModel(k == 0 ? "A" : "m" + std::to_string(k), "1", 3 + k % 5, 2);
    return SelfLearning(models);
}

// Every sub-model is read, and four times the sub-models make about four times the element
// visits; reading the length of the document's list of models for each model (a walk of the
// whole document each time) made it sixteen.
TEST_F(NbTranslatorReadings, ManySubModelsAreReadInOneWalk) {
    const std::string small = ManySubModels(500);
    const std::string large = ManySubModels(2000);
    std::unique_ptr<SelfLearningModel> model = BuildDirect<SelfLearningModel>(large);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetNumOfModels(), 2000);
    model.reset();
    const long long a = ElementVisitCounting::VisitsOf([&] { BuildDirect<SelfLearningModel>(small); });
    const long long b = ElementVisitCounting::VisitsOf([&] { BuildDirect<SelfLearningModel>(large); });
    ASSERT_GT(a, 0) << "the test binary does not count the XML library's element visits";
    EXPECT_LE(b, 5 * a) << a << " visits for 500 sub-models, " << b << " for 2,000";
}

}  // namespace translator_test
