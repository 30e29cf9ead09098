/*
 * Runs the passes over the training records that feed the fit. FillFactorTables screens the
 * records, fills the factor tables and may keep the accepted values in memory within a size limit.
 * Later passes accumulate Z'Z, X'X, the likelihood, its derivatives and the estimates in the
 * statistics object, which must be set first; they walk the kept values when there are any and
 * screen the source again otherwise. A pass starts by restarting the source, and fStatus carries
 * errors from step to step.
 */
#include "glmmfit/estimation/GLMMDataHandler.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"

#include <algorithm>
#include <functional>

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using AkCommon_820::Record;

namespace {

using ReVero_820::AkLsqStatus::kBadRequest;
using ReVero_820::AkLsqStatus::kCancelled;
using ReVero_820::AkLsqStatus::kNoValidRecord;
using ReVero_820::AkLsqStatus::kNullRecordInEstimation;

AkStatus Error(long code) { return AkStatus(code, false); }

// What the screening of one record decides.
constexpr int kScreenFailed = -1;        // the validator's refusal carried an error
constexpr int kScreenInvalid = 0;        // refused by the fitting check
constexpr int kScreenUse = 1;            // used
constexpr int kScreenEventsTrials = 2;   // refused by the events/trials test

// The answer of NewPass for a source without a first record.
constexpr int kSourceEmpty = 1;

} // namespace

// The order of the values matters and the length seeds the hash, so keys with the same numbers in
// another order normally differ. Equal keys hash alike, as the lookup of closed subjects needs.
std::size_t GLMMDataHandler::KeyHash::operator()(const std::vector<double>& key) const {
    std::size_t h = key.size();
    for (double v : key) h = h * 1000003u ^ std::hash<double>()(v);
    return h;
}

// Forgets the subjects of an earlier pass. An empty list of variables switches the watch off, and
// Accept then takes each record.
void GLMMDataHandler::GroupingWatch::Start(const std::vector<int>& variables) {
    fvVars = variables;
    fvCurrent.assign(fvVars.size(), 0.0);
    fbOpen = false;
    fClosed.clear();
}

// Returns false when a subject reappears after another one has begun. For the sequence A, A, B, A
// the third record closes A, and the fourth closes B and finds A among the closed subjects.
bool GLMMDataHandler::GroupingWatch::Accept(const double* values) {
    if (fvVars.empty())
        return true;
    // The first record has no predecessor to compare with, so it just opens its subject.
    if (!fbOpen) {
        for (std::size_t k = 0; k < fvVars.size(); ++k) fvCurrent[k] = values[fvVars[k]];
        fbOpen = true;
        return true;
    }
    bool same = true;
    for (std::size_t k = 0; k < fvVars.size() && same; ++k) same = values[fvVars[k]] == fvCurrent[k];
    if (same)
        return true;
    // The subject closes; the record opens the next one, which must not have been seen before.
    fClosed.insert(fvCurrent);
    for (std::size_t k = 0; k < fvVars.size(); ++k) fvCurrent[k] = values[fvVars[k]];
    return fClosed.find(fvCurrent) == fClosed.end();
}

GLMMDataHandler::GLMMDataHandler(AkCommon_820::MultiPassRecordIter& records, ReVero_820::AkCancelInfo& cancelInfo,
                                 GLMMRecordValidator& validator, AkCommon_820::AkWarnings& warnings)
    : frWarnings(warnings), frRecords(records), frCancelInfo(cancelInfo), frValidator(validator) {
    fbHasTrials = Settings() != nullptr && Settings()->GetTrials() >= 0;
}

GLMMDataHandler::~GLMMDataHandler() = default;

// The handler does not own the statistics. The previous object may hold a pointer into the kept
// values, so it is told to let go before it is replaced; setting the same object again keeps its
// rows.
void GLMMDataHandler::SetStatsModel(ReVero_820::IAkOptAccumStats* stats) {
    if (stats != fpAccumStats)
        ReleaseStatsRows();
    fpAccumStats = stats;
}

void GLMMDataHandler::CleanStatsModel() {
    ReleaseStatsRows();
    fpAccumStats = nullptr;
}

