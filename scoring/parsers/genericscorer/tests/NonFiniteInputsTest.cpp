// The front end gives a record whose numeric input holds NaN or an infinity the answer it gives
// the same record with that input missing, for the model kinds whose linear predictor, kernel or
// distance such a number leaves without a value (general regression, K-means clustering, support
// vector machines): never status OK with a category or a number chosen from NaN scores.
#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace non_finite_inputs_test {

using namespace e2e;
using AkCommon_820::ValueRecord;

struct Form {
    const char* label;
    const char* document;  // relative to the project root
    std::vector<Field> fields;
    std::vector<std::string> values;  // an ordinary record
    size_t input;                     // the field given NaN, an infinity or nothing
};

const Form kForms[] = {
    {"GeneralRegressionModel", "scoring/plugins/genregeval/tests/data/documents/lm_general.xml",
     {{"a"}, {"x1"}, {"x2"}}, {"1", "0.5", "-1.25"}, 1},
    {"ClusteringModel", "testdata/pmml/clustering_kmeans_iris.xml",
     {{"Sepal.Length"}, {"Sepal.Width"}, {"Petal.Length"}, {"Petal.Width"}}, {"5.1", "3.5", "1.4", "0.2"}, 0},
    {"SupportVectorMachineModel", "scoring/plugins/svmeval/tests/data/e1071_iris_linear.xml",
     {{"Sepal.Length"}, {"Sepal.Width"}, {"Petal.Length"}, {"Petal.Width"}}, {"5.1", "3.5", "1.4", "0.2"}, 0},
};

struct FrontAnswer {
    bool ok = false;
    long code = 0;
    std::string prediction;
};

// The record of the form with its input set to value; a null value makes it missing (a null
// value of the host); ordinary keeps the form's own value.
ValueRecord MakeInput(const Form& form, const double* value, bool ordinary = false) {
    ValueRecord record;
    for (size_t i = 0; i < form.fields.size(); ++i) {
        if (i != form.input || ordinary)
            record.Add(form.fields[i].name, AkCommon_820::Value(Number(form.values[i])));
        else if (value != nullptr)
            record.Add(form.fields[i].name, AkCommon_820::Value(*value));
        else
            record.Add(form.fields[i].name, AkCommon_820::Value());
    }
    return record;
}

FrontAnswer Answer(AkXML_820::IAkScoreComputer& computer, ValueRecord in) {
    FrontAnswer answer;
    ValueRecord out;
    if (!computer.Scorable(out).IsOK()) return answer;
    const auto status = computer.Score(in, out, false);
    answer.ok = status.IsOK();
    answer.code = status.GetErrorCode();
    const bool kmeans = out.IndexOf("prediction") < 0;
    const int at = out.IndexOf(kmeans ? "clustering-kmeans-clusterid" : "prediction");
    if (answer.ok && at >= 0) {
        const AkCommon_820::Value prediction = out.Get(kmeans ? "clustering-kmeans-clusterid" : "prediction");
        if (prediction.IsNumericValue())
            answer.prediction = prediction.IsMissing() ? std::string() : std::to_string(prediction.GetReal());
        else if (!prediction.IsNull())
            answer.prediction = prediction.GetString();
    }
    return answer;
}

TEST(NonFiniteInputs, AreAnsweredOnTheFrontEndAsTheMissingInput) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.label);
        AkXML_820::AkSettings settings;
        const std::unique_ptr<AkXML_820::IAkScoreComputer> computer =
            Computer(ReadFile(Source(form.document)), settings);
        ASSERT_NE(computer, nullptr);
        // The record as it is is scored: the answers below are about the one input.
        const FrontAnswer ordinary = Answer(*computer, MakeInput(form, nullptr, true));
        EXPECT_TRUE(ordinary.ok) << ordinary.code;
        EXPECT_FALSE(ordinary.prediction.empty());
        const FrontAnswer missing = Answer(*computer, MakeInput(form, nullptr));
        for (const double* value : {&nan, &inf}) {
            SCOPED_TRACE(*value);
            const FrontAnswer given = Answer(*computer, MakeInput(form, value));
            EXPECT_EQ(given.ok, missing.ok);
            EXPECT_EQ(given.code, missing.code);
            EXPECT_EQ(given.prediction, missing.prediction);
        }
    }
}


