// Scoring of the base perceptron document (EdgeDocument.h) and its variants record by record:
// the forward pass against a hand calculation, the missing, invalid and out-of-range roads,
// the old product's substitutes, the result objects, and numeric category keys.
#include "EdgeDocument.h"

#include "neuraleval/NNetClsResult.h"
#include "neuraleval/NNetRegResult.h"
#include "neuraleval/NNetworkModel.h"
#include "pmmlcore/ScoreStatusCodes.h"

#include <array>
#include <cmath>
#include <optional>

namespace model_scoring_test {

using namespace AkVelmoraScore_820;
using neuraltest::EdgeVariant;

// The plain formula is enough here, since the hand-calculated net inputs stay within a few units
// of 0.
double Logistic(double z) { return 1.0 / (1.0 + std::exp(-z)); }

// The base network by hand: x normalised by x / 10, c one unit per category (or a given
// vector of units), the flag unit f.
std::array<double, 3> Probabilities(double xUnit, std::array<double, 3> c, double f) {
    // For x = 4, category B and flag yes the arguments are 0.4, {0, 1, 0} and 1. The net inputs
    // are then -0.05 and 0.5, so h5 is about 0.4875 and h6 about 0.6225.
    const double h5 = Logistic(0.1 + 1.5 * xUnit - 0.5 * c[0] + 0.25 * c[1] + 0.75 * c[2] - 1.0 * f);
    const double h6 = Logistic(-0.2 - 2.0 * xUnit + 0.5 * c[0] + 1.0 * c[1] - 0.25 * c[2] + 0.5 * f);
    // The constants are the biases and weights of neurons 7, 8 and 9 in the document. In the same
    // example the outputs are about 0.165, 1.001 and 0.060.
    const std::array<double, 3> o = {0.3 + h5 - h6, -0.5 * h5 + 2.0 * h6, -0.1 + 0.2 * h5 + 0.1 * h6};
    // Taking off the maximum leaves the ratios unchanged and makes the largest exponent 0. The
    // example ends at about 0.238, 0.548 and 0.214, so Q wins.
    const double m = std::max({o[0], o[1], o[2]});
    const double s = std::exp(o[0] - m) + std::exp(o[1] - m) + std::exp(o[2] - m);
    return {std::exp(o[0] - m) / s, std::exp(o[1] - m) / s, std::exp(o[2] - m) / s};
}

constexpr std::array<double, 3> kA = {1, 0, 0};
constexpr std::array<double, 3> kB = {0, 1, 0};
// For a record whose category is substituted without switching on any of the three units.
constexpr std::array<double, 3> kNone = {0, 0, 0};
// Only a few rounding steps of a double near 1, so a different formula or a lost term shows up at
// once.
constexpr double kHandTolerance = 1e-15;

// An empty optional stands for a missing value.
struct Fields {
    std::optional<double> x;
    std::optional<std::string> c;
    std::optional<std::string> f;
};

CaseRecord MakeRecord(const Fields& fields) {
    CaseRecord record;
    // A missing field is still added under its name, with a null value, so these records exercise
    // a null entry and not an absent one. The values are allocated here and handed to the record;
    // this helper does not delete them.
    record.Add("x", fields.x ? new NumericValue(*fields.x) : nullptr);
    record.Add("c", fields.c ? new StringValue(*fields.c) : nullptr);
    record.Add("f", fields.f ? new StringValue(*fields.f) : nullptr);
    return record;
}

void ExpectProbabilities(const ScoreResult* result, const std::array<double, 3>& p, const std::string& what) {
    // The cast gives null for a null result as well as for a result of another type, so the next
    // check covers both. A failed ASSERT leaves only this helper; the calling test runs on.
    const auto* classification = dynamic_cast<const ScoreClsResult*>(result);
    ASSERT_NE(classification, nullptr) << what;
    ASSERT_EQ(classification->GetAllValuePercent().size(), 3u) << what;
    const char* names[] = {"P", "Q", "R"};
    for (int j = 0; j < 3; ++j) {
        // The pairs must come in the order P, Q, R, because p is matched to them by index.
        EXPECT_EQ(classification->GetAllValuePercent()[j].first->GetString(), names[j]) << what;
        EXPECT_NEAR(classification->GetAllValuePercent()[j].second, p[j], kHandTolerance) << what << " " << names[j];
    }
    // The winner is worked out from the expected values, not from the result; max_element takes
    // the first of equal values.
    const int winner = static_cast<int>(std::max_element(p.begin(), p.end()) - p.begin());
    ASSERT_NE(result->GetPrediction(), nullptr) << what;
    EXPECT_EQ(result->GetPrediction()->GetString(), names[winner]) << what;
    EXPECT_NEAR(result->GetConfidence(), p[winner], kHandTolerance) << what; // simplemax after the softmax
}

// Adds nothing to the base fixture and serves to give the tests below their own suite name.
class ModelScoring : public neuraltest::PluginFolderTest {};

TEST_F(ModelScoring, RecordsThroughTheirRoads) {
    const std::string replaceX = "<MiningField name=\"x\" missingValueReplacement=\"5\"/>";
    const struct {
        const char* name;
        // Each pair is a piece of the base document and the text that takes its place. The text
        // has to match the document exactly, so a change to the base document means changing these
        // strings too.
        std::vector<std::pair<std::string, std::string>> edits;
        Fields fields;
        // Built from the units the network should see, not from the raw record. So x = 12 counts
        // as 1.2 by default, as 1.0 when held to the range and as 0.5 when treated as missing with
        // replacement 5. A replacement index counts from 0: mapMissingTo 1 on the category field
        // selects B. Both flag substitutes are expected to give half a unit.
        std::array<double, 3> expected;
    } cases[] = {
        {"own values", {}, {4.0, "B", "yes"}, Probabilities(0.4, kB, 1)},
        {"normalised beyond the range as it is", {}, {12.0, "A", "no"}, Probabilities(1.2, kA, 0)},
        {"a missing number replaced", {{"<MiningField name=\"x\"/>", replaceX}}, {std::nullopt, "A", "no"}, Probabilities(0.5, kA, 0)},
        {"an outlier as extreme value above", {{"<MiningField name=\"x\"/>", "<MiningField name=\"x\" outliers=\"asExtremeValues\"/>"}}, {12.0, "A", "no"}, Probabilities(1.0, kA, 0)},
        {"an outlier as extreme value below", {{"<MiningField name=\"x\"/>", "<MiningField name=\"x\" outliers=\"asExtremeValues\"/>"}}, {-3.0, "A", "no"}, Probabilities(0.0, kA, 0)},
        {"an outlier as missing value", {{"<MiningField name=\"x\"/>", "<MiningField name=\"x\" outliers=\"asMissingValues\" missingValueReplacement=\"5\"/>"}}, {12.0, "A", "no"}, Probabilities(0.5, kA, 0)},
        {"an invalid flag value with a default", {{"<MapValues ", "<MapValues defaultValue=\"1\" "}}, {4.0, "B", "maybe"}, Probabilities(0.4, kB, 0.5)},
        {"a missing flag value with a replacement", {{"<MapValues ", "<MapValues mapMissingTo=\"0\" "}}, {4.0, "B", std::nullopt}, Probabilities(0.4, kB, 0.5)},
        {"a missing category with a replacement index", {{"<NormDiscrete field=\"c\" value=\"A\"/>", "<NormDiscrete field=\"c\" value=\"A\" mapMissingTo=\"1\"/>"}}, {4.0, std::nullopt, "yes"}, Probabilities(0.4, kB, 1)},
        {"a missing category replaced in the mining schema", {{"<MiningField name=\"c\"/>", "<MiningField name=\"c\" missingValueReplacement=\"A\"/>"}}, {4.0, std::nullopt, "yes"}, Probabilities(0.4, kA, 1)},
        {"the old product: a missing number is half a unit", {{"APPNAME", "Marovane 3.1"}}, {std::nullopt, "A", "no"}, Probabilities(0.5, kA, 0)},
        {"the old product: a substituted category sets no unit", {{"APPNAME", "Marovane"}, {"<NormDiscrete field=\"c\" value=\"A\"/>", "<NormDiscrete field=\"c\" value=\"A\" mapMissingTo=\"2\"/>"}}, {4.0, std::nullopt, "yes"}, Probabilities(0.4, kNone, 1)},
        {"the old product: numbers clipped to the unit range", {{"APPNAME", "MarovaneX"}}, {12.0, "A", "no"}, Probabilities(1.0, kA, 0)},
    };
    for (const auto& c : cases) {
        // Read anew for every case, so that no edit carries over into the next one.
        const auto model = neuraltest::ReadNetwork(EdgeVariant(c.edits));
        ASSERT_NE(model, nullptr) << c.name;
        const CaseRecord record = MakeRecord(c.fields);
        // Starts as null: GetScore takes the pointer by reference and puts a new result there,
        // which the test deletes at the end of the round.
        ScoreResult* result = nullptr;
        EXPECT_TRUE(model->GetScore(&record, result, false).IsOK()) << c.name;
        ExpectProbabilities(result, c.expected, c.name);
        delete result;
    }
}

// The input cannot be computed in these cases, so the answer comes from the target's priors or is
// an error. The last two also show how the old product is recognised: the application name has to
// begin with the product's name in its exact case. The test above accepts that name with a version
// or a further letter behind it.
TEST_F(ModelScoring, RecordsTheMissingValuePolicyAnswers) {
    const std::string priors = "<Targets><Target field=\"t\" optype=\"categorical\"><TargetValue value=\"P\" priorProbability=\"0.2\"/>"
                               "<TargetValue value=\"Q\" priorProbability=\"0.5\"/><TargetValue value=\"R\" priorProbability=\"0.3\"/></Target></Targets>";
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> edits;
        Fields fields;
        // Without priors the code tells the causes apart: a missing number gives kInvalidRecord,
        // an invalid category kNoMissingValueFallback. With priors both turn into OK.
        long status;         // 0: OK
        const char* predicted; // null: no prediction
        // With priors there is one pair per target category; without them the list is empty.
        size_t pairs;
    } cases[] = {
        {"a missing number without priors", {}, {std::nullopt, "A", "no"}, ScoreStatus::kInvalidRecord, nullptr, 0},
        {"a missing number with priors", {{"</MiningSchema>", "</MiningSchema>" + priors}}, {std::nullopt, "A", "no"}, 0, "Q", 3},
        {"an invalid category without priors", {}, {4.0, "D", "no"}, ScoreStatus::kNoMissingValueFallback, nullptr, 0},
        {"an invalid category with priors", {{"</MiningSchema>", "</MiningSchema>" + priors}}, {4.0, "D", "no"}, 0, "Q", 3},
        {"the product's name in lower case is not the old product", {{"APPNAME", "marovane"}}, {std::nullopt, "A", "no"}, ScoreStatus::kInvalidRecord, nullptr, 0},
        {"the product's name after another word is not the old product", {{"APPNAME", "Old Marovane"}}, {std::nullopt, "A", "no"}, ScoreStatus::kInvalidRecord, nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto model = neuraltest::ReadNetwork(EdgeVariant(c.edits));
        ASSERT_NE(model, nullptr) << c.name;
        const CaseRecord record = MakeRecord(c.fields);
        ScoreResult* result = nullptr;
        const AkScore::AkStatus status = model->GetScore(&record, result, false);
        // The error code is read only from a failed status; success is mapped to the table's 0.
        EXPECT_EQ(status.IsOK() ? 0 : status.GetErrorCode(), c.status) << c.name;
        // A result object is expected even when scoring fails, so it has to be deleted on this
        // road too.
        ASSERT_NE(result, nullptr) << c.name;
        if (c.predicted == nullptr) {
            EXPECT_EQ(result->GetPrediction(), nullptr) << c.name;
        } else {
            ASSERT_NE(result->GetPrediction(), nullptr) << c.name;
            EXPECT_EQ(result->GetPrediction()->GetString(), c.predicted) << c.name;
            // The prior of Q, the largest of 0.2, 0.5 and 0.3. Exact comparison works because 0.5
            // has an exact double form.
            EXPECT_EQ(result->GetConfidence(), 0.5) << c.name;
        }
        EXPECT_EQ(dynamic_cast<ScoreClsResult*>(result)->GetAllValuePercent().size(), c.pairs) << c.name;
        delete result;
    }
}

TEST_F(ModelScoring, ResultObjects) {
    const auto model = neuraltest::ReadNetwork(neuraltest::kEdgeBase);
    ASSERT_NE(model, nullptr);
    const CaseRecord record = MakeRecord({4.0, "B", "yes"});

    // No record: 90029 and the caller's result untouched.
    ScoreResult* untouched = new NNetClsResult(nullptr);
    // A second pointer to the same object. GetScore could replace the one it is given, and
    // comparing the two afterwards shows that it did not; only one of them may be deleted.
    ScoreResult* given = untouched;
    EXPECT_EQ(model->GetScore(nullptr, given, false).GetErrorCode(), ScoreStatus::kInvalidRecord);
    EXPECT_EQ(given, untouched);
    EXPECT_EQ(given->GetPrediction(), nullptr);
    delete given;

    // A regression result handed to a classification model is replaced.
    ScoreResult* result = new NNetRegResult(nullptr);
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    EXPECT_EQ(result->GetScoreResultType(), ScoreResult::RT_NNET_CLS);
    ExpectProbabilities(result, Probabilities(0.4, kB, 1), "replaced result");

    // Reused: the pairs of the previous record are gone.
    const CaseRecord second = MakeRecord({9.0, "A", "no"});
    ASSERT_TRUE(model->GetScore(&second, result, false).IsOK());
    // The size check in the helper carries the point: pairs added to the old ones would make six,
    // not three.
    ExpectProbabilities(result, Probabilities(0.9, kA, 0), "reused result");

    // A record the missing-value policy answers leaves nothing of the record before.
    const CaseRecord missing = MakeRecord({std::nullopt, "A", "no"});
    // The base document has no priors, so the policy can only fail. The prediction, pairs and
    // confidence of the record before must all be gone, or a caller that reuses results would read
    // stale values.
    EXPECT_EQ(model->GetScore(&missing, result, false).GetErrorCode(), ScoreStatus::kInvalidRecord);
    EXPECT_EQ(result->GetPrediction(), nullptr);
    EXPECT_TRUE(dynamic_cast<ScoreClsResult*>(result)->GetAllValuePercent().empty());
    EXPECT_EQ(result->GetConfidence(), -1.0);
    delete result;

    // Prediction only: no pairs, and a new result keeps its confidence of -1.
    model->SetPredictionOnly(true);
    // The old object was deleted above; passing its pointer on would hand GetScore freed memory.
    result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    EXPECT_TRUE(dynamic_cast<ScoreClsResult*>(result)->GetAllValuePercent().empty());
    EXPECT_EQ(result->GetConfidence(), -1.0);
    // The category is still decided as usual: the output of Q, about 1.001, is the largest for
    // this record.
    EXPECT_EQ(result->GetPrediction()->GetString(), "Q");
    delete result;
}

TEST_F(ModelScoring, ACategoricalTargetWithoutOutputCategories) {
    std::string text = neuraltest::kEdgeBase;
    const size_t from = text.find("<NeuralOutputs>");
    // 16 is the length of the closing tag, so the whole element goes, from its opening tag through
    // the end of the closing one.
    text.erase(from, text.find("</NeuralOutputs>") + 16 - from);
    const auto model = neuraltest::ReadNetwork(text);
    // The document still loads without output categories; the error appears only when a record is
    // scored.
    ASSERT_NE(model, nullptr);
    const CaseRecord record = MakeRecord({4.0, "B", "yes"});
    ScoreResult* result = nullptr;
    // The forward pass has no category to assign its values to, hence a code of its own and a
    // result without a prediction.
    EXPECT_EQ(model->GetScore(&record, result, false).GetErrorCode(), ScoreStatus::kNoPredictedCategory);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetPrediction(), nullptr);
    delete result;
}

