// Gradient descent: batch, mini-batch and online training of a network without hidden layer
// reach lm's fitted values (tests/data/scg_targets.txt), the stopping rules that end a batch
// run early, the batch completion across passes, the momentum written back, the updates and
// the saved records.

#include "DisplayCapture.h"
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

namespace gradient_descent_test {

using namespace AkNNCommon_820;
using namespace AkNeural_820;

// The two vectors run in parallel: fitted[i] is the value lm gives for records[i], so they must be
// filled together.
struct LmRows {
    std::vector<std::vector<double>> records; // x1 x2 y
    std::vector<double> fitted;
};

// Reads the file as sections: a line whose key is not "row" opens a new one, and rows count only
// while the last such key was "lm". Rows of other sections, or before the first key, are skipped.
LmRows ReadLmRows() {
    LmRows rows;
    bool inSection = false;
    for (const nntest::GoldenLine& line : nntest::ReadGolden("scg_targets.txt")) {
        if (line.key != "row") {
            inSection = line.key == "lm";
            continue;
        }
        if (!inSection) continue;
        // A row needs four numbers, x1, x2, y and the fitted value, because they are taken by
        // index without a look at the size.
        const std::vector<double> v = line.Numbers();
        rows.records.push_back({v[0], v[1], v[2]});
        rows.fitted.push_back(v[3]);
    }
    return rows;
}

// Settings of a 2-input linear network trained by gradient descent of the type, with the
// stopping rules left to the data passes.
MLPSettings DescentSettings(TrainingType type, int trainRecords, int maxPasses) {
    // No hidden layer and an identity output make the network a plain linear model, which is why
    // its best fit can be compared with lm.
    MLPSettings settings = nntest::MakeSettings(2, {1}, {}, ActTanH, ActIdentity);
    settings.SetTrainingMethodAndType(GradientDescent, type);
    settings.SetNTrainRecords(trainRecords);
    MLPStopRules rules;
    rules.SetMaxNDataPasses(maxPasses);
    // The limits of 0 here and below keep small changes, errors or gradients from ending a run
    // early. A test that wants such a stop sets its limit again on the returned settings.
    rules.SetMinRelativeChangeError(0.0);
    rules.SetMinErrorRatio(0.0);
    rules.SetGradientNormLimit(0.0);
    rules.SetAccuracy(200.0);
    rules.SetMaxTime(600.0);
    rules.SetMaxNStepsTrackError(1000000);
    settings.SetStopRules(&rules);
    return settings;
}

// Answers yes to both forms of the cancel question, so a run stops whichever one it asks. The
// settings are given a pointer to it, so the object has to outlive the run.
class AlwaysCancel : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return true; }
    bool CheckCancel() const override { return true; }
};

// Trains the same data in three ways and compares predictions with lm's, not weights, so the check
// does not depend on how the network orders its weights.
TEST(GradientDescent, BatchMiniBatchAndOnlineTrainingReachLeastSquares) {
    const LmRows lm = ReadLmRows();
    ASSERT_EQ(lm.records.size(), 60u);
    struct Case {
        const char* what;
        TrainingType type;
        // Read for the mini-batch case alone: batch training has no buffer here, and the online
        // case loads all 60 records at once.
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
        // The fixed seed makes the run repeatable. The mini-batch and online trainer goes on
        // drawing from the same generator, so another draw before it would change the whole run.
        AkNeuralMath_820::AkRandom rng(11, true);
        net.InitializeWeights(rng, -0.5, 0.5);
        aktest::VectorRecordSource rows(lm.records);
        AkCommon_820::AkStatus status;
        if (c.type == BatchTraining) {
            GradientDescentBatch gd(settings, &net);
            status = gd.Optimize(rows, nullptr, 60, 0);
            // The batch trainer leaves this counter at 0 even after a full run, so it cannot be
            // used to tell whether batch training took place.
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
            // Keeps the largest deviation over the 60 records, so a single badly fitted record is
            // enough to fail the limit of 1e-3.
            worst = std::max(worst, std::fabs(out - lm.fitted[r]));
        }
        EXPECT_LT(worst, 1e-3);
    }
}

