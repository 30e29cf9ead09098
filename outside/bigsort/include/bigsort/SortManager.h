#ifndef BIGSORT_SORTMANAGER_H
#define BIGSORT_SORTMANAGER_H

#include <string>
#include <vector>

#include "treecommon/EnvironmentSettings.h"

class TempFileStorage;

// An external merge sort of a file of fixed-length records by the double at one column,
// ascending and stable, NaN after every number. Runs of at most the memory buffer are sorted
// in memory, then merged at most `numFiles` at a time, pass after pass, until one is left.
// Every byte goes through temporary storage: the input is the storage registered under
// `seqId` (>= 0) or the file `inputName`; runs are private temporary files in `tempDir` (or
// host storages when the environment has a prototype); the output is the file `outputName`
// (answer -1), or, with a prototype, a new registered storage (answer its sequence id). The
// runs and the input are removed. I/O failures throw skg_800::SkUtilsException.
class SortManager {
public:
    SortManager(int numFiles, int memBufSize, AkTree_800::EnvironmentSettings::CompressionLevel level,
                const char* tempDir, const std::string& inputName, const std::string& outputName,
                int recordLength, int sortColumn, const AkTree_800::EnvironmentSettings& env, int seqId);

    int Sort();

private:
    struct Run {
        TempFileStorage* fpStorage;
        std::string fName;
        long fRecords;
    };

    Run NewRun();
    void DiscardRun(Run& run);
    void WriteAll(TempFileStorage& out, const char* data, long bytes);
    long SortRuns(TempFileStorage& input, std::vector<Run>& runs);
    // Records per reader buffer of a merge of `inputs` runs: a share of the memory buffer, at
    // most 256 KiB.
    long MergeBufferRecords(long inputs) const;
    void Merge(std::vector<Run>& group, TempFileStorage& out, long bufferRecords);
    TempFileStorage* OpenOutput();

    int fNumFiles;
    long fMemBufSize;
    AkTree_800::EnvironmentSettings::CompressionLevel fLevel;
    std::string fTempDir;
    std::string fInputName;
    std::string fOutputName;
    int fRecordLength;
    int fSortColumn;
    const AkTree_800::EnvironmentSettings* fpEnv;
    int fSeqId;
    TempFileStorage* fpOutput = nullptr;
    int fAnswer = -1;
};

#endif
