// Cluster features, the clustering variable list and the per-cluster statistics.
#include "clustereval/VlmCFRecord.h"
#include "clustereval/VlmClusterStats.h"
#include "clustereval/VlmClusterVarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cluster_features_test {

using namespace AkVelmoraScore_820;

// The constructor takes N, means, variances, category counts, then the counts of present
// continuous and categorical values, which may be left out. Counts {1, 3} over N = 4 give 1/4 and
// 3/4, both exact in binary, so they can be compared with EXPECT_EQ.
TEST(VlmCFRecord, ProportionsAreCountsOverN) {
    const VlmCFRecord feature(4, {}, {}, {1, 3});
    EXPECT_EQ(feature.GetProportionsOfCatVar(), (std::vector<double>{0.25, 0.75}));
    // Both caches start at -1.0, which stands for "not computed".
    EXPECT_EQ(feature.GetTightness(), -1.0);
    EXPECT_EQ(feature.GetZta(), -1.0);
}

TEST(VlmCFRecord, CopiesAndAssignmentsResetBothCaches) {
    VlmCFRecord feature(2, {1.0}, {0.5}, {1, 1}, {2}, {2});
    feature.SetTightness(3.5);
    feature.SetZta(-7.0);
    const VlmCFRecord copy(feature);
    EXPECT_EQ(copy.GetTightness(), -1.0);
    EXPECT_EQ(copy.GetZta(), -1.0);
    EXPECT_EQ(copy.GetMeans(), feature.GetMeans());
    EXPECT_EQ(copy.GetCntOfNonContMissing(), feature.GetCntOfNonContMissing());
    VlmCFRecord assigned(1, {}, {}, {});
    // A value is stored first so that the -1.0 below can only come from the assignment.
    assigned.SetTightness(1.0);
    assigned = feature;
    EXPECT_EQ(assigned.GetTightness(), -1.0);
    EXPECT_EQ(assigned.GetN(), 2);
    EXPECT_EQ(assigned.GetProportionsOfCatVar(), (std::vector<double>{0.5, 0.5}));
    // Assigning a record to itself keeps its caches.
    VlmCFRecord& self = feature;
    feature = self;
    EXPECT_EQ(feature.GetTightness(), 3.5);
}

// Merging one case into a cluster gives the population variance of the cluster's values with the
// case's (numpy.var, ddof 0; tools/refgen/clustereval_references.py). Tolerance 1e-12 relative:
// the update is a handful of operations on sums of squares.
TEST(VlmCFRecord, MergeOfOneCaseMatchesNumpyVar) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/merge_numpy.txt");
    ASSERT_TRUE(in.good());
    std::string tag;
    int lines = 0;
    while (in >> tag) {
        // Each record is the tag M and five numbers. ASSERT ends the test at the first foreign
        // tag, since the reads after it would be out of step.
        ASSERT_EQ(tag, "M");
        long count = 0;
        double mean = 0, variance = 0, x = 0, expected = 0;
        in >> count >> mean >> variance >> x >> expected;
        // The count of present values equals N, so no case of the cluster lacks the field. With
        // count 2, mean 3, variance 1 and x = 0, the union {0, 2, 4} would have variance (2 * 1 +
        // 2 / 3 * 9) / 3 = 8 / 3.
        VlmCFRecord cluster(count, {mean}, {variance}, {}, {static_cast<int32_t>(count)}, {});
        cluster.SetTightness(2.0);
        cluster.Merge(VlmCFRecord(1, {x}, {0.0}, {}, {1}, {}));
        EXPECT_NEAR(cluster.GetVariances()[0], expected, 1e-12 * std::fabs(expected) + 1e-300) << "count " << count;
        EXPECT_EQ(cluster.GetN(), count + 1);
        // Merge moves N, the value count and the variance on but leaves the mean at the cluster's
        // old value, so the mean of a merged record is not that of the union.
        EXPECT_EQ(cluster.GetMeans()[0], mean);
        EXPECT_EQ(cluster.GetCntOfNonContMissing()[0], count + 1);
        EXPECT_EQ(cluster.GetTightness(), -1.0);
        ++lines;
    }
    // Without this count a missing or shortened reference file would pass with fewer comparisons.
    EXPECT_EQ(lines, 6);
}

