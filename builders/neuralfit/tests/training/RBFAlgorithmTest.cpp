// The radial basis function network's training step on three blobs against a numpy
// transcription (tests/data/rbf_blobs.txt from tools/refgen/neuralfit_rbf.py), the calls it
// makes of the cluster library, its output-layer least squares, saved states, cancellation and
// the factory.

#include "NNNetworkSupport.h"
#include "NNTestSupport.h"
#include "VectorRecordSource.h"
#include "clusterfit/ClusterFit.h"
#include "neuralfit/common/NNStatus.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/training/RBFFactory.h"
#include "neuralfit/training/MultiVariateRegression.h"
#include "neuralfit/training/RBFLinReg.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkQueryCancel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <thread>

namespace rbf_algorithm_test {

using namespace AkNeural_820;
namespace C = AkNNCommon_820;
using aktest::VectorRecordSource;
using AkCommon_820::AkMV;

// Reference values read from the golden file. Both maps are keyed by the integer value of the
// hidden activation function, so one file serves the plain and the normalised network, and the
// tests look entries up with at(), which throws when an activation is absent.
struct Blobs {
    std::vector<std::vector<double>> rows;
    std::map<int, double> rss;
    std::map<int, std::vector<double>> fitted;
};

// Each line is dispatched on its key, and lines with other keys are skipped. In a row the first
// two numbers are the inputs and the third is the target. A fit line holds the activation and its
// residual sum of squares; a fitted line holds the activation followed by one prediction per row,
// hence Numbers(1).
Blobs ReadBlobs() {
    Blobs b;
    for (const nntest::GoldenLine& line : nntest::ReadGolden("rbf_blobs.txt")) {
        if (line.key == "row") b.rows.push_back(line.Numbers());
        if (line.key == "fit") b.rss[std::stoi(line.words.at(0))] = std::stod(line.words.at(1));
        if (line.key == "fitted") b.fitted[std::stoi(line.words.at(0))] = line.Numbers(1);
    }
    return b;
}

// Settings for two inputs, one output and 600 training records. Passing 0 units leaves the hidden
// count unset, which the threaded test needs so that its own range is searched; a test that trains
// on fewer records has to correct the record count itself.
RBFSettings BlobSettings(C::ActivationFunction activation, int units) {
    RBFSettings settings(2, {1}, 600);
    settings.SetActivFnHiddenLayer(activation);
    if (units > 0) settings.SetNumHiddenUnits(units, 1);
    settings.SetOverlapFactor(1.5);
    return settings;
}

// Cancels after a chosen number of polls, which makes the point of cancellation repeatable where a
// timer would not. With the default limit it counts polls without cancelling. The counter is
// mutable because the polling method is const.
class ScriptedCancel : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return CheckCancel(); }
    // The increment comes before the comparison, so a limit of 100 lets 100 polls pass and the
    // 101st answers true, as do those after it.
    bool CheckCancel() const override { return ++fPolls > fLimit; }
    mutable long fPolls = 0;
    long fLimit = LONG_MAX;
};