TEST_F(ModelScoring, TheOmittedCategoryAndTheDifferenceConfidence) {
    // Output units of constant value (biases only) for P and Q; R has no output unit.
    auto variant = [](const char* p, const char* q) {
        // Without the softmax the outputs stay the plain biases, and neurons 7 and 8 lose their
        // connections, so the record has no influence on them. Neuron 9 goes together with its
        // output element, since that element refers to it by id. Category R remains in the target
        // field and becomes the omitted one.
        return EdgeVariant({{" normalizationMethod=\"softmax\"", ""},
                            {"<Neuron id=\"7\" bias=\"0.3\"><Con from=\"5\" weight=\"1\"/><Con from=\"6\" weight=\"-1\"/></Neuron>",
                             std::string("<Neuron id=\"7\" bias=\"") + p + "\"/>"},
                            {"<Neuron id=\"8\" bias=\"0\"><Con from=\"5\" weight=\"-0.5\"/><Con from=\"6\" weight=\"2\"/></Neuron>",
                             std::string("<Neuron id=\"8\" bias=\"") + q + "\"/>"},
                            {"<Neuron id=\"9\" bias=\"-0.1\"><Con from=\"5\" weight=\"0.2\"/><Con from=\"6\" weight=\"0.1\"/></Neuron>", ""},
                            {"<NeuralOutput outputNeuron=\"9\"><DerivedField optype=\"continuous\" dataType=\"double\"><NormDiscrete field=\"t\" value=\"R\"/></DerivedField></NeuralOutput>", ""}});
    };
    const struct {
        const char* p;
        const char* q;
        const char* predicted;
        // What P and Q leave of 1: for 0.3 and 0.2 this is 1 - 0.5 = 0.5, given to R.
        double rest;
        // The winner's value minus the runner-up's, with the rest taking part as a third value.
        // For 0.5 and 0.1 the rest 0.4 is second, so the confidence is 0.1 and not 0.4.
        double confidence;
    } cases[] = {
        {"0.3", "0.2", "R", 0.5, 0.5 - 0.3},  // rest beats both outputs
        {"0.5", "0.1", "P", 0.4, 0.5 - 0.4},  // the first output beats rest
        {"0.25", "0.25", "R", 0.5, 0.5 - 0.25},
        {"0.5", "0.5", "P", 0.0, 0.0},        // equal outputs: the first wins; rest 0 is not larger
    };
    // One record serves every case, because the outputs are constant.
    const CaseRecord record = MakeRecord({4.0, "B", "yes"});
    for (const auto& c : cases) {
        const auto model = neuraltest::ReadNetwork(variant(c.p, c.q));
        ASSERT_NE(model, nullptr);
        ScoreResult* result = nullptr;
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        EXPECT_EQ(result->GetPrediction()->GetString(), c.predicted) << c.p << " " << c.q;
        // Refers into the result, so it must not be used after the delete below.
        const auto& pairs = dynamic_cast<ScoreClsResult*>(result)->GetAllValuePercent();
        ASSERT_EQ(pairs.size(), 3u);
        // The omitted category comes last, after those that have an output unit.
        EXPECT_EQ(pairs[2].first->GetString(), "R");
        EXPECT_NEAR(pairs[2].second, c.rest, 1e-15);
        EXPECT_NEAR(result->GetConfidence(), c.confidence, 1e-15) << c.p << " " << c.q;
        delete result;
    }
}