TEST(VlmCFRecord, MergeWithoutValuesKeepsOrTakesTheVariance) {
    // The case has no value: the cluster's variance stays.
    VlmCFRecord cluster(3, {2.0}, {4.0}, {1, 2}, {3}, {3});
    // The case's value count is 0, so its mean 9.0 must not enter the variance. Its categorical
    // part is still added: {1, 2} + {1, 0} = {2, 2}, and 3 + 1 = 4 present values.
    cluster.Merge(VlmCFRecord(1, {9.0}, {0.0}, {1, 0}, {0}, {1}));
    EXPECT_EQ(cluster.GetVariances()[0], 4.0);
    EXPECT_EQ(cluster.GetNB(), (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(cluster.GetCntOfNonContMissing()[0], 3);
    EXPECT_EQ(cluster.GetCntOfNonCatMissing()[0], 4);
    // The cluster has no value yet: it takes the case's variance.
    VlmCFRecord empty(2, {0.0}, {5.0}, {}, {0}, {});
    // The 5.0 rests on no value, so it is replaced by the case's 0.0 rather than pooled with it.
    empty.Merge(VlmCFRecord(1, {9.0}, {0.0}, {}, {1}, {}));
    EXPECT_EQ(empty.GetVariances()[0], 0.0);
    EXPECT_EQ(empty.GetCntOfNonContMissing()[0], 1);
}

// One list is shared by the tests and filled on the first call only. It is returned by non-const
// reference, so a test that adds to it would shift the positions the others rely on.
VlmClusterVarList& MixedList() {
    // Positions: 0 continuous, 1 categorical (3 categories), 2 continuous, 3 categorical (2).
    static VlmClusterVarList list(4);
    if (list.Size() == 0) {
        list.AddContVar(0.0, 1.0);
        list.AddCatVar(3, ScoreDictVar::NOMINAL);
        list.AddContVar(1.0, 4.0);
        list.AddCatVar(2, ScoreDictVar::ORDINAL);
    }
    return list;
}

// Callers pass list positions, while the record stores means and category counts packed by kind.
// Position 2 is the second continuous field and reads means[1]; position 3 reads the last two of
// the five counts, after the three of position 1.
TEST(VlmClusterStats, IndexMapsSlicesAndModes) {
    const VlmCFRecord feature(19, {1.5, -2.0}, {2.0, 8.0}, {5, 7, 7, 0, 0});
    const VlmClusterStats stats(&feature, MixedList(), false);
    EXPECT_EQ(stats.GetCaseCount(), 19);
    EXPECT_EQ(stats.GetMeanOfContVar(2), -2.0);
    EXPECT_EQ(stats.GetMeanOfContVar(1), 0.0);
    // The stored variance is scaled by (N - 1) / N, here 18 / 19. A categorical position yields
    // -1.0 instead.
    EXPECT_DOUBLE_EQ(stats.GetVarianceOfContVar(0), 18.0 / 19.0 * 2.0);
    EXPECT_EQ(stats.GetVarianceOfContVar(3), -1.0);
    EXPECT_EQ(stats.GetCountsOfCatVar(1), (std::vector<int32_t>{5, 7, 7}));
    EXPECT_EQ(stats.GetCountsOfCatVar(3), (std::vector<int32_t>{0, 0}));
    EXPECT_TRUE(stats.GetCountsOfCatVar(0).empty());
    ASSERT_EQ(stats.GetProportionsOfCatVar(3).size(), 2u);
    EXPECT_DOUBLE_EQ(stats.GetProportionsOfCatVar(1)[1], 7.0 / 19.0);

    // Modes: the first count strictly above all earlier ones; zeros give 0.
    int index = 99;
    // Categories 1 and 2 tie at 7, and the earlier one wins.
    EXPECT_TRUE(stats.GetModeCatIndex(1, index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(stats.GetModeCatIndex(3, index));
    EXPECT_EQ(index, 0);
    // On a continuous position the call returns false and still overwrites index, with -1.
    EXPECT_FALSE(stats.GetModeCatIndex(0, index));
    EXPECT_EQ(index, -1);
}

TEST(VlmClusterStats, VarianceOfOneCaseIsZeroAndWithoutFeatureDefaults) {
    const VlmCFRecord one(1, {3.0, 4.0}, {6.0, 6.0}, {1, 0, 0, 1, 0});
    const VlmClusterStats stats(&one, MixedList(), false);
    // With N = 1 the factor (N - 1) / N is 0, so the stored 6.0 does not show.
    EXPECT_EQ(stats.GetVarianceOfContVar(0), 0.0);
    const VlmClusterStats none(nullptr, MixedList(), false);
    EXPECT_EQ(none.GetCaseCount(), 0);
    EXPECT_EQ(none.GetMeanOfContVar(0), 0.0);
    EXPECT_EQ(none.GetVarianceOfContVar(0), -1.0);
    // The 7.0 shows that a false return leaves the caller's mean as it was.
    double mean = 7.0, variance = 7.0;
    EXPECT_FALSE(none.GetMeanVarMissPropVar(mean, variance));
    EXPECT_EQ(mean, 7.0);
}

TEST(VlmClusterStats, MissingProportionVariableIsTheLastMean) {
    VlmClusterVarList list(3);
    list.AddContVar(0.0, 1.0);
    list.AddCatVar(2, ScoreDictVar::NOMINAL);
    list.AddContVar(0.0, 1.0);
    // The list has two continuous fields but the record three means; the extra last one belongs to
    // the missing-proportion variable, addressed as position 3, one past the list's end.
    const VlmCFRecord feature(10, {1.0, 2.0, 0.3}, {1.0, 1.0, 0.04}, {4, 6});
    const VlmClusterStats stats(&feature, list, true);
    EXPECT_EQ(stats.GetMeanOfContVar(3), 0.3);
    double mean = 0.0, variance = 0.0;
    EXPECT_TRUE(stats.GetMeanVarMissPropVar(mean, variance));
    EXPECT_EQ(mean, 0.3);
    // This variance comes back as stored, without the (N - 1) / N factor, which would give 0.036.
    EXPECT_EQ(variance, 0.04);
    const VlmClusterStats without(&feature, list, false);
    EXPECT_EQ(without.GetMeanOfContVar(3), 0.0);
}

TEST(VlmClusterStats, CopiesAreIndependent) {
    const VlmCFRecord feature(4, {1.0, 2.0}, {1.0, 1.0}, {1, 2, 1, 3, 1});
    VlmClusterStats original(&feature, MixedList(), false);
    original.SetId(3);
    original.SetDistThreshold(2.5);
    std::vector<VlmClusterStats> clusters;
    for (int k = 0; k < 4; ++k) clusters.push_back(original);
    VlmClusterStats assigned(nullptr, MixedList(), false);
    assigned = clusters[2];
    // Destroying the source of the assignment shows that the assigned object does not lean on the
    // source's record.
    clusters.clear();
    EXPECT_EQ(assigned.GetId(), 3);
    EXPECT_EQ(assigned.GetDistThreshold(), 2.5);
    EXPECT_EQ(assigned.GetCountsOfCatVar(3), (std::vector<int32_t>{3, 1}));
    EXPECT_NE(assigned.GetCFRecord(), original.GetCFRecord());
    int index = -1;
    EXPECT_TRUE(assigned.GetModeCatIndex(1, index));
    EXPECT_EQ(index, 1);
    std::ostringstream out;
    assigned.Display(out);
    EXPECT_NE(out.str().find("Cluster ID : 3"), std::string::npos);
    EXPECT_NE(out.str().find("End of VlmClusterStats display"), std::string::npos);
}

TEST(VlmClusterVarList, CountsRangesAndComparisons) {
    // The constructor argument does not limit the list: two variables fit after a 1, and Size()
    // counts only those added.
    VlmClusterVarList list(1);
    list.AddContVar(1.0, 2.0);
    list.AddCatVar(3, ScoreDictVar::ORDINAL);
    EXPECT_EQ(list.Size(), 2);
    EXPECT_EQ(list.GetNumContVar(), 1);
    EXPECT_EQ(list.GetNumCatVar(), 1);
    list.SetContVarRange(0, -1.0, 5.0);
    // Position 1 is categorical, so this range is not kept, and reading it back below leaves the
    // 42.0 in place.
    list.SetContVarRange(1, -9.0, 9.0);
    double lo = 0.0, hi = 0.0;
    list.GetContVarRange(0, lo, hi);
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(hi, 5.0);
    lo = hi = 42.0;
    list.GetContVarRange(1, lo, hi);
    EXPECT_EQ(lo, 42.0);
    EXPECT_EQ(list.GetVarAt(2), nullptr);
    const VlmContVar same(0.0, 2.0);
    const VlmCatVar cat(3, ScoreDictVar::ORDINAL);
    // The first arguments differ, 0.0 against 1.0, and the variables still compare equal, so that
    // value takes no part in the comparison.
    EXPECT_TRUE(same == list.GetVarAt(0));
    EXPECT_FALSE(same == list.GetVarAt(1));
    EXPECT_TRUE(cat == list.GetVarAt(1));
    const VlmCatVar unset;
    EXPECT_EQ(static_cast<int>(unset.GetMeasureLevel()), 3);
}

}  // namespace cluster_features_test
