#ifndef NEURALFIT_NNDATAPREPARATOR_H
#define NEURALFIT_NNDATAPREPARATOR_H

#include "neuralfit/variables/NNVarList.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace AkCommon_820 {
class AkQueryCancel;
class AkTempFileNameMaker;
} // namespace AkCommon_820

namespace AkNeural_820 {

class NeuralSettings;
class NNLinearEncoder;

/// Encodes the host's records once into the unit vectors the network reads: a continuous
/// field through its linear encoder into one unit, a categorical field into a one-of-n block;
/// inputs first, outputs after them. Training and test records are kept in memory below the
/// settings' in-memory limit, otherwise in a temporary record file made only for this object
/// and removed with it. A record that cannot be encoded (short record, invalid category index,
/// missing or non-finite continuous value) is left out with the warning 50003.
class NNDataPreparator {
public:
    /// Copies the list, sets its continuous encoders up for the settings' standardizations and
    /// lays out the units; the sources are kept (borrowed, not read) and must outlive it.
    NNDataPreparator(const NNVarList& list, const NeuralSettings& settings,
                     AkCommon_820::MultiPassRecordIter& training, AkCommon_820::MultiPassRecordIter* test);
    ~NNDataPreparator();
    NNDataPreparator(const NNDataPreparator&) = delete;
    NNDataPreparator& operator=(const NNDataPreparator&) = delete;

    /// Encodes the training records and then, unless that failed, the test records. Errors:
    /// 50002 (temporary file cannot be made or written), 50004 (no record stored); the
    /// warning 50003 when a record was left out.
    AkCommon_820::AkStatus PrepareData(const NeuralSettings& settings);
    /// Encodes one source record (one value per field, list order) into out, resized to the
    /// record width when needed; the warning 50003 (kept in the status too) for a bad record.
    AkCommon_820::AkStatus ProcessRecord(const AkCommon_820::Record& in, AkCommon_820::Record& out);
    /// Encodes up to n records into a new temporary file; iterator receives an owned record
    /// source over it (null on failure) and taken the records written. 50002 when the file
    /// cannot be made or a write fails (the file is then removed), 50004 when no record was
    /// stored. The source is not rewound.
    AkCommon_820::AkStatus ProcessSource(AkCommon_820::RecordIterator& source, int n,
                                         AkCommon_820::MultiPassRecordIter*& iterator, int& taken);
    /// Encodes the input fields of a scoring record (input values only, list order) into out
    /// (input units wide): 50018 at the first missing value (encoding stops), 50003 for an
    /// invalid category or a short record (later fields still encoded). The preparator's
    /// status is not touched.
    AkCommon_820::AkStatus ProcessInputs(const AkCommon_820::Record& in, AkCommon_820::Record& out) const;

    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    /// The prepared sources (null when none), owned by the preparator.
    AkCommon_820::MultiPassRecordIter* GetTrainingIterator() { return fpTrainIter.get(); }
    AkCommon_820::MultiPassRecordIter* GetTestIterator() { return fpTestIter.get(); }
    int GetTrainingTaken() const { return fNTrainTaken; }
    int GetTestTaken() const { return fNTestTaken; }
    int GetRecordWidth() const { return fRecordWidth; }
    const NNVarList& GetVarList() const { return fVarList; }
    /// For n >= 0 the list copy's weighted record count becomes n.
    void SetUpdatingDataRecs(int n);
    /// True once the cancel object answered true; false without one.
    bool IsCanceled() const;
    void Display(std::ostream& out) const;

private:
    // Fills a new buffer of the capacity from the source; null when nothing could be stored.
    std::unique_ptr<AkCommon_820::MultiPassRecordIter> FillMemory(AkCommon_820::MultiPassRecordIter& source,
                                                                 int capacity, int& taken);
    // Encodes one record into out; false (nothing reported) when the record is bad.
    bool Encode(const AkCommon_820::Record& in, AkCommon_820::Record& out) const;
    // A new temporary file opened for reading and writing, or null; path receives its name.
    std::FILE* OpenTempFile(std::string& path) const;
    void LeftOut();

    std::vector<int> fvUnitOffsets;
    std::vector<int> fvUnitCounts;
    std::vector<int> fvInputUnitCounts;
    NNVarList fVarList;
    AkCommon_820::AkQueryCancel* fpCancel;
    AkCommon_820::AkTempFileNameMaker* fpNameMaker;
    int fNTrainTaken;
    int fNTestTaken;
    AkCommon_820::AkStatus fStatus;
    AkCommon_820::MultiPassRecordIter* fpTrainSource;
    AkCommon_820::MultiPassRecordIter* fpTestSource;
    std::unique_ptr<AkCommon_820::MultiPassRecordIter> fpTrainIter;
    std::unique_ptr<AkCommon_820::MultiPassRecordIter> fpTestIter;
    int fNFields;
    int fRecordWidth;
    int fNInputFields;
    int fNInputUnits;
    mutable bool fCanceled;
    std::vector<const NNLinearEncoder*> fvContEncoders;
    // Per field and per input field: 1 for a continuous (one-unit, encoder) field.
    std::vector<char> fvContinuous;
    std::vector<char> fvInputContinuous;
    std::vector<const NNLinearEncoder*> fvContInputEncoders;
    std::string fTempDir;
};

} // namespace AkNeural_820

#endif