void GLMMDataHandler::ResetAccumStats(AkConst::AkHessianCompMethod method, bool flag) {
    if (fpAccumStats != nullptr)
        fpAccumStats->Reset(method, flag);
}

AkCommon_820::AkWarnings GLMMDataHandler::GetWarnings() const {
    AkCommon_820::AkWarnings first;
    first.AddWarnings(frWarnings.GetWarnings(true));
    return first;
}

// Null both when no statistics are set and when the object is of another type; the passes answer
// either case with an error.
GLMMAccumStats* GLMMDataHandler::Stats() const { return dynamic_cast<GLMMAccumStats*>(fpAccumStats); }

// Starts the keeping afresh. A cache size of zero or less leaves the limit at 0, which turns
// KeepRecord and KeepRefusal into no-ops. With 1 KB and records of 8 values, 64 bytes each, 16
// records fit when none is refused, and a 17th drops the block.
void GLMMDataHandler::StartKeeping() {
    DropKept();
    const GLMMSettings* settings = Settings();
    const int kb = settings != nullptr ? settings->GetMemCacheKB() : 0;
    fKeptLimitBytes = kb > 0 ? static_cast<std::size_t>(kb) * 1024u : 0;
    fRefusedSinceKept = 0;
}

void GLMMDataHandler::DropKept() {
    // The memory goes back at once: a block given back mid-pass is not read again. The rows
    // the statistics kept for its records go with it.
    ReleaseStatsRows();
    // Comes after the release, because ReleaseStatsRows does nothing once the complete flag has
    // been reset.
    fKept = KeptRecords();
    // A limit of 0 also stops keeping for the rest of the pass, so the block cannot start again in
    // the middle of the data.
    fKeptLimitBytes = 0;
}

void GLMMDataHandler::ReleaseKeptRecords() { DropKept(); }

void GLMMDataHandler::ReleaseStatsRows() {
    // The statistics are given the block only by PassReadsKept, which requires a complete one, so
    // before that there is nothing to release.
    if (!fKept.complete)
        return;
    if (GLMMAccumStats* stats = Stats())
        stats->KeepRowsOf(nullptr, 0, 0, 0);
}

// Appends the values of one accepted record to a single flat block. Either all accepted records
// are kept or none: a record that does not fit, or whose width differs, drops the whole block and
// later passes read the source.
void GLMMDataHandler::KeepRecord(const Record& record) {
    if (fKeptLimitBytes == 0)
        return;
    const std::size_t width = static_cast<std::size_t>(record.Size());
    if (fKept.count == 0)
        fKept.width = width;
    // A run of refused records that is still open is counted now, as it is stored just before this
    // record.
    const std::size_t runs = fKept.refused.size() + (fRefusedSinceKept > 0 ? 1 : 0);
    const std::size_t bytes = (fKept.values.size() + width) * sizeof(double) + runs * sizeof(RefusedRun);
    if (width != fKept.width || width == 0 || bytes > fKeptLimitBytes) {
        DropKept();
        return;
    }
    if (fRefusedSinceKept > 0) {
        // A run notes how many kept records precede it. Two refusals, a record, one refusal and
        // another record give the runs {0, 2} and {1, 1}.
        fKept.refused.push_back({fKept.count, fRefusedSinceKept});
        fRefusedSinceKept = 0;
    }
    std::vector<double>& values = fKept.values;
    if (values.size() + width > values.capacity()) {
        // Doubling, but never beyond the limit.
        const std::size_t most = (fKeptLimitBytes - runs * sizeof(RefusedRun)) / sizeof(double);
        // The size test above has shown that this record fits within the limit, so the capped
        // reservation is still large enough for it.
        values.reserve(std::min(most, std::max(values.capacity() * 2, std::size_t(1024) * width)));
    }
    const double* from = record.GetAll();
    values.insert(values.end(), from, from + width);
    ++fKept.count;
}

