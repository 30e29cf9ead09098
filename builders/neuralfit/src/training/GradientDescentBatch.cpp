/*
 * Trains a perceptron by batch gradient descent with momentum, one full pass over the training
 * data per trial step. Each turn of the outer loop tries a step from the current weights and
 * halves the learning rate until the training error falls, then measures the test error if there
 * is test data and checks the stopping rules. The weights with the lowest test error are kept
 * beside their gradient and measures, and most stops return to them. The outcome is left in the
 * network and in the inherited status, error and timing members.
 */
#include "neuralfit/training/GradientDescentBatch.h"

#include "neuralfit/common/NNStatus.h"
#include "training/NNOptimConst.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/settings/MLPSettings.h"
#include "statbase/core/AkMV.h"
#include "training/NNMomentum.h"

#include <cmath>

using namespace AkNNCommon_820;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::MultiPassRecordIter;

namespace AkNeural_820 {

using namespace NNOptimConst;

namespace {

const char kTag[] = "GDB";
const char kClassName[] = "GradientDescentBatch";
constexpr double kEtaShrink = 0.5;

// Divides by the mean of the two errors, so the order of the arguments does not matter: 2.0 and
// 1.0 give 1 / 1.5, about 0.67. kTiny keeps the division defined when both errors are 0.
double RelativeChange(double newError, double oldError) {
    return std::fabs(newError - oldError) / ((oldError + newError) * 0.5 + kTiny);
}

// Whether every trial weight equals the current one: the step has become too small to move.
bool SameWeights(const std::valarray<double>& a, const std::valarray<double>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The measures the run returns to when it ends away from the best test error.
struct Measures {
    double accuracy, errorRatio, relChange, testNew, trainNew, trainPrev, testPrev, gradNorm;
};

} // namespace

GradientDescentBatch::GradientDescentBatch(MLPSettings& settings, NNetwork* network) : ScaledConjGrad(settings, network) {
    fAccuracy = 0.0;
}

const char* GradientDescentBatch::ClassName() const { return kClassName; }

const char* GradientDescentBatch::Tag() const { return kTag; }

// Starts from the weights the network holds on entry, so they must be initialized beforehand. A
// null test iterator switches off the test error, the best-weights tracking and the rule that
// counts steps without improvement. An error comes back for cancellation or a training error that
// is not finite; other stops are reported through fStopReason.
AkStatus GradientDescentBatch::Optimize(MultiPassRecordIter& training, MultiPassRecordIter* test, int nTraining,
                                        int nTest) {
    AkStatus result;
    fStartClock = std::clock();
    const MLPSettings& settings = *fpSettings;
    const double maxTime = settings.GetMaxTime();
    double alpha = settings.GetAlpha();
    const double alphaReduction = settings.GetAlphaReduction();
    const double minRelChange = settings.GetMinRelativeChangeError();
    const double minErrorRatio = settings.GetMinErrorRatio();
    const double gradientLimit = settings.GetGradientNormLimit();
    const int maxDataPasses = settings.GetMaxNDataPasses();
    const int maxStepsTrack = settings.GetMaxNStepsTrackError();
    const double accuracyThreshold = settings.GetAccuracy() * kPercentToFraction;
    double eta = settings.GetEtaInit();

    NNetwork& net = *fpNetwork;
    const int n = net.GetNumberOfWeights();
    std::valarray<double> w(0.0, n), trial(0.0, n), change(0.0, n), bestW(0.0, n), bestG(0.0, n);
    net.WeightsOut(w);
    fAlgStatus = StatusInProgress;
    fNDataPasses = 0;
    const bool withTest = test != nullptr;

    int testCount = 0;
    double bestTest = AkMV::Missing();
    // Measures the starting weights on the test data, so the first step already has a test error
    // to beat.
    if (withTest) {
        net.ResetForBatch();
        net.PassRecords(*test, nTest, testCount, true, true);
        test->NewPass();
        fTestErrorNew = fTestErrorPrev = net.GetAccumError();
        fAccuracy = net.GetAccuracy();
        bestTest = fTestErrorNew;
    }
    Measures best{};
    auto current = [&]() {
        return Measures{fAccuracy,     fErrorRatio,     fRelChangeInErr, fTestErrorNew,
                        fTrainErrorNew, fTrainErrorPrev, fTestErrorPrev, fLastGradientNorm};
    };

    double nullError = 0.0;
    bool firstTurn = true;
    bool firstTrial = true;
    bool stopped = false;
    int cycle = 1;
    int bestCycle = 1;
    int k = 0;
    int count = 0;
    while (!stopped && !IsCanceled()) {
        if (firstTurn) {
            firstTurn = false;
            net.SetComputeAverages(true);
            net.ResetForBatch();
            TrainingPass(training, withTest, nTraining, count);
            fNRecordsProcessed = testCount + count;
            fAccumError = fTrainErrorNew = fTrainErrorPrev = net.GetAccumError();
            // No step has been taken yet, so these are marked missing.
            fRelChangeInErr = fErrorRatio = AkMV::Missing();
            // The starting weights are the first best, matching bestCycle = 1. If no step improves
            // the test error, the run can return to them.
            bestW = w;
            if (fAccumGradient.size() != static_cast<std::size_t>(n)) fAccumGradient.resize(n);
            net.GradientOut(fAccumGradient);
            bestG = fAccumGradient;
            net.SetComputeAverages(false);
            fLastGradientNorm = net.GradientNorm();
            // Taken after the gradient norm is set, because the snapshot includes it.
            if (withTest) best = current();
            if (gradientLimit > fLastGradientNorm) {
                fAlgStatus = StatusTrained;
                fStopReason = StoppedSmallGradient;
                stopped = true;
            }
        }

        // One step: the learning rate halves until the error falls; every try polls the
        // cancel object, and a trial that no longer moves the weights ends the run.
        bool success = false;
        // The rate is declared outside both loops, so its halvings carry over to later steps: 0.4
        // after two rejected trials is 0.1. Time and data pass limits are not checked in here, so
        // a step may run past them.
        double newError = 0.0;
        while (!stopped && !IsCanceled()) {
            CapMomentum(alpha, eta, fAccumGradient, change, alphaReduction);
            MomentumTrial(trial, w, eta, fAccumGradient, alpha, change);
            if (SameWeights(trial, w)) {
                fAlgStatus = StatusTrained;
                fStopReason = StoppedErrorChangeLimit;
                stopped = true;
                break;
            }
            // The first trial pass also gathers the error averages, which give the fixed
            // denominator of the error ratio. With nullError 10, a new error of 2 gives 0.2.
            if (firstTrial) net.SetComputeErrorAverages(true);
            net.ResetForWeights();
            net.WeightsIn(trial);
            TrainingPass(training, withTest, nTraining, count);
            newError = net.GetAccumError();
            if (firstTrial) {
                net.SetComputeErrorAverages(false);
                nullError = net.GetErrorAverages();
                firstTrial = false;
            }
            fLastGradientNorm = net.GradientNorm();
            // Tested before the comparisons below, since a NaN error compares false and would look
            // like an ordinary rejected step.
            if (!std::isfinite(newError)) {
                // A diverged network: keep the last weights that gave a finite error.
                net.ResetForWeights();
                net.WeightsIn(w);
                fAlgStatus = StatusInconsistent;
                result = NNStatus::Error(NNStatus::kCannotCreateModel);
                stopped = true;
                break;
            }
            if (gradientLimit > fLastGradientNorm) {
                // The trial weights stay, whether or not the error fell.
                fRelChangeInErr = RelativeChange(newError, fAccumError);
                fAccumError = fTrainErrorNew = newError;
                net.GradientOut(fAccumGradient);
                fErrorRatio = newError / (nullError + kTiny);
                fAccuracy = net.GetAccuracy();
                fAlgStatus = StatusTrained;
                fStopReason = StoppedSmallGradient;
                stopped = true;
                break;
            }
            if (newError < fAccumError) {
                success = true;
                break;
            }
            eta *= kEtaShrink;
        }
        // Leaves at once, skipping the return to the best weights and the progress report.
        if (result.IsError()) break;
        if (success) {
            // The accepted step is the momentum input of the next trial, so it must be taken
            // before w is overwritten. It starts as zeros, which means the first trial has no
            // earlier step to build on.
            change = trial - w;
            w = trial;
            fRelChangeInErr = RelativeChange(newError, fAccumError);
            fAccumError = newError;
            fTrainErrorPrev = fTrainErrorNew;
            fTrainErrorNew = newError;
            net.GradientOut(fAccumGradient);
            fLastGradientNorm = net.GradientNorm();
            fErrorRatio = newError / (nullError + kTiny);
        }
        if (!success && !stopped) break; // cancelled between tries
        // Also advanced when the trial loop stopped the run, so cycle then differs from bestCycle
        // and the block below brings back the best weights.
        ++cycle;
        if (!stopped) {
            bool newBest = false;
            if (withTest) {
                fTestErrorPrev = fTestErrorNew;
                fTestErrorNew = TestPass(*test, nTest);
                fAccuracy = net.GetAccuracy();
                // A tie is not an improvement, so the earlier weights stay the best.
                if (fTestErrorNew < bestTest) {
                    newBest = true;
                    bestTest = fTestErrorNew;
                    bestW = w;
                    bestG = fAccumGradient;
                    best = current();
                    bestCycle = cycle;
                }
            }
            int reason = StoppedUndefined;
            fElapsedTime = SecondsSince(fStartClock);
            // The first rule that holds names the reason, so the order sets the priority. With
            // maxStepsTrack 1 and the best at cycle 4, cycle 5 without a better test error stops
            // the run.
            if (withTest && !newBest && cycle - bestCycle >= maxStepsTrack)
                reason = StoppedVerifyingCycle;
            else if (fElapsedTime >= maxTime)
                reason = StoppedMaxTime;
            else if (fNDataPasses >= maxDataPasses)
                reason = StoppedMaxDataPasses;
            else if (!AkMV::IsMissing(fRelChangeInErr) && minRelChange > fRelChangeInErr)
                reason = StoppedErrorChangeLimit;
            else if (!AkMV::IsMissing(fErrorRatio) && minErrorRatio > fErrorRatio)
                reason = StoppedErrorRatioLimit;
            else if (!AkMV::IsMissing(fAccuracy) && fAccuracy >= accuracyThreshold)
                reason = StoppedAccuracy;
            if (reason != StoppedUndefined) {
                fAlgStatus = StatusTrained;
                fStopReason = reason;
                stopped = true;
            }
        }
        // Weights, gradient and measures go back together so that they describe the same network.
        // A stop on accuracy is left out because the current weights are the ones that reached the
        // threshold.
        if (stopped && withTest && cycle != bestCycle && fStopReason != StoppedAccuracy) {
            net.ResetForWeights();
            net.WeightsIn(bestW);
            fAccumError = best.trainNew;
            fAccumGradient = bestG;
            fAccuracy = best.accuracy;
            fErrorRatio = best.errorRatio;
            fRelChangeInErr = best.relChange;
            fTestErrorNew = best.testNew;
            fTrainErrorNew = best.trainNew;
            fTrainErrorPrev = best.trainPrev;
            fTestErrorPrev = best.testPrev;
            fLastGradientNorm = best.gradNorm;
        }
        if (settings.GetProgressListener() != nullptr) {
            // A stop is reported whatever the counter says, so the listener also gets the final
            // state.
            if (k == 0 || stopped) {
                fElapsedTime = SecondsSince(fStartClock);
                Report(k);
            } else if (++k > settings.GetNSkippedReports()) {
                k = 0;
            }
        }
    }
    // Asked again after the loop, so a cancel replaces whatever status and result the run had
    // reached.
    if (IsCanceled()) {
        fAlgStatus = StatusCancelled;
        result = NNStatus::Error(NNStatus::kCancelled);
    }
    fElapsedTime = SecondsSince(fStartClock);
    return result;
}

} // namespace AkNeural_820
