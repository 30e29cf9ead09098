// Segmented ensembles through the front end: the factory routes MiningModel documents to this
// library, each segment reaches its own parser through the framework, and the combined scores
// equal scikit-learn's (tools/refgen/ensemblescorer_sklearn.py) and the combination of the model
// plug-ins' own scores of the segment documents through ModelFactory.
#include "EndToEndFixture.h"

#include "ensemblescorer/ScoringMiningParser.h"
#include "ensemblescorer/ScoringMiningScorer.h"

#include "RecordingFormater.h"

#include "scorehub/model/ScoringScorerFactory.h"
#include "scorehub/xml/ScoringModelAttr.h"
#include "xmlparse/AkXPlatformInit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <typeinfo>

namespace end_to_end_test {

using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using namespace e2e;

// The order matters: index k here is also the offset into the three probability columns of the
// reference files and into the combined shares of the voting test, so a species cannot move
// without its column.
const std::vector<std::string> kSpecies = {"setosa", "versicolor", "virginica"};

std::string Data(const std::string& name) { return std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name; }

// The rows of a reference file, split at commas, the header left out.
std::vector<std::vector<std::string>> Csv(const std::string& path) {
    // A file that cannot be opened gives no rows here; the tests compare the row count with the
    // data block before they index, so it fails there. Cells stay text, and an empty cell after a
    // final comma is dropped: "a,b," gives two cells.
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream text(line);
        std::string cell;
        while (std::getline(text, cell, ',')) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// Changes the first occurrence only. When `from` is not found the text comes back unchanged and
// without a sign, so the search text must match the fixture's attribute order and spacing exactly.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

Block MtcarsBlock() {
    Block block;
    block.name = "mtcars";
    // The names must stand in the order of the file's columns, because the values below are taken
    // by position and the header line is skipped unread.
    for (const char* name : {"cyl", "disp", "hp", "drat", "wt", "qsec"}) block.fields.push_back({name, true});
    std::ifstream in(TestData("mtcars.csv"));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream text(line);
        std::string cell;
        while (std::getline(text, cell, ',')) cells.push_back(cell);
        Row row;
        // Cells 2 to 7 are the six predictors; cells 0 and 1 are left out. A line needs at least
        // eight cells, since the copied range ends at begin() + 8.
        row.values.assign(cells.begin() + 2, cells.begin() + 8);
        block.rows.push_back(row);
    }
    return block;
}

// A computer with the output record it fills. The record goes through Scorable once in Build and
// is then handed to Score again for row after row, so a value read from it belongs to the latest
// row.
struct Scored {
    std::unique_ptr<AkXML_820::IAkScoreComputer> computer;
    ValueRecord out;
};

// Returns nothing because gtest's fatal asserts need a void function; the result comes back
// through `scored`. The tests declare the settings ahead of the Scored object, so the settings are
// destroyed after the computer built with them.
void Build(const std::string& document, AkXML_820::AkSettings& settings, Scored& scored) {
    scored.computer = Computer(document, settings);
    ASSERT_NE(scored.computer, nullptr);
    ASSERT_TRUE(scored.computer->Scorable(scored.out).IsOK());
}

// Scores every iris row and compares the prediction with column `predicted` of the reference
// rows and the three class probabilities with the columns from `firstProbability` on.
void ExpectIrisRows(Scored& scored, const std::vector<std::vector<std::string>>& reference, size_t predicted,
                    size_t firstProbability, double tolerance) {
    const Block iris = IrisBlock();
    // Without this check an empty reference would pass with no row compared, and a short or long
    // one would pair rows wrongly or index past the block.
    ASSERT_EQ(reference.size(), iris.rows.size());
    for (size_t r = 0; r < reference.size(); ++r) {
        ValueRecord input = InputRecord(iris, iris.rows[r]);
        // The last argument is the encoded flag: false means the record holds plain values and the
        // prediction comes back as a category string, not as a code.
        ASSERT_TRUE(scored.computer->Score(input, scored.out, false).IsOK()) << r;
        EXPECT_EQ(scored.out.Get("prediction").GetString(), reference[r][predicted]) << "row " << r;
        for (size_t k = 0; k < kSpecies.size(); ++k)
            EXPECT_NEAR(Member(scored.out, "probcategory", kSpecies[k]), Number(reference[r][firstProbability + k]), tolerance)
                << "row " << r;
    }
}

// In this reference file column 1 is the label from averaged probabilities and columns 2 to 4 are
// those probabilities. The tolerance leaves room for rounding in the sum over the trees.
TEST(EnsembleEndToEnd, ForestOfTwentyFiveTreesAveragedEqualsPredictProba) {
    AkXML_820::AkSettings settings;
    Scored forest;
    Build(ReadFile(Data("forest25_iris_average.xml")), settings, forest);
    ExpectIrisRows(forest, Csv(Data("forest25_iris.csv")), 1, 2, 1e-12);
}

TEST(EnsembleEndToEnd, RandomForestMajorityVoteGivesTheTreesVoteShares) {
    // The averaging document serves again with two edits, so both tests score the same trees and
    // differ only in how the results are combined.
    std::string document = ReadFile(Data("forest25_iris_average.xml"));
    document = Replace(document, "multipleModelMethod=\"average\"", "multipleModelMethod=\"majorityVote\"");
    // The model name is what marks the ensemble as a random forest for the parser. The search text
    // matches only where functionName is the first attribute of the element.
    document = Replace(document, "<MiningModel functionName", "<MiningModel modelName=\"randomForest\" functionName");
    AkXML_820::AkSettings settings;
    Scored forest;
    Build(document, settings, forest);
    // Columns 5 and 6 to 8 hold the vote label and shares. A share is a whole number of votes over
    // 25, for example 24 / 25 = 0.96, so one division is the only rounding and the tolerance can
    // be far tighter than for averages.
    ExpectIrisRows(forest, Csv(Data("forest25_iris.csv")), 5, 6, 1e-15);
}

TEST(EnsembleEndToEnd, RegressionForestAverageAndMedian) {
    const std::string average = ReadFile(Data("forest25_mtcars_average.xml"));
    const std::string median = Replace(average, "multipleModelMethod=\"average\"", "multipleModelMethod=\"median\"");
    const Block cars = MtcarsBlock();
    const auto reference = Csv(Data("forest25_mtcars.csv"));
    ASSERT_EQ(reference.size(), cars.rows.size());
    // Column 1 of the reference is the average and column 2 the median, so the number picks both
    // the document and the expected value. Settings and computer are new for each method and
    // nothing carries over.
    for (int column : {1, 2}) {
        AkXML_820::AkSettings settings;
        Scored forest;
        Build(column == 1 ? average : median, settings, forest);
        for (size_t r = 0; r < reference.size(); ++r) {
            ValueRecord input = InputRecord(cars, cars.rows[r]);
        ASSERT_TRUE(forest.computer->Score(input, forest.out, false).IsOK()) << r;
            EXPECT_TRUE(Near(forest.out.Get("prediction").GetReal(), Number(reference[r][static_cast<size_t>(column)]), 1e-12))
                << "column " << column << " row " << r << ": " << forest.out.Get("prediction").GetReal();
        }
    }
}

// Soft voting is checked against two independent sources: the reference file's probabilities, and
// a weighted mean worked out here from the core's scores of the separate segments. For hard voting
// the predicted label is compared, in column 5.
TEST(EnsembleEndToEnd, VotingOverATreeALogisticRegressionAndANetwork) {
    AkXML_820::AkSettings softSettings;
    AkXML_820::AkSettings hardSettings;
    Scored soft;
    Scored hard;
    const std::string softDocument = ReadFile(Data("voting_iris_soft.xml"));
    Build(softDocument, softSettings, soft);
    Build(ReadFile(Data("voting_iris_hard.xml")), hardSettings, hard);

    // The plug-ins' own scores of the three segment documents, as the parser cuts them.
    AkXML_820::AkSettings settings;
    AkXML_820::AkVarList list;
    // This pass only cuts the document and records weights; nothing is restored. It has its own
    // settings and variable list, apart from those of the two computers under test.
    AkScoring_820::ScoringMiningScorer split(settings, list);
    AkScoring_820::ScoringMiningParser parser;
    std::istringstream in(softDocument);
    ASSERT_TRUE(parser.GetModelAttr(in, split, ModelElements(), "UTF-8").IsOK());
    // The count is fixed before going on because the weights are summed by the indexes 0 to 2
    // below.
    ASSERT_EQ(split.GetBaseModels().size(), 3u);
    std::vector<std::unique_ptr<CoreModel>> cores;
    // The cores are built in segment order, so cores[j] belongs to weights[j] in the combination.
    for (const std::stringstream* segment : split.GetBaseModels()) {
        cores.push_back(std::make_unique<CoreModel>(segment->str()));
        ASSERT_TRUE(cores.back()->IsBuilt());
    }
    const std::vector<double>& weights = split.GetBaseModelWeights();
    // Dividing by the total makes the shares sum to 1 whatever the scale of the weights: weights
    // 1, 1 and 2 would count as 0.25, 0.25 and 0.5.
    const double total = weights[0] + weights[1] + weights[2];

    const Block iris = IrisBlock();
    const auto reference = Csv(Data("voting_iris.csv"));
    ASSERT_EQ(reference.size(), iris.rows.size());
    for (size_t r = 0; r < reference.size(); ++r) {
        ValueRecord input = InputRecord(iris, iris.rows[r]);
        ASSERT_TRUE(soft.computer->Score(input, soft.out, false).IsOK()) << r;
        ASSERT_TRUE(hard.computer->Score(input, hard.out, false).IsOK()) << r;
        EXPECT_EQ(soft.out.Get("prediction").GetString(), reference[r][1]) << "row " << r;
        EXPECT_EQ(hard.out.Get("prediction").GetString(), reference[r][5]) << "row " << r;
        // Starts again from zero for the row. A category that a segment's core does not list adds
        // nothing to its sum.
        std::vector<double> combined(kSpecies.size(), 0.0);
        for (size_t j = 0; j < cores.size(); ++j) {
            const CoreScore core = cores[j]->Score(iris, iris.rows[r]);
            ASSERT_TRUE(core.ok) << "segment " << j << " row " << r;
            for (const auto& pair : core.percents) {
                // Categories are matched by name, so the order in which a core lists them does not
                // matter. An unknown name gives k = 3, the size of the list, and the assert stops
                // the test before `combined` is written out of range.
                const size_t k = static_cast<size_t>(std::find(kSpecies.begin(), kSpecies.end(), pair.first) - kSpecies.begin());
                ASSERT_LT(k, kSpecies.size()) << pair.first;
                // Despite their name the percents are used as fractions of 1, not of 100: the
                // weighted sum is compared with a probability directly.
                combined[k] += weights[j] / total * pair.second;
            }
        }
        for (size_t k = 0; k < kSpecies.size(); ++k) {
            const double p = Member(soft.out, "probcategory", kSpecies[k]);
            EXPECT_NEAR(p, Number(reference[r][2 + k]), 1e-12) << "row " << r << " " << kSpecies[k];
            EXPECT_NEAR(p, combined[k], 1e-12) << "row " << r << " " << kSpecies[k];
        }
    }
}

TEST(EnsembleEndToEnd, MiningModelWithoutSegmentationIsScoredByTheCore) {
    // The member form of the ensemble plug-in has no Segmentation: this library restores
    // nothing and the framework hands the document to the generic parser.
    AkXML_820::AkSettings settings;
    Scored forest;
    Build(ReadFile(TestData("pmml/forest_iris_sklearn.xml")), settings, forest);
    // The reference belongs to another test directory but has the same layout: label in column 1,
    // probabilities from column 2.
    ExpectIrisRows(forest, Csv(Source("scoring/plugins/ensembleeval/tests/data/forest_iris_sklearn.csv")), 1, 2, 1e-12);
}

TEST(EnsembleEndToEnd, RefusedDocumentsGiveNoComputer) {
    const std::string good = ReadFile(Data("voting_iris_soft.xml"));
    struct Case {
        const char* what;
        std::string document;
    };
    // Both documents differ from the accepted voting document in one attribute, so the refusal can
    // be put down to that attribute. The first spells the value "False" in mixed case, which must
    // count like "false".
    const std::vector<Case> cases = {
        {"not scorable (the core is not asked instead)",
         Replace(good, "<MiningModel functionName", "<MiningModel isScorable=\"False\" functionName")},
        {"a segment model the core cannot build", Replace(good, "<RegressionModel functionName=\"classification\"",
                                                          "<RegressionModel functionName=\"clustering\"")},
    };
    for (const Case& c : cases) {
        // New settings for each case, so that nothing a refused document may have written reaches
        // the next one.
        AkXML_820::AkSettings settings;
        EXPECT_EQ(Computer(c.document, settings), nullptr) << c.what;
    }
}

TEST(EnsembleEndToEnd, EachSegmentReachesItsOwnParser) {
    // The framework's steps by hand: the front end's settings, the header pass's variable list,
    // then this parser, which names each segment's model in the settings before its restore.
    AkXML_820::AkXPlatformInit platform;
    AkXML_820::AkSettings settings;
    AkScoring_820::AkScorerFactory().PrepareSettings(settings);
    const std::string document = ReadFile(Data("voting_iris_soft.xml"));
    AkScoring_820::ScoringModelAttr record;
    std::istringstream header(document);
    // The order is fixed: this pass fills the record, and the variable list is then built from the
    // record before the restore needs it.
    ASSERT_TRUE(AkScoring_820::ScoringScorerFactory::GetModelAttr(nullptr, header, ModelElements(), record, "UTF-8").IsOK());
    AkXML_820::AkVarList list;
    (void)AkScoring_820::ScoringScorerFactory::ParseVarList(nullptr, list, &record);
    AkScoring_820::ScoringMiningParser parser;
    // A second stream over the same text, since the header pass has already read from the first.
    std::istringstream in(document);
    // RestoreScorer hands back a raw pointer, and the test takes ownership of it here.
    std::unique_ptr<AkCommon_820::IAkScore> restored(parser.RestoreScorer(settings, list, in));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(parser.GetStatus().IsOK());
    auto* ensemble = dynamic_cast<AkScoring_820::ScoringMiningScorer*>(restored.get());
    ASSERT_NE(ensemble, nullptr);
    std::vector<std::string> types;
    for (AkCommon_820::IAkScore* segment : ensemble->GetScorer()) types.push_back(segment->GetType());
    // The types follow the order of the segments in the document: tree, logistic regression,
    // network. The ensemble itself reports the same type as its first segment.
    EXPECT_EQ(types, (std::vector<std::string>{"TREE_PMML", "REG_CLS", "NNETWORK_MLP"}));
    EXPECT_EQ(ensemble->GetType(), "TREE_PMML");
    // The network went to the neural network parser's scorer, the others to the generic one.
    const auto& segments = ensemble->GetScorer();
    const auto& network = *segments[2];
    const auto& generic = *segments[0];
    // typeid of a dereferenced object gives its dynamic type, where that of the pointer would give
    // the interface. The text of name() differs between compilers and may be mangled, hence the
    // search for a part of it.
    EXPECT_NE(std::string(typeid(network).name()).find("ScoringNNetScorer"), std::string::npos);
    EXPECT_NE(std::string(typeid(generic).name()).find("ScoringVelmoraScorer"), std::string::npos);
    std::string version, modelType;
    EXPECT_TRUE(settings.GetSettingValByName<std::string>("scoring_version", version));
    EXPECT_TRUE(settings.GetSettingValByName<std::string>("scoring_modelType", modelType));
    EXPECT_EQ(version, "4.1");
    // Each segment's model name overwrites the one before, so after the restore the setting still
    // names the last segment, the network, and not MiningModel.
    EXPECT_EQ(modelType, "NeuralNetwork");
    // The segment documents were emptied once restored.
    for (const std::stringstream* segment : ensemble->GetBaseModels()) EXPECT_TRUE(segment->str().empty());
}

// A segment no parser here reads on its own (the second tree lists no target) declines the whole
// document: no scorer, an OK status and no message, and the settings and variable list as the
// framework gave them, for the generic parser to hand the document to the scoring core. The first
// segment, read before, changed the settings' model type.
TEST(EnsembleEndToEnd, ASegmentThisRoadCannotReadDeclinesTheDocument) {
    AkXML_820::AkXPlatformInit platform;
    AkXML_820::AkSettings settings;
    AkScoring_820::AkScorerFactory().PrepareSettings(settings);
    // The edit gives the first tree a target, so that it can be read and the second, still without
    // one, is where the restore stops. A first segment that failed would leave no changed settings
    // to put back.
    const std::string document = Replace(
        ReadFile(Source("scoring/parsers/genericscorer/tests/data/repro/mining_segment_notarget.xml")),
        "<TreeModel functionName=\"regression\"><MiningSchema><MiningField name=\"x\"/></MiningSchema>",
        "<TreeModel functionName=\"regression\"><MiningSchema><MiningField name=\"x\"/>"
        "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>");
    // Replace says nothing when its search text is missing, so this confirms that the target
    // really was added ahead of the first tree's node.
    ASSERT_NE(document.find("<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>\n     <Node"),
              std::string::npos);
    AkScoring_820::ScoringModelAttr record;
    std::istringstream header(document);
    ASSERT_TRUE(AkScoring_820::ScoringScorerFactory::GetModelAttr(nullptr, header, ModelElements(), record, "UTF-8").IsOK());
    AkXML_820::AkVarList list;
    (void)AkScoring_820::ScoringScorerFactory::ParseVarList(nullptr, list, &record);
    // These stand for the values present before the restore. Reading the first segment replaces
    // the model type, and the check at the end expects "MiningModel" again.
    settings.AddSetting("scoring_version", std::string("4.1"), true);
    settings.AddSetting("scoring_modelType", std::string("MiningModel"), true);
    const int fields = list.Size();
    RecordingFormater formatter;
    ScoreContext::Context context;
    // The parser keeps no message for the test to ask for, so the formatter collects the ids.
    // Formatter and context are declared before the parser and outlive it.
    context.errorFormater = &formatter;
    AkScoring_820::ScoringMiningParser parser;
    parser.SetContext(&context);
    std::istringstream in(document);
    std::unique_ptr<AkCommon_820::IAkScore> restored(parser.RestoreScorer(settings, list, in));
    // A null scorer with an OK status means declined, as distinct from a null scorer with an
    // error, which refuses the document. The absence of messages is part of that difference.
    EXPECT_EQ(restored, nullptr);
    EXPECT_TRUE(parser.GetStatus().IsOK()) << parser.GetStatus().GetErrorCode();
    EXPECT_TRUE(formatter.fIds.empty());
    std::string modelType;
    EXPECT_TRUE(settings.GetSettingValByName<std::string>("scoring_modelType", modelType));
    EXPECT_EQ(modelType, "MiningModel");
    EXPECT_EQ(list.Size(), fields);
}

TEST(EnsembleEndToEnd, ANestedEnsembleIsScoredThroughTheFrameworkAgain) {
    // The outer ensemble selects its first segment, itself an ensemble averaging two one-node
    // trees (A 3 : B 1 and A 1 : B 1): A at (0.75 + 0.5) / 2, B at (0.25 + 0.5) / 2.
    auto tree = [](int a, int b) {
        // The node's score is the class with the larger count, and a tie goes to A: tree(1, 1)
        // scores A with recordCount 2 and gives both classes 0.5.
        return "<TreeModel functionName=\"classification\"><MiningSchema><MiningField name=\"x\"/>"
               "<MiningField name=\"t\" usageType=\"predicted\"/></MiningSchema><Node score=\"" +
               std::string(a >= b ? "A" : "B") + "\" recordCount=\"" + std::to_string(a + b) + "\"><True/>"
               "<ScoreDistribution value=\"A\" recordCount=\"" + std::to_string(a) + "\"/>"
               "<ScoreDistribution value=\"B\" recordCount=\"" + std::to_string(b) + "\"/></Node></TreeModel>";
    };
    const std::string schema = "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"t\" usageType=\"predicted\"/>"
                               "</MiningSchema>";
    // The first outer segment applies where x is below 5 and holds the inner ensemble; the second
    // is always true and holds tree(0, 2), which gives B the probability 2 / 2 = 1.
    const std::string document =
        "<PMML version=\"4.1\"><DataDictionary><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
        "<DataField name=\"t\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/><Value value=\"B\"/>"
        "</DataField></DataDictionary><MiningModel functionName=\"classification\">" + schema +
        "<Segmentation multipleModelMethod=\"selectFirst\"><Segment><SimplePredicate field=\"x\" operator=\"lessThan\" "
        "value=\"5\"/><MiningModel functionName=\"classification\">" + schema +
        "<Segmentation multipleModelMethod=\"average\"><Segment><True/>" + tree(3, 1) + "</Segment><Segment><True/>" +
        tree(1, 1) + "</Segment></Segmentation></MiningModel></Segment><Segment><True/>" + tree(0, 2) +
        "</Segment></Segmentation></MiningModel></PMML>";
    AkXML_820::AkSettings settings;
    Scored nested;
    Build(document, settings, nested);
    Block block;
    block.fields = {{"x", true}};
    // One row for each branch: 1 is below 5 and selects the inner ensemble, 7 is not and falls
    // through to the second segment.
    block.rows = {Row{{"1"}, {}}, Row{{"7"}, {}}};
    ValueRecord first = InputRecord(block, block.rows[0]);
    ASSERT_TRUE(nested.computer->Score(first, nested.out, false).IsOK());
    EXPECT_EQ(nested.out.Get("prediction").GetString(), "A");
    EXPECT_NEAR(Member(nested.out, "probcategory", "A"), 0.625, 1e-15);
    EXPECT_NEAR(Member(nested.out, "probcategory", "B"), 0.375, 1e-15);
    // Where the nested segment's predicate is false, the second segment answers.
    ValueRecord second = InputRecord(block, block.rows[1]);
    // The output record is the one from the first row, so B has to change from 0.375 to 1 and the
    // prediction from A to B; a value left over would fail.
    ASSERT_TRUE(nested.computer->Score(second, nested.out, false).IsOK());
    EXPECT_EQ(nested.out.Get("prediction").GetString(), "B");
    EXPECT_NEAR(Member(nested.out, "probcategory", "B"), 1.0, 1e-15);
}

}  // namespace end_to_end_test
