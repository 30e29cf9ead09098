#ifndef AK_BENCH_SCORINGBENCH_H
#define AK_BENCH_SCORINGBENCH_H

// What the scoring benchmarks share: the model of a generated document read through the model
// factory and a plug-in, and the alternating timing of the plug-in and a naive evaluation.

#include "BenchPeers.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/VlmException.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace akbench {

// The model the factory reads from the document, serving the model elements of the names list
// (also the one its nested member builds use), the build time printed; null, with the reason on
// standard error, when the document is refused or gives no model.
inline std::unique_ptr<AkVelmoraScore_820::ScoreModel> BuildScoringModel(const std::string& document,
                                                                         const std::vector<std::string>& names) {
    std::unique_ptr<AkVelmoraScore_820::ScoreModel> model;
    const auto start = std::chrono::steady_clock::now();
    try {
        std::istringstream in(document);
        model.reset(AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, names, "UTF-8"));
    } catch (const AkVelmoraScore_820::VlmException& e) {
        std::fprintf(stderr, "the document was refused: %d %s\n", e.GetErrorCode(), e.GetErrorMessage().c_str());
        return nullptr;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (model == nullptr) {
        std::fprintf(stderr, "the factory built no model\n");
        return nullptr;
    }
    std::printf("model built from the document in %.3f ms\n", seconds * 1e3);
    return model;
}

// The same for a document of one model element.
inline std::unique_ptr<AkVelmoraScore_820::ScoreModel> BuildScoringModel(const std::string& document,
                                                                         const std::string& element) {
    return BuildScoringModel(document, std::vector<std::string>{element});
}

// The whole text of a file; empty when it cannot be read.
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The four measurements of each row of an iris file (header skipped), in file order; empty when
// the file cannot be read.
inline std::vector<std::array<double, 4>> ReadIrisRows(const std::string& path) {
    std::vector<std::array<double, 4>> rows;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::array<double, 4> row{};
        for (double& x : row) {
            std::string cell;
            std::getline(fields, cell, ',');
            x = std::strtod(cell.c_str(), nullptr);
        }
        rows.push_back(row);
    }
    return rows;
}

// A number as a document writes it: 17 significant digits in the classic locale, so that it
// reads back as the same double whatever the process locale.
inline std::string NumberText(double x) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(17);
    out << x;
    return out.str();
}

// The largest absolute difference between two equally long result vectors.
inline double LargestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double largest = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The options of the benchmarks that score a record stream: [records] [--repeat n] [--no-python].
struct StreamOptions {
    long records;
    int repeats = 3;
    bool withPython = true;
};

inline StreamOptions ParseStreamOptions(int argc, char** argv, long defaultRecords) {
    StreamOptions options{defaultRecords};
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--repeat" && i + 1 < argc) {
            options.repeats = std::max(1, std::atoi(argv[++i]));
        } else if (std::string(argv[i]) == "--no-python") {
            options.withPython = false;
        } else {
            options.records = std::max(1L, std::atol(argv[i]));
        }
    }
    return options;
}

// Scores options.records records into one reused result, setRow(record, i) setting record i of
// the stream in place into the one reused record, options.repeats times; the median seconds.
// checksum accumulates the confidences so that the work cannot be dropped.
template <typename SetRow>
double TimeRecordStream(AkVelmoraScore_820::ScoreModel& model, AkVelmoraScore_820::CaseRecord& record,
                        SetRow&& setRow, const StreamOptions& options, double& checksum) {
    AkVelmoraScore_820::ScoreResult* result = nullptr;
    std::vector<double> seconds;
    for (int r = 0; r < options.repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < options.records; ++i) {
            setRow(record, i);
            model.GetScore(&record, result, false);
            checksum += result->GetConfidence();
        }
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    delete result;
    return Median(seconds);
}

// Scores options.records records, the iris rows in turn, each set in place by slot index into
// one reused record and scored into one reused result, options.repeats times; the median
// seconds. checksum accumulates the confidences so that the work cannot be dropped.
inline double TimeIrisStream(AkVelmoraScore_820::ScoreModel& model, const std::vector<std::array<double, 4>>& iris,
                             const std::array<const char*, 4>& features, const StreamOptions& options,
                             double& checksum) {
    AkVelmoraScore_820::CaseRecord record;
    for (const char* name : features) record.Add(name, new AkVelmoraScore_820::NumericValue(0.0));
    return TimeRecordStream(
        model, record,
        [&iris](AkVelmoraScore_820::CaseRecord& r, long i) {
            const std::array<double, 4>& row = iris[static_cast<std::size_t>(i) % iris.size()];
            for (int f = 0; f < 4; ++f) r.SetValue(f, row[static_cast<std::size_t>(f)]);
        },
        options, checksum);
}

