#ifndef AUTOLINFIT_ALMMEANSXPRODTASK_H
#define AUTOLINFIT_ALMMEANSXPRODTASK_H

#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "taskpool/IAkThreadTask.h"

namespace AkCommon_820 {
class RecordIterator;
}
namespace AkThread_820 {
class IAkThreadLock;
}
namespace ReVero_820 {
class AkCancelInfo;
class AkDesignMatrix;
class AkMeansXProducts;
class AkRegRecordValidator;
} // namespace ReVero_820

namespace AkALM_820 {

// One task of the buffered means and cross-products pass. The tasks share one record source:
// a task takes a batch of at most capacity records while it holds the lock, expanding each
// accepted record into a row of its buffer (v design columns: parameters, then the dependent;
// then the frequency weight and the regression weight, as present), and accumulates the batch
// outside the lock into its own accumulator.
class ALMMeansXProdTask : public AkThread_820::IAkThreadTask {
public:
    /// The accumulator and the slot are not owned; capacity below 1 is taken as 1. freqWeight
    /// and regrWeight are the record positions of the weights (-1: none).
    ALMMeansXProdTask(AkCommon_820::RecordIterator& source, int capacity, AkThread_820::IAkThreadLock& lock,
                      ReVero_820::AkMeansXProducts* accumulator, const ReVero_820::AkDesignMatrix* design,
                      ReVero_820::AkCancelInfo& cancel, const ReVero_820::AkRegRecordValidator& validator,
                      AkCommon_820::AkStatus* slot, int freqWeight, int regrWeight, int index);

    /// Loads and accumulates batches until the source is exhausted, a cancellation or the first
    /// error (in the slot: 250023 for a null record, 250033 for a record the design cannot expand
    /// or a batch the accumulator refuses, the validator's error). Always answers true.
    bool RunTask() override;
    /// Fills the buffer with the next batch under the lock; answers the number of rows loaded.
    int LoadRecords();

    int GetIndex() const { return fIndex; }
    int GetCapacity() const { return fCapacity; }

private:
    AkCommon_820::RecordIterator& fSource;
    int fCapacity;
    AkThread_820::IAkThreadLock& fLock;
    int fNLoaded;
    ReVero_820::AkMeansXProducts* fpAccumulator;
    const ReVero_820::AkDesignMatrix* fpDesign;
    ReVero_820::AkRectMatrix fBuffer;
    ReVero_820::AkCancelInfo& fCancel;
    const ReVero_820::AkRegRecordValidator& fValidator;
    int fFreqWeight;
    int fRegrWeight;
    int fIndex;
    int fNVars;
    int fWidth;
    int fFreqWeightCol;
    int fRegrWeightCol;
    AkCommon_820::AkStatus* fpStatus;
};

} // namespace AkALM_820

#endif
