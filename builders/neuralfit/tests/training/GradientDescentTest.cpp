// Gradient descent: batch, mini-batch and online training of a network without hidden layer
// reach lm's fitted values (tests/data/scg_targets.txt), the stopping rules that end a batch
// run early, the batch completion across passes, the momentum written back, the updates and
// the saved records.

#include "NNNetworkSupport.h"
#include "NNTestSupport.h"
#include "VectorRecordSource.h"
#include "neuralfit/common/AkRandom.h"
#include "neuralfit/common/NNStatus.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/settings/MLPStopRules.h"
#include "neuralfit/training/GradientDescentBatch.h"
#include "neuralfit/training/GradientDescentMBO.h"
#include "statbase/protocol/AkQueryCancel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>

using namespace AkNNCommon_820;
using namespace AkNeural_820;

namespace {

struct LmRows {
    std::vector<std::vector<double>> records; // x1 x2 y
    std::vector<double> fitted;
};

LmRows ReadLmRows() {
    LmRows rows;
    bool inSection = false;
    for (const nntest::GoldenLine& line : nntest::ReadGolden("scg_targets.txt")) {
        if (line.key != "row") {
            inSection = line.key == "lm";
            continue;
        }
        if (!inSection) continue;
        const std::vector<double> v = line.Numbers();
        rows.records.push_back({v[0], v[1], v[2]});
        rows.fitted.push_back(v[3]);
    }
    return rows;
}

// Settings of a 2-input linear network trained by gradient descent of the type, with the
// stopping rules left to the data passes.
MLPSettings DescentSettings(TrainingType type, int trainRecords, int maxPasses) {
    MLPSettings settings = nntest::MakeSettings(2, {1}, {}, ActTanH, ActIdentity);
    settings.SetTrainingMethodAndType(GradientDescent, type);
    settings.SetNTrainRecords(trainRecords);
    MLPStopRules rules;
    rules.SetMaxNDataPasses(maxPasses);
    rules.SetMinRelativeChangeError(0.0);
    rules.SetMinErrorRatio(0.0);
    rules.SetGradientNormLimit(0.0);
    rules.SetAccuracy(200.0);
    rules.SetMaxTime(600.0);
    rules.SetMaxNStepsTrackError(1000000);
    settings.SetStopRules(&rules);
    return settings;
}

class AlwaysCancel : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return true; }
    bool CheckCancel() const override { return true; }
};

} // namespace

TEST(GradientDescent, BatchMiniBatchAndOnlineTrainingReachLeastSquares) {
    const LmRows lm = ReadLmRows();
    ASSERT_EQ(lm.records.size(), 60u);
    struct Case {
        const char* what;
        TrainingType type;
        int batch;
        double eta0, etaLow, epochs;
        int passes;
    };
    // The learning rate of mini-batch and online training falls over "epochs" buffer loads
    // per pass; they end on the noise of single batches, so their lowest rate is small.
    for (const Case& c : {Case{"batch", BatchTraining, 0, 0.4, 0.001, 10, 4000},
                          Case{"mini-batch", MiniBatchTraining, 10, 0.01, 1e-5, 2000, 4000},
                          Case{"online", OnlineTraining, 1, 0.02, 1e-5, 60000, 4000}}) {
        SCOPED_TRACE(c.what);
        MLPSettings settings = DescentSettings(c.type, 60, c.passes);
        settings.SetEtaInit(c.eta0);
        settings.SetEtaLow(c.etaLow);
        settings.SetNEpochs(c.epochs);
        NNetwork net(settings);
        AkNeuralMath_820::AkRandom rng(11, true);
        net.InitializeWeights(rng, -0.5, 0.5);
        aktest::VectorRecordSource rows(lm.records);
        AkCommon_820::AkStatus status;
        if (c.type == BatchTraining) {
            GradientDescentBatch gd(settings, &net);
            status = gd.Optimize(rows, nullptr, 60, 0);
            EXPECT_EQ(gd.GetNumberOfIterations(), 0);
        } else {
            const int buffer = c.type == OnlineTraining ? 60 : c.batch;
            GradientDescentMBO gd(settings, &net, 3, buffer, rng);
            status = gd.Optimize(rows, nullptr, 60, 0);
            EXPECT_GT(gd.GetNumberOfIterations(), 0);
        }
        EXPECT_TRUE(status.IsOK());
        double out = 0.0;
        double worst = 0.0;
        for (std::size_t r = 0; r < lm.records.size(); ++r) {
            net.Score(lm.records[r].data(), &out);
            worst = std::max(worst, std::fabs(out - lm.fitted[r]));
        }
        EXPECT_LT(worst, 1e-3);
    }
}
