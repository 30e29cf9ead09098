// Once the first record has been scored, scoring with the record and the result reused
// allocates nothing: positions are fixed on the first record, the model's work areas are
// sized when it is read, and the result's prediction and probabilities are updated in place.
#include "CountingOperatorNew.h"
#include "DiscrimDocument.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreResult.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace scoring_alloc_test {

using namespace AkVelmoraScore_820;

class DiscriminantScoringAlloc : public DiscrimTest::PluginFolderTest {};

TEST_F(DiscriminantScoringAlloc, LaterRecordsAllocateNothing) {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/documents/qda_iris.xml", std::ios::binary);
    std::unique_ptr<DAModel> model = DiscrimTest::ReadModel(in);
    ASSERT_NE(model, nullptr);
    CaseRecord record;
    const char* const names[] = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};
    for (const char* name : names) record.Add(name, new NumericValue(1.0));
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());

    // Rows that predict each of the three categories, and one with a missing value.
    const double rows[][4] = {{5.1, 3.5, 1.4, 0.2}, {6.4, 3.2, 4.5, 1.5}, {6.3, 3.3, 6.0, 2.5}, {5.0, 3.0, 1.5, 0.2}};
    long allocations = 0;
    {
        AllocationCounting::ArmedCounter counter;
        for (int pass = 0; pass < 3; ++pass) {
            for (const auto& row : rows) {
                for (int i = 0; i < 4; ++i) record.SetValue(i, row[i]);
                model->GetScore(&record, result, false);
            }
        }
        record.SetMissingValue(0);
        model->GetScore(&record, result, false);
        model->GetScore(&record, result, false);
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    delete result;
}

}  // namespace scoring_alloc_test
