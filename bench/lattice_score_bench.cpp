// Scores queries through the association and sequence lattice plug-ins, read by the model
// factory from the committed lattices: by default 100,000 records each, one reused case record
// (the option texts set in place by slot index) and one reused result.
// - items: the recommendations for every 3-item basket of Titanic's 10 items in turn
//   (testdata/pmml/titanic_lattice.xml, "antIn");
// - futureItems with fromCurrent: the future items (at most 8) of the first 4 item sets of
//   every customer of testdata/sequences.csv with 4 sets or more, in turn
//   (testdata/pmml/sequences_lattice.xml).
// Prints the time per record beside Python evaluations of the same queries
// (tools/bench/lattice_query_reference.py) and the ratios.
//
// Usage: lattice_score_bench [records] [--repeat n] [--no-python]
// Targets (release preset): at most 10 us per items record and 50 us per futureItems record,
// and at least 20x Python.

#include "BenchPeers.h"
#include "ScoringBench.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace AkVelmoraScore_820;
using namespace akbench;

namespace {

constexpr long kDefaultRecords = 100000;
constexpr double kItemsTarget = 10.0;
constexpr double kFutureTarget = 50.0;
constexpr double kPythonRatioTarget = 20.0;

// The median microseconds per record of scoring the texts in turn into option slot 0 of the
// record; -1 when the document gives no model.
double Time(const std::string& document, const char* element, CaseRecord& record, const std::vector<std::string>& texts,
            long records, int repeats) {
    std::unique_ptr<ScoreModel> model = BuildScoringModel(ReadText(document), element);
    if (model == nullptr) return -1.0;
    ScoreResult* result = nullptr;
    std::vector<double> seconds;
    double checksum = 0.0;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        size_t next = 0;
        for (long i = 0; i < records; ++i) {
            record.SetValue(0, texts[next]);
            model->GetScore(&record, result, false);
            checksum += result->GetPrediction()->GetInt();
            if (++next == texts.size()) next = 0;
        }
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    delete result;
    std::sort(seconds.begin(), seconds.end());
    const double microseconds = seconds[seconds.size() / 2] / static_cast<double>(records) * 1e6;
    std::printf("  %ld records, median of %d runs: %.3f us per record (answers %.0f)\n", records, repeats, microseconds,
                checksum);
    return microseconds;
}

void Report(const char* what, double ours, double target, double python) {
    std::printf("  %s: %.3f us per record   target <= %g us: %s\n", what, ours, target, ours <= target ? "met" : "not met");
    if (python > 0.0) PrintRatio("python", python, "plug-in", ours, kPythonRatioTarget);
}

} // namespace

int main(int argc, char** argv) {
    const RunOptions options = ParseRunOptions(argc, argv, kDefaultRecords);
    const long records = options.records;
    const int repeats = options.repeats;
    const bool withPython = options.withPython;
    PrintMachine();
    const std::string source = AK_SOURCE_DIR;

    std::vector<std::string> baskets;
    for (int a = 1; a <= 10; ++a)
        for (int b = a + 1; b <= 10; ++b)
            for (int c = b + 1; c <= 10; ++c)
                baskets.push_back(std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
    CaseRecord items;
    items.Add("antIn", new StringValue(std::string()));
    std::printf("association lattice plug-in, items of 3-item Titanic baskets:\n");
    const double itemsUs = Time(source + "/testdata/pmml/titanic_lattice.xml", "AssociationModelLattice", items, baskets,
                                records, repeats);
    if (itemsUs < 0.0) return 1;

    // The first 4 item sets of every customer with 4 or more, as sequence texts.
    std::map<int, std::map<int, std::vector<int>>> customers;
    std::ifstream in(source + "/testdata/sequences.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        int customer = 0, time = 0, item = 0;
        if (std::sscanf(line.c_str(), "%d,%d,%d", &customer, &time, &item) == 3) customers[customer][time].push_back(item);
    }
    std::vector<std::string> sequences;
    for (const auto& [customer, sets] : customers) {
        if (sets.size() < 4) continue;
        std::string text;
        int n = 0;
        for (auto it = sets.begin(); n < 4; ++it, ++n) {
            std::vector<int> set = it->second;
            std::sort(set.begin(), set.end());
            text += "(";
            for (size_t j = 0; j < set.size(); ++j) text += (j > 0 ? " " : "") + std::to_string(set[j]);
            text += ")";
        }
        sequences.push_back(text);
    }
    CaseRecord future;
    future.Add("sequence", new StringValue(std::string()));
    future.Add("returnType", new StringValue("futureItems"));
    future.Add("maxReturn", new StringValue("8"));
    future.Add("fromCurrent", new StringValue("1"));
    std::printf("sequence lattice plug-in, future items from every point of %zu 4-set customers:\n", sequences.size());
    const double futureUs = Time(source + "/testdata/pmml/sequences_lattice.xml", "SeqAssociationLattice", future,
                                 sequences, records, repeats);
    if (futureUs < 0.0) return 1;

    const char* python = "/usr/bin/python3";
    PeerValues values;
    if (withPython && access(python, X_OK) == 0) {
        RunPeer({python, source + "/tools/bench/lattice_query_reference.py"}, values);
    } else {
        std::printf("  python: skipped (--no-python, or no %s)\n", python);
    }
    std::printf("summary:\n");
    Report("items", itemsUs, kItemsTarget, PeerSeconds(values, "python items us per record"));
    Report("futureItems", futureUs, kFutureTarget, PeerSeconds(values, "python future us per record"));
    return 0;
}
