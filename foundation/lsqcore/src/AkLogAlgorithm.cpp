/*
 * Fits a logistic regression in three steps that must run in order: CreateParameters reads the
 * data into factor tables and sets up the model's parameters, BuildModel estimates them, and Score
 * applies the result to single records. Data takes one of two roads, chosen in the settings: a
 * pattern tabulator, or direct passes over the records. The steps share fStatus, where an error
 * stops the later stages, and fvWarnings, which collects lesser findings. Cancellation is polled
 * between stages and inside the record loops.
 */
#include "lsqcore/AkLogAlgorithm.h"

#include "lsqcore/AkLogRegSettings.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkLsqSwitches.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/RecordIterator.h"

#include <algorithm>
#include <cmath>

namespace ReVero_820 {

using AkCommon_820::AkStatus;
using AkCommon_820::MultiPassRecordIter;
using AkCommon_820::Record;

AkLogAlgorithm::AkLogAlgorithm(const AkLogRegSettings& settings)
    : fSettings(settings),
      fExtractor(settings.GetDependent(), settings.GetFactors(), settings.GetCovariates(),
                 settings.GetFrequencyWeightVar(), settings.GetRegrWeightVar()),
      fFactorTables(settings.GetFactors(), settings.GetFactorSizes(), settings.GetFrequencyWeightVar(),
                    settings.GetDependent(), settings.GetDependentNCategs(), 0, -1, 0.0, AkConst::OFFSET_NONE),
      fValidator(settings.GetVariableTypes(), settings.GetFactors(), settings.GetFactorSizes(),
                 settings.GetDependentNCategs()),
      fCancel(settings.GetCancelPointer()),
      fModel(settings, fCancel),
      fbFactorTableFilled(false),
      fbParamsCreated(false),
      fbModelBuilt(false) {
    // A negative index means that there is no regression weight variable.
    if (settings.GetRegrWeightVar() >= 0)
        fFactorTables.SetRegrWeightVar(settings.GetRegrWeightVar());
}

AkLogAlgorithm::~AkLogAlgorithm() = default;

// The flag is set before the optimizer is looked up: if none is published yet, BuildModel still
// meets the flag in its test ahead of Estimate. The mutex keeps the pointer from being replaced
// during the call.
void AkLogAlgorithm::Cancel() {
    fCancel.SetCancel();
    const std::lock_guard<std::mutex> lock(fOptimizerMutex);
    if (fpOptimizer)
        fpOptimizer->Cancel();
}

// An error always replaces fStatus, and enters the warning list only when listErrors is set. False
// means that the status was OK or already listed, so a repeated warning appears once.
bool AkLogAlgorithm::AddNewWarning(const AkStatus& status, bool listErrors) {
    if (status.IsError()) {
        fStatus = status;
        if (!listErrors)
            return true;
    }
    if (status.IsOK())
        return false;
    for (const AkStatus& w : fvWarnings) {
        if (w == status)
            return false;
    }
    fvWarnings.push_back(status);
    return true;
}

bool AkLogAlgorithm::AddNewWarnings(const std::vector<AkStatus>& list, bool listErrors) {
    bool all = true;
    // The call stands left of && on purpose: the other way round, the first false would keep the
    // remaining statuses from being recorded.
    for (const AkStatus& s : list)
        all = AddNewWarning(s, listErrors) && all;
    return all;
}

// Makes the first pass over the data and may succeed only once per object. Skipped records do not
// alter the returned status; they go to the warning list, so the caller carries on.
AkStatus AkLogAlgorithm::FillFactorTable(MultiPassRecordIter& source) {
    if (!source.HasMore())
        return AkStatus(AkLsqStatus::kNoValidRecord, false);
    if (fbFactorTableFilled)
        return AkStatus(AkLsqStatus::kDataAlreadyProcessed, false);

    const int dep = fSettings.GetDependent();
    const int freq = fSettings.GetFrequencyWeightVar();
    const int regr = fSettings.GetRegrWeightVar();
    fExtractor.SetRecordIndices(dep, {}, fSettings.GetCovariates(), freq, regr);
    std::vector<std::vector<int>> lists;
    // The intercept is represented by an empty factor list ahead of those of the effects.
    if (fSettings.GetInterceptUse())
        lists.emplace_back();
    const std::vector<AkModelEffect>& effects = fSettings.GetModelEffects();
    for (int e = 0; e < static_cast<int>(effects.size()); ++e) {
        AkRegrParameter p;
        p.SetupFromEffect(effects[e], e, 0);
        lists.push_back(p.GetFactors());
    }
    fFactorTables.SetModelEffectFactors(lists);
    fFactorTables.SetCovariates(fSettings.GetCovariates());

    AkStatus status;
    int read = 0;
    int used = 0;
    if (fSettings.GetUsePatternTabulator()) {
        fpTabulator = std::make_unique<AkPatternTabulator>(fSettings, fExtractor, fCancel, true);
        status = fpTabulator->FillFactorTable(source, fFactorTables);
    } else {
        // The loop below reads the source directly; this handler is kept for the optimizer that
        // BuildModel creates.
        fpRecordHandler = std::make_unique<AkRecordIterHandler>(source, fCancel, fValidator, dep, freq, regr);
        int counted = 0;
        int skippedCount = 0;
        while (!status.IsError() && source.HasMore() && !fCancel.IsCancel()) {
            const Record* record = source.Next();
            if (record == nullptr) {
                status = AkStatus(AkLsqStatus::kNullRecord, false);
                break;
            }
            if (fValidator.IsValidRecord(*record, status)) {
                fFactorTables.UpdateAll(*record);
                ++counted;
            } else {
                ++skippedCount;
            }
        }
        // Rewinds the source, because XPrimeXPass reads the same records again.
        source.NewPass();
        if (!status.IsError() && counted == 0)
            status = AkStatus(AkLsqStatus::kNoValidRecord, false);
        read = counted + skippedCount;
        used = counted;
    }
    if (!status.IsError()) {
        fvMeanValues = fFactorTables.GetCovariateMeans();
        fbFactorTableFilled = true;
        if (fCancel.WillCancel())
            status = AkStatus(AkLsqStatus::kCancelled, false);
    }
    // The tabulator did its own reading, so its counts replace the zeros left here. With 100
    // records read and 93 valid, the warning below carries 7.
    if (fpTabulator) {
        read = fpTabulator->GetRecordCount();
        used = fpTabulator->GetValidCount();
    }
    // Records the validator refused (a missing, NaN or infinite value, a weight not above 0)
    // are left out of the fit; the host hears how many through the warnings.
    if (!status.IsError() && used < read) {
        AkStatus skipped = AkLsqStatus::Warning(AkLsqStatus::kRecordsSkipped);
        skipped.SetDiscreteDatum(0, read - used);
        AddNewWarning(skipped, false);
    }
    return status;
}

// Each stage runs only if no error or cancellation came before it, and parameters is assigned only
// when the last stage is reached. BuildModel does nothing until fbParamsCreated is set, which
// takes a non-empty parameter list.
AkStatus AkLogAlgorithm::CreateParameters(MultiPassRecordIter& source, std::vector<AkRegrParameter>& parameters) {
    if (!fStatus.IsError() && !fCancel.WillCancel()) {
        const AkStatus st = FillFactorTable(source);
        if (!st.IsOK())
            fStatus = st;
        AddNewWarning(st, false);
    }
    if (!fStatus.IsError() && !fCancel.WillCancel()) {
        fModel.SetOffsets(fSettings.GetFactors(), fSettings.GetCovariates(), fSettings.GetFrequencyWeightVar(),
                          fSettings.GetRegrWeightVar(), fSettings.GetDependent());
        // On the pattern road values sit at the extractor's offsets. On the record road the model
        // receives whole records, so the offsets are the variable indices themselves.
        if (fpTabulator)
            fModel.SetPatternOffsets(fExtractor.GetCovariateOffsets(), fExtractor.GetFreqWeightOffset(),
                                     fExtractor.GetRegrWeightOffset(), fExtractor.GetDependentOffset());
        else
            fModel.SetPatternOffsets(fSettings.GetCovariates(), fSettings.GetFrequencyWeightVar(),
                                     fSettings.GetRegrWeightVar(), fSettings.GetDependent());
        const AkStatus st = fModel.SetDepCatInfo(&fFactorTables);
        if (!st.IsOK())
            fStatus = st;
        AddNewWarning(st, false);
    }
    if (!fStatus.IsError() && !fCancel.WillCancel()) {
        fStatus = fModel.CreateParameters();
        AddNewWarning(fStatus, false);
        parameters = fModel.GetParameters();
        fbParamsCreated = !parameters.empty();
    }
    if (!fStatus.IsError() && fCancel.WillCancel())
        fStatus = AkStatus(AkLsqStatus::kCancelled, false);
    return fStatus;
}

// Checks the range before rounding, so the cast and the subscript stay valid. With 3 entries, y
// must lie strictly between -0.5 and 2.5: 2.4 rounds to 2, while 2.5 would round to 3 and is
// refused. The negated comparisons also refuse NaN, and an empty list refuses everything. A
// negative entry means that the category has no local index.
bool AkLogAlgorithm::HasLocalCategory(const Record& record) const {
    const std::vector<int>& local = fModel.GetDepCatLocalInds();
    const double y = record[fSettings.GetDependent()];
    if (!(y > -0.5) || !(y < static_cast<double>(local.size()) - 0.5))
        return false;
    return local[static_cast<std::size_t>(std::lround(y))] >= 0;
}

// Needs fpOptimizer and is meaningful only after Estimate. The two change values are fetched
// because GetEstStats delivers them together, but they are not tested.
bool AkLogAlgorithm::HasFiniteEstimates() const {
    int iterations = 0;
    double initialLL = 0.0;
    double finalLL = 0.0;
    double llChange = 0.0;
    double paramChange = 0.0;
    fpOptimizer->GetEstStats(iterations, initialLL, finalLL, llChange, paramChange);
    const auto finite = [](double v) { return std::isfinite(v); };
    return std::all_of(fvEstimates.begin(), fvEstimates.end(), finite) && finite(initialLL) && finite(finalLL);
}

// Record road only: adds each usable record to the model's cross-product matrix. The validity test
// comes first, so HasLocalCategory sees only accepted records. The outcome overwrites fStatus.
void AkLogAlgorithm::XPrimeXPass(MultiPassRecordIter& source) {
    AkStatus status;
    while (!status.IsError() && source.HasMore() && !fCancel.IsCancel()) {
        const Record* record = source.Next();
        if (record == nullptr) {
            status = AkStatus(AkLsqStatus::kNullRecord, false);
            break;
        }
        if (!fValidator.IsValidRecord(*record, status) || !HasLocalCategory(*record))
            continue;
        // A level combination the tables do not know is skipped, as on the pattern road.
        bool ok = false;
        const std::vector<int>& indices = fFactorTables.GetRowParameterIndices(record->GetAll(), ok);
        if (!ok)
            continue;
        if (!fModel.UpdateXPrimeX(record->GetAll(), indices))
            status = AkStatus(AkLsqStatus::kDesignPassFailed, false);
    }
    source.NewPass();
    if (!status.IsError() && fCancel.WillCancel())
        status = AkStatus(AkLsqStatus::kCancelled, false);
    fStatus = status;
}

AkStatus AkLogAlgorithm::BuildModel(MultiPassRecordIter& source) {
    if (!fbParamsCreated)
        return fStatus;
    if (fpTabulator && !fStatus.IsError() && !fCancel.WillCancel()) {
        // The patterns need a second reading of the data, now that the factor tables are complete
        // and the parameters exist.
        source.NewPass();
        fStatus = fpTabulator->CreateRowPatterns(source, fFactorTables, fModel);
        AddNewWarning(fStatus, false);
    }
    if (!fStatus.IsError() && !fCancel.WillCancel()) {
        if (fpTabulator)
            fStatus = fpTabulator->FillDesignMatrix(fModel);
        else
            XPrimeXPass(source);
    }
    // Redundancy is settled before the initial estimates are set and before the accumulator is
    // sized from GetNBasicNonRed.
    if (!fStatus.IsError()) {
        fStatus = fModel.IdentifyRedundancy();
        AddNewWarning(fStatus, false);
        if (!fStatus.IsError())
            fStatus = fModel.SetInitialEstimates(fvEstimates);
    }
    if (!fStatus.IsError() && !fCancel.WillCancel()) {
        fpAccum = std::make_unique<AkAccumStatsLogistic>(fSettings, fModel.GetNBasicNonRed(),
                                                         fModel.GetDependentNCategs(), fvEstimates);
        if (!fpAccum->IsValid()) {
            fStatus = AkStatus(AkLsqStatus::kTooManyParameters, false);
            fStatus.SetDiscreteDatum(0, static_cast<long>(fvEstimates.size()));
        }
    }
    if (!fStatus.IsError() && !fCancel.WillCancel()) {
        // The two handler classes are cast to their common interface because the conditional
        // operator needs one result type.
        IAkDataHandler* handler = fpTabulator ? static_cast<IAkDataHandler*>(fpTabulator.get())
                                              : static_cast<IAkDataHandler*>(fpRecordHandler.get());
        auto optimizer = std::make_unique<AkRegOptimizer>(fSettings, fModel, handler, fpAccum.get(), fvEstimates,
                                                          fSettings.GetProgressListener(),
                                                          fSettings.GetIterationFrequency(),
                                                          AkConst::HESSIAN_FISHER_SCORING, 0);
        {
            // Only the handover is locked; construction happens outside, so Cancel never waits for
            // it.
            const std::lock_guard<std::mutex> lock(fOptimizerMutex);
            fpOptimizer = std::move(optimizer);
        }
        fModel.SetTotalWeight(fFactorTables.GetSampleSize(), fFactorTables.GetTotalWeight());
    }
    // With compute_estimates off, estimation is skipped and the model still counts as built, with
    // fvEstimates as SetInitialEstimates left it.
    if (!fStatus.IsError() && !fCancel.WillCancel() && fpOptimizer && compute_estimates.load()) {
        fStatus = fpOptimizer->Estimate();
        AddNewWarning(fStatus, false);
        // A fit whose numbers are infinite or NaN is a failed computation, never a built model.
        if (!fStatus.IsError() && !HasFiniteEstimates())
            AddNewWarning(AkStatus(AkLsqStatus::kNonFiniteEstimates, false), false);
        // An end other than convergence (singular information, step halvings exhausted, maximum
        // iterations, complete or quasi-complete separation) is reported to the caller as a
        // warning carrying the optimizer's code, not swallowed.
        const int code = fpOptimizer->GetConverCrit();
        if (!fStatus.IsError() && code >= CONV_SINGULAR_HESSIAN && code <= CONV_QUASI_COMPLETE_SEPARATION) {
            AkStatus warning(AkLsqStatus::kNotConverged, true);
            warning.SetDiscreteDatum(0, code);
            AddNewWarning(warning, false);
        }
        // Uncompressing reads the optimizer's matrix, so it must come before ClearHessianGIMatrix.
        if (!fStatus.IsError() && fpOptimizer->GetHessianGI() != nullptr) {
            fStatus = fModel.UncompressEstimates(fvEstimates, *fpOptimizer->GetHessianGI());
            AddNewWarning(fStatus, false);
        }
        fpOptimizer->ClearHessianGIMatrix();
    }
    // Working data is released after success and failure alike. The optimizer got plain pointers
    // to the accumulator and the handler, so it must not estimate again from here on.
    fpAccum.reset();
    fpTabulator.reset();
    fpRecordHandler.reset();
    fModel.ClearXPrimeXMatrix();
    if (!fStatus.IsError()) {
        fbModelBuilt = true;
        // The latest warning becomes the returned status. It is not an error, so Score still
        // accepts the model.
        if (!fvWarnings.empty())
            fStatus = fvWarnings.back();
    }
    return fStatus;
}

// A stored error is returned first, then cancellation, then a model that is not built.
// probabilities is resized to one entry per dependent category only once the record is accepted;
// otherwise it and predicted stay unchanged.
AkStatus AkLogAlgorithm::Score(const Record& record, std::vector<double>& probabilities, int& predicted) {
    AkStatus result = fStatus;
    if (result.IsError())
        return result;
    if (fCancel.WillCancel())
        return AkStatus(AkLsqStatus::kCancelled, false);
    if (!fbModelBuilt)
        return AkStatus(AkLsqStatus::kModelNotBuilt, false);
    if (fValidator.IsValid4Scoring(record, result)) {
        probabilities.resize(static_cast<std::size_t>(fModel.GetDependentNCategs()));
        return fModel.Score(record.GetAll(), probabilities, predicted);
    }
    return result;
}

void AkLogAlgorithm::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkLogAlgorithm display start");
    DisplayText(1L, "fPatternExtractor");
    fExtractor.Display();
    DisplayText(1L, "fFactorTables");
    fFactorTables.Display();
    DisplayDV("fMeanValues", fvMeanValues, false);
    DisplayText(1L, "fModel");
    fModel.Display();
    DisplayB("fbFactorTableFilled", fbFactorTableFilled);
    DisplayB("fbModelBuilt", fbModelBuilt);
    DisplayText(1L, "AkLogAlgorithm display end");
}

} // namespace ReVero_820
