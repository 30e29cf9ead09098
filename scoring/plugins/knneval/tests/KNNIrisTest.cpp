// Iris models rebuilt through the model factory and the builder score as R does: neighbours and
// distances on the rescaled fields (FNN::get.knnx, brute force city block), probabilities
// (votes + 1) / (K + C), the predicted class index and the means of the nearest targets, from
// tools/refgen/knneval_iris.R. Also the model's result objects, statuses and the removal of
// every temporary file.
#include "knneval/KNNResults.h"
#include "knneval/KNNScoreModel.h"
#include "knneval/KNNStatus.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"

#include "KNNTestFiles.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace knn_iris_test {

using namespace AkVelmoraScore_820;

using knntest::ReadAll;

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, separator)) out.push_back(item);
    if (!text.empty() && text.back() == separator) out.push_back(std::string());
    return out;
}

std::vector<double> Numbers(const std::string& text) {
    std::vector<double> out;
    for (const std::string& item : Split(text, ' '))
        if (!item.empty()) out.push_back(std::strtod(item.c_str(), nullptr));
    return out;
}

struct Golden {
    std::vector<double> ids, distances, probabilities, predictions;
};

std::map<std::string, std::vector<Golden>> ReadGolden() {
    std::map<std::string, std::vector<Golden>> out;
    std::istringstream in(ReadAll(std::string(KNNEVAL_TEST_DATA) + "/knn_iris_golden.csv"));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = Split(line, ',');
        if (cells.size() != 6) continue;
        out[cells[0]].push_back({Numbers(cells[2]), Numbers(cells[3]), Numbers(cells[4]), Numbers(cells[5])});
    }
    return out;
}

std::vector<std::vector<double>> ReadQueries() {
    std::vector<std::vector<double>> out;
    std::istringstream in(ReadAll(std::string(KNNEVAL_TEST_DATA) + "/knn_iris_queries.csv"));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<double> row;
        for (const std::string& cell : Split(line, ',')) row.push_back(std::strtod(cell.c_str(), nullptr));
        out.push_back(row);
    }
    return out;
}

const char* const kFields[] = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};

std::unique_ptr<ScoreModel> Read(const std::string& document) {
    EXPECT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR));
    std::istringstream in(document);
    return std::unique_ptr<ScoreModel>(ModelFactory::MakeModelFromXML(in, {"NearestNeighborModel"}, "UTF-8"));
}

// The model, or a failure naming the message and its detail.
std::unique_ptr<ScoreModel> ReadOrReport(const std::string& document) {
    try {
        return Read(document);
    } catch (const VlmException& e) {
        ADD_FAILURE() << thrown::MessageText(e) << " " << e.GetDetail();
        return nullptr;
    }
}

std::string Document(const std::string& name) {
    return ReadAll(std::string(KNNEVAL_TEST_DATA) + "/knn_iris_" + name + ".xml");
}

