#ifndef ASSOCBASE_ASSOCIATIONSETTINGS_H
#define ASSOCBASE_ASSOCIATIONSETTINGS_H

#include "statbase/protocol/ProgressListener.h"

#include <climits>
#include <istream>
#include <ostream>
#include <string>

namespace ASSOC_NAMESPACE_800 {

/// The sizes, memory cap and spill switch of the set dictionary. No value is checked here.
/// spillFileName is a label saved with the settings: the disk store makes its own private file
/// (a unique name in the temporary folder, the label's last path component as its prefix), so
/// no name given here or read from a save file is ever opened as given.
class DictionarySettings {
public:
    /// The label of the spill file when none is set.
    static constexpr const char* kDefaultSpillFileName = "assoc_spill";

    DictionarySettings() = default;

    bool GetDiskSpill() const { return fDiskSpill; }
    void SetDiskSpill(bool on) { fDiskSpill = on; }
    const char* GetSpillFileName() const { return fSpillFileName.c_str(); }
    /// Copies the text (a null text reads as empty).
    void SetSpillFileName(const char* name) { fSpillFileName = name != nullptr ? name : ""; }
    int GetNumberOfFixedSets() const { return fNumberOfFixedSets; }
    void SetNumberOfFixedSets(int n) { fNumberOfFixedSets = n; }
    int GetInitialSetSize() const { return fInitialSetSize; }
    void SetInitialSetSize(int n) { fInitialSetSize = n; }
    int GetInitialBoundarySize() const { return fInitialBoundarySize; }
    void SetInitialBoundarySize(int n) { fInitialBoundarySize = n; }
    int GetInitialBoundarySearchSize() const { return fInitialBoundarySearchSize; }
    void SetInitialBoundarySearchSize(int n) { fInitialBoundarySearchSize = n; }
    int GetInitialHashtableSet23Size() const { return fInitialHashtableSet23Size; }
    void SetInitialHashtableSet23Size(int n) { fInitialHashtableSet23Size = n; }
    int GetInitialRulesSize() const { return fInitialRulesSize; }
    void SetInitialRulesSize(int n) { fInitialRulesSize = n; }
    int GetReportFrequency() const { return fReportFrequency; }
    void SetReportFrequency(int n) { fReportFrequency = n; }
    int GetMaxInStoreSets() const { return fMaxInStoreSets; }
    void SetMaxInStoreSets(int n) { fMaxInStoreSets = n; }
    int GetLeaveInMainStoreCount() const { return fLeaveInMainStoreCount; }
    void SetLeaveInMainStoreCount(int n) { fLeaveInMainStoreCount = n; }

    /// The binary form: "DS", L = the label's length + 1, the label with its NUL, then the nine
    /// sizes and limits (the spill switch is not saved). Answers L + 42.
    int WriteObject(std::ostream& out) const;
    /// Reads the binary form; throws IOException (after "Error reading DictionarySettings!")
    /// on another tag, an L outside 1..4096, a label without its final NUL or a cut stream,
    /// leaving the record as it was. Answers L + 42.
    int ReadObject(std::istream& in);
    /// The savexml object "DictionarySettings" at the given depth: L, the label, the nine ints.
    int WriteObjectXML(std::ostream& out, int depth) const;
    /// Reads the savexml object; throws IOException as ReadObject does.
    int ReadObjectXML(std::istream& in);

private:
    std::string fSpillFileName = kDefaultSpillFileName;
    int fNumberOfFixedSets = 10;
    int fInitialSetSize = 89;
    int fInitialBoundarySize = 89;
    int fInitialBoundarySearchSize = 2879;
    int fInitialHashtableSet23Size = 23039;
    int fInitialRulesSize = 200;
    int fReportFrequency = 1000;
    int fMaxInStoreSets = INT_MAX;
    int fLeaveInMainStoreCount = 0;
    bool fDiskSpill = false;
};

/// The base of the association builders' settings: transaction and item-set length limits, the
/// progress listener that rule generation reports to (owned), and the dictionary's settings.
class AssociationAlgorithmSettings {
public:
    AssociationAlgorithmSettings() = default;
    AssociationAlgorithmSettings(const AssociationAlgorithmSettings&) = delete;
    AssociationAlgorithmSettings& operator=(const AssociationAlgorithmSettings&) = delete;
    /// Deletes the listener.
    virtual ~AssociationAlgorithmSettings() { delete fpProgressListener; }

    int GetMaxTranLength() const { return fMaxTranLength; }
    void SetMaxTranLength(int n) { fMaxTranLength = n; }
    int GetMaxLengthSet() const { return fMaxLengthSet; }
    void SetMaxLengthSet(int n) { fMaxLengthSet = n; }
    AkCommon_820::ProgressListener* GetProgressListener() const { return fpProgressListener; }
    /// Deletes the listener held (unless it is the one given) and takes the new one (may be null).
    void SetProgressListener(AkCommon_820::ProgressListener* listener) {
        if (listener != fpProgressListener) delete fpProgressListener;
        fpProgressListener = listener;
    }
    void SetReportFrequencyForRules(int n) { fDictionarySettings.SetReportFrequency(n); }
    DictionarySettings& GetDictionarySettings() { return fDictionarySettings; }
    const DictionarySettings& GetDictionarySettings() const { return fDictionarySettings; }

    /// Reads the binary form: 0 (after "Error reading AssocAlgSettings!") for another tag than
    /// "AAS" or a cut stream; the dictionary settings' IOException passes through. The record is
    /// left as it was on failure. Answers 11 + the dictionary settings' count.
    virtual int ReadObject(std::istream& in);
    /// "AAS", the transaction and set length limits, the dictionary settings; flushes.
    virtual int WriteObject(std::ostream& out) const;
    /// Reads the savexml object "AssociationAlgorithmSettings"; 0 on a miss, as ReadObject.
    virtual int ReadObjectXML(std::istream& in);
    /// The savexml object "AssociationAlgorithmSettings" at depth 2.
    virtual int WriteObjectXML(std::ostream& out) const;

private:
    DictionarySettings fDictionarySettings;
    int fMaxTranLength = 1000;
    int fMaxLengthSet = 10;
    AkCommon_820::ProgressListener* fpProgressListener = nullptr;
};

} // namespace ASSOC_NAMESPACE_800

#endif
