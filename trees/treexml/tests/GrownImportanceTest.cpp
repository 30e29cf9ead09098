// C&RT trees grown through the tree input adapter under the controls with which the grower builds
// rpart's trees: the PMML document's predictor importance, normalised, is rpart's normalised
// variable.importance (tools/refgen/treexml_rpart_importance.R). Without surrogates that holds
// for the whole trees; with surrogates for the depths where the grower keeps exactly rpart's
// surrogates (deeper, it also keeps surrogates that leave one record on a side, which rpart
// never tries, and those add to their predictors' importance).
#include "TreeXmlFixture.h"

#include "AdapterFixture.h"
#include "AdapterGrowth.h"

#include "treesettings/AlgSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace grown_importance_test {

// tree -> variable -> rpart's normalised importance.
std::map<std::string, std::map<std::string, double>> RpartImportance() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/importance_rpart.txt");
    EXPECT_TRUE(in.good());
    std::map<std::string, std::map<std::string, double>> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag, tree, variable;
        double value = 0;
        if (words >> tag >> tree >> variable >> value && tag == "importance") out[tree][variable] = value;
    }
    return out;
}

// The document's importance entries.
std::map<std::string, double> Importance(const std::string& doc) {
    const std::regex entry("<X-PredictorImportance predictorName=\"([A-Za-z.]+)\" importance=\"([^\"]+)\"/>");
    std::map<std::string, double> out;
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), entry); it != std::sregex_iterator(); ++it) {
        out[(*it)[1]] = std::stod((*it)[2]);
    }
    return out;
}

// The entries divided by their sum.
std::map<std::string, double> Normalised(std::map<std::string, double> importance) {
    double sum = 0;
    for (const auto& e : importance) sum += e.second;
    for (auto& e : importance) e.second /= sum;
    return importance;
}

// Ours equals rpart's for every predictor rpart lists; any other predictor of ours has none.
void ExpectRparts(const std::map<std::string, double>& ours, const std::map<std::string, double>& theirs,
                  const std::string& doc) {
    ASSERT_FALSE(theirs.empty());
    for (const auto& [name, value] : theirs) {
        const auto found = ours.find(name);
        ASSERT_NE(found, ours.end()) << name << "\n" << doc;
        EXPECT_NEAR(found->second, value, 1e-9) << name;
    }
    for (const auto& [name, value] : ours) {
        if (theirs.count(name) == 0) {
            EXPECT_EQ(value, 0.0) << name;
        }
    }
}

mdt_800::ModelMetadata KyphosisMetadata() {
    mdt_800::ModelMetadata m(tiatest::Field("Kyphosis", global_800::kNominal, true));
    for (const char* name : {"Age", "Number", "Start"}) m.AddPredictor(tiatest::Field(name, global_800::kContinuous));
    return m;
}

struct ImportanceCase {
    const char* tree;
    const char* file;
    std::vector<bool> strings;  // per CSV column
    mdt_800::ModelMetadata metadata;
    tree_800::AlgorithmType type;
    int classes;  // 0 for a regression tree
    int maxDepth;
    bool surrogates;  // one per predictor, else none
};

// rpart.control(cp = 0, minsplit = 2, minbucket = 1, maxdepth, maxcompete = p, maxsurrogate = 0
// or p).
void RpartControls(tia::TreeInputAdapter& adapter, const ImportanceCase& c) {
    tree_800::AlgSettings& s = *adapter.GetAlgSettings();
    const int p = static_cast<int>(c.metadata.GetPredictors().size());
    if (c.classes > 0) s.GetCoreSettings().GetTargetSettings()->SetNumValues(c.classes);
    auto* cart = dynamic_cast<tree_800::CartSettings*>(&s);
    ASSERT_NE(cart, nullptr);
    cart->SetMaxSurrogates(c.surrogates ? p : 0);
    cart->SetMaxCompetitors(p);
    tree_800::StopRule& stop = s.GetStopRule();
    stop.SetMaxDepth(c.maxDepth);
    stop.SetMinParentSize(2);
    stop.SetMinChildSize(1);
    stop.SetMinParentPercent(0);
    stop.SetMinChildPercent(0);
    stop.SetMinImpurityChange(0);
}

