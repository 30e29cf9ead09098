// Least-squares training of a perceptron without hidden layer: the output weights equal R's
// lm on mtcars (an aliased input gets weight 0), an update equals a refit on all records,
// exact data give the line, cancellation leaves the weights, and the saved state goes on.

#include "NNTestSupport.h"
#include "VectorRecordSource.h"
#include "neuralfit/common/NNStatus.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/training/LinearRegr.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "training/NNMtcarsSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace linear_regr_test {

using namespace AkNeural_820;
using namespace nntest;

// Encoded records: the inputs, then the targets.
aktest::VectorRecordSource Records(const std::vector<MtcarsCase>& cases, std::size_t from, std::size_t to) {
    // The range is half-open, so Records(cases, 0, 16) and Records(cases, 16, 32) split the 32
    // cars without dropping or repeating one.
    aktest::VectorRecordSource source;
    for (std::size_t r = from; r < to; ++r) {
        std::vector<double> row(std::begin(cases[r].x), std::end(cases[r].x));
        row.insert(row.end(), std::begin(cases[r].y), std::end(cases[r].y));
        source.Add(row);
    }
    return source;
}

// The empty list means no hidden layer, and each target gets one output unit. Standardization is
// off on both sides because the tests compare the network's weights directly with coefficients on
// the raw scale; rescaled inputs or targets would change them.
MLPSettings LinearSettings(int inputs, int outputs) {
    MLPSettings settings = MakeSettings(inputs, std::vector<int>(static_cast<std::size_t>(outputs), 1), {},
                                        AkNNCommon_820::ActIdentity, AkNNCommon_820::ActIdentity);
    settings.SetStandInputs(AkNNCommon_820::StandNone);
    settings.SetStandOutputs(AkNNCommon_820::StandNone);
    return settings;
}

// Weights lie row by row, one row per output, with the bias first. With 10 inputs the stride is
// 11, so weight j of the second output is at 11 + j. The expected coefficients must use the same
// order, intercept first.
void ExpectWeightsEqualLm(NNetwork& network, const LmFit& lm) {
    const int stride = network.GetNInputs() + 1;
    const double* weights = network.GetWeights(1);
    for (int i = 0; i < network.GetNOutputs(); ++i) {
        const std::vector<double>& expected = lm.coefficients[static_cast<std::size_t>(i)];
        for (int j = 0; j < stride; ++j) {
            const double w = weights[i * stride + j];
            // A NaN in the reference marks a coefficient that lm could not estimate. It has to be
            // sorted out before the tolerance check, because a comparison with NaN fails whatever
            // the weight is. The tolerance is relative, so large and small coefficients are held
            // to the same number of digits.
            if (std::isnan(expected[static_cast<std::size_t>(j)]))
                EXPECT_EQ(w, 0.0) << "aliased input " << j;
            else
                EXPECT_NEAR(w, expected[static_cast<std::size_t>(j)], 1e-9 * std::fabs(expected[static_cast<std::size_t>(j)]))
                    << "output " << i << " weight " << j;
        }
    }
}

// The trainer reports half the sum of squares over both targets: residual sums of 4 and 6 would
// give 5.
double HalfRss(const LmFit& lm) { return 0.5 * (lm.rss[0] + lm.rss[1]); }

// Answers true from the very first poll, so a run that uses it is cancelled at its first check.
class CancelAfter : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return CheckCancel(); }
    bool CheckCancel() const override { return true; }
};

