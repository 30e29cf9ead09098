/*
 * Trains a network by gradient descent with momentum, on mini-batches or on single records.
 * Optimize loads records into fBuffer, and Step tries a move on them and keeps it only if their
 * error falls. At the end of a data pass a verifying cycle measures test or training error,
 * applies the stopping rules and, on stopping, goes back to the best weights tracked. Update
 * refines the weights with added records at the lowest rate, starting from the alpha Optimize left
 * in the settings. Between steps the network and StepVectors::w must hold the same weights.
 */
#include "neuralfit/training/GradientDescentMBO.h"

#include "neuralfit/common/AkRandom.h"
#include "neuralfit/common/NNBinaryIO.h"
#include "neuralfit/common/NNStatus.h"
#include "training/NNOptimConst.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/settings/MLPSettings.h"
#include "neuralfit/training/MLPReporter.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/ProgressListener.h"
#include "statbase/xml/SaveXML.h"
#include "training/NNMomentum.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

using namespace AkNNCommon_820;
using namespace AkNeural_820::NNBinaryIO;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::MultiPassRecordIter;

namespace AkNeural_820 {

using namespace NNOptimConst;

namespace {

const char kTag[] = "GDM";
const char kClassName[] = "GradientDescentMBO";
constexpr int kXMLDepth = 1;
// The tag, status, stop reason, three counters, six measures and the batch size.
constexpr int kFixedBytes = 3 + 5 * kIntBytes + 6 * kDoubleBytes + kIntBytes;
// Status, stop reason, three counters, six measures and the batch size.
constexpr int kFixedXMLItems = 12;

double Missing() { return AkMV::Missing(); }

// The change is taken relative to the mean of the two errors, so swapping them gives the same
// value: 90 after 110 gives 20 / 100 = 0.2. kTiny keeps the quotient finite when both errors are
// zero.
double RelativeChange(double newError, double oldError) {
    return std::fabs(newError - oldError) / ((newError + oldError) * 0.5 + kTiny);
}

// Turns a failed parse into the class's XML read failure, so the readers below need no check after
// each value.
template <typename T>
void ParseOrFail(std::istream& in, T& value) {
    if (!AkXML_820::ParseValue(in, value)) ThrowXMLReadFailure(kClassName);
}

// The order in which an online pass visits the records of a buffer load.
void ShuffledOrder(std::valarray<int>& order, int n, AkNeuralMath_820::AkRandom& random) {
    // The entries are used as indexes into the buffer, so the length must match the records
    // loaded, which can be fewer than the capacity on the last load of a pass.
    if (static_cast<int>(order.size()) != n) order.resize(static_cast<std::size_t>(n));
    IntVectorInit(order);
    IntVectorShuffle(order, random);
}

} // namespace

// The weights and measures of a best cycle.
struct GradientDescentMBO::State {
    // A copy of StepVectors::w, so later steps cannot alter the weights kept for the way back.
    std::valarray<double> weights;
    double trainPrev = Missing();
    double testPrev = Missing();
    double trainNew = Missing();
    double testNew = Missing();
    double relChange = Missing();
    double errorRatio = Missing();
    double accuracy = Missing();
};

// Storage of a step, sized once per run.
struct GradientDescentMBO::StepVectors {
    // The last accepted weights, which the network also holds whenever no step is under way.
    std::valarray<double> w;
    // The last accepted move, which feeds the momentum term. It starts at zero, so the first step
    // has no momentum, and a rejected step leaves it as it was.
    std::valarray<double> change;
    std::valarray<double> g;
    // The candidate weights of the current step, which become w only if they lower the error.
    std::valarray<double> trial;
};

// A buffer size below 1 is raised to 1 for both the buffer and the mini-batch size, so the two
// agree and the division by fMiniBatchSize in Optimize is defined. Settings, network and random
// generator are held by pointer and not owned, so they must outlive this object.
GradientDescentMBO::GradientDescentMBO(MLPSettings& settings, NNetwork* network, int recordWidth, int bufferSize,
                                       AkNeuralMath_820::AkRandom& random)
    : IOptimizationAlgorithm(settings), fpSettings(&settings), fpNetwork(network), fAlgStatus(StatusNotStarted),
      fStopReason(StoppedUndefined), fElapsedTime(0.0), fNIterations(0), fNDataPasses(0), fNRecordsProcessed(0),
      fTrainErrorPrev(Missing()), fTestErrorPrev(Missing()), fTrainErrorNew(Missing()), fTestErrorNew(Missing()),
      fRelChangeInErr(Missing()), fErrorRatio(Missing()), fAccuracy(Missing()),
      fBuffer(recordWidth, bufferSize < 1 ? 1 : bufferSize), fMiniBatchSize(bufferSize < 1 ? 1 : bufferSize),
      fpRandom(&random), fStartClock(std::clock()), fLastClock(fStartClock) {}

GradientDescentMBO::~GradientDescentMBO() = default;

double GradientDescentMBO::SecondsSince(std::clock_t start) const {
    return static_cast<double>(std::clock() - start) / kClockTicksPerSecond;
}

// Also refreshes fLastClock and fElapsedTime. A limit equal to the elapsed time counts as reached.
bool GradientDescentMBO::ReachedTime(double limit) {
    fLastClock = std::clock();
    fElapsedTime = static_cast<double>(fLastClock - fStartClock) / kClockTicksPerSecond;
    return limit <= fElapsedTime;
}

// Measures the test sample with the network's current weights and rewinds it for the next cycle.
// The local count keeps these repeated passes out of the processed records. The caller reads the
// accuracy from the network straight afterwards, before another pass replaces it.
double GradientDescentMBO::TestPass(MultiPassRecordIter& test, int nTest) {
    int count = 0;
    fpNetwork->ResetForBatch();
    fpNetwork->PassRecords(test, nTest, count, true, true);
    test.NewPass();
    return fpNetwork->GetAccumError();
}

// The counter k belongs to the caller and thins out the reports: with 2 skipped reports, cycles
// with k = 0 are reported, k = 1 and k = 2 are passed over, and the increment to 3 wraps back to
// 0. A trained status is reported whatever k is, so the end of the run is not skipped.
void GradientDescentMBO::Report(int& k) {
    AkCommon_820::ProgressListener* listener = fpSettings->GetProgressListener();
    if (listener == nullptr) return;
    if (k == 0 || fAlgStatus == StatusTrained) {
        MLPReporter report(this);
        listener->OnProgress(&report);
    }
    if (++k > fpSettings->GetNSkippedReports()) k = 0;
}

// Tries one move on the given records and returns whether it was kept. The error is measured
// before and after on the same records, so the two values compare directly. With capMomentum set,
// alpha may be changed for the caller's later steps too.
bool GradientDescentMBO::Step(RecordBufferIter& records, int nRecords, double eta, double& alpha, bool capMomentum,
                              double alphaReduction, StepVectors& v) {
    NNetwork& net = *fpNetwork;
    int passed = 0;
    net.ResetForBatch();
    // Rewound before and after each use, because both passes must see the same records from the
    // first one on.
    records.NewPass();
    net.PassRecords(records, nRecords, passed, false, false);
    records.NewPass();
    net.GradientOut(v.g);
    // Read now, because the pass with the trial weights replaces the accumulated error.
    const double error = net.GetAccumError();
    // The cap needs the fresh gradient and the last accepted move, and must come before the trial
    // weights are formed from alpha.
    if (capMomentum) CapMomentum(alpha, eta, v.g, v.change, alphaReduction);
    MomentumTrial(v.trial, v.w, eta, v.g, alpha, v.change);
    net.ResetForWeights();
    net.WeightsIn(v.trial);
    net.PassRecords(records, nRecords, passed, true, false);
    records.NewPass();
    // Only a strictly lower error counts. An equal error, or one that is not a number, rejects the
    // move.
    if (error > net.GetAccumError()) {
        // The move has to be computed before w is overwritten, or it would be zero.
        v.change = v.trial - v.w;
        v.w = v.trial;
        return true;
    }
    // The network still holds the trial weights, so the accepted ones are put back.
    net.ResetForWeights();
    net.WeightsIn(v.w);
    return false;
}

// Runs steps until a stopping rule fires or the user cancels. The test sample may be null;
// training error then takes its place in the verifying cycles. On cancellation the network keeps
// the last accepted weights, without a return to the best cycle.
AkStatus GradientDescentMBO::Optimize(MultiPassRecordIter& training, MultiPassRecordIter* test, int nTraining,
                                      int nTest) {
    AkStatus result;
    fStartClock = std::clock();
    const MLPSettings& settings = *fpSettings;
    const double maxTime = settings.GetMaxTime();
    double alpha = settings.GetAlpha();
    const double alphaReduction = settings.GetAlphaReduction();
    const double minRelChange = settings.GetMinRelativeChangeError();
    const double minErrorRatio = settings.GetMinErrorRatio();
    const double eta0 = settings.GetEtaInit();
    const double etaLow = settings.GetEtaLow();
    const int maxDataPasses = settings.GetMaxNDataPasses();
    const int maxStepsTrack = settings.GetMaxNStepsTrackError();
    const double accuracyThreshold = settings.GetAccuracy() * kPercentToFraction;
    const bool checkTrain = settings.GetCheckTrainErrVerifyingCycle();
    const bool online = settings.GetTrainType() == OnlineTraining;
    // The rate falls from eta0 to etaLow over the epochs, one factor per buffer load.
    const double loadsPerPass = static_cast<double>(settings.GetNTrainRecords()) / fMiniBatchSize;
    // In mini-batch mode, eta0 = 0.4, etaLow = 0.04, 10 loads per pass and 5 epochs give
    // exp(-ln(10) / 50), about 0.955, so the rate reaches 0.04 after 50 steps. Both rates must be
    // positive for the logarithm.
    const double decay = std::exp(-std::log(eta0 / etaLow) / (loadsPerPass * settings.GetNEpochs()));
    double eta = eta0;

    NNetwork& net = *fpNetwork;
    const int nWeights = net.GetNumberOfWeights();
    StepVectors v{std::valarray<double>(0.0, nWeights), std::valarray<double>(0.0, nWeights),
                  std::valarray<double>(0.0, nWeights), std::valarray<double>(0.0, nWeights)};
    net.WeightsOut(v.w);
    fAlgStatus = StatusInProgress;
    fRelChangeInErr = fErrorRatio = Missing();
    fNDataPasses = 0;
    const bool withTest = test != nullptr;

    int testCount = 0;
    double bestTest = Missing();
    // The cycle with the lowest test error so far. Zero means test error is not tracked, and the
    // choice of the final weights relies on that.
    int l = 0;
    // The starting weights are measured as cycle 1, so a run that never improves on them can
    // return to them.
    if (withTest) {
        net.ResetForBatch();
        net.PassRecords(*test, nTest, testCount, true, true);
        test->NewPass();
        fTestErrorNew = fTestErrorPrev = bestTest = net.GetAccumError();
        fAccuracy = net.GetAccuracy();
        l = 1;
    }
    // Without a test sample the training error is the only measure to stop on, so it is tracked
    // whatever the setting says.
    const bool trackTrain = !withTest || checkTrain;
    double bestTrain = Missing();
    // The counterpart of l for the training error, with zero again meaning not tracked.
    int m = 0;
    // If this pass is left out because of a cancellation, the main loop does not start either,
    // since IsCanceled stays true once it has been true.
    if (trackTrain && !IsCanceled()) {
        int count = 0;
        net.SetComputeAverages(true);
        net.ResetForBatch();
        net.PassRecords(training, nTraining, count, true, !withTest);
        training.NewPass();
        ++fNDataPasses;
        if (!withTest) fAccuracy = net.GetAccuracy();
        fTrainErrorNew = fTrainErrorPrev = bestTrain = net.GetAccumError();
        m = 1;
        net.SetComputeAverages(false);
    }
    // Copies v.w rather than asking the network, which is valid because it is called only between
    // steps, when both hold the same weights.
    auto capture = [&](State& state) {
        state.weights = v.w;
        state.trainPrev = fTrainErrorPrev;
        state.testPrev = fTestErrorPrev;
        state.trainNew = fTrainErrorNew;
        state.testNew = fTestErrorNew;
        state.relChange = fRelChangeInErr;
        state.errorRatio = fErrorRatio;
        state.accuracy = fAccuracy;
    };
    State bestTestState, bestTrainState;
    capture(bestTestState);
    capture(bestTrainState);

    // Online steps copy one record of the buffer load into a buffer of their own.
    RecordBufferIter one(fBuffer.GetWidth(), 1);
    std::valarray<int> order;
    // Cycle 1 is the starting point measured above, so the first verifying cycle in the loop is
    // number 2.
    int cycle = 1;
    // The denominator of the error ratio, obtained once in the first verifying cycle and kept for
    // the rest of the run.
    double nullError = 0.0;
    bool firstCycle = true;
    int taken = 0;   // records taken from the source in this pass
    int counted = 0; // records of this pass counted as processed
    int n = 0;       // records in the buffer
    int pos = 0;     // next online record of the buffer load
    int k = 0;
    bool stop = false;
    bool timeReached = false;

    while (!stop && !IsCanceled()) {
        // Mini-batch mode loads new records on each turn, online mode only when the loaded ones
        // are used up. The limit nTraining - taken keeps a pass from running past the requested
        // sample size.
        if (!online || pos >= n) {
            fBuffer.Clear();
            n = fBuffer.FillBuffer(training, nTraining - taken);
            taken += n;
            counted += n;
            if (online && n > 0) {
                // Each load gets a new order, so online steps do not follow the order of the
                // source.
                ShuffledOrder(order, n, *fpRandom);
                pos = 0;
            }
        }
        if (online && n > 0) {
            one.Clear();
            one.AddRecord(fBuffer[order[pos]]);
            ++pos;
        }
        fElapsedTime = SecondsSince(fStartClock);
        if (fElapsedTime >= maxTime) timeReached = true;

        // A load that falls short of a full batch marks the end of the pass. With 250 records and
        // batches of 100, the loads are 100, 100 and 50, and the third one ends it. Online mode
        // uses up every loaded record first and ends on an empty load.
        const bool passEnds = timeReached || (online ? n == 0 : n < fMiniBatchSize);
        if (passEnds) {
            // The verifying cycle.
            training.NewPass();
            ++fNDataPasses;
            // In the example of 250 records this takes 250 back to 200, and the 50 are counted
            // again with the batch they are completed to.
            counted -= n; // the records of an unfinished batch belong to the next pass
            fNRecordsProcessed = testCount + counted;
            ++cycle;
            bool rule6 = false;
            if (withTest) {
                fTestErrorPrev = fTestErrorNew;
                fTestErrorNew = TestPass(*test, nTest);
                fAccuracy = net.GetAccuracy();
                // A tie is no improvement, so the earlier of two equal cycles stays the best.
                if (fTestErrorNew < bestTest) {
                    bestTest = fTestErrorNew;
                    capture(bestTestState);
                    // With the best cycle at 3 and a limit of 2 steps, cycle 4 may still fail to
                    // improve, but cycle 5 ends the run, as 5 - 3 >= 2.
                    l = cycle;
                } else if (cycle - l >= maxStepsTrack) {
                    rule6 = true;
                }
            }
            // Once the test error has ended the run, the extra pass over the training data is
            // saved.
            if (trackTrain && !rule6) {
                int count = 0;
                // The averages behind nullError are needed once only, so collecting them is
                // switched on for this single pass.
                if (firstCycle) net.SetComputeErrorAverages(true);
                net.ResetForBatch();
                net.PassRecords(training, nTraining, count, true, !withTest);
                training.NewPass();
                ++fNDataPasses;
                fTrainErrorPrev = fTrainErrorNew;
                fTrainErrorNew = net.GetAccumError();
                if (!withTest) fAccuracy = net.GetAccuracy();
                if (firstCycle) {
                    net.SetComputeErrorAverages(false);
                    nullError = net.GetErrorAverages();
                }
                // kTiny guards against division by zero when nullError is zero.
                fErrorRatio = fTrainErrorNew / (nullError + kTiny);
                fRelChangeInErr = RelativeChange(fTrainErrorNew, fTrainErrorPrev);
                if (fTrainErrorNew < bestTrain) {
                    bestTrain = fTrainErrorNew;
                    capture(bestTrainState);
                    m = cycle;
                } else if (cycle - m >= maxStepsTrack) {
                    rule6 = true;
                }
            }
            firstCycle = false;
            if (rule6) {
                stop = true;
                fStopReason = StoppedVerifyingCycle;
            }
            // Time outranks a verifying-cycle stop of the same cycle.
            if (timeReached || SecondsSince(fStartClock) >= maxTime) {
                stop = true;
                fStopReason = StoppedMaxTime;
            } else if (!stop && fNDataPasses >= maxDataPasses) {
                stop = true;
                fStopReason = StoppedMaxDataPasses;
            }
            if (!stop) {
                int reason = StoppedUndefined;
                // The rules are tried in this order and the first that holds gives the stop
                // reason. The measures are tested for missing first, so one that was not computed
                // cannot stop the run.
                if (trackTrain && !AkMV::IsMissing(fRelChangeInErr) && minRelChange > fRelChangeInErr)
                    reason = StoppedErrorChangeLimit;
                else if (trackTrain && !AkMV::IsMissing(fErrorRatio) && minErrorRatio > fErrorRatio)
                    reason = StoppedErrorRatioLimit;
                else if (!AkMV::IsMissing(fAccuracy) && fAccuracy >= accuracyThreshold)
                    reason = StoppedAccuracy;
                if (reason != StoppedUndefined) {
                    stop = true;
                    fStopReason = reason;
                }
            }
            fElapsedTime = SecondsSince(fStartClock);
            // Set before the report, because Report lets a trained status through even on a cycle
            // it would skip.
            if (stop) fAlgStatus = StatusTrained;
            Report(k);
            if (stop) {
                // Back to the state of the best cycle that was tracked.
                const State* back = nullptr;
                bool withAccuracy = true;
                // With one error tracked, the run returns to its best cycle unless that is the
                // current one. With both, the earlier best decides: a test best at cycle 3 and a
                // training best at cycle 5 lead back to cycle 3. If both bests are the current
                // cycle, nothing is restored.
                if (l > 0 && m == 0) {
                    if (cycle != l) back = &bestTestState;
                } else if (l == 0 && m > 0) {
                    if (cycle != m) back = &bestTrainState;
                } else if (l > 0 && m > 0) {
                    if (l < m) {
                        back = &bestTestState;
                    } else if (m < l) {
                        back = &bestTrainState;
                        withAccuracy = false;
                    } else if (l != cycle) {
                        back = &bestTestState;
                        withAccuracy = false;
                    }
                }
                if (back != nullptr) {
                    // Weights and measures go back together, so that the figures reported below
                    // belong to the weights the network ends with.
                    net.ResetForWeights();
                    net.WeightsIn(back->weights);
                    v.w = back->weights;
                    fTrainErrorPrev = back->trainPrev;
                    fTestErrorPrev = back->testPrev;
                    fTrainErrorNew = back->trainNew;
                    fTestErrorNew = back->testNew;
                    fRelChangeInErr = back->relChange;
                    fErrorRatio = back->errorRatio;
                    if (withAccuracy) fAccuracy = back->accuracy;
                    if (settings.GetProgressListener() != nullptr) {
                        MLPReporter report(this);
                        settings.GetProgressListener()->OnProgress(&report);
                    }
                }
                break;
            }
            // Top up: a partial batch left at the end of the pass is completed with the first
            // records of the next one.
            const int topped = fBuffer.FillBuffer(training, nTraining);
            taken = topped - n;
            counted = topped;
            n = topped;
            if (online) {
                if (n > 0) {
                    ShuffledOrder(order, n, *fpRandom);
                    one.Clear();
                    one.AddRecord(fBuffer[order[0]]);
                }
                // Record order[0] is already in the one-record buffer for the step below, so the
                // next turn goes on with order[1].
                pos = 1;
            }
        }

        if (online)
            Step(one, 1, eta, alpha, true, alphaReduction, v);
        else
            Step(fBuffer, fMiniBatchSize, eta, alpha, true, alphaReduction, v);
        // The rate falls after rejected steps as well, and std::max keeps it from dropping below
        // etaLow.
        if (eta > etaLow) eta = std::max(eta * decay, etaLow);
        // Counts the steps tried, whether or not they changed the weights.
        ++fNIterations;
        fNRecordsProcessed = testCount + counted;
    }
    if (IsCanceled()) {
        fAlgStatus = StatusCancelled;
        result = NNStatus::Error(NNStatus::kCancelled);
    } else {
        // Stores alpha as the caps have left it, which is where Update picks it up. A cancelled
        // run leaves the setting untouched.
        fpSettings->SetAlpha(alpha);
    }
    return result;
}

// Goes once through at most nAdded records, with a fixed rate and no cap on alpha. The first
// iterator is not used. improved becomes true as soon as one step is accepted.
AkStatus GradientDescentMBO::Update(MultiPassRecordIter*, MultiPassRecordIter& added, int nAdded, bool& improved) {
    NNetwork& net = *fpNetwork;
    const bool online = fpSettings->GetUpdateType() == OnlineTraining;
    const double eta = fpSettings->GetEtaLow();
    double alpha = fpSettings->GetAlpha();
    RecordBufferIter one(fBuffer.GetWidth(), 1);
    const int nWeights = net.GetNumberOfWeights();
    StepVectors v{std::valarray<double>(0.0, nWeights), std::valarray<double>(0.0, nWeights),
                  std::valarray<double>(0.0, nWeights), std::valarray<double>(0.0, nWeights)};
    net.WeightsOut(v.w);
    improved = false;
    fAlgStatus = StatusUpdating;
    fNIterations = 0;
    // Adding 0.5 before floor rounds to the nearest integer: 2.5 gives 3, and 0.3 gives 0, which
    // the next line raises to 1. The minimum of 1 also makes an empty load end the loop.
    const int rounded = static_cast<int>(std::floor(fMiniBatchSize * kMinFillShare + 0.5));
    const int minimumFill = online || rounded < 1 ? 1 : rounded;
    const double keptTime = fElapsedTime;
    const std::clock_t start = std::clock();
    std::valarray<int> order;
    int taken = 0;
    int n = 0;
    int pos = 0;
    while (!IsCanceled()) {
        if (!online || pos >= n) {
            fBuffer.Clear();
            n = fBuffer.FillBuffer(added, nAdded - taken);
            taken += n;
            pos = 0;
            if (online && n > 0) ShuffledOrder(order, n, *fpRandom);
        }
        if (online && n > 0) {
            one.Clear();
            one.AddRecord(fBuffer[order[pos]]);
            ++pos;
        }
        // A last mini-batch below the minimum fill is not used.
        if (n < minimumFill) break;
        if (online ? Step(one, 1, eta, alpha, false, 0.0, v) : Step(fBuffer, fMiniBatchSize, eta, alpha, false, 0.0, v))
            improved = true;
        ++fNIterations;
        fNRecordsProcessed += online ? 1 : n;
    }
    AkStatus result;
    if (IsCanceled()) {
        fAlgStatus = StatusCancelled;
        result = NNStatus::Error(NNStatus::kCancelled);
    } else {
        fAlgStatus = StatusTrained;
        // The time of the update is added to that of earlier training: 12 seconds before and 0.5
        // now give 12.5.
        fElapsedTime = keptTime + SecondsSince(start);
        // These measures described the weights before the update, so they are cleared rather than
        // left to be taken for current ones.
        fRelChangeInErr = fErrorRatio = fTrainErrorNew = fTrainErrorPrev = fTestErrorNew = fTestErrorPrev = Missing();
    }
    std::valarray<double> weights;
    net.WeightsOut(weights);
    // The update's report goes to the display stream (standard output unless the host points it
    // elsewhere).
    std::ostream& out = *AkDisplay_820::GetOutStream();
    out << std::endl;
    DisplayD(out, weights, online ? "Network weights after online update" : "Network weights after mini-batch update");
    out << std::endl;
    out << (improved ? "The weights have changed." : "The weights have not changed.") << std::endl;
    return result;
}

// ReadObject expects exactly this order of fields. Elapsed time and accuracy are not stored.
int GradientDescentMBO::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    bytes += WriteInt(out, fAlgStatus);
    bytes += WriteInt(out, fStopReason);
    bytes += WriteInt(out, fNIterations);
    bytes += WriteInt(out, fNDataPasses);
    bytes += WriteInt(out, fNRecordsProcessed);
    for (double v : {fTrainErrorPrev, fTestErrorPrev, fTrainErrorNew, fTestErrorNew, fRelChangeInErr, fErrorRatio})
        bytes += WriteDouble(out, v);
    bytes += WriteInt(out, fMiniBatchSize);
    // The width and the buffer follow only for a positive batch size, and the reader uses the
    // stored size to decide whether to expect them.
    if (fMiniBatchSize > 0) {
        bytes += WriteInt(out, fBuffer.GetWidth());
        bytes += fBuffer.WriteObject(out);
    }
    return bytes;
}