// Closes the block after the first pass and marks it ready for reading. Until the complete flag is
// set, later passes ignore what has been kept.
void GLMMDataHandler::FinishKeeping() {
    // A pass that ended on an error holds only some of the records, and no pass follows it.
    if (fKeptLimitBytes == 0 || fStatus.IsError()) {
        DropKept();
        return;
    }
    // Refusals after the last kept record have no following record to store them, so their run is
    // added here, subject to the same limit.
    if (fRefusedSinceKept > 0) {
        const std::size_t bytes =
            fKept.values.size() * sizeof(double) + (fKept.refused.size() + 1) * sizeof(RefusedRun);
        if (bytes > fKeptLimitBytes) {
            DropKept();
            return;
        }
        fKept.refused.push_back({fKept.count, fRefusedSinceKept});
        fRefusedSinceKept = 0;
    }
    // What the block does not use goes back (the statistics' rows may take it).
    fKept.values.shrink_to_fit();
    fKept.refused.shrink_to_fit();
    // From here on the values must not move or change, as the statistics may be given a pointer to
    // them.
    fKept.complete = true;
}

// Refused records leave only counts: their place among the kept ones, and how many the
// events/trials test refused, which FillZPrimeZ needs.
void GLMMDataHandler::KeepRefusal(bool eventsTrials) {
    if (fKeptLimitBytes == 0)
        return;
    ++fRefusedSinceKept;
    if (eventsTrials)
        ++fKept.nEventsTrials;
}

// Decides whether the pass walks the kept block. The source must have been restarted before the
// call: if it then has no record, the pass goes to the source and sees the empty data as they are.
bool GLMMDataHandler::PassReadsKept() {
    if (!fKept.complete || !frRecords.HasMore())
        return false;
    ++fNPassesOverKept;
    // The statistics may keep the design rows of the records in what the limit leaves.
    if (GLMMAccumStats* stats = Stats()) {
        const std::size_t used =
            fKept.values.capacity() * sizeof(double) + fKept.refused.capacity() * sizeof(RefusedRun);
        // The statistics get what the limit leaves after the block itself, or 0 when nothing is
        // left.
        stats->KeepRowsOf(fKept.values.data(), fKept.width, fKept.count,
                          fKeptLimitBytes > used ? fKeptLimitBytes - used : 0);
    }
    return true;
}

// Walks the kept records in source order, with one call of look for each refused record and one
// for each kept one. The cancel check is thus asked once per record, as in a pass over the source.
// Either callable ends the walk by returning false.
template <class Look, class Use>
void GLMMDataHandler::WalkKept(Look&& look, Use&& use) const {
    const double* values = fKept.values.data();
    const std::size_t width = fKept.width;
    auto run = fKept.refused.begin();
    const auto runsEnd = fKept.refused.end();
    for (std::size_t i = 0;; ++i, values += width) {
        // Comes before the end test below, so that a run after the last kept record, where i
        // equals the count, is still walked.
        if (run != runsEnd && run->before == i) {
            for (std::size_t k = 0; k < run->count; ++k) {
                if (!look())
                    return;
            }
            ++run;
        }
        if (i == fKept.count || !look() || !use(values))
            return;
    }
}

// Rewinds the source for a new pass. An empty source is an error only when the caller asks for
// that; another nonzero answer of NewPass is an error in either case.
bool GLMMDataHandler::Restart(bool emptyIsError) {
    // Read again at each restart, so that a trials variable set after construction is taken into
    // account.
    fbHasTrials = Settings() != nullptr && Settings()->GetTrials() >= 0;
    const int reason = frRecords.NewPass();
    if (reason != 0 && reason != kSourceEmpty) {
        fStatus = Error(kNoValidRecord);
        return false;
    }
    if (emptyIsError && (reason == kSourceEmpty || !frRecords.HasMore())) {
        fStatus = Error(kBadRequest);
        return false;
    }
    return true;
}

// Returns the statistics ready for a pass, or null with the reason in fStatus. It does not clear
// an earlier error in fStatus; callers that need a clean start do that themselves.
GLMMAccumStats* GLMMDataHandler::StartPass(bool emptyIsError) {
    if (!Restart(emptyIsError))
        return nullptr;
    GLMMAccumStats* stats = Stats();
    if (stats == nullptr)
        fStatus = Error(kBadRequest);
    return stats;
}

