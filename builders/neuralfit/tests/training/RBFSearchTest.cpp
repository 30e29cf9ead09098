// The radial basis function size search: the range it derives from the cluster library's
// automatic count (call log), the criterion it keeps, and a cancellation inside it.

#include "SplitMix64.h"
#include "VectorRecordSource.h"
#include "clusterfit/ClusterFit.h"
#include "neuralfit/common/NNStatus.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/training/RBFFactory.h"
#include "neuralfit/training/RBFLinReg.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"
#include "statbase/protocol/ProgressReport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <valarray>
#include <vector>

namespace rbf_search_test {

using namespace AkNeural_820;
namespace C = AkNNCommon_820;
using aktest::VectorRecordSource;

// 1000 records of 4 inputs around three well separated centres and a smooth target.
std::vector<std::vector<double>> FourInputBlobs() {
    // The centres lie about 11.3 or 16 apart while the noise has a standard deviation of 1, so the
    // clusters do not overlap in practice and the automatic count comes out as 3.
    const double centres[3][4] = {{0, 0, 0, 0}, {8, 0, 8, 0}, {0, 8, 0, 8}};
    // The seed is fixed and local, so each call returns identical records. The tests depend on
    // this when they call the function again to score the training data.
    std::uint64_t state = 20261217;
    auto normal = [&] {
        // The shift keeps 53 bits, as many as a double holds exactly, and the divisor is 2 to the
        // 53rd. Adding 0.5 keeps the value above zero, so the logarithm in the return line stays
        // finite.
        const double u1 = (static_cast<double>(testsupport::SplitMix64(state) >> 11) + 0.5) / 9007199254740992.0;
        const double u2 = (static_cast<double>(testsupport::SplitMix64(state) >> 11) + 0.5) / 9007199254740992.0;
        // This is the Box-Muller transform using only its cosine half, so each normal value
        // consumes two uniform draws.
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    };
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 1000; ++i) {
        const double* c = centres[i % 3];
        std::vector<double> row;
        for (int j = 0; j < 4; ++j) row.push_back(c[j] + normal());
        // The target is computed from the noisy inputs and gets no noise of its own, so it is an
        // exact function of the four columns before it.
        row.push_back(std::sin(row[0]) + 0.25 * row[1] - 0.1 * row[2] + row[3] * 0.05);
        rows.push_back(row);
    }
    return rows;
}

// Each poll is counted, and the answer turns true once the count exceeds the limit. The class has
// the same name as one in the other radial basis test, so the two must stay in their separate
// namespaces when linked together.
class ScriptedCancel : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return CheckCancel(); }
    bool CheckCancel() const override { return ++fPolls > fLimit; }
    mutable long fPolls = 0;
    long fLimit = LONG_MAX;
};

TEST(RBFSearch, RangeFromTheAutomaticCountAndTheCriterion) {
    for (C::ActivationFunction activation : {C::ActNormRadialBasis, C::ActRadialBasis}) {
        SCOPED_TRACE(activation);
        VectorRecordSource training(FourInputBlobs());
        RBFSettings settings(4, {1}, 1000);
        settings.SetActivFnHiddenLayer(activation);
        RBFFactory factory;
        std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, nullptr));
        ASSERT_NE(alg, nullptr);
        // The recorder is installed after creation, so the list compared below holds only the
        // calls made by the search.
        AkCluster_820::ClusterTestHooks::ScopedRecorder recorder;
        ASSERT_TRUE(alg->SelectArchitecture().IsOK()) << alg->GetStatus().GetErrorCode();
        std::vector<std::string> expected = {"PreCluster", "AutoCluster(1,10)"};
        // A single normalised unit is its own activation divided by itself, the constant 1, and
        // could fit only a mean; its range therefore starts at 2. A plain unit varies with the
        // input, so 1 is a usable count.
        for (int k = activation == C::ActNormRadialBasis ? 2 : 1; k <= 10; ++k)
            expected.push_back("Cluster(" + std::to_string(k) + ")");
        EXPECT_EQ(recorder.Calls(), expected) << "the automatic count must be 3";
        EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusTrained);
        EXPECT_EQ(alg->GetStopReason(), C::StoppedComputed);
        // No test source was given, so there is no testing error and the choice rests on the BIC.
        EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(alg->GetTestingError()));
        // The kept criterion is the BIC of the chosen count and its training error.
        const int k = alg->GetNumberOfHiddenUnits();
        const double e = alg->GetTrainingError();
        // Each unit counts as 6 parameters, one for each of the 4 inputs plus 2, and plain units
        // add one for the constant. With 3 units that makes 18 normalised or 19 plain, a penalty
        // of about 124.3 or 131.2 for 1000 records.
        const double p = 4 + 1 + 1;
        const double b = activation == C::ActNormRadialBasis ? 0.0 : 1.0;
        // The error is half the sum of squares, so 2e / 1000 is the mean squared residual inside
        // the logarithm.
        EXPECT_NEAR(alg->GetTrainingBIC(), 1000.0 * std::log(2.0 * e / 1000.0) + std::log(1000.0) * (k * p + b), 1e-9);
        EXPECT_EQ(alg->GetSettings()->GetNumHiddenUnits(1), k);
        EXPECT_TRUE(alg->GetSettings()->GetUserSetNHidUnits());
        EXPECT_EQ(alg->GetNetwork()->GetNUnits(1), k);
        // The optimizer must be the one fitted for the chosen count. One left over from the last
        // candidate, 10, would usually hold another error and the wrong cross products for a later
        // update.
        EXPECT_NEAR(alg->GetOptimizer()->GetEstError(), e, 1e-12 * e);
        // The kept network scores with its own fit: the error of a pass equals the kept one.
        VectorRecordSource again(FourInputBlobs());
        EXPECT_NEAR(alg->GetErrorOnData(again, 1000), e, 1e-9 * e);
    }
}