int GradientDescentMBO::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    fAlgStatus = ReadInt(in);
    fStopReason = ReadInt(in);
    fNIterations = ReadInt(in);
    fNDataPasses = ReadInt(in);
    fNRecordsProcessed = ReadInt(in);
    for (double* v : {&fTrainErrorPrev, &fTestErrorPrev, &fTrainErrorNew, &fTestErrorNew, &fRelChangeInErr,
                      &fErrorRatio})
        *v = ReadDouble(in);
    const int batch = ReadInt(in);
    // One test after the fixed fields covers all the reads above, since a failed stream stays
    // failed until it is cleared.
    if (!in || batch < 0) ThrowReadError(kClassName);
    int bytes = kFixedBytes;
    if (batch >= 1) {
        ReadInt(in); // the record width, which the buffer's own record states again
        bytes += kIntBytes + fBuffer.ReadObject(in);
        // The buffer must hold exactly one mini-batch, so a stored capacity that differs from the
        // batch size is a read error.
        if (fBuffer.GetCapacity() != batch) ThrowReadError(kClassName);
    }
    fMiniBatchSize = batch;
    return bytes;
}

// Returns the number of items written, not bytes. The sequence must match ReadObjectXML, which
// reads the values by position.
int GradientDescentMBO::WriteObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj(kClassName, kXMLDepth);
    obj.StartObj(out);
    obj.WriteSubElement(out, fAlgStatus);
    obj.WriteSubElement(out, fStopReason);
    obj.WriteSubElement(out, fNIterations);
    obj.WriteSubElement(out, fNDataPasses);
    obj.WriteSubElement(out, fNRecordsProcessed);
    for (double v : {fTrainErrorPrev, fTestErrorPrev, fTrainErrorNew, fTestErrorNew, fRelChangeInErr, fErrorRatio})
        obj.WriteSubElement(out, v);
    obj.WriteSubElement(out, fMiniBatchSize);
    int items = kFixedXMLItems;
    if (fMiniBatchSize >= 1) {
        obj.WriteSubElement(out, fBuffer.GetWidth());
        // The 1 stands for the width element just written.
        items += 1 + fBuffer.WriteObjectXML(out);
    }
    obj.EndObj(out);
    return items;
}