// Applies the fitting check first and the events/trials test second. A refusal that carries an
// error is stored in fStatus and ends the pass; a refusal without one only skips the record.
int GLMMDataHandler::Screen(const Record& record, bool& eventsTrialsBad) {
    eventsTrialsBad = false;
    AkStatus recordStatus;
    if (!frValidator.IsValidRecord(record, recordStatus)) {
        if (recordStatus.IsError()) {
            fStatus = recordStatus;
            return kScreenFailed;
        }
        // A record refused by the first check is still tested for bad events/trials, so the caller
        // can warn about it, but its result stays kScreenInvalid.
        eventsTrialsBad = fbHasTrials && !frValidator.EventsTrialsOK(record);
        return kScreenInvalid;
    }
    if (fbHasTrials && !frValidator.EventsTrialsOK(record, recordStatus)) {
        if (recordStatus.IsError()) {
            fStatus = recordStatus;
            return kScreenFailed;
        }
        eventsTrialsBad = true;
        return kScreenEventsTrials;
    }
    return kScreenUse;
}

// Delivers the next record with its screening result, skipping null records. False means either
// the end of the data or a cancellation, so callers must ask the cancel info afterwards.
bool GLMMDataHandler::NextScreened(const Record*& record, int& use) {
    while (frRecords.HasMore()) {
        if (frCancelInfo.WillCancel())
            return false;
        record = frRecords.Next();
        if (record == nullptr)
            continue;
        bool eventsTrialsBad = false;
        use = Screen(*record, eventsTrialsBad);
        return true;
    }
    return false;
}

// Hands the values of each usable record to use until it returns false. The method itself returns
// false only for a screening error, already in fStatus; a stop by use or by cancellation returns
// true and is left to the caller to detect.
template <class Use>
bool GLMMDataHandler::WalkScreened(Use&& use, int& eventsTrials) {
    eventsTrials = 0;
    if (PassReadsKept()) {
        WalkKept([this] { return !frCancelInfo.WillCancel(); }, use);
        // This is the count of the whole first pass, even if the walk stopped early. FillZPrimeZ
        // reports an error after such a stop, before it relies on the count.
        eventsTrials = fKept.nEventsTrials;
        return true;
    }
    const Record* record = nullptr;
    int screened = kScreenInvalid;
    while (NextScreened(record, screened)) {
        if (screened == kScreenFailed)
            return false;
        if (screened == kScreenEventsTrials)
            ++eventsTrials;
        if (screened != kScreenUse)
            continue;
        if (!use(record->GetAll()))
            break;
    }
    return true;
}

void GLMMDataHandler::SetNoUsableRecord(long code, const std::string& name) {
    fStatus = Error(code);
    frWarnings.AddParameter(fStatus, name);
}

