/*
 * Trains a neural network's weights by scaled conjugate gradient and brings a trained network up
 * to date when records are added. Optimize drives full training: each round measures curvature
 * along a direction, tries a step, keeps or rejects it, and may then consult the stop rules.
 * Update continues from an earlier run, either with one batch step that builds on the stored error
 * and gradient or with momentum steps over a buffer of records. The statistics, gradient and
 * buffer outlive these calls, and paired binary and XML writers and readers store them in one
 * fixed field order.
 */
#include "neuralfit/training/ScaledConjGrad.h"

#include "neuralfit/common/NNBinaryIO.h"
#include "neuralfit/common/NNStatus.h"
#include "training/NNOptimConst.h"
#include "neuralfit/common/NNTrace.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/records/RecordBufferIter.h"
#include "neuralfit/settings/MLPSettings.h"
#include "neuralfit/training/MLPReporter.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/ProgressListener.h"
#include "statbase/xml/SaveXML.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace AkNNCommon_820;
using namespace AkNeural_820::NNBinaryIO;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::MultiPassRecordIter;

namespace AkNeural_820 {

using namespace NNOptimConst;

namespace {

// Its three characters are the 3 in kFixedBytes; a tag of another length would make the byte count
// returned by ReadObject disagree with the one from WriteObject.
const char kTag[] = "SCG";
const char kClassName[] = "ScaledConjGrad";
constexpr int kXMLDepth = 1;
// Tag, status, stop reason, three counters, seven measures, the gradient length, the
// accumulated error and the mini-batch size.
constexpr int kFixedBytes = 3 + 5 * kIntBytes + 7 * kDoubleBytes + kIntBytes + kDoubleBytes + kIntBytes;
// Status, stop reason, three counters, seven measures, the length, the error, the batch size.
constexpr int kFixedXMLItems = 15;

double Missing() { return AkMV::Missing(); }

// Turns a failed parse into the class's XML read failure, so that ReadObjectXML can list its
// fields in order without testing each one.
template <typename T>
void ParseOrFail(std::istream& in, T& value, const char* className) {
    if (!AkXML_820::ParseValue(in, value)) ThrowXMLReadFailure(className);
}

} // namespace

// The measures the run returns to when it ends on the best test error.
struct ScaledConjGrad::BestState {
    // Both brace assignments to this struct rely on the member order. All members are doubles, so
    // a reordering would still compile and would restore values into the wrong statistics.
    double accuracy = Missing();
    double relChange = Missing();
    double gradNorm = Missing();
    double testNew = Missing();
    double trainNew = Missing();
    double trainPrev = Missing();
    double testPrev = Missing();
};

// The settings and the network are held by pointer and not owned here, so both must outlive this
// object. A null network gives an empty gradient. The valarray constructor takes the value first
// and the count second, the reverse of std::vector.
ScaledConjGrad::ScaledConjGrad(MLPSettings& settings, NNetwork* network)
    : IOptimizationAlgorithm(settings), fpSettings(&settings), fpNetwork(network), fAlgStatus(StatusNotStarted),
      fStopReason(StoppedUndefined), fElapsedTime(0.0), fNIterations(0), fNDataPasses(0), fNRecordsProcessed(0),
      fTrainErrorPrev(Missing()), fTestErrorPrev(Missing()), fTrainErrorNew(Missing()), fTestErrorNew(Missing()),
      fLastGradientNorm(Missing()), fRelChangeInErr(Missing()), fErrorRatio(Missing()), fAccuracy(Missing()),
      fAccumGradient(0.0, network != nullptr ? network->GetNumberOfWeights() : 0), fAccumError(0.0),
      fMiniBatchSize(0), fStartClock(std::clock()), fLastClock(fStartClock) {}

ScaledConjGrad::~ScaledConjGrad() = default;

// By the C++ standard std::clock gives processor time, so a time limit compared with this need not
// match the time on the wall.
double ScaledConjGrad::SecondsSince(std::clock_t start) const {
    return static_cast<double>(std::clock() - start) / kClockTicksPerSecond;
}

// Also refreshes the stored clock and elapsed time, so calling it changes what is later reported.
// Reaching the limit exactly counts as reached.
bool ScaledConjGrad::ReachedTime(double limit) {
    fLastClock = std::clock();
    fElapsedTime = static_cast<double>(fLastClock - fStartClock) / kClockTicksPerSecond;
    return limit <= fElapsedTime;
}

// Neither resets the network nor loads weights; the caller does both first, since the error and
// gradient read afterwards must belong to one set of weights. With test data present the accuracy
// is left alone, because it then describes the test records.
void ScaledConjGrad::TrainingPass(MultiPassRecordIter& training, bool withTest, int nTraining, int& count) {
    fpNetwork->PassRecords(training, nTraining, count, false, !withTest);
    training.NewPass();
    ++fNDataPasses;
    if (!withTest) fAccuracy = fpNetwork->GetAccuracy();
}

// Resets the network's batch state itself and does not count as a data pass. Anything still needed
// from the preceding training pass, such as its gradient, must be read out before this call.
double ScaledConjGrad::TestPass(MultiPassRecordIter& test, int nTest) {
    int count = 0;
    fpNetwork->ResetForBatch();
    fpNetwork->PassRecords(test, nTest, count, true, true);
    test.NewPass();
    return fpNetwork->GetAccumError();
}

// Calls the listener when there is one and advances the report counter, which runs from 0 to
// the number of skipped reports and back.
void ScaledConjGrad::Report(int& k) {
    AkCommon_820::ProgressListener* listener = fpSettings->GetProgressListener();
    if (listener == nullptr) return;
    MLPReporter report(this);
    listener->OnProgress(&report);
    if (++k > fpSettings->GetNSkippedReports()) k = 0;
}

// The test pass and the six rules after a successful step; the stop reason, or 0 to go on.
int ScaledConjGrad::CheckStopRules(MultiPassRecordIter* test, int nTest, int step, int& bestStep, double& bestTest,
                                   BestState& best, const std::valarray<double>& w, std::valarray<double>& bestW,
                                   std::valarray<double>& bestG) {
    bool improved = false;
    if (test != nullptr) {
        // The previous test error is saved before the new pass overwrites it. The weights are not
        // reloaded, because the network still holds the step just accepted.
        fTestErrorPrev = fTestErrorNew;
        fTestErrorNew = TestPass(*test, nTest);
        fAccuracy = fpNetwork->GetAccuracy();
        logTrace(kNNTraceFile, kTraceDetail, "  %d times, Test Error is: %f", step, fTestErrorNew);
        logTrace(kNNTraceFile, kTraceDetail, "  %d times, Accuracy is  : %f", step, fAccuracy);
        // The comparison is strict, so a tie or a NaN is no improvement and the earlier best
        // stays. Weights, gradient and measures are saved together because a later return to this
        // point needs all of them to match.
        if (fTestErrorNew < bestTest) {
            improved = true;
            bestW = w;
            bestG = fAccumGradient;
            best = {fAccuracy, fRelChangeInErr, fLastGradientNorm, fTestErrorNew, fTrainErrorNew, fTrainErrorPrev,
                    fTestErrorPrev};
            bestStep = step;
            bestTest = fTestErrorNew;
        }
    }
    // Steps are counted by round, so rejected steps use up patience too. With the best at step 3
    // and a limit of 2, a successful step 5 without improvement stops the run, as 5 - 3 >= 2.
    if (test != nullptr && !improved && step - bestStep >= fpSettings->GetMaxNStepsTrackError()) {
        logTrace(kNNTraceFile, kTraceDetail, "Stop by Stopping Rule 1");
        return StoppedVerifyingCycle;
    }
    fElapsedTime = SecondsSince(fStartClock);
    if (fElapsedTime >= fpSettings->GetMaxTime()) {
        logTrace(kNNTraceFile, kTraceDetail, "Stop by Stopping Rule 2");
        return StoppedMaxTime;
    }
    // Training passes alone are counted: one at the start, then two for a round that follows a
    // success and one for a round that follows a failure. With a limit of 4 and steps that all
    // succeed, the count runs 1, 3, 5 and the run stops at 5.
    if (fNDataPasses >= fpSettings->GetMaxNDataPasses()) {
        logTrace(kNNTraceFile, kTraceDetail, "Stop by Stopping Rule 3");
        return StoppedMaxDataPasses;
    }
    // The measure is missing until a step has succeeded, and a missing value must not be compared
    // as a number.
    if (!AkMV::IsMissing(fRelChangeInErr) && fpSettings->GetMinRelativeChangeError() > fRelChangeInErr) {
        logTrace(kNNTraceFile, kTraceDetail, "Stop by Stopping Rule 4");
        return StoppedErrorChangeLimit;
    }
    if (!AkMV::IsMissing(fErrorRatio) && fpSettings->GetMinErrorRatio() > fErrorRatio) {
        logTrace(kNNTraceFile, kTraceDetail, "Stop by Stopping Rule 5");
        return StoppedErrorRatioLimit;
    }
    if (!AkMV::IsMissing(fAccuracy) && fAccuracy >= fpSettings->GetAccuracy() * kPercentToFraction) {
        logTrace(kNNTraceFile, kTraceDetail, "Stop by Stopping Rule 6");
        return StoppedAccuracy;
    }
    return StoppedUndefined;
}

// Throughout the loop w holds the last accepted weights and trial the candidate, while r, p and
// fAccumGradient belong to w. The settings are read once here, apart from the limits that
// CheckStopRules and the reports fetch as they go.
AkStatus ScaledConjGrad::Optimize(MultiPassRecordIter& training, MultiPassRecordIter* test, int nTraining,
                                  int nTest) {
    AkStatus result;
    fStartClock = std::clock();
    NNetwork& net = *fpNetwork;
    const int n = net.GetNumberOfWeights();
    std::valarray<double> w(0.0, n), trial(0.0, n), trialGrad(0.0, n), r(0.0, n), prevR(0.0, n), p(0.0, n),
        s(0.0, n), bestW(0.0, n), bestG(0.0, n);
    net.WeightsOut(w);
    fAlgStatus = StatusInProgress;
    fNDataPasses = 0;

    const double sigma = fpSettings->GetSigmaInit();
    const double lambdaInit = fpSettings->GetLambdaInit();
    const double upperDelta = fpSettings->GetUpperDelta();
    const double lowerDelta = fpSettings->GetLowerDelta();
    const double lambdaReduction = fpSettings->GetLambdaReduction();
    const double gradientLimit = fpSettings->GetGradientNormLimit();
    const bool withTest = test != nullptr;

    int testCount = 0;
    double bestTest = Missing();
    BestState best;
    // The starting weights are the first candidate for the best test error. Without this pass, a
    // run that only makes the test error worse would have nothing to return to.
    if (withTest) {
        fpNetwork->ResetForBatch();
        fpNetwork->PassRecords(*test, nTest, testCount, true, true);
        test->NewPass();
        fTestErrorNew = net.GetAccumError();
        fAccuracy = net.GetAccuracy();
        bestTest = fTestErrorPrev = fTestErrorNew;
    }
    // Averages are switched on for this first training pass alone and off again after it. The
    // matching error, nullError, is read after the next training pass.
    net.SetComputeAverages(true);
    net.ResetForBatch();
    int trainCount = 0;
    TrainingPass(training, withTest, nTraining, trainCount);
    // Taken from the starting passes only; later passes count into another variable and leave this
    // total alone. BatchUpdate later uses it as the number of previous records to pass.
    fNRecordsProcessed = testCount + trainCount;
    fAccumError = fTrainErrorNew = fTrainErrorPrev = net.GetAccumError();
    fRelChangeInErr = fErrorRatio = Missing();
    bestW = w;
    if (fAccumGradient.size() != static_cast<std::size_t>(n)) fAccumGradient.resize(n);
    net.GradientOut(fAccumGradient);
    bestG = fAccumGradient;
    fLastGradientNorm = net.GradientNorm();
    net.SetComputeAverages(false);
    if (withTest)
        best = {fAccuracy, fRelChangeInErr, fLastGradientNorm, fTestErrorNew, fTrainErrorNew, fTrainErrorPrev,
                fTestErrorPrev};

    // r is the negative gradient at w, and the first direction is plain steepest descent.
    r = -fAccumGradient;
    p = r;
    double pNorm = VectorNorm(p);
    fNIterations = 0;
    double lambda = lambdaInit;
    // The part of lambda that delta already contains: 0 after a success, when delta is measured
    // afresh, and the old lambda after a failure.
    double lambdaBar = 0.0;
    double delta = 0.0;
    double nullError = 0.0;
    int sinceRestart = 0;
    int step = 1;
    bool success = true;
    bool first = true;
    int bestStep = 1;
    int k = 0;
    int count = 0;

    while (true) {
        // Looked at once per round, so a cancel waits for up to three passes: the probe, the trial
        // step and the test data.
        if (IsCanceled()) break;
        ++fNIterations;
        if (success) {
            // Second-order information along p from a small step.
            const double sigmaK = sigma / pNorm;
            trial = w + sigmaK * p;
            net.ResetForWeights();
            net.WeightsIn(trial);
            if (first) net.SetComputeErrorAverages(true);
            TrainingPass(training, withTest, nTraining, count);
            net.GradientOut(trialGrad);
            if (first) {
                net.SetComputeErrorAverages(false);
                nullError = net.GetErrorAverages();
            }
            if (fNDataPasses == 2) {
                // The starting point's report: one data pass and the starting errors.
                fNDataPasses = 1;
                // This report waits for the probe pass because the error ratio needs nullError,
                // which did not exist before it. The pass count is lowered for the listener and
                // then put back, so that the data pass limit still sees the true number.
                fErrorRatio = fAccumError / (nullError + kTiny);
                Report(k);
                fNDataPasses = 2;
            }
            // Since r is minus the gradient at w, the sum is the change in gradient over the
            // probe. Divided by the step, it approximates the Hessian times p without ever forming
            // the Hessian.
            s = (trialGrad + r) / sigmaK;
            delta = VectorDotProduct(p, s);
        }
        first = false;
        // Only the part of lambda not yet in delta is added, which lets a failed step be retried
        // without another probe pass.
        delta += (lambda - lambdaBar) * pNorm * pNorm;
        // A curvature that is no longer a finite number (an overflow, or NaN from a diverged
        // network) ends the run; NaN would otherwise pass every comparison below.
        if (!std::isfinite(delta)) {
            fAlgStatus = StatusInconsistent;
            result = NNStatus::Error(NNStatus::kCannotCreateModel);
            break;
        }
        if (delta <= 0.0) {
            // The Hessian is not positive definite here: make it so.
            const double oldDelta = delta;
            // Example with p of length 1, lambda 1 and delta -3: delta becomes 4 and lambda 8. The
            // curvature without lambda was -4, and -4 + 8 is again 4, so the two stay consistent.
            // delta must change first, as it uses the old lambda.
            delta = lambda * pNorm * pNorm - delta;
            lambda = 2.0 * (lambda - oldDelta / (pNorm * pNorm));
        }
        const double mu = VectorDotProduct(p, r);
        // The minimum of the quadratic model along p. With mu = 2 and delta = 4 the step is 0.5
        // and the model predicts an error drop of mu * mu / (2 * delta) = 0.5.
        const double alpha = mu / delta;
        trial = w + alpha * p;
        net.ResetForWeights();
        net.WeightsIn(trial);
        TrainingPass(training, withTest, nTraining, count);
        const double newError = net.GetAccumError();
        ++sinceRestart;
        // A NaN here would make the comparison NaN, which counts as a failed step but leaves
        // lambda unchanged. The next round would then repeat the very same step, and the loop
        // would not end.
        if (!std::isfinite(newError)) {
            fAlgStatus = StatusInconsistent;
            result = NNStatus::Error(NNStatus::kCannotCreateModel);
            break;
        }
        // Actual error drop divided by the predicted one. With mu = 2, delta = 4 and a real drop
        // of 0.5 it is 1, a perfect fit; a negative value means the error rose. An unchanged error
        // gives 0 and is accepted.
        const double comparison = 2.0 * delta * (fAccumError - newError) / (mu * mu);
        // p and pNorm may be replaced below, but the change to lambda needs the length of the
        // direction that delta was measured on.
        const double usedNorm = pNorm;
        bool stopped = false;
        bool restarted = false;
        bool smallGradient = false;
        if (comparison >= 0.0) {
            w = trial;
            prevR = r;
            // Read now because the test pass in CheckStopRules reuses the same network.
            net.GradientOut(fAccumGradient);
            r = -fAccumGradient;
            // Change relative to the mean of both errors: from 10 to 8 it is 2 / 9, about 0.22.
            // kTiny keeps the divisor from being zero when both errors are 0.
            fRelChangeInErr = std::fabs(newError - fAccumError) / ((newError + fAccumError) * 0.5 + kTiny);
            fErrorRatio = newError / (nullError + kTiny);
            fAccumError = newError;
            fTrainErrorPrev = fTrainErrorNew;
            fTrainErrorNew = newError;
            const double rNorm = VectorNorm(r);
            fLastGradientNorm = rNorm;
            if (gradientLimit > rNorm) {
                fAlgStatus = StatusTrained;
                fStopReason = StoppedSmallGradient;
                stopped = smallGradient = true;
            } else if (sinceRestart == n) {
                // When a success brings the count to the number of weights, the search starts over
                // from the negative gradient. lambda is kept, and this step gets no test pass,
                // stop rules or progress report.
                p = r;
                sinceRestart = 0;
                pNorm = rNorm;
                restarted = true;
            } else {
                // Mixes in the old direction according to how much the gradient has turned. With
                // squared length 4, product 1 and mu = 6, beta is 0.5. mu must be the value from
                // the old p and r.
                const double beta = (rNorm * rNorm - VectorDotProduct(r, prevR)) / mu;
                p = r + beta * p;
                pNorm = VectorNorm(p);
                fLastGradientNorm = pNorm;
                // The model fitted well, so less damping is tried next; a factor of 0.25 would
                // take lambda from 8 to 2.
                if (comparison >= upperDelta) lambda *= lambdaReduction;
            }
            lambdaBar = 0.0;
            success = true;
        } else {
            // p, r and delta stay as they are for the retry. This must come before lambda grows
            // below, so that the next round adds just the growth to delta.
            lambdaBar = lambda;
            success = false;
        }
        // Applies to rejected steps and to accepted ones that fitted poorly. After a rejection
        // with comparison -1, the next round adds 2 * delta, so delta triples and the step shrinks
        // to a third.
        if (!stopped && !restarted && comparison < lowerDelta)
            lambda += (1.0 - comparison) * delta / (usedNorm * usedNorm);
        ++step;
        if (success && !restarted && !smallGradient) {
            const int reason = CheckStopRules(test, nTest, step, bestStep, bestTest, best, w, bestW, bestG);
            if (reason != StoppedUndefined) {
                fAlgStatus = StatusTrained;
                fStopReason = reason;
                stopped = true;
            }
        }
        // A stop on a small gradient comes without a test pass of its own, so with test data it
        // also leads back here. A stop on accuracy keeps the current weights, since they are the
        // ones that met the goal.
        if (stopped && withTest && bestStep != step && fStopReason != StoppedAccuracy) {
            // Back to the weights of the best test error.
            net.ResetForWeights();
            net.WeightsIn(bestW);
            fAccumError = best.trainNew;
            fAccumGradient = bestG;
            fTrainErrorPrev = best.trainPrev;
            fTestErrorPrev = best.testPrev;
            fTrainErrorNew = best.trainNew;
            fTestErrorNew = best.testNew;
            fLastGradientNorm = best.gradNorm;
            fRelChangeInErr = best.relChange;
            fAccuracy = best.accuracy;
            // Not part of the saved state; it follows from the restored training error and
            // nullError, which is fixed for the run.
            fErrorRatio = fAccumError / (nullError + kTiny);
        }
        if (success && !restarted && fpSettings->GetProgressListener() != nullptr) {
            // With two skipped reports, one success in three is reported, and k goes 1, 2, 0. The
            // step that ends the run is reported whatever k is.
            if (k == 0 || stopped) {
                fElapsedTime = SecondsSince(fStartClock);
                Report(k);
            } else if (++k > fpSettings->GetNSkippedReports()) {
                k = 0;
            }
        }
        if (stopped) break;
    }
    // Checked again after the loop, so a cancel noticed only now replaces a status or result set
    // inside it.
    if (IsCanceled()) {
        fAlgStatus = StatusCancelled;
        result = NNStatus::Error(NNStatus::kCancelled);
    }
    return result;
}

AkStatus ScaledConjGrad::Update(MultiPassRecordIter* previous, MultiPassRecordIter& added, int nAdded,
                                bool& improved) {
    // Every update type other than batch training goes to the mini-batch path.
    if (fpSettings->GetUpdateType() != BatchTraining) return MiniBatchUpdate(previous, added, nAdded, improved);
    return BatchUpdate(previous, added, nAdded, improved);
}

AkStatus ScaledConjGrad::BatchUpdate(MultiPassRecordIter* previous, MultiPassRecordIter& added, int nAdded,
                                     bool& improved) {
    NNetwork& net = *fpNetwork;
    improved = false;
    const double keptTime = fElapsedTime;
    // Read before the total is overwritten at the end, because it says how many records to take
    // from previous.
    const int nPrevious = fNRecordsProcessed;
    std::valarray<double> w;
    net.WeightsOut(w);
    // Error and gradient from the earlier run are loaded without a reset before the pass, so that
    // the sums afterwards cover old and added records at the current weights. This holds only
    // while the stored values belong to those weights.
    net.SetAccumError(fAccumError);
    net.GradientIn(fAccumGradient);
    fAlgStatus = StatusUpdating;
    fStartClock = std::clock();
    int countAdded = 0;
    int countPrevious = 0;
    net.PassRecords(added, nAdded, countAdded, false, false);
    added.NewPass();
    fAccumError = net.GetAccumError();
    net.GradientOut(fAccumGradient);
    std::valarray<double> r = -fAccumGradient;
    std::valarray<double> p = r;
    const double pNorm = VectorNorm(r);
    fLastGradientNorm = pNorm;
    const double lambda = fpSettings->GetLambdaInit();
    // Both record sets, at the weights just loaded.
    auto bothPasses = [&]() {
        if (previous != nullptr) {
            net.PassRecords(*previous, nPrevious, countPrevious, false, false);
            previous->NewPass();
        }
        // Runs without a reset between the two sets so that their sums combine; each caller resets
        // the network and loads its weights beforehand.
        net.PassRecords(added, nAdded, countAdded, false, false);
        added.NewPass();
        ++fNDataPasses;
    };
    if (!IsCanceled()) {
        const double sigmaK = fpSettings->GetSigmaInit() / pNorm;
        std::valarray<double> trial = w + sigmaK * p;
        net.ResetForWeights();
        net.WeightsIn(trial);
        bothPasses();
        std::valarray<double> g;
        net.GradientOut(g);
        const std::valarray<double> s = (g + r) / sigmaK;
        const double t = VectorDotProduct(p, s) + lambda * pNorm * pNorm;
        // One step of the method used in Optimize, with the same correction for non-positive
        // curvature. The new lambda is not worked out because no second round follows.
        const double delta = t > 0.0 ? t : lambda * pNorm * pNorm - t;
        const double mu = VectorDotProduct(p, r);
        const double alpha = mu / delta;
        if (!IsCanceled()) {
            trial = w + alpha * p;
            net.ResetForWeights();
            net.WeightsIn(trial);
            bothPasses();
            const double newError = net.GetAccumError();
            // Holds when the combined error did not rise. A NaN fails the test, so the old weights
            // go back in, and the stored error and gradient, taken at those weights, remain valid.
            if (2.0 * delta * (fAccumError - newError) / (mu * mu) >= 0.0) {
                improved = true;
                fAccumError = newError;
                net.GradientOut(fAccumGradient);
                fLastGradientNorm = net.GradientNorm();
            } else {
                net.WeightsIn(w);
            }
        }
    }
    if (IsCanceled()) {
        fAlgStatus = StatusCancelled;
        return NNStatus::Error(NNStatus::kCancelled);
    }
    fAlgStatus = StatusTrained;
    // The start clock was reset for this update, so the earlier time is added back to keep a
    // running total.
    fElapsedTime = keptTime + SecondsSince(fStartClock);
    fNRecordsProcessed = countAdded + countPrevious;
    fTrainErrorNew = fAccumError;
    fRelChangeInErr = fErrorRatio = fTrainErrorPrev = fTestErrorNew = fTestErrorPrev = Missing();
    return AkStatus();
}

AkStatus ScaledConjGrad::MiniBatchUpdate(MultiPassRecordIter*, MultiPassRecordIter& added, int nAdded,
                                         bool& improved) {
    NNetwork& net = *fpNetwork;
    const double eta = fpSettings->GetEtaLow();
    const double momentum = fpSettings->GetAlpha();
    if (!fpMiniBatch) {
        // The batch size is fixed when the buffer is created. While the buffer exists, including
        // one read from a file, a changed setting has no effect.
        fMiniBatchSize = fpSettings->GetMiniBatchSize();
        fpMiniBatch = std::make_unique<RecordBufferIter>(net.GetNInputs() + net.GetNOutputs(), fMiniBatchSize);
        fpMiniBatch->Clear();
    }
    improved = false;
    std::valarray<double> w;
    net.WeightsOut(w);
    // Starts at zero in each call, so momentum carries from batch to batch within an update but
    // not from one update to the next.
    std::valarray<double> change(0.0, w.size());
    std::valarray<double> trial(0.0, w.size());
    std::valarray<double> g(0.0, w.size());
    fAlgStatus = StatusUpdating;
    // Rounds to the nearest whole number and asks for at least one record: a product of 2.5 gives
    // 3, and 0.3 would give 0 but is raised to 1.
    const int minimumFill = std::max(1, static_cast<int>(std::floor(fMiniBatchSize * kMinFillShare + 0.5)));
    const double keptTime = fElapsedTime;
    const std::clock_t start = std::clock();
    fNIterations = 0;
    int taken = 0;
    while (!IsCanceled() && taken < nAdded && added.HasMore()) {
        const int before = fpMiniBatch->GetCount();
        const int held = fpMiniBatch->FillBuffer(added, nAdded - taken);
        // Records left over from an earlier update were counted then. If 3 were waiting and 10 are
        // held now, 7 are new.
        taken += held - before;
        // A short batch waits in the buffer for the next update.
        if (held < minimumFill) break;
        int passed = 0;
        net.ResetForBatch();
        fpMiniBatch->NewPass();
        net.PassRecords(*fpMiniBatch, fMiniBatchSize, passed, false, false);
        fpMiniBatch->NewPass();
        const double error = net.GetAccumError();
        net.GradientOut(g);
        // Example for one weight: eta 0.1, gradient 2, momentum 0.9 and last change -0.5 move it
        // by -0.2 - 0.45 = -0.65. After a rejected batch, change still holds the last accepted
        // move.
        trial = w - eta * g + momentum * change;
        net.ResetForWeights();
        net.WeightsIn(trial);
        // The same batch is passed again at the new weights to judge the step; only its error is
        // used, not a gradient.
        net.PassRecords(*fpMiniBatch, fMiniBatchSize, passed, true, false);
        fpMiniBatch->NewPass();
        // The error must really fall. A tie or a NaN puts the old weights back, so the network
        // holds w at the end of each round.
        if (net.GetAccumError() < error) {
            change = trial - w;
            w = trial;
            improved = true;
        } else {
            net.ResetForWeights();
            net.WeightsIn(w);
        }
        fpMiniBatch->Clear();
        ++fNIterations;
    }
    // Batches accepted before the cancel stay in the network, while the elapsed time and record
    // total are left as they were.
    if (IsCanceled()) {
        fAlgStatus = StatusCancelled;
        return NNStatus::Error(NNStatus::kCancelled);
    }
    fAlgStatus = StatusTrained;
    fElapsedTime = keptTime + SecondsSince(start);
    fNRecordsProcessed += taken;
    // No pass over the whole data was made at the new weights, so the earlier measures no longer
    // describe the network and are marked missing.
    fRelChangeInErr = fErrorRatio = fTrainErrorNew = fTrainErrorPrev = fTestErrorNew = fTestErrorPrev = Missing();
    fLastGradientNorm = Missing();
    return AkStatus();
}

// The width the buffer's own record states: that of its slots, 0 without any.
int ScaledConjGrad::BufferWidth() const {
    return fpMiniBatch && fpMiniBatch->GetCapacity() > 0 ? fpMiniBatch->GetWidth() : 0;
}

void ScaledConjGrad::AdjustForNetworkChange() {
    const int n = fpNetwork != nullptr ? fpNetwork->GetNumberOfWeights() : 0;
    // Resizing a valarray discards its contents. The sums belonged to the old weights anyway, and
    // a gradient of the wrong length would be refused when read back.
    fAccumGradient.resize(n);
    fAccumGradient = 0.0;
    fAccumError = 0.0;
}

void ScaledConjGrad::GetStats(double& training, double& test, double& gradNorm, double& relChange,
                              double& errorRatio) {
    training = fTrainErrorNew;
    test = fTestErrorNew;
    gradNorm = fLastGradientNorm;
    relChange = fRelChangeInErr;
    errorRatio = fErrorRatio;
}

void ScaledConjGrad::SetStats(double training, double test, double gradNorm, double relChange, double errorRatio,
                              int records) {
    fTrainErrorNew = training;
    fTestErrorNew = test;
    fLastGradientNorm = gradNorm;
    fRelChangeInErr = relChange;
    fErrorRatio = errorRatio;
    // A negative count means leave the total as it is. The previous errors and the accuracy are
    // not touched by this method.
    if (records >= 0) fNRecordsProcessed = records;
}

int ScaledConjGrad::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, Tag());
    bytes += WriteInt(out, fAlgStatus);
    bytes += WriteInt(out, fStopReason);
    bytes += WriteInt(out, fNIterations);
    bytes += WriteInt(out, fNDataPasses);
    bytes += WriteInt(out, fNRecordsProcessed);
    for (double v : {fTrainErrorPrev, fTestErrorPrev, fTrainErrorNew, fTestErrorNew, fLastGradientNorm,
                     fRelChangeInErr, fErrorRatio})
        bytes += WriteDouble(out, v);
    // The length goes before the entries because the reader needs it to size the gradient and to
    // compare it with the network.
    bytes += WriteInt(out, static_cast<int>(fAccumGradient.size()));
    for (std::size_t i = 0; i < fAccumGradient.size(); ++i) bytes += WriteDouble(out, fAccumGradient[i]);
    bytes += WriteDouble(out, fAccumError);
    bytes += WriteInt(out, fMiniBatchSize);
    if (fMiniBatchSize >= 1) {
        bytes += WriteInt(out, BufferWidth());
        if (fpMiniBatch) {
            bytes += fpMiniBatch->WriteObject(out);
        } else {
            RecordBufferIter empty(0, 0);
            bytes += empty.WriteObject(out);
        }
    }
    return bytes;
}

