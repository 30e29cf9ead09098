// Scoring behaviours of the plain model: priors, usable inputs, ties, prediction-only and reused
// results, many inputs, and the input tables and listings.
#include "NbTestSupport.h"

#include "nbeval/AkNaiveBayes.h"
#include "pmmlcore/ScoreStatusCodes.h"

#include <cmath>

namespace model_scoring_test {

using namespace nbtest;

// A document of target counts a, b and the input c whose row u is (ua, ub) and row v (va, vb).
std::string Counts(const std::string& threshold, double a, double b, double ua, double ub, double va, double vb) {
    SmallDocument doc;
    doc.modelAttributes = "threshold=\"" + threshold + "\"";
    std::ostringstream output;
    output << "<BayesOutput fieldName=\"y\"><TargetValueCounts><TargetValueCount value=\"a\" count=\"" << a
           << "\"/><TargetValueCount value=\"b\" count=\"" << b << "\"/></TargetValueCounts></BayesOutput>";
    doc.output = output.str();
    doc.inputs = "<BayesInputs><BayesInput fieldName=\"c\">" + Pair("u", ua, ub) + Pair("v", va, vb) +
                 "</BayesInput>" + "<BayesInput fieldName=\"x\">" +
                 Discretize({{"0", "10"}, {"10", "20"}}, {"lo", "hi"}) + Pair("lo", 1, 2) + Pair("hi", 2, 1) +
                 "</BayesInput></BayesInputs>";
    return doc.Text();
}

using NbModelScoring = NbPluginTest;

TEST_F(NbModelScoring, WithoutUsableInputThePriorsSumToOne) {
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(Counts("0.5", 30, 10, 1, 1, 1, 1));
    ASSERT_TRUE(model);
    ScoreResult* result = nullptr;
    // No value, a value that is no category, the missing value of a continuous input.
    const std::vector<std::vector<std::pair<std::string, std::string>>> records = {
        {{"c", "w"}, {"x", "#-1.7976931348623157e308"}}, {{"c", "U"}, {"x", "text"}}};
    for (const auto& values : records) {
        auto record = Record(values);
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        const std::vector<double> p = Percents(result);
        // The priors are the target counts' shares; the threshold is no correction.
        EXPECT_NEAR(p[0], 30.0 / 40.0, 1e-15);
        EXPECT_NEAR(p[1], 10.0 / 40.0, 1e-15);
        EXPECT_EQ(result->GetPrediction()->GetString(), "a");
    }
    EXPECT_EQ(static_cast<NaiveBayesClsResult*>(result)->GetPercent(nullptr), -1.0);
    StringValue other("z");
    EXPECT_EQ(static_cast<NaiveBayesClsResult*>(result)->GetPercent(&other), -1.0);
    delete result;
}

// A model without target categories (no target, or a target without a value list) has nothing
// to predict: the record is refused with 90038 and no prediction is set.
TEST_F(NbModelScoring, AModelWithoutTargetCategoriesDoesNotScore) {
    NaiveBayesModel model;
    model.SetTargetCounts({});
    ASSERT_TRUE(model.GetTargetCategories().empty());
    auto record = Record({{"c", "u"}, {"x", "#5"}});
    ScoreResult* result = nullptr;
    const AkScore::AkStatus status = model.GetScore(record.get(), result, false);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), AkVelmoraScore_820::ScoreStatus::kNoPredictedCategory);
    if (result != nullptr) {
        EXPECT_EQ(result->GetPrediction(), nullptr);
    }
    delete result;
}

