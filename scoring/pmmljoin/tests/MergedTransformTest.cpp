// The merged golden document loaded by the field transformation component: the derived fields
// that took nothing from the model's data fields compute as the transformation document alone
// computes them, and the model's own derived field computes from the raw fields.
#include "pmmljoin/PMMLMerge.h"

#include "fieldxform/AkTransformation.h"

#include "MergeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace merged_transform_test {

using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkTransformNS_8_0_0::AkTransformation;
using namespace mergetest;

struct Row {
    double age;
    double income;
    const char* region;
};

// The raw inputs and a null slot for each derived field, transformed in place.
ValueRecord Transformed(AkTransformation& transformation, const Row& row) {
    ValueRecord record;
    record.Add("age", Value(row.age));
    record.Add("income", Value(row.income));
    record.Add("region", Value(std::string(row.region)));
    for (const char* name : {"ageCopy", "ageNorm", "ageMix", "regionCode", "incomeBand", "incomeK"})
        record.Add(name, Value());
    const AkCommon_820::AkStatus status = transformation.Transform(record);
    EXPECT_TRUE(status.IsOK()) << status.GetErrorCode();
    return record;
}

TEST(MergedTransform, DerivedFieldsComputeAsInTheTransformationDocumentAlone) {
    const std::string transformationText = ReadData("merge_transformation.xml");
    const MergeRun run = MergeTexts(transformationText, ReadData("merge_model.xml"));
    ASSERT_EQ(run.code, 0) << run.error;
    ASSERT_EQ(run.merged, ReadData("merge_golden.xml"));

    AkTransformation merged;
    AkTransformation alone;
    std::istringstream mergedIn(run.merged);
    std::istringstream aloneIn(transformationText);
    ASSERT_TRUE(merged.AddPMML(mergedIn, true).IsOK()) << merged.GetStatus().GetErrorCode();
    ASSERT_TRUE(alone.AddPMML(aloneIn, true).IsOK()) << alone.GetStatus().GetErrorCode();

    const std::vector<Row> rows = {
        {20, 10000, "north"}, {37.5, 30000, "south"}, {61, 45000.25, "east"}, {44, 29999.5, "north"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.age);
        const ValueRecord fromMerged = Transformed(merged, row);
        const ValueRecord fromAlone = Transformed(alone, row);
        // Same expressions on the same inputs: the same doubles, bit for bit.
        for (const char* name : {"ageCopy", "ageMix", "regionCode"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(fromMerged.Get(name).GetReal(), fromAlone.Get(name).GetReal());
        }
        // By hand: ageCopy = age; ageNorm = (age - 20) / 40; ageMix = ageCopy + ageNorm * income.
        EXPECT_EQ(fromMerged.Get("ageCopy").GetReal(), row.age);
        const double ageNorm = (row.age - 20.0) / 40.0;
        EXPECT_NEAR(fromMerged.Get("ageMix").GetReal(), row.age + ageNorm * row.income,
                    1e-12 * std::abs(row.age + ageNorm * row.income));
        // The model's own derived field reads the raw income.
        EXPECT_NEAR(fromMerged.Get("incomeK").GetReal(), row.income / 1000.0, 1e-12 * row.income / 1000.0);
    }
}

}  // namespace merged_transform_test
