#ifndef AUTOLINFIT_ALMPROVMEANSTASK_H
#define AUTOLINFIT_ALMPROVMEANSTASK_H

#include "statbase/core/AkStatus.h"
#include "taskpool/IAkThreadTask.h"

#include <vector>

namespace AkCommon_820 {
class RecordIterator;
}
namespace AkThread_820 {
class IAkThreadLock;
}
namespace ReVero_820 {
class AkCancelInfo;
class AkDesignMatrix;
class AkProvMeans;
class AkRegRecordValidator;
} // namespace ReVero_820

namespace AkALM_820 {

// One share of a provisional-means pass: every accepted record of its source is expanded into
// its design row (parameter columns, then the dependent) and added to its accumulator with the
// weight f × r. The accumulator, the source, the row and the status slot are the task's own;
// the design, the validator and the cancel information are shared and only read.
class ALMProvMeansTask : public AkThread_820::IAkThreadTask {
public:
    /// The accumulator and the slot are not owned. freqWeight and regrWeight are the record
    /// positions of the weights (-1: none, weight 1). The design's expansions write into its own
    /// scratch: tasks that run at the same time over one design pass the same expandLock, which
    /// is held only around the expansion (null: the task runs alone).
    ALMProvMeansTask(AkCommon_820::RecordIterator& source, ReVero_820::AkProvMeans* accumulator,
                     const ReVero_820::AkDesignMatrix* design, ReVero_820::AkCancelInfo& cancel,
                     const ReVero_820::AkRegRecordValidator& validator, AkCommon_820::AkStatus* slot, int freqWeight,
                     int regrWeight, int index, AkThread_820::IAkThreadLock* expandLock = nullptr);

    /// Reads the source to its end, a cancellation or the first error. Errors go to the slot:
    /// 250023 for a null record, 250033 for a record the design cannot expand or an accumulator
    /// that refuses it, the validator's error (such as 315). Always answers true.
    bool RunTask() override;

    int GetIndex() const { return fIndex; }

private:
    AkCommon_820::RecordIterator& fSource;
    ReVero_820::AkProvMeans* fpAccumulator;
    const ReVero_820::AkDesignMatrix* fpDesign;
    ReVero_820::AkCancelInfo& fCancel;
    const ReVero_820::AkRegRecordValidator& fValidator;
    int fFreqWeight;
    int fRegrWeight;
    int fIndex;
    std::vector<double> fvRow;
    AkCommon_820::AkStatus* fpStatus;
    AkThread_820::IAkThreadLock* fpExpandLock;
};

} // namespace AkALM_820

#endif