TEST(RBFSearch, CancelInsideTheSearch) {
    // The limits cancel at progressively later points of the search, in both of its forms. The
    // largest must stay below the number of polls of a full search, or the search would finish and
    // the checks fail.
    for (bool onePass : {true, false})
    for (long limit : {3L, 40L, 2000L, 4500L}) {
        SCOPED_TRACE(::testing::Message() << "one pass " << onePass << ", limit " << limit);
        VectorRecordSource training(FourInputBlobs());
        ScriptedCancel cancel;
        RBFSettings settings(4, {1}, 1000);
        settings.SetExpertOneDataPass(onePass);
        settings.SetCancelPointer(&cancel);
        RBFFactory factory;
        std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, nullptr));
        ASSERT_NE(alg, nullptr);
        // The limit is counted from here, so polls made during creation do not shift the point of
        // cancellation.
        cancel.fLimit = cancel.fPolls + limit;
        alg->SelectArchitecture();
        EXPECT_EQ(alg->GetStatus().GetErrorCode(), NNStatus::kCancelled);
        EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusCancelled);
        EXPECT_EQ(alg->GetNetwork(), nullptr);
    }
}

TEST(RBFSearch, FailedFirstClusteringEndsWith50001) {
    for (bool onePass : {true, false}) {
    SCOPED_TRACE(onePass);
    VectorRecordSource training(FourInputBlobs());
    RBFSettings settings(4, {1}, 1000);
    settings.SetExpertOneDataPass(onePass);
    settings.SetNHiddenUnitsRange(2, 4);
    RBFFactory factory;
    std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, nullptr));
    AkCluster_820::ClusterTestHooks::ScopedRecorder recorder;
    // The injected failure meets the first candidate of the range, so no earlier fit exists that
    // the search could fall back on.
    recorder.FailCall("Cluster", 55);
    // A null buffer puts the error stream in a bad state and drops its output. The old buffer is
    // put back before the first check, so no failing check can leave the stream muted.
    std::streambuf* saved = std::cerr.rdbuf(nullptr);
    const AkCommon_820::AkStatus status = alg->SelectArchitecture();
    std::cerr.rdbuf(saved);
    std::cerr.clear();
    // The search does not pass on the injected 55; it answers with its own code because no
    // candidate gave a model.
    EXPECT_EQ(status.GetErrorCode(), NNStatus::kCannotCreateModel);
    EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusInconsistent);
    EXPECT_EQ(alg->Train(1000, -1).GetErrorCode(), 0) << "a guarded operation does nothing";
    EXPECT_EQ(alg->GetStatus().GetErrorCode(), NNStatus::kCannotCreateModel);
    }
}