// Inputs at the ends of the doubles are finite, but a network's neurons may overflow on them: a
// record whose prediction is then no finite number is refused on both roads, never answered
// with status OK and an infinity. The ordinary record of each network is answered.
TEST(NonFiniteInputs, ANetworkOutputThatOverflowsIsRefusedOnBothRoads) {
    const struct {
        const char* document;
        std::vector<Field> fields;
        std::vector<std::string> values;
        size_t input;
    } networks[] = {
        {"scoring/plugins/neuraleval/tests/data/documents/nnet_mtcars_linout.xml",
         {{"disp"}, {"hp"}, {"wt"}, {"cyl", false}, {"am", false}}, {"160", "110", "2.62", "six", "manual"}, 2},
        // y = 1 + 2 x1 + 3 x2: x1 = 1e308 gives 2e308, beyond the doubles.
        {"scoring/parsers/genericscorer/tests/data/repro/nn_fieldref.xml", {{"x1"}, {"x2"}}, {"1", "2"}, 0},
    };
    for (const auto& network : networks) {
        SCOPED_TRACE(network.document);
        const std::string document = ReadFile(Source(network.document));
        ASSERT_FALSE(document.empty());
        AkXML_820::AkSettings settings;
        const std::unique_ptr<AkXML_820::IAkScoreComputer> computer = Computer(document, settings);
        ASSERT_NE(computer, nullptr);
        CoreModel core(document);
        ASSERT_TRUE(core.IsBuilt());
        Block block;
        block.fields = network.fields;
        for (const char* text : {"ordinary", "1e308", "-1e308", "1.7976931348623157e308"}) {
            SCOPED_TRACE(text);
            const bool ordinary = std::string(text) == "ordinary";
            Row row{network.values, {}};
            if (!ordinary) row.values[network.input] = text;
            ValueRecord out;
            ASSERT_TRUE(computer->Scorable(out).IsOK());
            ValueRecord in = InputRecord(block, row);
            const bool frontOk = computer->Score(in, out, false).IsOK();
            const CoreScore score = core.Score(block, row);
            EXPECT_EQ(frontOk, ordinary);
            EXPECT_EQ(score.ok, ordinary);
            // An answer is a finite prediction, never status OK without one.
            if (frontOk) {
                EXPECT_FALSE(out.Get("prediction").IsMissing());
                EXPECT_TRUE(std::isfinite(out.Get("prediction").GetReal()));
            }
            if (score.ok) {
                EXPECT_TRUE(score.hasPrediction);
                EXPECT_TRUE(std::isfinite(score.number));
            }
        }
    }
}


// A clustering model of the comparison measures (no K-means) refuses a case without a usable
// value of every field: no cluster is an error on both roads, never status OK with none.
TEST(NonFiniteInputs, AClusteringCaseWithoutItsValueIsRefusedOnBothRoads) {
    const std::string document = ReadFile(Source("scoring/parsers/genericscorer/tests/data/repro/cluster_affinity.xml"));
    ASSERT_FALSE(document.empty());
    AkXML_820::AkSettings settings;
    const std::unique_ptr<AkXML_820::IAkScoreComputer> computer = Computer(document, settings);
    ASSERT_NE(computer, nullptr);
    CoreModel core(document);
    ASSERT_TRUE(core.IsBuilt());
    Block block;
    block.fields = {{"x"}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double* value : {static_cast<const double*>(nullptr), &nan}) {
        SCOPED_TRACE(value == nullptr ? "missing" : "NaN");
        ValueRecord in;
        in.Add("x", value == nullptr ? AkCommon_820::Value() : AkCommon_820::Value(*value));
        ValueRecord out;
        ASSERT_TRUE(computer->Scorable(out).IsOK());
        EXPECT_FALSE(computer->Score(in, out, false).IsOK());
        Row row{{value == nullptr ? "-1.7976931348623157e308" : "nan"}, {}};
        EXPECT_FALSE(core.Score(block, row).ok);
    }
    // x = 6 is cluster "2" (squared distances 36 and 16).
    ValueRecord in;
    in.Add("x", AkCommon_820::Value(6.0));
    ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    EXPECT_TRUE(computer->Score(in, out, false).IsOK());
    const CoreScore score = core.Score(block, Row{{"6"}, {}});
    ASSERT_TRUE(score.ok);
    EXPECT_EQ(score.text, "2");
}

}  // namespace non_finite_inputs_test
