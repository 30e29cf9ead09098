// Clustering fields that are derived fields of the document's or the model's transformations,
// and inputs holding NaN, read through the model factory. Expected values by hand.
#include "FactoryRead.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace derived_and_missing_inputs_test {

using namespace AkVelmoraScore_820;
using namespace clustertest;

struct Scored {
    long status = -1;
    std::string cluster;  // the predicted cluster's text; empty without one
};

Scored Score(ScoreModel& model, const CaseRecord& record) {
    Scored scored;
    ScoreResult* result = nullptr;
    const AkScore::AkStatus status = model.GetScore(&record, result, false);
    const std::unique_ptr<ScoreResult> owned(result);
    scored.status = status.GetErrorCode();
    if (status.IsOK() && result != nullptr && result->GetPrediction() != nullptr &&
        !result->GetPrediction()->IsSystemMissingValue()) {
        scored.cluster = result->GetPrediction()->GetString();
    }
    return scored;
}

std::unique_ptr<CaseRecord> Numbers(const std::vector<std::pair<std::string, double>>& values) {
    auto record = std::make_unique<CaseRecord>();
    for (const auto& [name, value] : values) record->Add(name, new NumericValue(value));
    return record;
}

// dx = 2x read by the one ClusteringField; centres 0 and 10 (ids "0" and "1"). x = 4: dx = 8,
// squared distances 64 and 4, cluster "1"; x = -1: dx = -2, 4 and 144, cluster "0"; x = 2.4:
// dx = 4.8, 23.04 and 27.04, cluster "0".
std::string DerivedDocument(const std::string& dictionary, const std::string& local) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
 <Header/>
 <DataDictionary numberOfFields="1"><DataField name="x" optype="continuous" dataType="double"/></DataDictionary>
)" + dictionary + R"(
 <ClusteringModel functionName="clustering" modelClass="centerBased" numberOfClusters="2">
  <MiningSchema><MiningField name="x"/></MiningSchema>
)" + local + R"(
  <ComparisonMeasure kind="distance"><squaredEuclidean/></ComparisonMeasure>
  <ClusteringField field="dx"/>
  <Cluster id="0"><Array n="1" type="real">0</Array></Cluster>
  <Cluster id="1"><Array n="1" type="real">10</Array></Cluster>
 </ClusteringModel>
</PMML>)";
}

constexpr char kDerived[] = R"(<DerivedField name="dx" optype="continuous" dataType="double">
   <Apply function="*"><FieldRef field="x"/><Constant dataType="double">2</Constant></Apply></DerivedField>)";

TEST(ClusteringDerivedFields, AClusteringFieldMayNameADerivedField) {
    const std::string derived(kDerived);
    const struct {
        const char* where;
        std::string document;
    } forms[] = {
        {"TransformationDictionary",
         DerivedDocument("<TransformationDictionary>" + derived + "</TransformationDictionary>", "")},
        {"LocalTransformations", DerivedDocument("", "<LocalTransformations>" + derived + "</LocalTransformations>")},
        {"LocalTransformations beside an empty TransformationDictionary",
         DerivedDocument("<TransformationDictionary/>", "<LocalTransformations>" + derived + "</LocalTransformations>")},
    };
    const struct {
        double x;
        const char* cluster;
    } records[] = {{4.0, "1"}, {-1.0, "0"}, {2.4, "0"}, {5.2, "1"}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.where);
        std::unique_ptr<ScoreModel> model = ReadText(form.document);
        ASSERT_NE(model, nullptr);
        for (const auto& r : records) {
            const Scored scored = Score(*model, *Numbers({{"x", r.x}}));
            EXPECT_EQ(scored.status, 0) << r.x;
            EXPECT_EQ(scored.cluster, r.cluster) << r.x;
        }
    }
}



