// The perceptron's training procedures that make more than one optimizer run: the first and
// the continued training, the search for initial weights by annealing and the search for the
// number of hidden units, both on in-memory samples of the records.

#include "neuralfit/training/MLPAlgorithm.h"

#include "neuralfit/common/NNStatus.h"
#include "neuralfit/common/NNTrace.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/records/PrepareSamples.h"
#include "neuralfit/records/RecordBufferIter.h"
#include "neuralfit/training/IOptimizationAlgorithm.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/ProgressListener.h"

#include <algorithm>
#include <cfloat>
#include <ctime>
#include <sstream>

using namespace AkNNCommon_820;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::MultiPassRecordIter;

namespace AkNeural_820 {

namespace {

const char kTraceFile[] = "NNlog.log";
constexpr int kTraceLevel = 3;
// Upper bound for the training and test samples together. DrawSamples takes the smaller of this
// and the host's in-memory limit, so a larger host limit does not enlarge the samples.
constexpr long kMaxSampleRecords = 1000;
constexpr double kTrainingShare = 0.7;
// Upper limit on Annealing calls in ComputeSampleWeights. At worst that makes 5 x 4 = 20 optimizer
// runs and 5 x 4 x 5 = 100 error passes over the training sample.
constexpr int kWeightSearches = 5;
constexpr double kWeightSearchRatio = 0.1;
constexpr int kAnnealSteps = 4;          // K1
constexpr int kPerturbations = 5;        // K2
constexpr double kAnnealRatio = 0.05;
constexpr int kSearchRepetitions = 5;
constexpr double kSearchRatio = 0.1;
// Compared with the fifth optimizer statistic, the error ratio. At or below 0.01, Search sees no
// point in trying more hidden units than it has.
constexpr double kAnchorRatio = 0.01;

// Uses std::clock, which the standard defines as processor time and not time of day, so the limits
// compared with it count computing time.
double SecondsSince(std::clock_t start) {
    return static_cast<double>(std::clock() - start) / static_cast<double>(CLOCKS_PER_SEC);
}

} // namespace

// Owns the two record buffers for the length of one search. Annealing and the optimizer get plain
// references and pointers into it, so it must outlive those calls.
struct MLPAlgorithm::Samples {
    std::unique_ptr<RecordBufferIter> training;
    std::unique_ptr<RecordBufferIter> test;
    int nTraining = 0;
    int nTest = 0;
    // An empty test sample is passed on as a null pointer, although the buffer object itself
    // exists after DrawSamples.
    MultiPassRecordIter* TestSource() const { return nTest > 0 ? test.get() : nullptr; }
};

// Snapshot of a trained network: weights, hidden unit count and the figures that go with them.
// Search holds three and goes back to one by resizing the network and loading the weights. The
// initial test error of DBL_MAX loses to any smaller error.
struct MLPAlgorithm::Configuration {
    std::valarray<double> weights;
    int units = 0;
    double stats[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    double testError = DBL_MAX;
    double trainError = AkMV::kMissing;
    StopReason stopReason = StoppedUndefined;
    int iterations = 0;
};

// Fills in the number of test records by reading the whole test source once, unless a positive
// count is known or there is no source. The second argument is for callers that saved a copy of
// the settings beforehand: when that copy is assigned back, the count would otherwise be lost.
void MLPAlgorithm::CountTestRecords(MLPSettings* alsoInto) {
    if (fSettings.GetNTestRecords() > 0 || fpTest == nullptr) return;
    int count = 0;
    while (fpTest->HasMore() && fpTest->Next() != nullptr) ++count;
    // The count ran the iterator to its end, so it must be rewound before the sampling reads it.
    fpTest->NewPass();
    fSettings.SetNTestRecords(count);
    if (alsoInto != nullptr) alsoInto->SetNTestRecords(count);
}

// Draws the in-memory samples. With test records both sources are sampled separately; without them
// the training source is split 70 to 30. The random generator is left at the main seed, so weights
// drawn afterwards do not depend on how many numbers the sampling used.
AkStatus MLPAlgorithm::DrawSamples(Samples& samples, bool anyTestCount, MLPSettings* alsoInto) {
    const long m = std::min(fSettings.GetMaxRecordsInMemory(), kMaxSampleRecords);
    // Adding 0.5 before the cut rounds to nearest. A limit of 1000 gives 700 training and 300 test
    // records; taking the test size as the remainder keeps the sum exact.
    int trainingSize = static_cast<int>(m * kTrainingShare + 0.5);
    int testSize = static_cast<int>(m) - trainingSize;
    CountTestRecords(alsoInto);
    const int n = fSettings.GetNTrainRecords();
    const int t = fSettings.GetNTestRecords();
    const bool withTest = fpTest != nullptr && (anyTestCount ? t != 0 : t > 0);
    // Each size is capped by what its source holds: with 5000 training and 200 test records, the
    // sizes 700 and 300 become 700 and 200.
    if (withTest) {
        testSize = std::min(testSize, t);
        trainingSize = std::min(trainingSize, n);
    } else if (m > n) {
        // Fewer records than the limit: all of them are shared out. For 500 records the training
        // part is int(350.5) = 350 and the test part 150.
        trainingSize = static_cast<int>(n * kTrainingShare + 0.5);
        testSize = n - trainingSize;
    }
    // A buffered record holds the input values and one value per output unit.
    const int width = fSettings.GetNumInputs() + fSettings.GetNumOutUnits();
    samples.training.reset(new RecordBufferIter(width, std::max(trainingSize, 0)));
    samples.test.reset(new RecordBufferIter(width, std::max(testSize, 0)));
    fRandom.SetSeed(fSettings.GetRandomSeedSampling());
    if (withTest) {
        PrepareSamples1(fRandom, *fpTraining, n, *samples.training, samples.nTraining);
        PrepareSamples1(fRandom, *fpTest, t, *samples.test, samples.nTest);
    } else {
        PrepareSamples(fRandom, *fpTraining, n, *samples.training, samples.test.get(), samples.nTraining,
                       samples.nTest);
    }
    // Must come after the drawing. It starts the sequence for the initial weights afresh from the
    // main seed.
    fRandom.SetSeed(fSettings.GetRandomSeed());
    ++fNDataPasses;
    return AkStatus();
}

// Writes layer sizes and weights to the trace. The flag changes line breaks and nothing else.
void MLPAlgorithm::TraceLayers(bool annealingLayout) const {
    if (fpNetwork == nullptr) return;
    NNetwork& network = *fpNetwork;
    const int layers = network.GetNLayers();
    logTrace(kTraceFile, kTraceLevel, annealingLayout ? "\n  The total Layer is : %d" : "  The total Layer is : %d",
             layers);
    logTrace(kTraceFile, kTraceLevel, "  The input Layer Units Number is : %d", network.GetNUnits(0));
    for (int l = 1; l <= layers; ++l) {
        logTrace(kTraceFile, kTraceLevel, "  The %d Layer Units Number is : %d", l, network.GetNUnits(l));
    }
    for (int l = 1; l <= layers; ++l) {
        if (l == layers) {
            logTrace(kTraceFile, kTraceLevel, "  The weight of output Layer is:");
        } else {
            logTrace(kTraceFile, kTraceLevel, "  The weight %d Layer is:", l);
        }
        const double* w = network.GetWeights(l);
        std::ostringstream text;
        const int below = network.GetNUnits(l - 1);
        // The weights of a layer lie row by row, one row per unit with below + 1 entries, the
        // extra one at j = 0. With two units below, k = 3 is therefore A(2,0). A null weight
        // pointer gives an empty text.
        for (int i = 1, k = 0; w != nullptr && i <= network.GetNUnits(l); ++i) {
            for (int j = 0; j <= below; ++j, ++k) text << "A(" << i << "," << j << ")" << w[k] << ";";
            text << '\n';
        }
        logTrace(kTraceFile, kTraceLevel, annealingLayout ? "%s\n" : "%s", text.str().c_str());
    }
}

// First training on the full data. If the weights are to be initialized, they are first searched
// on samples by ComputeSampleWeights, and the optimizer then starts from the result. A call that
// is already cancelled goes straight to DoCancel.
AkStatus MLPAlgorithm::InitialTrain(int nTraining, int nTest) {
    if (!IsCanceled()) {
        SetState(fpTrainingState.get(), StatusInProgress);
        AkStatus local;
        // A count of -1 asks for the number held in the settings.
        if (nTest == -1 && fpTest != nullptr) nTest = fSettings.GetNTestRecords();
        if (fReinitWeights) {
            const std::clock_t start = std::clock();
            local = ComputeSampleWeights();
            // The weight search may have just counted the test records, so the number is read
            // again and replaces the one passed in.
            nTest = fSettings.GetNTestRecords();
            fElapsedTime = SecondsSince(start);
        }
        if (local.IsOK() && !IsCanceled()) {
            local = fpOptimizer != nullptr ? fpOptimizer->Optimize(*fpTraining, fpTest, nTraining, nTest)
                                           : NNStatus::Error(NNStatus::kCannotCreateModel);
        }
        fStatus = local;
        // The cancel flag is asked again after the run, because an OK status alone does not show
        // that training went to its end. Without it an interrupted network could be marked as
        // trained.
        if (local.IsOK() && !IsCanceled()) {
            SetState(fpTrained.get(), StatusTrained);
            fpState->UpdateStatistics(true, true);
        } else {
            fAlgStatus = StatusInconsistent;
        }
    }
    if (IsCanceled()) DoCancel();
    if (fpNetwork != nullptr) TraceLayers(false);
    return fStatus;
}

// Continues training from the weights the network holds now, with no search for initial weights,
// and otherwise ends like InitialTrain.
AkStatus MLPAlgorithm::TrainedTrain(int nTraining, int nTest) {
    if (!IsCanceled()) {
        SetState(fpTrainingState.get(), StatusInProgress);
        if (nTest == -1 && fpTest != nullptr) nTest = fSettings.GetNTestRecords();
        const AkStatus local = fpOptimizer->Optimize(*fpTraining, fpTest, nTraining, nTest);
        fStatus = local;
        if (local.IsOK() && !IsCanceled()) {
            SetState(fpTrained.get(), StatusTrained);
            fpState->UpdateStatistics(true, true);
        } else {
            fAlgStatus = StatusInconsistent;
        }
    }
    if (IsCanceled()) DoCancel();
    return fStatus;
}

// Searches for initial weights on samples with default settings, then puts the host's settings
// back. Annealing is repeated up to five times until an error ratio is low enough. On success the
// network itself carries the result; the optimizer is rebuilt after each change of settings.
AkStatus MLPAlgorithm::ComputeSampleWeights() {
    if (Blocked()) return AkStatus();
    MLPSettings kept(fSettings);
    fSettings.SetDefaults();
    fSettings.RemoveProgressListener();
    delete fpOptimizer;
    fpOptimizer = CreateOptimizer(fpNetwork);
    fAlgStatus = StatusInProgress;
    if (fpOptimizer == nullptr) {
        fSettings = kept;
        fpOptimizer = CreateOptimizer(fpNetwork);
        return NNStatus::Error(NNStatus::kCannotCreateModel);
    }
    Samples samples;
    // Passes the saved copy along so that a test count found here survives the restoring of the
    // settings below.
    DrawSamples(samples, false, &kept);
    std::valarray<double> best(0.0, static_cast<std::size_t>(fpNetwork->GetNumberOfWeights()));
    double bestTestError = DBL_MAX;
    double errorRatio = DBL_MAX;
    bool satisfied = false;
    bool ratioMet = false;
    AkStatus result;
    for (int i = 0; i < kWeightSearches; ++i) {
        if (IsCanceled()) break;
        result = Annealing(*samples.training, samples.TestSource(), samples.nTraining, samples.nTest, false,
                           bestTestError, errorRatio, best, satisfied);
        if (!result.IsOK() || satisfied) break;
        // Weaker than the 0.05 limit inside Annealing. A ratio of 0.08 leaves satisfied false
        // there but ends the repetition here.
        if (errorRatio < kWeightSearchRatio) {
            ratioMet = true;
            break;
        }
    }
    if (IsCanceled()) return result;
    // When either criterion was met, the network already holds the weights that met it. Otherwise
    // it holds those of the last run, which need not be the best, so the best ones are loaded.
    if (!satisfied && !ratioMet) fpNetwork->WeightsIn(best);
    fSettings = kept;
    delete fpOptimizer;
    fpOptimizer = CreateOptimizer(fpNetwork);
    // Keeps the next InitialTrain from searching again and overwriting these weights.
    fReinitWeights = false;
    return result;
}

// Simulated annealing in up to four steps. Each step tries five random offsets around the last
// trained weights, trains from the one with the lowest training error, and halves the offset
// range. With skipFirstPerturbation the first step trains the network's present weights instead.
// The best weights and test error are carried over between calls; satisfied is set but not cleared
// here.
AkStatus MLPAlgorithm::Annealing(MultiPassRecordIter& trainingSample, MultiPassRecordIter* testSample, int nTraining,
                                 int nTest, bool skipFirstPerturbation, double& bestTestError, double& errorRatio,
                                 std::valarray<double>& bestWeights, bool& satisfied) {
    AkStatus result;
    const std::size_t nWeights = static_cast<std::size_t>(fpNetwork->GetNumberOfWeights());
    std::valarray<double> candidate(nWeights);
    std::valarray<double> stepBest(nWeights);
    // Zero at first, so the candidates of the first step are pure random weights. After each
    // training it holds the trained weights.
    std::valarray<double> base(0.0, nWeights);
    double lo = fSettings.GetRandomWeightRangeLo();
    double hi = fSettings.GetRandomWeightRangeHi();
    double halfWidth = (hi - lo) / 2.0;
    const double centre = (lo + hi) / 2.0;
    logTrace(kTraceFile, kTraceLevel, "In Annealing()");
    logTrace(kTraceFile, kTraceLevel, "    K1 = %d ; K2 = %d", kAnnealSteps, kPerturbations);
    logTrace(kTraceFile, kTraceLevel, "    Error ratio first criterion = %f", kAnnealRatio);
    logTrace(kTraceFile, kTraceLevel, "Initial values range for step k1=0: (%f, %f)", lo, hi);
    double previousTraining = DBL_MAX;
    double previousTest = DBL_MAX;
    for (int k1 = 0; k1 < kAnnealSteps; ++k1) {
        if (IsCanceled()) break;
        if (k1 > 0 || !skipFirstPerturbation) {
            double stepBestError = DBL_MAX;
            int bestIndex = -1;
            for (int i = 0; i < kPerturbations; ++i) {
                if (IsCanceled()) break;
                fpNetwork->InitializeWeights(fRandom, lo, hi);
                fpNetwork->WeightsOut(candidate);
                // InitializeWeights overwrites the network, so the offsets are read out, added to
                // the base and written back.
                candidate += base;
                fpNetwork->WeightsIn(candidate);
                // The accumulated error read below must belong to this candidate alone, so the
                // accumulators are reset before the pass.
                fpNetwork->ResetForBatch();
                int count = 0;
                fpNetwork->PassRecords(trainingSample, nTraining, count, true, false);
                trainingSample.NewPass();
                if (fpNetwork->GetAccumError() < stepBestError) {
                    stepBestError = fpNetwork->GetAccumError();
                    fpNetwork->WeightsOut(stepBest);
                    bestIndex = i;
                }
            }
            if (IsCanceled()) break;
            // Gives up when no candidate beats the error reached by the last training. The negated
            // comparison also ends the loop if the previous error is not a number. The last
            // trained weights go back into the network, since it still holds a random candidate.
            if (!(previousTraining > stepBestError)) {
                logTrace(kTraceFile, kTraceLevel, "Perturbation did not reduce error; breaking out of k1 loop");
                logTrace(kTraceFile, kTraceLevel, "    k1 = %d", k1);
                fpNetwork->WeightsIn(base);
                if (bestTestError > previousTest) {
                    bestTestError = previousTest;
                    bestWeights = base;
                }
                break;
            }
            // The network holds the fifth candidate at this point, so reloading is needed when an
            // earlier one won.
            if (bestIndex != kPerturbations - 1) fpNetwork->WeightsIn(stepBest);
        }
        result = fpOptimizer->Optimize(trainingSample, testSample, nTraining, nTest);
        if (!result.IsOK()) break;
        errorRatio = fpOptimizer->GetErrorRatio();
        previousTraining = fpOptimizer->GetTrainingError();
        previousTest = fpOptimizer->GetTestingError();
        fpNetwork->WeightsOut(base);
        logTrace(kTraceFile, kTraceLevel, "Training completed when k1 = %d", k1);
        logTrace(kTraceFile, kTraceLevel, "After-training statistics:");
        logTrace(kTraceFile, kTraceLevel, "    training error = %f", previousTraining);
        logTrace(kTraceFile, kTraceLevel, "    testing  error = %f", previousTest);
        logTrace(kTraceFile, kTraceLevel, "    error    ratio = %f", errorRatio);
        TraceLayers(true);
        if (errorRatio < kAnnealRatio) {
            logTrace(kTraceFile, kTraceLevel, "First error ratio criterion satisfied when k1 =  %d", k1);
            logTrace(kTraceFile, kTraceLevel, "The following weights will be used:");
            std::ostringstream line;
            for (double w : base) line << w << ";";
            logTrace(kTraceFile, kTraceLevel, "%s", line.str().c_str());
            satisfied = true;
            break;
        }
        // Best weights are recorded at the last step or at the early break above. A satisfied run
        // skips this, and its caller takes the weights from the network.
        if (k1 == kAnnealSteps - 1 && bestTestError > previousTest) {
            bestTestError = previousTest;
            fpNetwork->WeightsOut(bestWeights);
        }
        logTrace(kTraceFile, kTraceLevel, "One step of k1 loop completed for k1 = %d\n", k1);
        // The centre stays and the width halves: (-0.5, 0.5) becomes (-0.25, 0.25), then (-0.125,
        // 0.125). This happens even after a first step without perturbation, so that call's first
        // offsets come from the halved range.
        halfWidth /= 2.0;
        lo = centre - halfWidth;
        hi = centre + halfWidth;
        logTrace(kTraceFile, kTraceLevel, "Initial values range for the next step: (%f,%f)", lo, hi);
    }
    return result;
}

// Brings the first hidden layer to the wanted size, but not below one unit. Which units go does
// not matter, as the callers set new weights afterwards. They must also update the unit count in
// the settings and call AdjustForNetworkChange.
void MLPAlgorithm::ResizeHidden(int units) {
    while (fpNetwork->GetNUnits(1) > units && fpNetwork->GetNUnits(1) > 1) fpNetwork->RemoveHiddenUnit(0);
    while (fpNetwork->GetNUnits(1) < units) fpNetwork->AddHiddenUnit(fRandom);
    fNHiddenUnits = fpNetwork->GetNUnits(1);
}

// Must be called before the network or the statistics change again. The fifth statistic is the
// error ratio by which Search judges a configuration.
void MLPAlgorithm::TakeConfiguration(Configuration& c, int units) const {
    fpNetwork->WeightsOut(c.weights);
    c.units = units;
    fpOptimizer->GetStats(c.stats[0], c.stats[1], c.stats[2], c.stats[3], c.stats[4]);
    c.testError = fTestError;
    c.trainError = fTrainError;
    c.stopReason = fStopReason;
    c.iterations = fNIterations;
}

// The reporter lives on the stack, so a listener must not keep the pointer. While Search runs, the
// listener is detached from the settings and this call sends nothing.
void MLPAlgorithm::ReportSearch() {
    AkCommon_820::ProgressListener* listener = fSettings.GetProgressListener();
    if (listener == nullptr) return;
    MLPExpertReporter reporter(this);
    listener->OnProgress(&reporter);
}

// Chooses the number of hidden units. Each repetition trains a start network, the anchor, then
// removes units while the test error does not rise, or adds units while it falls. Repetitions stop
// once the accepted network's error ratio is at most 0.1; after five, the best network of all is
// taken. The chosen weights stay in the network for InitialTrain.
AkStatus MLPAlgorithm::Search() {
    enum class End { Done, Failed, Cancelled };
    End end = End::Done;
    AkCommon_820::ProgressListener* listener = fSettings.GetProgressListener();
    if (IsCanceled()) {
        DoCancel();
        return fStatus;
    }
    const std::clock_t start = std::clock();
    // Copy of the host's settings, to be given back after the search with the chosen architecture
    // entered.
    MLPSettings kept(fSettings);
    const int minUnits = fSettings.GetMinNHiddenUnits();
    const int maxUnits = fSettings.GetMaxNHiddenUnits();
    const double maxTime = fSettings.GetMaxTime();
    const double searchTime = fSettings.GetTimeForExpertArch();
    const int hidden1 = fSettings.GetNumHiddenUnits(1);
    const std::uint32_t seed = fSettings.GetRandomSeed();
    const std::uint32_t samplingSeed = fSettings.GetRandomSeedSampling();
    const double weightLo = fSettings.GetRandomWeightRangeLo();
    const double weightHi = fSettings.GetRandomWeightRangeHi();
    const int miniBatch = fSettings.GetMiniBatchSize();
    CountTestRecords(&kept);

    MLPSettings expert(fSettings.GetNumInputs(), fSettings.GetNOutCats(), fSettings.GetNTrainRecords());
    // The host's unit count is clamped to the allowed range: with a range of 5 to 10, a value of 3
    // starts at 5 and 20 starts at 10.
    const int startUnits = std::min(std::max(hidden1, minUnits), maxUnits);
    expert.SetNHiddenUnitsRange(minUnits, maxUnits);
    expert.SetNumHiddenUnits(startUnits, 1);
    expert.SetMaxTime(maxTime);
    expert.SetTimeForExpertArch(searchTime);
    expert.SetRandomSeed(seed);
    expert.SetRandomSeedSampling(samplingSeed);
    expert.SetRandomWeightRange(weightLo, weightHi);
    // The host's cancel object stays in force during the search.
    expert.SetCancelPointer(fSettings.GetCancelPointer());
    const bool needNew = fSettings.NeedNewNetwork(expert);
    SetState(fpExpert.get(), StatusExpert);

    Samples samples;
    Configuration anchor, accepted, best;
    bool ratioMet = false;
    // The search is a lambda called on the spot, so that each early return still reaches the
    // common ending, which gives back the listener and sets the state.
    [&] {
        if (needNew) {
            fSettings = expert;
            fRandom.SetSeed(seed);
            delete fpNetwork;
            fpNetwork = CreateNetwork(true);
            delete fpOptimizer;
            fpOptimizer = CreateOptimizer(fpNetwork);
            if (fpNetwork == nullptr || fpOptimizer == nullptr) {
                end = End::Failed;
                return;
            }
        } else {
            fSettings.CopyStopRules(expert);
        }
        // No copy to update here, as the test count was entered in the saved settings above.
        DrawSamples(samples, true, nullptr);
        fNHiddenUnits = fSettings.GetNumHiddenUnits(1);
        // Keeps the single annealing runs from reporting to the host. Search reports through its
        // own pointer, once before the loop and once with the result.
        fSettings.RemoveProgressListener();
        if (listener != nullptr) {
            const double trainingError = GetErrorOnData(*samples.training, samples.nTraining);
            samples.training->NewPass();
            const double testError = GetErrorOnData(*samples.test, samples.nTest);
            samples.test->NewPass();
            // No optimizer has run yet, so only the two errors are known and the other statistics
            // are missing.
            fpOptimizer->SetStats(trainingError, testError, AkMV::kMissing, AkMV::kMissing, AkMV::kMissing,
                                  samples.nTraining + samples.nTest);
            MLPExpertReporter reporter(this);
            listener->OnProgress(&reporter);
        }
        logTrace(kTraceFile, kTraceLevel, "SelectArchitecture()");
        logTrace(kTraceFile, kTraceLevel, "Max Loop Times:%d", kSearchRepetitions);
        best.testError = DBL_MAX;
        best.units = 0;
        MultiPassRecordIter* testSample = samples.TestSource();
        for (int r = 0; r < kSearchRepetitions; ++r) {
            logTrace(kTraceFile, kTraceLevel, "----------Loop %d------------------------", r);
            // Later repetitions start again from the first size. The random sequence runs on
            // without a new seed, so they draw other weights.
            if (r > 0) {
                ResizeHidden(startUnits);
                fSettings.SetNumHiddenUnits(startUnits, 1);
                fpNetwork->InitializeWeights(fRandom);
                fpOptimizer->AdjustForNetworkChange();
            }
            // With -1 as the best test error so far, a non-negative error cannot beat it.
            // Annealing then leaves the empty weight vector alone, and the result is taken from
            // the network.
            double noBest = -1.0;
            double errorRatio = 0.0;
            std::valarray<double> noWeights;
            bool satisfied = false;
            AkStatus status = Annealing(*samples.training, testSample, samples.nTraining, samples.nTest, false, noBest,
                                        errorRatio, noWeights, satisfied);
            if (IsCanceled()) {
                end = End::Cancelled;
                return;
            }
            if (!status.IsOK()) {
                end = End::Failed;
                return;
            }
            fpState->UpdateStatistics(false, false);
            fElapsedTime = SecondsSince(start);
            logTrace(kTraceFile, kTraceLevel, "\nThe test error %f for %d hidden units\n", fTestError, fNHiddenUnits);
            TakeConfiguration(anchor, startUnits);
            accepted = anchor;
            double refTraining = fTrainError;
            // Catches infinity and values that are not a number, which would make the comparisons
            // below meaningless.
            if (!(fTestError <= DBL_MAX)) {
                end = End::Failed;
                return;
            }
            if (best.testError > anchor.testError) best = accepted;
            const double anchorRatio = accepted.stats[4];
            bool removing = startUnits > minUnits;
            // At the minimum size there is nothing to remove, and with a ratio this low adding
            // units is not tried either.
            bool done = !removing && anchorRatio <= kAnchorRatio;
            double refTest = anchor.testError;
            double acceptedTest = anchor.testError;
            auto accept = [&](double newTest) {
                TakeConfiguration(accepted, fNHiddenUnits);
                accepted.testError = newTest;
                acceptedTest = newTest;
            };
            // Equal test errors go to the network with fewer units.
            auto bestCheck = [&] {
                if (best.testError > accepted.testError ||
                    (best.testError == accepted.testError && best.units > accepted.units)) {
                    best = accepted;
                }
            };
            while (!done) {
                // The time limit is checked here and not in the outer loop, so a later repetition
                // still trains its anchor after time has run out.
                if (IsCanceled() || !status.IsOK() || fElapsedTime >= searchTime) break;
                if (removing) {
                    int weakest = 0;
                    fpNetwork->WeakestHiddenUnit(*samples.test, samples.nTest, weakest);
                    samples.test->NewPass();
                    fpNetwork->RemoveHiddenUnit(weakest);
                } else {
                    if (fNHiddenUnits >= maxUnits) break;
                    fpNetwork->AddHiddenUnit(fRandom);
                }
                fNHiddenUnits = fpNetwork->GetNUnits(1);
                fSettings.SetNumHiddenUnits(fNHiddenUnits, 1);
                fpOptimizer->AdjustForNetworkChange();
                // Skips the first perturbation so that training starts from the weights that
                // survived the removal or addition. Random offsets follow from the second step on.
                status = Annealing(*samples.training, testSample, samples.nTraining, samples.nTest, true, noBest,
                                   errorRatio, noWeights, satisfied);
                if (IsCanceled()) {
                    end = End::Cancelled;
                    return;
                }
                if (!status.IsOK()) {
                    end = End::Failed;
                    return;
                }
                fpState->UpdateStatistics(false, false);
                fElapsedTime = SecondsSince(start);
                logTrace(kTraceFile, kTraceLevel, "\nThe test error %f for %d hidden units\n", fTestError,
                         fNHiddenUnits);
                const double newTest = fTestError;
                const double newTraining = fTrainError;
                if (removing) {
                    // An equal error counts as success when removing, because the smaller network
                    // is preferred. When adding, the error must truly fall.
                    if (newTest <= refTest) {
                        if (newTest <= acceptedTest) accept(newTest);
                        bestCheck();
                        if (fNHiddenUnits > minUnits) {
                            refTest = newTest;
                            refTraining = newTraining;
                        } else {
                            done = true;
                        }
                    } else {
                        // More than one unit away from the start means an earlier removal
                        // succeeded, so the search ends with what was accepted. Starting at 5, a
                        // worse result at 3 units stops here, while a worse result at 4 goes back
                        // to 5 and may go on to 6.
                        if (std::abs(fNHiddenUnits - startUnits) > 1) break;
                        if (anchorRatio <= kAnchorRatio) {
                            done = true;
                            refTraining = newTraining;
                        } else {
                            removing = false;
                        }
                        ResizeHidden(startUnits);
                        fSettings.SetNumHiddenUnits(startUnits, 1);
                        fpOptimizer->AdjustForNetworkChange();
                        // The weight vector fits the anchor's size, so the network must be resized
                        // before it is loaded.
                        fpNetwork->WeightsIn(anchor.weights);
                        refTest = anchor.testError;
                    }
                } else {
                    if (!(newTest < refTest)) break;
                    if (newTest < acceptedTest) accept(newTest);
                    bestCheck();
                    // Growth stops at the upper limit or when the training error no longer falls.
                    // The first reference is the anchor's own training error, since growing
                    // follows a failed first removal or no removal at all.
                    if (fNHiddenUnits >= maxUnits || !(newTraining < refTraining)) {
                        done = true;
                    } else {
                        const double ratio = fpOptimizer->GetErrorRatio();
                        refTraining = newTraining;
                        refTest = newTest;
                        if (!(ratio > kAnchorRatio)) done = true;
                    }
                }
            }
            logTrace(kTraceFile, kTraceLevel, "\nThe smallest test error was achieved for %d hidden units",
                     accepted.units);
            if (accepted.stats[4] <= kSearchRatio) {
                ratioMet = true;
                break;
            }
            logTrace(kTraceFile, kTraceLevel, "\nThe error ratio %f > %f ", accepted.stats[4], kSearchRatio);
            logTrace(kTraceFile, kTraceLevel,
                     r < kSearchRepetitions - 1
                         ? "The error ratio loop will continue"
                         : "The error ratio loop stopped because max number of repetitions was reached");
        }
        // A repetition that met the ratio wins even if an earlier one had a lower test error.
        const Configuration& chosen = ratioMet ? accepted : best;
        ResizeHidden(chosen.units);
        fSettings.SetNumHiddenUnits(chosen.units, 1);
        fpOptimizer->AdjustForNetworkChange();
        logTrace(kTraceFile, kTraceLevel, "The number of hidden units chosen by SelectArchitecture() = %d\n",
                 chosen.units);
        fpNetwork->WeightsIn(chosen.weights);
        fNIterations = chosen.iterations;
        fStopReason = chosen.stopReason;
        fTrainError = chosen.trainError;
        fTestError = chosen.testError;
        // The network was changed after this configuration was taken, so its statistics are put
        // back for the report. The report must come before the rebuild below, because the reporter
        // reads the errors from the optimizer.
        fpOptimizer->SetStats(chosen.stats[0], chosen.stats[1], chosen.stats[2], chosen.stats[3], chosen.stats[4], -1);
        if (listener != nullptr) {
            MLPExpertReporter reporter(this);
            listener->OnProgress(&reporter);
        }
        if (needNew) {
            const ActivationFunction hiddenFn = fSettings.GetActivFnHiddenLayer();
            const ActivationFunction outputFn = fSettings.GetActivFnOutputLayer();
            const std::valarray<double> weights = chosen.weights;
            // The weights suit the architecture and activation functions they were trained with,
            // so these are entered in the host's settings before the network is rebuilt from them.
            kept.SetNumHiddenLayers(1);
            kept.SetNumHiddenUnits(fNHiddenUnits, 1);
            kept.SetActivFnHiddenLayer(hiddenFn);
            kept.SetActivFnOutputLayer(outputFn);
            fSettings = kept;
            delete fpNetwork;
            fpNetwork = CreateNetwork(true);
            delete fpOptimizer;
            fpOptimizer = CreateOptimizer(fpNetwork);
            if (fpNetwork == nullptr || fpOptimizer == nullptr) {
                end = End::Failed;
                return;
            }
            fpNetwork->WeightsIn(weights);
        } else {
            fSettings.CopyStopRules(kept);
            fSettings.SetMiniBatchSize(miniBatch);
        }
    }();
    // Both endings give the host's listener back.
    fSettings.SetProgressListener(listener);
    // A cancel takes precedence over a failure. Any failure in the search is reported with the
    // same code.
    if (IsCanceled()) {
        DoCancel();
    } else if (end == End::Failed) {
        Fail(NNStatus::kCannotCreateModel);
    } else {
        SetState(fpInit.get(), StatusNotStarted);
        // The next InitialTrain must start from the weights found here and not search for new
        // ones.
        fReinitWeights = false;
    }
    return fStatus;
}

// Gives -1 for an unknown name, and also when the optimizer or network asked for does not exist.
int MLPExpertReporter::DiscreteMeasure(const std::string& name) {
    if (name == "records") return fpAlg->GetOptimizer() ? fpAlg->GetOptimizer()->GetNumberOfRecords() : -1;
    if (name == "dataPasses") return fpAlg->GetNumberOfDataPasses();
    if (name == "hiddenUnits") return fpAlg->GetNumberOfHiddenUnits();
    if (name == "weights") return fpAlg->GetNetwork() ? fpAlg->GetNetwork()->GetNumberOfWeights() : -1;
    if (name == "whyStop") return fpAlg->GetStopReason();
    return -1;
}

double MLPExpertReporter::ScaleMeasure(const std::string& name) {
    const IOptimizationAlgorithm* optimizer = fpAlg->GetOptimizer();
    // Answered before the null check, because the elapsed time is kept by the algorithm and is
    // available without an optimizer.
    if (name == "elapsedTime") return fpAlg->GetElapsedTime();
    if (optimizer == nullptr) return AkMV::kMissing;
    if (name == "gradNorm") return optimizer->GetGradNorm();
    if (name == "trainError") return optimizer->GetTrainingError();
    if (name == "testError") return optimizer->GetTestingError();
    if (name == "relChangeError") return optimizer->GetRelChangeError();
    if (name == "errorRatio") return optimizer->GetErrorRatio();
    return AkMV::kMissing;
}

} // namespace AkNeural_820
