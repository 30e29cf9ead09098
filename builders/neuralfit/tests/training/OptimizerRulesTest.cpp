// The rules that decide how the weight optimizers move and stop, each on a small network where
// the rule decides the outcome: the maximum time, data passes, error ratio and accuracy rules
// of scaled conjugate gradient and batch gradient descent; the halving of the batch learning
// rate, the mini-batch rate's decay and scaled conjugate gradient's lambda, each against the
// step rule applied by hand to the network's own errors and gradients.

#include "NNNetworkSupport.h"
#include "VectorRecordSource.h"
#include "neuralfit/common/AkRandom.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/settings/MLPStopRules.h"
#include "neuralfit/training/GradientDescentBatch.h"
#include "neuralfit/training/GradientDescentMBO.h"
#include "neuralfit/training/ScaledConjGrad.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <valarray>

namespace optimizer_rules_test {

using namespace AkNNCommon_820;
using namespace AkNeural_820;
using AkCommon_820::AkMV;

// Twenty records of a linear target with a little curvature: x1, x2, y.
std::vector<std::vector<double>> RegressionRows() {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 20; ++i) {
        const double x1 = i / 10.0 - 1.0, x2 = std::sin(1.3 * i);
        rows.push_back({x1, x2, 0.5 * x1 - x2 + 0.2 * std::cos(3.0 * i)});
    }
    return rows;
}

// Twenty records of two classes split at x = 0.15, with the class as two target units.
std::vector<std::vector<double>> ClassRows() {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 20; ++i) {
        const double x = i / 10.0 - 0.95;
        const bool high = x > 0.15;
        rows.push_back({x, high ? 0.0 : 1.0, high ? 1.0 : 0.0});
    }
    return rows;
}

// Every stopping rule off but the data passes; the others as given.
void Rules(MLPSettings& settings, int maxPasses, double maxTime = 600.0, double minErrorRatio = 0.0,
           double accuracy = 200.0) {
    MLPStopRules rules;
    rules.SetMaxNDataPasses(maxPasses);
    rules.SetMinRelativeChangeError(0.0);
    rules.SetMinErrorRatio(minErrorRatio);
    rules.SetGradientNormLimit(0.0);
    rules.SetAccuracy(accuracy);
    rules.SetMaxTime(maxTime);
    rules.SetMaxNStepsTrackError(1000000);
    settings.SetStopRules(&rules);
    settings.SetNSkippedReports(0);
}

// What every report of a run said.
class Reports : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        passes.push_back(report->DiscreteMeasure("dataPasses"));
        ratios.push_back(report->ScaleMeasure("errorRatio"));
        accuracies.push_back(report->ScaleMeasure("accuracy"));
        return 0;
    }
    std::vector<int> passes;
    std::vector<double> ratios;
    std::vector<double> accuracies;
};

// Answers true after many polls: a run that no longer ends by its rules (a changed rule may
// repeat one failing trial for ever) ends cancelled, which the tests see as a failure.
class PollLimit : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return CheckCancel(); }
    bool CheckCancel() const override { return ++fPolls > 100000; }

private:
    mutable int fPolls = 0;
};

enum class Optimizer { kScaledConjGrad, kBatchDescent };

struct Outcome {
    int reason = -1;
    int passes = -1;
    Reports reports;
};

// Trains a network without hidden layer from fixed starting weights.
Outcome Train(Optimizer kind, MLPSettings settings, const std::vector<std::vector<double>>& rows) {
    Outcome outcome;
    settings.SetProgressListener(&outcome.reports);
    PollLimit guard;
    settings.SetCancelPointer(&guard);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(17, true);
    net.InitializeWeights(rng, -0.5, 0.5);
    aktest::VectorRecordSource source(rows);
    const int n = static_cast<int>(rows.size());
    std::unique_ptr<ScaledConjGrad> optimizer(kind == Optimizer::kScaledConjGrad ? new ScaledConjGrad(settings, &net)
                                                                                 : new GradientDescentBatch(settings, &net));
    EXPECT_TRUE(optimizer->Optimize(source, nullptr, n, 0).IsOK());
    outcome.reason = optimizer->GetStopReason();
    outcome.passes = optimizer->GetNumberOfDataPasses();
    return outcome;
}

