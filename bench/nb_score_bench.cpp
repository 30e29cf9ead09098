// Scores records through the naive Bayes plug-in: the e1071 Titanic document (three string
// inputs, scoring/plugins/nbeval/tests/data/titanic_t1.xml) and the binned iris document (four
// Discretize inputs, iris_binned.xml), both written by tools/refgen, read by the model factory.
// By default 1,000,000 records each, the cells or iris rows in turn, set in place by slot index
// into one reused case record and scored into one reused result. Prints the time per record,
// then scikit-learn's CategoricalNB.predict_proba batch time per row on the binned iris
// (tools/bench/nbeval_sklearn_reference.py) and the ratio of ours to it.
//
// Usage: nb_score_bench [records] [--repeat n] [--no-python]
// Target: at most 1 us per record, and within 2x of the batch time per row (release preset).

#include "ScoringBench.h"

#include "pmmlcore/StringValue.h"

namespace {

constexpr double kTargetMicroseconds = 1.0;
constexpr double kTargetBatchRatio = 2.0;

// The Titanic document scored over its 16 cells in turn; the median seconds.
double TimeTitanic(AkVelmoraScore_820::ScoreModel& model, const akbench::StreamOptions& options, double& checksum) {
    using namespace AkVelmoraScore_820;
    const char* classes[] = {"1st", "2nd", "3rd", "Crew"};
    const char* sexes[] = {"Male", "Female"};
    const char* ages[] = {"Child", "Adult"};
    std::vector<std::array<std::string, 3>> cells;
    for (const char* c : classes) {
        for (const char* s : sexes) {
            for (const char* a : ages) cells.push_back({c, s, a});
        }
    }
    CaseRecord record;
    record.Add("Class", new StringValue(""));
    record.Add("Sex", new StringValue(""));
    record.Add("Age", new StringValue(""));
    return akbench::TimeRecordStream(
        model, record,
        [&cells](CaseRecord& r, long i) {
            const std::array<std::string, 3>& cell = cells[static_cast<std::size_t>(i) % cells.size()];
            for (int f = 0; f < 3; ++f) r.SetValue(f, cell[static_cast<std::size_t>(f)]);
        },
        options, checksum);
}

// scikit-learn's batch time per row (us); -1 when skipped.
double SklearnBatchPerRow(const std::string& source, const akbench::StreamOptions& options) {
    if (!options.withPython) {
        std::printf("scikit-learn: skipped (--no-python)\n");
        return -1.0;
    }
    const char* python = "/usr/bin/python3";
    if (access(python, X_OK) != 0) {
        std::printf("scikit-learn: skipped (%s is not installed; Debian python3, python3-sklearn)\n", python);
        return -1.0;
    }
    std::printf("scikit-learn (%s tools/bench/nbeval_sklearn_reference.py):\n", python);
    akbench::PeerValues values;
    akbench::RunPeer({python, source + "/tools/bench/nbeval_sklearn_reference.py", source + "/testdata/iris.csv",
                      std::to_string(options.records)},
                     values);
    const double perRow = akbench::PeerNumber(values, "batch us per row");
    return perRow > 0.0 ? perRow : -1.0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string source = AK_SOURCE_DIR;
    const std::string data = source + "/scoring/plugins/nbeval/tests/data/";
    const akbench::StreamOptions options = akbench::ParseStreamOptions(argc, argv, 1000000);
    akbench::PrintMachine();
    const std::vector<std::array<double, 4>> iris = akbench::ReadIrisRows(source + "/testdata/iris.csv");
    std::unique_ptr<AkVelmoraScore_820::ScoreModel> titanic =
        akbench::BuildScoringModel(akbench::ReadText(data + "titanic_t1.xml"), "NaiveBayesModel");
    std::unique_ptr<AkVelmoraScore_820::ScoreModel> binned =
        akbench::BuildScoringModel(akbench::ReadText(data + "iris_binned.xml"), "NaiveBayesModel");
    if (iris.empty() || titanic == nullptr || binned == nullptr) return 1;

    double checksum = 0.0;
    const double titanicSeconds = TimeTitanic(*titanic, options, checksum);
    const double irisSeconds = akbench::TimeIrisStream(
        *binned, iris, {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"}, options, checksum);
    const double titanicUs = titanicSeconds / static_cast<double>(options.records) * 1e6;
    const double irisUs = irisSeconds / static_cast<double>(options.records) * 1e6;
    std::printf("Titanic (3 string inputs): %ld records, median of %d runs: %.3f us per record\n", options.records,
                options.repeats, titanicUs);
    std::printf("binned iris (4 Discretize inputs): %ld records, median of %d runs: %.3f us per record "
                "(checksum %.6g)\n",
                options.records, options.repeats, irisUs, checksum);
    const double worst = std::max(titanicUs, irisUs);
    std::printf("  target <= %g us per record: %s\n", kTargetMicroseconds,
                worst <= kTargetMicroseconds ? "met" : "not met");
    const double batch = SklearnBatchPerRow(source, options);
    if (batch > 0.0) {
        std::printf("  ratio ours (binned iris) / scikit-learn batch per row: %.2fx   target <= %gx: %s\n",
                    irisUs / batch, kTargetBatchRatio, irisUs / batch <= kTargetBatchRatio ? "met" : "not met");
        std::printf("  ratio ours (Titanic) / scikit-learn batch per row: %.2fx\n", titanicUs / batch);
    }
    return 0;
}