TEST_F(NbModelScoring, PosteriorsAndBins) {
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(Counts("1", 4, 6, 3, 1, 1, 5));
    ASSERT_TRUE(model);
    // Target counts 4 and 6, no count 0: L(a) = 4 · p(u|a) = 4 · 3/4, L(b) = 6 · 1/6; bins lo
    // (1, 2), hi (2, 1), whose counts of each class sum to 3 (the input's own count of a class
    // divides): p(lo|a) = 1/3, p(lo|b) = 2/3, p(hi|a) = 2/3, p(hi|b) = 1/3.
    const double ua = 4.0 * 3 / 4;
    const double ub = 6.0 * 1 / 6;
    const struct {
        std::vector<std::pair<std::string, std::string>> values;
        double a;
        double b;
    } cases[] = {
        {{{"c", "u"}, {"x", "text"}}, ua, ub},                          // a text: no bin
        {{{"c", "u"}, {"x", "#10"}}, ua * 1 / 3, ub * 2 / 3},           // on the cut point (openClosed): lo
        {{{"c", "u"}, {"x", "#10.5"}}, ua * 2 / 3, ub * 1 / 3},         // hi
        {{{"c", "u"}, {"x", "#-50"}}, ua * 1 / 3, ub * 2 / 3},          // below the first margin: lo
        {{{"c", "u"}, {"x", "#-1.7976931348623157e308"}}, ua, ub},      // missing
    };
    // The record indexes are taken from the first record: every record has the same layout.
    ScoreResult* result = nullptr;
    for (const auto& c : cases) {
        auto record = Record(c.values);
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        const std::vector<double> p = Percents(result);
        EXPECT_NEAR(p[0], c.a / (c.a + c.b), 1e-14);
        EXPECT_NEAR(p[1], c.b / (c.a + c.b), 1e-14);
        std::vector<double> codes = {0, NumericValue::GetSysmisValue()};
        EXPECT_NEAR(model->ComputePXYPY(codes, 0) / model->ComputePXYPY(codes, 1), ua / ub, 1e-14);
    }
    delete result;
}

TEST_F(NbModelScoring, TiesGoToTheLargerTruncatedCountThenTheFirst) {
    // Row u holds (1, 1) and row v the rest of the target counts: L(a) = n_a · 1/n_a = L(b), so
    // whatever the target counts n_a, n_b the posteriors of u are equal.
    const struct {
        const char* a;
        const char* b;
        const char* predicted;
    } cases[] = {{"5", "9", "b"}, {"9", "5", "a"}, {"7", "7", "a"}, {"2.7", "2.5", "b"}, {"2.5", "2.7", "b"}};
    for (const auto& c : cases) {
        const double a = std::stod(c.a);
        const double b = std::stod(c.b);
        std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(Counts("1", a, b, 1, 1, a - 1, b - 1));
        ASSERT_TRUE(model);
        ScoreResult* result = nullptr;
        auto record = Record({{"c", "u"}});
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        EXPECT_NEAR(result->GetConfidence(), 0.5, 1e-14) << c.a << " " << c.b;
        EXPECT_EQ(result->GetPrediction()->GetString(), c.predicted) << c.a << " " << c.b;
        delete result;
    }
}

TEST_F(NbModelScoring, PredictionOnlyAndReusedResults) {
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(Counts("1", 4, 6, 3, 1, 1, 5));
    ASSERT_TRUE(model);
    ScoreResult* result = nullptr;
    auto u = Record({{"c", "u"}});
    auto v = Record({{"c", "v"}});
    ASSERT_TRUE(model->GetScore(u.get(), result, false).IsOK());
    ScoreResult* first = result;
    const ScoreValue* prediction = result->GetPrediction();
    EXPECT_EQ(prediction->GetString(), "a");
    ASSERT_TRUE(model->GetScore(v.get(), result, false).IsOK());
    EXPECT_EQ(result, first);
    EXPECT_EQ(result->GetPrediction(), prediction);
    EXPECT_EQ(prediction->GetString(), "b");
    EXPECT_EQ(Percents(result).size(), 2u);

    model->SetPredictionOnly(true);
    EXPECT_TRUE(model->GetPredictionOnly());
    ScoreResult* only = nullptr;
    ASSERT_TRUE(model->GetScore(u.get(), only, false).IsOK());
    EXPECT_EQ(only->GetConfidence(), -1.0);
    EXPECT_TRUE(Percents(only).empty());
    EXPECT_EQ(only->GetPrediction()->GetString(), "a");
    delete only;

    // A result of another kind is replaced.
    ScoreResult* replaced = new SelfLearningResult(nullptr);
    ASSERT_TRUE(model->GetScore(u.get(), replaced, false).IsOK());
    EXPECT_EQ(replaced->GetScoreResultType(), 10);
    delete replaced;
    delete result;
    ScoreResult* none = nullptr;
    EXPECT_EQ(model->GetScore(nullptr, none, false).GetErrorCode(), 90029);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(model->GetModelType(), 21);
}