// Runs naive() and then plugin() repeat times; the median seconds of each. False as soon as
// plugin() answers false.
template <typename Naive, typename Plugin>
bool TimeAlternately(int repeat, Naive&& naive, Plugin&& plugin, double& naiveSeconds, double& pluginSeconds) {
    std::vector<double> naiveTimes, pluginTimes;
    for (int run = 0; run < repeat; ++run) {
        auto start = std::chrono::steady_clock::now();
        naive();
        naiveTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        start = std::chrono::steady_clock::now();
        if (!plugin()) return false;
        pluginTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    naiveSeconds = Median(naiveTimes);
    pluginSeconds = Median(pluginTimes);
    return true;
}

// scikit-learn's per-row predict_proba time (us) of tools/bench/treeeval_sklearn_reference.py
// on the iris file with the extra arguments, run by /usr/bin/python3; -1, with the reason
// printed, when it is skipped or gives no figure.
inline double SklearnIrisPerRow(const std::string& source, const StreamOptions& options,
                                const std::vector<std::string>& extra) {
    if (!options.withPython) {
        std::printf("scikit-learn: skipped (--no-python)\n");
        return -1.0;
    }
    const char* python = "/usr/bin/python3";
    if (access(python, X_OK) != 0) {
        std::printf("scikit-learn: skipped (%s is not installed; Debian python3, python3-sklearn)\n", python);
        return -1.0;
    }
    std::vector<std::string> command{python, source + "/tools/bench/treeeval_sklearn_reference.py",
                                     source + "/testdata/iris.csv"};
    command.insert(command.end(), extra.begin(), extra.end());
    std::string shown = "tools/bench/treeeval_sklearn_reference.py";
    for (const std::string& arg : extra) shown += " " + arg;
    std::printf("scikit-learn (%s %s):\n", python, shown.c_str());
    PeerValues values;
    RunPeer(command, values);
    const double perRow = PeerNumber(values, "predict_proba us per row");
    return perRow > 0.0 ? perRow : -1.0;
}

// What a record-stream benchmark of an iris document is: the document under testdata/pmml, the
// factory's names list, the label printed, the target in us per record, the default record
// count and the extra arguments of the scikit-learn reference.
struct IrisStreamBench {
    const char* document;
    std::vector<std::string> names;
    const char* label;
    double targetMicroseconds;
    long defaultRecords;
    std::vector<std::string> sklearnArgs;
};

// Runs an iris record-stream benchmark ([records] [--repeat n] [--no-python]) over the files of
// the source tree: builds the model,
// times the stream, prints the time per record, its ratio to the target and scikit-learn's
// per-row figure beside it. The program's exit code.
inline int RunIrisStreamBench(const IrisStreamBench& bench, const std::string& source, int argc, char** argv) {
    static const std::array<const char*, 4> kFeatures = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};
    const StreamOptions options = ParseStreamOptions(argc, argv, bench.defaultRecords);
    PrintMachine();
    const std::vector<std::array<double, 4>> iris = ReadIrisRows(source + "/testdata/iris.csv");
    if (iris.empty()) {
        std::printf("cannot read %s/testdata/iris.csv\n", source.c_str());
        return 1;
    }
    std::unique_ptr<AkVelmoraScore_820::ScoreModel> model =
        BuildScoringModel(ReadText(source + "/testdata/pmml/" + bench.document), bench.names);
    if (model == nullptr) return 1;

    double checksum = 0.0;
    const double median = TimeIrisStream(*model, iris, kFeatures, options, checksum);
    const double microseconds = median / static_cast<double>(options.records) * 1e6;
    std::printf("%s: %ld records, median of %d runs %.3f s: %.3f us per record (checksum %.6g)\n", bench.label,
                options.records, options.repeats, median, microseconds, checksum);
    std::printf("  ratio to %g us per record: %.2fx   target <= %g us: %s\n", bench.targetMicroseconds,
                microseconds / bench.targetMicroseconds, bench.targetMicroseconds,
                microseconds <= bench.targetMicroseconds ? "met" : "not met");
    const double sklearn = SklearnIrisPerRow(source, options, bench.sklearnArgs);
    if (sklearn > 0.0) {
        std::printf("  ratio scikit-learn per row / %s per record: %.0fx\n", bench.label, sklearn / microseconds);
    }
    return 0;
}

// The command line of the per-record scoring benchmarks: [records] [--repeat n] [--no-python].
struct RunOptions {
    long records;
    int repeats = 3;
    bool withPython = true;
};

inline RunOptions ParseRunOptions(int argc, char** argv, long defaultRecords) {
    RunOptions options{defaultRecords};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            options.repeats = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--no-python") == 0) {
            options.withPython = false;
        } else {
            options.records = std::max(1L, std::atol(argv[i]));
        }
    }
    return options;
}

} // namespace akbench

#endif
