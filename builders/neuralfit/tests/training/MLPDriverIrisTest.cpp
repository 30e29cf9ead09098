// The perceptron end to end on iris through the factory and the host's dictionary: the first
// training with its annealed start, the hidden-unit search followed by training, and an
// update; the training accuracy beside scikit-learn's lbfgs fit of the same size
// (tests/data/driver_sklearn.txt).

#include "NNDriverSupport.h"
#include "neuralfit/common/NNStatus.h"
#include "neuralfit/output/NNOutputStatistics.h"
#include "neuralfit/training/MLPFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace mlp_driver_iris_test {

using namespace AkNeural_820;
namespace C = AkNNCommon_820;
using aktest::VectorRecordSource;

// Trains perceptrons on the iris records through the factory's dictionary overload and compares
// their percent correct with reference accuracies looked up by hidden-unit count. One test trains
// straight away and then updates the same algorithm with a second source; the other searches for
// the hidden-unit count first and trains afterwards. Both measure accuracy over the records they
// trained on, and both check the status and the weight-reinitialisation flag between the steps,
// because each step changes what the next one starts from.
constexpr int kMaxDataPasses = 2000;

// Members are initialised in declaration order: the dictionary reads golden and the source reads
// rows, so neither may move above what it uses.
struct Iris {
    nntest::DriverGolden golden = nntest::ReadDriverGolden();
    AkXML_820::AkVarList dictionary = nntest::IrisDictionary(golden.iris);
    std::vector<std::vector<double>> rows = nntest::IrisRows();
    VectorRecordSource training{rows};

    MLPSettings Settings() {
        MLPSettings settings(dictionary, static_cast<int>(rows.size()));
        settings.SetMaxNDataPasses(kMaxDataPasses);
        return settings;
    }
    // Scores through a source of its own, leaving the position of the training source alone. With
    // no categorical outcome the result is -1, which fails the callers' comparisons instead of
    // indexing an empty vector.
    double Accuracy(MLPAlgorithm& alg) {
        VectorRecordSource records(rows);
        NNOutputStatistics stats;
        EXPECT_TRUE(alg.ComputeOutputStats(records, static_cast<int>(rows.size()), stats).IsOK());
        EXPECT_TRUE(stats.StatsOK());
        return stats.fPctCorrect.empty() ? -1.0 : stats.fPctCorrect[0];
    }
};

TEST(MLPDriverIris, TrainReachesScikitLearnAccuracy) {
    Iris iris;
    MLPSettings settings = iris.Settings();
    MLPFactory factory;
    std::unique_ptr<MLPAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, iris.dictionary, iris.training, nullptr, nullptr));
    ASSERT_NE(alg, nullptr) << factory.GetStatus().GetErrorCode();
    EXPECT_TRUE(alg->GetReinitializeWeights());
    const int hidden = alg->GetNumberOfHiddenUnits();
    // The factory picked this size, so a reference for it has to exist before at(hidden) is called
    // below, which would throw otherwise.
    ASSERT_TRUE(iris.golden.mlpAccuracy.count(hidden)) << hidden;
    const AkCommon_820::AkStatus status = alg->Train(150, -1);
    ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
    EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusTrained);
    EXPECT_FALSE(alg->GetReinitializeWeights());
    EXPECT_GT(alg->GetNumberOfDataPasses(), 0);
    // The tolerance is in percentage points: one of 150 records is worth about 0.67, so two more
    // or two fewer correct records still pass.
    EXPECT_NEAR(iris.Accuracy(*alg), iris.golden.mlpAccuracy.at(hidden), 2.0);

    // An update turns batch scaled conjugate gradient into mini-batch gradient descent.
    VectorRecordSource more(iris.rows);
    ASSERT_TRUE(alg->Update(more, 150).IsOK()) << alg->GetStatus().GetErrorCode();
    EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusTrained);
    const MLPSettings* used = static_cast<const MLPSettings*>(alg->GetSettings());
    EXPECT_EQ(used->GetTrainingMethod(), C::GradientDescent);
    EXPECT_EQ(used->GetTrainType(), C::MiniBatchTraining);
    // The update has to hand the source back rewound to its first record.
    EXPECT_EQ(more.Position(), 0);
    EXPECT_GT(iris.Accuracy(*alg), 90.0);
}

TEST(MLPDriverIris, SelectArchitectureThenTrain) {
    Iris iris;
    MLPSettings settings = iris.Settings();
    // Whatever size from 1 to 6 the search settles on is used as a key into the reference
    // accuracies, so widening this range needs references for the added sizes.
    settings.SetNHiddenUnitsRange(1, 6);
    MLPFactory factory;
    std::unique_ptr<MLPAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, iris.dictionary, iris.training, nullptr, nullptr));
    ASSERT_NE(alg, nullptr);
    ASSERT_TRUE(alg->SelectArchitecture().IsOK()) << alg->GetStatus().GetErrorCode();
    EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusNotStarted);
    // After the search the status is still not started, yet the flag is already off: the status
    // alone does not tell whether training will draw new weights.
    EXPECT_FALSE(alg->GetReinitializeWeights());
    const int hidden = alg->GetNumberOfHiddenUnits();
    EXPECT_GE(hidden, 1);
    EXPECT_LE(hidden, 6);
    EXPECT_EQ(alg->GetSettings()->GetNumHiddenUnits(1), hidden);
    ASSERT_TRUE(alg->Train(150, -1).IsOK());
    EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusTrained);
    EXPECT_EQ(alg->GetNumberOfHiddenUnits(), hidden);
    EXPECT_NEAR(iris.Accuracy(*alg), iris.golden.mlpAccuracy.at(hidden), 2.0);
}

}  // namespace mlp_driver_iris_test