TEST(LinearRegr, OutputWeightsEqualLmAndAnUpdateEqualsARefitOnAllRecords) {
    const std::vector<MtcarsCase> cases = MtcarsCases(false);
    const LmFit lm = ReadLm("unweighted");
    MLPSettings settings = LinearSettings(10, 2);
    NNetwork network(settings);
    LinearRegr trainer(settings, &network);
    aktest::VectorRecordSource all = Records(cases, 0, cases.size());
    ASSERT_TRUE(trainer.Optimize(all, nullptr, 100, 0).IsOK());
    ExpectWeightsEqualLm(network, lm);
    // The trainer and the network each hold the error, and both must agree with the reference
    // after the fit.
    EXPECT_NEAR(trainer.GetTrainingError(), HalfRss(lm), 1e-9 * HalfRss(lm));
    EXPECT_NEAR(network.GetAccumError(), HalfRss(lm), 1e-9 * HalfRss(lm));
    EXPECT_EQ(trainer.GetAlgStatus(), AkNNCommon_820::StatusTrained);
    EXPECT_EQ(trainer.GetStopReason(), AkNNCommon_820::StoppedComputed);
    EXPECT_EQ(trainer.GetNumberOfRecords(), 32);

    MLPSettings halfSettings = LinearSettings(10, 2);
    NNetwork half(halfSettings);
    LinearRegr updater(halfSettings, &half);
    // The 32 records are cut into 16 and 16. Optimize sees the first half, then Update gets the
    // first half again together with the new one and must reach the coefficients of a single fit
    // on all 32.
    aktest::VectorRecordSource first = Records(cases, 0, 16);
    aktest::VectorRecordSource second = Records(cases, 16, cases.size());
    ASSERT_TRUE(updater.Optimize(first, nullptr, 100, 0).IsOK());
    // Starts as false so that a true afterwards can come only from Update.
    bool improved = false;
    ASSERT_TRUE(updater.Update(&first, second, 100, improved).IsOK());
    EXPECT_TRUE(improved);
    ExpectWeightsEqualLm(half, lm);
    EXPECT_EQ(updater.GetNumberOfRecords(), 32);
    EXPECT_NEAR(updater.GetTrainingError(), HalfRss(lm), 1e-9 * HalfRss(lm));
}

TEST(LinearRegr, ExactDataGiveTheLineAndRecordsOnItKeepIt) {
    MLPSettings settings = LinearSettings(3, 1);
    NNetwork network(settings);
    LinearRegr trainer(settings, &network);
    aktest::VectorRecordSource records;
    // The target is 1 + 2 * x1 - x2 without noise. For i = 10, x1 is 1.0 and x2 is cos(7), about
    // 0.754, so the target is about 2.246.
    for (int i = 0; i < 20; ++i) {
        const double x1 = 0.1 * i, x2 = std::cos(0.7 * i);
        records.Add({x1, x2, 5.0, 1.0 + 2.0 * x1 - x2}); // x3 constant: redundant beside the bias
    }
    ASSERT_TRUE(trainer.Optimize(records, nullptr, 20, 0).IsOK());
    const double* w = network.GetWeights(1);
    EXPECT_NEAR(w[0], 1.0, 1e-12);
    EXPECT_NEAR(w[1], 2.0, 1e-12);
    EXPECT_NEAR(w[2], -1.0, 1e-12);
    // Exact zero, not a small number: a redundant input is dropped from the solution and its share
    // goes to the bias.
    EXPECT_EQ(w[3], 0.0);
    // The error is a sum of squares, so a bound of 1e-20 still allows residuals of about 1e-10.
    EXPECT_NEAR(trainer.GetTrainingError(), 0.0, 1e-20);
    // The values are copied because w points at the network's weights and is read again after the
    // update.
    const std::vector<double> before(w, w + 4);

    aktest::VectorRecordSource more;
    // These lie on the same line: for i = 2, x1 is 0.6 and the target is 1 + 1.2 - 0.5 = 1.7. No
    // old records are passed to Update, so the trainer has to continue from what it kept, and the
    // count becomes 20 + 5 = 25.
    for (int i = 0; i < 5; ++i) more.Add({0.3 * i, 0.5, 5.0, 1.0 + 0.6 * i - 0.5});
    bool improved = true;
    ASSERT_TRUE(trainer.Update(nullptr, more, 5, improved).IsOK());
    // The refit can only differ by rounding, so whether it counts as an improvement is left
    // to rounding too; the weights stay the line.
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(w[j], before[static_cast<std::size_t>(j)], 1e-12);
    EXPECT_EQ(trainer.GetNumberOfRecords(), 25);
}