TEST(RBFAlgorithm, BlobsEqualTheTranscription) {
    const Blobs blobs = ReadBlobs();
    ASSERT_EQ(blobs.rows.size(), 600u);
    for (C::ActivationFunction activation : {C::ActRadialBasis, C::ActNormRadialBasis}) {
        SCOPED_TRACE(activation);
        VectorRecordSource training(blobs.rows);
        RBFSettings settings = BlobSettings(activation, 3);
        RBFFactory factory;
        std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, nullptr));
        ASSERT_NE(alg, nullptr) << factory.GetStatus().GetErrorCode();
        ASSERT_TRUE(alg->Train(600, -1).IsOK()) << alg->GetStatus().GetErrorCode();
        EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusTrained);
        EXPECT_EQ(alg->GetStopReason(), C::StoppedComputed);
        EXPECT_EQ(alg->GetNumberOfRecords(), 600);
        // One pass is the read for the clustering and the other the read for the output-layer
        // least squares.
        EXPECT_EQ(alg->GetNumberOfDataPasses(), 2);
        // The training error is half the residual sum of squares, while the transcription stores
        // the full sum, so an rss of 10 would match an error of 5. The tolerance is relative to
        // the sum.
        EXPECT_NEAR(2.0 * alg->GetTrainingError(), blobs.rss.at(activation), 1e-8 * blobs.rss.at(activation));
        // The centres sit within 0.05 of the blobs' true centres.
        std::vector<std::valarray<double>> centres = *alg->GetNetwork()->GetCenters(3);
        // The order of the clusters is not part of the result. Sorting by the first coordinate
        // gives the order of the truth table (0, 2, 6), and those values lie much further apart
        // than the 0.05 tolerance, so index k pairs the same blob on both sides.
        std::sort(centres.begin(), centres.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
        const double truth[3][2] = {{0.0, 0.0}, {2.0, 7.0}, {6.0, 1.0}};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(centres[k][0], truth[k][0], 0.05);
            EXPECT_NEAR(centres[k][1], truth[k][1], 0.05);
        }
        // The output record starts empty and Score must size it to the single target, which is
        // checked before its first element is read.
        AkCommon_820::Record input(2), output(0);
        const std::vector<double>& fitted = blobs.fitted.at(activation);
        for (std::size_t r = 0; r < blobs.rows.size(); ++r) {
            input[0] = blobs.rows[r][0];
            input[1] = blobs.rows[r][1];
            ASSERT_TRUE(alg->Score(input, output).IsOK());
            ASSERT_EQ(output.Size(), 1);
            EXPECT_NEAR(output[0], fitted[r], 1e-8) << r;
        }
        // The output weights per unit: the constant first over plain units only.
        EXPECT_EQ(alg->GetNetwork()->GetNWeightsOutputLayer(), activation == C::ActRadialBasis ? 4 : 3);
    }
}

TEST(RBFAlgorithm, AutomaticCountCallsAutoCluster) {
    // Default settings with 4 inputs, 1 output and 1000 records: a range of 1 to 2 (4 + 1).
    std::vector<std::vector<double>> rows;
    const Blobs blobs = ReadBlobs();
    for (int i = 0; i < 1000; ++i) {
        // Records 600 to 999 repeat 0 to 399. Inputs three and four are linear in the first two,
        // so the data still holds only the three blobs while the network has four inputs, which
        // sets the upper end of the range to 10.
        const std::vector<double>& b = blobs.rows[static_cast<std::size_t>(i) % 600];
        rows.push_back({b[0], b[1], b[0] - b[1], 0.5 * b[1], b[2]});
    }
    VectorRecordSource training(rows);
    RBFSettings settings(4, {1}, 1000);
    // This is the precondition of the test: a count set by the user would lead to a clustering
    // with that fixed count and not to the automatic one.
    ASSERT_FALSE(settings.GetUserSetNHidUnits());
    AkCluster_820::ClusterTestHooks::ScopedRecorder recorder;
    RBFFactory factory;
    std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, nullptr));
    ASSERT_NE(alg, nullptr);
    ASSERT_TRUE(alg->Train(1000, -1).IsOK());
    // The whole call list is compared, so a further Cluster(k) call would fail here: the automatic
    // clustering has to supply the centres as well as the count.
    EXPECT_EQ(recorder.Calls(),
              (std::vector<std::string>{"PreCluster", "AutoCluster(1,10)"}));
    // The count found is stored as user-set; the layer and the document agree with it.
    const int found = alg->GetNumberOfHiddenUnits();
    EXPECT_GE(found, 1);
    EXPECT_LE(found, 10);
    EXPECT_TRUE(alg->GetSettings()->GetUserSetNHidUnits());
    EXPECT_EQ(alg->GetSettings()->GetNumHiddenUnits(1), found);
    EXPECT_EQ(alg->GetNetwork()->GetNUnits(1), found);
}