// Counts the records handed out and the passes started.
class CountingSource : public VectorRecordSource {
public:
    using VectorRecordSource::VectorRecordSource;
    // Every call is counted before it is delegated, including one that returns no record. Read
    // totals that are exact multiples of the record count thus show that a pass asks for nothing
    // beyond its last record.
    AkCommon_820::Record* Next() override {
        ++fReads;
        return VectorRecordSource::Next();
    }
    long fReads = 0;
};

// Both vectors grow by one per report, so the same index in each refers to the same candidate.
class CountingListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        fUnits.push_back(report->DiscreteMeasure("hiddenUnits"));
        fBIC.push_back(report->ScaleMeasure("bic"));
        return 0;
    }
    std::vector<int> fUnits;
    std::vector<double> fBIC;
};

// Plain copies of what a search produced, so two runs can be compared after their algorithms and
// sources are gone.
struct SearchOutcome {
    int units = 0;
    std::valarray<double> weights;
    double trainError = 0.0;
    double testError = 0.0;
    double bic = 0.0;
    long reads = 0;
    int passes = 0;
    std::vector<int> reported;
    std::vector<double> reportedBIC;
};

// Runs one search and returns its results. With test records, the last 200 rows become the test
// set and 800 remain for training; without them all 1000 are trained. The consistency checks
// shared by both forms are made here.
SearchOutcome RunSearch(bool onePass, C::ActivationFunction activation, bool withTest) {
    std::vector<std::vector<double>> rows = FourInputBlobs();
    std::vector<std::vector<double>> testRows;
    if (withTest) {
        // The tail has to be copied before the resize below discards it.
        testRows.assign(rows.begin() + 800, rows.end());
        rows.resize(800);
    }
    CountingSource training(rows);
    VectorRecordSource test(testRows);
    const int n = static_cast<int>(rows.size());
    RBFSettings settings(4, {1}, n);
    settings.SetActivFnHiddenLayer(activation);
    settings.SetExpertOneDataPass(onePass);
    CountingListener listener;
    settings.SetProgressListener(&listener);
    RBFFactory factory;
    std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, withTest ? &test : nullptr));
    SearchOutcome out;
    if (alg == nullptr) {
        // The fatal assertions of the test library work only in functions returning void, so the
        // failure is recorded by hand and the default outcome returned.
        ADD_FAILURE() << "no algorithm";
        return out;
    }
    // Reads made during creation are dropped, so the count covers the search alone.
    training.fReads = 0;
    const AkCommon_820::AkStatus status = alg->SelectArchitecture();
    EXPECT_TRUE(status.IsOK()) << status.GetErrorCode();
    EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusTrained);
    out.units = alg->GetNumberOfHiddenUnits();
    EXPECT_EQ(alg->GetNetwork()->GetNUnits(1), out.units);
    EXPECT_EQ(alg->GetSettings()->GetNumHiddenUnits(1), out.units);
    alg->GetNetwork()->WeightsOut(out.weights);
    out.trainError = alg->GetTrainingError();
    out.testError = alg->GetTestingError();
    out.bic = alg->GetTrainingBIC();
    out.reads = training.fReads;
    out.passes = alg->GetNumberOfDataPasses();
    out.reported = listener.fUnits;
    out.reportedBIC = listener.fBIC;
    // The kept least squares belongs to the kept network: a pass gives the kept error.
    EXPECT_NEAR(alg->GetOptimizer()->GetEstError(), out.trainError, 1e-12 * out.trainError);
    VectorRecordSource again(rows);
    // The weights in the network are tested against the stored error by scoring the training rows
    // afresh. Weights left from another candidate would give a different error here.
    EXPECT_NEAR(alg->GetErrorOnData(again, n), out.trainError, 1e-9 * out.trainError);
    return out;
}

