/*
 * Runs the passes over the training and test records and gathers them into a cross-product
 * accumulator held by the handler. CreateMCMeansXPD has to come before FillMCMeansXPD,
 * MergeTestToTrain and FillZPrimeZ, because it sets the design and the accumulator size they work
 * with. UpdateMCMeansXPD then chooses a pass with a single task or one of two buffered passes,
 * which split the records among pool tasks and merge partial sums. FillZPrimeZ leaves the
 * accumulator alone and fills a matrix of the caller's from the test records. Errors go through
 * Keep, which holds on to the first.
 */
#include "autolinfit/estimation/ALMDataHandler.h"

#include "autolinfit/estimation/ALMMeansXProdTask.h"
#include "autolinfit/estimation/ALMProvMeansTask.h"
#include "autolinfit/settings/ALMSettings.h"
#include "autolinfit/settings/ALMStatus.h"
#include "estimation/ALMRecordExpansion.h"
#include "lsqcore/AkDesignMatrix.h"
#include "lsqcore/AkFactorTables.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/stats/AkMeansXProducts.h"
#include "statbase/stats/AkProvMeans.h"
#include "taskpool/AkThreadIterFactory.h"
#include "taskpool/IAkThreadFactory.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace AkALM_820 {

using AkCommon_820::AkStatus;
using AkCommon_820::MultiPassRecordIter;
using AkCommon_820::Record;
using ReVero_820::AkMeansXProdData;
using ReVero_820::AkMeansXProducts;
using ReVero_820::AkProvMeans;

namespace {

// The bytes of one KB of memory cache.
constexpr std::int64_t kBytesPerKB = 1024;

// The first error among the slots in task order, else OK.
AkStatus FirstError(const std::vector<AkStatus>& slots) {
    // The scan goes by task number, not by time: when tasks 1 and 3 both failed, the error of task
    // 1 is reported whichever came first.
    for (const AkStatus& slot : slots) {
        if (slot.IsError())
            return slot;
    }
    return AkStatus();
}

// The result of a threaded pass: the first error among the slots in task order; without one,
// and unless a cancel is pending, the partial accumulators merged into the handler's (250033
// when a merge is refused). Nothing is merged after an error or a cancellation.
template <class Accumulator>
AkStatus MergeAfterPass(const std::vector<AkStatus>& slots, AkMeansXProdData& accumulator,
                        const std::vector<std::unique_ptr<Accumulator>>& partials, const ReVero_820::AkCancelInfo& cancel) {
    const AkStatus status = FirstError(slots);
    // A pending cancel without an error leaves here with an OK status, so a caller must ask the
    // cancel info to tell a cancelled pass from a complete one.
    if (status.IsError() || cancel.WillCancel())
        return status;
    for (const auto& partial : partials) {
        if (!accumulator.Merge(*partial))
            return ALMStatus::Error(ALMStatus::kInternalError);
    }
    return status;
}

// The parallel tasks of one pass as the pool takes them.
template <class Task>
std::vector<AkThread_820::IAkThreadTask*> TaskPointers(const std::vector<std::unique_ptr<Task>>& tasks) {
    // The pointers are borrowed; the vector of unique_ptr they come from must outlive the pool
    // run.
    std::vector<AkThread_820::IAkThreadTask*> pointers;
    pointers.reserve(tasks.size());
    for (const auto& task : tasks)
        pointers.push_back(task.get());
    return pointers;
}

} // namespace

// The settings are dereferenced in the initializer list and so must not be null. The sources and
// the validator may be null here, since the passes test them before use.
ALMDataHandler::ALMDataHandler(const ALMSettings* settings, MultiPassRecordIter* training, MultiPassRecordIter* test,
                               ReVero_820::AkCancelInfo* cancel, const ReVero_820::AkRegRecordValidator* validator,
                               AkCommon_820::AkWarnings* warnings)
    : fpSettings(settings),
      fpWarnings(warnings),
      fpMeansXProd(nullptr),
      fpDesign(nullptr),
      fpTrainSource(training),
      fpTestSource(test),
      fpCancelInfo(cancel),
      fpValidator(validator),
      fTotalTrainWeight(0.0),
      fTotalTestWeight(0.0),
      fMeansMethod(settings->GetComputeMeansMethod()),
      fFreqWeightVar(settings->GetFrequencyWeightVar()),
      fRegrWeightVar(settings->GetRegrWeightVar()),
      fbIntercept(settings->GetInterceptUse()),
      fbTestMerged(false),
      fMaxThreads(settings->GetMaxThreadNum()),
      fMemCacheKB(settings->GetMemCacheKB()),
      fRecordWidth(0),
      fNAccumVars(0),
      fpThreadFactory(settings->GetThreadFactory()),
      fpThreadIterFactory(settings->GetThreadIterFactory()),
      fNTrainRecords(0),
      fNTestRecords(0) {
    // The buffered passes need a cache size and both factories. Without one of these the method
    // falls back to the single-task pass, and this must happen before CreateMCMeansXPD picks the
    // accumulator type from it.
    if (fMemCacheKB <= 0 || fpThreadFactory == nullptr || fpThreadIterFactory == nullptr)
        fMeansMethod = ALMConst_820::kSimpleProvMeans;
}

