// Scores query records through the nearest neighbour builder's component and times it against
// scikit-learn 1.2's brute-force neighbour search (tools/bench/knn_reference.py).
//
// The data are generated here: 100,000 training rows of 10 continuous features drawn from 5
// seeded Gaussian clusters (the cluster is a categorical target), and 10,000 query rows from
// the same clusters. The component is built with K 5 and no selection; every query goes through
// one reused record and one reused result, on one thread.
//
// Usage: knn_bench [--no-python]
// Prints the build time (reading, validation and the k-d tree), the time per query, and the
// ratio to scikit-learn's KNeighborsClassifier(algorithm = "brute", n_jobs = 1).kneighbors on the
// same rows (target: at least as fast per query).

#include "BenchPeers.h"

#include "knnfit/component/KNNAlgorithm.h"

#include "VectorRecordSource.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace akbench;

namespace {

constexpr int kTrainingRows = 100000;
constexpr int kQueryRows = 10000;
constexpr int kFeatures = 10;
constexpr int kClusters = 5;
constexpr int kK = 5;
constexpr double kSpread = 1.0;       // standard deviation around a cluster centre
constexpr double kCentreRange = 5.0;  // centres uniform on [-kCentreRange, kCentreRange]
constexpr double kInterval = 12.0;    // the dictionary interval [-kInterval, kInterval] of every feature

// Record columns: id, focal, x1..x10, cluster.
constexpr int kWidth = 2 + kFeatures + 1;

std::string SettingsDocument() {
    std::ostringstream d;
    d << "<?xml version=\"1.0\"?>\n<PMML version=\"4.1\">\n<DataDictionary numberOfFields=\"" << kWidth << "\">\n"
      << "<DataField name=\"id\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"closedClosed\" "
         "leftMargin=\"0\" rightMargin=\"1000000\"/></DataField>\n"
      << "<DataField name=\"focal\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"closedClosed\" "
         "leftMargin=\"0\" rightMargin=\"1\"/></DataField>\n";
    for (int j = 1; j <= kFeatures; ++j)
        d << "<DataField name=\"x" << j << "\" optype=\"continuous\" dataType=\"double\"><Interval "
          << "closure=\"closedClosed\" leftMargin=\"" << -kInterval << "\" rightMargin=\"" << kInterval
          << "\"/></DataField>\n";
    d << "<DataField name=\"cluster\" optype=\"categorical\" dataType=\"integer\">";
    for (int c = 0; c < kClusters; ++c) d << "<Value value=\"" << c << "\"/>";
    d << "</DataField>\n</DataDictionary>\n<MiningBuildTask><Extension><Parameters>\n"
      << "<Parameter name=\"CaseIDVar\" value=\"id\"/>\n<Parameter name=\"FocalVar\" value=\"focal\"/>\n"
      << "<Parameter name=\"inputs\"><ListValue>";
    for (int j = 1; j <= kFeatures; ++j) d << "<Value value=\"x" << j << "\"/>";
    d << "</ListValue></Parameter>\n<Parameter name=\"target\" value=\"cluster\"/>\n"
      << "<Parameter name=\"SpecifiedK\" value=\"" << kK << "\"/>\n"
      << "</Parameters></Extension></MiningBuildTask>\n</PMML>\n";
    return d.str();
}

// Rows of the record layout; ids from firstId on (queries get fractional ids: never a training case).
std::vector<std::vector<double>> Generate(std::mt19937_64& rng, const std::vector<std::vector<double>>& centres,
                                          int rows, double firstId) {
    std::normal_distribution<double> normal(0.0, kSpread);
    std::uniform_int_distribution<int> cluster(0, kClusters - 1);
    std::vector<std::vector<double>> out(static_cast<size_t>(rows), std::vector<double>(kWidth, 0.0));
    for (int i = 0; i < rows; ++i) {
        std::vector<double>& r = out[static_cast<size_t>(i)];
        const int c = cluster(rng);
        r[0] = firstId + i;
        for (int j = 0; j < kFeatures; ++j) r[2 + static_cast<size_t>(j)] = centres[static_cast<size_t>(c)][static_cast<size_t>(j)] + normal(rng);
        r[kWidth - 1] = c;
    }
    return out;
}

// The feature columns, the form the peer reads.
std::vector<std::vector<double>> Features(const std::vector<std::vector<double>>& rows) {
    std::vector<std::vector<double>> out;
    for (const auto& r : rows) out.emplace_back(r.begin() + 2, r.begin() + 2 + kFeatures);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    bool withPython = true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--no-python") == 0) withPython = false;
    PrintMachine();

    std::mt19937_64 rng(80);
    std::uniform_real_distribution<double> centre(-kCentreRange, kCentreRange);
    std::vector<std::vector<double>> centres(kClusters, std::vector<double>(kFeatures));
    for (auto& c : centres)
        for (double& v : c) v = centre(rng);
    const auto training = Generate(rng, centres, kTrainingRows, 1.0);
    const auto queries = Generate(rng, centres, kQueryRows, 0.5);

    std::istringstream document(SettingsDocument());
    KNN_800::KNNAlgorithm algorithm(document, nullptr);
    aktest::VectorRecordSource source(training);
    const auto buildStart = std::chrono::steady_clock::now();
    const AkCommon_820::AkStatus built = algorithm.BuildModel(source, nullptr);
    const double buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - buildStart).count();
    if (!built.IsOK()) {
        std::printf("build failed: %ld\n", built.GetErrorCode());
        return 1;
    }

