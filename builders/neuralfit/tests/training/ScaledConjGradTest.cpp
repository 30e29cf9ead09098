// Scaled conjugate gradient: the optima of networks without hidden layer against lm and
// multinom, the reports, cancellation, a diverged run and the saved record.

#include "NNNetworkSupport.h"
#include "NNRecordBytes.h"
#include "NNTestSupport.h"

#include "neuralfit/common/AkRandom.h"
#include "neuralfit/common/NNStatus.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/settings/MLPStopRules.h"
#include "neuralfit/training/MLPReporter.h"
#include "neuralfit/training/ScaledConjGrad.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"

#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace scaled_conj_grad_test {

using namespace AkNNCommon_820;
using AkNeural_820::MLPSettings;
using AkNeural_820::NNetwork;
using AkNeural_820::ScaledConjGrad;

// Stop rules that leave the gradient limit, the data passes and an error that no longer
// changes at all.
void Tighten(MLPSettings& settings, int maxPasses, double gradientLimit) {
    AkNeural_820::MLPStopRules rules;
    rules.SetMaxNDataPasses(maxPasses);
    rules.SetMinRelativeChangeError(1e-15);
    // An error ratio cannot fall below zero and an accuracy of 200 lies above both a fraction of 1
    // and 100 percent, so neither of these two rules can end a run that is still improving.
    rules.SetMinErrorRatio(0.0);
    rules.SetGradientNormLimit(gradientLimit);
    rules.SetAccuracy(200.0);
    rules.SetMaxTime(600.0);
    settings.SetStopRules(&rules);
}

// The two vectors run in parallel: expected[r] holds the reference outputs for the record in
// rows[r]. The tests index both with the same r, so ReadSection has to add to both in one step.
struct Table {
    std::vector<std::vector<double>> rows;  // the record: inputs then targets
    std::vector<std::vector<double>> expected;
};

// Picks one section out of a flat list of lines. A key that is not in the file yields an empty
// table instead of an error, which is why the callers assert the row count first.
Table ReadSection(const char* key, std::size_t recordWidth) {
    Table table;
    bool inSection = false;
    for (const nntest::GoldenLine& line : nntest::ReadGolden("scg_targets.txt")) {
        if (line.key != "row") {
            // A line with another key than "row" is a heading: it opens the section when it
            // matches and closes it when it does not.
            inSection = line.key == key;
            continue;
        }
        if (!inSection) continue;
        const std::vector<double> v = line.Numbers();
        // The first recordWidth numbers form the record and the rest are the reference outputs.
        // With a width of 3, a line of 4 numbers gives two inputs, one target and one expected
        // value. A line shorter than the width would move the iterator past the end.
        table.rows.emplace_back(v.begin(), v.begin() + recordWidth);
        table.expected.emplace_back(v.begin() + recordWidth, v.end());
    }
    return table;
}

TEST(ScaledConjGrad, IdentityOutputReachesLeastSquares) {
    const Table table = ReadSection("lm", 3);
    // Without this count an empty table would skip the comparison loop below and the test would
    // pass having compared nothing.
    ASSERT_EQ(table.rows.size(), 60u);
    // Two inputs, one output and an empty list of hidden layers. With the identity output the
    // network is then linear in its weights, so the least-squares fit is a single set of outputs
    // whatever the starting weights.
    MLPSettings settings = nntest::MakeSettings(2, {1}, {}, ActTanH, ActIdentity);
    Tighten(settings, 5000, 1e-9);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(3, true);
    net.InitializeWeights(rng, -0.5, 0.5);
    aktest::VectorRecordSource rows(table.rows);
    ScaledConjGrad scg(settings, &net);
    const AkCommon_820::AkStatus status = scg.Optimize(rows, nullptr, 1000, 0);
    EXPECT_TRUE(status.IsOK());
    EXPECT_EQ(scg.GetAlgStatus(), StatusTrained);
    // Either rule means convergence. Reaching the limit of 5000 data passes is left out on
    // purpose, since the outputs would then depend on where the run was cut off.
    EXPECT_TRUE(scg.GetStopReason() == StoppedSmallGradient || scg.GetStopReason() == StoppedErrorChangeLimit);
    double out = 0.0;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        net.Score(table.rows[r].data(), &out);
        EXPECT_NEAR(out, table.expected[r][0], 1e-4);
    }
}

