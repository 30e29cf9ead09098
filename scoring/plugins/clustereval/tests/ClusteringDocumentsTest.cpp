// ClusteringModel documents read through the model factory (which loads this plug-in) and
// scored against the references they were written from (tools/refgen/clustereval_documents.py):
// scikit-learn's KMeans, scipy's cdist and the kohonen package's som.
#include "FactoryRead.h"
#include "GoldenLines.h"

#include "clustereval/ClusteringResult.h"
#include "clustereval/KMeansModel.h"
#include "clustereval/KohonenModel.h"
#include "clustereval/StandardClusteringModel.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace clustering_documents_test {

using namespace AkVelmoraScore_820;
using namespace clustertest;

const std::vector<std::string> kIrisFields{"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};

std::unique_ptr<ScoreModel> ReadDocument(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return ReadThroughFactory(in, path);
}

std::string Document(const std::string& name) { return std::string(AK_SOURCE_TESTS_DIR) + "/data/documents/" + name; }

std::vector<double> Nums(const std::vector<std::string>& words, size_t from, size_t count) {
    std::vector<double> out;
    for (size_t i = from; i < from + count; ++i) out.push_back(std::stod(words.at(i)));
    return out;
}

// A record of the raw measurements (and the species when given), with the name index the
// models resolve positions from.
CaseRecord IrisRecord(const std::vector<double>& x, const std::string& species = std::string()) {
    CaseRecord record;
    for (size_t j = 0; j < kIrisFields.size(); ++j) record.Add(kIrisFields[j], new NumericValue(x[j]));
    if (!species.empty()) record.Add("Species", new StringValue(species));
    return record;
}

// Scores one row into the reused result; the derived values are computed by the model.
const ClusteringResult* Score(ScoreModel& model, const CaseRecord& record, ScoreResult*& result) {
    const AkScore::AkStatus status = model.GetScore(&record, result, false);
    EXPECT_TRUE(status.IsOK()) << status.GetErrorCode();
    return static_cast<const ClusteringResult*>(result);
}

// A cluster without an "id" is predicted as its 1-based position (its name is its display
// value only); the references count clusters from 0.
std::string PredictedId(const std::string& fromZero) { return std::to_string(std::stoi(fromZero) + 1); }

struct KMeansCase {
    const char* path;  // below tests/data/documents, or the shared document when empty
};

// The z-score K-means model, its derived fields local or in the TransformationDictionary, its
// clusters named or not: sklearn's predict exactly, the minimum of transform to 1e-12.
TEST(ClusteringDocuments, KMeansZScoresMatchScikitLearn) {
    auto golden = ReadTagged("kmeans_iris_sklearn.txt");
    ASSERT_EQ(golden["R"].size(), 200u);
    const KMeansCase cases[] = {{""}, {"kmeans_iris_tdict.xml"}};
    for (const KMeansCase& c : cases) {
        SCOPED_TRACE(c.path);
        auto model = ReadDocument(*c.path ? Document(c.path) : std::string(AK_TESTDATA_DIR) + "/pmml/clustering_kmeans_iris.xml");
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetModelType(), KMeansModel::kModelType);
        ScoreResult* result = nullptr;
        for (size_t i = 0; i < golden["R"].size(); ++i) {
            const auto& row = golden["R"][i];
            const CaseRecord record = IrisRecord(Nums(row, 0, 4));
            const ClusteringResult* scored = Score(*model, record, result);
            EXPECT_EQ(scored->GetPrediction()->GetString(), PredictedId(row[4])) << "row " << i;
            const double expected = std::stod(row[5]);
            EXPECT_NEAR(scored->GetDistance(), expected, 1e-12 * expected) << "row " << i;
        }
        delete result;
    }
}

