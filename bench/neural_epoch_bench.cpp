// Trains a 20-10-1 tanh perceptron with identity output by mini-batch gradient descent (batch
// 200, momentum 0.9) on generated rows held in memory (by default 100,000 rows of 20 inputs:
// y = sum of a_j tanh(x . b_j) + noise) and prints the seconds per epoch, an epoch being a pass
// of updates over all rows with the verifying cycle that follows it. Then scaled conjugate
// gradient runs on the same rows and the data passes per second are printed. The same rows go
// to scikit-learn's MLPRegressor (tools/bench/neural_reference.py under /usr/bin/python3,
// skipped with a message when it is not installed): solver "sgd" with the same network, batch
// and momentum, and solver "lbfgs", whose loss-and-gradient evaluations (one pass each) per
// second stand beside ours. One thread each.
//
// Usage: neural_epoch_bench [rows] [--epochs n] [--no-python]

#include "neuralfit/common/AkRandom.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/settings/MLPSettings.h"
#include "neuralfit/settings/MLPStopRules.h"
#include "neuralfit/training/GradientDescentMBO.h"
#include "neuralfit/training/ScaledConjGrad.h"

#include "BenchPeers.h"
#include "VectorRecordSource.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace AkNNCommon_820;
using namespace AkNeural_820;
using namespace akbench;

namespace {

constexpr long kDefaultRows = 100000;
constexpr int kInputs = 20;
constexpr int kHidden = 10;
constexpr int kBatch = 200;
constexpr double kMomentum = 0.9;
constexpr int kDefaultEpochs = 5;
constexpr int kScgPasses = 20;
// The ratio printed is scikit-learn's seconds per epoch over ours on the same network and data;
// the speed asked of the trainer is at least twice scikit-learn's (a ratio of 2).
constexpr double kTarget = 2.0;

std::vector<std::vector<double>> Generate(long rows) {
    std::mt19937_64 rng(20261217);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<std::vector<double>> b(3, std::vector<double>(kInputs));
    for (auto& v : b)
        for (double& x : v) x = 0.3 * normal(rng);
    const double a[3] = {1.0, -0.5, 0.8};
    std::vector<std::vector<double>> data;
    data.reserve(static_cast<std::size_t>(rows));
    for (long r = 0; r < rows; ++r) {
        std::vector<double> row(kInputs + 1);
        double y = 0.0;
        for (int j = 0; j < kInputs; ++j) row[j] = normal(rng);
        for (int k = 0; k < 3; ++k) {
            double s = 0.0;
            for (int j = 0; j < kInputs; ++j) s += row[j] * b[k][j];
            y += a[k] * std::tanh(s);
        }
        row[kInputs] = y + 0.1 * normal(rng);
        data.push_back(row);
    }
    return data;
}

MLPSettings Settings(long rows, int maxPasses) {
    MLPSettings settings(kInputs, {1}, static_cast<int>(rows));
    settings.SetNumHiddenLayers(1);
    settings.SetNumHiddenUnits(kHidden, 1);
    settings.SetActivFnHiddenLayer(ActTanH);
    settings.SetActivFnOutputLayer(ActIdentity);
    settings.SetTrainingMethodAndType(GradientDescent, MiniBatchTraining);
    settings.SetMiniBatchSize(kBatch);
    settings.SetNTrainRecords(static_cast<int>(rows));
    settings.SetAlpha(kMomentum);
    MLPStopRules rules;
    rules.SetMaxNDataPasses(maxPasses);
    rules.SetMinRelativeChangeError(0.0);
    rules.SetMinErrorRatio(0.0);
    rules.SetGradientNormLimit(0.0);
    rules.SetAccuracy(200.0);
    rules.SetMaxTime(1e9);
    rules.SetMaxNStepsTrackError(1000000);
    settings.SetStopRules(&rules);
    return settings;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    long rows = kDefaultRows;
    int epochs = kDefaultEpochs;
    bool python = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--epochs") == 0 && i + 1 < argc)
            epochs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--no-python") == 0)
            python = false;
        else
            rows = std::atol(argv[i]);
    }
    if (rows < kBatch || epochs < 1) {
        std::fprintf(stderr, "usage: neural_epoch_bench [rows >= %d] [--epochs n >= 1] [--no-python]\n", kBatch);
        return 1;
    }
    PrintMachine();
    std::printf("data: %ld rows, %d inputs, network %d-%d-1 tanh, batch %d, momentum %.1f, %d epochs\n", rows, kInputs,
                kInputs, kHidden, kBatch, kMomentum, epochs);
    const std::vector<std::vector<double>> data = Generate(rows);
    aktest::VectorRecordSource source(data);

    // The set-up pass counts one data pass, every verifying cycle two (the pass that ended and
    // the training error pass).
    MLPSettings settings = Settings(rows, 1 + 2 * epochs);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(7, true);
    net.InitializeWeights(rng, -0.5, 0.5);
    GradientDescentMBO gd(settings, &net, kInputs + 1, kBatch, rng);
    auto start = std::chrono::steady_clock::now();
    gd.Optimize(source, nullptr, static_cast<int>(rows), 0);
    const double ourEpoch = Seconds(start) / epochs;
    std::printf("ours: mini-batch seconds per epoch: %.4f (%d updates, training error %.17g)\n", ourEpoch,
                gd.GetNumberOfIterations(), gd.GetTrainingError());

    MLPSettings scgSettings = Settings(rows, kScgPasses);
    scgSettings.SetTrainingMethodAndType(ScaledConjugateGradient, BatchTraining);
    NNetwork scgNet(scgSettings);
    scgNet.InitializeWeights(rng, -0.5, 0.5);
    ScaledConjGrad scg(scgSettings, &scgNet);
    source.NewPass();
    start = std::chrono::steady_clock::now();
    scg.Optimize(source, nullptr, static_cast<int>(rows), 0);
    const double scgSeconds = Seconds(start);
    const double ourPassesPerSecond = scg.GetNumberOfDataPasses() / scgSeconds;
    std::printf("ours: scaled conjugate gradient data passes per second: %.3f (%d passes, training error %.17g)\n",
                ourPassesPerSecond, scg.GetNumberOfDataPasses(), scg.GetTrainingError());

    if (!python) return 0;
    const std::string py = "/usr/bin/python3";
    if (access(py.c_str(), X_OK) != 0) {
        std::printf("scikit-learn: /usr/bin/python3 not installed, skipped\n");
        return 0;
    }
    TempDataFile file(data, "neural_epoch_bench");
    if (!file.Ok()) return 1;
    PeerValues values;
    std::printf("scikit-learn MLPRegressor (tools/bench/neural_reference.py):\n");
    if (!RunPeer({py, std::string(AK_SOURCE_DIR) + "/tools/bench/neural_reference.py", file.Path(),
                  std::to_string(kInputs), std::to_string(epochs)},
                 values))
        return 0;
    PrintRatio("sklearn sgd s/epoch", PeerSeconds(values, "sgd seconds per epoch"), "ours s/epoch", ourEpoch, kTarget);
    const double lbfgs = PeerNumber(values, "lbfgs evaluations per second");
    std::printf("  data passes per second: ours (scaled conjugate gradient) %.3f, sklearn lbfgs evaluations %.3f\n",
                ourPassesPerSecond, lbfgs);
    if (lbfgs > 0.0) PrintRatio("ours passes/s", ourPassesPerSecond, "sklearn lbfgs evals/s", lbfgs, 0.0);
    return 0;
}