MLPSettings RegressionSettings(Optimizer kind) {
    MLPSettings settings = nntest::MakeSettings(2, {1}, {}, ActTanH, ActIdentity);
    if (kind == Optimizer::kBatchDescent) {
        settings.SetTrainingMethodAndType(GradientDescent, BatchTraining);
        settings.SetEtaInit(0.01);  // small enough for every first trial to lower the error
        settings.SetAlpha(0.0);
    }
    return settings;
}

MLPSettings ClassSettings(Optimizer kind) {
    MLPSettings settings = nntest::MakeSettings(1, {2}, {}, ActTanH, ActSoftMax);
    if (kind == Optimizer::kBatchDescent) {
        settings.SetTrainingMethodAndType(GradientDescent, BatchTraining);
        settings.SetEtaInit(0.05);
        settings.SetAlpha(0.0);
    }
    return settings;
}

const char* Name(Optimizer kind) { return kind == Optimizer::kScaledConjGrad ? "scaled conjugate gradient" : "batch descent"; }

// The passes at the first check: scaled conjugate gradient's first step takes two passes after
// the starting one, a descent step one; each later successful step as many.
int FirstCheck(Optimizer kind) { return kind == Optimizer::kScaledConjGrad ? 3 : 2; }
int Step(Optimizer kind) { return kind == Optimizer::kScaledConjGrad ? 2 : 1; }

TEST(OptimizerRules, MaximumDataPassesAndTime) {
    const auto rows = RegressionRows();
    for (Optimizer kind : {Optimizer::kScaledConjGrad, Optimizer::kBatchDescent}) {
        SCOPED_TRACE(Name(kind));
        // The run ends at the first check where the passes reach the maximum, not one later.
        for (int checks : {1, 2, 4}) {
            const int maximum = FirstCheck(kind) + (checks - 1) * Step(kind);
            MLPSettings settings = RegressionSettings(kind);
            Rules(settings, maximum);
            const Outcome o = Train(kind, settings, rows);
            EXPECT_EQ(o.reason, StoppedMaxDataPasses) << maximum;
            EXPECT_EQ(o.passes, maximum);
        }
        // A maximum between two checks ends the run at the next check.
        MLPSettings between = RegressionSettings(kind);
        Rules(between, FirstCheck(kind) + (kind == Optimizer::kScaledConjGrad ? 1 : 0));
        EXPECT_EQ(Train(kind, between, rows).passes, FirstCheck(kind) + Step(kind) * (kind == Optimizer::kScaledConjGrad ? 1 : 0));
        // No time at all ends the run at the first check, before the data passes are asked.
        MLPSettings noTime = RegressionSettings(kind);
        Rules(noTime, FirstCheck(kind), 0.0);
        const Outcome timed = Train(kind, noTime, rows);
        EXPECT_EQ(timed.reason, StoppedMaxTime);
        EXPECT_EQ(timed.passes, FirstCheck(kind));
    }
}

TEST(OptimizerRules, ErrorRatio) {
    const auto rows = RegressionRows();
    for (Optimizer kind : {Optimizer::kScaledConjGrad, Optimizer::kBatchDescent}) {
        SCOPED_TRACE(Name(kind));
        MLPSettings free = RegressionSettings(kind);
        Rules(free, 41);
        const Outcome reference = Train(kind, free, rows);
        ASSERT_EQ(reference.reason, StoppedMaxDataPasses);
        // The ratios reported after the steps (the first report of scaled conjugate gradient is
        // its starting point): a threshold between two successive ones stops the run at the
        // step of the lower, and only there.
        const std::vector<double>& r = reference.reports.ratios;
        ASSERT_GE(r.size(), 6u);
        for (size_t j : {2u, 4u}) {
            ASSERT_LT(r[j], r[j - 1]) << j;
            const double threshold = 0.5 * (r[j] + r[j - 1]);
            MLPSettings settings = RegressionSettings(kind);
            Rules(settings, 41, 600.0, threshold);
            const Outcome o = Train(kind, settings, rows);
            EXPECT_EQ(o.reason, StoppedErrorRatioLimit) << threshold;
            EXPECT_EQ(o.passes, reference.reports.passes[j]) << threshold;
            EXPECT_DOUBLE_EQ(o.reports.ratios.back(), r[j]);
        }
        // A ratio equal to the threshold does not stop the run.
        MLPSettings equal = RegressionSettings(kind);
        Rules(equal, reference.reports.passes[3], 600.0, r[2]);
        EXPECT_EQ(Train(kind, equal, rows).reason, StoppedMaxDataPasses);
    }
}

