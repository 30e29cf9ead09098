// 1,000 records with missing inputs through one reused result of each kind (classification,
// regression, Kohonen map): records with every input give the reference answer, records with a
// missing input the missing-value answer, and once the first record has been scored nothing is
// allocated. This file holds the test binary's counting allocation functions.
#include "CountingOperatorNew.h"
#include "NeuralDocumentFixture.h"
#include "SplitMix64.h"

#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/VectorValue.h"

namespace reuse_alloc_test {

using namespace AkVelmoraScore_820;

// The bounds on the number of complete records at the end of the test are chosen for this count.
constexpr int kRecords = 1000;
// Absolute for a probability, but multiplied by the expected value for a regression; map units are
// compared exactly.
constexpr double kReferenceTolerance = 1e-12;

// Three parallel vectors: index i describes the same record in each, so they must be filled
// together. The records are owned here and lent to GetScore as plain pointers.
struct Workload {
    std::vector<std::unique_ptr<CaseRecord>> records;
    std::vector<size_t> rows;     // the table row of each record
    std::vector<bool> complete;   // every input present
};

// Table rows in turn; each input field is missing with probability 1/10, and in the first
// record the first field is.
Workload MakeWorkload(const ScoreModel& model, const quotedcsv::CsvTable& table, const std::vector<std::string>& inputs) {
    Workload work;
    // A fixed seed drops the same inputs on every run, so a failing record number can be
    // reproduced.
    uint64_t state = 20261217;
    for (int i = 0; i < kRecords; ++i) {
        // The rows wrap around: with 150 rows, record 150 reads row 0 again. The table needs at
        // least one row, or the remainder has no divisor.
        const size_t r = static_cast<size_t>(i) % table.rows.size();
        // A copy, because the blanking below must not reach the table: later records reuse the
        // row, and the test reads its reference answers there.
        quotedcsv::CsvRow row = table.rows[r];
        bool complete = true;
        for (size_t k = 0; k < inputs.size(); ++k) {
            // Dropping an input of record 0 makes the uncounted first call take the missing-value
            // path. The first complete record is therefore already counted, and must find
            // everything it needs allocated.
            const bool drop = (i == 0 && k == 0) || testsupport::SplitMix64(state) % 10 == 0;
            if (drop) {
                row[static_cast<size_t>(table.Column(inputs[k]))].text.clear();
                complete = false;
            }
        }
        work.records.push_back(neuraltest::MakeRecord(model, table, row));
        work.rows.push_back(r);
        work.complete.push_back(complete);
    }
    return work;
}

class ReuseAlloc : public neuraltest::PluginFolderTest {};

// Guards the zero expected in the next test, which a counter that never counts would also give.
// One new with its delete must count as 1.
TEST_F(ReuseAlloc, CounterSeesAnAllocation) {
    AllocationCounting::ArmedCounter counter;
    AllocationCounting::NewAndDelete<NumericValue>(1.0);
    EXPECT_EQ(counter.Count(), 1);
}

TEST_F(ReuseAlloc, ThousandRecordsOfEachResultKind) {
    const std::vector<std::string> iris = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width", "band", "wide"};
    const struct {
        const char* name;
        std::vector<std::string> inputs;
        // Selects how an answer is reduced to one number and which reference column it is compared
        // with.
        int resultType;
    } networks[] = {
        {"sk_iris_softmax", iris, ScoreResult::RT_NNET_CLS},
        {"sk_mtcars_reg", {"disp", "hp", "wt", "cyl", "am"}, ScoreResult::RT_NNET_REG},
        {"kohonen_iris", {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"}, ScoreResult::RT_NN_KOHONEN},
    };
    for (const auto& network : networks) {
        const auto model = neuraltest::ReadNetwork(neuraltest::ReadText(neuraltest::DataPath(std::string("documents/") + network.name + ".xml")));
        ASSERT_NE(model, nullptr);
        const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(neuraltest::DataPath(std::string(network.name) + ".csv"));
        const Workload work = MakeWorkload(*model, table, network.inputs);

        ScoreResult* result = nullptr;
        // Both vectors get their full size before the loop, so storing a status or an answer
        // allocates nothing while the counter is armed.
        std::vector<long> statuses(kRecords, 0);
        std::vector<double> answers(kRecords, 0.0);
        long allocations = 0;
        for (int i = 0; i < kRecords; ++i) {
            // A new counter for each record, armed before GetScore and read after the answer has
            // been taken, so both steps are covered.
            AllocationCounting::ArmedCounter counter;
            const AkScore::AkStatus status = model->GetScore(work.records[static_cast<size_t>(i)].get(), result, false);
            statuses[static_cast<size_t>(i)] = status.IsOK() ? 0 : status.GetErrorCode();
            // The answer is read while counting too: reading a result allocates nothing.
            const ScoreValue* prediction = result->GetPrediction();
            if (network.resultType == ScoreResult::RT_NNET_CLS) {
                // -2 marks a missing prediction, as no probability can have that value.
                answers[static_cast<size_t>(i)] = prediction != nullptr ? dynamic_cast<ScoreClsResult*>(result)->GetPercent(prediction) : -2.0;
            } else if (network.resultType == ScoreResult::RT_NN_KOHONEN) {
                const auto& xy = static_cast<const VectorValue<double>*>(prediction)->GetElements();
                // Folds the map position into one unit number, three units to each step of the
                // first coordinate: (2, 1) gives 2 * 3 + 1 = 7.
                answers[static_cast<size_t>(i)] = xy[0] * 3 + xy[1];
            } else {
                answers[static_cast<size_t>(i)] = prediction->GetDouble();
            }
            // Record 0 is left out because the result starts as null and has to be created during
            // that call.
            if (i > 0) allocations += counter.Count();
        }
        EXPECT_EQ(allocations, 0) << network.name;
        ASSERT_EQ(result->GetScoreResultType(), network.resultType);
        // The answers were copied out as numbers, so the checks below, which build strings, run
        // after the counting and without the result.
        delete result;

        int complete = 0;
        for (int i = 0; i < kRecords; ++i) {
            const size_t k = static_cast<size_t>(i);
            // The untouched table row, not the blanked copy the record was made from.
            const quotedcsv::CsvRow& row = table.rows[work.rows[k]];
            if (!work.complete[k]) {
                EXPECT_EQ(statuses[k], ScoreStatus::kInvalidRecord) << network.name << " record " << i;
                if (network.resultType == ScoreResult::RT_NN_KOHONEN) {
                    EXPECT_EQ(answers[k], 0.0); // the map's origin
                } else if (network.resultType == ScoreResult::RT_NNET_CLS) {
                    EXPECT_EQ(answers[k], -2.0); // no prediction
                }
                // The reference columns describe rows with every input, so they say nothing about
                // this record.
                continue;
            }
            ++complete;
            EXPECT_EQ(statuses[k], 0) << network.name << " record " << i;
            if (network.resultType == ScoreResult::RT_NNET_CLS) {
                // The reference's own category picks the column, so a predicted text of A compares
                // with p_A. If the model chose another category, its probability would have to
                // match that number to pass.
                const std::string predicted = row[static_cast<size_t>(table.Column("predicted"))].text;
                EXPECT_NEAR(answers[k], quotedcsv::ParseNumber(row[static_cast<size_t>(table.Column("p_" + predicted))].text), kReferenceTolerance);
            } else if (network.resultType == ScoreResult::RT_NNET_REG) {
                const double expected = quotedcsv::ParseNumber(row[static_cast<size_t>(table.Column("predicted"))].text);
                EXPECT_NEAR(answers[k], expected, kReferenceTolerance * std::fabs(expected));
            } else {
                // The table numbers units from 1 and the folded position from 0: position (2, 1)
                // is 7 here and unit 8 there.
                EXPECT_EQ(answers[k], quotedcsv::ParseNumber(row[static_cast<size_t>(table.Column("unit"))].text) - 1);
            }
        }
        // With 1 input in 10 dropped, about 0.9^6 = 53% of the records stay complete with six
        // inputs and 0.9^4 = 66% with four. The two bounds make sure that both the complete and
        // the missing branch were well exercised.
        EXPECT_GT(complete, 400) << network.name;
        EXPECT_LT(complete, kRecords - 100) << network.name;
    }
}

}  // namespace reuse_alloc_test
