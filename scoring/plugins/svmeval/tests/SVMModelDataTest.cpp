// The passive model data and the two result classes.
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "svmeval/SVMClsResult.h"
#include "svmeval/SVMModelData.h"
#include "svmeval/SVMRegResult.h"

#include <gtest/gtest.h>

#include <sstream>

namespace svm_model_data_test {

using namespace AkVelmoraScore_820;

// Indices count from 1 on input and are stored minus one, so {1, 3, 4} becomes {0, 2, 3}. Rejected
// calls are judged by their effect: of five calls only "v" and "e" remain in the dictionary, and
// looking up a rejected id gives null.
TEST(SVMModelData, VectorInstancesAreStoredZeroBasedOnce) {
    SVMModelData data;
    data.AddVectorInstance("v", {1, 3, 4}, {0.5, 1.5, 2.5});
    data.AddVectorInstance("v", {2}, {9.0});        // an id already present keeps its first instance
    data.AddVectorInstance("w", {1, 3, 4}, {1, 2}); // lengths differ
    data.AddVectorInstance("", {1}, {1});
    data.AddVectorInstance("e", {}, {});           // the zero vector
    ASSERT_EQ(data.GetVectorDictionary().size(), 2u);
    ASSERT_NE(data.GetVectorInstance("e"), nullptr);
    EXPECT_TRUE(data.GetVectorInstance("e")->indices.empty());
    EXPECT_EQ(data.GetVectorInstance("v")->indices, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(data.GetVectorInstance("v")->values, (std::vector<double>{0.5, 1.5, 2.5}));
    EXPECT_EQ(data.GetVectorInstance("w"), nullptr);
    EXPECT_EQ(data.GetVectorInstance(""), nullptr);
    // The expected text fixes the format: stored zero-based indices, and a space after every pair,
    // the last one included, before the newline.
    std::ostringstream out;
    data.GetVectorInstance("v")->Display(out);
    EXPECT_EQ(out.str(), "TVal=-1,(0,0.5) (2,1.5) (3,2.5) \n");
}

// Setters ignore input that would leave the model without a count or names: 0 keeps the initial 1,
// and an empty list keeps {"a", "b"}.
TEST(SVMModelData, CountsAndNamesKeepTheirValueOnEmptyInput) {
    SVMModelData data;
    EXPECT_EQ(data.GetCateNumOfTarget(), 1);
    data.SetCateNumOfTarget(0);
    EXPECT_EQ(data.GetCateNumOfTarget(), 1);
    data.SetCateNumOfTarget(2);
    EXPECT_TRUE(data.IsBinaryClassification());
    EXPECT_FALSE(data.IsMultiClassClassification());
    data.SetFieldRefNames({"a", "b"});
    data.SetFieldRefNames({});
    EXPECT_EQ(data.GetFieldRefNames(), (std::vector<std::string>{"a", "b"}));
    // Nothing above has set the method or the kernel parameters, so these are the values a new
    // object starts with.
    EXPECT_TRUE(data.IsClassOneAgainstAll());
    EXPECT_EQ(data.GetSVMKernelTypeGamma(), 1.0);
    EXPECT_EQ(data.GetSVMKernelTypeCoef0(), 1.0);
    EXPECT_EQ(data.GetSVMKernelTypeDegree(), 1.0);
}

TEST(SVMModelData, MachinesSharingAnInstanceAreDeletedOnce) {
    // Checked by the leak and double-free detectors of the test build.
    auto* data = new SVMModelData();
    data->AddVectorInstance("v", {1}, {1.0});
    for (int i = 0; i < 2; ++i) {
        auto* machine = new SVMModelData::ST_SUPPORTVECTORMACHINE();
        machine->coefficients.push_back(1.0);
        // Both machines hold the same pointer, borrowed from the dictionary. Releasing vectors
        // through the machines would free "v" twice.
        machine->supportVectors.push_back(data->GetVectorInstance("v"));
        machine->extension = new SVMModelData::ST_MACHINEEXTENSION{1.0, -1, -1, 0.0, 0.0};
        data->AddSupportVectorMachine(machine);
    }
    EXPECT_EQ(data->GetSupportVectorMachines().size(), 2u);
    // The only delete here: the data must release both machines, their extensions and the one
    // shared instance.
    delete data;
}

// -1 stands for "no value" both for the confidence and for a category without an entry, null
// included. The categories are stack objects, so the result must only borrow the pointers it is
// given.
TEST(SVMClsResult, PercentsAndConfidence) {
    SVMClsResult result(nullptr);
    StringValue a("a");
    StringValue b("b");
    StringValue c("c");
    EXPECT_EQ(result.GetConfidence(), -1.0);
    EXPECT_EQ(result.GetPercent(&a), -1.0);
    EXPECT_EQ(result.GetScoreResultType(), 18);
    EXPECT_TRUE(result.AddValuePercent(&a, 0.25));
    EXPECT_TRUE(result.AddValuePercent(&b, 0.75));
    EXPECT_EQ(result.GetPercent(&b), 0.75);
    EXPECT_EQ(result.GetPercent(&c), -1.0);
    EXPECT_EQ(result.GetPercent(nullptr), -1.0);
    result.RemoveValuePercent();
    EXPECT_EQ(result.GetPercent(&a), -1.0);
}

TEST(SVMRegResult, OwnsItsPredictionAndReleasesWhatItReplaces) {
    // Replacing the prediction must not leak the value replaced (leak detector of the test build).
    SVMRegResult result(nullptr);
    EXPECT_TRUE(result.GetPrediction()->IsSystemMissingValue());
    EXPECT_EQ(result.GetStdDev(), -1.0);
    EXPECT_EQ(result.GetScoreResultType(), 19);
    result.SetConfidence(0.9);
    // A regression result has no confidence: the 0.9 just set is not reported.
    EXPECT_EQ(result.GetConfidence(), -1.0);
    result.SetPrediction(new NumericValue(2.0));
    result.SetPrediction(new NumericValue(3.0));
    EXPECT_EQ(result.GetPrediction()->GetDouble(), 3.0);
    result.SetPrediction(new StringValue("4.5"));
    EXPECT_EQ(result.GetPrediction()->GetDouble(), 4.5);
    // Null is turned into a system-missing value, so callers can dereference the prediction
    // without a check.
    result.SetPrediction(nullptr);
    ASSERT_NE(result.GetPrediction(), nullptr);
    EXPECT_TRUE(result.GetPrediction()->IsSystemMissingValue());
    // Setting the held pointer again must be harmless; releasing the old value before comparing
    // would leave the result with a dangling prediction.
    result.SetPrediction(result.GetPrediction());
    result.SetCI(1.0, 2.0);
    double low = 0.0;
    double high = 0.0;
    result.GetCI(low, high);
    EXPECT_EQ(low, 1.0);
    EXPECT_EQ(high, 2.0);
}

}  // namespace svm_model_data_test