TEST(OptimizerRules, Accuracy) {
    const auto rows = ClassRows();
    for (Optimizer kind : {Optimizer::kScaledConjGrad, Optimizer::kBatchDescent}) {
        SCOPED_TRACE(Name(kind));
        MLPSettings free = ClassSettings(kind);
        Rules(free, 201);
        const Outcome reference = Train(kind, free, rows);
        const std::vector<double>& a = reference.reports.accuracies;
        // The first report at full accuracy, and one below it.
        size_t full = 0;
        while (full < a.size() && a[full] < 100.0) ++full;
        ASSERT_LT(full, a.size()) << "the classes are separable";
        size_t lower = 0;
        while (lower < full && !(a[lower] >= 60.0 && a[lower] < 100.0)) ++lower;
        for (const auto& [threshold, at] : {std::pair<double, size_t>{100.0, full}, {a[lower], lower}}) {
            if (at == full && threshold != 100.0) continue;
            MLPSettings settings = ClassSettings(kind);
            Rules(settings, 201, 600.0, 0.0, threshold);
            const Outcome o = Train(kind, settings, rows);
            EXPECT_EQ(o.reason, StoppedAccuracy) << threshold;
            EXPECT_EQ(o.passes, reference.reports.passes[at]) << threshold;
        }
    }
}

// Error and gradient of the network at w over the rows.
struct Evaluation {
    double error;
    std::valarray<double> gradient;
};

Evaluation Evaluate(NNetwork& net, const std::valarray<double>& w, const std::vector<std::vector<double>>& rows,
                    size_t from = 0, size_t count = 0) {
    const std::vector<std::vector<double>> part(rows.begin() + static_cast<std::ptrdiff_t>(from),
                                                count == 0 ? rows.end() : rows.begin() + static_cast<std::ptrdiff_t>(from + count));
    aktest::VectorRecordSource source(part);
    net.ResetForWeights();
    net.ResetForBatch();
    net.WeightsIn(w);
    int passed = 0;
    net.PassRecords(source, static_cast<int>(part.size()), passed, false, false);
    Evaluation e{net.GetAccumError(), std::valarray<double>()};
    net.GradientOut(e.gradient);
    return e;
}

std::valarray<double> StartWeights(MLPSettings settings) {
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(23, true);
    net.InitializeWeights(rng, -0.5, 0.5);
    std::valarray<double> w;
    net.WeightsOut(w);
    return w;
}

// The weights to a relative tolerance: the hand steps sum in another order than the network's
// unrolled vector sums, a difference that twenty conjugate steps grow to about 1e-10.
void ExpectWeights(const NNetwork& net, const std::valarray<double>& expected, double tolerance = 1e-12) {
    std::valarray<double> w;
    net.WeightsOut(w);
    ASSERT_EQ(w.size(), expected.size());
    for (size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], expected[i], tolerance * (1.0 + std::fabs(expected[i]))) << i;
}