TEST_F(ModelScoring, ConfidenceMethods) {
    // No document is read: the confidence is computed straight from the outputs and the winner's
    // index handed in.
    NNetworkModel model(NNetworkModel::AlgoMLP);
    const struct {
        NNetworkModel::ConfMethod method;
        std::vector<double> outputs;
        int winner;
        // Differences are held between 0 and 1. The outputs 3 and -1 lie 4 apart and give 1. For
        // -0.2 and -0.5 the plain gap would be 0.3, yet 0 is expected, so a winner below zero
        // earns no confidence.
        double expected;
    } cases[] = {
        {NNetworkModel::ConfDifference, {0.7, 0.2, 0.1}, 0, 0.5},
        {NNetworkModel::ConfDifference, {-0.2, -0.5}, 0, 0.0},
        {NNetworkModel::ConfDifference, {3.0, -1.0}, 0, 1.0}, // capped
        {NNetworkModel::ConfSimplemax, {1.3, 0.1}, 0, 1.0},   // capped
        {NNetworkModel::ConfSimplemax, {0.3, 0.6}, 1, 0.6},
        {NNetworkModel::ConfSoftmax, {1.0, 2.0, 3.0}, 2, std::exp(3.0) / (std::exp(1.0) + std::exp(2.0) + std::exp(3.0))},
    };
    for (const auto& c : cases) {
        model.SetConfMethod(c.method);
        EXPECT_NEAR(model.ComputeConfidence(c.outputs, c.winner), c.expected, 1e-15) << c.method;
    }
}

