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

long SortManager::SortRuns(TempFileStorage& input, std::vector<Run>& runs) {
    const long capacity = std::max(1L, fMemBufSize / fRecordLength);
    // The run buffer grows as records arrive, up to the capacity: a small input never costs
    // the whole memory buffer.
    constexpr long kGrowRecords = 1L << 14;
    std::vector<char> data;
    std::vector<KeyedPosition> order;
    std::vector<char> block;
    long total = 0;
    for (;;) {
        long held = 0;
        bool atEnd = false;
        while (held < capacity) {
            const long want = std::min({capacity - held, kGrowRecords, (1L << 30) / fRecordLength});
            if (static_cast<std::size_t>((held + want) * fRecordLength) > data.size()) {
                data.resize(static_cast<std::size_t>((held + want) * fRecordLength));
            }
            const int bytes = static_cast<int>(want * fRecordLength);
            const int got = input.Read(data.data() + held * fRecordLength, bytes);
            if (got < 0 || got % fRecordLength != 0) throw SkUtilsException("Error reading from file");
            held += got / fRecordLength;
            if (got < bytes) {
                atEnd = true;
                break;
            }
        }
        if (held == 0) break;
        order.resize(static_cast<std::size_t>(held));
        for (long i = 0; i < held; ++i) {
            order[static_cast<std::size_t>(i)] = KeyedPosition{OrderedBits(KeyAt(data.data() + i * fRecordLength, fSortColumn)), i};
        }
        std::sort(order.begin(), order.end());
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
                            data.data() + order[static_cast<std::size_t>(first + i)].fPosition * fRecordLength,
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
            const long bufferRecords = std::max(1L, fMemBufSize / (fRecordLength * (fNumFiles + 1L)));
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
            const long bufferRecords = std::max(1L, fMemBufSize / (fRecordLength * (static_cast<long>(runs.size()) + 1)));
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
