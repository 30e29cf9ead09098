// The reference documents of tools/refgen: e1071 naiveBayes fits of Titanic (plain and
// self-learning) and the training counts of binned iris, scored through the model factory
// against e1071's posteriors (for the plain documents, predict with the document's threshold in
// place of every probability of 0).
#include "NbTestSupport.h"
#include "SchemaLint.h"

#include <cstdlib>
#include <map>

namespace reference_scoring_test {

using namespace nbtest;

constexpr double kTolerance = 1e-12;

std::vector<std::string> Tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;) tokens.push_back(t);
    return tokens;
}

// The reference lines of a golden file, split at '|' into groups of tokens.
std::vector<std::vector<std::vector<std::string>>> ReadGolden(const std::string& name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR "/data/") + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<std::vector<std::vector<std::string>>> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::vector<std::string>> groups(1);
        for (const std::string& t : Tokens(line)) {
            if (t == "|") {
                groups.emplace_back();
            } else {
                groups.back().push_back(t);
            }
        }
        lines.push_back(groups);
    }
    return lines;
}

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

using NbReference = NbPluginTest;

TEST_F(NbReference, TitanicPosteriorsMatchE1071) {
    std::map<std::string, std::unique_ptr<NaiveBayesModel>> models;
    for (const char* name : {"titanic_t1", "titanic_t05"}) {
        models[name] = Build<NaiveBayesModel>(ReadTestDocument(std::string(name) + ".xml"));
        ASSERT_TRUE(models[name]) << name;
    }
    int checked = 0;
    ScoreResult* result = nullptr;
    for (const auto& line : ReadGolden("nb_e1071_r.txt")) {
        const std::vector<std::string>& cell = line[0];
        if (cell[0] == "titanic_selflearning") continue;
        SCOPED_TRACE(cell[0] + " " + cell[1] + " " + cell[2] + " " + cell[3]);
        auto record = Record({{"Class", cell[1]}, {"Sex", cell[2]}, {"Age", cell[3]}});
        ASSERT_TRUE(models[cell[0]]->GetScore(record.get(), result, false).IsOK());
        const std::vector<double> p = Percents(result);
        ASSERT_EQ(p.size(), 2u);
        for (size_t j = 0; j < 2; ++j) EXPECT_NEAR(p[j], Number(line[1][j]), kTolerance);
        EXPECT_EQ(result->GetPrediction()->GetString(), line[2][0]);
        EXPECT_DOUBLE_EQ(result->GetConfidence(), std::max(p[0], p[1]));
        ++checked;
    }
    delete result;
    EXPECT_EQ(checked, 32);
}

TEST_F(NbReference, SelfLearningScoresMatchE1071) {
    std::unique_ptr<SelfLearningModel> model = Build<SelfLearningModel>(ReadTestDocument("titanic_selflearning.xml"));
    ASSERT_TRUE(model);
    ASSERT_EQ(model->GetNumOfModels(), 2);
    int checked = 0;
    ScoreResult* result = nullptr;
    for (const auto& line : ReadGolden("nb_e1071_r.txt")) {
        const std::vector<std::string>& cell = line[0];
        if (cell[0] != "titanic_selflearning") continue;
        auto record = Record({{"Class", cell[1]}, {"Sex", cell[2]}, {"Age", cell[3]}});
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        const auto* descriptors = dynamic_cast<const SelfLearningResult::Descriptors*>(result->GetPrediction());
        ASSERT_NE(descriptors, nullptr);
        ASSERT_EQ(descriptors->GetElements().size(), 2u);
        const SelfLearningResult::ModelDescriptor& a = descriptors->GetElements()[0];
        const SelfLearningResult::ModelDescriptor& b = descriptors->GetElements()[1];
        EXPECT_EQ(a.fModelName, "classSex");
        EXPECT_EQ(b.fModelName, "ageSex");
        EXPECT_NEAR(a.fScore, Number(line[1][0]), kTolerance);
        EXPECT_NEAR(b.fScore, Number(line[1][1]), kTolerance);
        EXPECT_DOUBLE_EQ(a.fMeanPerformance, 0.77);
        EXPECT_DOUBLE_EQ(a.fStdDevPerformance, 0.021);
        EXPECT_DOUBLE_EQ(b.fMeanPerformance, 0.72);
        EXPECT_DOUBLE_EQ(b.fStdDevPerformance, 0.034);
        ++checked;
    }
    delete result;
    EXPECT_EQ(checked, 16);
}

TEST_F(NbReference, BinnedIrisMatchesE1071) {
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(ReadTestDocument("iris_binned.xml"));
    ASSERT_TRUE(model);
    const char* fields[] = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};
    int checked = 0;
    ScoreResult* result = nullptr;
    for (const auto& line : ReadGolden("nb_e1071_iris.txt")) {
        SCOPED_TRACE(checked);
        CaseRecord record;
        for (size_t f = 0; f < 4; ++f) record.Add(fields[f], new NumericValue(Number(line[0][f])));
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        const std::vector<double> p = Percents(result);
        ASSERT_EQ(p.size(), 3u);
        for (size_t j = 0; j < 3; ++j) EXPECT_NEAR(p[j], Number(line[1][j]), kTolerance);
        EXPECT_EQ(result->GetPrediction()->GetString(), line[2][0]);
        ++checked;
    }
    delete result;
    EXPECT_EQ(checked, 150);
}

TEST(NbReferenceDocuments, ValidateAgainstThePmml41Schema) {
    const std::string xmllint = aktest::FindXmllint();
    if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
    const std::string schema =
        std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";
    for (const char* name : {"titanic_t1.xml", "titanic_t05.xml", "iris_binned.xml"}) {
        const aktest::LintResult lint = aktest::Validate(xmllint, schema, ReadTestDocument(name));
        EXPECT_EQ(lint.exitCode, 0) << name << ": " << lint.output;
    }
}

}  // namespace reference_scoring_test
