// The searches' frame: the samples they draw, the progress report of the size search, a
// cancellation of a search that made a new network, and the sensitivity entry points of an
// algorithm made from encoded records.

#include "NNDriverSupport.h"
#include "neuralfit/common/NNStatus.h"
#include "neuralfit/training/MLPFactory.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"

#include <gtest/gtest.h>

#include <memory>

namespace mlp_search_test {

using namespace AkNeural_820;
namespace C = AkNNCommon_820;
using aktest::VectorRecordSource;
using AkCommon_820::AkMV;

// Runs the hidden-unit search and the sensitivity calls of a neural algorithm on small data and
// checks what they return and leave behind. Two of the tests share a pair of helpers: a listener
// that stores the first progress report and then raises a flag, and a cancel object that hands
// this flag to the search, which so ends soon after its first report. The settings get both by
// address, so each test declares them before the algorithm and they outlive it. The other tests
// let the search finish or build the algorithm from records alone.
class SwitchCancel : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return fOn; }
    bool CheckCancel() const override { return fOn; }
    bool fOn = false;
};

// Reads the search's first report, then asks for cancellation.
class FirstReport : public AkCommon_820::ProgressListener {
public:
    explicit FirstReport(SwitchCancel& cancel) : fCancel(cancel) {}
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        // fRecords starts at -1, so the values are taken once and later reports cannot overwrite
        // them.
        if (fRecords < 0) {
            fRecords = report->DiscreteMeasure("records");
            fHidden = report->DiscreteMeasure("hiddenUnits");
            fAccuracy = report->ScaleMeasure("accuracy");
            // The name differs from "records" above only in its capital letter; the tests expect
            // -1, so names are matched by case.
            fUnknown = report->DiscreteMeasure("Records");
        }
        // The stop goes through the shared cancel object: the search has to poll it to end.
        fCancel.fOn = true;
        return 0;
    }
    // A reference, so this must be the same object that the settings receive, and it must outlive
    // the listener.
    SwitchCancel& fCancel;
    int fRecords = -1;
    int fHidden = -1;
    // Starts at 0, unlike its neighbours, so that the expected -1 can only come from a report.
    int fUnknown = 0;
    double fAccuracy = 0.0;
};

// Cycles through the rows until there are n: 400 from the 150 iris rows are two full rounds and
// the first 100 again. With n = 0 the result is empty; for a larger n, rows must not be empty,
// because its size is the divisor.
std::vector<std::vector<double>> Repeated(const std::vector<std::vector<double>>& rows, int n) {
    std::vector<std::vector<double>> out;
    for (int i = 0; i < n; ++i) out.push_back(rows[static_cast<std::size_t>(i) % rows.size()]);
    return out;
}

TEST(MLPSearch, SamplesDrawnBeforeTheSearch) {
    struct Case {
        const char* name;
        long maxInMemory;
        int training;
        int test;       // records of a test source, 0 for none
        int expected;   // training plus test sample
    };
    // The tightest bound decides each total: 20000 records stop at 700 + 300 = 1000, 400 records
    // are split 70 to 30 and all used, a limit of 100 in memory cuts the same 400 to 100, and a
    // separate test source adds its 50 to the 150.
    const Case cases[] = {
        {"many records: 700 and 300", 5000, 20000, 0, 1000},
        {"400 records: 280 and 120", 5000, 400, 0, 400},
        {"a small memory limit", 100, 400, 0, 100},
        {"a test source of 50 counted into the settings", 5000, 150, 50, 200},
    };
    const nntest::DriverGolden golden = nntest::ReadDriverGolden();
    const std::vector<std::vector<double>> iris = nntest::IrisRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AkXML_820::AkVarList dictionary = nntest::IrisDictionary(golden.iris);
        // Without test records the second source is merely empty, and the factory gets a null
        // pointer in its place.
        VectorRecordSource training(Repeated(iris, c.training)), test(Repeated(iris, c.test));
        SwitchCancel cancel;
        FirstReport listener(cancel);
        // The settings are told of the training records alone; the number of test records is
        // expected to come from the factory.
        MLPSettings settings(dictionary, c.training);
        settings.SetMaxRecordsInMemory(c.maxInMemory);
        settings.SetCancelPointer(&cancel);
        settings.SetProgressListener(&listener);
        MLPFactory factory;
        std::unique_ptr<MLPAlgorithm> alg(
            factory.CreateNeuralAlgorithm(settings, dictionary, training, c.test > 0 ? &test : nullptr, nullptr));
        ASSERT_NE(alg, nullptr) << factory.GetStatus().GetErrorCode();
        if (c.test > 0) {
            // The factory counts the test source; the search counts it when the count is gone.
            EXPECT_EQ(alg->GetSettings()->GetNTestRecords(), c.test);
        }
        EXPECT_EQ(alg->SelectArchitecture().GetErrorCode(), NNStatus::kCancelled);
        EXPECT_EQ(listener.fRecords, c.expected);
        // The first report speaks of the starting size, the one held by the caller's own settings
        // for hidden layer 1.
        EXPECT_EQ(listener.fHidden, settings.GetNumHiddenUnits(1));
        EXPECT_EQ(listener.fUnknown, -1);
        // Before any network is trained the accuracy is the missing value, not 0, which would read
        // as a real result.
        EXPECT_TRUE(AkMV::IsMissing(listener.fAccuracy));
        EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusCancelled);
    }
}