TEST_F(NbModelScoring, ProbabilitiesThatAreNoNumbersAreAnError) {
    // Counts the translator refuses, set on the model directly: an infinite count makes the
    // priors inf / inf, and no category can be predicted from them.
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(Counts("1", 4, 6, 3, 1, 1, 5));
    ASSERT_TRUE(model);
    model->SetTargetCounts({HUGE_VAL, 1.0});
    ScoreResult* result = nullptr;
    auto u = Record({{"c", "u"}});
    EXPECT_EQ(model->GetScore(u.get(), result, false).GetErrorCode(), 90038);
    delete result;
}

// A target of n categories t0 .. t(n-1), every one with a count and a row of the input c.
std::string ManyTargets(int n) {
    SmallDocument doc;
    std::string values, counts;
    for (int j = 0; j < n; ++j) {
        const std::string name = "t" + std::to_string(j);
        values += "<Value value=\"" + name + "\"/>";
        counts += "<TargetValueCount value=\"" + name + "\" count=\"" + std::to_string(1 + j % 7) + "\"/>";
    }
    doc.target = "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\">" + values + "</DataField>";
    doc.inputs = "<BayesInputs><BayesInput fieldName=\"c\"><PairCounts value=\"u\"><TargetValueCounts>" + counts +
                 "</TargetValueCounts></PairCounts></BayesInput></BayesInputs>";
    doc.output = "<BayesOutput fieldName=\"y\"><TargetValueCounts>" + counts + "</TargetValueCounts></BayesOutput>";
    return doc.Text();
}

// A naive Bayes result that counts the searches of its pairs by value (each a pass over the
// pairs it holds) and answers as the plain result does.
class SearchCountingResult : public NaiveBayesClsResult {
public:
    using NaiveBayesClsResult::NaiveBayesClsResult;
    bool AddValuePercent(ScoreValue* value, double percent) override {
        ++fSearches;
        return NaiveBayesClsResult::AddValuePercent(value, percent);
    }
    double GetPercent(const ScoreValue* value) const override {
        ++fSearches;
        return NaiveBayesClsResult::GetPercent(value);
    }
    mutable long fSearches = 0;
};

TEST_F(NbModelScoring, ManyTargetCategoriesScoreInLinearTime) {
    // Filling the result searched the pairs filled so far for every category: 4,000 categories
    // made 8 million text comparisons a record. Now a record costs a few passes over the
    // categories, and a result scored again holds its pairs in place: no record searches the
    // result's pairs by value.
    const int n = 4000;
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(ManyTargets(n));
    ASSERT_TRUE(model);
    auto u = Record({{"c", "u"}});
    ScoreResult* first = nullptr;
    ASSERT_TRUE(model->GetScore(u.get(), first, false).IsOK());
    ASSERT_NE(first, nullptr);
    auto* counting = new SearchCountingResult(first->GetTarget());
    delete first;
    ScoreResult* result = counting;
    for (int r = 0; r < 20; ++r) ASSERT_TRUE(model->GetScore(u.get(), result, false).IsOK());
    ASSERT_EQ(result, counting) << "the model did not reuse the result it was given";
    EXPECT_EQ(counting->fSearches, 0);
    const std::vector<double> p = Percents(result);
    ASSERT_EQ(p.size(), static_cast<size_t>(n));
    // Counts 1..7 repeat; p(t_j) is proportional to n_j · n_j / n_j: the categories of count 7
    // share the most probability, and the first of them (t6) is predicted.
    EXPECT_EQ(result->GetPrediction()->GetString(), "t6");
    EXPECT_DOUBLE_EQ(p[6], p[13]);
    delete result;
}

