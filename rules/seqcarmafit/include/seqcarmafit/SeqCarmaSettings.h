#ifndef SEQCARMAFIT_SEQCARMASETTINGS_H
#define SEQCARMAFIT_SEQCARMASETTINGS_H

// The settings of the sequence builder: a plain value copied into the builder and its candidate
// manager.

namespace AkCommon_820 {
class ProgressListener;
}

namespace SEQUENCE_NAMESPACE_800 {

class SequenceSupportSource;

class SeqCarmaSettings {
public:
    SeqCarmaSettings() = default;

    void SetMaxSequenceSize(int value) { fMaxSequenceSize = value; }
    int GetMaxSequenceSize() const { return fMaxSequenceSize; }
    void SetProgressListener(AkCommon_820::ProgressListener* listener) { fpProgressListener = listener; }
    AkCommon_820::ProgressListener* GetProgressListener() const { return fpProgressListener; }
    void SetMaxInStoreSequences(int value) { fMaxInStoreSequences = value; }
    int GetMaxInStoreSequences() const { return fMaxInStoreSequences; }
    void SetMaxItems(int value) { fMaxItems = value; }
    int GetMaxItems() const { return fMaxItems; }
    void SetMaxNumSigmaChunks(int value) { fMaxNumSigmaChunks = value; }
    int GetMaxNumSigmaChunks() const { return fMaxNumSigmaChunks; }
    void SetLastGapStats(bool value) { fLastGapStats = value; }
    bool GetLastGapStats() const { return fLastGapStats; }
    void SetSupportSource(SequenceSupportSource* source) { fpSupportSource = source; }
    SequenceSupportSource* GetSupportSource() const { return fpSupportSource; }
    void SetMaxWindow(double value) { fMaxWindow = value; }
    double GetMaxWindow() const { return fMaxWindow; }
    void SetSlidingWindow(double value) { fSlidingWindow = value; }
    double GetSlidingWindow() const { return fSlidingWindow; }
    void SetMinGap(double value) { fMinGap = value; }
    double GetMinGap() const { return fMinGap; }
    // A maximum gap makes the candidate check skip subsequences without an inner one-item set.
    void SetMaxGap(double value) {
        fMaxGap = value;
        fContiguous = true;
    }
    double GetMaxGap() const { return fMaxGap; }
    bool GetContiguous() const { return fContiguous; }
    void SetPruneFrequency(int value) { fPruneFrequency = value; }
    int GetPruneFrequency() const { return fPruneFrequency; }
    void SetProgressFrequency(int value) { fProgressFrequency = value; }
    int GetProgressFrequency() const { return fProgressFrequency; }
    // One flag, two readers: time statistics also allow a sequence met again in one customer
    // to be queued again for extension.
    void SetTimeStatistics(bool value) { fTimeStatistics = value; }
    bool GetTimeStatistics() const { return fTimeStatistics; }
    bool GetAllowDuplicates() const { return fTimeStatistics; }

private:
    int fMaxSequenceSize = 40;
    AkCommon_820::ProgressListener* fpProgressListener = nullptr;
    int fMaxInStoreSequences = 1000000;
    int fMaxItems = 40;
    int fMaxNumSigmaChunks = 1000;
    bool fLastGapStats = true;
    SequenceSupportSource* fpSupportSource = nullptr;
    double fMaxWindow = 1000000.0;
    double fSlidingWindow = 0.0;
    double fMinGap = 0.0;
    double fMaxGap = 1.0e9;
    bool fContiguous = false;
    int fPruneFrequency = 1000;
    int fProgressFrequency = 1000;
    bool fTimeStatistics = false;
};

} // namespace SEQUENCE_NAMESPACE_800

#endif