// Batch descent halves the learning rate until a trial lowers the error and keeps the halved
// rate for the rest of the run.
TEST(OptimizerRules, BatchLearningRateHalving) {
    const auto rows = RegressionRows();
    MLPSettings settings = RegressionSettings(Optimizer::kBatchDescent);
    settings.SetEtaInit(3.0);  // far too large: the first step halves it several times
    const std::valarray<double> w0 = StartWeights(settings);

    // The rule by hand over four steps, counting the passes.
    NNetwork scratch(settings);
    std::valarray<double> w = w0;
    Evaluation at = Evaluate(scratch, w, rows);
    double eta = 3.0;
    int passes = 1;
    int halvings = 0;
    for (int step = 0; step < 4; ++step) {
        while (true) {
            const std::valarray<double> trial = w - eta * at.gradient;
            const Evaluation tried = Evaluate(scratch, trial, rows);
            ++passes;
            if (tried.error < at.error) {
                w = trial;
                at = tried;
                break;
            }
            eta *= 0.5;
            ++halvings;
        }
    }
    ASSERT_GE(halvings, 2) << "the fixture must halve the rate";

    Rules(settings, passes);
    PollLimit guard;
    settings.SetCancelPointer(&guard);
    NNetwork net(settings);
    net.WeightsIn(w0);
    aktest::VectorRecordSource source(rows);
    GradientDescentBatch descent(settings, &net);
    ASSERT_TRUE(descent.Optimize(source, nullptr, static_cast<int>(rows.size()), 0).IsOK());
    EXPECT_EQ(descent.GetStopReason(), StoppedMaxDataPasses);
    EXPECT_EQ(descent.GetNumberOfDataPasses(), passes);
    ExpectWeights(net, w);
}

// Mini-batch descent lowers its rate by one factor per buffer load, from the initial rate to
// the lowest over the epochs: eta_k = eta0 (etaLow / eta0)^(k / (loads per pass x epochs)).
TEST(OptimizerRules, MiniBatchRateDecay) {
    const auto rows = RegressionRows();
    MLPSettings settings = nntest::MakeSettings(2, {1}, {}, ActTanH, ActIdentity);
    settings.SetTrainingMethodAndType(GradientDescent, MiniBatchTraining);
    settings.SetNTrainRecords(20);
    settings.SetMiniBatchSize(5);
    settings.SetEtaInit(0.2);
    settings.SetEtaLow(0.002);
    settings.SetNEpochs(2);
    settings.SetAlpha(0.0);
    // One pass of four loads: the starting pass, the pass itself and its verifying pass.
    Rules(settings, 3);
    const std::valarray<double> w0 = StartWeights(settings);

    NNetwork scratch(settings);
    std::valarray<double> w = w0;
    const double factor = std::pow(0.002 / 0.2, 1.0 / (4.0 * 2.0));
    double eta = 0.2;
    int moved = 0;
    for (size_t load = 0; load < 4; ++load) {
        const Evaluation at = Evaluate(scratch, w, rows, load * 5, 5);
        const std::valarray<double> trial = w - eta * at.gradient;
        if (Evaluate(scratch, trial, rows, load * 5, 5).error < at.error) {
            w = trial;
            ++moved;
        }
        eta *= factor;
    }
    ASSERT_GE(moved, 3) << "the fixture's steps must move the weights";

    PollLimit guard;
    settings.SetCancelPointer(&guard);
    NNetwork net(settings);
    net.WeightsIn(w0);
    aktest::VectorRecordSource source(rows);
    AkNeuralMath_820::AkRandom rng(5, true);
    GradientDescentMBO descent(settings, &net, 3, 5, rng);
    ASSERT_TRUE(descent.Optimize(source, nullptr, 20, 0).IsOK());
    EXPECT_EQ(descent.GetStopReason(), StoppedMaxDataPasses);
    EXPECT_EQ(descent.GetNumberOfIterations(), 4);
    ExpectWeights(net, w);
}