int GradientDescentMBO::ReadObjectXML(std::ifstream& in) {
    if (!AkXML_820::ParseStartObj(in, kClassName)) ThrowXMLReadFailure(kClassName);
    ParseOrFail(in, fAlgStatus);
    ParseOrFail(in, fStopReason);
    ParseOrFail(in, fNIterations);
    ParseOrFail(in, fNDataPasses);
    ParseOrFail(in, fNRecordsProcessed);
    for (double* v : {&fTrainErrorPrev, &fTestErrorPrev, &fTrainErrorNew, &fTestErrorNew, &fRelChangeInErr,
                      &fErrorRatio})
        ParseOrFail(in, *v);
    int batch = 0;
    ParseOrFail(in, batch);
    if (batch < 0) ThrowXMLReadFailure(kClassName);
    int items = kFixedXMLItems;
    if (batch >= 1) {
        int width = 0;
        ParseOrFail(in, width);
        items += 1 + fBuffer.ReadObjectXML(in);
        if (fBuffer.GetCapacity() != batch) ThrowXMLReadFailure(kClassName);
    }
    // Assigned only after the buffer has been read and its capacity matched.
    fMiniBatchSize = batch;
    if (!AkXML_820::ParseEndObj(in)) ThrowXMLReadFailure(kClassName);
    return items;
}

std::ostream& GradientDescentMBO::Display(std::ostream& out) const {
    DisplayHead(out, kClassName, fpNetwork);
    // The qualification is needed because the member function Display hides the namespace
    // functions of that name.
    AkNNCommon_820::Display(out, "fTrainErrorPrev", fTrainErrorPrev);
    AkNNCommon_820::Display(out, "fTrainErrorNew", fTrainErrorNew);
    AkNNCommon_820::Display(out, "fTestErrorPrev", fTestErrorPrev);
    AkNNCommon_820::Display(out, "fTestErrorNew", fTestErrorNew);
    AkNNCommon_820::Display(out, "fRelChangeInErr", fRelChangeInErr);
    AkNNCommon_820::Display(out, "fErrorRatio", fErrorRatio);
    out << "fMiniBatchSize = " << fMiniBatchSize << std::endl;
    if (fMiniBatchSize > 0) fBuffer.Display(out);
    out << "End of GradientDescentMBO display" << std::endl;
    out.flush();
    return out;
}

} // namespace AkNeural_820