TEST_F(ModelScoring, NumericCategoriesKeepTheirOwnKeys) {
    // 1000001 and 1000002 share the six-digit text "1e+06"; each must keep its own unit and
    // output. The unit of category 1000002 drives the second output.
    const std::string text = R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
<DataDictionary numberOfFields="2">
<DataField name="n" optype="categorical" dataType="integer"><Value value="1000001"/><Value value="1000002"/><Value value="3"/></DataField>
<DataField name="k" optype="categorical" dataType="integer"><Value value="1000001"/><Value value="1000002"/></DataField>
</DataDictionary>
<NeuralNetwork functionName="classification" activationFunction="identity" normalizationMethod="softmax">
<MiningSchema><MiningField name="n"/><MiningField name="k" usageType="predicted"/></MiningSchema>
<NeuralInputs>
<NeuralInput id="0"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="n" value="1000001"/></DerivedField></NeuralInput>
<NeuralInput id="1"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="n" value="1000002.0"/></DerivedField></NeuralInput>
<NeuralInput id="2"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="n" value="3"/></DerivedField></NeuralInput>
</NeuralInputs>
<NeuralLayer>
<Neuron id="3" bias="0"><Con from="0" weight="2"/></Neuron>
<Neuron id="4" bias="0"><Con from="1" weight="2"/></Neuron>
</NeuralLayer>
<NeuralOutputs>
<NeuralOutput outputNeuron="3"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="k" value="1000001"/></DerivedField></NeuralOutput>
<NeuralOutput outputNeuron="4"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="k" value="1000002"/></DerivedField></NeuralOutput>
</NeuralOutputs>
</NeuralNetwork>
</PMML>
)";
    const auto model = neuraltest::ReadNetwork(text);
    ASSERT_NE(model, nullptr);
    // The encoding maps are reached through the concrete class. This is a view only: model still
    // owns the object.
    const auto* network = dynamic_cast<const NNetworkModel*>(model.get());
    ASSERT_NE(network, nullptr);
    // The second input writes its category as 1000002.0 and must still land on the key 1000002. A
    // key per spelling would leave that unit unreachable from the data dictionary's value.
    EXPECT_EQ(network->GetEncodingMap().at("n"), (std::map<std::string, int>{{"1000001", 0}, {"1000002", 1}, {"3", 2}}));
    EXPECT_EQ(network->GetOutputCates(), (std::map<std::string, int>{{"1000001", 0}, {"1000002", 1}}));
    // Both target categories have an output neuron, so none is omitted and no rest is computed.
    EXPECT_EQ(network->GetOmittedCateIndex(), -1);
    // The matching input unit is 1 and its weight 2, so one output is 2 and the other 0: e^2 /
    // (e^2 + 1) is about 0.881.
    const double softmaxOfTwo = std::exp(2.0) / (std::exp(2.0) + 1.0);
    for (const auto& [input, predicted] : std::vector<std::pair<double, double>>{{1000001, 1000001}, {1000002, 1000002}}) {
        CaseRecord record;
        // The category arrives as a number, so its lookup depends on how the number is turned into
        // a key. With a six-digit key both inputs would look the same.
        record.Add("n", new NumericValue(input));
        ScoreResult* result = nullptr;
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        // Read back as a number: the predicted category keeps all its digits.
        EXPECT_EQ(result->GetPrediction()->GetDouble(), predicted);
        EXPECT_NEAR(result->GetConfidence(), softmaxOfTwo, 1e-15);
        delete result;
    }
}

