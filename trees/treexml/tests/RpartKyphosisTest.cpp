// rpart's kyphosis tree rebuilt by hand from rpart's own splits, surrogates and counts, written
// as PMML and tree XML and scored through the tree plug-in: every record, and every copy with a
// predictor blanked, reaches the node rpart sends it to (surrogates, else the majority child);
// the document's predictor importance, normalised, is rpart's, and the document validates.
#include "TreeXmlFixture.h"

#include "FactoryFixture.h"
#include "SchemaLint.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "treeeval/TreeClsResult.h"
#include "treemeta/MapEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace rpart_kyphosis_test {

using namespace AkVelmoraScore_820;

using RpartKyphosis = treetest::FactoryReading;

// The order is shared: index i is the column of a golden record row, the predictor number given to
// each split rule, and the order in which predictors join the metadata. Reordering the names means
// reordering the record columns too.
const char* const kPredictors[] = {"Age", "Number", "Start"};

// An unknown name fails the test but does not stop it: index 0 comes back, so the tree is still
// built, with that rule on Age.
int PredictorIndex(const std::string& name) {
    for (int i = 0; i < 3; ++i) {
        if (name == kPredictors[i]) return i;
    }
    ADD_FAILURE() << name;
    return 0;
}

// Keyed by rpart's node number, where the children of n are 2n and 2n + 1. Split and surrogate
// entries hold four words: predictor, direction, cut, statistic. They stay text until Rule
// converts them.
struct Golden {
    std::map<int, std::vector<double>> nodes;  // number -> n, absent, present
    std::map<int, std::vector<std::string>> splits;
    std::map<int, std::vector<std::vector<std::string>>> surrogates;
    std::map<std::string, double> importance;
    std::vector<std::vector<std::string>> records;  // Age, Number, Start, node
};

// The first word of a line picks the table it feeds; blank lines, # lines and unknown words are
// skipped. Words are indexed without a length check, so each line must carry its full set. A file
// that fails to open gives an empty Golden and a non-fatal failure.
Golden ReadGolden() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/kyphosis_rpart.txt");
    EXPECT_TRUE(in.good());
    Golden g;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        std::string word;
        while (words >> word) w.push_back(word);
        if (w.empty() || w[0][0] == '#') continue;
        if (w[0] == "node") {
            g.nodes[std::stoi(w[1])] = {std::stod(w[2]), std::stod(w[3]), std::stod(w[4])};
        } else if (w[0] == "split") {
            g.splits[std::stoi(w[1])] = {w[2], w[3], w[4], w[5]};
        } else if (w[0] == "surrogate") {
            // File order is kept, and Build adds the surrogates to the node in that same order.
            g.surrogates[std::stoi(w[1])].push_back({w[2], w[3], w[4], w[5]});
        } else if (w[0] == "importance") {
            g.importance[w[1]] = std::stod(w[2]);
        } else if (w[0] == "record") {
            g.records.push_back({w[1], w[2], w[3], w[4]});
        }
    }
    return g;
}

// rpart's direction -1 sends values below the cut to the left child (child 0), as the rule
// does; +1 sends the values above it there.
tree_800::OSplitRule* Rule(const std::vector<std::string>& s, tree_800::StatisticFlag statistic) {
    auto* rule = new tree_800::OSplitRule(PredictorIndex(s[0]), std::stod(s[2]));
    // The match is on text, so only the exact word 1 reverses the rule. With direction 1 and cut
    // 8.5, a value of 12 goes to child 0; with -1 it goes to child 1.
    rule->SetReverse(s[1] == "1");
    rule->SetStatistic(statistic, std::stod(s[3]));
    return rule;
}

// Recurses from the given number until it meets one with no split, which becomes a leaf. Each
// child of a split node needs its own node line, or at() throws.
tree_800::NodeImp* Build(const Golden& g, int number) {
    const std::vector<double>& counts = g.nodes.at(number);
    auto* node = new tree_800::NodeImp();
    node->SetId(static_cast<unsigned>(number));
    node->SetNodeSize(tree_800::kLearningSample, counts[0], counts[0]);
    // Class 1 is present and wins only with the strictly larger count; a tie gives class 0,
    // absent.
    node->SetClsInfo(tree_800::kLearningSample,
                     treetest::detail::Classes(counts[1], counts[2], counts[2] > counts[1] ? 1 : 0, false));
    const auto split = g.splits.find(number);
    if (split == g.splits.end()) return node;
    node->AddCompetitor(Rule(split->second, tree_800::kImprovement));
    const auto surrogates = g.surrogates.find(number);
    if (surrogates != g.surrogates.end()) {
        for (const auto& s : surrogates->second) node->AddSurrogate(Rule(s, tree_800::kAssociation));
    }
    // The lower number must be added first: it is rpart's left child, and Rule's directions take
    // child 0 as left.
    node->AddChild(Build(g, 2 * number));
    node->AddChild(Build(g, 2 * number + 1));
    return node;
}