TEST(RBFAlgorithm, BuildsOnTwoThreadsShareNoClusteringState) {
    // Two builds at once, as a host runs them, with no recorder installed: each equals the
    // build made alone, and no call is kept anywhere (a recorder installed after them starts
    // empty). The clustering library appended every call to one process-wide log, which two
    // threads grew at once.
    const Blobs blobs = ReadBlobs();
    // One complete build, with results written through the references. A failed build returns
    // early and leaves them as they were. The source, settings, factory and algorithm are local to
    // the call, and the blobs are only read, so two threads share nothing mutable through this
    // lambda.
    const auto build = [&](double& error, int& units) {
        VectorRecordSource training(blobs.rows);
        RBFSettings settings = BlobSettings(C::ActNormRadialBasis, 0);
        settings.SetNHiddenUnitsRange(1, 6);
        RBFFactory factory;
        std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, nullptr));
        if (alg == nullptr || !alg->SelectArchitecture().IsOK()) return;
        error = alg->GetTrainingError();
        units = alg->GetNumberOfHiddenUnits();
    };
    double alone = 0.0;
    int aloneUnits = 0;
    build(alone, aloneUnits);
    // Without this check a failing build would leave zeros on both sides, and the comparisons
    // below would hold without having tested anything.
    ASSERT_GT(aloneUnits, 0);
    double errors[2] = {0.0, 0.0};
    int units[2] = {0, 0};
    // Several rounds give the two threads more chances to overlap. The results are read only after
    // both joins, which order the threads' writes before the reads.
    for (int round = 0; round < 4; ++round) {
        std::thread first([&] { build(errors[0], units[0]); });
        std::thread second([&] { build(errors[1], units[1]); });
        first.join();
        second.join();
        for (int t = 0; t < 2; ++t) {
            EXPECT_EQ(units[t], aloneUnits);
            // Exact equality is intended: the same operations in the same order give the same
            // bits, so the slightest difference points to state shared between the builds.
            EXPECT_EQ(errors[t], alone) << "builds are deterministic and independent";
        }
    }
    AkCluster_820::ClusterTestHooks::ScopedRecorder recorder;
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST(RBFAlgorithm, FewerClustersThanAskedResizeTheNetwork) {
    // Five distinct records and a user-set count of 8: the network gets the clusters found.
    std::vector<std::vector<double>> rows;
    // The value k runs through 0 to 4, four times each, so the 20 records hold 5 distinct points
    // and 8 separate clusters cannot exist.
    for (int i = 0; i < 20; ++i) {
        const double k = i % 5;
        rows.push_back({k, 2 * k, 3 * k});
    }
    VectorRecordSource training(rows);
    RBFSettings settings(2, {1}, 20);
    settings.SetNumHiddenUnits(8, 1);
    RBFFactory factory;
    std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, nullptr));
    ASSERT_NE(alg, nullptr);
    ASSERT_TRUE(alg->Train(20, -1).IsOK());
    // The count drops from 8 to 5 in the algorithm, the network layer and the settings alike. If
    // one of them kept 8, it would no longer describe the stored weights.
    EXPECT_EQ(alg->GetNumberOfHiddenUnits(), 5);
    EXPECT_EQ(alg->GetNetwork()->GetNUnits(1), 5);
    EXPECT_EQ(alg->GetSettings()->GetNumHiddenUnits(1), 5);
}

TEST(RBFAlgorithm, ClusterFailureAndCancellation) {
    const Blobs blobs = ReadBlobs();
    {
        AkCluster_820::ClusterTestHooks::ScopedRecorder recorder;
        // A user-set count of 3 makes training call Cluster, so the injected code 77 is met there.
        // Train must hand that code back unchanged, unlike the size search, which answers with its
        // own code.
        recorder.FailCall("Cluster", 77);
        VectorRecordSource training(blobs.rows);
        RBFSettings settings = BlobSettings(C::ActNormRadialBasis, 3);
        RBFFactory factory;
        std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, nullptr));
        // The capture begins after the algorithm is created, so the text compared below holds only
        // what Train writes to the error stream.
        nntest::CaptureStream err(std::cerr);
        EXPECT_EQ(alg->Train(600, -1).GetErrorCode(), 77);
        EXPECT_EQ(err.Text(), "Cluster returned error code 77\n");
        EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusInconsistent);
        std::ostringstream out;
        EXPECT_EQ(alg->SaveStateXML(out).GetErrorCode(), NNStatus::kCannotSaveInState);
    }
    {
        VectorRecordSource training(blobs.rows);
        ScriptedCancel cancel;
        RBFSettings settings = BlobSettings(C::ActNormRadialBasis, 3);
        // The settings receive the address of the cancel object. It is declared before the
        // algorithm and is therefore destroyed after it.
        settings.SetCancelPointer(&cancel);
        RBFFactory factory;
        std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, nullptr));
        // Polls already made during creation are added to the limit, so exactly 100 more pass and
        // the cancellation falls inside Train, however many creation used.
        cancel.fLimit = cancel.fPolls + 100;
        alg->Train(600, -1);
        EXPECT_EQ(alg->GetStatus().GetErrorCode(), NNStatus::kCancelled);
        EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusCancelled);
        EXPECT_EQ(alg->GetNetwork(), nullptr);
        // A cancelled algorithm has no network left, so its accuracy and scores must be missing
        // values and not numbers from a half-finished fit.
        EXPECT_TRUE(AkMV::IsMissing(alg->GetAccuracy()));
        AkCommon_820::Record input(2);
        EXPECT_TRUE(alg->Score(input).IsMissing());
    }
}