    AkCommon_820::Record record(kWidth);
    std::vector<double> values;
    std::vector<std::vector<double>> results;
    double checksum = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& q : queries) {
        for (int j = 0; j < kWidth; ++j) record[j] = q[static_cast<size_t>(j)];
        if (!algorithm.Score(record, values, results).IsOK()) {
            std::printf("scoring failed\n");
            return 1;
        }
        checksum += results[0][kK];  // the nearest distance
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perQuery = seconds / kQueryRows * 1e6;
    std::printf("knnfit: %d training rows of %d features, K %d: build %.3f s; %d queries %.3f s: %.3f us per query "
                "(checksum %.9g)\n",
                kTrainingRows, kFeatures, kK, buildSeconds, kQueryRows, seconds, perQuery, checksum);

    if (!withPython) {
        std::printf("scikit-learn: skipped (--no-python)\n");
        return 0;
    }
    const char* python = "/usr/bin/python3";
    if (access(python, X_OK) != 0) {
        std::printf("scikit-learn: skipped (%s is not installed; Debian python3, python3-sklearn)\n", python);
        return 0;
    }
    // Rescaled as the builder rescales: 2 (x + kInterval) / (2 kInterval) - 1 = x / kInterval, the
    // same neighbours whichever side searches; the peer divides by kInterval itself.
    TempDataFile trainingFile(Features(training), "knn_bench_train_");
    TempDataFile queryFile(Features(queries), "knn_bench_query_");
    if (!trainingFile.Ok() || !queryFile.Ok()) return 1;
    std::printf("scikit-learn (%s tools/bench/knn_reference.py):\n", python);
    PeerValues peer;
    RunPeer({python, std::string(AK_SOURCE_DIR) + "/tools/bench/knn_reference.py", trainingFile.Path(),
             queryFile.Path(), std::to_string(kFeatures), std::to_string(kK), std::to_string(kInterval)},
            peer);
    const double sklearn = PeerNumber(peer, "kneighbors us per query");
    if (sklearn > 0.0)
        std::printf("  ratio scikit-learn / knnfit per query: %.2fx   target >= 1: %s\n", sklearn / perQuery,
                    sklearn >= perQuery ? "met" : "not met");
    return 0;
}