int ScaledConjGrad::ReadObject(std::fstream& in) {
    if (!ReadTag(in, Tag())) ThrowReadError(ClassName());
    // Dropped first because the record may hold no buffer, and an old one must not survive beside
    // the new batch size.
    fpMiniBatch.reset();
    fAlgStatus = ReadInt(in);
    fStopReason = ReadInt(in);
    fNIterations = ReadInt(in);
    fNDataPasses = ReadInt(in);
    fNRecordsProcessed = ReadInt(in);
    for (double* v : {&fTrainErrorPrev, &fTestErrorPrev, &fTrainErrorNew, &fTestErrorNew, &fLastGradientNorm,
                      &fRelChangeInErr, &fErrorRatio})
        *v = ReadDouble(in);
    int n = 0;
    // The gradient has one entry per weight of the network the optimizer serves.
    if (!ReadCount(in, n, kDoubleBytes) || (fpNetwork != nullptr && n != fpNetwork->GetNumberOfWeights()))
        ThrowReadError(ClassName());
    fAccumGradient.resize(n);
    for (int i = 0; i < n; ++i) fAccumGradient[i] = ReadDouble(in);
    fAccumError = ReadDouble(in);
    fMiniBatchSize = ReadInt(in);
    // A failed stream stays failed, so this one test also covers the reads above it. It must come
    // before the size decides whether a buffer follows.
    if (!in || fMiniBatchSize < 0) ThrowReadError(ClassName());
    int bytes = kFixedBytes + n * kDoubleBytes;
    if (fMiniBatchSize >= 1) {
        const int width = ReadInt(in);
        if (!in || width < 0) ThrowReadError(ClassName());
        auto buffer = std::make_unique<RecordBufferIter>();
        bytes += kIntBytes + buffer->ReadObject(in);
        // The buffer is built aside and moved in only once its capacity and width agree with the
        // values stored ahead of it.
        if (buffer->GetCapacity() != fMiniBatchSize || buffer->GetWidth() != width) ThrowReadError(ClassName());
        fpMiniBatch = std::move(buffer);
    }
    return bytes;
}