// x is replaced by 3 where it is missing; c is a numeric categorical field; both are normalised
// by the transformations (s_x = x/10, one indicator per category of c, 0.7071 when set, 0 for a
// missing c).
// Centres (s_x, c = 1, c = 2): "0" (0, 0.7071, 0), "1" (0.3, 0.5, 0), "2" (1, 0, 0.7071).
constexpr char kMissingDocument[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
 <Header/>
 <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType="double"/>
  <DataField name="c" optype="categorical" dataType="double"><Value value="1"/><Value value="2"/></DataField>
 </DataDictionary>
 <TransformationDictionary>
  <DerivedField name="s_x" optype="continuous" dataType="double">
   <NormContinuous field="x" outliers="asIs"><LinearNorm orig="0" norm="0"/><LinearNorm orig="10" norm="1"/></NormContinuous>
  </DerivedField>
  <DerivedField name="is_1" optype="continuous" dataType="double"><NormDiscrete field="c" value="1"/></DerivedField>
  <DerivedField name="is_2" optype="continuous" dataType="double"><NormDiscrete field="c" value="2"/></DerivedField>
 </TransformationDictionary>
 <ClusteringModel functionName="clustering" modelClass="centerBased" algorithmName="KMeans" numberOfClusters="3">
  <MiningSchema>
   <MiningField name="x" missingValueReplacement="3"/>
   <MiningField name="c"/>
  </MiningSchema>
  <ComparisonMeasure kind="distance"><squaredEuclidean/></ComparisonMeasure>
  <ClusteringField field="s_x" isCenterField="true"/>
  <ClusteringField field="is_1"/>
  <ClusteringField field="is_2"/>
  <Cluster id="0"><Array n="3" type="real">0 0.7071067811865476 0</Array></Cluster>
  <Cluster id="1"><Array n="3" type="real">0.3 0.5 0</Array></Cluster>
  <Cluster id="2"><Array n="3" type="real">1 0 0.7071067811865476</Array></Cluster>
 </ClusteringModel>
</PMML>)";

// A NaN is a missing value: on x it is replaced by 3, on c it sets no indicator, and the record
// is answered as the same record with the input missing. Squared distances to "0", "1", "2"
// by hand (E = 0.7071, E^2 = 0.5): x NaN, c = 1 is (0.3, E, 0): 0.09, (E - 0.5)^2 = 0.043,
// 1.49, so "1" (a coordinate left out would give "0"); x NaN, c = 2 is (0.3, 0, E): 1.09, 0.75,
// 0.49, "2"; c NaN is (s_x, 0, 0): at x = 0 0.5, 0.34, 1.5, "1"; at x = 10 1.5, 0.74, 0.5, "2";
// both NaN is (0.3, 0, 0): 0.59, 0.25, 0.99, "1".
TEST(ClusteringMissingInputs, ANaNIsAnsweredAsTheMissingInput) {
    std::unique_ptr<ScoreModel> model = ReadText(kMissingDocument);
    ASSERT_NE(model, nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double missing = NumericValue::GetSysmisValue();
    const struct {
        const char* what;
        double x;
        double c;
        const char* cluster;
    } cases[] = {
        {"x NaN, replaced by 3", nan, 1, "1"},
        {"x NaN, replaced by 3, the other category", nan, 2, "2"},
        {"c NaN near the first centre", 0, nan, "1"},
        {"c NaN near the last centre", 10, nan, "2"},
        {"both NaN", nan, nan, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Scored given = Score(*model, *Numbers({{"x", c.x}, {"c", c.c}}));
        const Scored asMissing = Score(*model, *Numbers({{"x", std::isnan(c.x) ? missing : c.x},
                                                         {"c", std::isnan(c.c) ? missing : c.c}}));
        EXPECT_EQ(given.status, 0);
        EXPECT_EQ(given.cluster, c.cluster);
        EXPECT_EQ(given.status, asMissing.status);
        EXPECT_EQ(given.cluster, asMissing.cluster);
    }
    // The replacement is the value 3 itself.
    EXPECT_EQ(Score(*model, *Numbers({{"x", 3}, {"c", 1}})).cluster, "1");
}

} // namespace derived_and_missing_inputs_test
