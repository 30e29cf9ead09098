// The cluster distances of the two-step model: standardised Euclidean and log-likelihood.
#include "clustereval/VlmCFRecord.h"
#include "clustereval/VlmClusterVarList.h"
#include "clustereval/VlmIDistance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cluster_distances_test {

using namespace AkVelmoraScore_820;

// Two continuous fields of overall variances 2 and 0.
struct TwoContinuous {
    TwoContinuous() : list(2) {
        list.AddContVar(0.0, 2.0);
        list.AddContVar(0.0, 0.0);
    }
    VlmClusterVarList list;
};

TEST(ClusterDistances, EuclideanStandardisesByTheOverallVariance) {
    TwoContinuous fields;
    VlmEuclideanDist distance(fields.list);
    const VlmCFRecord a(1, {1.0, 5.0}, {0.0, 0.0}, {});
    const VlmCFRecord b(3, {3.0, 5.0}, {1.0, 1.0}, {});
    EXPECT_EQ(distance.GetDistance(&a, &b), 2.0);
    distance.SetTotalCases(4);
    // w = 2 * 3 / 4 for the first field; the second's 0 counts as 1.
    EXPECT_DOUBLE_EQ(distance.GetDistance(&a, &b), 4.0 / 1.5);
    const VlmCFRecord c(1, {1.0, 9.0}, {0.0, 0.0}, {}, {0, 1}, {});
    EXPECT_DOUBLE_EQ(distance.GetDistance(&c, &b), 16.0);
    const VlmCFRecord d(3, {3.0, 5.0}, {1.0, 1.0}, {}, {3, 0}, {});
    EXPECT_DOUBLE_EQ(distance.GetDistance(&a, &d), 4.0 / 1.5);
    EXPECT_EQ(distance.GetDistance(&c, &d), 0.0);
}

TEST(ClusterDistances, TightnessOfOneCaseAndTheCaches) {
    VlmClusterVarList list(2);
    list.AddContVar(0.0, 1.0);
    list.AddCatVar(2, ScoreDictVar::NOMINAL);
    VlmLogLikelihoodDist distance(list);
    const auto& imp = distance.GetImp();
    const VlmCFRecord single(1, {0.3}, {0.0}, {1, 0});
    EXPECT_EQ(imp.GetTightness(single), 0.0);
    // A cluster of 4 cases: continuous 4 * 0.5 * ln(2 + 1), categorical 4 ln 4 - 3 ln 3 - 1 ln 1.
    const VlmCFRecord cluster(4, {1.0}, {2.0}, {3, 1});
    const double expected = 2.0 * std::log(3.0) + 4.0 * std::log(4.0) - 3.0 * std::log(3.0);
    EXPECT_DOUBLE_EQ(imp.GetTightness(cluster), expected);
    // Tightness form: the cached 0 of the case is used, the cluster's -1.0 computed and stored.
    VlmCFRecord cased(1, {0.3}, {0.0}, {1, 0});
    cased.SetTightness(0.0);
    const double d = distance.GetDistance(&cased, &cluster);
    EXPECT_DOUBLE_EQ(cluster.GetTightness(), expected);
    EXPECT_DOUBLE_EQ(d, imp.GetTightness(cased, cluster) - expected);
    // A cache holding another value is taken as it is.
    cluster.SetTightness(1.5);
    EXPECT_DOUBLE_EQ(distance.GetDistance(&cased, &cluster), imp.GetTightness(cased, cluster) - 1.5);
}

TEST(ClusterDistances, PairTightnessOfTheUnion) {
    VlmClusterVarList list(1);
    list.AddContVar(0.0, 1.0);
    VlmLogLikelihoodDist distance(list);
    // The union of {0} and {2, 4} (mean 3, population variance 1): mean 2, variance 8 / 3.
    const VlmCFRecord a(1, {0.0}, {0.0}, {});
    const VlmCFRecord b(2, {3.0}, {1.0}, {});
    EXPECT_DOUBLE_EQ(distance.GetImp().GetTightness(a, b), 3.0 * 0.5 * std::log(8.0 / 3.0 + 1.0));
}

TEST(ClusterDistances, ZetaOfOneCaseAndTheZetaForm) {
    VlmClusterVarList list(3);
    list.AddContVar(0.0, 1.0);
    list.AddContVar(0.0, 1.0);
    list.AddCatVar(3, ScoreDictVar::NOMINAL);
    VlmLogLikelihoodDist distance(list);
    distance.SetAdjustment(0.25);
    distance.SetCatVarCntIndex({3});
    const auto& imp = distance.GetImp();
    const VlmCFRecord single(1, {1.0, 2.0}, {0.0, 0.0}, {}, {1, 1}, {});
    EXPECT_DOUBLE_EQ(imp.ComputeZta(single), -0.5 * 2.0 * std::log(0.25));
    // Categories with count 0 add nothing: r = 4 over counts 1, 3, 0.
    const VlmCFRecord cluster(4, {0.0, 0.0}, {1.0, 2.0}, {1, 3, 0}, {4, 0}, {4});
    const double entropy = -(0.25 * std::log(0.25) + 0.75 * std::log(0.75));
    EXPECT_DOUBLE_EQ(imp.ComputeZta(cluster), -0.5 * 4.0 * std::log(1.25) - 4.0 * entropy);
    // d = zeta(a) + zeta(b) - zeta(b merged with a); the caches of both features are filled.
    const VlmCFRecord caseFeature(1, {2.0, 7.0}, {0.0, 0.0}, {0, 1, 0}, {1, 0}, {1});
    VlmCFRecord merged(cluster);
    merged.Merge(caseFeature);
    const double expected = imp.ComputeZta(caseFeature) + imp.ComputeZta(cluster) - imp.ComputeZta(merged);
    EXPECT_DOUBLE_EQ(distance.GetDistance(&caseFeature, &cluster), expected);
    EXPECT_DOUBLE_EQ(cluster.GetZta(), imp.ComputeZta(cluster));
    EXPECT_DOUBLE_EQ(caseFeature.GetZta(), imp.ComputeZta(caseFeature));
    EXPECT_DOUBLE_EQ(distance.GetDistance(&caseFeature, &cluster), expected);
}

}  // namespace cluster_distances_test
