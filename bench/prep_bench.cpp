// Automatic data preparation over generated records: HandleData with the default settings on
// 12 continuous and 6 categorical inputs, a date and a categorical target, one thread, against
// a pandas pipeline computing the same statistics (tools/bench/prep_reference.py).
//
//   prep_bench [rows] [--no-python]
//
// The records are generated on the fly, the same ones on every pass, so the process holds no
// copy of the data: its peak memory does not grow with the row count. For pandas the rows are
// written once, streaming, to a temporary file of doubles.

#include "BenchPeers.h"
#include "SplitMix64.h"

#include "prepfit/component/ADPCancelInfo.h"
#include "prepfit/component/ADPWarning.h"
#include "prepfit/process/ADPProcess.h"

#include "statbase/core/RecordIterator.h"
#include "statbase/variables/AkVarList.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kContinuous = 12;
constexpr int kCategorical = 6;
constexpr int kNumericCats = 3;  // the first three categorical fields are numeric, the rest text
constexpr int kFields = kContinuous + kCategorical + 2;
constexpr int kDate = kContinuous + kCategorical;
constexpr int kTarget = kDate + 1;
const char* const kTexts[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};

double Uniform(uint64_t& state) { return static_cast<double>(testsupport::SplitMix64(state) >> 11) * (1.0 / 9007199254740992.0); }

// One generated row as doubles: continuous values, category codes, the day count, the target.
void Row(long row, double* out) {
    uint64_t state = 0x5eedULL * 1000003ULL + static_cast<uint64_t>(row);
    const double target = std::floor(Uniform(state) * 3);
    for (int j = 0; j < kContinuous; ++j) {
        // Triangular (the sum of two halves of one draw), shifted by the target for half the
        // fields; one value in a thousand far out.
        const uint64_t bits = testsupport::SplitMix64(state);
        const double a = static_cast<double>(bits >> 40) * (1.0 / 16777216.0);
        const double b = static_cast<double>((bits >> 16) & 0xFFFFFF) * (1.0 / 16777216.0);
        double x = (a + b - 1.0) * 3.0 + j;
        if (j % 2 == 0) x += target * 0.3;
        if ((bits & 0xFFFF) < 66) x += 25;
        out[j] = x;
    }
    for (int j = 0; j < kCategorical; ++j) out[kContinuous + j] = std::floor(Uniform(state) * (3 + j));
    out[kDate] = 10957 + std::floor(Uniform(state) * 3650);
    out[kTarget] = target;
}

class GeneratedSource : public AkCommon_820::MultiPassRawRecordIter {
public:
    explicit GeneratedSource(long rows) : fRows(rows), fRecord(kFields) {}
    bool HasMore() const override { return fNext < fRows; }
    int GetFailReason() const override { return HasMore() ? 0 : 1; }
    int NewPass() override {
        fNext = 0;
        ++fPasses;
        return GetFailReason();
    }
    AkCommon_820::RawRecord* NextRawRecord() override {
        if (!HasMore()) return nullptr;
        double v[kFields];
        Row(fNext++, v);
        for (int j = 0; j < kFields; ++j) {
            AkCommon_820::RawData& d = fRecord[j];
            d.missing = false;
            if (j < kContinuous) {
                d.storageType = 2;
                d.realValue = v[j];
            } else if (j < kContinuous + kNumericCats || j == kTarget) {
                d.storageType = 1;
                d.intValue = static_cast<int64_t>(v[j]);
            } else if (j < kDate) {
                d.storageType = 3;
                d.text = kTexts[static_cast<int>(v[j])];
            } else {
                d.storageType = 4;
                d.realValue = v[j];
            }
        }
        return &fRecord;
    }
    int Passes() const { return fPasses; }

private:
    long fRows;
    long fNext = 0;
    int fPasses = 0;
    AkCommon_820::RawRecord fRecord;
};