TEST(ScaledConjGrad, SoftmaxOutputReachesMultinomialLogit) {
    const Table table = ReadSection("multinom", 4);
    // A record here is one input followed by three target columns, one for each class, hence the
    // width of 4.
    ASSERT_EQ(table.rows.size(), 150u);
    MLPSettings settings = nntest::MakeSettings(1, {3}, {}, ActTanH, ActSoftMax);
    Tighten(settings, 200000, 1e-9);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(5, true);
    net.InitializeWeights(rng, -0.5, 0.5);
    aktest::VectorRecordSource rows(table.rows);
    ScaledConjGrad scg(settings, &net);
    EXPECT_TRUE(scg.Optimize(rows, nullptr, 1000, 0).IsOK());
    EXPECT_NE(scg.GetStopReason(), StoppedMaxDataPasses);
    double out[3];
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        net.Score(table.rows[r].data(), out);
        // Outputs are compared, not weights: adding the same amount to the weights of all three
        // softmax units leaves the probabilities as they are, so different weight sets can be
        // equally right.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], table.expected[r][k], 1e-4) << "row " << r;
    }
}

// Keeps what every report said.
class ScriptedListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        fvPasses.push_back(report->DiscreteMeasure("dataPasses"));
        fvErrors.push_back(report->ScaleMeasure("trainError"));
        // No measure goes by this name, so the report is expected to answer -1; the test checks
        // the first of these answers.
        fvUnknown.push_back(report->DiscreteMeasure("Records"));
        return 0;
    }
    std::vector<int> fvPasses;
    std::vector<double> fvErrors;
    std::vector<int> fvUnknown;
};

// Answers true from its n-th question on.
class CancelAfter : public AkCommon_820::AkQueryCancel {
public:
    explicit CancelAfter(int n) : fLeft(n) {}
    bool GetCancel() override { return CheckCancel(); }
    // Each question uses up one count, also when it comes through GetCancel. With n = 0 the first
    // answer is true; with n = 5 five answers are false and the sixth, which takes the count to
    // -1, is true. The count is mutable because the question is const.
    bool CheckCancel() const override { return --fLeft < 0; }

private:
    mutable int fLeft;
};

// The generator starts from the same seed on each call, so two calls return the same 30 records.
// Each record takes two draws, first for x and then for the noise in the target.
aktest::VectorRecordSource SmallRegression() {
    aktest::VectorRecordSource rows;
    AkNeuralMath_820::AkRandom rng(17, true);
    for (int r = 0; r < 30; ++r) {
        const double x = 2.0 * rng.GetRandom() - 1.0;
        rows.Add({x, std::sin(2.0 * x) * 0.5 + 0.1 * rng.GetRandom()});
    }
    return rows;
}

TEST(ScaledConjGrad, ReportsStartWithOneDataPassThenTheTrueCount) {
    MLPSettings settings = nntest::MakeSettings(1, {1}, {3}, ActTanH, ActIdentity);
    // With a gradient limit of zero the run is meant to end on the 12 data passes, which the stop
    // reason below confirms.
    Tighten(settings, 12, 0.0);
    ScriptedListener listener;
    settings.SetProgressListener(&listener);
    settings.SetNSkippedReports(0);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(1, true);
    net.InitializeWeights(rng);
    aktest::VectorRecordSource rows = SmallRegression();
    ScaledConjGrad scg(settings, &net);
    EXPECT_TRUE(scg.Optimize(rows, nullptr, 1000, 0).IsOK());
    EXPECT_EQ(scg.GetStopReason(), StoppedMaxDataPasses);
    // An assertion that ends the test, because the lines below read the first two reports by
    // index.
    ASSERT_GE(listener.fvPasses.size(), 3u);
    EXPECT_EQ(listener.fvPasses[0], 1);
    EXPECT_GE(listener.fvPasses[1], 3);
    EXPECT_EQ(listener.fvPasses.back(), scg.GetNumberOfDataPasses());
    // The limit is a lower bound here, not an exact count: the run may go past 12 before the rule
    // is applied. The last report must still agree with the final count.
    EXPECT_GE(scg.GetNumberOfDataPasses(), 12);
    EXPECT_EQ(listener.fvUnknown[0], -1);
    // Successful steps only: the training error never grows.
    for (std::size_t i = 2; i < listener.fvErrors.size(); ++i) EXPECT_LE(listener.fvErrors[i], listener.fvErrors[i - 1]);
    AkNeural_820::MLPReporter reporter(&scg);
    // The reporter turns the algorithm's fraction into a percentage: an accuracy of 0.25 is
    // reported as 25. Measure names are case-sensitive, so the capitalised name below is unknown
    // and gives the missing value.
    EXPECT_EQ(reporter.ScaleMeasure("accuracy"), scg.GetAccuracy() * 100.0);
    EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(reporter.ScaleMeasure("Accuracy")));
}