// Scaled conjugate gradient (Moller 1993) by hand: the curvature along p from a small step,
// lambda raised where the curvature is not positive, the step accepted when the comparison
// ratio is not negative, lambda cut after a good step (comparison >= upper delta) and raised
// after a poor one (comparison < lower delta), restarts after as many steps as weights.
TEST(OptimizerRules, ScaledConjugateGradientLambda) {
    const auto rows = RegressionRows();
    MLPSettings settings = nntest::MakeSettings(2, {1}, {3}, ActTanH, ActIdentity);
    // Large starting weights: a rough start, with poor steps and a curvature that is not positive.
    const std::valarray<double> w0 = StartWeights(settings) * 20.0;
    const double sigma = settings.GetSigmaInit();
    const double upper = settings.GetUpperDelta();
    const double lower = settings.GetLowerDelta();
    const double reduction = settings.GetLambdaReduction();

    NNetwork scratch(settings);
    const size_t n = w0.size();
    auto dot = [](const std::valarray<double>& a, const std::valarray<double>& b) { return (a * b).sum(); };
    std::valarray<double> w = w0;
    Evaluation at = Evaluate(scratch, w, rows);
    std::valarray<double> r = -at.gradient, p = r, s(0.0, n);
    double lambda = settings.GetLambdaInit(), lambdaBar = 0.0, delta = 0.0;
    double pNorm = std::sqrt(dot(p, p));
    bool success = true;
    int passes = 1;
    int sinceRestart = 0;
    int poor = 0, good = 0, indefinite = 0;
    const int iterations = 20;
    for (int k = 0; k < iterations; ++k) {
        if (success) {
            const double sigmaK = sigma / pNorm;
            const Evaluation near = Evaluate(scratch, w + sigmaK * p, rows);
            ++passes;
            s = (near.gradient + r) / sigmaK;
            delta = dot(p, s);
        }
        delta += (lambda - lambdaBar) * pNorm * pNorm;
        if (delta <= 0.0) {
            ++indefinite;
            const double old = delta;
            delta = lambda * pNorm * pNorm - delta;
            lambda = 2.0 * (lambda - old / (pNorm * pNorm));
        }
        const double mu = dot(p, r);
        const double alpha = mu / delta;
        const Evaluation trial = Evaluate(scratch, w + alpha * p, rows);
        ++passes;
        ++sinceRestart;
        const double comparison = 2.0 * delta * (at.error - trial.error) / (mu * mu);
        const double usedNorm = pNorm;
        bool restarted = false;
        if (comparison >= 0.0) {
            w = w + alpha * p;
            const std::valarray<double> previous = r;
            at = trial;
            r = -at.gradient;
            const double rNorm = std::sqrt(dot(r, r));
            if (sinceRestart == static_cast<int>(n)) {
                p = r;
                sinceRestart = 0;
                pNorm = rNorm;
                restarted = true;
            } else {
                const double beta = (rNorm * rNorm - dot(r, previous)) / mu;
                p = r + beta * p;
                pNorm = std::sqrt(dot(p, p));
                if (comparison >= upper) {
                    lambda *= reduction;
                    ++good;
                }
            }
            lambdaBar = 0.0;
            success = true;
        } else {
            lambdaBar = lambda;
            success = false;
        }
        if (!restarted && comparison < lower) {
            lambda += (1.0 - comparison) * delta / (usedNorm * usedNorm);
            ++poor;
        }
    }
    ASSERT_TRUE(success) << "the fixture must end on a successful step";
    ASSERT_GT(good, 0);
    ASSERT_GT(poor, 0) << "the fixture must raise lambda after a poor step";
    ASSERT_GT(indefinite, 0) << "the fixture must meet a curvature that is not positive";

    Rules(settings, passes);
    PollLimit guard;
    settings.SetCancelPointer(&guard);
    NNetwork net(settings);
    net.WeightsIn(w0);
    aktest::VectorRecordSource source(rows);
    ScaledConjGrad scg(settings, &net);
    ASSERT_TRUE(scg.Optimize(source, nullptr, static_cast<int>(rows.size()), 0).IsOK());
    EXPECT_EQ(scg.GetStopReason(), StoppedMaxDataPasses);
    EXPECT_EQ(scg.GetNumberOfDataPasses(), passes);
    ExpectWeights(net, w, 1e-8);
}

}  // namespace optimizer_rules_test