TEST(RBFSearch, OnePassAndPerCandidateFormsAgree) {
    for (C::ActivationFunction activation : {C::ActNormRadialBasis, C::ActRadialBasis})
    for (bool withTest : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "activation " << activation << ", test records " << withTest);
        const SearchOutcome one = RunSearch(true, activation, withTest);
        const SearchOutcome per = RunSearch(false, activation, withTest);
        // Both forms fit every candidate from the same cross products in the same order.
        EXPECT_EQ(one.units, per.units);
        ASSERT_EQ(one.weights.size(), per.weights.size());
        for (std::size_t i = 0; i < one.weights.size(); ++i) EXPECT_EQ(one.weights[i], per.weights[i]) << i;
        EXPECT_EQ(one.trainError, per.trainError);
        // The criterion depends on the test source: with test records the testing error is set and
        // the BIC is missing, and without them it is the reverse.
        EXPECT_EQ(AkCommon_820::AkMV::IsMissing(one.bic), withTest);
        EXPECT_EQ(AkCommon_820::AkMV::IsMissing(one.testError), !withTest);
        if (withTest) {
            EXPECT_EQ(one.testError, per.testError);
        } else {
            EXPECT_EQ(one.bic, per.bic);
        }
        // Every candidate is reported in order (then the best once more), with its own criterion.
        const int lo = activation == C::ActNormRadialBasis ? 2 : 1;
        // The bound is 9 reports for normalised units (2 to 10) and 10 for plain ones. It is a
        // lower bound because the best candidate is reported again at the end.
        ASSERT_GE(one.reported.size(), static_cast<std::size_t>(10 - lo + 1));
        for (int k = lo; k <= 10; ++k) EXPECT_EQ(one.reported[static_cast<std::size_t>(k - lo)], k);
        EXPECT_EQ(one.reported, per.reported);
        if (!withTest) {
            // The indices are valid for both runs because the reported unit lists were just found
            // equal and each report adds one BIC.
            for (std::size_t i = 0; i < one.reportedBIC.size(); ++i) EXPECT_EQ(one.reportedBIC[i], per.reportedBIC[i]);
        }
        // The pre-clustering reads the training records once; the one-pass form reads them once
        // more for all candidates, the other form once per candidate.
        const long n = withTest ? 800 : 1000;
        const int candidates = 10 - lo + 1;
        // For 1000 records and normalised units the one-pass form reads 2000 records, while the
        // other reads 1000 for the pre-clustering and 1000 for each of 9 candidates, 10000 in all.
        EXPECT_EQ(one.reads, 2 * n);
        EXPECT_EQ(one.passes, 2);
        EXPECT_EQ(per.reads, (1 + candidates) * n);
        EXPECT_EQ(per.passes, 1 + candidates);
    }
}

// Two distinct records repeated: no count above 2 finds as many clusters as asked.
TEST(RBFSearch, FewerClustersThanAsked) {
    std::vector<std::vector<double>> rows;
    // Even rows are the point (0, 0) with target 1 and odd rows (5, 5) with target 3, 100 of each.
    for (int i = 0; i < 200; ++i) rows.push_back(i % 2 == 0 ? std::vector<double>{0, 0, 1} : std::vector<double>{5, 5, 3});
    struct Case {
        bool onePass;
        int lo, hi;
        long code;  // of the search; 0 when it succeeds
        int units;
    };
    const Case cases[] = {
        // The one-pass form fails when its first candidate is short, and otherwise keeps the
        // candidates before the first short one.
        {true, 3, 5, NNStatus::kCannotCreateModel, 0},
        {true, 1, 5, 0, 2},
        // The other form fits a short first count anyway and ends at a later short one.
        {false, 3, 5, 0, 3},
        {false, 1, 5, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "one pass " << c.onePass << ", range " << c.lo << "-" << c.hi);
        VectorRecordSource training(rows);
        RBFSettings settings(2, {1}, 200);
        // Plain units are used so that the ranges starting at 1 have a meaningful first candidate.
        settings.SetActivFnHiddenLayer(C::ActRadialBasis);
        settings.SetExpertOneDataPass(c.onePass);
        settings.SetNHiddenUnitsRange(c.lo, c.hi);
        RBFFactory factory;
        std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, training, nullptr));
        ASSERT_NE(alg, nullptr);
        const AkCommon_820::AkStatus status = alg->SelectArchitecture();
        EXPECT_EQ(status.GetErrorCode(), c.code);
        if (c.code != 0) {
            EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusInconsistent);
            // After a failed search there is no model to inspect, so the expected unit count of
            // such a case is not looked at.
            continue;
        }
        EXPECT_EQ(alg->GetAlgorithmStatus(), C::StatusTrained);
        // For the range 1 to 5, counts 1 and 2 are fitted, 3 comes up short and ends the search,
        // and 2 is kept. In the per-candidate form a range starting at 3 keeps 3 units although
        // only two distinct points exist.
        EXPECT_EQ(alg->GetNumberOfHiddenUnits(), c.units);
        EXPECT_EQ(alg->GetNetwork()->GetNUnits(1), c.units);
    }
}

}  // namespace rbf_search_test