// The accumulator is the one pointer deleted here; sources, design, validator, cancel info and
// factories stay with their owners.
ALMDataHandler::~ALMDataHandler() { delete fpMeansXProd; }

// Returns the status it was given, not the stored one, so that callers can write "return
// Keep(...)". After a second, different error the caller sees the second while fStatus still holds
// the first.
AkStatus ALMDataHandler::Keep(const AkStatus& status) {
    if (status.IsError() && !fStatus.IsError())
        fStatus = status;
    return status;
}

// A setting of 0 or less still gives one task, which the buffered passes rely on for task 0.
int ALMDataHandler::TaskCount(int maxThreads) { return std::max(maxThreads, 1); }

int ALMDataHandler::CacheBytes(int memCacheKB) {
    // The product is formed in 64 bits because 2097152 KB is already 2147483648 bytes, one more
    // than INT_MAX; such sizes are cut to INT_MAX. Negative sizes count as 0.
    const std::int64_t bytes = static_cast<std::int64_t>(std::max(memCacheKB, 0)) * kBytesPerKB;
    return static_cast<int>(std::min<std::int64_t>(bytes, INT_MAX));
}

// Call it before a buffered pass: until then the width and both record counts passed to the
// iterator factory are 0. The record width matters to UpdateProvMeansBuffer alone, as
// UpdateMeansXProdBuffer works out its own.
void ALMDataHandler::SetMultiThreadParams(int recordWidth, int nTrainingRecords, int nTestRecords) {
    fRecordWidth = recordWidth;
    fNTrainRecords = nTrainingRecords;
    fNTestRecords = nTestRecords;
}

AkStatus ALMDataHandler::FillFactorTables(ReVero_820::AkFactorTables* tables) {
    if (fpTrainSource == nullptr || tables == nullptr || fpValidator == nullptr)
        return Keep(ALMStatus::Error(ALMStatus::kInternalError));
    if (fpTrainSource->NewPass() != 0)
        return Keep(ALMStatus::Error(ALMStatus::kSourceCannotStart));
    AkStatus status;
    fNBadWeightRecords = 0;
    // A weight counts a record when it is a positive, finite number (the missing value is below 0).
    auto usableWeight = [](const Record& record, int var) {
        // A negative index means that no such weight is in use, and an index past the record is
        // not blamed on the weight. NaN fails the first comparison, infinity the second.
        return var < 0 || var >= record.Size() || (record[var] > 0.0 && std::isfinite(record[var]));
    };
    // Adds the accepted records of one source to the tables; those refused for a weight are
    // counted.
    auto addRecords = [&](MultiPassRecordIter& source) {
        while (source.HasMore() && !status.IsError() && !fpCancelInfo->WillCancel()) {
            const Record* record = source.Next();
            // The source announced another record and then delivered none, which counts as a
            // failed pass rather than as the end of the data.
            if (record == nullptr) {
                status = ALMStatus::Error(ALMStatus::kDataPassFailed);
                break;
            }
            if (fpValidator->IsValidRecord(*record, status))
                tables->UpdateAll(*record);
            else if (!status.IsError() &&
                     (!usableWeight(*record, fFreqWeightVar) || !usableWeight(*record, fRegrWeightVar)))
                ++fNBadWeightRecords;
        }
    };
    addRecords(*fpTrainSource);
    // Taken between the two sources, so the total covers the training records although the tables
    // go on to receive the test records too.
    fTotalTrainWeight = tables->GetTotalWeight();
    // The test source is optional: when it is absent or cannot start a pass, the tables keep the
    // training records alone and no error is raised.
    if (!status.IsError() && fpTestSource != nullptr && fpTestSource->NewPass() == 0) {
        addRecords(*fpTestSource);
        fpTestSource->NewPass();
    }
    Keep(status);
    // Returns the stored status, so an error kept by an earlier call is reported even when this
    // pass went well.
    return fStatus;
}