void ExpectNear(double actual, double expected, const std::string& what) {
    EXPECT_LE(std::fabs(actual - expected), 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

// The distances of R's neighbours, and their ids where a distance is not tied with another.
void ExpectNeighbours(const KNNNeighbors& result, const Golden& golden, const std::string& what) {
    const int k = static_cast<int>(golden.ids.size());
    ASSERT_EQ(result.size(), k) << what;
    for (int j = 0; j < k; ++j) {
        ExpectNear(result.GetDistance(j), golden.distances[j], what + " distance " + std::to_string(j));
        const bool tied = (j > 0 && std::fabs(golden.distances[j] - golden.distances[j - 1]) < 1e-12) ||
                          (j + 1 < k && std::fabs(golden.distances[j + 1] - golden.distances[j]) < 1e-12);
        if (!tied) {
            EXPECT_EQ(result.GetCaseID(j), golden.ids[j]) << what << " id " << j;
        }
        EXPECT_EQ(result.GetCaseLabel(j), "") << what;
    }
}

class KNNIris : public ::testing::Test {
protected:
    void SetUp() override {
        fGolden = ReadGolden();
        fQueries = ReadQueries();
        ASSERT_EQ(fQueries.size(), 20u);
    }
    CaseRecord Query(size_t q) const {
        CaseRecord record;
        for (int f = 0; f < 4; ++f) record.Add(kFields[f], new NumericValue(fQueries[q][f]));
        return record;
    }
    std::map<std::string, std::vector<Golden>> fGolden;
    std::vector<std::vector<double>> fQueries;
};

TEST_F(KNNIris, ClassificationScoresAsR) {
    std::unique_ptr<ScoreModel> model = ReadOrReport(Document("cls_k3_euclidean"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetModelType(), KNNScoreModel::kTypeClassification);
    const std::vector<Golden>& golden = fGolden["cls_k3_euclidean"];
    ASSERT_EQ(golden.size(), 20u);
    ScoreResult* result = nullptr;
    for (size_t q = 0; q < 20; ++q) {
        const std::string what = "query " + std::to_string(q + 1);
        CaseRecord record = Query(q);
        ASSERT_FALSE(model->GetScore(&record, result, false).IsError()) << what;
        auto* cls = dynamic_cast<KNNClsResult*>(result);
        ASSERT_NE(cls, nullptr);
        ExpectNeighbours(*cls, golden[q], what);
        const auto& percents = cls->GetAllValuePercent();
        ASSERT_EQ(percents.size(), 3u);
        double best = 0;
        for (int c = 0; c < 3; ++c) {
            ExpectNear(percents[c].second, golden[q].probabilities[c], what + " probability");
            best = std::max(best, golden[q].probabilities[c]);
        }
        // Category k is the target's k-th value.
        EXPECT_EQ(percents[0].first->GetString(), "setosa");
        EXPECT_EQ(percents[2].first->GetString(), "virginica");
        ExpectNear(cls->GetConfidence(), best, what + " confidence");
        for (int j = 0; j < 3; ++j) EXPECT_EQ(cls->GetKPrediction(j), golden[q].predictions[j]) << what;
        EXPECT_EQ(cls->GetPrediction()->GetDouble(), golden[q].predictions.back()) << what;
    }
    delete result;
}

TEST_F(KNNIris, RegressionAndNoTargetScoreAsR) {
    for (const char* name : {"reg_k5_cityblock", "none_k5_euclidean"}) {
        std::unique_ptr<ScoreModel> model = ReadOrReport(Document(name));
        ASSERT_NE(model, nullptr) << name;
        const bool regression = std::string(name) == "reg_k5_cityblock";
        EXPECT_EQ(model->GetModelType(), regression ? KNNScoreModel::kTypeRegression : KNNScoreModel::kTypeNoTarget);
        const std::vector<Golden>& golden = fGolden[name];
        ASSERT_EQ(golden.size(), 20u);
        ScoreResult* result = nullptr;
        for (size_t q = 0; q < 20; ++q) {
            const std::string what = std::string(name) + " query " + std::to_string(q + 1);
            CaseRecord record = Query(q);
            ASSERT_FALSE(model->GetScore(&record, result, false).IsError()) << what;
            if (regression) {
                auto* reg = dynamic_cast<KNNRegResult*>(result);
                ASSERT_NE(reg, nullptr);
                ExpectNeighbours(*reg, golden[q], what);
                for (int j = 0; j < 5; ++j) ExpectNear(reg->GetKPrediction(j), golden[q].predictions[j], what);
                ExpectNear(reg->GetPrediction()->GetDouble(), golden[q].predictions.back(), what);
                EXPECT_EQ(reg->GetConfidence(), -1.0);
                EXPECT_EQ(reg->GetStdDev(), -1.0);
            } else {
                auto* none = dynamic_cast<KNNNoResResult*>(result);
                ASSERT_NE(none, nullptr);
                ExpectNeighbours(*none, golden[q], what);
                EXPECT_TRUE(none->GetPrediction()->IsSystemMissingValue());
                EXPECT_EQ(none->GetTarget(), nullptr);
            }
        }
        delete result;
    }
}

TEST_F(KNNIris, StatusesAndResultObjects) {
    std::unique_ptr<ScoreModel> model = ReadOrReport(Document("cls_k3_euclidean"));
    ASSERT_NE(model, nullptr);
    ScoreResult* result = nullptr;
    EXPECT_EQ(model->GetScore(nullptr, result, false).GetErrorCode(), KNNStatus::kNullRecord);
    EXPECT_EQ(result, nullptr);
    KNNScoreModel empty;
    CaseRecord record = Query(0);
    EXPECT_EQ(empty.GetScore(&record, result, false).GetErrorCode(), KNNStatus::kNoAlgorithm);

    ASSERT_FALSE(model->GetScore(&record, result, false).IsError());
    auto* first = dynamic_cast<KNNClsResult*>(result);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCaseID(-1), -1.0);
    EXPECT_EQ(first->GetDistance(first->size()), -1.0);
    EXPECT_EQ(first->GetCaseLabel(first->size()), "");
    EXPECT_EQ(first->GetKPrediction(7), -1.0);
    // A field given as text where a number is needed is missing: the builder cannot use it.
    CaseRecord textual;
    textual.Add("Sepal.Length", new StringValue("5.1"));
    for (int f = 1; f < 4; ++f) textual.Add(kFields[f], new NumericValue(fQueries[0][f]));
    EXPECT_EQ(model->GetScore(&textual, result, false).GetErrorCode(), KNNStatus::kScoreFailed);
    std::unique_ptr<ScoreDictionary> predictors(model->GetVarsOfRole(ScoreModel::kRolePredictor));
    ASSERT_NE(predictors, nullptr);
    EXPECT_EQ(predictors->GetVarNames().size(), 4u);
    std::unique_ptr<ScoreDictionary> target(model->GetVarsOfRole(ScoreModel::kRoleTarget));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetVarNames(), std::vector<std::string>{"Species"});
    EXPECT_EQ(model->GetVarsOfRole(ScoreModel::kRoleSubject), nullptr);
    std::ostringstream display;
    model->Display(display);
    EXPECT_EQ(display.str().rfind("\nBegin display of NearestNeighbor Model.\n", 0), 0u);
    EXPECT_NE(display.str().find("KNNAlgorithm display start"), std::string::npos);
    EXPECT_NE(display.str().find("End display of NearestNeighbor Model.\n"), std::string::npos);
    delete result;
}

int CountTempFiles(const std::string& dir) {
    int count = 0;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) count += std::string(e->d_name).compare(0, 3, "knn") == 0;
        ::closedir(d);
    }
    return count;
}

