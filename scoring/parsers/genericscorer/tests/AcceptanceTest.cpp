// Models fitted in R, written as PMML 4.1 documents, scored through the front end. On iris (four
// fifths fitted, the rest held out) the linear model's prediction and the binomial model's
// probabilities equal R's predict() to 1e-12 relative, the class exactly; the k-means (Lloyd)
// cluster is R's nearest centre and its distance R's to 1e-12; the rpart tree's class is R's and
// its class probabilities R's to 1e-15.
#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace acceptance_test {

using namespace e2e;
using AkCommon_820::ValueRecord;


constexpr double kSameAsR = 1e-12;
const char* const kData = "scoring/parsers/genericscorer/tests/data/";

struct HeldOut {
    size_t row;
    double lm;
    std::string cls;
    double pYes;
    double pNo;
    std::string cluster;
    double distance;
    std::string treeClass;
    double treeProb[3];
};

std::vector<HeldOut> ReadHeldOut() {
    std::ifstream in(Source(std::string(kData) + "acceptance_r.txt"));
    std::vector<HeldOut> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string word;
        HeldOut h;
        fields >> word >> h.row >> h.lm >> h.cls >> h.pYes >> h.pNo >> h.cluster >> h.distance >> h.treeClass >> h.treeProb[0] >> h.treeProb[1] >> h.treeProb[2];
        rows.push_back(h);
    }
    return rows;
}

// A document's computer with its output record prepared.
std::unique_ptr<AkXML_820::IAkScoreComputer> Prepared(const char* document, ValueRecord& out) {
    AkXML_820::AkSettings settings;
    auto computer = Computer(ReadFile(Source(std::string(kData) + "acceptance/" + document)), settings);
    if (computer != nullptr && !computer->Scorable(out).IsOK()) computer.reset();
    return computer;
}

TEST(AcceptanceAgainstR, HeldOutIrisRows) {
    const std::vector<HeldOut> heldOut = ReadHeldOut();
    ASSERT_EQ(heldOut.size(), 30u);
    const Block iris = IrisBlock();
    ValueRecord lmOut, glmOut, kmeansOut, treeOut;
    auto lm = Prepared("lm.xml", lmOut);
    auto glm = Prepared("glm_binomial.xml", glmOut);
    ASSERT_NE(lm, nullptr);
    auto kmeans = Prepared("kmeans.xml", kmeansOut);
    ASSERT_NE(glm, nullptr);
    ASSERT_NE(kmeans, nullptr);
    auto tree = Prepared("rpart.xml", treeOut);
    ASSERT_NE(tree, nullptr);
    const char* const species[] = {"setosa", "versicolor", "virginica"};
    for (const HeldOut& h : heldOut) {
        ASSERT_LT(h.row, iris.rows.size());
        ValueRecord in = InputRecord(iris, iris.rows[h.row]);
        ASSERT_TRUE(lm->Score(in, lmOut, false).IsOK()) << "row " << h.row;
        EXPECT_TRUE(Near(lmOut.Get("prediction").GetReal(), h.lm, kSameAsR))
            << "row " << h.row << " " << lmOut.Get("prediction").GetReal();
        ASSERT_TRUE(glm->Score(in, glmOut, false).IsOK()) << "row " << h.row;
        EXPECT_EQ(glmOut.Get("prediction").GetString(), h.cls) << "row " << h.row;
        // Relative to the probability itself: the held-out rows reach 1e-12 and below.
        EXPECT_NEAR(Member(glmOut, "probcategory", "yes"), h.pYes, kSameAsR * h.pYes) << "row " << h.row;
        EXPECT_NEAR(Member(glmOut, "probcategory", "no"), h.pNo, kSameAsR * h.pNo) << "row " << h.row;
        ASSERT_TRUE(kmeans->Score(in, kmeansOut, false).IsOK()) << "row " << h.row;
        // R names its cluster k "cluster_k", the k-th Cluster of a document that gives no ids:
        // the cluster is predicted as k, its position.
        EXPECT_EQ(kmeansOut.Get("clustering-kmeans-clusterid").GetString(), h.cluster.substr(h.cluster.find('_') + 1))
            << "row " << h.row;
        EXPECT_TRUE(Near(kmeansOut.Get("clustering-kmeans-distance").GetReal(), h.distance, kSameAsR))
            << "row " << h.row << " " << kmeansOut.Get("clustering-kmeans-distance").GetReal();
        ASSERT_TRUE(tree->Score(in, treeOut, false).IsOK()) << "row " << h.row;
        EXPECT_EQ(treeOut.Get("prediction").GetString(), h.treeClass) << "row " << h.row;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(Member(treeOut, "probcategory", species[k]), h.treeProb[k], 1e-15)
                << "row " << h.row << " " << species[k];
        }
    }
}


// e1071's naiveBayes on the expanded Titanic table (the naive Bayes plug-in's document, laplace
// 1): every cell combination's class exactly and its posteriors to 1e-12 relative.
TEST(AcceptanceAgainstR, TitanicNaiveBayes) {
    AkXML_820::AkSettings settings;
    auto nb = Computer(ReadFile(Source("scoring/plugins/nbeval/tests/data/titanic_t1.xml")), settings);
    ASSERT_NE(nb, nullptr);
    ValueRecord out;
    ASSERT_TRUE(nb->Scorable(out).IsOK());
    std::ifstream golden(Source("scoring/plugins/nbeval/tests/data/nb_e1071_r.txt"));
    std::string line;
    int cells = 0;
    while (std::getline(golden, line)) {
        std::istringstream fields(line);
        std::string document, cls, sex, age, bar, bar2, expected;
        double pNo = 0.0, pYes = 0.0;
        fields >> document >> cls >> sex >> age >> bar >> pNo >> pYes >> bar2 >> expected;
        if (document != "titanic_t1") continue;
        ValueRecord in;
        in.Add("Class", AkCommon_820::Value(cls));
        in.Add("Sex", AkCommon_820::Value(sex));
        in.Add("Age", AkCommon_820::Value(age));
        ASSERT_TRUE(nb->Score(in, out, false).IsOK()) << line;
        EXPECT_EQ(out.Get("prediction").GetString(), expected) << line;
        EXPECT_NEAR(Member(out, "probcategory", "No"), pNo, kSameAsR * pNo) << line;
        EXPECT_NEAR(Member(out, "probcategory", "Yes"), pYes, kSameAsR * pYes) << line;
        ++cells;
    }
    EXPECT_EQ(cells, 16);
}


}  // namespace acceptance_test