// The handler keeps ownership of the returned accumulator. A pointer from an earlier call is
// invalid afterwards, since the old object is deleted first.
AkMeansXProdData* ALMDataHandler::CreateMCMeansXPD(const ReVero_820::AkDesignMatrix* design) {
    delete fpMeansXProd;
    fpMeansXProd = nullptr;
    fpDesign = design;
    if (design == nullptr)
        return nullptr;
    // One variable per fixed parameter plus one per dependent variable: 6 parameters and 1 target
    // give 7. FillZPrimeZ sizes its row from this number as well.
    fNAccumVars = design->GetNFixedParameters() + static_cast<int>(design->GetDepVarsIndices().size());
    // The type made here must match the pass that UpdateMCMeansXPD selects from the same
    // fMeansMethod; the passes check it with a dynamic_cast and answer an internal error on a
    // mismatch.
    if (fMeansMethod == ALMConst_820::kMeansXProdBuff)
        fpMeansXProd = new AkMeansXProducts(fNAccumVars, fbIntercept, fFreqWeightVar >= 0, fRegrWeightVar >= 0);
    else
        fpMeansXProd = new AkProvMeans(fNAccumVars, fbIntercept);
    fpMeansXProd->Clear();
    return fpMeansXProd;
}

void ALMDataHandler::ResetMCMeansXPD() {
    if (fpMeansXProd != nullptr)
        fpMeansXProd->Clear();
}

void ALMDataHandler::CleanMCMeansXPD() {
    ResetMCMeansXPD();
    fpMeansXProd = nullptr;
}

// Adds to whatever the accumulator already holds. To load the training records afresh, it has to
// be new or cleared with ResetMCMeansXPD first.
AkStatus ALMDataHandler::FillMCMeansXPD() {
    if (fpTrainSource == nullptr)
        return Keep(ALMStatus::Error(ALMStatus::kInternalError));
    if (fpTrainSource->NewPass() != 0)
        return Keep(ALMStatus::Error(ALMStatus::kSourceCannotStart));
    return UpdateMCMeansXPD(fpTrainSource, fNTrainRecords);
}

// Expects the pass on the source to have been started already, as both callers do with NewPass.
AkStatus ALMDataHandler::UpdateMCMeansXPD(MultiPassRecordIter* source, int nRecords) {
    switch (fMeansMethod) {
    case ALMConst_820::kMeansXProdBuff:
        return UpdateMeansXProdBuffer(source, nRecords);
    case ALMConst_820::kProvMeansBuff:
        return UpdateProvMeansBuffer(source, nRecords);
    default:
        return UpdateSimpleProvMeans(source);
    }
}

AkStatus ALMDataHandler::UpdateSimpleProvMeans(MultiPassRecordIter* source) {
    AkProvMeans* accumulator = dynamic_cast<AkProvMeans*>(fpMeansXProd);
    if (source == nullptr || accumulator == nullptr || fpValidator == nullptr)
        return Keep(ALMStatus::Error(ALMStatus::kInternalError));
    AkStatus status;
    ALMProvMeansTask task(*source, accumulator, fpDesign, *fpCancelInfo, *fpValidator, &status, fFreqWeightVar,
                          fRegrWeightVar, 0);
    // The task runs directly in the calling thread and writes into the handler's accumulator, so
    // neither a lock nor a merge is needed.
    task.RunTask();
    return Keep(status);
}

