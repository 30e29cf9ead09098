// Clustering fields that are derived fields of the document's or the model's transformations,
// read through the model factory. Expected values by hand.
#include "FactoryRead.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace derived_clustering_fields_test {

using namespace AkVelmoraScore_820;
using namespace clustertest;

struct Scored {
    // Starts at -1, so a status that was never filled in cannot pass for the 0 the test expects.
    long status = -1;
    std::string cluster;  // the predicted cluster's text; empty without one
};

Scored Score(ScoreModel& model, const CaseRecord& record) {
    Scored scored;
    // GetScore receives this pointer by reference and may set it, so it must start as null.
    ScoreResult* result = nullptr;
    const AkScore::AkStatus status = model.GetScore(&record, result, false);
    // Ownership is taken straight after the call, so the result is freed on a failed status too.
    // The text is copied into scored before that happens.
    const std::unique_ptr<ScoreResult> owned(result);
    scored.status = status.GetErrorCode();
    // The order of these checks matters: the prediction is read only after the status and the
    // result pointer have passed, and a system-missing prediction leaves the text empty.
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
    // Each argument lands where PMML expects its element: dictionary before the model, local
    // between MiningSchema and ComparisonMeasure. An empty argument just leaves a blank line. The
    // mining schema lists only x, so dx has to be computed.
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

// The boundary between the centres is dx = 5, or x = 2.5, so 2.4 falls just below it. x = 4 shows
// that dx is really used: raw x would give 16 and 36, cluster "0" instead of "1". For x = 5.2, dx
// = 10.4 gives 108.16 and 0.16, cluster "1".
TEST(ClusteringDerivedFields, AClusteringFieldMayNameADerivedField) {
    // The copy to std::string is needed because a literal and a char array cannot be joined with
    // +.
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
        // ReadText gives null for a refused document. ASSERT leaves the test here, before the
        // model is dereferenced, so later forms are not run.
        ASSERT_NE(model, nullptr);
        for (const auto& r : records) {
            const Scored scored = Score(*model, *Numbers({{"x", r.x}}));
            EXPECT_EQ(scored.status, 0) << r.x;
            EXPECT_EQ(scored.cluster, r.cluster) << r.x;
        }
    }
}


} // namespace derived_clustering_fields_test