TEST(ScaledConjGrad, CancelledRunEndsWithCodeOne) {
    // Each count moves the cancellation to another point, from the very first question to the
    // forty-first. The outcome has to be the same wherever the run is interrupted, and the last
    // case needs a run long enough to ask that often.
    for (int questions : {0, 1, 5, 40}) {
        SCOPED_TRACE(questions);
        MLPSettings settings = nntest::MakeSettings(1, {1}, {3}, ActTanH, ActIdentity);
        CancelAfter cancel(questions);
        settings.SetCancelPointer(&cancel);
        NNetwork net(settings);
        AkNeuralMath_820::AkRandom rng(1, true);
        net.InitializeWeights(rng);
        aktest::VectorRecordSource rows = SmallRegression();
        ScaledConjGrad scg(settings, &net);
        const AkCommon_820::AkStatus status = scg.Optimize(rows, nullptr, 1000, 0);
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(status.GetErrorCode(), AkNeural_820::NNStatus::kCancelled);
        EXPECT_EQ(scg.GetAlgStatus(), StatusCancelled);
    }
}

TEST(ScaledConjGrad, NonFiniteCurvatureOrErrorEndsTheRun) {
    // A record with a NaN target makes every error and gradient NaN: without the guard no
    // step could succeed and no stopping rule would ever run.
    MLPSettings settings = nntest::MakeSettings(1, {1}, {2}, ActTanH, ActIdentity);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(1, true);
    net.InitializeWeights(rng);
    aktest::VectorRecordSource rows = SmallRegression();
    rows.Add({0.5, std::numeric_limits<double>::quiet_NaN()});
    ScaledConjGrad scg(settings, &net);
    const AkCommon_820::AkStatus status = scg.Optimize(rows, nullptr, 1000, 0);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), AkNeural_820::NNStatus::kCannotCreateModel);
    EXPECT_EQ(scg.GetAlgStatus(), StatusInconsistent);
    // No stopping rule ended this run, so the reason stays undefined, and the failure shows only
    // in the returned status and the algorithm status.
    EXPECT_EQ(scg.GetStopReason(), StoppedUndefined);
}

TEST(ScaledConjGrad, TestSourceReturnsToTheBestTestError) {
    MLPSettings settings = nntest::MakeSettings(1, {1}, {6}, ActTanH, ActIdentity);
    Tighten(settings, 400, 0.0);
    // Starts from the rules that Tighten has set and changes one of them. Setting a fresh rules
    // object instead would lose the limits on passes and gradient.
    AkNeural_820::MLPStopRules rules = settings.GetMLPStopRules();
    rules.SetMaxNStepsTrackError(3);
    settings.SetStopRules(&rules);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(9, true);
    net.InitializeWeights(rng, -2.0, 2.0);
    aktest::VectorRecordSource training = SmallRegression();
    // A test set that disagrees with the training targets: its error soon stops improving.
    aktest::VectorRecordSource test;
    // Ten inputs from -0.9 to 0.9 in steps of 0.2, all with the target 0.3, while the training
    // targets follow a sine curve.
    for (int r = 0; r < 10; ++r) test.Add({-0.9 + 0.2 * r, 0.3});
    ScaledConjGrad scg(settings, &net);
    EXPECT_TRUE(scg.Optimize(training, &test, 1000, 1000).IsOK());
    EXPECT_EQ(scg.GetStopReason(), StoppedVerifyingCycle);
    // The network holds the weights of the recorded test error.
    test.NewPass();
    int passed = 0;
    // The network's accumulated error is cleared before the ten test records are passed, so the
    // sum covers this pass alone and can be compared with the test error the run recorded.
    net.ResetForBatch();
    net.PassRecords(test, 1000, passed, true, true);
    EXPECT_NEAR(net.GetAccumError(), scg.GetTestingError(), 1e-12);
}