// The z-score K-means model with its LocalTransformations beside a TransformationDictionary:
// an empty one, and one holding the first two z-score fields while the model keeps the other
// two. The local fields are read in either case: every row as sklearn's predict and transform.
TEST(ClusteringDocuments, LocalFieldsBesideADocumentDictionaryCount) {
    auto golden = ReadTagged("kmeans_iris_sklearn.txt");
    ASSERT_EQ(golden["R"].size(), 200u);
    std::ifstream file(std::string(AK_TESTDATA_DIR) + "/pmml/clustering_kmeans_iris.xml", std::ios::binary);
    const std::string local((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string dictionaryEnd = "</DataDictionary>";
    std::string empty = local;
    empty.insert(empty.find(dictionaryEnd) + dictionaryEnd.size(), "<TransformationDictionary/>");
    std::string split = local;
    const std::size_t from = split.find("<DerivedField name=\"z_Sepal.Length\"");
    const std::size_t to = split.find("<DerivedField name=\"z_Petal.Length\"");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string moved = split.substr(from, to - from);
    split.erase(from, to - from);
    split.insert(split.find(dictionaryEnd) + dictionaryEnd.size(), "<TransformationDictionary>" + moved + "</TransformationDictionary>");
    for (const std::string* document : {&empty, &split}) {
        SCOPED_TRACE(document == &empty ? "empty dictionary" : "split fields");
        auto model = ReadText(*document);
        ASSERT_NE(model, nullptr);
        ScoreResult* result = nullptr;
        for (size_t i = 0; i < golden["R"].size(); ++i) {
            const auto& row = golden["R"][i];
            const CaseRecord record = IrisRecord(Nums(row, 0, 4));
            const ClusteringResult* scored = Score(*model, record, result);
            EXPECT_EQ(scored->GetPrediction()->GetString(), PredictedId(row[4])) << "row " << i;
            const double expected = std::stod(row[5]);
            EXPECT_NEAR(scored->GetDistance(), expected, 1e-12 * expected) << "row " << i;
        }
        delete result;
    }
}

// Scaled measurements with the species one-hot at √½, species as MapValues or as NormDiscrete
// groups: both documents score as sklearn's KMeans on that matrix.
TEST(ClusteringDocuments, MixedKMeansMatchesScikitLearn) {
    auto golden = ReadTagged("kmeans_mixed_sklearn.txt");
    ASSERT_EQ(golden["R"].size(), 150u);
    for (const char* name : {"kmeans_mixed_mapvalues.xml", "kmeans_mixed_normdiscrete.xml"}) {
        SCOPED_TRACE(name);
        auto model = ReadDocument(Document(name));
        ASSERT_NE(model, nullptr);
        ScoreResult* result = nullptr;
        for (size_t i = 0; i < golden["R"].size(); ++i) {
            const auto& row = golden["R"][i];
            const CaseRecord record = IrisRecord(Nums(row, 0, 4), row[4]);
            const ClusteringResult* scored = Score(*model, record, result);
            EXPECT_EQ(scored->GetPrediction()->GetString(), PredictedId(row[5])) << "row " << i;
            const double expected = std::stod(row[6]);
            EXPECT_NEAR(scored->GetDistance(), expected, 1e-12 * expected) << "row " << i;
        }
        delete result;
    }
}

// The standard models of the distance measures against scipy's cdist with field weights.
TEST(ClusteringDocuments, StandardMeasuresMatchScipyCdist) {
    auto golden = ReadTagged("cdist_iris_scipy.txt");
    auto rows = ReadTagged("kmeans_iris_sklearn.txt")["R"];
    const std::vector<std::pair<std::string, std::string>> measures{{"sqeuclidean", "squaredEuclidean"},
                                                                    {"euclidean", "euclidean"},
                                                                    {"cityblock", "cityBlock"},
                                                                    {"chebychev", "chebychev"},
                                                                    {"minkowski3", "minkowski"}};
    for (const auto& [reference, measure] : measures) {
        SCOPED_TRACE(measure);
        auto model = ReadDocument(Document("standard_" + measure + ".xml"));
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetModelType(), KMeansModel::kModelType);
        ScoreResult* result = nullptr;
        int checked = 0;
        for (const auto& line : golden["D"]) {
            if (line[0] != reference) continue;
            const size_t row = static_cast<size_t>(std::stoi(line[1]));
            const CaseRecord record = IrisRecord(Nums(rows.at(row), 0, 4));
            const ClusteringResult* scored = Score(*model, record, result);
            EXPECT_EQ(scored->GetPrediction()->GetString(), PredictedId(line[2])) << "row " << row;
            const double expected = std::stod(line[3]);
            EXPECT_NEAR(scored->GetDistance(), expected, 1e-12 * expected) << "row " << row;
            ++checked;
        }
        EXPECT_EQ(checked, 200);
        delete result;
    }
}

// The Kohonen map: kohonen's winning unit and its grid point.
TEST(ClusteringDocuments, KohonenMapMatchesTheKohonenPackage) {
    auto golden = ReadTagged("kohonen_iris_r.txt");
    auto model = ReadDocument(Document("kohonen_iris.xml"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetModelType(), KohonenModel::kModelType);
    ScoreResult* result = nullptr;
    for (size_t i = 0; i < golden["R"].size(); ++i) {
        const auto& row = golden["R"][i];
        const CaseRecord record = IrisRecord(Nums(row, 0, 4));
        const ClusteringResult* scored = Score(*model, record, result);
        const size_t unit = static_cast<size_t>(std::stoi(row[4]));
        EXPECT_EQ(scored->GetPrediction()->GetString(), PredictedId(row[4])) << "row " << i;
        const auto& u = golden["U"].at(unit);
        EXPECT_EQ(scored->GetPosition(), std::make_pair(std::stoi(u[0]), std::stoi(u[1]))) << "row " << i;
    }
    delete result;
}

}  // namespace clustering_documents_test