AkStatus ALMDataHandler::UpdateProvMeansBuffer(MultiPassRecordIter* source, int nRecords) {
    AkProvMeans* accumulator = dynamic_cast<AkProvMeans*>(fpMeansXProd);
    if (source == nullptr || accumulator == nullptr || fpValidator == nullptr || fpThreadFactory == nullptr ||
        fpThreadIterFactory == nullptr)
        return Keep(ALMStatus::Error(ALMStatus::kInternalError));
    const int nTasks = TaskCount(fMaxThreads);
    std::unique_ptr<AkThread_820::BufferIterSet> set(fpThreadIterFactory->CreateBufferIterSet(
        *source, fpThreadFactory, nTasks, fRecordWidth, CacheBytes(fMemCacheKB), nRecords));
    // The tasks expand their records through the one design, whose expansions write into its
    // own scratch: the lock keeps two expansions from running at once.
    std::unique_ptr<AkThread_820::IAkThreadLock> expandLock(fpThreadFactory->CreateThreadLock());
    std::unique_ptr<AkThread_820::IAkThreadPool> pool(fpThreadFactory->CreateThreadPool(nTasks));
    // There must be an iterator for each task, because the loop below indexes them by task number
    // without a further check.
    if (!set || static_cast<int>(set->GetIterators().size()) < nTasks || !expandLock || !pool)
        return Keep(ALMStatus::Error(ALMStatus::kInternalError));
    std::vector<AkCommon_820::RecordIterator*>& iterators = set->GetIterators();
    std::vector<std::unique_ptr<AkProvMeans>> partials;
    std::vector<std::unique_ptr<ALMProvMeansTask>> tasks;
    // Sized once, before the tasks receive addresses of its elements; growing it later would leave
    // those addresses dangling.
    std::vector<AkStatus> slots(static_cast<std::size_t>(nTasks));
    partials.reserve(static_cast<std::size_t>(nTasks));
    tasks.reserve(static_cast<std::size_t>(nTasks));
    for (int i = 0; i < nTasks; ++i) {
        // Task 0 writes straight into the handler's accumulator and the others into partials of
        // their own, so 4 tasks need 3 partials. After an error nothing is merged, yet the records
        // of task 0 may already be in the accumulator.
        AkProvMeans* target = accumulator;
        if (i > 0) {
            partials.emplace_back(new AkProvMeans(fNAccumVars, fbIntercept));
            target = partials.back().get();
        }
        tasks.emplace_back(new ALMProvMeansTask(*iterators[static_cast<std::size_t>(i)], target, fpDesign,
                                                *fpCancelInfo, *fpValidator, &slots[static_cast<std::size_t>(i)],
                                                fFreqWeightVar, fRegrWeightVar, i, expandLock.get()));
    }
    std::vector<AkThread_820::IAkThreadTask*> pointers = TaskPointers(tasks);
    pool->RunParallelTasks(pointers);
    return Keep(MergeAfterPass(slots, *accumulator, partials, *fpCancelInfo));
}

AkStatus ALMDataHandler::UpdateMeansXProdBuffer(MultiPassRecordIter* source, int nRecords) {
    AkMeansXProducts* accumulator = dynamic_cast<AkMeansXProducts*>(fpMeansXProd);
    if (source == nullptr || accumulator == nullptr || fpValidator == nullptr || fpThreadFactory == nullptr ||
        fpThreadIterFactory == nullptr)
        return Keep(ALMStatus::Error(ALMStatus::kInternalError));
    const bool hasFreq = fFreqWeightVar >= 0;
    const bool hasRegr = fRegrWeightVar >= 0;
    // A buffered row holds the accumulated variables and one column per weight in use: 7 variables
    // with both weights make 9.
    const int width = fNAccumVars + (hasFreq ? 1 : 0) + (hasRegr ? 1 : 0);
    const int nTasks = TaskCount(fMaxThreads);
    // The inner scope releases the trial iterator set before the tasks are given the same source.
    int capacity = 0;
    {
        // Only the capacity the iterator factory gives for the cache is used.
        std::unique_ptr<AkThread_820::BufferIterSet> set(fpThreadIterFactory->CreateBufferIterSet(
            *source, fpThreadFactory, nTasks, width, CacheBytes(fMemCacheKB), nRecords));
        if (!set)
            return Keep(ALMStatus::Error(ALMStatus::kInternalError));
        // A capacity of 0 would load nothing and accumulate nothing while answering OK.
        capacity = std::max(set->GetNumRecBuff(), 1);
    }
    // One lock serves all tasks, because they are handed the same source instead of separate
    // iterators.
    std::unique_ptr<AkThread_820::IAkThreadLock> lock(fpThreadFactory->CreateThreadLock());
    std::unique_ptr<AkThread_820::IAkThreadPool> pool(fpThreadFactory->CreateThreadPool(nTasks));
    if (!lock || !pool)
        return Keep(ALMStatus::Error(ALMStatus::kInternalError));
    std::vector<std::unique_ptr<AkMeansXProducts>> partials;
    std::vector<std::unique_ptr<ALMMeansXProdTask>> tasks;
    std::vector<AkStatus> slots(static_cast<std::size_t>(nTasks));
    partials.reserve(static_cast<std::size_t>(nTasks));
    tasks.reserve(static_cast<std::size_t>(nTasks));
    for (int i = 0; i < nTasks; ++i) {
        AkMeansXProducts* target = accumulator;
        // Once test records are being added, the accumulator already holds earlier sums, and task
        // 0 gets a partial too: 4 tasks then make 4 partials, and the accumulator changes through
        // Merge alone.
        if (i > 0 || fbTestMerged) {
            partials.emplace_back(new AkMeansXProducts(fNAccumVars, fbIntercept, hasFreq, hasRegr));
            target = partials.back().get();
        }
        tasks.emplace_back(new ALMMeansXProdTask(*source, capacity, *lock, target, fpDesign, *fpCancelInfo,
                                                 *fpValidator, &slots[static_cast<std::size_t>(i)], fFreqWeightVar,
                                                 fRegrWeightVar, i));
    }
    std::vector<AkThread_820::IAkThreadTask*> pointers = TaskPointers(tasks);
    pool->RunParallelTasks(pointers);
    return Keep(MergeAfterPass(slots, *accumulator, partials, *fpCancelInfo));
}

