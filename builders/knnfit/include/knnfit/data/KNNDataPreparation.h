#ifndef KNNFIT_KNNDATAPREPARATION_H
#define KNNFIT_KNNDATAPREPARATION_H

#include "knnfit/common/KNNCancelInfo.h"
#include "knnfit/data/IKNNVariable.h"

#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"

#include <utility>
#include <vector>

namespace AkXML_820 {
class AkVarList;
}

namespace KNN_800 {

class KNNSettings;

/// The training cases in memory: one row of doubles per usable case, one value per dictionary
/// field (continuous features rescaled, category codes as delivered), in one contiguous block
/// that is never reallocated after InputData. Also transforms records to score the same way.
class KNNDataPreparation {
public:
    /// Over the settings (the validation may lower their K values), the parsed dictionary (its case-label field may be overwritten by the
    /// caller's), the caller's dictionary (may be null) and the build's cancel state.
    KNNDataPreparation(KNNSettings& settings, AkXML_820::AkVarList& dictionary,
                       AkXML_820::AkVarList* callerDictionary, KNNCancelInfo& cancel);
    virtual ~KNNDataPreparation();
    KNNDataPreparation(const KNNDataPreparation&) = delete;
    KNNDataPreparation& operator=(const KNNDataPreparation&) = delete;

    /// Reads the whole source once, stores the usable cases, validates them and takes over the
    /// caller's case labels. Errors: 200001 (empty source, a record of another width than the
    /// dictionary, nothing stored), 1 (cancelled), the validation's codes (200004, 200058,
    /// 200034, 200035), 200054, 200065; warnings 200069, 200070 (K lowered, the build goes on).
    AkCommon_820::AkStatus InputData(AkCommon_820::MultiPassRecordIter& training);

    /// Writes every field of the record, transformed, into out (one element per field already);
    /// false at the first used field whose value is missing.
    bool CheckAndTransform(const AkCommon_820::Record& record, std::vector<double>& out) const;
    /// Marks only the listed fields as used; false (marking stopped) for an index outside the
    /// dictionary.
    bool SetUsedVarInf(const std::vector<int>& fields);

    const std::vector<IKNNVariable*>& GetVariables() const { return fvHandlers; }
    /// (field index, continuous) per dictionary field.
    const std::vector<std::pair<int, bool>>& GetVariablesInf() const { return fvFieldKinds; }
    /// Row i points at the first value of training case i.
    const std::vector<const double*>& GetTrainingDataSetIndex() const { return fvRows; }
    const KNNSettings& GetSettings() const { return *fpSettings; }
    const AkXML_820::AkVarList& GetVarList() const { return *fpDictionary; }
    int GetCaseCount() const { return fCaseCount; }
    int GetRowWidth() const { return fRowWidth; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

    /// The diagnostic dump, through the display stream.
    virtual void Display() const;

    /// Records read between two reports of the stage "cases".
    static constexpr int kCasesReportInterval = 30000;

private:
    AkCommon_820::AkStatus ReadTrainingData(AkCommon_820::MultiPassRecordIter& training);
    void StoreRecord(const AkCommon_820::Record& record);
    AkCommon_820::AkStatus UpdateCaseLabel();

    KNNSettings* fpSettings;
    AkXML_820::AkVarList* fpDictionary;
    KNNCancelInfo* fpCancel;
    std::vector<double> fvValues;
    std::vector<const double*> fvRows;
    std::vector<IKNNVariable*> fvHandlers;
    std::vector<std::pair<int, bool>> fvFieldKinds;
    int fCaseCount;
    int fRowWidth;
    AkXML_820::AkVarList* fpCallerDictionary;
    AkCommon_820::AkStatus fStatus;
};

} // namespace KNN_800

#endif