// Four runs that finish before any useful step, each with its own status or stop reason. They
// share the exact data but build their own settings and network, so no state passes between them.
TEST(GradientDescentBatch, RunsThatEndBeforeOrWithoutAStep) {
    // Exact integer data at the exact weights: the gradient is exactly 0.
    aktest::VectorRecordSource exact;
    // The target is 1 + 2 x1 - x2. Row 4 is {4, 1, 8}, and 1 + 2 x 4 - 1 = 8. Small whole numbers
    // are exact in a double, so the residuals are exactly 0 and not merely small.
    for (int i = 0; i < 6; ++i) exact.Add({double(i), double(i % 3), 1.0 + 2.0 * i - (i % 3)});
    // The bias comes first, followed by the weights of x1 and x2.
    const std::valarray<double> line = {1.0, 2.0, -1.0};
    {
        SCOPED_TRACE("gradient below the limit at the start");
        MLPSettings settings = DescentSettings(BatchTraining, 6, 100);
        settings.SetGradientNormLimit(1e-6);
        NNetwork net(settings);
        net.WeightsIn(line);
        GradientDescentBatch gd(settings, &net);
        EXPECT_TRUE(gd.Optimize(exact, nullptr, 6, 0).IsOK());
        EXPECT_EQ(gd.GetStopReason(), StoppedSmallGradient);
        // The one pass is the one that works out the starting gradient; the run ends on it before
        // trying a step.
        EXPECT_EQ(gd.GetNumberOfDataPasses(), 1);
    }
    {
        SCOPED_TRACE("a trial that no longer moves the weights");
        MLPSettings settings = DescentSettings(BatchTraining, 6, 100);
        // The gradient limit stays at 0 here, and a gradient of exactly 0 does not trigger it. The
        // run goes on to a trial step, finds the weights unmoved and ends as trained.
        NNetwork net(settings);
        net.WeightsIn(line);
        GradientDescentBatch gd(settings, &net);
        EXPECT_TRUE(gd.Optimize(exact, nullptr, 6, 0).IsOK());
        EXPECT_EQ(gd.GetAlgStatus(), StatusTrained);
        EXPECT_EQ(gd.GetStopReason(), StoppedErrorChangeLimit);
        std::valarray<double> w;
        net.WeightsOut(w);
        // Compared exactly, without a tolerance, because a run that took no step must not touch
        // the weights at all.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(w[i], line[i]);
    }
    {
        SCOPED_TRACE("an error that is not a number");
        MLPSettings settings = DescentSettings(BatchTraining, 2, 100);
        NNetwork net(settings);
        AkNeuralMath_820::AkRandom rng(4, true);
        net.InitializeWeights(rng, -0.5, 0.5);
        aktest::VectorRecordSource huge;
        // The square of 1e200 is beyond the range of a double and becomes infinite, and infinities
        // of opposite sign then give a value that is not a number. The run must report that as an
        // error.
        huge.Add({1e200, -1e200, 1e200});
        huge.Add({-1e200, 1e200, 0.0});
        GradientDescentBatch gd(settings, &net);
        const AkCommon_820::AkStatus status = gd.Optimize(huge, nullptr, 2, 0);
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(status.GetErrorCode(), NNStatus::kCannotCreateModel);
        EXPECT_EQ(gd.GetAlgStatus(), StatusInconsistent);
    }
    {
        SCOPED_TRACE("cancelled");
        MLPSettings settings = DescentSettings(BatchTraining, 6, 100);
        AlwaysCancel cancel;
        // Set before the trainer is built. A cancelled run has a status code of its own, so
        // callers can tell it from a failed one.
        settings.SetCancelPointer(&cancel);
        NNetwork net(settings);
        GradientDescentBatch gd(settings, &net);
        const AkCommon_820::AkStatus status = gd.Optimize(exact, nullptr, 6, 0);
        EXPECT_EQ(status.GetErrorCode(), NNStatus::kCancelled);
        EXPECT_EQ(gd.GetAlgStatus(), StatusCancelled);
    }
}

