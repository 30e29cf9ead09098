#ifndef SEQCARMAFIT_SEQCARMASETTINGS_H
#define SEQCARMAFIT_SEQCARMASETTINGS_H

// The settings of the sequence builder: a plain value copied into the builder and its candidate
// manager.

#include <fstream>
#include <istream>
#include <ostream>

namespace AkCommon_820 {
class ProgressListener;
}

namespace SEQUENCE_NAMESPACE_800 {

class SequenceSupportSource;

class SeqCarmaSettings {
public:
    SeqCarmaSettings() = default;
    /// Read from a binary or savexml save; the two pointers are null. Throw as the readers.
    explicit SeqCarmaSettings(std::fstream& in) { ReadObject(in); }
    explicit SeqCarmaSettings(std::ifstream& in) { ReadObjectXML(in); }

    /// The most items of a sequence or of one set, and the most chunks, that a save may ask for:
    /// the builder sizes its buffers and ceiling array by them.
    static constexpr int kMaxSizeLimit = 1024;
    static constexpr int kMaxChunkLimit = 1 << 20;

    /// "SC", the gaps and windows, five ints and three flags: 57 bytes; flushes.
    int WriteObject(std::ostream& out) const;
    /// Reads the binary form into this object (the in-store limit, the support source and the
    /// listener keep their values); answers 57. Throws a new SeqExceptions::IOException, after
    /// "Error reading SeqCarmaSettings!" on the standard error stream, for another tag, a cut
    /// stream, sizes outside 1..kMaxSizeLimit, chunks outside 1..kMaxChunkLimit or a frequency
    /// below 1; nothing changes then.
    int ReadObject(std::istream& in);
    /// The savexml object "SeqCarmaSettings" (depth 1); answers 14.
    int WriteObjectXML(std::ostream& out) const;
    /// The current savexml form; answers the values read plus one. Throws as ReadObject.
    int ReadObjectXML(std::istream& in);
    /// The form of that version: "1.0" holds one more int after the last-gap flag, ignored.
    int ReadObjectXML(std::istream& in, const char* version);

    /// At most kMaxSizeLimit (the builder uses at most kMaxItems of them): a save holds a size
    /// its restore takes.
    void SetMaxSequenceSize(int value) { fMaxSequenceSize = value > kMaxSizeLimit ? kMaxSizeLimit : value; }
    int GetMaxSequenceSize() const { return fMaxSequenceSize; }
    void SetProgressListener(AkCommon_820::ProgressListener* listener) { fpProgressListener = listener; }
    AkCommon_820::ProgressListener* GetProgressListener() const { return fpProgressListener; }
    void SetMaxInStoreSequences(int value) { fMaxInStoreSequences = value; }
    int GetMaxInStoreSequences() const { return fMaxInStoreSequences; }
    /// At least 1 (as the builder counts a smaller value) and at most kMaxSizeLimit.
    void SetMaxItems(int value) { fMaxItems = value < 1 ? 1 : (value > kMaxSizeLimit ? kMaxSizeLimit : value); }
    int GetMaxItems() const { return fMaxItems; }
    /// At least 1 and at most kMaxChunkLimit, as the association builder's.
    void SetMaxNumSigmaChunks(int value) {
        fMaxNumSigmaChunks = value < 1 ? 1 : (value > kMaxChunkLimit ? kMaxChunkLimit : value);
    }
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
    // The saved fields in the order of both forms.
    struct Saved {
        double gapsAndWindows[4]; // minimum gap, maximum gap, sliding window, maximum window
        int ints[5];              // chunks, progress frequency, maximum sequence size, prune frequency, items
        bool flags[3];            // time statistics, last-gap statistics, contiguous
    };
    // Stores a read record, or throws (nothing changed) when the builder cannot work with it.
    void Accept(const Saved& v);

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
