// Scores records through scikit-learn's iris classification tree (testdata/pmml/
// tree_iris_sklearn.xml, written by tools/refgen/treeeval_sklearn_trees.py) read by the model
// factory and the tree plug-in: by default 1,000,000 records, the 150 iris rows in turn, each
// set in place by slot index into one reused case record and scored into one reused result, as
// a host that scores a stream does. Prints the time per record and its ratio to 0.5 us (the
// figure of the fastest C++ PMML scorers, 0.35 to 0.5 us), then scikit-learn's per-row
// predict_proba time from tools/bench/treeeval_sklearn_reference.py beside it.
//
// Usage: tree_score_bench [records] [--repeat n] [--no-python]
// Target: at most 0.5 us per record (release preset).

#include "BenchPeers.h"
#include "ScoringBench.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/VlmException.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace AkVelmoraScore_820;
using namespace akbench;

namespace {

constexpr long kDefaultRecords = 1000000;
constexpr double kMicrosecondsTarget = 0.5;
const std::array<const char*, 4> kFeatures = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};

} // namespace

int main(int argc, char** argv) {
    long records = kDefaultRecords;
    int repeats = 3;
    bool withPython = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            repeats = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--no-python") == 0) {
            withPython = false;
        } else {
            records = std::max(1L, std::atol(argv[i]));
        }
    }
    PrintMachine();
    const std::string source = AK_SOURCE_DIR;
    const std::vector<std::array<double, 4>> iris = ReadIrisRows(source + "/testdata/iris.csv");
    if (iris.empty()) {
        std::printf("cannot read %s/testdata/iris.csv\n", source.c_str());
        return 1;
    }
    std::unique_ptr<ScoreModel> model;
    try {
        std::ifstream in(source + "/testdata/pmml/tree_iris_sklearn.xml");
        model.reset(ModelFactory::MakeModelFromXML(in, {"TreeModel"}, "UTF-8"));
    } catch (const VlmException& e) {
        std::printf("the document was refused: %s\n", e.GetErrorMessage().c_str());
        return 1;
    }
    if (model == nullptr) return 1;

    CaseRecord record;
    for (const char* name : kFeatures) record.Add(name, new NumericValue(0.0));
    ScoreResult* result = nullptr;
    std::vector<double> seconds;
    double checksum = 0.0;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        size_t row = 0;
        for (long i = 0; i < records; ++i) {
            for (int f = 0; f < 4; ++f) record.SetValue(f, iris[row][static_cast<size_t>(f)]);
            model->GetScore(&record, result, false);
            checksum += result->GetConfidence();
            if (++row == iris.size()) row = 0;
        }
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    delete result;
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    const double microseconds = median / static_cast<double>(records) * 1e6;
    std::printf("tree plug-in: %ld records, median of %d runs %.3f s: %.3f us per record (checksum %.6g)\n", records,
                repeats, median, microseconds, checksum);
    std::printf("  ratio to 0.5 us per record: %.2fx   target <= %g us: %s\n", microseconds / kMicrosecondsTarget,
                kMicrosecondsTarget, microseconds <= kMicrosecondsTarget ? "met" : "not met");

    if (!withPython) {
        std::printf("scikit-learn: skipped (--no-python)\n");
        return 0;
    }
    const char* python = "/usr/bin/python3";
    if (access(python, X_OK) != 0) {
        std::printf("scikit-learn: skipped (%s is not installed; Debian python3, python3-sklearn)\n", python);
        return 0;
    }
    std::printf("scikit-learn (%s tools/bench/treeeval_sklearn_reference.py):\n", python);
    PeerValues values;
    RunPeer({python, source + "/tools/bench/treeeval_sklearn_reference.py", source + "/testdata/iris.csv"}, values);
    const double sklearn = PeerNumber(values, "predict_proba us per row");
    if (sklearn > 0.0) std::printf("  ratio scikit-learn per row / tree plug-in per record: %.0fx\n", sklearn / microseconds);
    return 0;
}