TEST_F(KNNIris, NoTemporaryFileRemainsAfterSuccessOrFailure) {
    char dir[] = "/tmp/knnirisXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old != nullptr ? old : "";
    ::setenv("TMPDIR", dir, 1);
    EXPECT_NE(ReadOrReport(Document("none_k5_euclidean")), nullptr);
    EXPECT_EQ(CountTempFiles(dir), 0);
    const std::string bad = Document("none_k5_euclidean");
    const std::vector<std::pair<std::string, std::string>> failures = {
        {"<MiningField name=\"Sepal.Length\"/>\n      <MiningField name=\"Sepal.Width\"/>",
         "<MiningField name=\"Sepal.Length\" usageType=\"predicted\"/><MiningField name=\"Sepal.Width\" usageType=\"predicted\"/>"},
        {"<Sepal.Width>3.5</Sepal.Width>", "<Sepal.Width>x3.5</Sepal.Width>"},
        {"<euclidean/>", "<chebychev/>"},
        {"<MiningField name=\"Petal.Width\"/>", "<MiningField name=\"Petal.W\"/>"},
    };
    for (const auto& change : failures) {
        std::string document = bad;
        document.replace(document.find(change.first), change.first.size(), change.second);
        const std::string outcome = thrown::Outcome([&] { Read(document); });
        EXPECT_NE(outcome, "ok") << change.second;
        EXPECT_EQ(CountTempFiles(dir), 0) << change.second;
    }
    std::string unknown = bad;
    unknown.replace(unknown.find("<MiningField name=\"Petal.Width\"/>"), 33, "<MiningField name=\"Petal.W\"/>");
    EXPECT_EQ(thrown::Outcome([&] { Read(unknown); }), "E260125(Petal.W;DataDictionary;TransformationDictionary)");
    if (old != nullptr) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    ::rmdir(dir);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The neighbour distances of every query.
std::vector<double> Distances(ScoreModel& model, const std::vector<CaseRecord>& queries) {
    std::vector<double> out;
    ScoreResult* result = nullptr;
    for (const CaseRecord& record : queries) {
        EXPECT_FALSE(model.GetScore(&record, result, false).IsError());
        auto* neighbours = dynamic_cast<KNNNeighbors*>(result);
        if (neighbours == nullptr) break;
        for (int j = 0; j < neighbours->size(); ++j) out.push_back(neighbours->GetDistance(j));
    }
    delete result;
    return out;
}

TEST_F(KNNIris, OnlyActiveFieldsAreInputsAndUnknownUsesAreRefused) {
    const std::string field = "<MiningField name=\"Petal.Width\"/>";
    const std::string original = Document("cls_k3_euclidean");
    std::vector<CaseRecord> queries;
    for (size_t q = 0; q < fQueries.size(); ++q) queries.push_back(Query(q));
    // A supplementary field scores as a field left out of the schema, not as an input.
    std::unique_ptr<ScoreModel> supplementary =
        ReadOrReport(Replaced(original, field, "<MiningField name=\"Petal.Width\" usageType=\"supplementary\"/>"));
    std::unique_ptr<ScoreModel> without = ReadOrReport(Replaced(original, field, ""));
    std::unique_ptr<ScoreModel> all = ReadOrReport(original);
    ASSERT_TRUE(supplementary && without && all);
    const std::vector<double> a = Distances(*supplementary, queries);
    ASSERT_EQ(a.size(), 60u);
    EXPECT_EQ(a, Distances(*without, queries));
    EXPECT_NE(a, Distances(*all, queries));
    std::unique_ptr<ScoreDictionary> predictors(supplementary->GetVarsOfRole(ScoreModel::kRolePredictor));
    ASSERT_NE(predictors, nullptr);
    EXPECT_EQ(predictors->GetVarNames().size(), 3u);
    // A use PMML does not have is refused as the other plug-ins refuse it.
    EXPECT_EQ(thrown::Outcome([&] { Read(Replaced(original, field, "<MiningField name=\"Petal.Width\" usageType=\"input\"/>")); }),
              "E260303(input;usageType)");
}

// A classification or regression model without its target is refused as the tree and ensemble
// plug-ins refuse one (260133), whether the target's usage type is empty or the field is left
// out; an empty usage type on an input counts as none given, and a model of neighbours alone
// ("mixed") needs no target.
TEST_F(KNNIris, AModelWithoutItsTargetIsRefused) {
    const std::string cls = Document("cls_k3_euclidean");
    const std::string reg = Document("reg_k5_cityblock");
    const std::string species = "<MiningField name=\"Species\" usageType=\"predicted\"/>";
    const std::string petal = "<MiningField name=\"Petal.Width\" usageType=\"predicted\"/>";
    const struct {
        const char* what;
        std::string document;
    } refused[] = {
        {"classification, empty usage", Replaced(cls, species, "<MiningField name=\"Species\" usageType=\"\"/>")},
        {"classification, target left out", Replaced(cls, species, "")},
        {"regression, empty usage", Replaced(reg, petal, "<MiningField name=\"Petal.Width\" usageType=\"\"/>")},
    };
    for (const auto& c : refused) EXPECT_EQ(thrown::Outcome([&] { Read(c.document); }), "E260133()") << c.what;

    std::vector<CaseRecord> queries;
    for (size_t q = 0; q < fQueries.size(); ++q) queries.push_back(Query(q));
    std::unique_ptr<ScoreModel> emptyInput = ReadOrReport(
        Replaced(cls, "<MiningField name=\"Petal.Width\"/>", "<MiningField name=\"Petal.Width\" usageType=\"\"/>"));
    std::unique_ptr<ScoreModel> all = ReadOrReport(cls);
    ASSERT_TRUE(emptyInput && all);
    EXPECT_EQ(Distances(*emptyInput, queries), Distances(*all, queries));
    EXPECT_NE(ReadOrReport(Document("none_k5_euclidean")), nullptr);
}

// A refusal names what is wrong, never a path of the machine: the settings document the plug-in
// writes to a temporary file is named by what it is.
TEST_F(KNNIris, RefusalsNameNoPathOfTheMachine) {
    const std::string cls = Document("cls_k3_euclidean");
    const struct {
        const char* what;
        std::string document;
    } cases[] = {
        {"a category without its data type",
         Replaced(cls, "<DataField name=\"Species\" optype=\"categorical\" dataType=\"string\">",
                  "<DataField name=\"Species\" optype=\"categorical\">")},
        {"a margin that is no number", Replaced(cls, "leftMargin=\"4.3\"", "leftMargin=\"abc\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        int code = 0;
        try {
            Read(c.document);
        } catch (const VlmException& e) {
            code = e.GetErrorCode();
            text = e.GetErrorMessage() + " " + e.GetDetail();
        }
        EXPECT_EQ(code, 260304);
        EXPECT_NE(text.find("the model's build settings"), std::string::npos) << text;
        EXPECT_EQ(text.find('/'), std::string::npos) << text;
        EXPECT_EQ(text.find(".xml"), std::string::npos) << text;
    }
}

TEST_F(KNNIris, FieldsWithoutANameOrOfOneNameAreRefused) {
    const std::string original = Document("cls_k3_euclidean");
    const std::string first = "<DataField name=\"Sepal.Length\"";
    EXPECT_EQ(thrown::Outcome([&] { Read(Replaced(original, first, "<DataField name=\" \"")); }),
              "E260120(name;DataField)");
    const size_t at = original.find(first);
    ASSERT_NE(at, std::string::npos);
    std::string twice = original;
    twice.insert(at, "<DataField name=\"Species\" optype=\"categorical\" dataType=\"string\"/>");
    EXPECT_EQ(thrown::Outcome([&] { Read(twice); }), "E260202(Species;DataDictionary)");
}

// The write system calls the process has made so far, as the kernel counts them in
// /proc/self/io; -1 where it does not.
long WriteCalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value) {
        if (key == "syscw:") return value;
    }
    return -1;
}

TEST_F(KNNIris, TheTemporaryCopiesAreWrittenInBlocks) {
    // Species with 2,000 more values: every value is several pieces of text of the settings
    // copy, and a flush of every piece made each a write of its own.
    std::string values;
    for (int j = 0; j < 2000; ++j) values += "<Value value=\"w" + std::to_string(j) + "\"/>";
    const std::string last = "<Value value=\"virginica\"/>";
    const std::string document = Replaced(Document("cls_k3_euclidean"), last, last + values);
    if (WriteCalls() < 0) GTEST_SKIP() << "the kernel does not count system calls";
    const long before = WriteCalls();
    EXPECT_NE(ReadOrReport(document), nullptr);
    const long calls = WriteCalls() - before;
    // Some 140 calls when the copies go through their streams' buffers, over 22,000 with a
    // flush of every piece: the bound lies ten times from either.
    EXPECT_LT(calls, 2000);
    EXPECT_GT(calls, 0);
}

TEST_F(KNNIris, TwoThreadsBuildAtOnce) {
    const std::string document = Document("reg_k5_cityblock");
    std::unique_ptr<ScoreModel> a, b;
    std::thread first([&] { a = Read(document); });
    std::thread second([&] { b = Read(document); });
    first.join();
    second.join();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
}

// A float field's training instances are held in single precision as its records are, so a
// record equal to a case lies at distance 0 from it: the records 0.1 and 0.6 are float(0.1) =
// 0.10000000149011612 and float(0.6) = 0.6000000238418579 (struct.pack('f')), and so are the
// cases; held in double while the records are single, the cases would lie 1.5e-9 and 2.4e-8
// from them before rescaling.
TEST(KNNFloatField, ARecordEqualToATrainingCaseOfAFloatFieldLiesAtDistanceZero) {
    const std::string document = R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
 <Header/>
 <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType="float"><Interval closure="closedClosed" leftMargin="0" rightMargin="1"/></DataField>
  <DataField name="y" optype="continuous" dataType="double"><Interval closure="closedClosed" leftMargin="0" rightMargin="10"/></DataField>
 </DataDictionary>
 <NearestNeighborModel functionName="regression" numberOfNeighbors="1">
  <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  <TrainingInstances>
   <InstanceFields><InstanceField field="x" column="x"/><InstanceField field="y" column="y"/></InstanceFields>
   <InlineTable><row><x>0.1</x><y>1</y></row><row><x>0.6</x><y>2</y></row></InlineTable>
  </TrainingInstances>
  <ComparisonMeasure kind="distance"><euclidean/></ComparisonMeasure>
  <KNNInputs><KNNInput field="x"/></KNNInputs>
 </NearestNeighborModel>
</PMML>)";
    std::unique_ptr<ScoreModel> model = ReadOrReport(document);
    ASSERT_NE(model, nullptr);
    std::vector<CaseRecord> records(2);
    records[0].Add("x", new NumericValue(0.1));
    records[1].Add("x", new NumericValue(0.6));
    EXPECT_EQ(Distances(*model, records), std::vector<double>({0.0, 0.0}));
}

}  // namespace knn_iris_test
