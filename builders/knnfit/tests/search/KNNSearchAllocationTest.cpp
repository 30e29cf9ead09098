// The neighbour list is made once per K: queries with one K allocate nothing, also through the
// leaves' early stop and the own-case skip.
#include "CountingOperatorNew.h"

#include "ArmedAllocationCounter.h"

#include "KNNTestSupport.h"

#include "knnfit/component/KNNAlgorithm.h"
#include "knnfit/data/KNNDataPreparation.h"
#include "knnfit/search/KNNKdTree.h"

#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <sstream>

namespace knn_search_allocation_test {

using namespace knntest;

TEST(KNNSearchAllocation, QueriesWithOneKAllocateNothing) {
    std::istringstream in(Document({Cont("id", 0, 1000), Cont("focal", 0, 1), Cont("x1"), Cont("x2"), Cat("c1", 3)},
                                   {P("CaseIDVar", "id"), P("FocalVar", "focal"), L("inputs", {"x1", "x2", "c1"}),
                                    P("SpecifiedK", "3")}));
    KNN_800::KNNAlgorithm algorithm(in, nullptr);
    aktest::VectorRecordSource source;
    // The multipliers scatter the rows while both inputs stay below 10: i = 3 gives 111 % 101 =
    // 10, so x1 is about 0.99.
    for (int i = 0; i < 200; ++i) source.Add({double(i + 1), 0.0, (i * 37 % 101) / 10.1, (i * 53 % 97) / 9.7, double(i % 3)});
    ASSERT_TRUE(algorithm.BuildModel(source, nullptr).IsOK());
    const auto& rows = algorithm.GetDataPreparation()->GetTrainingDataSetIndex();
    KNN_800::KNNKdTree tree(*algorithm.GetDataPreparation());
    ASSERT_TRUE(tree.Optimize({2, 3, 4}, -1, nullptr).IsOK());
    // This query makes the list for K 7 before counting starts; without it the first counted query
    // would have to allocate.
    tree.FindNN(rows[0], 7, false);
    long allocations = 0;
    {
        // The inner block limits the counter to the queries, so the expectations below run after
        // it has ended.
        AllocationCounting::ArmedCounter counter;
        for (const double* row : rows) {
            tree.FindNN(row, 7, false);
            tree.FindNN(row, 7, true);
        }
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    // Skipping the own case still has to fill all 7 places, so the zero count does not come from
    // searches that found too little.
    EXPECT_EQ(tree.FindNN(rows[5], 7, false)->GetActiveNum(), 7);
}

}  // namespace knn_search_allocation_test
