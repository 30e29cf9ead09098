// The radial basis function size search: the range it derives from the cluster library's
// automatic count (call log), the criterion it keeps, and a cancellation inside it.

#include "SplitMix64.h"
#include "VectorRecordSource.h"
#include "clusterfit/ClusterFit.h"
#include "neuralfit/common/NNStatus.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/training/RBFFactory.h"
#include "neuralfit/training/RBFLinReg.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkQueryCancel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace AkNeural_820;
namespace C = AkNNCommon_820;
using aktest::VectorRecordSource;

// 1000 records of 4 inputs around three well separated centres and a smooth target.
std::vector<std::vector<double>> FourInputBlobs() {
    const double centres[3][4] = {{0, 0, 0, 0}, {8, 0, 8, 0}, {0, 8, 0, 8}};
    std::uint64_t state = 20261217;
    auto normal = [&] {
        const double u1 = (static_cast<double>(testsupport::SplitMix64(state) >> 11) + 0.5) / 9007199254740992.0;
        const double u2 = (static_cast<double>(testsupport::SplitMix64(state) >> 11) + 0.5) / 9007199254740992.0;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    };
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 1000; ++i) {
        const double* c = centres[i % 3];
        std::vector<double> row;
        for (int j = 0; j < 4; ++j) row.push_back(c[j] + normal());
        row.push_back(std::sin(row[0]) + 0.25 * row[1] - 0.1 * row[2] + row[3] * 0.05);
        rows.push_back(row);
    }
    return rows;
}

class ScriptedCancel : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return CheckCancel(); }
    bool CheckCancel() const override { return ++fPolls > fLimit; }
    mutable long fPolls = 0;
    long fLimit = LONG_MAX;
};

TEST(RBFSearch, RangeFromTheAutomaticCountAndTheCriterion) {
    for (C::ActivationFunction activation : {C::ActNormRadialBasis, C::ActRadialBasis}) {
        SCOPED_TRACE(activation);
        VectorRecordSource training(FourInputBlobs());
        RBFSettings settings(4, {1}, 1000);
        settings.SetActivFnHiddenLayer(activation);
        RBFFactory factory;
        std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, nullptr));
        ASSERT_NE(alg, nullptr);
        AkCluster_820::ClusterTestHooks::Reset();
        ASSERT_TRUE(alg->SelectArchitecture().IsOK()) << alg->GetStatus().GetErrorCode();
        std::vector<std::string> expected = {"PreCluster", "AutoCluster(1,10)"};
        for (int k = activation == C::ActNormRadialBasis ? 2 : 1; k <= 10; ++k)
            expected.push_back("Cluster(" + std::to_string(k) + ")");
        EXPECT_EQ(AkCluster_820::ClusterTestHooks::CallLog(), expected) << "the automatic count must be 3";
        EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusTrained);
        EXPECT_EQ(alg->GetStopReason(), C::StoppedComputed);
        EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(alg->GetTestingError()));
        // The kept criterion is the BIC of the chosen count and its training error.
        const int k = alg->GetNumberOfHiddenUnits();
        const double e = alg->GetTrainingError();
        const double p = 4 + 1 + 1;
        const double b = activation == C::ActNormRadialBasis ? 0.0 : 1.0;
        EXPECT_NEAR(alg->GetTrainingBIC(), 1000.0 * std::log(2.0 * e / 1000.0) + std::log(1000.0) * (k * p + b), 1e-9);
        EXPECT_EQ(alg->GetSettings()->GetNumHiddenUnits(1), k);
        EXPECT_TRUE(alg->GetSettings()->GetUserSetNHidUnits());
        EXPECT_EQ(alg->GetNetwork()->GetNUnits(1), k);
        EXPECT_NEAR(alg->GetOptimizer()->GetEstError(), e, 1e-12 * e);
        // The kept network scores with its own fit: the error of a pass equals the kept one.
        VectorRecordSource again(FourInputBlobs());
        EXPECT_NEAR(alg->GetErrorOnData(again, 1000), e, 1e-9 * e);
        AkCluster_820::ClusterTestHooks::Reset();
    }
}

TEST(RBFSearch, CancelInsideTheSearch) {
    for (long limit : {3L, 40L, 2000L}) {
        SCOPED_TRACE(limit);
        VectorRecordSource training(FourInputBlobs());
        ScriptedCancel cancel;
        RBFSettings settings(4, {1}, 1000);
        settings.SetCancelPointer(&cancel);
        RBFFactory factory;
        std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, nullptr));
        ASSERT_NE(alg, nullptr);
        cancel.fLimit = cancel.fPolls + limit;
        alg->SelectArchitecture();
        EXPECT_EQ(alg->GetStatus().GetErrorCode(), NNStatus::kCancelled);
        EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusCancelled);
        EXPECT_EQ(alg->GetNetwork(), nullptr);
    }
}

TEST(RBFSearch, FailedFirstClusteringEndsWith50001) {
    VectorRecordSource training(FourInputBlobs());
    RBFSettings settings(4, {1}, 1000);
    settings.SetNHiddenUnitsRange(2, 4);
    RBFFactory factory;
    std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, nullptr));
    AkCluster_820::ClusterTestHooks::Reset();
    AkCluster_820::ClusterTestHooks::FailCall("Cluster", 55);
    std::streambuf* saved = std::cerr.rdbuf(nullptr);
    const AkCommon_820::AkStatus status = alg->SelectArchitecture();
    std::cerr.rdbuf(saved);
    std::cerr.clear();
    EXPECT_EQ(status.GetErrorCode(), NNStatus::kCannotCreateModel);
    EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusInconsistent);
    EXPECT_EQ(alg->Train(1000, -1).GetErrorCode(), 0) << "a guarded operation does nothing";
    EXPECT_EQ(alg->GetStatus().GetErrorCode(), NNStatus::kCannotCreateModel);
    AkCluster_820::ClusterTestHooks::Reset();
}

} // namespace