TEST(RBFAlgorithm, SavedStatesRestoreAndUpdateRefitsOutputs) {
    const Blobs blobs = ReadBlobs();
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "savexml" : "binary");
        std::vector<std::vector<double>> first(blobs.rows.begin(), blobs.rows.begin() + 400);
        std::vector<std::vector<double>> rest(blobs.rows.begin() + 400, blobs.rows.end());
        VectorRecordSource training(first);
        RBFSettings settings = BlobSettings(C::ActRadialBasis, 3);
        // The shared settings announce 600 records, but only the first 400 are trained here; the
        // other 200 are held back for the update.
        settings.SetNTrainRecords(400);
        RBFFactory factory;
        std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, nullptr));
        ASSERT_TRUE(alg->Train(400, -1).IsOK());
        nntest::TempFile file;
        RBFAlgorithm* restored = nullptr;
        if (xml) {
            {
                // The inner block closes the stream, and so flushes it, before the same path is
                // opened for reading. The binary branch does likewise.
                std::ofstream out(file.Path());
                ASSERT_TRUE(alg->SaveStateXML(out).IsOK());
            }
            std::ifstream in(file.Path());
            restored = factory.RestoreNeuralAlgorithmFromXML(in, training, nullptr);
        } else {
            {
                std::fstream out(file.Path(), std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
                ASSERT_TRUE(alg->SaveState(out).IsOK());
            }
            std::fstream in(file.Path(), std::ios::in | std::ios::binary);
            restored = factory.RestoreNeuralAlgorithmFromBinary(in, training, nullptr);
        }
        ASSERT_NE(restored, nullptr) << factory.GetStatus().GetErrorCode();
        // The factory returns a raw pointer that the caller must delete, so it is handed to a
        // unique_ptr as soon as it is known not to be null.
        std::unique_ptr<RBFAlgorithm> twin(restored);
        EXPECT_EQ(twin->GetAlgorithmStatus(), C::StatusTrained);
        // Exact comparison also holds for XML: the text form must carry enough digits to restore a
        // double bit for bit.
        EXPECT_EQ(twin->GetTrainingError(), alg->GetTrainingError());
        EXPECT_EQ(twin->GetNumberOfHiddenUnits(), 3);
        AkCommon_820::Record input(2), a(0), b(0);
        for (const std::vector<double>& row : blobs.rows) {
            input[0] = row[0];
            input[1] = row[1];
            ASSERT_TRUE(alg->Score(input, a).IsOK());
            ASSERT_TRUE(twin->Score(input, b).IsOK());
            EXPECT_EQ(a[0], b[0]);
        }
        // An update adds the remaining records; both objects do the same.
        VectorRecordSource more(rest), more2(rest);
        ASSERT_TRUE(alg->Update(more, 200).IsOK());
        ASSERT_TRUE(twin->Update(more2, 200).IsOK());
        EXPECT_EQ(alg->GetNumberOfRecords(), 600);
        EXPECT_EQ(alg->GetTrainingError(), twin->GetTrainingError());
        // The optimizer counts 400 + 200 records, so the update extends the saved regression
        // instead of starting a new one. The restored twin can match only if that regression was
        // stored with the state.
        EXPECT_EQ(alg->GetOptimizer()->GetNumberOfRecords(), 600);
        EXPECT_LE(alg->GetTrainingError(), alg->GetOptimizer()->GetEstError());
    }
}