// Runs one accumulation of the given kind: preparation, the records, then the finishing step of
// that kind. The caller must have restarted the source. An error already in fStatus ends the pass
// before its first record, and the finishing step is then skipped.
void GLMMDataHandler::RunAccumulatorPass(GLMMAccumStats::UpdateRowTypes kind) {
    fNInvalidForLink = 0;
    GLMMAccumStats* stats = Stats();
    if (stats == nullptr) {
        fStatus = Error(kBadRequest);
        return;
    }
    // Must succeed before the first UpdateRecord, since a failure here ends the pass with the
    // status of the statistics.
    if (!stats->UpdatePreparation(kind)) {
        fStatus = stats->GetStatus();
        return;
    }
    int processed = 0;
    // One accepted record, the same over the source and over the kept records; false ends the
    // pass.
    const auto accumulate = [&](const double* values) {
        const int result = stats->UpdateRecord(values, kind);
        // Records that do not suit the link or the distribution are counted and skipped; results
        // other than these three end the pass.
        if (result == GLMMAccumStats::kRowUsed) {
            ++processed;
        } else if (result == GLMMAccumStats::kRowInvalidForLink) {
            ++fNInvalidForLink;
        } else if (result == GLMMAccumStats::kRowInvalidForDist) {
            ++fNInvalidForDist;
        } else {
            fStatus = stats->GetStatus();
            // A failure the statistics did not describe still ends the pass as an error.
            if (!fStatus.IsError())
                fStatus = GLMMStatus::Error(GLMMStatus::kInternalError);
            return false;
        }
        return true;
    };
    // The kept values have passed the screening already, so this branch goes straight to
    // accumulate, while the other one screens each record again.
    if (PassReadsKept()) {
        WalkKept([this] { return !fStatus.IsError() && !frCancelInfo.WillCancel(); }, accumulate);
    } else {
        while (frRecords.HasMore()) {
            if (fStatus.IsError() || frCancelInfo.WillCancel())
                break;
            const Record* record = frRecords.Next();
            if (record == nullptr) {
                fStatus = Error(kNullRecordInEstimation);
                break;
            }
            bool eventsTrialsBad = false;
            const int use = Screen(*record, eventsTrialsBad);
            if (use == kScreenFailed)
                break;
            if (use != kScreenUse)
                continue;
            if (!accumulate(record->GetAll()))
                break;
        }
    }
    // An error found earlier takes precedence over the cancellation.
    if (!fStatus.IsError() && frCancelInfo.WillCancel())
        fStatus = Error(kCancelled);
    // Complains only if records were refused and none was used; a pass that met no record at all
    // goes on. When both kinds of refusal occurred, the link function is named.
    if (!fStatus.IsError() && processed == 0) {
        const GLMMSettings* settings = Settings();
        if (fNInvalidForLink > 0)
            SetNoUsableRecord(GLMMStatus::kNoValidCasesForSpecifiedLinkFunction,
                              settings != nullptr ? LinkFuncTypeToString(settings->GetLinkType()) : std::string());
        else if (fNInvalidForDist > 0)
            SetNoUsableRecord(GLMMStatus::kNoValidCasesForDistribution,
                              settings != nullptr ? DistTypeToString(settings->GetDistType()) : std::string());
    }
    if (fStatus.IsError())
        return;
    bool finished = false;
    // The finishing step must match the kind used for the records: both likelihood kinds share
    // one, as do the three derivative kinds.
    switch (kind) {
    case GLMMAccumStats::UPDATE_LOGLIKELIHOOD:
    case GLMMAccumStats::UPDATE_LOGLIKELIHOOD_KEEP: finished = stats->FinishLLComputations(); break;
    case GLMMAccumStats::UPDATE_GRADIENT_HESSIAN:
    case GLMMAccumStats::UPDATE_GRADIENT:
    case GLMMAccumStats::UPDATE_HESSIAN: finished = stats->FinishComputeDeriv(); break;
    case GLMMAccumStats::UPDATE_BETA_GAMMA: finished = stats->FinishComputeGamma(); break;
    case GLMMAccumStats::UPDATE_POST_ESTIMATION: finished = stats->FinishComputePostEst(); break;
    }
    if (!finished)
        fStatus = stats->GetStatus();
}

// Serves the optimizer's request bits with as few passes as they need. Objective and gradient
// together take two passes, UPDATE_LOGLIKELIHOOD_KEEP and then UPDATE_GRADIENT; the objective
// alone takes one. The Fisher bit is handled first, and the other bits are then ignored.
AkStatus GLMMDataHandler::ComputeStatsForOptimizer(unsigned request) {
    const bool wantGradient = (request & REQ_GRADIENT) != 0;
    const bool wantHessian = (request & REQ_HESSIAN) != 0;
    if ((request & REQ_FISHER_HESSIAN) != 0) {
        // From what the last derivative pass left: no data are read.
        GLMMAccumStats* stats = Stats();
        if (stats == nullptr) {
            fStatus = Error(kBadRequest);
            return fStatus;
        }
        stats->ComputeFisherHess();
        return fStatus;
    }
    // Derivatives without the objective skip the likelihood pass and rest on what the statistics
    // already hold, so the objective must have been computed at this point before.
    if ((request & REQ_OBJECTIVE) == 0 && (wantGradient || wantHessian))
        return DerivativeStep(request);
    if (!Restart(true))
        return fStatus;
    if (Stats() == nullptr || request == 0) {
        fStatus = Error(kBadRequest);
        return fStatus;
    }
    // A new point: the pass starts afresh.
    fStatus = AkStatus();
    const bool withDerivatives = wantGradient || wantHessian;
    // The kind depends on whether a derivative pass follows, so the statistics know before the
    // first record.
    RunAccumulatorPass(withDerivatives ? GLMMAccumStats::UPDATE_LOGLIKELIHOOD_KEEP
                                       : GLMMAccumStats::UPDATE_LOGLIKELIHOOD);
    if (!fStatus.IsError() && withDerivatives)
        return DerivativeStep(request);
    return fStatus;
}

