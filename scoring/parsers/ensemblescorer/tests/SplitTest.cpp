// The ensemble parser's one pass: the segment, reference and predicate documents cut from a
// fixture against reviewed goldens byte for byte, what the pass records, the method names and
// the failures of the pass.
#include "ensemblescorer/ScoringMiningParser.h"
#include "ensemblescorer/ScoringMiningScorer.h"

#include "RecordingFormater.h"

#include "scorehub/ScoringStatus.h"

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace split_test {

using AkCommon_820::AkStatus;
using AkScoring_820::ScoringMiningParser;
using AkScoring_820::ScoringMiningScorer;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
namespace Method = AkScoring_820::AkScoringConst;
namespace Status = AkScoring_820::ScoringStatus;

// The model elements the pass is told to accept. The FooModel of the fixture is not among them,
// and its segment is dropped; a name added here changes which segments are kept.
const std::vector<std::string> kModelNames = {"TreeModel", "RegressionModel", "MiningModel", "NeuralNetwork"};

// Opened in binary mode so that line endings reach the byte-for-byte comparison unchanged. A
// missing file gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string SplitData(const std::string& name) { return std::string(AK_SOURCE_TESTS_DIR) + "/data/split/" + name; }

// Runs the pass in its constructor and keeps what it produced. The parser is local to the
// constructor, so the tests read results from the scorer, the status and the formatter after the
// parser is gone.
struct Pass {
    AkSettings settings;
    AkVarList list;
    // Bound to the settings and list above. Members are initialised in the order of their
    // declaration, so those two must stay ahead of the scorer.
    ScoringMiningScorer scorer{settings, list};
    RecordingFormater formatter;
    ScoreContext::Context context;
    AkStatus status;

    explicit Pass(const std::string& document) {
        // Set before the parser runs, so that messages raised during the pass are recorded.
        context.errorFormater = &formatter;
        ScoringMiningParser parser;
        parser.SetContext(&context);
        std::istringstream in(document);
        status = parser.GetModelAttr(in, scorer, kModelNames, "UTF-8");
    }
};

// A small ensemble document; `mining` is the MiningModel's attributes, `segmentation` the
// Segmentation's, `extra` what follows the Segmentation's start tag.
std::string Ensemble(const std::string& mining, const std::string& segmentation, const std::string& extra = "") {
    // The arguments are pasted straight behind the preceding attribute or element name, so a
    // non-empty attribute text must begin with a space: " isScorable=\"false\"" works, without the
    // space the document would not be well formed.
    return "<PMML version=\"4.2\"><DataDictionary><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
           "</DataDictionary><MiningModel functionName=\"regression\"" + mining +
           "><MiningSchema><MiningField name=\"x\"/></MiningSchema><Segmentation" + segmentation + ">" + extra +
           "<Segment><True/><TreeModel functionName=\"regression\"><Node score=\"1\"><True/></Node></TreeModel>"
           "</Segment></Segmentation></MiningModel></PMML>";
}

TEST(EnsembleSplit, SegmentReferenceAndPredicateDocumentsEqualTheirGoldens) {
    Pass pass(ReadFile(SplitData("three_segments.xml")));
    ASSERT_TRUE(pass.status.IsOK()) << pass.status.GetErrorCode();
    ScoringMiningScorer& s = pass.scorer;
    // The segment with a FooModel is dropped whole, predicate included.
    ASSERT_EQ(s.GetBaseModels().size(), 3u);
    ASSERT_EQ(s.GetPredicateStreams().size(), 3u);
    // Golden files are numbered from 1 and the lists from 0, so entry 0 is compared with
    // segment1.xml and predicate1.xml.
    for (size_t i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(s.GetBaseModels()[i]->str(), ReadFile(SplitData("segment" + n + ".xml"))) << "segment " << n;
        EXPECT_EQ(s.GetPredicateStreams()[i]->str(), ReadFile(SplitData("predicate" + n + ".xml"))) << "predicate " << n;
    }
    ASSERT_NE(s.GetRefModel(), nullptr);
    EXPECT_EQ(s.GetRefModel()->str(), ReadFile(SplitData("reference.xml")));

    // Names, ids and weights are parallel lists over the kept segments. The second segment has no
    // id but still takes an empty entry, so that index 2 means "inner" with weight 0.5 in each of
    // them.
    EXPECT_EQ(s.GetBaseModelNames(), (std::vector<std::string>{"TreeModel", "RegressionModel", "MiningModel"}));
    EXPECT_EQ(s.GetBaseModelIDs(), (std::vector<std::string>{"t1", "", "inner"}));
    EXPECT_EQ(s.GetBaseModelWeights(), (std::vector<double>{1.0, 1.0, 0.5}));
    EXPECT_EQ(s.GetVersion(), "4.1");
    EXPECT_EQ(s.GetMultiModelMethod(), Method::kWeightedMajorityVote);
    EXPECT_EQ(s.GetMiningModelID(), "ens1");
    EXPECT_EQ(s.GetRefModelName(), "TreeModel");
    EXPECT_EQ(s.GetRefModelID(), "refTree");
    // With a reference model present, the active id is that model's "refTree" and not the
    // ensemble's own "ens1".
    EXPECT_EQ(s.GetActiveModelID(), "refTree");
    EXPECT_TRUE(s.IsRandomForest());
    EXPECT_TRUE(s.HasTransDict());
    EXPECT_TRUE(pass.formatter.fIds.empty());
}

TEST(EnsembleSplit, MethodNamesWeightsAndForestNames) {
    struct Case {
        std::string mining;
        std::string segmentation;
        std::string extra;
        Method::MultipleModelMethod method;
        bool forest;
    };
    // An extension can replace the method named by the attribute, here median by weightedMedian.
    // It counts only with this extender: the same extension from "other" leaves the method at
    // median.
    const std::string median = "<Extension extender=\"AkSuite\" name=\"multipleModelMethod\" value=\"weightedMedian\"/>";
    // An unknown method such as modelChain and a missing one both give kMethodNone with an OK
    // status. For the forest flag "Random_Forest" matches despite its capitals and underscore, in
    // either the model or the algorithm name, but "random" and "forest" split over the two
    // attributes do not add up to a match.
    const std::vector<Case> cases = {
        {"", " multipleModelMethod=\"majorityVote\"", "", Method::kMajorityVote, false},
        {"", " multipleModelMethod=\"weightedMajorityVote\"", "", Method::kWeightedMajorityVote, false},
        {"", " multipleModelMethod=\"average\"", "", Method::kAverage, false},
        {"", " multipleModelMethod=\"weightedAverage\"", "", Method::kWeightedAverage, false},
        {"", " multipleModelMethod=\"median\"", "", Method::kMedian, false},
        {"", " multipleModelMethod=\"max\"", "", Method::kMax, false},
        {"", " multipleModelMethod=\"sum\"", "", Method::kSum, false},
        {"", " multipleModelMethod=\"selectFirst\"", "", Method::kSelectFirst, false},
        {"", " multipleModelMethod=\"selectAll\"", "", Method::kSelectAll, false},
        {"", " multipleModelMethod=\"modelChain\"", "", Method::kMethodNone, false},
        {"", "", "", Method::kMethodNone, false},
        {"", " multipleModelMethod=\"median\"", median, Method::kWeightedMedian, false},
        {"", " multipleModelMethod=\"median\"",
         "<Extension extender=\"other\" name=\"multipleModelMethod\" value=\"weightedMedian\"/>", Method::kMedian, false},
        {" modelName=\"randomForest\"", "", "", Method::kMethodNone, true},
        {" modelName=\"m\" algorithmName=\"Random_Forest\"", "", "", Method::kMethodNone, true},
        {" modelName=\"random\" algorithmName=\"forest\"", "", "", Method::kMethodNone, false},
    };
    for (const Case& c : cases) {
        Pass pass(Ensemble(c.mining, c.segmentation, c.extra));
        ASSERT_TRUE(pass.status.IsOK()) << c.segmentation;
        EXPECT_EQ(pass.scorer.GetMultiModelMethod(), c.method) << c.segmentation << c.extra;
        EXPECT_EQ(pass.scorer.IsRandomForest(), c.forest) << c.mining;
    }
    // A missing or empty weight means 1, while an explicit 0 stays 0, so the default depends on
    // whether a value was written and not on its being zero.
    const std::vector<std::pair<std::string, double>> weights = {{"", 1.0}, {" weight=\"\"", 1.0}, {" weight=\"2.5\"", 2.5},
                                                                 {" weight=\"0\"", 0.0}};
    for (const auto& w : weights) {
        std::string doc = Ensemble("", "");
        // 9 is the length of "<Segment>". The closing bracket in the search text keeps it from
        // matching the start of "<Segmentation".
        doc.replace(doc.find("<Segment>"), 9, "<Segment" + w.first + ">");
        Pass pass(doc);
        ASSERT_EQ(pass.scorer.GetBaseModelWeights().size(), 1u) << w.first;
        EXPECT_EQ(pass.scorer.GetBaseModelWeights()[0], w.second) << w.first;
    }
}

TEST(EnsembleSplit, FailuresOfThePass) {
    struct Case {
        const char* what;
        std::string document;
        bool error;  // error 260003 with its message, else warning 260003 without
    };
    const std::string good = Ensemble("", "");
    // A model marked as not scorable is an error with a message, whatever the case of the value.
    // Text the pass cannot read to its end, or with another root, is only a warning; half of the
    // good document breaks off before its closing tags.
    const std::vector<Case> cases = {
        {"isScorable false", Ensemble(" isScorable=\"false\"", ""), true},
        {"isScorable FALSE", Ensemble(" isScorable=\"FALSE\"", ""), true},
        {"cut short", good.substr(0, good.size() / 2), false},
        {"not XML", "not a document", false},
        {"another root", "<Other/>", false},
    };
    for (const Case& c : cases) {
        Pass pass(c.document);
        // The code is the same for both kinds, so a caller has to look at the severity to tell a
        // refusal from a document that could not be read.
        EXPECT_EQ(pass.status.GetErrorCode(), Status::kHeaderPassIncomplete) << c.what;
        EXPECT_EQ(pass.status.IsError(), c.error) << c.what;
        EXPECT_EQ(pass.formatter.fIds, c.error ? std::vector<int>{260003} : std::vector<int>{}) << c.what;
    }
    // An external entity is never opened: the pass ends at the root without reading it.
    const std::string entity = "<!DOCTYPE PMML [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><PMML version=\"4.1\">"
                               "<DataDictionary>&e;</DataDictionary><MiningModel><MiningSchema/><Segmentation><Segment><True/>"
                               "<TreeModel/></Segment></Segmentation></MiningModel></PMML>";
    Pass external(entity);
    EXPECT_FALSE(external.status.IsError());
    // The text "root:" could be in a segment document only if the content of the named file had
    // been copied into it.
    for (const std::stringstream* doc : external.scorer.GetBaseModels()) EXPECT_EQ(doc->str().find("root:"), std::string::npos);
    // The counterpart of the first two cases: the attribute's value decides, not its presence.
    Pass scorable(Ensemble(" isScorable=\"true\"", ""));
    EXPECT_TRUE(scorable.status.IsOK());
    // The document form restores nothing.
    AkSettings settings;
    AkVarList list;
    ScoringMiningParser parser;
    // This overload takes two pointers in place of the stream and gives no scorer, so an ensemble
    // has to be restored from the stream.
    EXPECT_EQ(parser.RestoreScorer(settings, list, nullptr, nullptr), nullptr);
}

}  // namespace split_test
