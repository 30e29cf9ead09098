// Scores records through scikit-learn's iris tree written as rule sets (testdata/pmml/
// iris_rules.xml, a rule per leaf under firstHit, and iris_rules_sum.xml, a rule per node under
// weightedSum; both written by tools/refgen/ruleeval_sklearn_rules.py) read by the model
// factory and the rule set plug-in: by default 1,000,000 records, the 150 iris rows in turn,
// each set in place by slot index into one reused case record and scored into one reused
// result. Prints the time per record beside a numpy evaluation of the same rules per row
// (tools/bench/ruleeval_numpy_reference.py) and the ratio of the two.
//
// Usage: rule_score_bench [records] [--repeat n] [--no-python]
// Target: at most 1 us per record and within 3x of numpy's time per row (release preset).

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
constexpr double kMicrosecondsTarget = 1.0;
constexpr double kNumpyRatioTarget = 3.0;
const std::array<const char*, 4> kFeatures = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};

// The median microseconds per record of scoring records rows in turn; -1 when the document
// gives no model.
double TimeDocument(const std::string& path, const std::vector<std::array<double, 4>>& iris, long records, int repeats) {
    std::unique_ptr<ScoreModel> model;
    try {
        std::ifstream in(path);
        model.reset(ModelFactory::MakeModelFromXML(in, {"RuleSetModel"}, "UTF-8"));
    } catch (const VlmException& e) {
        std::printf("the document was refused: %s\n", e.GetErrorMessage().c_str());
        return -1.0;
    }
    if (model == nullptr) return -1.0;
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
    const double microseconds = seconds[seconds.size() / 2] / static_cast<double>(records) * 1e6;
    std::printf("  %ld records, median of %d runs: %.3f us per record (checksum %.6g)   target <= %g us: %s\n", records,
                repeats, microseconds, checksum, kMicrosecondsTarget, microseconds <= kMicrosecondsTarget ? "met" : "not met");
    return microseconds;
}

} // namespace

int main(int argc, char** argv) {
    const RunOptions options = ParseRunOptions(argc, argv, kDefaultRecords);
    const long records = options.records;
    const int repeats = options.repeats;
    const bool withPython = options.withPython;
    PrintMachine();
    const std::string source = AK_SOURCE_DIR;
    const std::vector<std::array<double, 4>> iris = ReadIrisRows(source + "/testdata/iris.csv");
    if (iris.empty()) {
        std::printf("cannot read %s/testdata/iris.csv\n", source.c_str());
        return 1;
    }
    const char* python = "/usr/bin/python3";
    const bool havePython = withPython && access(python, X_OK) == 0;
    for (const char* name : {"iris_rules", "iris_rules_sum"}) {
        const std::string document = source + "/testdata/pmml/" + name + ".xml";
        std::printf("rule set plug-in, %s.xml:\n", name);
        const double ours = TimeDocument(document, iris, records, repeats);
        if (ours < 0.0) return 1;
        if (!havePython) {
            std::printf("  numpy: skipped (--no-python, or no %s with python3-numpy)\n", python);
            continue;
        }
        PeerValues values;
        RunPeer({python, source + "/tools/bench/ruleeval_numpy_reference.py", document, source + "/testdata/iris.csv"}, values);
        const double numpy = PeerNumber(values, "numpy us per row");
        if (numpy > 0.0) {
            const double ratio = ours / numpy;
            std::printf("  numpy %.4f us per row; ratio plug-in / numpy: %.2fx   target <= %gx: %s\n", numpy, ratio,
                        kNumpyRatioTarget, ratio <= kNumpyRatioTarget ? "met" : "not met");
        }
    }
    return 0;
}
