// The tree input adapter's CreateTreeAlgorithm under CHAID on generated host records: 10 continuous
// predictors with ties (binned by default: 10 equal-percentile intervals), 5 nominal string
// predictors (mapped in order of first appearance), an integer frequency weight and a nominal
// string target. Times the encoding pass (cache file, binning views, external sort, cut lists,
// final encoders) and the CHAID grower's creation on the cache, the median of three, against R
// computing the same cut lists and factor codes in memory (tools/bench/tree_binning.R). Target:
// no slower than R (release preset).
#include "BenchPeers.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "VariantRecordSource.h"
#include "treeinput/TreeInputAdapterImp.h"

using namespace akbench;
using mdt_800::Variant;

namespace {

// Metadata, Generate and the printed summary share these two counts, so the declared predictors
// and the values in a row change together.
constexpr int kContinuous = 10;
constexpr int kStrings = 5;
using Clock = std::chrono::steady_clock;

mdt_800::Variable Field(const std::string& name, global_800::MeasurementLevel level, bool string) {
    mdt_800::Variable v(name);
    v.SetMeasurementLevel(level);
    v.SetStorageType(string ? global_800::kStringStorage : global_800::kNumericStorage);
    return v;
}

// The order is the target, x0 to x9, s0 to s4, then the weight. Generate fills its rows in this
// same order, so a field added or moved here needs the same change there.
mdt_800::ModelMetadata Metadata() {
    mdt_800::ModelMetadata m(Field("y", global_800::kNominal, true));
    for (int j = 0; j < kContinuous; ++j) m.AddPredictor(Field("x" + std::to_string(j), global_800::kContinuous, false));
    for (int j = 0; j < kStrings; ++j) m.AddPredictor(Field("s" + std::to_string(j), global_800::kNominal, true));
    m.SetFreqWeight(Field("w", global_800::kContinuous, false));
    return m;
}

// The fixed seed repeats the same rows for a given n with the same standard library. The R script
// is passed only the record count, not these rows.
std::vector<std::vector<Variant>> Generate(std::size_t n) {
    std::mt19937_64 rng(20261218);
    std::normal_distribution<double> normal(0.0, 2.0);
    // Both bounds are inclusive: 0 to 6 indexes the seven levels and 0 to 2 the three classes.
    // Resize an array and its range must follow.
    std::uniform_int_distribution<int> pick(0, 6), weight(1, 3), cls(0, 2);
    const char* levels[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta"};
    const char* classes[] = {"low", "mid", "high"};
    std::vector<std::vector<Variant>> rows(n);
    for (auto& r : rows) {
        r.reserve(1 + kContinuous + kStrings + 1);
        r.emplace_back(classes[cls(rng)]);
        // Rounding to one decimal makes the ties: for j = 0 a draw of 0.537 gives 1.537, then
        // 15.37, 15 and finally 1.5. Predictor j centres on j + 1 with a standard deviation of 2.
        for (int j = 0; j < kContinuous; ++j) r.emplace_back(std::round((j + 1 + normal(rng)) * 10.0) / 10.0);
        for (int j = 0; j < kStrings; ++j) r.emplace_back(levels[pick(rng)]);
        r.emplace_back(static_cast<double>(weight(rng)));
    }
    return rows;
}

// Each run builds its own adapter, so no settings or encoders carry over from the run before. Only
// the source is shared, hence the new pass at the start.
double RunOnce(VariantRecordSource& source, const std::string& folder) {
    source.NewPass();
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(folder.c_str());
    tia::TreeInputAdapterImp adapter(Metadata(), tree_800::kChaidClassification, &env);
    if (!adapter.CreateAlgSettings().IsOK()) std::printf("no CHAID settings were made\n");
    // The clock starts after the metadata and the CHAID settings exist, so the time covers
    // CreateTreeAlgorithm alone.
    const Clock::time_point start = Clock::now();
    const AkTree_800::AkStatus status = adapter.CreateTreeAlgorithm(source, nullptr);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!status.IsOK()) std::printf("CreateTreeAlgorithm answered %ld\n", status.GetErrorCode());
    if (adapter.GetTreeAlgorithm() == nullptr) std::printf("no CHAID tree was created\n");
    // Predictor 0 is x0, a continuous one, so its encoding shows whether binning took place.
    if (adapter.GetMetadata().GetPredictors()[0].GetEncoding() == nullptr) std::printf("no bins were made\n");
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t records = 1000000;
    bool peer = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-r") == 0) {
            peer = false;
        } else {
            // Any argument other than --no-r is read as the record count, and the last one given
            // wins.
            records = static_cast<std::size_t>(std::strtoul(argv[i], nullptr, 10));
        }
    }
    PrintMachine();
    std::string folder = (std::filesystem::temp_directory_path() / "tree_encoding_benchXXXXXX").string();
    // mkdtemp replaces the six X characters in place, so folder holds the real name from here on.
    if (mkdtemp(&folder[0]) == nullptr) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    VariantRecordSource source(Generate(records));
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) times.push_back(RunOnce(source, folder));
    // Sorting puts the median at index 1: 1.9, 1.2 and 1.4 become 1.2, 1.4 and 1.9, giving 1.4.
    // Another number of runs needs another index.
    std::sort(times.begin(), times.end());
    // The adapters are local to RunOnce and already destroyed, so the folder can go before R
    // starts.
    std::filesystem::remove_all(folder);
    std::printf("records: %zu, %d binned continuous and %d mapped string predictors, frequency weight\n", records,
                kContinuous, kStrings);
    std::printf("treeinput CreateTreeAlgorithm (CHAID): %.3f s (median of 3)\n", times[1]);
    if (!peer) return 0;
    const char* rscript = "/usr/bin/Rscript";
    // A machine without R still ends with status 0, since the peer is optional.
    if (access(rscript, X_OK) != 0) {
        std::printf("R: skipped (%s is not installed; Debian r-base-core)\n", rscript);
        return 0;
    }
    std::printf("R (%s tools/bench/tree_binning.R):\n", rscript);
    PeerValues values;
    RunPeer({rscript, std::string(AK_SOURCE_DIR) + "/tools/bench/tree_binning.R", std::to_string(records)}, values);
    // The ratio is R's time over ours, so the target of 1.0 means no slower than R: 3 s against 2
    // s gives 1.5.
    PrintRatio("R", PeerSeconds(values, "binning seconds"), "treeinput", times[1], 1.0);
    return 0;
}
