// Once the first record has been scored, scoring allocates nothing: inputs, decision values,
// votes, pairwise probabilities, the coupling and the results are reused. This file holds the
// test binary's counting allocation functions.
#include "CountingOperatorNew.h"
#include "SvmTestSupport.h"

namespace svm_model_alloc_test {

using namespace svmtest;

class SVMModelAlloc : public SvmPluginTest {};

TEST_F(SVMModelAlloc, CounterSeesAnAllocation) {
    AllocationCounting::ArmedCounter counter;
    AllocationCounting::NewAndDelete<NumericValue>(1.0);
    EXPECT_EQ(counter.Count(), 1);
}

TEST_F(SVMModelAlloc, LaterRecordsAllocateNothing) {
    // The coupled three-class route, the vendor binary route, the Laplace interval and votes.
    const char* documents[] = {"e1071_iris_radial.xml", "e1071_two_class.xml", "e1071_regression.xml",
                               "linearsvc_iris.xml"};
    for (const char* name : documents) {
        SCOPED_TRACE(name);
        std::unique_ptr<SVMModel> model = BuildModel(ReadTestDocument(name));
        ASSERT_TRUE(model);
        CaseRecord first;
        CaseRecord later;
        for (const char* field : {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"}) {
            first.Add(field, new NumericValue(3.0));
            later.Add(field, new NumericValue(5.5));
        }
        ScoreResult* result = nullptr;
        ASSERT_TRUE(model->GetScore(&first, result, false).IsOK());
        AllocationCounting::ArmedCounter counter;
        const bool ok = model->GetScore(&later, result, false).IsOK();
        const long allocations = counter.Count();
        EXPECT_TRUE(ok);
        EXPECT_EQ(allocations, 0);
        delete result;
    }
}

TEST_F(SVMModelAlloc, MissingInputsAllocateNothingAfterTheFirstRecord) {
    std::unique_ptr<SVMModel> model = BuildModel(SmallDocument().Text());
    ASSERT_TRUE(model);
    const std::unique_ptr<CaseRecord> first = Inputs(1, 1, 1);
    const std::unique_ptr<CaseRecord> missing = Inputs(1, NumericValue::gSysmisValue, 1);
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(first.get(), result, false).IsOK());
    AllocationCounting::ArmedCounter counter;
    const bool refused = model->GetScore(missing.get(), result, false).IsError();
    const long allocations = counter.Count();
    EXPECT_TRUE(refused);
    EXPECT_EQ(allocations, 0);
    delete result;
}

}  // namespace svm_model_alloc_test