treetest::TreeFixture KyphosisTree(const Golden& g) {
    mdt_800::Variable target("Kyphosis");
    target.SetMeasurementLevel(global_800::kNominal);
    target.SetStorageType(global_800::kStringStorage);
    // This order makes absent class 0 and present class 1, matching the counts and the predicted
    // class set in Build.
    const mdt_800::MapEncoder classes = treetest::detail::Categories({"absent", "present"});
    target.SetEncoding(&classes);
    auto meta = std::make_unique<mdt_800::ModelMetadata>(target);
    for (const char* name : kPredictors) {
        mdt_800::Variable v(name);
        v.SetMeasurementLevel(global_800::kContinuous);
        meta->AddPredictor(v);
    }
    treetest::TreeFixture f;
    // The settings are read from *meta, so this must come before the move below, which leaves meta
    // null.
    f.tree = std::make_unique<treetest::HandTree>(std::unique_ptr<tree_800::NodeImp>(Build(g, 1)),
                                                  treetest::detail::SettingsOf<tree_800::CCartSettings>(*meta), true, 0.2, 0.04);
    f.meta = std::move(meta);
    return f;
}

TEST_F(RpartKyphosis, RecordsAndBlankedCopiesReachRpartsNodes) {
    const Golden g = ReadGolden();
    // 81 cases with four rows each, one complete and three with a predictor blanked, plus one more
    // row: 325. The check also stops a truncated or unread file from passing with nothing scored.
    ASSERT_EQ(g.records.size(), 81u * 4 + 1);
    const treetest::TreeFixture f = KyphosisTree(g);
    for (const bool pmml : {true, false}) {
        SCOPED_TRACE(pmml ? "PMML" : "tree XML");
        const std::unique_ptr<SkTreePMMLModel> model = Read(pmml ? treexmltest::Pmml(f) : treexmltest::TreeXml(f));
        ASSERT_NE(model, nullptr);
        CaseRecord record;
        for (const char* name : kPredictors) record.Add(name, new NumericValue(0.0));
        ScoreResult* result = nullptr;
        for (size_t r = 0; r < g.records.size(); ++r) {
            const std::vector<std::string>& row = g.records[r];
            SCOPED_TRACE("record " + std::to_string(r) + ": " + row[0] + " " + row[1] + " " + row[2]);
            for (int p = 0; p < 3; ++p) {
                // One CaseRecord serves all rows, so each predictor is either set or marked
                // missing every time; otherwise a value from the previous row would carry over.
                if (row[static_cast<size_t>(p)] == "NA") {
                    record.SetMissingValue(kPredictors[p]);
                } else {
                    record.SetValue(kPredictors[p], std::stod(row[static_cast<size_t>(p)]));
                }
            }
            ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
            const auto* answer = dynamic_cast<const TreeClsResult*>(result);
            ASSERT_NE(answer, nullptr);
            // Node ids are compared as text, so the file must write them exactly as the scorer
            // does.
            EXPECT_EQ(answer->GetNodeID(), row[3]);
            const std::vector<double>& counts = g.nodes.at(std::stoi(row[3]));
            // Repeats Build's tie rule, so the two must change together.
            EXPECT_EQ(answer->GetPrediction()->GetString(), counts[2] > counts[1] ? "present" : "absent");
        }
        delete result;
    }
}

TEST(RpartKyphosisImportance, DocumentImportanceIsRpartsNormalised) {
    const Golden g = ReadGolden();
    const std::string doc = treexmltest::Pmml(KyphosisTree(g));
    const std::string xmllint = aktest::FindXmllint();
    // Without xmllint only the schema check is skipped; the importance comparison still runs.
    if (!xmllint.empty()) {
        const aktest::LintResult lint = aktest::Validate(xmllint, AK_SCHEMA_DIR "/pmml-4-1.xsd", doc);
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
    }
    // Attribute order and spacing must match exactly. An entry written otherwise is not collected
    // and shows up as a size mismatch below.
    const std::regex entry("<X-PredictorImportance predictorName=\"([A-Za-z]+)\" importance=\"([^\"]+)\"/>");
    std::map<std::string, double> ours;
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), entry); it != std::sregex_iterator(); ++it) {
        ours[(*it)[1]] = std::stod((*it)[2]);
    }
    ASSERT_EQ(ours.size(), g.importance.size()) << doc;
    double ourSum = 0;
    double theirSum = 0;
    // Both sums are taken before the final loop, whose ours[...] lookup inserts a zero for a name
    // the document lacks; that zero then fails against any non-zero share.
    for (const auto& e : ours) ourSum += e.second;
    for (const auto& e : g.importance) theirSum += e.second;
    // Shares are compared, not raw values, so scale drops out: 30, 20, 10 and 3, 2, 1 both give
    // 0.5 for the first entry.
    for (const auto& e : g.importance) EXPECT_NEAR(ours[e.first] / ourSum, e.second / theirSum, 1e-9) << e.first;
}

}  // namespace rpart_kyphosis_test