// Returns the number of items written, by the same sum as ReadObjectXML. With four weights and no
// mini-batch it is 15 + 4 = 19, and the start and end marks are not counted.
int ScaledConjGrad::WriteObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj(ClassName(), kXMLDepth);
    obj.StartObj(out);
    obj.WriteSubElement(out, fAlgStatus);
    obj.WriteSubElement(out, fStopReason);
    obj.WriteSubElement(out, fNIterations);
    obj.WriteSubElement(out, fNDataPasses);
    obj.WriteSubElement(out, fNRecordsProcessed);
    for (double v : {fTrainErrorPrev, fTestErrorPrev, fTrainErrorNew, fTestErrorNew, fLastGradientNorm,
                     fRelChangeInErr, fErrorRatio})
        obj.WriteSubElement(out, v);
    obj.WriteSubElement(out, static_cast<int>(fAccumGradient.size()));
    for (std::size_t i = 0; i < fAccumGradient.size(); ++i) obj.WriteSubElement(out, fAccumGradient[i]);
    obj.WriteSubElement(out, fAccumError);
    obj.WriteSubElement(out, fMiniBatchSize);
    int items = kFixedXMLItems + static_cast<int>(fAccumGradient.size());
    if (fMiniBatchSize >= 1) {
        obj.WriteSubElement(out, BufferWidth());
        if (fpMiniBatch) {
            items += 1 + fpMiniBatch->WriteObjectXML(out);
        } else {
            RecordBufferIter empty(0, 0);
            items += 1 + empty.WriteObjectXML(out);
        }
    }
    obj.EndObj(out);
    return items;
}

