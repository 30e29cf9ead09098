#ifndef AUTOLINFIT_ALMBESTSUBSETTASK_H
#define AUTOLINFIT_ALMBESTSUBSETTASK_H

#include "autolinfit/estimation/ALMBuilderUtils.h"
#include "autolinfit/estimation/ALMModelInfo.h"
#include "autolinfit/estimation/ALMModelManager.h"
#include "autolinfit/estimation/ALMSubsetSearchState.h"
#include "autolinfit/settings/ALMConst.h"
#include "statbase/core/AkStatus.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/protocol/ProgressListener.h"
#include "taskpool/IAkThreadTask.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AkALM_820 {

/// One part of a parallel best-subsets search: from its own copy of a start state it records
/// the start model and then toggles, in Gray-code order, the effects of its position list
/// (2^k - 1 steps for k effects), recording every model reached in its own manager. Each step
/// is the search's one step routine (ALMBuilderUtils::StepSubsetSearch), so that an effect
/// whose parameters are all aliased with the model is deferred exactly as in the serial
/// search, whatever the number of tasks.
class ALMBestSubsetTask : public AkThread_820::IAkThreadTask {
public:
    /// Copies the start state (R, the three flag sets, the pending effects and the deferred
    /// flag) and the position list (entry k: the effect that Gray-code position k stands for,
    /// as ALMSweepSeqGenerator::OrderPositions gives it; at most
    /// ALMSweepSeqGenerator::kMaxPositions entries). utilities, cancel, manager and slot are
    /// not owned and must outlive the task; the task writes only to its manager and its slot.
    /// listener (may be null) receives stage 3 with the step measure at every reportInterval-th
    /// step (an interval below 1 counts as 1); scanStart goes into every record.
    ALMBestSubsetTask(const ALMSubsetSearchState& start, const std::vector<int>& positions,
                      ALMConst_820::SelectCriterion criterion, const ALMBuilderUtils& utilities,
                      ReVero_820::AkCancelInfo& cancel, int p, ALMModelManager& manager, AkCommon_820::AkStatus& slot,
                      int taskNumber, AkCommon_820::ProgressListener* listener, int reportInterval, int scanStart);
    ~ALMBestSubsetTask() override;

    /// Records the start model, then runs the steps while the cancel information reports no
    /// cancellation (polled before every step). True after the last step; on cancellation the
    /// slot becomes error 250040 and the answer is false. A position list longer than
    /// kMaxPositions is error 250033 in the slot (false), before anything is recorded.
    bool RunTask() override;

    /// Whether some effect was deferred (during the run or before, in the start state): the
    /// caller raises warning 250058 for the search.
    bool HasDeferredEffect() const { return fState.deferred; }
    /// The state the task ended in.
    const ALMSubsetSearchState& GetState() const { return fState; }
    int GetTaskNumber() const { return fTaskNumber; }
    /// The number of steps the task runs: 2^k - 1 for k positions.
    std::uint64_t GetStepCount() const;

private:
    // The start record and the steps on the given state, with its scratch.
    bool Enumerate(ALMSubsetSearchState& state, std::vector<double>& coefficients, ALMModelInfo& record);

    ALMSubsetSearchState fState;
    std::size_t fNCoefficients; // of the coefficient scratch: one per design parameter
    std::vector<int> fvPositions;
    ALMConst_820::SelectCriterion fCriterion;
    const ALMBuilderUtils* fpUtils;
    ReVero_820::AkCancelInfo* fpCancel;
    int fTaskNumber;
    AkCommon_820::AkStatus* fpStatus;
    AkCommon_820::ProgressListener* fpListener;
    int fReportInterval;
    int fP;
    ALMModelManager* fpManager;
    int fScanStart;
};

} // namespace AkALM_820

#endif