TEST_F(NbModelScoring, SixtyInputsOfSmallProbabilitiesDoNotUnderflow) {
    // Target counts 1e6 + 1 and 1e6 + 3. Every input: p(u|a) = 1 / (1e6 + 1), p(u|b) =
    // 3 / (1e6 + 3), about 1e-6 each, so the plain product of 60 inputs is far below the smallest
    // double.
    SmallDocument doc;
    doc.dataFields.clear();
    std::string schema = "<MiningSchema>";
    std::string inputs = "<BayesInputs>";
    for (int i = 0; i < 60; ++i) {
        const std::string name = "c" + std::to_string(i);
        doc.dataFields += "<DataField name=\"" + name + "\" optype=\"categorical\" dataType=\"string\"/>";
        schema += "<MiningField name=\"" + name + "\"/>";
        inputs += "<BayesInput fieldName=\"" + name + "\">" + Pair("u", 1, 3) + Pair("v", 1e6, 1e6) + "</BayesInput>";
    }
    doc.miningSchema = schema + "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>";
    doc.inputs = inputs + "</BayesInputs>";
    doc.output = "<BayesOutput fieldName=\"y\"><TargetValueCounts><TargetValueCount value=\"a\" count=\"1000001\"/>"
                 "<TargetValueCount value=\"b\" count=\"1000003\"/></TargetValueCounts></BayesOutput>";
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(doc.Text());
    ASSERT_TRUE(model);
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 0; i < 60; ++i) values.emplace_back("c" + std::to_string(i), "u");
    auto record = Record(values);
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    // log of p(b) / p(a) over the inputs, with priors in the ratio (1e6 + 3) / (1e6 + 1).
    const long double logRatio = std::log((1e6L + 3) / (1e6L + 1)) +
                                 60 * (std::log(3.0L / (1e6L + 3)) - std::log(1.0L / (1e6L + 1)));
    const double pa = static_cast<double>(1.0L / (1.0L + std::exp(logRatio)));
    const std::vector<double> p = Percents(result);
    EXPECT_NEAR(p[0] / pa, 1.0, 1e-12);
    EXPECT_NEAR(p[1], 1.0, 1e-15);
    EXPECT_EQ(result->GetPrediction()->GetString(), "b");
    delete result;
}