TEST(RBFLinReg, EdgeCases) {
    const Blobs blobs = ReadBlobs();
    RBFSettings settings = BlobSettings(C::ActNormRadialBasis, 3);
    VectorRecordSource training(blobs.rows);
    RBFFactory factory;
    std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, nullptr));
    ASSERT_TRUE(alg->Train(600, -1).IsOK());
    // The network belongs to the algorithm. Both regressions below work on this same object, so
    // weights or sizes changed through one are seen by the other.
    NNetwork& network = *alg->GetNetwork();
    // No record read: an empty regression, one pass and one iteration counted.
    RBFSettings own = BlobSettings(C::ActNormRadialBasis, 3);
    RBFLinReg empty(own, &network);
    VectorRecordSource records(blobs.rows);
    EXPECT_TRUE(empty.Optimize(records, 0).IsOK());
    EXPECT_EQ(empty.GetNumberOfDataPasses(), 1);
    EXPECT_EQ(empty.GetNumberOfIterations(), 1);
    EXPECT_EQ(empty.GetNumberOfRecords(), 0);
    // An update before any fit changes nothing.
    RBFLinReg fresh(own, &network);
    std::valarray<double> before;
    // The weights are taken after the empty Optimize call, so the comparison below shows the
    // effect of Update alone.
    network.WeightsOut(before);
    // Starting from true shows that Update itself writes false; a flag left untouched would fail
    // the check.
    bool improved = true;
    EXPECT_TRUE(fresh.Update(records, 600, improved).IsOK());
    EXPECT_FALSE(improved);
    EXPECT_TRUE(AkMV::IsMissing(fresh.GetEstError()));
    std::valarray<double> after;
    network.WeightsOut(after);
    // Comparing two valarrays gives one bool per element, and min() is true only when every
    // element is equal.
    EXPECT_TRUE((before == after).min());
    // A changed hidden layer rebuilds the regression and keeps the data passes.
    const int passes = empty.GetNumberOfDataPasses();
    network.ChangeNHiddenUnits(4);
    // This must follow the change of the hidden layer, since the regression takes its new size
    // from the network. Going from 3 to 4 normalised units, which carry no constant, gives 4
    // regressors.
    empty.AdjustForNetworkChange();
    EXPECT_EQ(empty.GetRegression()->GetNRegres(), 4);
    EXPECT_EQ(empty.GetNumberOfIterations(), 0);
    EXPECT_EQ(empty.GetNumberOfDataPasses(), passes);
}

TEST(RBFFactory, ChecksAndDictionaryRefusal) {
    const Blobs blobs = ReadBlobs();
    VectorRecordSource empty, training(blobs.rows);
    RBFSettings settings = BlobSettings(C::ActNormRadialBasis, 3);
    RBFFactory factory;
    EXPECT_EQ(factory.CreateNeuralAlgorithm(settings, empty, nullptr), nullptr);
    EXPECT_EQ(factory.GetStatus().GetErrorCode(), NNStatus::kNoTrainRecord);
    // Here the source has records but the settings announce none. That is a different error from
    // the case above, where the settings announce 600 and the source is empty.
    RBFSettings none(2, {1}, 0);
    EXPECT_EQ(factory.CreateNeuralAlgorithm(none, training, nullptr), nullptr);
    EXPECT_EQ(factory.GetStatus().GetErrorCode(), NNStatus::kNoTrainRecordCount);
    std::ifstream notThere("/nonexistent/state.xml");
    EXPECT_EQ(factory.RestoreNeuralAlgorithmFromXML(notThere, training, nullptr), nullptr);
    EXPECT_EQ(factory.GetStatus().GetErrorCode(), NNStatus::kRestoreStreamBad);
    // The same factory is used after three refusals, so an earlier error must not block a later
    // valid creation.
    std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, nullptr));
    ASSERT_NE(alg, nullptr);
    EXPECT_EQ(alg->GetAlgorithmType(), C::RBFAlgorithm);
    // The output weights are computed directly and not by iterating towards a tolerance, so there
    // are no stopping rules to return.
    EXPECT_EQ(alg->GetStopRules(), nullptr);
    // The search belongs to the initial state; a trained algorithm answers the warning 6.
    ASSERT_TRUE(alg->Train(600, -1).IsOK());
    EXPECT_EQ(alg->SelectArchitecture().GetErrorCode(), NNStatus::kInvalidInState);
    EXPECT_TRUE(alg->GetStatus().IsWarning());
}

}  // namespace rbf_algorithm_test