// The elements carry no field names here, so the read order must follow WriteObjectXML exactly.
// Adding a field means changing both methods and kFixedXMLItems together.
int ScaledConjGrad::ReadObjectXML(std::ifstream& in) {
    if (!AkXML_820::ParseStartObj(in, ClassName())) ThrowXMLReadFailure(ClassName());
    fpMiniBatch.reset();
    ParseOrFail(in, fAlgStatus, ClassName());
    ParseOrFail(in, fStopReason, ClassName());
    ParseOrFail(in, fNIterations, ClassName());
    ParseOrFail(in, fNDataPasses, ClassName());
    ParseOrFail(in, fNRecordsProcessed, ClassName());
    for (double* v : {&fTrainErrorPrev, &fTestErrorPrev, &fTrainErrorNew, &fTestErrorNew, &fLastGradientNorm,
                      &fRelChangeInErr, &fErrorRatio})
        ParseOrFail(in, *v, ClassName());
    int n = 0;
    // Checked before the resize, so a gradient that does not fit the attached network is refused
    // before any entry is read. With no network attached there is no such comparison.
    if (!AkXML_820::ParseCount(in, n) || (fpNetwork != nullptr && n != fpNetwork->GetNumberOfWeights()))
        ThrowXMLReadFailure(ClassName());
    fAccumGradient.resize(n);
    for (int i = 0; i < n; ++i) ParseOrFail(in, fAccumGradient[i], ClassName());
    ParseOrFail(in, fAccumError, ClassName());
    ParseOrFail(in, fMiniBatchSize, ClassName());
    if (fMiniBatchSize < 0) ThrowXMLReadFailure(ClassName());
    int items = kFixedXMLItems + n;
    if (fMiniBatchSize >= 1) {
        int width = 0;
        ParseOrFail(in, width, ClassName());
        auto buffer = std::make_unique<RecordBufferIter>();
        items += 1 + buffer->ReadObjectXML(in);
        if (buffer->GetCapacity() != fMiniBatchSize || buffer->GetWidth() != width) ThrowXMLReadFailure(ClassName());
        fpMiniBatch = std::move(buffer);
    }
    if (!AkXML_820::ParseEndObj(in)) ThrowXMLReadFailure(ClassName());
    return items;
}

