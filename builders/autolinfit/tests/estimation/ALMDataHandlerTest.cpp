/*
 * Drives the data passes of ALMDataHandler over the mtcars records held in memory and compares the
 * accumulated weight, means and cross-products with reference values read from a CSV file. A test
 * builds its record sources and thread factories first, hands their addresses to a PassSetup, and
 * then runs the pass it is about, after Prepare where the pass needs a prepared design. Faults
 * meant for a later pass are planted in the source after Prepare, so that preparation succeeds and
 * the fault meets the pass under test. The cancellation and error tests replace the thread pool by
 * one with a fixed task order, which makes clear whose records were merged.
 */
#include "ALMPassFixture.h"
#include "QuotedCsv.h"
#include "VectorRecordSource.h"

#include "autolinfit/settings/ALMStatus.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/stats/AkMeansXProdData.h"
#include "taskpool/AkStdThreadFactory.h"
#include "taskpool/AkThreadIterFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace AkALM_820 {
namespace alm_data_handler_test {

using ALMConst_820::ComputeMeansMethod;
using ALMConst_820::kMeansXProdBuff;
using ALMConst_820::kProvMeansBuff;
using ALMConst_820::kSimpleProvMeans;
using almtest::PassSetup;
using ReVero_820::AkMeansXProdData;

// The statistics R gives for the accepted mtcars records (tools/refgen/autolinfit_data_passes.R).
struct Expected {
    // A sum of weights, compared with GetNCases, so it need not equal the number of rows read.
    double W = 0;
    std::vector<double> means;
    // Centred about the means; the raw product of two columns is recovered as C_ij + W m_i m_j.
    std::vector<std::vector<double>> xprods;  // full square
};

// The function-local static is filled on the first call and kept until the program ends, so the
// file is read once and the returned reference stays valid for all the tests.
const Expected& RExpected() {
    static const Expected expected = [] {
        Expected e;
        const quotedcsv::CsvTable t =
            quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/passes_expected_r.csv");
        // Columns are looked up by header name, so their order in the file is free.
        const int what = t.Column("what"), ci = t.Column("i"), cj = t.Column("j"), cv = t.Column("value");
        for (const quotedcsv::CsvRow& row : t.rows) {
            const std::string kind = row[static_cast<std::size_t>(what)].text;
            const int i = static_cast<int>(quotedcsv::ParseNumber(row[static_cast<std::size_t>(ci)].text));
            const int j = static_cast<int>(quotedcsv::ParseNumber(row[static_cast<std::size_t>(cj)].text));
            const double v = quotedcsv::ParseNumber(row[static_cast<std::size_t>(cv)].text);
            // The index cells were converted before the kind is examined, so the W row goes
            // through that conversion too although its i and j are not used.
            if (kind == "W") {
                e.W = v;
            } else if (kind == "mean") {
                // The vector grows to i + 1 and never shrinks, so the rows may come in any order:
                // with 5 means held, i = 2 keeps 5 and i = 7 makes it 8, the gap holding 0 until
                // filled.
                e.means.resize(static_cast<std::size_t>(std::max<int>(i + 1, static_cast<int>(e.means.size()))));
                e.means[static_cast<std::size_t>(i)] = v;
            } else {
                // Any kind other than W and mean is taken as a cross-product. The size follows i
                // alone, so the file has to give the lower triangle (j <= i): the entry (5, 2)
                // makes a 6 by 6 square, which holds both (5, 2) and (2, 5).
                const std::size_t n = static_cast<std::size_t>(i + 1);
                if (e.xprods.size() < n)
                    e.xprods.resize(n);
                // Earlier rows are widened as well, because the mirrored write below goes to row j
                // at column i, and row j may date from a time when the square was smaller.
                for (auto& r : e.xprods)
                    r.resize(std::max(r.size(), n));
                e.xprods[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = v;
                e.xprods[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = v;
            }
        }
        return e;
    }();
    return expected;
}

// Relative agreement to 1e-12: a mean relative to its own size (the intercept's mean is 1),
// a cross-product relative to the scale sqrt(C_ii C_jj) of its row and column, since the
// intercept's row is exactly 0 and the others carry rounding of that size.
constexpr double kRelTol = 1e-12;

// The factor scales the weight and the cross-products but not the means, which is what loading the
// same records that many times does. A wrong variable count leaves this function before anything
// is indexed; the calling test goes on.
void ExpectStats(const AkMeansXProdData& got, const Expected& e, double factor, const std::string& label) {
    ASSERT_EQ(got.GetNVars(), static_cast<int>(e.means.size())) << label;
    EXPECT_NEAR(got.GetNCases(), factor * e.W, kRelTol * factor * e.W) << label;
    // The tolerance is absolute for means below 1 in size and relative above: 1e-12 for a mean of
    // 0.4, 2.3e-10 for a mean of 230.
    for (std::size_t i = 0; i < e.means.size(); ++i)
        EXPECT_NEAR(got.GetMeans()[i], e.means[i], kRelTol * std::max(1.0, std::fabs(e.means[i]))) << label << " mean " << i;
    const int n = got.GetNVars();
    for (int i = 0; i < n; ++i) {
        // The matrix is symmetric, so the lower triangle with its diagonal covers it.
        for (int j = 0; j <= i; ++j) {
            const double want = factor * e.xprods[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            const double scale = factor * std::sqrt(e.xprods[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] *
                                                    e.xprods[static_cast<std::size_t>(j)][static_cast<std::size_t>(j)]);
            // With C_ii = 4 and C_jj = 9 the scale is 6, so 6e-12 is allowed even where the
            // expected product is near 0. In the intercept's row both the scale and the expected
            // value are 0, the tolerance becomes 0, and the result has to be exactly 0.
            EXPECT_NEAR(got.GetXProds().GetElem(i, j), want, kRelTol * std::max(scale, std::fabs(want)))
                << label << " xprod " << i << "," << j;
        }
    }
}

// The requested and the expected method are separate because the handler may fall back: a buffered
// method with a cache of 0 KB has to end up as kSimpleProvMeans.
struct PassCase {
    const char* label;
    ComputeMeansMethod method;
    int threads;
    int cacheKB;
    bool realThreads;
    ComputeMeansMethod expectedMethod;
};

// Small caches (a few records per buffer) so that every task gets several batches.
const PassCase kPassCases[] = {
    {"serial", kSimpleProvMeans, 4, 1, true, kSimpleProvMeans},
    {"no cache", kMeansXProdBuff, 4, 0, true, kSimpleProvMeans},
    {"provisional T1", kProvMeansBuff, 1, 1, true, kProvMeansBuff},
    {"provisional T3", kProvMeansBuff, 3, 1, true, kProvMeansBuff},
    {"provisional T4", kProvMeansBuff, 4, 1, true, kProvMeansBuff},
    {"cross-products T1", kMeansXProdBuff, 1, 1, true, kMeansXProdBuff},
    {"cross-products T3", kMeansXProdBuff, 3, 1, true, kMeansXProdBuff},
    {"cross-products T4", kMeansXProdBuff, 4, 1, true, kMeansXProdBuff},
    {"cross-products T4 serial pool", kMeansXProdBuff, 4, 1, false, kMeansXProdBuff},
    // A thread number below 1 runs one task; a cache above 2 GiB saturates instead of wrapping.
    {"cross-products T0", kMeansXProdBuff, 0, INT_MAX, true, kMeansXProdBuff},
    {"provisional T-2", kProvMeansBuff, -2, INT_MAX, true, kProvMeansBuff},
};

// Whatever the method, the number of tasks and the buffer size, the result has to be the same
// statistics within the tolerance, although records then reach the accumulators in different
// groups.
TEST(ALMDataHandlerTest, TrainingPassesMatchR) {
    for (const PassCase& c : kPassCases) {
        aktest::VectorRecordSource train(almtest::PassMtcarsRows());
        AkThread_820::AkStdThreadFactory threads;
        AkThread_820::AkSerialThreadFactory serial;
        AkThread_820::AkThreadIterFactory iterators;
        PassSetup s(c.method, c.threads, c.cacheKB,
                    c.realThreads ? static_cast<AkThread_820::IAkThreadFactory*>(&threads) : &serial, &iterators,
                    &train, nullptr);
        // The method is settled by construction, before any record is read, so it can be checked
        // ahead of Prepare.
        EXPECT_EQ(s.handler.GetComputeMeansMethod(), c.expectedMethod) << c.label;
        ASSERT_TRUE(s.Prepare()) << c.label;
        ASSERT_EQ(s.design.GetNFixedParameters(), 15) << c.label;
        // The total training weight is already known here, before FillMCMeansXPD has run.
        EXPECT_DOUBLE_EQ(s.handler.GetTotalTrainWeight(), almtest::AcceptedFreqWeight(train.Rows())) << c.label;
        const AkCommon_820::AkStatus status = s.handler.FillMCMeansXPD();
        EXPECT_TRUE(status.IsOK()) << c.label << " " << status.GetErrorCode();
        ExpectStats(*s.handler.GetMCMeansXPD(), RExpected(), 1.0, c.label);
    }
}

// One missing factory is enough for the fallback, whichever of the two it is. No pass is run, so
// an empty source will do.
TEST(ALMDataHandlerTest, MissingThreadFactoriesRunOnTheCallersThread) {
    AkThread_820::AkStdThreadFactory threads;
    AkThread_820::AkThreadIterFactory iterators;
    aktest::VectorRecordSource train;
    PassSetup withoutPool(kMeansXProdBuff, 4, 64, nullptr, &iterators, &train, nullptr);
    PassSetup withoutIterators(kProvMeansBuff, 4, 64, &threads, nullptr, &train, nullptr);
    EXPECT_EQ(withoutPool.handler.GetComputeMeansMethod(), kSimpleProvMeans);
    EXPECT_EQ(withoutIterators.handler.GetComputeMeansMethod(), kSimpleProvMeans);
}

// A host cancel object that turns true once the source has handed out a given number of records.
class CancelAfter : public AkCommon_820::AkQueryCancel {
public:
    // The source is held by reference and has to outlive this object.
    explicit CancelAfter(const aktest::VectorRecordSource& source, long after) : fSource(source), fAfter(after) {}
    // Both ways of asking share one answer, so it does not matter which of them a pass polls.
    bool GetCancel() override { return CheckCancel(); }
    // Nothing is latched: the answer is worked out from the source's position at each poll.
    bool CheckCancel() const override { return fSource.Position() >= fAfter; }

private:
    const aktest::VectorRecordSource& fSource;
    long fAfter;
};

// Runs the tasks from the last to the first on the caller's thread, so that the task that
// works before a cancellation is not task 0.
class ReversedPool : public AkThread_820::IAkThreadPool {
public:
    // Each task finishes before the next one starts, so the last task takes records first and task
    // 0 gets what is left.
    bool RunParallelTasks(std::vector<AkThread_820::IAkThreadTask*>& tasks) override {
        for (auto it = tasks.rbegin(); it != tasks.rend(); ++it)
            (*it)->RunTask();
        return true;
    }
};
class ReversedFactory : public AkThread_820::AkSerialThreadFactory {
public:
    // The requested thread count is ignored; the order of work comes from the task list alone.
    AkThread_820::IAkThreadPool* CreateThreadPool(int) override { return new ReversedPool(); }
};

// Two failures are told apart: a source that refuses to start a pass, and one that breaks off in
// the middle of it.
TEST(ALMDataHandlerTest, SourceFailuresGiveTheirStatus) {
    for (ComputeMeansMethod method : {kSimpleProvMeans, kProvMeansBuff, kMeansXProdBuff}) {
        AkThread_820::AkStdThreadFactory threads;
        AkThread_820::AkThreadIterFactory iterators;
        {
            aktest::VectorRecordSource train(almtest::PassMtcarsRows());
            PassSetup s(method, 3, 1, &threads, &iterators, &train, nullptr);
            ASSERT_TRUE(s.Prepare());
            // Set after Prepare, which has to succeed first; the refusal then meets the pass that
            // FillMCMeansXPD starts.
            train.FailNewPassWith(3);
            EXPECT_EQ(s.handler.FillMCMeansXPD().GetErrorCode(), ALMStatus::kSourceCannotStart);
            EXPECT_EQ(s.handler.GetMCMeansXPD()->GetNCases(), 0.0);
            // The handler also keeps the status it returned, for callers that ask later.
            EXPECT_EQ(s.handler.GetStatus().GetErrorCode(), ALMStatus::kSourceCannotStart);
        }
        {
            aktest::VectorRecordSource train(almtest::PassMtcarsRows());
            PassSetup s(method, 3, 1, &threads, &iterators, &train, nullptr);
            ASSERT_TRUE(s.Prepare());
            train.NullRecordAt(20);
            const AkCommon_820::AkStatus status = s.handler.FillMCMeansXPD();
            EXPECT_TRUE(status.IsError());
            EXPECT_EQ(status.GetErrorCode(), ALMStatus::kDataPassFailed) << method;
            // The bound has to hold for all three methods: a serial pass may keep the records read
            // before the failure, while a threaded pass merges nothing after an error. Either way
            // the weight stays below the full total.
            EXPECT_LT(s.handler.GetMCMeansXPD()->GetNCases(), RExpected().W) << method;
        }
    }
}

// The refusal is armed before the setup and Prepare is left out, because the factor table pass is
// itself under test. Position 0 and a table weight of 0 show that no record was taken.
TEST(ALMDataHandlerTest, FactorTablePassFailsBeforeReading) {
    aktest::VectorRecordSource train(almtest::PassMtcarsRows());
    train.FailNewPassWith(3);
    PassSetup s(kSimpleProvMeans, 1, 0, nullptr, nullptr, &train, nullptr);
    EXPECT_EQ(s.handler.FillFactorTables(s.design.GetFactorTables()).GetErrorCode(), ALMStatus::kSourceCannotStart);
    EXPECT_EQ(train.Position(), 0);
    EXPECT_EQ(s.design.GetFactorTables()->GetTotalWeight(), 0.0);
}

TEST(ALMDataHandlerTest, ShortRecordEndsThePassWithTheValidatorsError) {
    AkThread_820::AkStdThreadFactory threads;
    AkThread_820::AkThreadIterFactory iterators;
    for (ComputeMeansMethod method : {kSimpleProvMeans, kProvMeansBuff, kMeansXProdBuff}) {
        aktest::VectorRecordSource train(almtest::PassMtcarsRows());
        PassSetup s(method, 2, 1, &threads, &iterators, &train, nullptr);
        ASSERT_TRUE(s.Prepare());
        // Rows() gives access to the source's own records, so the cut made after Prepare is seen
        // by the next pass. The expected code differs from the one for a null record,
        // kDataPassFailed.
        train.Rows()[25].resize(5);
        EXPECT_EQ(s.handler.FillMCMeansXPD().GetErrorCode(), ALMStatus::kShortRecord) << method;
    }
}

TEST(ALMDataHandlerTest, CancelAfterTheFirstBatchMergesNothing) {
    // Four records per buffer of the cross-products form (16 + 2 columns of doubles).
    const int cacheKB = 1;
    struct CancelCase {
        ComputeMeansMethod method;
        int threads;
        bool task0First;  // the task that reads before the cancel is task 0: its records stay
    };
    // With three tasks in reversed order the last task does the reading, and its private
    // accumulator must be dropped after the cancel, leaving 0. With a single task the records read
    // before the cancel remain in the handler's result.
    for (const CancelCase& c : {CancelCase{kMeansXProdBuff, 3, false}, CancelCase{kMeansXProdBuff, 1, true},
                                CancelCase{kProvMeansBuff, 3, false}, CancelCase{kSimpleProvMeans, 1, true}}) {
        aktest::VectorRecordSource train(almtest::PassMtcarsRows());
        ReversedFactory threads;
        AkThread_820::AkThreadIterFactory iterators;
        PassSetup s(c.method, c.threads, cacheKB, &threads, &iterators, &train, nullptr);
        ASSERT_TRUE(s.Prepare());
        // The capacity comes from the library's own formula, so the point of cancellation moves
        // with the buffer size instead of resting on a fixed count.
        const int capacity = AkThread_820::AkThreadIterFactory::BufferCapacity(
            c.threads, c.method == kMeansXProdBuff ? 18 : 13, cacheKB * 1024, 32);
        // The first batch is accumulated (it reads one rejected record beside its capacity);
        // the cancel comes while the next one is read.
        CancelAfter cancel(train, capacity + 3);
        // Attached after Prepare, so that the preparation cannot be cut short by it.
        s.cancel.SetCancelPtr(&cancel);
        // A cancel is not an error: the status stays OK, and a caller has to ask the cancel holder
        // to learn that the result is partial.
        EXPECT_TRUE(s.handler.FillMCMeansXPD().IsOK());
        const double w = s.handler.GetMCMeansXPD()->GetNCases();
        if (c.task0First) {
            // The two bounds belong together: above 0 shows that the first batch was kept, below
            // the full weight shows that the cancel took effect.
            EXPECT_GT(w, 0.0) << c.method << " T " << c.threads;
            EXPECT_LT(w, RExpected().W) << c.method << " T " << c.threads;
        } else {
            EXPECT_EQ(w, 0.0) << "a partial accumulator was merged after the cancel, method " << c.method;
        }
    }
}

// The host cancels from its own thread (the algorithm's Cancel sets the holder's mark) while the
// pool's tasks of a threaded pass poll the holder. Built under ThreadSanitizer this shows the mark
// shared without a race; here the pass ends without an error and the mark stays set, with every
// record or fewer accumulated depending on when the cancel came.
TEST(ALMDataHandlerTest, CancelFromTheHostsThreadDuringAThreadedPass) {
    for (ComputeMeansMethod method : {kProvMeansBuff, kMeansXProdBuff}) {
        aktest::VectorRecordSource train(almtest::PassMtcarsRows());
        AkThread_820::AkStdThreadFactory threads;
        AkThread_820::AkThreadIterFactory iterators;
        PassSetup s(method, 4, 1, &threads, &iterators, &train, nullptr);
        ASSERT_TRUE(s.Prepare());
        // The mark may be set before, during or after the pass, so the test can assert an upper
        // bound on the weight but no exact value.
        std::thread host([&s] { s.cancel.SetCancel(); });
        const AkCommon_820::AkStatus status = s.handler.FillMCMeansXPD();
        // Joining before the mark is read makes sure it has been set by then; a std::thread
        // destroyed while still joinable would end the program.
        host.join();
        EXPECT_FALSE(status.IsError()) << method << " " << status.GetErrorCode();
        EXPECT_LE(s.handler.GetMCMeansXPD()->GetNCases(), RExpected().W) << method;
        EXPECT_TRUE(s.cancel.IsCancel());
    }
}

TEST(ALMDataHandlerTest, FirstErrorInTaskOrderWinsAndNothingIsMerged) {
    // The tasks run from the last to the first: the last task meets the null record first and
    // stops; task 1 reads on to the short last record. Task 1's error is the result, and task
    // 0, which finds the source exhausted, leaves the handler's accumulator empty because
    // nothing is merged.
    for (ComputeMeansMethod method : {kProvMeansBuff, kMeansXProdBuff}) {
        aktest::VectorRecordSource train(almtest::PassMtcarsRows());
        ReversedFactory threads;
        AkThread_820::AkThreadIterFactory iterators;
        PassSetup s(method, 3, 1, &threads, &iterators, &train, nullptr);
        ASSERT_TRUE(s.Prepare());
        train.NullRecordAt(2);
        train.Rows()[31].resize(5);
        // In time the null record fails first, in the last task, but the statuses rank by task
        // index, so task 1's kShortRecord is the one returned.
        EXPECT_EQ(s.handler.FillMCMeansXPD().GetErrorCode(), ALMStatus::kShortRecord) << method;
        EXPECT_EQ(s.handler.GetMCMeansXPD()->GetNCases(), 0.0) << "merged after an error, method " << method;
        EXPECT_EQ(s.handler.GetStatus().GetErrorCode(), ALMStatus::kShortRecord);
    }
}

TEST(ALMDataHandlerTest, TestRecordsEnterTheFactorTablesButNotTheTrainingWeight) {
    aktest::VectorRecordSource train(almtest::PassMtcarsRows());
    aktest::VectorRecordSource test(almtest::PassMtcarsRows());
    PassSetup s(kSimpleProvMeans, 1, 0, nullptr, nullptr, &train, &test);
    ASSERT_TRUE(s.handler.FillFactorTables(s.design.GetFactorTables()).IsOK());
    const double f = almtest::AcceptedFreqWeight(train.Rows());
    EXPECT_DOUBLE_EQ(s.handler.GetTotalTrainWeight(), f);
    // Both sources hold the same rows, so the tables count f twice while the training weight above
    // stays at f.
    EXPECT_DOUBLE_EQ(s.design.GetFactorTables()->GetTotalWeight(), 2 * f);
    EXPECT_EQ(test.PassCount(), 2) << "the test source is restarted after its records";
}

TEST(ALMDataHandlerTest, MergeTestToTrainAddsTheTestRecords) {
    // Merging two groups adds a term in the difference of their means to the summed
    // cross-products. Here both groups have the same means, the term vanishes, and the doubling is
    // exact up to rounding for each method.
    for (ComputeMeansMethod method : {kSimpleProvMeans, kProvMeansBuff, kMeansXProdBuff}) {
        aktest::VectorRecordSource train(almtest::PassMtcarsRows());
        aktest::VectorRecordSource test(almtest::PassMtcarsRows());
        AkThread_820::AkStdThreadFactory threads;
        AkThread_820::AkThreadIterFactory iterators;
        PassSetup s(method, 3, 1, &threads, &iterators, &train, &test);
        ASSERT_TRUE(s.Prepare());
        ASSERT_TRUE(s.handler.FillMCMeansXPD().IsOK());
        // Comes after FillMCMeansXPD because the test records are added to the training statistics
        // already accumulated.
        ASSERT_TRUE(s.handler.MergeTestToTrain().IsOK());
        EXPECT_TRUE(s.handler.IsTestMerged());
        // The same records twice: the means stay, the weight and the cross-products double.
        ExpectStats(*s.handler.GetMCMeansXPD(), RExpected(), 2.0, "merged, method " + std::to_string(method));
    }
}

TEST(ALMDataHandlerTest, MergeTestToTrainWithoutTestSourceChangesNothing) {
    aktest::VectorRecordSource train(almtest::PassMtcarsRows());
    aktest::VectorRecordSource failing(almtest::PassMtcarsRows());
    // Armed before Prepare, which still has to succeed below: a test source that cannot start does
    // not prevent the training side from being prepared.
    failing.FailNewPassWith(3);
    // The casts give both list entries one pointer type, without which the loop's initializer list
    // could not be deduced. The training source is shared by the two rounds, so the second round
    // has to restart it.
    for (AkCommon_820::MultiPassRecordIter* test : {static_cast<AkCommon_820::MultiPassRecordIter*>(nullptr),
                                                    static_cast<AkCommon_820::MultiPassRecordIter*>(&failing)}) {
        PassSetup s(kSimpleProvMeans, 1, 0, nullptr, nullptr, &train, test);
        ASSERT_TRUE(s.Prepare());
        ASSERT_TRUE(s.handler.FillMCMeansXPD().IsOK());
        // A test source that is absent and one that refuses to start give the same code, and the
        // training statistics must come through untouched.
        EXPECT_EQ(s.handler.MergeTestToTrain().GetErrorCode(), ALMStatus::kTestSourceFailed);
        EXPECT_FALSE(s.handler.IsTestMerged());
        ExpectStats(*s.handler.GetMCMeansXPD(), RExpected(), 1.0, "unchanged");
    }
}

TEST(ALMDataHandlerTest, TestCrossProductsAreTheWeightedRawProductsOverTheFrequencyTotal) {
    aktest::VectorRecordSource train(almtest::PassMtcarsRows());
    aktest::VectorRecordSource test(almtest::PassMtcarsRows());
    PassSetup s(kSimpleProvMeans, 1, 0, nullptr, nullptr, &train, &test);
    ASSERT_TRUE(s.Prepare());
    ReVero_820::AkSymMatrix zz;
    ASSERT_TRUE(s.handler.FillZPrimeZ(&zz).IsOK());
    // sum w z z' = C + W m m' from R's centred statistics; divided by the frequency total.
    const Expected& e = RExpected();
    // The divisor is the frequency total, which is a different sum from the W used in the
    // products.
    const double f = almtest::AcceptedFreqWeight(test.Rows());
    EXPECT_DOUBLE_EQ(s.handler.GetTotalTestWeight(), f);
    ASSERT_EQ(zz.GetNRows(), 16);
    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j <= i; ++j) {
            const std::size_t a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(j);
            // For the intercept's diagonal entry C is 0 and the mean is 1, so the expected value
            // is W / f, which is 1 only if the two totals agree.
            const double want = (e.xprods[a][b] + e.W * e.means[a] * e.means[b]) / f;
            EXPECT_NEAR(zz.GetElem(i, j), want, 1e-12 * std::max(1.0, std::fabs(want))) << i << "," << j;
        }
    }
}

TEST(ALMDataHandlerTest, TestCrossProductsFailures) {
    aktest::VectorRecordSource train(almtest::PassMtcarsRows());
    {
        PassSetup s(kSimpleProvMeans, 1, 0, nullptr, nullptr, &train, nullptr);
        ASSERT_TRUE(s.Prepare());
        ReVero_820::AkSymMatrix zz;
        // Without a test source there is nothing to accumulate, and the call answers with a status
        // instead of reading through the null pointer.
        EXPECT_EQ(s.handler.FillZPrimeZ(&zz).GetErrorCode(), ALMStatus::kTestSourceFailed);
    }
    {
        // No test record accepted: no weight to divide by.
        aktest::VectorRecordSource test({almtest::PassMtcarsRows()[almtest::kZeroWeightRow]});
        PassSetup s(kSimpleProvMeans, 1, 0, nullptr, nullptr, &train, &test);
        ASSERT_TRUE(s.Prepare());
        ReVero_820::AkSymMatrix zz;
        EXPECT_EQ(s.handler.FillZPrimeZ(&zz).GetErrorCode(), ALMStatus::kNoValidCases);
        ASSERT_EQ(zz.GetNRows(), 16);
        // The matrix is still given its full size and holds zeros, not the NaN that dividing 0 by
        // a weight of 0 would produce.
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j <= i; ++j)
                EXPECT_EQ(zz.GetElem(i, j), 0.0);
    }
    {
        aktest::VectorRecordSource test(almtest::PassMtcarsRows());
        PassSetup s(kSimpleProvMeans, 1, 0, nullptr, nullptr, &train, &test);
        ASSERT_TRUE(s.Prepare());
        // Planted after Prepare, so that the null record meets the cross-product pass and not the
        // preparation.
        test.NullRecordAt(3);
        ReVero_820::AkSymMatrix zz;
        EXPECT_EQ(s.handler.FillZPrimeZ(&zz).GetErrorCode(), ALMStatus::kDataPassFailed);
    }
}

// An iterator set that reports a buffer of no records, as a host's factory might.
class EmptyBufferSet : public AkThread_820::BufferIterSet {
public:
    using BufferIterSet::BufferIterSet;
    // A capacity of 0 must not be taken for the end of the data, nor be used as a batch size that
    // never advances.
    int GetNumRecBuff() const override { return 0; }
};
class EmptyBufferFactory : public AkThread_820::AkThreadIterFactory {
public:
    // The unnamed parameters are ignored: the set is built with capacity 0 whatever cache size is
    // asked for, and with a lock created here, whose ownership passes to the set.
    AkThread_820::BufferIterSet* CreateBufferIterSet(AkCommon_820::RecordIterator& source,
                                                     AkThread_820::IAkThreadFactory*, int nThreads, int recordWidth,
                                                     int, int) override {
        return new EmptyBufferSet(source, std::unique_ptr<AkThread_820::IAkThreadLock>(new AkThread_820::AkStdThreadLock()),
                                  nThreads, 0, recordWidth);
    }
};

TEST(ALMDataHandlerTest, BufferOfNoRecordsStillLoadsEveryRecord) {
    aktest::VectorRecordSource train(almtest::PassMtcarsRows());
    AkThread_820::AkStdThreadFactory threads;
    EmptyBufferFactory iterators;
    PassSetup s(kMeansXProdBuff, 3, 1, &threads, &iterators, &train, nullptr);
    ASSERT_TRUE(s.Prepare());
    ASSERT_TRUE(s.handler.FillMCMeansXPD().IsOK());
    // The full statistics are compared because an OK status alone would not show that records had
    // been loaded.
    ExpectStats(*s.handler.GetMCMeansXPD(), RExpected(), 1.0, "capacity 0");
}

TEST(ALMDataHandlerTest, CacheBytesAndTaskCountAreSound) {
    EXPECT_EQ(ALMDataHandler::CacheBytes(2), 2048);
    // 2 * 1024 * 1024 KB are 2147483648 bytes, one more than the largest 32-bit int, so the result
    // is held at INT_MAX.
    EXPECT_EQ(ALMDataHandler::CacheBytes(2 * 1024 * 1024), INT_MAX);  // 2 GiB does not wrap
    EXPECT_EQ(ALMDataHandler::CacheBytes(INT_MAX), INT_MAX);
    // A negative size counts as no cache, and a thread number below 1 still leaves one task to do
    // the work.
    EXPECT_EQ(ALMDataHandler::CacheBytes(-5), 0);
    EXPECT_EQ(ALMDataHandler::TaskCount(0), 1);
    EXPECT_EQ(ALMDataHandler::TaskCount(-3), 1);
    EXPECT_EQ(ALMDataHandler::TaskCount(4), 4);
}

}  // namespace alm_data_handler_test
} // namespace AkALM_820
