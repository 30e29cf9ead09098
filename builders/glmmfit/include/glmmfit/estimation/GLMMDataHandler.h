#ifndef GLMMFIT_GLMMDATAHANDLER_H
#define GLMMFIT_GLMMDATAHANDLER_H

#include "glmmfit/design/GLMMFactorTables.h"
#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/estimation/GLMMRecordValidator.h"
#include "minimizer/IAkOptDataHandler.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/protocol/AkCancelInfo.h"

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace AkGLMM_800 {

/// The data passes of a mixed-model fit over the host's multi-pass record source. The optimizer
/// asks for the objective, gradient and Hessian through ComputeStatsForOptimizer; the rest of
/// the fit runs the first pass that fills the factor tables, the cross-product passes, the beta
/// and gamma pass and the post-estimation pass. Every pass restarts the source, prepares the
/// accumulated statistics for its kind, hands them each record the validator accepts, polls the
/// cancel object once per record and lets the statistics finish.
///
/// Kept records: when the settings allow the memory (GetMemCacheKB: that many KB; 0, the
/// settings' default, or below: never, as for every builder that reads it), the factor-table
/// pass also keeps the values of every record the validator accepts, record after record in one
/// block, with the places of the records it refused, and every later pass reads that block
/// instead of the source: no record is copied by the source or screened again. A pass still
/// restarts the source (its answer decides as before) and looks at the cancel object once for
/// every record the source holds, refused or not, so that statuses, counts and cancels are
/// those of a pass over the source. What the limit leaves beside the block goes to the
/// accumulated statistics for the design rows of the kept records (GLMMAccumStats::KeepRowsOf),
/// which they then expand once instead of once per pass. A block that would pass the limit is
/// given back, and so is one of a source that answered a null record or records of different
/// lengths: the passes then read the source. The block assumes that the source hands the same
/// records on every pass, as a multi-pass source does.
class GLMMDataHandler : public ReVero_820::IAkOptDataHandler {
public:
    /// A memory limit a host may give for the kept records: 1 GiB holds 10 million records of
    /// 13 values. The settings' default, 0, keeps none.
    static constexpr int kSuggestedRecordCacheKB = 1024 * 1024;

    GLMMDataHandler(AkCommon_820::MultiPassRecordIter& records, ReVero_820::AkCancelInfo& cancelInfo,
                    GLMMRecordValidator& validator, AkCommon_820::AkWarnings& warnings);
    ~GLMMDataHandler() override;
    GLMMDataHandler(const GLMMDataHandler&) = delete;
    GLMMDataHandler& operator=(const GLMMDataHandler&) = delete;

    // The optimizer's interface.
    void SetStatsModel(ReVero_820::IAkOptAccumStats* stats) override;
    void ResetAccumStats(AkConst::AkHessianCompMethod method, bool flag) override;
    const ReVero_820::IAkOptAccumStats* GetAccumStats() const override { return fpAccumStats; }
    ReVero_820::IAkOptAccumStats* GetAccumStats() override { return fpAccumStats; }
    void CleanStatsModel() override;
    /// Request bits: 1 objective, 2 gradient, 4 Hessian, 8 the Fisher form from what the
    /// statistics hold (no pass). The objective with a derivative reads the data twice.
    AkCommon_820::AkStatus ComputeStatsForOptimizer(unsigned request) override;
    /// The first warning list.
    AkCommon_820::AkWarnings GetWarnings() const override;
    void Display() const override {}

    /// The first pass: fills the factor tables before the parameters exist, checks the target
    /// and watches the grouping of super-subjects and repeated subjects.
    AkCommon_820::AkStatus FillFactorTables(GLMMCovar_800::GLMMFactorTables* tables);
    /// Cross-product pass for the residual-sum initial thetas.
    AkCommon_820::AkStatus FillZPrimeZ(bool flag);
    /// X'X for the model tests after the estimation.
    AkCommon_820::AkStatus FillXPrimeX(bool flag);
    /// Fixed-effect estimates and random-effect predictions at the current thetas.
    AkCommon_820::AkStatus ComputeBetaGamma();
    /// The post-estimation statistics.
    AkCommon_820::AkStatus ComputePostEstimation();

    /// Records of the last accumulator pass that were invalid for the link function.
    int GetNInvalidForLinkRecords() const { return fNInvalidForLink; }
    /// Records invalid for the distribution, counted over every pass.
    int GetNInvalidForDistRecords() const { return fNInvalidForDist; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

    /// Whether the last factor-table pass kept the records for the later passes.
    bool HasKeptRecords() const { return fKept.complete; }
    /// The records kept (0 without a block).
    std::size_t GetNKeptRecords() const { return fKept.complete ? fKept.count : 0; }
    /// The passes that read the kept records instead of the source, since construction.
    int GetNPassesOverKeptRecords() const { return fNPassesOverKept; }
    /// Gives the kept records back; later passes read the source. The builder calls it when the
    /// fit is over.
    void ReleaseKeptRecords();

    /// The parameter texts of the "no usable record" errors: link keyword and distribution name
    /// (empty for the types without one).
    static std::string LinkFuncTypeToString(AkConst::LinkType link);
    static std::string DistTypeToString(AkConst::DistType dist);

private:
    // A key of a super-subject or a repeated subject: its values, in the order of its variables.
    struct KeyHash {
        std::size_t operator()(const std::vector<double>& key) const;
    };
    using KeySet = std::unordered_set<std::vector<double>, KeyHash>;
    // The order watch of the first pass over one kind of subject: the records of a subject must
    // come together. Keeps the keys of the subjects already closed.
    struct GroupingWatch {
        std::vector<int> fvVars;
        std::vector<double> fvCurrent;
        bool fbOpen = false;
        KeySet fClosed;
        void Start(const std::vector<int>& variables);
        // False when the record opens a subject that was closed before.
        bool Accept(const double* values);
    };

    // The values of the records the factor-table pass accepted, in the source's order, width
    // values each (the length every record of the source had), and where the source held records
    // that pass refused: before the kept record of index `before`, `count` of them (the runs in
    // order; `before` equal to count for the refused records after the last kept one).
    struct RefusedRun {
        std::size_t before = 0;
        std::size_t count = 0;
    };
    struct KeptRecords {
        std::vector<double> values;
        std::vector<RefusedRun> refused;
        std::size_t width = 0;
        std::size_t count = 0;
        // Refused by the events/trials test alone (the Z'Z pass counts them as read).
        int nEventsTrials = 0;
        // Every record of the last factor-table pass is in (only then do the passes read it).
        bool complete = false;
    };

    GLMMAccumStats* Stats() const;
    // The start of the factor-table pass's keeping: an empty block when the settings allow one.
    void StartKeeping();
    // Adds the values of an accepted record; gives the block back when it would pass the limit
    // or the record's length differs from the others'.
    void KeepRecord(const AkCommon_820::Record& record);
    // A record the factor-table pass refused (eventsTrials: by the events/trials test alone).
    void KeepRefusal(bool eventsTrials);
    // The end of the factor-table pass: the block is complete, unless the pass ended on an error.
    void FinishKeeping();
    // Tells the statistics to give back the rows they kept for the block's records.
    void ReleaseStatsRows();
    // Gives the block back for this pass and the later ones.
    void DropKept();
    // True when the pass just restarted reads the kept records: a complete block, and a source
    // that holds records (a source that answers none runs no record, as before).
    bool PassReadsKept();
    // The pass over the kept records: before each record the source holds, kept or refused, the
    // pass's look (false ends the walk); each kept record's values then go to use (false ends
    // the walk).
    template <class Look, class Use>
    void WalkKept(Look&& look, Use&& use) const;
    const GLMMSettings* Settings() const { return frValidator.GetSettings(); }
    // Restarts the source: 303 (kept) when it holds no record and emptyIsError, 307 (kept) when
    // it cannot restart; OK otherwise.
    bool Restart(bool emptyIsError);
    // Restart, then the accumulated statistics of the pass; null (the status kept: Restart's,
    // or 307 without statistics) when the pass cannot start.
    GLMMAccumStats* StartPass(bool emptyIsError);
    // The next non-null record of a fill pass and its screening (as Screen answers it); false
    // at the end of the source or when the run is to be cancelled.
    bool NextScreened(const AkCommon_820::Record*& record, int& use);
    // A fill pass's walk, over the kept records or the source: the values of every record the
    // screen accepts go to use (false ends the walk), and eventsTrials counts the records the
    // events/trials test alone refused; false, with the status held, when the screen failed.
    template <class Use>
    bool WalkScreened(Use&& use, int& eventsTrials);
    // The common core of the accumulator passes of the given kind, from the held status.
    void RunAccumulatorPass(GLMMAccumStats::UpdateRowTypes kind);
    // The derivative pass of the request's bits 1 and 2, with its restart.
    AkCommon_820::AkStatus DerivativeStep(unsigned request);
    // The validator's refusals shared by every pass: 1 the record is used, 0 the fitting check
    // refuses it, 2 the events/trials test does, -1 the refusal carried an error (kept in the
    // status). eventsTrialsBad tells that the record fails the events/trials test.
    int Screen(const AkCommon_820::Record& record, bool& eventsTrialsBad);
    // Error 230086 or 230119 for a pass without a usable record, the name as the parameter.
    void SetNoUsableRecord(long code, const std::string& name);

    AkCommon_820::AkStatus fStatus;
    AkCommon_820::AkWarnings& frWarnings;
    AkCommon_820::MultiPassRecordIter& frRecords;
    ReVero_820::AkCancelInfo& frCancelInfo;
    ReVero_820::IAkOptAccumStats* fpAccumStats = nullptr;
    GLMMRecordValidator& frValidator;
    int fNInvalidForLink = 0;
    bool fbHasTrials = false;
    int fNInvalidForDist = 0;
    GroupingWatch fSuperSubjectWatch;
    GroupingWatch fRepeatedSubjectWatch;
    KeptRecords fKept;
    std::size_t fKeptLimitBytes = 0;
    std::size_t fRefusedSinceKept = 0;
    int fNPassesOverKept = 0;
};

} // namespace AkGLMM_800

#endif