TEST(GrownImportance, NormalisedImportanceIsRparts) {
    const auto rpart = RpartImportance();
    const std::vector<ImportanceCase> cases = {
        {"kyphosis", "kyphosis.csv", {true, false, false, false}, KyphosisMetadata(), tree_800::kCartClassification, 2, 4,
         false},
        {"car.test.frame", "car_test_frame.csv", treexmltest::CarsTextColumns(), treexmltest::CarsMetadata(),
         tree_800::kCartRegression, 0, 3, false},
        {"kyphosis", "kyphosis.csv", {true, false, false, false}, KyphosisMetadata(), tree_800::kCartClassification, 2, 1,
         true},
        {"car.test.frame", "car_test_frame.csv", treexmltest::CarsTextColumns(), treexmltest::CarsMetadata(),
         tree_800::kCartRegression, 0, 2, true},
    };
    for (const ImportanceCase& c : cases) {
        const std::string tree = std::string(c.tree) + (c.surrogates ? "_surrogates" : "");
        SCOPED_TRACE(tree);
        const treexmltest::HostRecords records = tiatest::ReadRecords(
            std::string(AK_TESTDATA_DIR) + "/" + c.file, c.strings,
            c.classes > 0 ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{0, 1, 2, 3, 4, 5, 6});
        treexmltest::AdapterTree t;
        ASSERT_NO_FATAL_FAILURE(treexmltest::GrowThroughAdapter(
            t, c.metadata, c.type, records, [&](tia::TreeInputAdapter& adapter) { RpartControls(adapter, c); }));
        const treetest::TreeFixture f =
            treexmltest::BorrowedFixture(*t.tree, std::make_unique<mdt_800::ModelMetadata>(t.adapter->GetMetadata()));
        const std::string doc = treexmltest::Pmml(f);
        ExpectRparts(Normalised(Importance(doc)), rpart.at(tree), doc);
    }
}

// The kyphosis tree of depth 4 with surrogates: besides rpart's surrogates the grower keeps
// surrogates that leave a single record on a side (here on Number at rpart's nodes 11 and 14),
// which rpart never tries, as it wants two records on each side. Taking out exactly those
// surrogates' shares (association times their node's improvement) leaves rpart's normalised
// importance, so every other term is rpart's.
TEST(GrownImportance, SurrogatesRpartNeverTriesAreTheWholeDifference) {
    const ImportanceCase c{"kyphosis", "kyphosis.csv", {true, false, false, false}, KyphosisMetadata(),
                           tree_800::kCartClassification, 2, 4, true};
    const treexmltest::HostRecords records =
        tiatest::ReadRecords(std::string(AK_TESTDATA_DIR) + "/kyphosis.csv", c.strings, {0, 1, 2, 3});
    treexmltest::AdapterTree t;
    ASSERT_NO_FATAL_FAILURE(treexmltest::GrowThroughAdapter(
        t, c.metadata, c.type, records, [&](tia::TreeInputAdapter& adapter) { RpartControls(adapter, c); }));
    const treetest::TreeFixture f =
        treexmltest::BorrowedFixture(*t.tree, std::make_unique<mdt_800::ModelMetadata>(t.adapter->GetMetadata()));
    const std::string doc = treexmltest::Pmml(f);
    std::map<std::string, double> adjusted = Importance(doc);

    const auto* root = static_cast<const tree_800::NodeImp*>(t.tree->GetRoot());
    std::vector<std::vector<double>> codes;
    for (const auto& r : records) {
        codes.push_back({static_cast<double>(r[1]), static_cast<double>(r[2]), static_cast<double>(r[3])});
    }
    tree_800::PrefixNodeIterator nodes(root);
    while (const tree_800::Node* node = nodes.Next()) {
        if (node->GetNumChildren() == 0) continue;
        double improvement = 0;
        ASSERT_TRUE(node->GetCompetitorImp(0)->GetStatistic(tree_800::kImprovement, &improvement));
        for (unsigned k = 0; k < node->GetNumSurrogates(); ++k) {
            const tree_800::SplitRuleImp* s = node->GetSurrogateImp(k);
            int sides[2] = {0, 0};
            for (const std::vector<double>& x : codes) {
                const auto* at = static_cast<const tree_800::NodeImp*>(node);
                if (root->DropObservationThroughTree(x.data(), at) == nullptr) continue;
                const int side = s->RouteOne(x[static_cast<std::size_t>(s->GetPredictorIndex())]);
                if (side == 0 || side == 1) ++sides[side];
            }
            if (std::min(sides[0], sides[1]) >= 2) continue;
            double association = 0;
            ASSERT_TRUE(s->GetStatistic(tree_800::kAssociation, &association));
            adjusted[f.meta->GetPredictors()[static_cast<std::size_t>(s->GetPredictorIndex())].GetName()] -=
                association * improvement;
        }
    }
    ExpectRparts(Normalised(adjusted), RpartImportance().at("kyphosis_depth4_surrogates"), doc);
}

}  // namespace grown_importance_test