AkXML_820::AkVarList Dictionary() {
    using AkXML_820::IAkVariable;
    AkXML_820::AkVarList fields;
    for (int j = 0; j < kContinuous; ++j) fields.AddContVar("x" + std::to_string(j), "X", IAkVariable::InputRole);
    for (int j = 0; j < kCategorical; ++j) {
        if (j < kNumericCats) {
            std::vector<double> cats;
            for (int k = 0; k < 3 + j; ++k) cats.push_back(k);
            fields.AddCatVar("c" + std::to_string(j), "C", cats, IAkVariable::InputRole);
        } else {
            fields.AddCatVar("c" + std::to_string(j), "C", std::vector<std::string>(kTexts, kTexts + 3 + j), IAkVariable::InputRole);
        }
    }
    fields.AddContVar("d", "Date", IAkVariable::InputRole);
    fields.AddCatVar("t", "Target", std::vector<double>{0, 1, 2}, IAkVariable::TargetRole);
    for (int j = 0; j < kFields; ++j) {
        IAkVariable::VariableStorage storage = IAkVariable::RealStorage;
        if ((j >= kContinuous && j < kContinuous + kNumericCats) || j == kTarget) storage = IAkVariable::IntegerStorage;
        else if (j >= kContinuous + kNumericCats && j < kDate) storage = IAkVariable::StringStorage;
        else if (j == kDate) storage = IAkVariable::DateStorage;
        fields.GetVarAt(j)->SetVariableStorage(storage);
    }
    return fields;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The rows for the peer, written streaming; removed by the destructor.
class RowsFile {
public:
    explicit RowsFile(long rows) {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/prep_bench_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = mkstemp(name.data());
        if (fd < 0) return;
        fPath = name.data();
        FILE* f = fdopen(fd, "wb");
        if (f == nullptr) {
            close(fd);
            return;
        }
        double v[kFields];
        bool ok = true;
        for (long r = 0; r < rows && ok; ++r) {
            Row(r, v);
            ok = std::fwrite(v, sizeof(double), kFields, f) == static_cast<size_t>(kFields);
        }
        fOk = std::fclose(f) == 0 && ok;
    }
    ~RowsFile() {
        if (!fPath.empty()) unlink(fPath.c_str());
    }
    bool Ok() const { return fOk; }
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
    bool fOk = false;
};

} // namespace

int main(int argc, char** argv) {
    long rows = 1000000;
    bool python = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-python") == 0) python = false;
        else rows = std::atol(argv[i]);
    }
    akbench::PrintMachine();
    std::printf("data: %ld generated rows, %d continuous and %d categorical inputs, a date, a 3-category target\n", rows,
                kContinuous, kCategorical);
    const long before = PeakKilobytes();
    const AkXML_820::AkVarList fields = Dictionary();
    AkADP_8_0_0::ADPSettings settings;
    settings.SetComputeDurationReferenceDate(AkADP_8_0_0::ADPDate::FromDayCount(10957));
    AkADP_8_0_0::ADPCancelInfo cancel;
    AkADP_8_0_0::ADPWarning warnings;
    GeneratedSource source(rows);
    AkADP_8_0_0::ADPProcess process(settings, fields, cancel);
    process.SetWarningCollector(&warnings);
    const auto start = std::chrono::steady_clock::now();
    const AkCommon_820::AkStatus status = process.HandleData(source);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = PeakKilobytes();
    int kept = 0;
    const auto& list = process.GetVariableHandleList();
    for (int i = 0; i < list.Size(); ++i) kept += list.GetVar(i)->IsExcluded() ? 0 : 1;
    std::printf("ours: HandleData %.3f s (%d rewinds), %.0f records per second, status %ld, %d of %d fields kept\n", seconds,
                source.Passes(), rows / seconds, status.GetErrorCode(), kept, list.Size());
    std::printf("ours: peak memory %.1f MB (%.1f MB above the start)\n", peak / 1024.0, (peak - before) / 1024.0);
    if (!python) return status.IsError() ? 1 : 0;
    const std::string py = "/usr/bin/python3";
    if (access(py.c_str(), X_OK) != 0) {
        std::printf("pandas: /usr/bin/python3 not found\n");
        return 0;
    }
    RowsFile file(rows);
    if (!file.Ok()) {
        std::printf("pandas: the data file could not be written\n");
        return 0;
    }
    akbench::PeerValues values;
    if (!akbench::RunPeer({py, std::string(AK_SOURCE_DIR) + "/tools/bench/prep_reference.py", file.Path(), std::to_string(kContinuous),
                           std::to_string(kCategorical)},
                          values)) {
        std::printf("pandas: the reference did not run\n");
        return 0;
    }
    akbench::PrintRatio("pandas", akbench::PeerSeconds(values, "pandas seconds"), "ours", seconds, 1.0);
    return status.IsError() ? 1 : 0;
}