// A pass of its own over the data, which restarts the source even when the likelihood pass has
// just ended. Gradient and Hessian are accumulated together when both are requested.
AkStatus GLMMDataHandler::DerivativeStep(unsigned request) {
    if (StartPass(true) == nullptr)
        return fStatus;
    const bool wantGradient = (request & REQ_GRADIENT) != 0;
    const bool wantHessian = (request & REQ_HESSIAN) != 0;
    if (!(wantGradient || wantHessian)) {
        fStatus = Error(kBadRequest);
        return fStatus;
    }
    const GLMMAccumStats::UpdateRowTypes kind = wantGradient && wantHessian ? GLMMAccumStats::UPDATE_GRADIENT_HESSIAN
                                                : wantGradient             ? GLMMAccumStats::UPDATE_GRADIENT
                                                                           : GLMMAccumStats::UPDATE_HESSIAN;
    RunAccumulatorPass(kind);
    return fStatus;
}

AkStatus GLMMDataHandler::ComputeBetaGamma() {
    if (StartPass(true) != nullptr)
        RunAccumulatorPass(GLMMAccumStats::UPDATE_BETA_GAMMA);
    return fStatus;
}

AkStatus GLMMDataHandler::ComputePostEstimation() {
    // An empty source runs no record and still finishes the pass.
    if (StartPass(false) != nullptr)
        RunAccumulatorPass(GLMMAccumStats::UPDATE_POST_ESTIMATION);
    return fStatus;
}