TEST(NBayesInputBaseTest, NonEmptyRowsAndThreshold) {
    AkNB_700::NBayesInputBase table;
    EXPECT_EQ(table.GetNumberOfCategories(), -1);
    EXPECT_EQ(table.GetNumberOfTargetCategories(), -1);
    table.Setup(1.0, {{3, 0}, {0, 0}});
    EXPECT_EQ(table.GetNumberOfNonEmptyCategories(), 1);
    EXPECT_EQ(table.GetProbabilities()[0], (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(table.GetProbabilities()[1], (std::vector<double>{0.25, 1.0}));
    table.Setup(0.3, {{0, 0}, {0}});
    EXPECT_EQ(table.GetNumberOfNonEmptyCategories(), 0);
    EXPECT_EQ(table.GetProbabilities()[1], (std::vector<double>{0.3, 0.3}));
    // PMML's rule: count over the input's own count of the class (its column's sum), the
    // threshold in place of a probability of 0 (a zero count, or a class without counts).
    table.Setup(1.0, {{3, 0, 0}, {1, 2, 0}});
    table.ComputeRatioProbabilities(0.01);
    EXPECT_EQ(table.GetProbabilities()[0], (std::vector<double>{0.75, 0.01, 0.01}));
    EXPECT_EQ(table.GetProbabilities()[1], (std::vector<double>{0.25, 1.0, 0.01}));
    EXPECT_EQ(table.LogRow(0)[0], std::log(0.75));
    AkNB_700::NBayesInputBase zeros(2, 3);
    EXPECT_EQ(zeros.GetCounts()[1], (std::vector<double>{0, 0, 0}));
}

TEST(NBayesInputBaseTest, Listings) {
    std::ostringstream out;
    AkNB_700::AkNaiveBayes::DisplayD(out, std::vector<double>{1, 2.5}, "Counts  ");
    EXPECT_EQ(out.str(), "Counts   (2 elements): \n       1      2.5 \n");
    out.str("");
    AkNB_700::AkNaiveBayes::DisplayD(out, std::vector<double>{}, "Counts  ");
    EXPECT_EQ(out.str(), "Counts  : <empty>\n");
    out.str("");
    AkNB_700::AkNaiveBayes::DisplayD(out, std::vector<double>(9, 1.0), "v");
    EXPECT_EQ(out.str(), "v (9 elements): \n"
                         "       1        1        1        1        1        1        1        1 \n       1 \n");
    out.str("");
    AkNB_700::AkNaiveBayes::DisplayD(out, std::vector<double>{NumericValue::GetSysmisValue()}, "m");
    EXPECT_EQ(out.str(), "m (1 element): \n<missing> \n");
    out.str("");
    AkNB_700::NBayesInputBase table;
    table.Setup(1.0, {{3, 0}});
    table.Display(out);
    EXPECT_EQ(out.str(), "Begin NBayesInputBase object. Number of categories: 1, non-empty categories: 1, "
                         "target categories: 2\nCategory 0: Counts   (2 elements): \n       3        0 \n"
                         "Probability_{mk}^j (2 elements): \n       1        1 \nEnd of NBayesInputBase display.\n");
}

TEST(AkNaiveBayesTest, VectorHelpers) {
    using AkNB_700::AkNaiveBayes;
    int index = 0;
    const double x[] = {3, 7, 7};
    EXPECT_EQ(AkNaiveBayes::VectorMaxX(x, 3, index), 7);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(NumericValue::IsSystemMissingValue(AkNaiveBayes::VectorMaxX(x, 0, index)));
    EXPECT_EQ(index, -1);
    const double z[] = {0, 0, -2};
    EXPECT_EQ(AkNaiveBayes::VectorXNonZero(z, 3), 2);
    EXPECT_EQ(AkNaiveBayes::VectorXNonZero(z, 2), -1);
    double dst[] = {9, 9, 9, 9, 9};
    const double src[] = {1, 2, 3, 4};
    AkNaiveBayes::VectorCopy(src, dst, 3, 1, 2);
    EXPECT_EQ(std::vector<double>(dst, dst + 5), (std::vector<double>{9, 9, 2, 3, 4}));
    const double a[] = {1, 2, 3, 4, 5};
    const double b[] = {1, 1, 1, 1, 1};
    EXPECT_EQ(AkNaiveBayes::VectorDotProduct(a, b, 5), 15);
    EXPECT_EQ(AkNaiveBayes::VectorDiffNorm(a, b, 2), 1);
    EXPECT_EQ(AkNaiveBayes::VectorNormSquared(std::valarray<double>{3, 4}), 25);
    EXPECT_EQ(AkNaiveBayes::VectorNorm(std::valarray<double>{3, 4}), 5);
}

TEST_F(NbModelScoring, ModelDisplayOrder) {
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(Counts("1", 4, 6, 3, 1, 1, 5));
    ASSERT_TRUE(model);
    std::ostringstream out;
    model->Display(out);
    const std::string text = out.str();
    size_t at = 0;
    for (const char* label : {"\nBegin Display of NaiveBayesModel.\n", "Input variable names: c x \n",
                              "Threshold value = 1 Only prediction? False.\n", "Encoders: \n",
                              "\tNBCatStringEncoder object:  ", "\tNBinningEncoder: number of bins = 2",
                              "Target variable: ", "Target categories: ab", "Target category counts: 4 6 \n",
                              "Target probabilities: 0.4 0.6 \n", "Dict var index set up? False\n",
                              "Predictor variables and their stats:", "Begin NBayesInputBase object.",
                              "End of NaiveBayesModel display.\n"}) {
        const size_t found = text.find(label, at);
        ASSERT_NE(found, std::string::npos) << label;
        at = found;
    }
}

}  // namespace model_scoring_test