TEST_F(ModelScoring, RegressionResultsHoldTheirOwnPrediction) {
    // The target's default value answers a record without x; the result keeps a copy, which
    // the next record overwrites without touching the target's value.
    const std::string text = EdgeVariant(
        {{"<DataField name=\"t\" optype=\"categorical\" dataType=\"string\"><Value value=\"P\"/><Value value=\"Q\"/><Value value=\"R\"/></DataField>",
          "<DataField name=\"t\" optype=\"continuous\" dataType=\"double\"/>"},
         {" normalizationMethod=\"softmax\"", ""},
         {"</MiningSchema>", "</MiningSchema><Targets><Target field=\"t\" optype=\"continuous\"><TargetValue defaultValue=\"42\"/></Target></Targets>"},
         {"<NeuralOutput outputNeuron=\"7\"><DerivedField optype=\"continuous\" dataType=\"double\"><NormDiscrete field=\"t\" value=\"P\"/></DerivedField></NeuralOutput>",
          "<NeuralOutput outputNeuron=\"7\"><DerivedField optype=\"continuous\" dataType=\"double\"><NormContinuous field=\"t\"><LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"100\" norm=\"1\"/></NormContinuous></DerivedField></NeuralOutput>"},
         {"<NeuralOutput outputNeuron=\"8\"><DerivedField optype=\"continuous\" dataType=\"double\"><NormDiscrete field=\"t\" value=\"Q\"/></DerivedField></NeuralOutput>", ""},
         {"<NeuralOutput outputNeuron=\"9\"><DerivedField optype=\"continuous\" dataType=\"double\"><NormDiscrete field=\"t\" value=\"R\"/></DerivedField></NeuralOutput>", ""}});
    const auto model = neuraltest::ReadNetwork(text);
    ASSERT_NE(model, nullptr);
    // Points at the target's own value, kept to compare both its address and its content after
    // scoring.
    const ScoreValue* targetDefault = model->GetTargetVar()->GetDefValue();
    ASSERT_NE(targetDefault, nullptr);

    ScoreResult* result = nullptr;
    const CaseRecord missing = MakeRecord({std::nullopt, "A", "no"});
    ASSERT_TRUE(model->GetScore(&missing, result, false).IsOK());
    ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_NNET_REG);
    EXPECT_EQ(result->GetPrediction()->GetDouble(), 42.0);
    // Different addresses show that the result holds a copy. Sharing the object would let the next
    // record's prediction change the default, and deleting the result could take the target's
    // value with it.
    EXPECT_NE(result->GetPrediction(), targetDefault);

    const CaseRecord record = MakeRecord({4.0, "B", "yes"});
    // The same result goes in again, so this call overwrites the 42 left by the missing record.
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    // The hidden units written out for x = 4, B and yes: 0.25 is the weight of B and -1.0 that of
    // the flag.
    const double h5 = Logistic(0.1 + 1.5 * 0.4 + 0.25 - 1.0);
    const double h6 = Logistic(-0.2 - 2.0 * 0.4 + 1.0 + 0.5);
    // The output element maps 0 to 100 onto 0 to 1, so the raw output is scaled back by 100: about
    // 0.165 becomes 16.5. The tolerance is wider than elsewhere because the scaling enlarges the
    // rounding error as well.
    EXPECT_NEAR(result->GetPrediction()->GetDouble(), (0.3 + h5 - h6) * 100.0, 1e-13);
    EXPECT_EQ(targetDefault->GetDouble(), 42.0);
    delete result;

    // Without a default value the policy fails: 90029 and a missing prediction.
    const auto bare = neuraltest::ReadNetwork(EdgeVariant({{"<TargetValue defaultValue=\"42\"/>", ""}}, text));
    ASSERT_NE(bare, nullptr);
    result = nullptr;
    EXPECT_EQ(bare->GetScore(&missing, result, false).GetErrorCode(), ScoreStatus::kInvalidRecord);
    // The regression result holds a prediction object marked as missing, whereas the
    // classification results above have a null prediction on failure. Callers have to check for
    // the right one.
    EXPECT_TRUE(result->GetPrediction()->IsSystemMissingValue());
    delete result;
}

}  // namespace model_scoring_test
