#include "bigsort/SortManager.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "treecommon/TempFileStorage.h"
#include "treeutil/SkUtils.h"
#include "treeutil/SkUtilsException.h"
#include "treeutil/TempFileStorageMgr.h"

namespace {

using skg_800::SkUtilsException;

// Ascending by key, NaN after every number (two NaN keys are equal).
inline bool KeyLess(double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

// The key as an unsigned number in the order of KeyLess: -0 and +0 alike, every NaN last and
// equal to every other NaN.
inline std::uint64_t OrderedBits(double key) {
    if (std::isnan(key)) return ~std::uint64_t{0};
    if (key == 0) key = 0;
    std::uint64_t u;
    std::memcpy(&u, &key, sizeof u);
    return (u >> 63) != 0 ? ~u : (u | (std::uint64_t{1} << 63));
}

// A record's ordered key and its position in the run: sorting these by both gives the stable
// order by key, in contiguous memory and without the record's key fetched on every compare.
struct KeyedPosition {
    std::uint64_t fKey;
    long fPosition;
    bool operator<(const KeyedPosition& o) const {
        return fKey < o.fKey || (fKey == o.fKey && fPosition < o.fPosition);
    }
};

constexpr long kMaxRunBytes = 4L << 20;
constexpr long kMaxMergeBufferBytes = 256L << 10;

// An array that grows without clearing its new elements (they are written before they are
// read) and keeps the first `keep` elements when it moves.
template <class T>
class UninitArray {
public:
    T* Data() { return fpData.get(); }
    std::size_t Size() const { return fSize; }
    // At least `need` elements: four times the old size when that is larger, never above
    // `limit` unless `need` is.
    void Grow(std::size_t need, std::size_t keep, std::size_t limit) {
        if (need <= fSize) return;
        const std::size_t size = std::max(need, std::min(limit, fSize * 4));
        std::unique_ptr<T[]> bigger(new T[size]);
        if (keep > 0) std::memcpy(bigger.get(), fpData.get(), keep * sizeof(T));
        fpData = std::move(bigger);
        fSize = size;
    }

private:
    std::unique_ptr<T[]> fpData;
    std::size_t fSize = 0;
};

// Sorts n entries by key and position; answers where the sorted entries are (v's array or
// scratch's). The entries come in position order, so a stable sort by key alone is enough: a
// least-significant-digit radix sort by 16-bit digits, skipping a digit that every key shares;
// short runs go to std::sort.
KeyedPosition* SortKeyed(UninitArray<KeyedPosition>& v, UninitArray<KeyedPosition>& scratch, std::size_t n) {
    KeyedPosition* from = v.Data();
    constexpr std::size_t kSmall = 4096;
    if (n < kSmall) {
        std::sort(from, from + n);
        return from;
    }
    scratch.Grow(n, 0, n);
    KeyedPosition* to = scratch.Data();
    std::vector<std::size_t> start(std::size_t{1} << 16);
    for (unsigned shift = 0; shift < 64; shift += 16) {
        std::fill(start.begin(), start.end(), 0);
        for (std::size_t i = 0; i < n; ++i) ++start[(from[i].fKey >> shift) & 0xffff];
        if (start[(from[0].fKey >> shift) & 0xffff] == n) continue;
        std::size_t sum = 0;
        for (std::size_t& c : start) {
            const std::size_t count = c;
            c = sum;
            sum += count;
        }
        for (std::size_t i = 0; i < n; ++i) to[start[(from[i].fKey >> shift) & 0xffff]++] = from[i];
        std::swap(from, to);
    }
    return from;
}

inline double KeyAt(const char* record, int column) {
    double key;
    std::memcpy(&key, record + 8 * static_cast<std::size_t>(column), sizeof key);
    return key;
}

// Reads a run back in blocks of buffered records.
class RunReader {
public:
    RunReader(TempFileStorage& storage, int recordLength, long bufferRecords, long records)
        : fpStorage(&storage), fRecordLength(recordLength), fCapacity(bufferRecords), fLeft(records),
          fData(static_cast<std::size_t>(bufferRecords) * static_cast<std::size_t>(recordLength)) {}

    // False when the run is exhausted.
    bool Fill() {
        if (fPos < fHeld) return true;
        if (fLeft == 0) return false;
        const long n = std::min(fCapacity, fLeft);
        const int bytes = static_cast<int>(n * fRecordLength);
        if (fpStorage->Read(fData.data(), bytes) != bytes) throw SkUtilsException("Error reading from file");
        fHeld = n;
        fPos = 0;
        fLeft -= n;
        return true;
    }
    const char* Current() const { return fData.data() + fPos * fRecordLength; }
    void Advance() { ++fPos; }

private:
    TempFileStorage* fpStorage;
    int fRecordLength;
    long fCapacity;
    long fLeft;
    long fHeld = 0;
    long fPos = 0;
    std::vector<char> fData;
};

} // namespace

SortManager::SortManager(int numFiles, int memBufSize, AkTree_800::EnvironmentSettings::CompressionLevel level,
                         const char* tempDir, const std::string& inputName, const std::string& outputName,
                         int recordLength, int sortColumn, const AkTree_800::EnvironmentSettings& env, int seqId)
    : fNumFiles(std::max(2, numFiles)), fMemBufSize(memBufSize), fLevel(level),
      fTempDir(tempDir != nullptr ? tempDir : ""), fInputName(inputName), fOutputName(outputName),
      fRecordLength(recordLength), fSortColumn(sortColumn), fpEnv(&env), fSeqId(seqId) {}

SortManager::Run SortManager::NewRun() {
    Run run{TempFileStorageMgr::instance().getObject(*fpEnv), std::string(), 0};
    if (run.fpStorage == nullptr) throw SkUtilsException("Error opening file");
    try {
        run.fName = fpEnv->HasHostStorage() ? skg_800::GenerateTempName(fTempDir.c_str(), "skf", "run")
                                            : skg_800::CreateTempFile(fTempDir.c_str(), "skf", "run");
    } catch (...) {
        delete run.fpStorage;
        throw;
    }
    if (!run.fpStorage->Open(run.fName, 1, fLevel)) {
        DiscardRun(run);
        throw SkUtilsException("Error opening file");
    }
    return run;
}

void SortManager::DiscardRun(Run& run) {
    if (run.fpStorage == nullptr) return;
    run.fpStorage->Close();
    if (fpEnv->HasHostStorage()) {
        run.fpStorage->Remove();
    } else {
        ::unlink(run.fName.c_str());
    }
    delete run.fpStorage;
    run.fpStorage = nullptr;
}

void SortManager::WriteAll(TempFileStorage& out, const char* data, long bytes) {
    // Writes in pieces an int can count.
    constexpr long kPiece = 1L << 30;
    while (bytes > 0) {
        const int n = static_cast<int>(std::min(bytes, kPiece));
        if (out.Write(data, n) != n) throw SkUtilsException("Error writing to file");
        data += n;
        bytes -= n;
    }
}

long SortManager::MergeBufferRecords(long inputs) const {
    const long share = fMemBufSize / (fRecordLength * (inputs + 1));
    return std::max(1L, std::min(share, kMaxMergeBufferBytes / fRecordLength));
}

long SortManager::SortRuns(TempFileStorage& input, std::vector<Run>& runs) {
    // Runs are cut at kMaxRunBytes even when the memory buffer is larger: fresh memory costs a
    // page fault per page on first touch (several microseconds each on a virtual machine), so
    // a run of tens of megabytes, sorted once and freed, costs more than merging a few runs
    // that fit in the processor's cache.
    const long capacity = std::max(1L, std::min<long>(fMemBufSize, kMaxRunBytes) / fRecordLength);
    // The run buffer grows as records arrive, up to the capacity: a small input never costs
    // the whole memory buffer.
    constexpr long kGrowRecords = 1L << 14;
    UninitArray<char> data;
    UninitArray<KeyedPosition> order;
    UninitArray<KeyedPosition> scratch;
    std::vector<char> block;
    long total = 0;
    for (;;) {
        long held = 0;
        bool atEnd = false;
        while (held < capacity) {
            const long want = std::min({capacity - held, kGrowRecords, (1L << 30) / fRecordLength});
            data.Grow(static_cast<std::size_t>((held + want) * fRecordLength), static_cast<std::size_t>(held * fRecordLength),
                      static_cast<std::size_t>(capacity * fRecordLength));
            const int bytes = static_cast<int>(want * fRecordLength);
            const int got = input.Read(data.Data() + held * fRecordLength, bytes);
            if (got < 0 || got % fRecordLength != 0) throw SkUtilsException("Error reading from file");
            held += got / fRecordLength;
            if (got < bytes) {
                atEnd = true;
                break;
            }
        }
        if (held == 0) break;
        order.Grow(static_cast<std::size_t>(held), 0, static_cast<std::size_t>(held));
        KeyedPosition* keyed = order.Data();
        for (long i = 0; i < held; ++i) keyed[i] = KeyedPosition{OrderedBits(KeyAt(data.Data() + i * fRecordLength, fSortColumn)), i};
        const KeyedPosition* sorted = SortKeyed(order, scratch, static_cast<std::size_t>(held));
        // An input that fits in one run is written straight to the output.
        const bool whole = runs.empty() && atEnd;
        TempFileStorage* target;
        if (whole) {
            target = OpenOutput();
        } else {
            runs.push_back(NewRun());
            runs.back().fRecords = held;
            target = runs.back().fpStorage;
        }
        // Gathered in blocks and written block by block.
        const long blockRecords = std::max(1L, std::min(held, (1L << 20) / fRecordLength));
        block.resize(static_cast<std::size_t>(blockRecords * fRecordLength));
        for (long first = 0; first < held; first += blockRecords) {
            const long n = std::min(blockRecords, held - first);
            for (long i = 0; i < n; ++i) {
                std::memcpy(block.data() + i * fRecordLength,
                            data.Data() + sorted[first + i].fPosition * fRecordLength,
                            static_cast<std::size_t>(fRecordLength));
            }
            WriteAll(*target, block.data(), n * fRecordLength);
        }
        if (!target->Close()) throw SkUtilsException("Error writing to file");
        total += held;
        if (atEnd) break;
    }
    return total;
}

TempFileStorage* SortManager::OpenOutput() {
    TempFileStorageMgr& mgr = TempFileStorageMgr::instance();
    if (fpEnv->HasHostStorage()) {
        fpOutput = mgr.getObject(*fpEnv);
        if (fpOutput == nullptr) throw SkUtilsException("Error opening file");
        fAnswer = fpOutput->GetSeqId();
    } else {
        fpOutput = new skg_800::DroskTempFileStorage(*fpEnv);
    }
    if (!fpOutput->Open(fOutputName, 1, fLevel)) throw SkUtilsException("Error opening file");
    return fpOutput;
}

void SortManager::Merge(std::vector<Run>& group, TempFileStorage& out, long bufferRecords) {
    std::vector<std::unique_ptr<RunReader>> readers;
    for (Run& run : group) {
        if (!run.fpStorage->Open(run.fName, 0, fLevel)) throw SkUtilsException("Error opening file");
        readers.emplace_back(new RunReader(*run.fpStorage, fRecordLength,
                                           std::max(1L, std::min(bufferRecords, run.fRecords)), run.fRecords));
    }
    long records = 0;
    for (const Run& run : group) records += run.fRecords;
    bufferRecords = std::max(1L, std::min(bufferRecords, records));
    std::vector<char> outBuffer(static_cast<std::size_t>(bufferRecords) * static_cast<std::size_t>(fRecordLength));
    long outHeld = 0;
    std::vector<bool> live(readers.size());
    for (std::size_t i = 0; i < readers.size(); ++i) live[i] = readers[i]->Fill();
    for (;;) {
        // The smallest head; among equal keys the earliest run (runs are in input order).
        int best = -1;
        double bestKey = 0;
        for (std::size_t i = 0; i < readers.size(); ++i) {
            if (!live[i]) continue;
            const double key = KeyAt(readers[i]->Current(), fSortColumn);
            if (best < 0 || KeyLess(key, bestKey)) {
                best = static_cast<int>(i);
                bestKey = key;
            }
        }
        if (best < 0) break;
        std::memcpy(outBuffer.data() + outHeld * fRecordLength, readers[static_cast<std::size_t>(best)]->Current(),
                    static_cast<std::size_t>(fRecordLength));
        if (++outHeld == bufferRecords) {
            WriteAll(out, outBuffer.data(), outHeld * fRecordLength);
            outHeld = 0;
        }
        readers[static_cast<std::size_t>(best)]->Advance();
        live[static_cast<std::size_t>(best)] = readers[static_cast<std::size_t>(best)]->Fill();
    }
    WriteAll(out, outBuffer.data(), outHeld * fRecordLength);
}

int SortManager::Sort() {
    if (fRecordLength <= 0 || fSortColumn < 0 || 8 * (fSortColumn + 1) > fRecordLength) {
        throw SkUtilsException("Error reading from file");
    }
    TempFileStorageMgr& mgr = TempFileStorageMgr::instance();
    std::vector<Run> runs;
    fpOutput = nullptr;
    fAnswer = -1;
    try {
        // The input: the registered storage, else the named disk file.
        std::unique_ptr<TempFileStorage> input(fSeqId >= 0 ? mgr.getObject(*fpEnv, fSeqId)
                                                           : new skg_800::DroskTempFileStorage(*fpEnv));
        if (!input || !input->Open(fInputName, 0, fLevel)) throw SkUtilsException("Error opening file");
        SortRuns(*input, runs);
        input->Close();
        if (fSeqId >= 0) {
            input->Remove();
        } else {
            ::unlink(fInputName.c_str());
        }
        input.reset();

        // Merge passes until at most numFiles runs remain for the last one.
        while (runs.size() > static_cast<std::size_t>(fNumFiles)) {
            std::vector<Run> next;
            std::vector<Run> group;
            const long bufferRecords = MergeBufferRecords(fNumFiles);
            try {
                for (std::size_t start = 0; start < runs.size(); start += static_cast<std::size_t>(fNumFiles)) {
                    const std::size_t end = std::min(runs.size(), start + static_cast<std::size_t>(fNumFiles));
                    long records = 0;
                    for (std::size_t i = start; i < end; ++i) {
                        group.push_back(runs[i]);
                        runs[i].fpStorage = nullptr;  // the group holds it now
                        records += group.back().fRecords;
                    }
                    next.push_back(NewRun());
                    next.back().fRecords = records;
                    Merge(group, *next.back().fpStorage, bufferRecords);
                    if (!next.back().fpStorage->Close()) throw SkUtilsException("Error writing to file");
                    for (Run& r : group) DiscardRun(r);
                    group.clear();
                }
            } catch (...) {
                for (Run& r : group) DiscardRun(r);
                for (Run& r : next) DiscardRun(r);
                throw;
            }
            runs.swap(next);
        }

        // The output (unless the input was one run, already written there).
        if (fpOutput == nullptr) {
            OpenOutput();
            const long bufferRecords = MergeBufferRecords(static_cast<long>(runs.size()));
            Merge(runs, *fpOutput, bufferRecords);
            if (!fpOutput->Close()) throw SkUtilsException("Error writing to file");
        }
        delete fpOutput;
        fpOutput = nullptr;
        for (Run& r : runs) DiscardRun(r);
    } catch (...) {
        for (Run& r : runs) DiscardRun(r);
        if (fpOutput != nullptr) {
            fpOutput->Close();
            if (fpEnv->HasHostStorage()) {
                fpOutput->Remove();
            } else {
                ::unlink(fOutputName.c_str());
            }
            delete fpOutput;
            fpOutput = nullptr;
        }
        throw;
    }
    return fAnswer;
}