TEST(LinearRegr, ACancelledRunLeavesTheWeights) {
    MLPSettings settings = LinearSettings(2, 1);
    CancelAfter cancel;
    // The settings receive just the address, so the object has to live as long as any run that
    // polls it.
    settings.SetCancelPointer(&cancel);
    NNetwork network(settings);
    // The starting weights are taken before the run and compared exactly afterwards, so even a
    // partly written solution would show.
    std::valarray<double> before;
    network.WeightsOut(before);
    LinearRegr trainer(settings, &network);
    aktest::VectorRecordSource records;
    for (int i = 0; i < 5; ++i) records.Add({1.0 * i, 2.0, 3.0 * i});
    const AkCommon_820::AkStatus status = trainer.Optimize(records, nullptr, 5, 0);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), NNStatus::kCancelled);
    EXPECT_EQ(trainer.GetAlgStatus(), AkNNCommon_820::StatusCancelled);
    std::valarray<double> after;
    network.WeightsOut(after);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]);
}

TEST(LinearRegr, ARestoredTrainerUpdatesOverTheOldAndTheAddedRecords) {
    const std::vector<MtcarsCase> cases = MtcarsCases(false);
    MLPSettings settings = LinearSettings(10, 2);
    NNetwork network(settings);
    LinearRegr trainer(settings, &network);
    aktest::VectorRecordSource first = Records(cases, 0, 20);
    ASSERT_TRUE(trainer.Optimize(first, nullptr, 100, 0).IsOK());
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "savexml");
        // The copy gets its weights through WeightsOut and WeightsIn, while the trainer's own
        // state travels through the stream. The original trainer is only written from here, so
        // both forms start from the same state.
        NNetwork copy(settings);
        std::valarray<double> w;
        network.WeightsOut(w);
        copy.WeightsIn(w);
        LinearRegr restored(settings, &copy);
        if (binary) {
            int written = 0;
            const std::string bytes = BinaryRecord([&](std::fstream& out) { return trainer.WriteObject(out); }, &written);
            const BinaryReadResult read = ReadBinary(bytes, [&](std::fstream& in) { return restored.ReadObject(in); });
            // The reader must consume exactly what was written, or data stored behind this record
            // in a longer stream would be read from the wrong place.
            EXPECT_EQ(read.bytes, written);
            EXPECT_TRUE(read.atEnd);
        } else {
            const std::string document = SaveDocument([&](std::ostream& out) { trainer.WriteObjectXML(out); });
            EXPECT_TRUE(ReadDocument(document, [&](std::ifstream& in) { return restored.ReadObjectXML(in); }).atEnd);
        }
        // Only the last 12 records are supplied. Matching the coefficients for all 32 is possible
        // only if the restored state carries what the first 20 contributed.
        aktest::VectorRecordSource rest = Records(cases, 20, cases.size());
        bool improved = false;
        ASSERT_TRUE(restored.Update(nullptr, rest, 100, improved).IsOK());
        ExpectWeightsEqualLm(copy, ReadLm("unweighted"));
    }
    std::string message;
    const std::string bytes = BinaryRecord([&](std::fstream& out) { return trainer.WriteObject(out); });
    // The replacement tag has the same length, so nothing else in the record moves and the failure
    // comes from the tag alone.
    EXPECT_TRUE(BinaryReadThrows(Replaced(bytes, "LRG", "LRX"), [&](std::fstream& in) { return trainer.ReadObject(in); },
                                 &message));
    EXPECT_EQ(message, "Error reading LinearRegr!\n");
}

}  // namespace linear_regr_test