TEST(GradientDescentMBO, APartialBatchIsCompletedByTheNextPass) {
    // 10 records, batches of 4: 4 and 4, then the 2 left with the first 2 of the next pass.
    // The set-up pass counts 1 data pass and each verifying cycle 2.
    struct Case {
        int maxPasses;
        int iterations;
    };
    // With 3 passes there is one cycle, 1 + 2 = 3, and 10 records give 2 full batches with 2
    // records left over. With 5 passes there are two cycles, and 20 records give 20 / 4 = 5
    // batches. Dropping the leftover records would give 4.
    for (const Case& c : {Case{3, 2}, Case{5, 5}}) {
        SCOPED_TRACE(c.maxPasses);
        MLPSettings settings = DescentSettings(MiniBatchTraining, 10, c.maxPasses);
        NNetwork net(settings);
        AkNeuralMath_820::AkRandom rng(2, true);
        aktest::VectorRecordSource rows;
        for (int i = 0; i < 10; ++i) rows.Add({0.1 * i, 1.0 - 0.05 * i, 0.3 * i});
        GradientDescentMBO gd(settings, &net, 3, 4, rng);
        EXPECT_TRUE(gd.Optimize(rows, nullptr, 10, 0).IsOK());
        EXPECT_EQ(gd.GetStopReason(), StoppedMaxDataPasses);
        EXPECT_EQ(gd.GetNumberOfIterations(), c.iterations);
    }
}

// Optimize changes the settings object it was given: the momentum in use at the end replaces the
// 0.9 set here. Code that reuses the settings for another run therefore starts from the reduced
// value.
TEST(GradientDescentMBO, TheMomentumItEndedWithGoesBackIntoTheSettings) {
    const LmRows lm = ReadLmRows();
    MLPSettings settings = DescentSettings(OnlineTraining, 60, 20);
    settings.SetAlpha(0.9);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(6, true);
    net.InitializeWeights(rng, -0.5, 0.5);
    aktest::VectorRecordSource rows(lm.records);
    GradientDescentMBO gd(settings, &net, 3, 60, rng);
    EXPECT_TRUE(gd.Optimize(rows, nullptr, 60, 0).IsOK());
    // Online steps follow each other closely, so the cap cuts the momentum back.
    EXPECT_LT(settings.GetAlpha(), 0.9);
    // The momentum is cut back but not switched off, so it stays strictly between 0 and 0.9.
    EXPECT_GT(settings.GetAlpha(), 0.0);
}

// Sets the counters by hand, as for a trainer taken up again, and then checks which of them an
// update replaces and which it continues.
TEST(GradientDescentMBO, SettersCarryCountersAndUpdatesPrintTheWeights) {
    MLPSettings settings = DescentSettings(MiniBatchTraining, 8, 10);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(8, true);
    GradientDescentMBO gd(settings, &net, 3, 4, rng);
    gd.SetAlgStatus(StatusTrained);
    gd.SetStopReason(StoppedMaxTime);
    gd.SetNumberOfIterations(7);
    gd.SetNumberOfDataPasses(3);
    gd.SetNumberOfRecords(40);
    EXPECT_EQ(gd.GetAlgStatus(), StatusTrained);
    EXPECT_EQ(gd.GetStopReason(), StoppedMaxTime);
    EXPECT_EQ(gd.GetNumberOfIterations(), 7);
    EXPECT_EQ(gd.GetNumberOfDataPasses(), 3);
    EXPECT_EQ(gd.GetNumberOfRecords(), 40);

    aktest::VectorRecordSource added;
    for (int i = 0; i < 8; ++i) added.Add({0.1 * i, 0.2, 1.0 + 0.2 * i});
    bool improved = false;
    {
        // The update prints to the console, so the call runs inside the capture. The flag improved
        // is filled by the call and decides which of the two sentences must appear.
        const std::string shown = displaytest::Captured([&] { EXPECT_TRUE(gd.Update(nullptr, added, 8, improved).IsOK()); });
        EXPECT_NE(shown.find("Network weights after mini-batch update"), std::string::npos);
        EXPECT_NE(shown.find(improved ? "The weights have changed." : "The weights have not changed."),
                  std::string::npos);
    }
    // The iterations start again, 8 records in batches of 4 making 2 in place of the 7 set above,
    // while the records add up to 40 + 8 = 48.
    EXPECT_EQ(gd.GetNumberOfIterations(), 2);
    EXPECT_EQ(gd.GetNumberOfRecords(), 48);

    AlwaysCancel cancel;
    settings.SetCancelPointer(&cancel);
    GradientDescentMBO cancelled(settings, &net, 3, 4, rng);
    nntest::CaptureStream out(std::cout);
    EXPECT_EQ(cancelled.Update(nullptr, added, 8, improved).GetErrorCode(), NNStatus::kCancelled);
    // A cancelled update still prints its closing line, and that line must say the weights are as
    // before.
    EXPECT_NE(out.Text().find("The weights have not changed."), std::string::npos);
}