// The first pass over the data. It fills the tables, checks the order of subjects and the target's
// values, and builds the kept block for later passes. Data problems that leave the fit possible
// come back as warnings, the others as errors.
AkStatus GLMMDataHandler::FillFactorTables(GLMMCovar_800::GLMMFactorTables* tables) {
    fStatus = AkStatus();
    if (!Restart(true))
        return fStatus;
    const GLMMSettings* settings = Settings();
    if (tables == nullptr || settings == nullptr) {
        fStatus = Error(kBadRequest);
        return fStatus;
    }
    const int target = settings->GetDependent();
    const int reference = settings->GetDependentRefCateg();
    const AkConst::DistType dist = settings->GetDistType();
    // Only these targets are checked for a constant value and for the presence of the reference
    // category.
    const bool checkTarget =
        target >= 0 && (settings->IsSingleDependentForBinomial() || dist == AkConst::DIST_NOMINAL_MULTINOMIAL);

    // The records of a super-subject, and of a repeated subject (in its group), must come
    // together: the passes close a subject when its values change.
    std::vector<int> watched;
    settings->GetSuperSubjects(watched);
    fSuperSubjectWatch.Start(watched);
    watched.clear();
    const GLMMRandomSpec& repeated = settings->GetRepeated();
    if (!repeated.IsDefault()) {
        // The group variables are part of the key, so the same subject number in two groups counts
        // as two subjects.
        watched = repeated.GetSubjectVars();
        watched.insert(watched.end(), repeated.GetGroupVars().begin(), repeated.GetGroupVars().end());
    }
    fRepeatedSubjectWatch.Start(watched);

    // The values of the accepted records, for the later passes, when the settings allow it.
    StartKeeping();
    bool sawBadEventsTrials = false;
    long nBadWeights = 0;
    bool anyValid = false;
    bool oneTargetValue = true;
    bool hasReference = false;
    long firstTarget = 0;
    while (frRecords.HasMore()) {
        if (fStatus.IsError() || frCancelInfo.WillCancel())
            break;
        const Record* record = frRecords.Next();
        if (record == nullptr) {
            // The accumulator passes end on a null record: only the source can show it to them.
            DropKept();
            continue;
        }
        bool eventsTrialsBad = false;
        const int use = Screen(*record, eventsTrialsBad);
        if (use == kScreenFailed)
            break;
        sawBadEventsTrials = sawBadEventsTrials || eventsTrialsBad;
        // Weights are examined only for records the fitting check refused, so records dropped by
        // the events/trials test do not enter this count.
        if (use == kScreenInvalid && !frValidator.HasUsableWeights(*record))
            ++nBadWeights;
        if (use != kScreenUse) {
            KeepRefusal(use == kScreenEventsTrials);
            continue;
        }
        // Kept before the checks below; if one of them fails, the error makes FinishKeeping drop
        // the block.
        KeepRecord(*record);
        if (!tables->UpdateAll(*record)) {
            fStatus = Error(kBadRequest);
            break;
        }
        // The check may describe the problem in fStatus itself; a plain refusal is reported as a
        // duplicated repeated level.
        if (!frValidator.IsValidRepeatedMeasures(*record, fStatus)) {
            if (!fStatus.IsError())
                fStatus = GLMMStatus::Error(GLMMStatus::kDuplicatedRepeatedLevels);
            break;
        }
        const double* values = record->GetAll();
        // The second watch is not asked once the first has refused, which does no harm as the pass
        // ends here.
        if (!fSuperSubjectWatch.Accept(values) || !fRepeatedSubjectWatch.Accept(values)) {
            fStatus = GLMMStatus::Error(GLMMStatus::kRecordsNotGrouped);
            break;
        }
        if (checkTarget) {
            // Only two facts are gathered: whether all values equal the first one, and whether the
            // reference was seen. Values 0, 0, 2 with reference 1 are not constant but lack the
            // reference, which gives kTargetNotCategory below.
            const long value = static_cast<long>(values[target]);
            if (!anyValid)
                firstTarget = value;
            else if (value != firstTarget)
                oneTargetValue = false;
            hasReference = hasReference || value == reference;
        }
        anyValid = true;
    }

    // Returns before FinishKeeping, so the partial block has to be dropped here.
    if (!fStatus.IsError() && frCancelInfo.WillCancel()) {
        fStatus = Error(kCancelled);
        DropKept();
        return fStatus;
    }
    // An error that ended the pass (a malformed record, a duplicated level, subjects out of
    // order) says more than the weight it left.
    if (!fStatus.IsError() && tables->GetTotalWeight() == 0.0)
        fStatus = GLMMStatus::Error(GLMMStatus::kNoValidCase);
    if (checkTarget && fStatus.IsOK()) {
        if (oneTargetValue && dist == AkConst::DIST_BINOMIAL)
            fStatus = GLMMStatus::Error(GLMMStatus::kConstTargetBinomial);
        else if (oneTargetValue && dist == AkConst::DIST_NOMINAL_MULTINOMIAL)
            fStatus = GLMMStatus::Error(GLMMStatus::kTooFewTargetCategories);
        // Without a reference category there is none to miss.
        if (fStatus.IsOK() && reference >= 0 && !hasReference)
            fStatus = GLMMStatus::Error(GLMMStatus::kTargetNotCategory);
    }
    // Placed after the checks above so that an error from any of them also gives the memory back.
    FinishKeeping();
    // Records dropped for their weights are counted, as the library counts the records it skips.
    if (!fStatus.IsError() && nBadWeights > 0) {
        AkStatus dropped = GLMMStatus::Warning(GLMMStatus::kRecordsDroppedForWeight);
        dropped.SetDiscreteDatum(0, nBadWeights);
        frWarnings.AddWarning(dropped, AkCommon_820::AkWarnings::FIRST_LIST);
    }
    if (fStatus.IsOK() && sawBadEventsTrials) {
        frWarnings.AddWarning(GLMMStatus::Warning(GLMMStatus::kRecordsDropped), AkCommon_820::AkWarnings::FIRST_LIST);
        const AkStatus invalid = GLMMStatus::Warning(GLMMStatus::kInvalidEventsTrials);
        frWarnings.AddWarning(invalid, AkCommon_820::AkWarnings::FIRST_LIST);
        // The warning is returned without being stored, so fStatus stays OK for the passes that
        // follow.
        return invalid;
    }
    return fStatus;
}

