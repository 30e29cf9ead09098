// The general linear and the linear regression model allocate nothing per record once the
// first record has set up their positions and the caller's result holds a prediction.
#include "ArmedAllocationCounter.h"
#include "GoldenFits.h"
#include "LinearModelFixture.h"
#include "genregeval/GLRModel.h"
#include "genregeval/LRModel.h"
#include "genregeval/LRResult.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace linear_model_alloc_test {

using namespace AkVelmoraScore_820;

template <class M>
void ExpectLaterRecordsAllocateNothing(const std::string& fit) {
    const GoldenFits::Model& g = GoldenFits::Scoring().Get(fit);
    auto model = LinearModelFixture::Build<M>(g);
    ASSERT_TRUE(model);
    auto first = LinearModelFixture::Record(0);
    auto later = LinearModelFixture::Record(7);
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(first.get(), result, false).IsOK());
    {
        AllocationCounting::ArmedCounter counter;
        ASSERT_TRUE(model->GetScore(later.get(), result, false).IsOK());
        EXPECT_EQ(counter.Count(), 0);
    }
    EXPECT_NEAR(result->GetPrediction()->GetDouble(), g.lmPreds[7].fit, 1e-9);
    delete result;
}

TEST(LinearModelAlloc, GeneralLinearLaterRecordsAllocateNothing) { ExpectLaterRecordsAllocateNothing<GLRModel>("lm"); }

TEST(LinearModelAlloc, LinearRegressionLaterRecordsAllocateNothing) {
    ExpectLaterRecordsAllocateNothing<LRModel>("lm_cov");
}

}  // namespace linear_model_alloc_test
