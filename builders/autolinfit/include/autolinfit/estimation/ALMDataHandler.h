#ifndef AUTOLINFIT_ALMDATAHANDLER_H
#define AUTOLINFIT_ALMDATAHANDLER_H

#include "autolinfit/settings/ALMConst.h"
#include "statbase/core/AkStatus.h"

namespace AkCommon_820 {
class AkWarnings;
class MultiPassRecordIter;
} // namespace AkCommon_820
namespace AkThread_820 {
class IAkThreadFactory;
class AkThreadIterFactory;
} // namespace AkThread_820
namespace ReVero_820 {
class AkCancelInfo;
class AkDesignMatrix;
class AkFactorTables;
class AkMeansXProdData;
class AkRegRecordValidator;
class AkSymMatrix;
} // namespace ReVero_820

namespace AkALM_820 {

class ALMSettings;

// The passes over the host's records that a build needs: the factor-table pass, the means and
// cross-products of the expanded design rows (parameter columns, then the dependent) of the
// training records, the weighted cross-product matrix of the test records, and the pass that
// adds the test records to the training accumulator for the final refit.
//
// The accumulation runs on the caller's thread (kSimpleProvMeans), or as T tasks of the host's
// pool (T = the maximum thread number, at least 1), each with its own accumulator and status
// slot, merged on the caller's thread after all have finished: with one buffered iterator per
// task (kProvMeansBuff) or with one source read in batches under a lock (kMeansXProdBuff). The
// first error in task order is the pass's result; nothing is merged after an error or a
// cancellation. Without a memory cache, a thread factory or an iterator factory every pass runs
// on the caller's thread.
//
// Each operation answers its status and keeps the first error in the handler (GetStatus).
class ALMDataHandler {
public:
    /// The settings, sources, cancel information, validator and warnings must outlive the
    /// handler; the test source may be null.
    ALMDataHandler(const ALMSettings* settings, AkCommon_820::MultiPassRecordIter* training,
                   AkCommon_820::MultiPassRecordIter* test, ReVero_820::AkCancelInfo* cancel,
                   const ReVero_820::AkRegRecordValidator* validator, AkCommon_820::AkWarnings* warnings);
    ALMDataHandler(const ALMDataHandler&) = delete;
    ALMDataHandler& operator=(const ALMDataHandler&) = delete;
    virtual ~ALMDataHandler();

    /// Creates the accumulator for the design's parameters and dependents (an AkMeansXProducts for
    /// kMeansXProdBuff, else an AkProvMeans), cleared, deleting the previous one. Still owned by
    /// the handler. Null without a design.
    virtual ReVero_820::AkMeansXProdData* CreateMCMeansXPD(const ReVero_820::AkDesignMatrix* design);
    /// Clears the accumulator.
    virtual void ResetMCMeansXPD();
    /// Clears the accumulator and drops the handler's reference to it: the caller deletes it.
    virtual void CleanMCMeansXPD();
    /// The warning list given at construction.
    virtual AkCommon_820::AkWarnings* GetWarnings() const { return fpWarnings; }
    /// Writes nothing.
    virtual void Display() const {}

    /// Stores the number of variables of a source record, the number of training records and
    /// the number of test records (the expected counts the iterator sets are sized for).
    void SetMultiThreadParams(int recordWidth, int nTrainingRecords, int nTestRecords);

    /// Adds every accepted training record to the tables and fixes the total training weight,
    /// then every accepted test record (not counted in the training weight) when the test source
    /// can start a pass. 307 when the training source cannot start a pass (nothing read), 250023
    /// for a null record, the validator's error.
    AkCommon_820::AkStatus FillFactorTables(ReVero_820::AkFactorTables* tables);
    /// The frequency-weight total of the accepted training records (0 before FillFactorTables).
    double GetTotalTrainWeight() const { return fTotalTrainWeight; }
    double GetTotalTestWeight() const { return fTotalTestWeight; }
    /// The records FillFactorTables refused for a frequency or regression weight that is zero,
    /// negative, missing, NaN or infinite (training and test records alike).
    long GetNBadWeightRecords() const { return fNBadWeightRecords; }

    /// Accumulates the training records. 307 when the training source cannot start a pass
    /// (nothing read); else as UpdateMCMeansXPD.
    AkCommon_820::AkStatus FillMCMeansXPD();
    /// Adds the records of the source to the accumulator by the means method. 250033 without an
    /// accumulator or when a pool, lock or iterator set cannot be created; 250023 for a null
    /// record; the validator's error; OK after a cancellation (the threaded forms then merge
    /// nothing).
    AkCommon_820::AkStatus UpdateMCMeansXPD(AkCommon_820::MultiPassRecordIter* source, int nRecords);
    AkCommon_820::AkStatus UpdateSimpleProvMeans(AkCommon_820::MultiPassRecordIter* source);
    AkCommon_820::AkStatus UpdateProvMeansBuffer(AkCommon_820::MultiPassRecordIter* source, int nRecords);
    AkCommon_820::AkStatus UpdateMeansXProdBuffer(AkCommon_820::MultiPassRecordIter* source, int nRecords);

    /// The test records' weighted cross-product matrix of the expanded rows, p + 1 square,
    /// divided by the test records' frequency-weight total. 250020 without a test source or when
    /// it cannot start a pass; 250019, the matrix left zero, when no test record is accepted;
    /// 250023, 250033 and the validator's errors as for the training pass.
    AkCommon_820::AkStatus FillZPrimeZ(ReVero_820::AkSymMatrix* matrix);
    /// Adds the test records to the accumulator that holds the training records. 250020,
    /// changing nothing, without a test source or when it cannot start a pass.
    AkCommon_820::AkStatus MergeTestToTrain();

    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    ReVero_820::AkMeansXProdData* GetMCMeansXPD() const { return fpMeansXProd; }
    ALMConst_820::ComputeMeansMethod GetComputeMeansMethod() const { return fMeansMethod; }
    bool IsTestMerged() const { return fbTestMerged; }

    /// The number of tasks of a threaded pass for a maximum thread number: at least 1.
    static int TaskCount(int maxThreads);
    /// The memory cache in bytes, saturated at the largest int.
    static int CacheBytes(int memCacheKB);

private:
    // Keeps the first error of the handler and answers the status.
    AkCommon_820::AkStatus Keep(const AkCommon_820::AkStatus& status);
    int AccumulatorVars() const { return fNAccumVars; }

    [[maybe_unused]] const ALMSettings* fpSettings;
    AkCommon_820::AkStatus fStatus;
    AkCommon_820::AkWarnings* fpWarnings;
    ReVero_820::AkMeansXProdData* fpMeansXProd;
    const ReVero_820::AkDesignMatrix* fpDesign;
    AkCommon_820::MultiPassRecordIter* fpTrainSource;
    AkCommon_820::MultiPassRecordIter* fpTestSource;
    ReVero_820::AkCancelInfo* fpCancelInfo;
    const ReVero_820::AkRegRecordValidator* fpValidator;
    double fTotalTrainWeight;
    double fTotalTestWeight;
    long fNBadWeightRecords = 0;
    ALMConst_820::ComputeMeansMethod fMeansMethod;
    int fFreqWeightVar;
    int fRegrWeightVar;
    bool fbIntercept;
    bool fbTestMerged;
    int fMaxThreads;
    int fMemCacheKB;
    int fRecordWidth;
    int fNAccumVars;
    AkThread_820::IAkThreadFactory* fpThreadFactory;
    AkThread_820::AkThreadIterFactory* fpThreadIterFactory;
    int fNTrainRecords;
    int fNTestRecords;
};

} // namespace AkALM_820

#endif