// Accumulates Z'Z over the usable records. A record that does not suit the link function is
// counted and skipped, while another error ends the walk.
AkStatus GLMMDataHandler::FillZPrimeZ(bool flag) {
    fNInvalidForLink = 0;
    GLMMAccumStats* stats = StartPass(true);
    if (stats == nullptr)
        return fStatus;
    stats->InitSSt();
    int processed = 0;
    AkStatus last;
    AkStatus error;
    const auto add = [&](const double* values) {
        const AkStatus status = stats->UpdateZPrimeZ(values, flag);
        last = status;
        // Tested before the general error check, so that such a record is skipped whatever the
        // severity of its status.
        if (status.GetErrorCode() == GLMMStatus::kRecordInvalidForLink) {
            ++fNInvalidForLink;
            return true;
        }
        if (status.IsError()) {
            error = status;
            return false;
        }
        ++processed;
        return true;
    };
    // The records the events/trials test refused count as read.
    int eventsTrials = 0;
    if (!WalkScreened(add, eventsTrials))
        return fStatus;
    processed += eventsTrials;
    // WalkScreened reports a cancellation as a normal end, so it has to be asked for here.
    if (!error.IsError() && frCancelInfo.WillCancel())
        error = Error(kCancelled);
    if (error.IsError()) {
        fStatus = error;
        return fStatus;
    }
    // Fails only when nothing but link refusals was read. Three of those and one events/trials
    // refusal leave processed at 1 and raise no error.
    if (fNInvalidForLink > 0 && processed == 0) {
        const GLMMSettings* settings = Settings();
        SetNoUsableRecord(GLMMStatus::kNoValidCasesForSpecifiedLinkFunction,
                          settings != nullptr ? LinkFuncTypeToString(settings->GetLinkType()) : std::string());
        return fStatus;
    }
    return last;
}

AkStatus GLMMDataHandler::FillXPrimeX(bool flag) {
    GLMMAccumStats* stats = StartPass(true);
    if (stats == nullptr)
        return fStatus;
    // A pass of its own, after the estimation: it computes X'X afresh and answers for itself.
    fStatus = AkStatus();
    // The update adds to the matrix record by record, so what an earlier pass left must go first.
    stats->GetXPrimeX().Clear();
    bool failed = false;
    int eventsTrials = 0;
    if (!WalkScreened(
            [&](const double* values) {
                // The flag tells a failed update from a cancellation once the walk has ended,
                // since WalkScreened returns true for both.
                failed = !stats->UpdateXPrimeX(values, flag);
                return !failed;
            },
            eventsTrials))
        return fStatus;
    if (failed) {
        fStatus = stats->GetStatus();
        return fStatus;
    }
    if (!fStatus.IsError() && frCancelInfo.WillCancel())
        fStatus = Error(kCancelled);
    return fStatus;
}

// Gives the name that goes with the message about unusable records. A link not listed here yields
// an empty string, so the message then carries no name.
std::string GLMMDataHandler::LinkFuncTypeToString(AkConst::LinkType link) {
    switch (link) {
    case AkConst::LINK_CLOGLOG: return "CLOGLOG";
    case AkConst::LINK_IDENTITY: return "IDENTITY";
    case AkConst::LINK_LOG: return "LOG";
    case AkConst::LINK_LOG_COMPLEMENT: return "LOGC";
    case AkConst::LINK_LOGIT: return "LOGIT";
    case AkConst::LINK_NEGATIVE_LOGLOG: return "NLOGLOG";
    case AkConst::LINK_POWER: return "POWER";
    case AkConst::LINK_PROBIT: return "PROBIT";
    default: return std::string();
    }
}

// Counterpart for the distribution message. Just these four are named, and another distribution
// gives an empty string.
std::string GLMMDataHandler::DistTypeToString(AkConst::DistType dist) {
    switch (dist) {
    case AkConst::DIST_GAMMA: return "gamma";
    case AkConst::DIST_INVERSE_GAUSSIAN: return "inverse_Gaussian";
    case AkConst::DIST_NEGATIVE_BINOMIAL: return "negative_binomial";
    case AkConst::DIST_POISSON: return "Poisson";
    default: return std::string();
    }
}

} // namespace AkGLMM_800