TEST(MLPSearch, ReporterWithoutOptimizerOrNetwork) {
    // Four inputs and one target of three units, so an encoded record has 4 + 3 = 7 values.
    MLPSettings settings(4, {3}, 10);
    settings.SetNumHiddenLayers(0);
    settings.SetActivFnOutputLayer(C::ActIdentity);
    settings.SetActivFnOutputLayer(C::ActSoftMax);
    VectorRecordSource records({{0, 0, 0, 0, 1, 0, 0}});
    // Built directly and neither trained nor searched, which is why there is no optimizer yet.
    MLPAlgorithm alg(settings, records, nullptr);
    ASSERT_EQ(alg.GetOptimizer(), nullptr);
    // The reporter has to answer without an optimizer to ask, and its substitutes differ: -1 for
    // records, 0 for data passes and elapsed time, the missing value for error and accuracy.
    MLPExpertReporter reporter(&alg);
    EXPECT_EQ(reporter.DiscreteMeasure("records"), -1);
    EXPECT_EQ(reporter.DiscreteMeasure("dataPasses"), 0);
    EXPECT_TRUE(AkMV::IsMissing(reporter.ScaleMeasure("trainError")));
    EXPECT_TRUE(AkMV::IsMissing(reporter.ScaleMeasure("accuracy")));
    EXPECT_EQ(reporter.ScaleMeasure("elapsedTime"), 0.0);
}

TEST(MLPSearch, CancelledSearchOverANewNetwork) {
    // Logistic hidden units differ from the search's own settings: the search makes a new
    // network, and the host's cancel object must still reach it.
    const nntest::DriverGolden golden = nntest::ReadDriverGolden();
    AkXML_820::AkVarList dictionary = nntest::IrisDictionary(golden.iris);
    VectorRecordSource training(nntest::IrisRows());
    SwitchCancel cancel;
    FirstReport listener(cancel);
    MLPSettings settings(dictionary, 150);
    settings.SetActivFnHiddenLayer(C::ActSigmoid);
    settings.SetCancelPointer(&cancel);
    settings.SetProgressListener(&listener);
    MLPFactory factory;
    std::unique_ptr<MLPAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, dictionary, training, nullptr, nullptr));
    ASSERT_NE(alg, nullptr);
    EXPECT_EQ(alg->SelectArchitecture().GetErrorCode(), NNStatus::kCancelled);
    EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusCancelled);
    // A cancelled search leaves no network, so callers must test the pointer before they use it.
    EXPECT_EQ(alg->GetNetwork(), nullptr);
}

TEST(MLPSearch, SearchWithoutRoomToMove) {
    const nntest::DriverGolden golden = nntest::ReadDriverGolden();
    AkXML_820::AkVarList dictionary = nntest::IrisDictionary(golden.iris);
    VectorRecordSource training(nntest::IrisRows());
    MLPSettings settings(dictionary, 150);
    settings.SetNumHiddenUnits(3, 1);
    // Both ends of the range equal the starting size, which leaves 3 as the only size to choose.
    settings.SetNHiddenUnitsRange(3, 3);
    settings.SetActivFnHiddenLayer(C::ActSigmoid);
    MLPFactory factory;
    std::unique_ptr<MLPAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, dictionary, training, nullptr, nullptr));
    ASSERT_NE(alg, nullptr);
    ASSERT_TRUE(alg->SelectArchitecture().IsOK());
    EXPECT_EQ(alg->GetNumberOfHiddenUnits(), 3);
    // A finished search counts as not started, so the same algorithm can go straight on to Train
    // below.
    EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusNotStarted);
    // The settings as they were, with the chosen size; the hidden activation kept.
    EXPECT_EQ(alg->GetSettings()->GetActivFnHiddenLayer(), C::ActTanH);
    EXPECT_EQ(alg->GetSettings()->GetNumHiddenUnits(1), 3);
    EXPECT_TRUE(alg->Train(150, -1).IsOK());
}

TEST(MLPSearch, SensitivityWithoutVariableList) {
    MLPSettings settings(4, {3}, 3);
    settings.SetComputeSensitivity(true);
    VectorRecordSource records({{0, 1, 0, 0, 1, 0, 0}, {1, 0, 1, 0, 0, 1, 0}, {2, 0, 0, 1, 0, 0, 1}});
    MLPFactory factory;
    std::unique_ptr<MLPAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, records, nullptr));
    ASSERT_NE(alg, nullptr);
    ASSERT_TRUE(alg->Train(3, -1).IsOK());
    std::vector<double> importance;
    // The group sizes add up to 3 while the network has 4 inputs, so the call is refused.
    EXPECT_EQ(alg->ComputeSensitivity(3, {1, 1, 1}, false, {}, {}, importance).GetErrorCode(), NNStatus::kInputsDiffer);
    // Here 1 + 3 = 4 fits the inputs, but with the flag set the two value lists hold one and no
    // entry for two groups.
    EXPECT_EQ(alg->ComputeSensitivity(2, {1, 3}, true, {0.0}, {}, importance).GetErrorCode(), NNStatus::kInputsDiffer);
    // The refusals are only returned: the algorithm's own status stays good and the next call
    // works.
    EXPECT_TRUE(alg->GetStatus().IsOK());
    ASSERT_TRUE(alg->ComputeSensitivity(2, {1, 3}, false, {}, {}, importance).IsOK());
    EXPECT_EQ(importance.size(), 2u);
    // This overload takes no group sizes, and an algorithm made from encoded records has no
    // variable list to derive them from. The answer is a warning, not an error.
    const AkCommon_820::AkStatus one = alg->ComputeSensitivity(importance);
    EXPECT_EQ(one.GetErrorCode(), NNStatus::kInvalidInState);
    EXPECT_TRUE(one.IsWarning());
}

}  // namespace mlp_search_test