TEST(ScaledConjGrad, UpdatesWithAddedRecords) {
    MLPSettings settings = nntest::MakeSettings(1, {1}, {3}, ActTanH, ActIdentity);
    Tighten(settings, 30, 0.0);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(1, true);
    net.InitializeWeights(rng);
    aktest::VectorRecordSource previous = SmallRegression();
    ScaledConjGrad scg(settings, &net);
    ASSERT_TRUE(scg.Optimize(previous, nullptr, 1000, 0).IsOK());
    aktest::VectorRecordSource added = SmallRegression();
    bool improved = false;
    settings.SetUpdateType(BatchTraining);
    EXPECT_TRUE(scg.Update(&previous, added, 1000, improved).IsOK());
    EXPECT_EQ(scg.GetAlgStatus(), StatusTrained);
    // The 30 previous and the 30 added records count together, although both sources hold the same
    // values.
    EXPECT_EQ(scg.GetNumberOfRecords(), 60);
    EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(scg.GetRelChangeError()));

    settings.SetUpdateType(MiniBatchTraining);
    settings.SetMiniBatchSize(14);
    // The batch update above has already read this source, so it must be rewound before the
    // mini-batch update can read its 30 records again.
    added.NewPass();
    std::valarray<double> before;
    net.WeightsOut(before);
    EXPECT_TRUE(scg.Update(&previous, added, 1000, improved).IsOK());
    // 30 records: two batches of 14; the last 2 are fewer than a quarter of a batch and wait.
    EXPECT_EQ(scg.GetNumberOfIterations(), 2);
    EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(scg.GetGradNorm()));
    int written = 0;
    const std::string record = nntest::BinaryRecord([&](std::fstream& out) { return scg.WriteObject(out); }, &written);
    // The saved buffer holds the two waiting records of width 2.
    EXPECT_EQ(written, 95 + 8 * net.GetNumberOfWeights() + 4 + 23 + 8 * 2 * 2);
    // The reader is checked on a record that carries waiting records: reaching the end shows that
    // it consumed the buffer as well as the fixed part and the gradient.
    ScaledConjGrad back(settings, &net);
    EXPECT_TRUE(nntest::ReadBinary(record, [&](std::fstream& in) { return back.ReadObject(in); }).atEnd);
    const std::string document = nntest::SaveDocument([&](std::ostream& out) { scg.WriteObjectXML(out); });
    EXPECT_TRUE(nntest::ReadDocument(document, [&](std::ifstream& in) { return back.ReadObjectXML(in); }).atEnd);
}

TEST(ScaledConjGrad, RecordRoundTripAndGradientLengthChecked) {
    MLPSettings settings = nntest::MakeSettings(1, {1}, {3}, ActTanH, ActIdentity);
    Tighten(settings, 10, 0.0);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(1, true);
    net.InitializeWeights(rng);
    aktest::VectorRecordSource rows = SmallRegression();
    ScaledConjGrad scg(settings, &net);
    scg.Optimize(rows, nullptr, 1000, 0);
    int written = 0;
    const std::string record = nntest::BinaryRecord([&](std::fstream& out) { return scg.WriteObject(out); }, &written);
    // No mini-batch update has run, so the record ends without a buffer part: 95 fixed bytes and 8
    // for each weight.
    EXPECT_EQ(written, 95 + 8 * net.GetNumberOfWeights());
    EXPECT_EQ(record.size(), static_cast<std::size_t>(written));
    ScaledConjGrad back(settings, &net);
    const nntest::BinaryReadResult result = nntest::ReadBinary(record, [&](std::fstream& in) { return back.ReadObject(in); });
    EXPECT_EQ(result.bytes, written);
    EXPECT_TRUE(result.atEnd);
    EXPECT_EQ(back.GetTrainingError(), scg.GetTrainingError());
    EXPECT_EQ(back.GetNumberOfDataPasses(), scg.GetNumberOfDataPasses());
    // The gradient's length follows 3 + 20 + 56 = 79 bytes. This offset has to move with the
    // record layout, or the loop below would damage another field.
    const std::size_t lengthAt = 3 + 5 * 4 + 7 * 8;
    // The first length looks plausible but is one less than the network's number of weights, so
    // the reader must compare it with the network. The second is the largest 32-bit integer and
    // must be refused as well.
    for (std::int32_t n : {net.GetNumberOfWeights() - 1, 0x7fffffff}) {
        std::string damaged = record;
        std::memcpy(&damaged[lengthAt], &n, 4);
        std::string message;
        EXPECT_TRUE(nntest::BinaryReadThrows(damaged, [&](std::fstream& in) { return back.ReadObject(in); }, &message));
        EXPECT_EQ(message, "Error reading ScaledConjGrad!\n");
    }
    const std::string document = nntest::SaveDocument([&](std::ostream& out) { scg.WriteObjectXML(out); });
    // The same object that failed on both damaged records reads a good document here, so a failed
    // read must leave it usable.
    EXPECT_TRUE(nntest::ReadDocument(document, [&](std::ifstream& in) { return back.ReadObjectXML(in); }).atEnd);
}

}  // namespace scaled_conj_grad_test
