// Output fields "clusterAffinity" and "entityAffinity" with a "value" read through the model
// factory: the record's affinity to the cluster the value names (by its id, else by its 1-based
// position), whichever cluster wins; without a value, the winner's. Expected distances by hand.
#include "FactoryRead.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/ScoreResultField.h"
#include "pmmlcore/ScoreStatusCodes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace cluster_affinity_test {

using namespace AkVelmoraScore_820;
using namespace clustertest;

// Centres 0 and 10 (ids 1 and 2, or as given) under squared Euclidean distance. x = 6:
// (6 - 0)² = 36 to the first cluster, (6 - 10)² = 16 to the second (the winner).
std::string ReproDocument(const std::string& firstId = "1", const std::string& secondId = "2") {
    std::ifstream in(AK_TESTDATA_DIR "/pmml/clustering_affinity_by_value.xml", std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    const std::string first = "<Cluster id=\"1\"";
    const std::string second = "<Cluster id=\"2\"";
    const size_t firstAt = text.find(first);
    const size_t secondAt = text.find(second);
    EXPECT_TRUE(firstAt != std::string::npos && secondAt != std::string::npos && firstAt < secondAt);
    if (firstAt == std::string::npos || secondAt == std::string::npos || firstAt > secondAt) return text;
    // The later one first, so that the earlier position still holds.
    text.replace(secondAt, second.size(), "<Cluster id=\"" + secondId + "\"");
    text.replace(firstAt, first.size(), "<Cluster id=\"" + firstId + "\"");
    return text;
}

// Three named clusters over (x, y) under squared Euclidean distance: c1 (0, 0), c2 (4, 4),
// c3 (1, -2). Fields: c3 by id, the second by position, c1 as an entity, and the winner's.
const char* const kNamedClusters = R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
<DataDictionary numberOfFields="2"><DataField name="x" optype="continuous" dataType="double"/>
<DataField name="y" optype="continuous" dataType="double"/></DataDictionary>
<ClusteringModel functionName="clustering" modelClass="centerBased" numberOfClusters="3">
 <MiningSchema><MiningField name="x"/><MiningField name="y"/></MiningSchema>
 <Output>
  <OutputField name="to_c3" feature="clusterAffinity" value="c3"/>
  <OutputField name="to_second" feature="clusterAffinity" value="2"/>
  <OutputField name="entity_c1" feature="entityAffinity" value="c1"/>
  <OutputField name="winner" feature="clusterAffinity"/>
 </Output>
 <ComparisonMeasure kind="distance"><squaredEuclidean/></ComparisonMeasure>
 <ClusteringField field="x"/><ClusteringField field="y"/>
 <Cluster id="c1"><Array n="2" type="real">0 0</Array></Cluster>
 <Cluster id="c2"><Array n="2" type="real">4 4</Array></Cluster>
 <Cluster id="c3"><Array n="2" type="real">1 -2</Array></Cluster>
</ClusteringModel></PMML>)";

double Field(const ScoreResult* result, const char* name) {
    const auto* fields = dynamic_cast<const ScoreResultField*>(result);
    const ScoreValue* value = fields != nullptr ? fields->GetResultValue(name) : nullptr;
    EXPECT_NE(value, nullptr) << name;
    return value != nullptr ? value->GetDouble() : -1.0;
}

TEST(ClusterAffinity, EachFieldAnswersItsOwnCluster) {
    std::unique_ptr<ScoreModel> model = ReadText(ReproDocument());
    ASSERT_NE(model, nullptr);
    const struct {
        double x;
        double toFirst;
        double toSecond;
    } rows[] = {{6, 36, 16}, {1, 1, 81}, {-2, 4, 144}};
    ScoreResult* result = nullptr;
    for (const auto& row : rows) {
        CaseRecord record;
        record.Add("x", new NumericValue(row.x));
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK()) << row.x;
        EXPECT_EQ(Field(result, "affinity_1"), row.toFirst) << row.x;
        EXPECT_EQ(Field(result, "affinity_2"), row.toSecond) << row.x;
    }
    delete result;
}

// Ids win over positions: with the ids written 2 then 1, value "1" names the centre at 10.
TEST(ClusterAffinity, AnIdIsMatchedBeforeAPosition) {
    std::unique_ptr<ScoreModel> model = ReadText(ReproDocument("2", "1"));
    ASSERT_NE(model, nullptr);
    CaseRecord record;
    record.Add("x", new NumericValue(6.0));
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    EXPECT_EQ(Field(result, "affinity_1"), 16.0);
    EXPECT_EQ(Field(result, "affinity_2"), 36.0);
    delete result;
}

// (1, 1): c1 1 + 1 = 2 (the winner), c2 9 + 9 = 18, c3 0 + 9 = 9.
// (4, 3): c1 16 + 9 = 25, c2 0 + 1 = 1 (the winner), c3 9 + 25 = 34.
TEST(ClusterAffinity, NamedClustersByIdPositionAndEntity) {
    std::unique_ptr<ScoreModel> model = ReadText(kNamedClusters);
    ASSERT_NE(model, nullptr);
    const struct {
        double x, y;
        double toC3, toSecond, toC1, winner;
    } rows[] = {{1, 1, 9, 18, 2, 2}, {4, 3, 34, 1, 25, 1}};
    ScoreResult* result = nullptr;
    for (const auto& row : rows) {
        CaseRecord record;
        record.Add("x", new NumericValue(row.x));
        record.Add("y", new NumericValue(row.y));
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        EXPECT_EQ(Field(result, "to_c3"), row.toC3);
        EXPECT_EQ(Field(result, "to_second"), row.toSecond);
        EXPECT_EQ(Field(result, "entity_c1"), row.toC1);
        EXPECT_EQ(Field(result, "winner"), row.winner);
    }
    // A refused case (y missing) has no cluster and no affinity: an error (90029), every field
    // missing.
    CaseRecord refused;
    refused.Add("x", new NumericValue(1.0));
    EXPECT_EQ(model->GetScore(&refused, result, false).GetErrorCode(), ScoreStatus::kInvalidRecord);
    for (const char* name : {"to_c3", "to_second", "entity_c1", "winner"}) {
        EXPECT_EQ(Field(result, name), NumericValue::GetSysmisValue()) << name;
    }
    delete result;
}

TEST(ClusterAffinity, AValueNamingNoClusterIsRefused) {
    std::string text = ReproDocument();
    const std::string field = "feature=\"clusterAffinity\" value=\"2\"";
    text.replace(text.find(field), field.size(), "feature=\"clusterAffinity\" value=\"3\"");
    std::istringstream in(text);
    ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR));
    try {
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, {"ClusteringModel"}, "UTF-8"));
        ADD_FAILURE() << "accepted";
    } catch (const VlmException& e) {
        ASSERT_FALSE(e.GetMessages().empty());
        EXPECT_EQ(e.GetMessages().front().messageId, 260153);
        EXPECT_EQ(e.GetMessages().front().params, (std::vector<std::string>{"3", "value", "OutputField"}));
    }
}

} // namespace cluster_affinity_test