// Builds the average weighted cross-products of the expanded test records, parameters first and
// target last, in the caller's matrix.
AkStatus ALMDataHandler::FillZPrimeZ(ReVero_820::AkSymMatrix* matrix) {
    if (fpTestSource == nullptr)
        return Keep(ALMStatus::Error(ALMStatus::kTestSourceFailed));
    if (matrix == nullptr || fpDesign == nullptr || fpValidator == nullptr)
        return Keep(ALMStatus::Error(ALMStatus::kInternalError));
    const int p = fpDesign->GetNFixedParameters();
    // The extra row and column are for the target.
    if (!matrix->SetNRows(p + 1, true))
        return Keep(ALMStatus::Error(ALMStatus::kOutOfMemory));
    if (fpTestSource->NewPass() != 0)
        return Keep(ALMStatus::Error(ALMStatus::kTestSourceFailed));
    AkStatus status;
    std::vector<double> row(static_cast<std::size_t>(std::max(fNAccumVars, p + 1)), 0.0);
    fTotalTestWeight = 0.0;
    while (fpTestSource->HasMore() && !status.IsError() && !fpCancelInfo->WillCancel()) {
        const double* values = nullptr;
        const ALMRecordOutcome outcome =
            ALMExpandNextRecord(*fpTestSource, *fpValidator, *fpDesign, row.data(), status, values);
        // The outcome has to be tested before values is used: it starts as null, and only an
        // accepted record gets as far as the weights.
        if (outcome == ALMRecordOutcome::kFailed)
            break;
        if (outcome == ALMRecordOutcome::kSkipped)
            continue;
        matrix->UpdateXX(row, ALMCaseWeight(values, fFreqWeightVar, fRegrWeightVar));
        // The divisor sums frequency weights alone, while the update above also takes the
        // regression weight into account. A record with frequency 3 adds 3, and without a
        // frequency variable each record adds 1.
        fTotalTestWeight += fFreqWeightVar >= 0 ? values[fFreqWeightVar] : 1.0;
    }
    if (status.IsError())
        return Keep(status);
    // Without an accepted test record there is no weight to divide by: the matrix stays zero.
    if (!(fTotalTestWeight > 0.0)) {
        // A pass cancelled before its first accepted record is not reported as lacking valid
        // cases.
        if (fpCancelInfo->WillCancel())
            return status;
        return Keep(ALMStatus::Error(ALMStatus::kNoValidCases));
    }
    matrix->MultiplyByNumber(1.0 / fTotalTestWeight);
    return status;
}

AkStatus ALMDataHandler::MergeTestToTrain() {
    if (fpTestSource == nullptr || fpTestSource->NewPass() != 0)
        return Keep(ALMStatus::Error(ALMStatus::kTestSourceFailed));
    // Set before the update, because UpdateMeansXProdBuffer reads the flag when it gives out its
    // targets.
    fbTestMerged = true;
    return UpdateMCMeansXPD(fpTestSource, fNTestRecords);
}

} // namespace AkALM_820