// Saves a trainer that has really run, so the counters and the error in the record come from
// training. The restored trainer is built with the same settings and network.
TEST(GradientDescent, SavedRecordsRoundTrip) {
    MLPSettings settings = DescentSettings(MiniBatchTraining, 6, 10);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(9, true);
    aktest::VectorRecordSource rows;
    for (int i = 0; i < 6; ++i) rows.Add({0.1 * i, 0.5, 0.2 * i});
    GradientDescentMBO gd(settings, &net, 3, 4, rng);
    ASSERT_TRUE(gd.Optimize(rows, nullptr, 6, 0).IsOK());
    int written = 0;
    const std::string bytes = nntest::BinaryRecord([&](std::fstream& out) { return gd.WriteObject(out); }, &written);
    EXPECT_EQ(bytes.substr(0, 3), "GDM");
    GradientDescentMBO restored(settings, &net, 3, 4, rng);
    const nntest::BinaryReadResult read = nntest::ReadBinary(bytes, [&](std::fstream& in) { return restored.ReadObject(in); });
    // The bytes read must equal the bytes reported when writing; otherwise a record stored behind
    // this one would be read from the wrong place.
    EXPECT_EQ(read.bytes, written);
    EXPECT_TRUE(read.atEnd);
    EXPECT_EQ(restored.GetNumberOfIterations(), gd.GetNumberOfIterations());
    EXPECT_EQ(restored.GetTrainingError(), gd.GetTrainingError());
    const std::string document = nntest::SaveDocument([&](std::ostream& out) { gd.WriteObjectXML(out); });
    EXPECT_TRUE(nntest::ReadDocument(document, [&](std::ifstream& in) { return restored.ReadObjectXML(in); }).atEnd);
    std::string message;
    // The tag is exchanged for one of equal length, so the remaining bytes stay as they were and
    // the refusal comes from the tag.
    EXPECT_TRUE(nntest::BinaryReadThrows(nntest::Replaced(bytes, "GDM", "GDX"),
                                         [&](std::fstream& in) { return restored.ReadObject(in); }, &message));
    EXPECT_EQ(message, "Error reading GradientDescentMBO!\n");

    // This trainer has not been run; writing and displaying it must work in that state as well.
    GradientDescentBatch batch(settings, &net);
    const std::string batchBytes = nntest::BinaryRecord([&](std::fstream& out) { return batch.WriteObject(out); });
    EXPECT_EQ(batchBytes.substr(0, 3), "GDB");
    EXPECT_TRUE(nntest::BinaryReadThrows(nntest::Replaced(batchBytes, "GDB", "SCG"),
                                         [&](std::fstream& in) { return batch.ReadObject(in); }, &message));
    EXPECT_EQ(message, "Error reading GradientDescentBatch!\n");
    std::ostringstream dump;
    batch.Display(dump);
    EXPECT_NE(dump.str().find("Start of GradientDescentBatch display"), std::string::npos);
}

}  // namespace gradient_descent_test
