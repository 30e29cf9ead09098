// The clustering and anomaly outputs of the scorer: declared by the model kind and the settings,
// filled from the clustering plug-in's results (compared with the plug-in's own result for the
// same record).
#include "pmmlscorer/ScoringVelmoraParser.h"

#include "scorehub/vocab/AkScoringTags.h"
#include "scorehub/xml/ScoringBaseParser.h"

#include "clustereval/AnomalyDetectionModel.h"
#include "clustereval/AnomalyDetectionResult.h"
#include "clustereval/ClusteringResult.h"
#include "clustereval/TwoStepClusterModel.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/StringValue.h"

#include "scorehub/scorer/IAkScore.h"

#include "statbase/core/ValueRecord.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace clustering_outputs_test {

using namespace AkScoring_820;
using AkCommon_820::IAkScore;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkXML_820::AkSettings;
using namespace AkVelmoraScore_820;


// Reads the whole document into a string because the tests parse the same text twice, once for the
// scorer and once for the plug-in. A document that cannot be opened gives an empty string and no
// error here, so the failure only shows at a later check.
std::string Document(const std::string& name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/../../../plugins/clustereval/tests/data/documents/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The plug-in to use is named by a settings object nested under the model DLL key; the caller's
// pairs go in after it, in the order given, as text.
AkSettings Settings(const std::vector<std::pair<std::string, std::string>>& pairs) {
    AkSettings settings;
    AkSettings names;
    names.AddNewSetting("ClusteringModel", std::string("ClusteringModel"), std::string());
    settings.AddNewSetting(AkScoringTags::SCORING_ATT_MODELDLL, names, std::string());
    for (const auto& kv : pairs) settings.AddSetting(kv.first, kv.second, true);
    return settings;
}

// The mixed record of the two-step and anomaly documents.
ValueRecord Mixed() {
    ValueRecord in;
    in.Add("x1", Value(0.5));
    in.Add("x2", Value(-1.0));
    in.Add("x3", Value(3.0));
    in.Add("missProp", Value(0.1));
    in.Add("c1", Value("a"));
    in.Add("c2", Value("q"));
    return in;
}

// The plug-in's own result for the record (derived fields computed by the model).
struct Core {
    // Holding the model in a unique_ptr also makes Core non-copyable, so two objects can never
    // delete the same result.
    std::unique_ptr<ScoreModel> model;
    ScoreResult* result = nullptr;
    // The destructor body runs before the members are destroyed, so the result is deleted while
    // its model still exists.
    ~Core() { delete result; }
    // The returned pointer belongs to this Core and must not be deleted or used after it. Null
    // means that no model could be made or that scoring failed, which is why each caller asserts
    // on it. With anomalyReasons at -1 the model keeps its own number of reasons, while 0 is
    // passed on as a real count.
    const ScoreResult* Score(const std::string& document, const ValueRecord& in, int anomalyReasons = -1) {
        std::istringstream stream(document);
        model.reset(ModelFactory::MakeModelFromXML(stream, {"ClusteringModel"}, "UTF-8"));
        if (model == nullptr) return nullptr;
        model->SetMissingValuePolicy(0);
        // The casts let one helper serve every document kind: for a model of another type the cast
        // gives null and the options are skipped. Two-step models need both switched on, or the
        // plug-in's result would lack the distance and probabilities that the scorer's output is
        // compared with.
        if (auto* twoStep = dynamic_cast<TwoStepClusterModel*>(model.get())) {
            twoStep->SetOutputProbs(true);
            twoStep->SetOutputDist(true);
        }
        if (anomalyReasons >= 0) {
            if (auto* anomaly = dynamic_cast<AnomalyDetectionModel*>(model.get()))
                anomaly->SetNumberOfReason(anomalyReasons);
        }
        CaseRecord record(in.Size());
        for (int i = 0; i < in.Size(); ++i) {
            const Value v = in.Get(i);
            // Whatever is not a string is read with GetReal, so the records passed in hold only
            // reals and strings.
            if (v.GetType() == Value::STRING_TYPE) record.Add(in.GetName(i), new StringValue(v.GetString()));
            else record.Add(in.GetName(i), new NumericValue(v.GetReal()));
        }
        // The result pointer goes in as null and is set by the call. It is a member, so the
        // destructor also deletes what a failed call may have left in it.
        if (!model->GetScore(&record, result, false).IsOK()) return nullptr;
        return result;
    }
};

// The parser, the variable list and the stream end with this function, so the scorer has to work
// without them. The list goes in empty, and a null scorer is passed on for the caller to check.
std::unique_ptr<IAkScore> Restore(const std::string& document, AkSettings& settings) {
    ScoringVelmoraParser parser;
    AkXML_820::AkVarList list;
    std::istringstream in(document);
    return std::unique_ptr<IAkScore>(parser.RestoreScorer(settings, list, in));
}

TEST(ClusteringOutputs, TwoStepWithEverythingAsked) {
    const std::string doc = Document("twostep_0.xml");
    // "isOutputAll" asks for both, whatever the two single switches say.
    AkSettings settings = Settings({{"isOutputAll", "true"}, {"isProbability", "false"}, {"isDistance", "false"}});
    auto scorer = Restore(doc, settings);
    ASSERT_NE(scorer, nullptr);
    ValueRecord out;
    // Scorable declares the output fields in the record and Score fills that same record. The
    // names are checked between the two calls, so they show what the model kind and the settings
    // declare.
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    EXPECT_EQ(out.IndexOf("prediction"), -1);
    ASSERT_GE(out.IndexOf("clustering-clusterid"), 0);
    ASSERT_GE(out.IndexOf("clustering-kmeans-distance"), 0);
    ASSERT_GE(out.IndexOf("probcategory"), 0);

    const ValueRecord in = Mixed();
    ASSERT_TRUE(scorer->Score(in, out).IsOK());
    Core core;
    // A dynamic_cast of null is null again, so the one assertion below catches both a failed
    // scoring and a result of the wrong type.
    const auto* expected = dynamic_cast<const ClusteringResult*>(core.Score(doc, in));
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(out.Get("clustering-clusterid").GetString(), expected->GetPrediction()->GetString());
    EXPECT_DOUBLE_EQ(out.Get("clustering-kmeans-distance").GetReal(), expected->GetDistance());
    Value members = out.Get("probcategory");
    // An empty list would let the loop below pass without comparing anything.
    ASSERT_FALSE(expected->GetAllValuePercent().empty());
    for (const auto& pair : expected->GetAllValuePercent())
        EXPECT_DOUBLE_EQ(members[pair.first->GetString()].GetReal(), pair.second) << pair.first->GetString();
}

TEST(ClusteringOutputs, KohonenPositionAndKMeansPrefix) {
    ValueRecord iris;
    iris.Add("Sepal.Length", Value(6.3));
    iris.Add("Sepal.Width", Value(2.9));
    iris.Add("Petal.Length", Value(5.6));
    iris.Add("Petal.Width", Value(1.8));

    const std::string som = Document("kohonen_iris.xml");
    // No settings beyond the plug-in name: the map position has to be declared from the model kind
    // alone.
    AkSettings settings = Settings({});
    auto kohonen = Restore(som, settings);
    ASSERT_NE(kohonen, nullptr);
    ValueRecord out;
    ASSERT_TRUE(kohonen->Scorable(out).IsOK());
    ASSERT_GE(out.IndexOf("clustering-kohonen"), 0);
    ASSERT_TRUE(kohonen->Score(iris, out).IsOK());
    Core core;
    const auto* expected = dynamic_cast<const ClusteringResult*>(core.Score(som, iris));
    ASSERT_NE(expected, nullptr);
    Value map = out.Get("clustering-kohonen");
    EXPECT_EQ(map["clustering-kohonen-x"].GetInteger(), expected->GetPosition().first);
    EXPECT_EQ(map["clustering-kohonen-y"].GetInteger(), expected->GetPosition().second);
    char xy[64];
    // The third entry repeats the position as text: (2, 1) must read "X=2, Y=1".
    std::snprintf(xy, sizeof(xy), "X=%d, Y=%d", expected->GetPosition().first, expected->GetPosition().second);
    EXPECT_EQ(map["clustering-kohonen-xy"].GetString(), xy);

    std::ifstream file(std::string(AK_TESTDATA_DIR) + "/pmml/clustering_kmeans_iris.xml");
    std::stringstream text;
    text << file.rdbuf();
    // A prefix is joined to the cluster id with a hyphen, so id "2" becomes "cluster-2". An empty
    // prefix must give plain "2", without a leading hyphen.
    for (const std::string prefix : {"cluster", ""}) {
        AkSettings kmSettings = Settings({{"kmLabelPrefix", prefix}});
        // str() returns the full text on each call, so both passes and the plug-in's own scoring
        // start from the beginning of the document.
        auto kmeans = Restore(text.str(), kmSettings);
        ASSERT_NE(kmeans, nullptr);
        ValueRecord kmOut;
        ASSERT_TRUE(kmeans->Scorable(kmOut).IsOK());
        ASSERT_TRUE(kmeans->Score(iris, kmOut).IsOK());
        Core kmCore;
        const ScoreResult* kmExpected = kmCore.Score(text.str(), iris);
        ASSERT_NE(kmExpected, nullptr);
        const std::string id = kmExpected->GetPrediction()->GetString();
        EXPECT_EQ(kmOut.Get("clustering-kmeans-clusterid").GetString(), prefix.empty() ? id : prefix + "-" + id);
    }
}

TEST(ClusteringOutputs, AnomalyFlagIndexAndReasons) {
    const std::string doc = Document("anomaly.xml");
    const ValueRecord in = Mixed();
    Core core;
    // Two reasons are asked of the plug-in to match the "adNumAnomalyFields" of 2 given to the
    // scorer below.
    const auto* expected = dynamic_cast<const AnomalyDetectionResult*>(core.Score(doc, in, 2));
    ASSERT_NE(expected, nullptr);
    // The anomaly index is the plug-in's prediction. The cutoffs are built around it, so the cases
    // hold whatever index the document yields.
    const double index = expected->GetPrediction()->GetDouble();
    ASSERT_GE(expected->GetAnomalousVariableInfo().size(), 2u);


    struct Case {
        double cutoff;
        bool suppress;
        const char* flag;
        bool indexShown;
    };
    // With an index of 1.5 the cutoffs are 1.0, 1.5, 2.0 and 2.0. An index equal to the cutoff
    // still counts as anomalous, and only a record flagged "F" with suppression on loses its
    // index.
    const Case cases[] = {{index - 0.5, false, "T", true}, {index, true, "T", true},
                          {index + 0.5, false, "F", true}, {index + 0.5, true, "F", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutoff);
        // std::to_string keeps six decimals: an index of 1.23456789 would become 1.234568, a
        // cutoff just above the index itself. Case 2 needs the exact value, so the double is set
        // under the same name before the scorer is restored.
        AkSettings settings = Settings({{"adNumAnomalyFields", "2"},
                                        {"adAnomalyIndexCutoff", std::to_string(c.cutoff)},
                                        {"adSupressNonAnomalousRecords", c.suppress ? "true" : "false"}});
        // The cutoff text is read back as a number; the index itself sits exactly on it in case 2.
        settings.AddSetting("adAnomalyIndexCutoff", c.cutoff, true);
        auto scorer = Restore(doc, settings);
        ASSERT_NE(scorer, nullptr);
        ValueRecord out;
        ASSERT_TRUE(scorer->Scorable(out).IsOK());
        // The comparison covers the order too, and the list is the same in all four cases:
        // suppression empties the index field but does not remove it.
        EXPECT_EQ(out.Names(true), (std::vector<std::string>{"prediction", "anomaly-flag", "anomaly-index",
                                                              "anomaly-clusterid", "anomaly-anomvarinfo"}));
        ASSERT_TRUE(scorer->Score(in, out).IsOK());
        EXPECT_EQ(out.Get("anomaly-flag").GetString(), c.flag);
        if (c.indexShown) {
            EXPECT_DOUBLE_EQ(out.Get("anomaly-index").GetReal(), index);
        } else {
            EXPECT_TRUE(out.Get("anomaly-index").IsMissing());
        }
        // The document names its peer groups "c0" to "c3": a name that is no number is kept.
        EXPECT_EQ(out.Get("anomaly-clusterid").GetString(), expected->GetClusterID());
        Value info = out.Get("anomaly-anomvarinfo");
        ASSERT_EQ(info.GetType(), Value::ARRAY_TYPE);
        // Two is the count asked for above, and the size assertion before the cases guarantees
        // that the plug-in's list has that many.
        for (int i = 0; i < 2; ++i) {
            const auto& reason = expected->GetAnomalousVariableInfo()[static_cast<size_t>(i)];
            EXPECT_EQ(info[i]["anomaly-varname"].GetString(), reason.varName);
            EXPECT_EQ(info[i]["anomaly-varvalue"].GetString(), reason.varValue);
            EXPECT_EQ(info[i]["anomaly-normvalue"].GetString(), reason.normValue);
            EXPECT_DOUBLE_EQ(info[i]["anomaly-avrimpact"].GetReal(), reason.varImpact);
        }
    }
}

// A peer group name that reads as an integer is put out as a number one higher, so group "0"
// becomes 1.
TEST(ClusteringOutputs, AnomalyPeerGroupCountedFromOne) {
    // The same document with its peer groups named "0" to "3".
    std::string doc = Document("anomaly.xml");
    for (size_t at = doc.find("<Cluster name=\"c"); at != std::string::npos; at = doc.find("<Cluster name=\"c", at))
        doc.erase(at + 15, 1);
    const ValueRecord in = Mixed();
    // The plug-in scores the edited text as well, so both sides see the same group names. No
    // reasons are needed, only the group.
    Core core;
    const auto* expected = dynamic_cast<const AnomalyDetectionResult*>(core.Score(doc, in, 0));
    ASSERT_NE(expected, nullptr);
    int group = -1;
    // If the renaming had not worked, a name such as "c2" would not parse and the test would stop
    // here.
    ASSERT_TRUE(ScoringBaseParser::ParseInt(expected->GetClusterID(), group)) << expected->GetClusterID();
    AkSettings settings = Settings({});
    auto scorer = Restore(doc, settings);
    ASSERT_NE(scorer, nullptr);
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    ASSERT_TRUE(scorer->Score(in, out).IsOK());
    EXPECT_DOUBLE_EQ(out.Get("anomaly-clusterid").GetReal(), group + 1.0);
}

TEST(ClusteringOutputs, AnomalyScoreMethodChoosesTheFields) {
    const std::string doc = Document("anomaly.xml");
    // Each method is paired with the names expected at the front of the field list; "prediction"
    // leads in both.
    for (const auto& [method, names] :
         {std::pair<std::string, std::vector<std::string>>{"FLAG_ONLY", {"prediction", "anomaly-flag"}},
          {"SCORE_ONLY", {"prediction", "anomaly-index"}}}) {
        AkSettings settings = Settings({{"adScoreMethod", method}});
        auto scorer = Restore(doc, settings);
        ASSERT_NE(scorer, nullptr);
        ValueRecord out;
        ASSERT_TRUE(scorer->Scorable(out).IsOK());
        std::vector<std::string> got = out.Names(true);
        // Cuts off the fields after the second, which are not compared here. A list shorter than
        // two would be padded with empty names and fail the comparison, with no access out of
        // range.
        got.resize(2);
        EXPECT_EQ(got, names) << method;
        // No count given: the reasons field is an empty array.
        Value info = out.Get("anomaly-anomvarinfo");
        // Only Scorable has run, so the field must already be an empty array before any record is
        // scored.
        EXPECT_EQ(info.GetType(), Value::ARRAY_TYPE);
        EXPECT_EQ(info.Size(), 0);
    }
}


}  // namespace clustering_outputs_test