std::ostream& ScaledConjGrad::Display(std::ostream& out) const {
    DisplayHead(out, ClassName(), fpNetwork);
    // The namespace must be written out, because inside this method the plain name Display finds
    // the member function and hides the free one.
    AkNNCommon_820::Display(out, "fTrainErrorPrev", fTrainErrorPrev);
    AkNNCommon_820::Display(out, "fTestErrorPrev", fTestErrorPrev);
    AkNNCommon_820::Display(out, "fTrainErrorNew", fTrainErrorNew);
    AkNNCommon_820::Display(out, "fTestErrorNew", fTestErrorNew);
    AkNNCommon_820::Display(out, "fLastGradientNorm", fLastGradientNorm);
    AkNNCommon_820::Display(out, "fRelChangeInErr", fRelChangeInErr);
    AkNNCommon_820::Display(out, "fErrorRatio", fErrorRatio);
    DisplayD(out, fAccumGradient, "fAccumGradient");
    out << "fAccumError = " << fAccumError << std::endl;
    out << "fMiniBatchSize = " << fMiniBatchSize << std::endl;
    if (fMiniBatchSize > 0 && fpMiniBatch) fpMiniBatch->Display(out);
    out << "End of " << ClassName() << " display" << std::endl;
    out.flush();
    return out;
}

const char* ScaledConjGrad::ClassName() const { return kClassName; }

const char* ScaledConjGrad::Tag() const { return kTag; }

} // namespace AkNeural_820
