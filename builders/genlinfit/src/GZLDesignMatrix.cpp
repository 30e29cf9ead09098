#include "genlinfit/GZLDesignMatrix.h"

#include "lanes/GZLRecordLanes.h"
#include "lanes/GZLLanes.h"
#include "genlinfit/GZLCategoryCode.h"
#include "genlinfit/GZLReporter.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::Record;
using ReVero_820::AkBitSet;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;

namespace {

bool Cancelled(const GZLSettings& settings) {
    AkCommon_820::AkQueryCancel* cancel = settings.GetCancelPointer();
    return cancel != nullptr && cancel->GetCancel();
}

AkStatus CancelledStatus() {
    return AkStatus(AkCommon_820::AkStatusCodes::kCancelled, false);
}

// A statistic or a centre or scale that is not a finite number (an infinity, or a NaN left by
// infinite values) cannot centre or scale anything.
bool IsFinite(double x) {
    return std::isfinite(x);
}

// A matrix of that size with every element 0.
void Zeroed(AkRectMatrix& m, int rows, int cols) {
    if (m.GetNRows() == rows && m.GetNCols() == cols)
        m.Clear();
    else
        m.SetNRowsCols(rows, cols, true);
}

} // namespace

GZLDesignMatrix::GZLDesignMatrix(const GZLSettings& settings)
    : fSettings(settings),
      fvFactors(settings.GetFactors()),
      fvFactorSizes(settings.GetFactorSizes()),
      fNFactors(settings.GetNumOfFactors()),
      fvCovariates(settings.GetCovariates()),
      fNCovariates(settings.GetNumOfCovariates()),
      fpDPStrategy(IGZLDPStrategy::CreateDPStrategy(settings)),
      fpFWStrategy(IGZLFWStrategy::CreateFWStrategy(settings)),
      fpOWStrategy(IGZLOWStrategy::CreateOWStrategy(settings)),
      fpOFStrategy(IGZLOFStrategy::CreateOFStrategy(settings)),
      fpBIStrategy(nullptr),
      fFactorCounts(settings.GetFactors(), settings.GetFactorSizes(), settings.GetFrequencyWeightVar(),
                    settings.GetDependent(), settings.GetDependentSize(), settings.GetOffset(),
                    settings.GetOffsetValue(), settings.GetOffsetType()),
      fEffectFactorCounts(settings.GetEffectFactors(), settings.GetEffectFactorSizes(),
                          settings.GetFrequencyWeightVar(), settings.GetDependent(), settings.GetDependentSize(), -1,
                          0.0, AkConst::OFFSET_NONE),
      fDataStats(settings.GetCovariates(),
                 settings.GetOffsetType() == AkConst::OFFSET_VARIABLE ? settings.GetOffset() : -1,
                 settings.GetRegrWeightVar(), settings.GetFrequencyWeightVar(), settings.GetDependent()),
      fpMultiPassData(nullptr),
      fTotalRecords(0),
      fNumOfRecords(0),
      fNumOfCases(0.0),
      fParamSize(0),
      fParamSizeNominal(0),
      fNEffects(settings.GetNumOfModelEffects()),
      fbParamSizeSet(false),
      fParamSizeOverride(0),
      fParamSizeNominalOverride(0),
      fSumOfFreqByTrials(0.0),
      fTrialsVar(settings.GetTrials()),
      fTrialsValue(settings.GetTrialsValue()),
      fDependentType(settings.GetDependentType()),
      fDistType(settings.GetDistType()),
      fDependentSize(settings.GetDependentSize()),
      fbTransformedScale(settings.GetTransformEffects()),
      fbTransformedResponse(settings.GetTransformEffects() && settings.GetInterceptUse() &&
                            settings.GetDistType() == AkConst::DIST_NORMAL &&
                            settings.GetLinkType() == AkConst::LINK_IDENTITY),
      fbInterceptUse(settings.GetInterceptUse()) {
    // Without a response form there is nothing to read; a strategy that answers "invalid"
    // keeps the per-record code free of null checks. Valid settings never get here.
    if (fpDPStrategy == nullptr)
        fpDPStrategy = new GZLDPSingle(-1, AkConst::DIST_NORMAL);
    if (fpOFStrategy == nullptr)
        fpOFStrategy = new GZLOFNone();
    fpBIStrategy = GZLBIStrategy::CreateBIStrategy(*this);
    if (fDependentType == AkConst::DEPENDENT_EVENTS_TRIALS)
        fEventsCount.Setup(settings.GetEvents(), settings.GetTrials(), -1);
    else if (fDependentType == AkConst::DEPENDENT_EVENTS_CONST_TRIALS)
        fEventsCount.Setup(settings.GetEvents(), settings.GetTrialsValue(), -1);
    for (const ReVero_820::AkModelEffect& effect : settings.GetModelEffects())
        fvEffects.push_back(new GZLDesignMatrixEffect(settings, effect));
    fvOtherEffects.assign(fvEffects.begin(), fvEffects.end());
    for (GZLDesignMatrixEffect* effect : fvEffects) {
        if (effect->GetNumOfFactors() > 0 || fbTransformedScale)
            fvFirstPassEffects.push_back(effect);
    }
    bool adjacent = fNCovariates > 0 && fvCovariates[0] >= 0;
    for (int i = 1; adjacent && i < fNCovariates; ++i)
        adjacent = fvCovariates[i] == fvCovariates[0] + i;
    fAdjacentCovariates = adjacent ? fvCovariates[0] : -1;
    fCheckLanes = GZLInline::RegisterLanes();
    // Strategies that check nothing and write nothing (no weight, no offset, no categorical
    // response) are not called per record.
    fbReadFrequency = typeid(*fpFWStrategy) != typeid(GZLFWNone);
    fbReadScaleWeight = typeid(*fpOWStrategy) != typeid(GZLOWNone);
    fbReadOffset = typeid(*fpOFStrategy) != typeid(GZLOFNone);
    fbReadCategory = typeid(*fpBIStrategy) != typeid(GZLBIStrategy);
    if (typeid(*fpDPStrategy) == typeid(GZLDPSingle))
        fpSingleResponse = static_cast<const GZLDPSingle*>(fpDPStrategy);
    if (typeid(*fpBIStrategy) == typeid(GZLBIDep))
        fpSingleBinomial = static_cast<const GZLBIDep*>(fpBIStrategy);
    if (fpSingleResponse != nullptr && fpSingleResponse->GetDependent() >= 0 && !fbReadFrequency &&
        !fbReadScaleWeight && !fbReadOffset && fNFactors == 0 && fAdjacentCovariates >= 0) {
        const bool normal = fpSingleResponse->GetDistribution() == AkConst::DIST_NORMAL;
        fPlainResponse = fpSingleResponse->GetDependent();
        if (!fbReadCategory)
            fPlainCheck = normal ? kPlainAnyValue : kPlainNotNegative;
        else if (fpSingleBinomial != nullptr && !normal)
            fPlainCheck = kPlainZeroOrOne;
        if (fPlainCheck != kPlainNone)
            fPlainCheckSize = std::max(fPlainResponse + 1, fAdjacentCovariates + fNCovariates);
    }
    // A single 0/1 dependent's strategy with predictors keeps the record's pattern key apart
    // and writes nothing into a row; other categorical strategies may write any scalar.
    fbCategoryWritesRow = fbReadCategory && typeid(*fpBIStrategy) != typeid(GZLBIDep);
    // The packed scalars a strategy writes into a row; every row holds Initialize's values of
    // the others.
    fRowVaryingScalars = 1u << kPackedDependent;
    if (fbCategoryWritesRow || typeid(*fpDPStrategy) != typeid(GZLDPSingle))
        fRowVaryingScalars |= 1u << kPackedEvents | 1u << kPackedTrials;
    if (fbCategoryWritesRow || fbReadFrequency)
        fRowVaryingScalars |= 1u << kPackedFrequency;
    if (fbCategoryWritesRow || fbReadScaleWeight)
        fRowVaryingScalars |= 1u << kPackedOmega;
    if (fbCategoryWritesRow || fbReadOffset || fbTransformedResponse)
        fRowVaryingScalars |= 1u << kPackedOffset;
    // Counts without factors and without dependent categories have nothing to count.
    fbCountFactors = fFactorCounts.GetNFactors() > 0 || fFactorCounts.GetDependCountsPtr() != nullptr;
    fbCountEffectFactors = fEffectFactorCounts.GetNFactors() > 0 || fEffectFactorCounts.GetDependCountsPtr() != nullptr;
    fbEffectCountsHaveFactors = fEffectFactorCounts.GetNFactors() > 0;
    fbFactorCountsWithoutFactors = fFactorCounts.GetNFactors() == 0;
    fbCountEvents = fDependentType == AkConst::DEPENDENT_EVENTS_TRIALS ||
                    fDependentType == AkConst::DEPENDENT_EVENTS_CONST_TRIALS;
    fbSumTrials = fTrialsVar >= 0 || fDependentType == AkConst::DEPENDENT_EVENTS_CONST_TRIALS;
    fbCountAny = fbCountFactors || fbCountEffectFactors || fbCountEvents;
}

GZLDesignMatrix::~GZLDesignMatrix() {
    delete fpDPStrategy;
    delete fpFWStrategy;
    delete fpOWStrategy;
    delete fpOFStrategy;
    delete fpBIStrategy;
    for (GZLDesignMatrixEffect* effect : fvEffects)
        delete effect;
}

AkStatus GZLDesignMatrix::CheckRecord(const Record& r, bool skipResponse) const {
    // The warning is made only for a record that fails: this runs once per record and pass.
    return RecordIsValid(r, skipResponse) ? AkStatus() : GZLStatus::Warning(GZLStatus::kInvalidRecords);
}

// The plain check applies to records long enough for the response and the covariates.
inline bool GZLDesignMatrix::PlainCheckApplies(const Record& r) const {
    return r.Size() >= fPlainCheckSize;
}

AK_GZL_INLINE bool GZLDesignMatrix::PlainResponseIsValid(double y) const {
    // IsValidAt of the response and the distribution's test (not negative), and for a 0/1
    // dependent its category code 0 or 1 (the value plus 0.5 below 2), as comparisons that
    // the missing value (-DBL_MAX), a NaN and the infinities fail where they must.
    if (fPlainCheck == kPlainAnyValue)
        return !AkMV::IsMissing(y) && std::fabs(y) <= DBL_MAX;
    if (fPlainCheck == kPlainNotNegative)
        return y >= 0.0 && y <= DBL_MAX;
    return y >= 0.0 && y + 0.5 < 2.0;
}

AK_GZL_INLINE bool GZLDesignMatrix::PlainRecordIsValid(const Record& r) const {
    if (!PlainResponseIsValid(r[fPlainResponse]))
        return false;
    const double* covariates = r.GetAll() + fAdjacentCovariates;
    return GZLInline::AllUsableInLanes(fCheckLanes, covariates, fNCovariates);
}

AK_GZL_INLINE bool GZLDesignMatrix::PlainRecordIsValidCopied(const Record& r,
                                                                                     double* to) const {
    // The covariates are copied before the response's answer is known: a record refused leaves
    // them in a place the next row takes.
    const double* covariates = r.GetAll() + fAdjacentCovariates;
    const bool usable = GZLInline::AllUsableCopiedInLanes(fCheckLanes, covariates, fNCovariates, to);
    return PlainResponseIsValid(r[fPlainResponse]) && usable;
}

bool GZLDesignMatrix::RecordIsValid(const Record& r, bool skipResponse) const {
    if (!skipResponse && PlainCheckApplies(r))
        return PlainRecordIsValid(r);
    if (!skipResponse) {
        const bool response =
            fpSingleResponse != nullptr ? fpSingleResponse->ResponseIsValid(r) : fpDPStrategy->HasValidValues(r);
        if (!response || (fbReadFrequency && !fpFWStrategy->HasValidValue(r)) ||
            (fbReadScaleWeight && !fpOWStrategy->HasValidValue(r)))
            return false;
    }
    if (fbReadOffset && !fpOFStrategy->HasValidValue(r))
        return false;
    if (fbReadCategory &&
        !(fpSingleBinomial != nullptr ? fpSingleBinomial->DependentIsValid(r) : fpBIStrategy->HasValidValue(r)))
        return false;
    for (int i = 0; i < fNFactors; ++i) {
        const int var = fvFactors[i];
        if (var < 0 || var >= r.Size() || GZLCategoryCode(r[var], fvFactorSizes[i]) < 0)
            return false;
    }
    // The covariates' values side by side are checked several at a time, as IsValidAt checks them.
    if (fAdjacentCovariates >= 0 && fAdjacentCovariates + fNCovariates <= r.Size()) {
        return GZLInline::AllUsableInLanes(fCheckLanes, r.GetAll() + fAdjacentCovariates, fNCovariates);
    }
    for (int i = 0; i < fNCovariates; ++i) {
        if (!IsValidAt(r, fvCovariates[i]))
            return false;
    }
    return true;
}

inline double* GZLDesignMatrix::PlainCheckRowPlace() const {
    // The first row keeps the scalars every row shares, on FillPackedRow's road.
    if (!fbPlainCheckCopiesRow || fPackedRows <= 0 || fPackedRows >= fPackedCapacity)
        return nullptr;
    return fpPackedValues.get() + static_cast<std::size_t>(fPackedRows) * static_cast<std::size_t>(fPackedWidth) +
           fPlainRunColumn;
}

// FillPackedRow's plain road after the check's copy: the intercept and the response. The row is
// never invalid, and the flags' zeroed pages already say so.
AK_GZL_INLINE void GZLDesignMatrix::FinishPlainPackedRow(const Record& r,
                                                                                double* covariates) {
    const std::size_t at = static_cast<std::size_t>(fPackedRows);
    double* const row = covariates - fPlainRunColumn;
    if (fbInterceptUse)
        row[0] = 1.0;
    if (!StorePackedScalar(kPackedDependent, at, fpPlainRowResponse->Response(r))) {
        DropPackedRows();
        return;
    }
    ++fPackedRows;
}

// InputRecord's work: false, with the status InputRecord answers in `refused`, for a record that
// is not taken; in line in the first pass's loop.
AK_GZL_INLINE bool GZLDesignMatrix::AcceptRecord(const Record& r, AkStatus& refused) {
    ++fTotalRecords;
    // A plain row's covariates are copied into their place in the packed rows as they are
    // checked.
    double* copiedCovariates = nullptr;
    bool valid;
    if (!fbOwnRecordCheck)
        valid = CheckRecord(r, false).IsOK();
    else if (!PlainCheckApplies(r))
        valid = RecordIsValid(r, false);
    else if ((copiedCovariates = PlainCheckRowPlace()) != nullptr)
        valid = PlainRecordIsValidCopied(r, copiedCovariates);
    else
        valid = PlainRecordIsValid(r);
    if (!valid) {
        // An infinite covariate value fails the whole pass (its statistics would be infinite);
        // the error names the record (its 1-based number in the source) and the variable. A
        // record that passes the checks has every covariate finite, so only a failing one is
        // looked at.
        for (int i = 0; i < fNCovariates; ++i) {
            const int var = fvCovariates[i];
            if (var >= 0 && var < r.Size() && std::isinf(r[var])) {
                AkStatus overflow = GZLStatus::Error(GZLStatus::kInvalidRecordsOverflow);
                overflow.SetDiscreteDatum(0, fTotalRecords);
                overflow.SetDiscreteDatum(1, var);
                refused = overflow;
                return false;
            }
        }
        refused = CheckRecord(r, false);
        return false;
    }
    fCurrentRow.frequencyWeight = 1.0;
    if (fpSingleResponse != nullptr)
        fCurrentRow.dependent = fpSingleResponse->Response(r);
    else
        fpDPStrategy->GetValues(r, fCurrentRow);
    if (fbReadFrequency)
        fpFWStrategy->GetValue(r, fCurrentRow);
    ++fNumOfRecords;
    fNumOfCases += fCurrentRow.frequencyWeight;
    if (fbSumTrials) {
        if (fTrialsVar >= 0)
            fSumOfFreqByTrials += r[fTrialsVar] * fCurrentRow.frequencyWeight;
        if (fDependentType == AkConst::DEPENDENT_EVENTS_CONST_TRIALS)
            fSumOfFreqByTrials += fCurrentRow.frequencyWeight * fTrialsValue;
    }
    fDataStats.UpdateValid(r);
    for (GZLDesignMatrixEffect* effect : fvFirstPassEffects) {
        effect->AddFactorTableElem(r);
        if (fbTransformedScale)
            effect->UpdateInteractionStat(r, fNumOfRecords);
    }
    // The GZLBIStrategy base reads nothing.
    if (fbReadCategory)
        fpBIStrategy->InputRecord(r);
    if (fbCountAny) {
        if (fbCountFactors) {
            // A record whose dependent the factor counts leave out might be counted by the
            // effects' counts: from there on they count their own.
            const bool counted =
                fbFactorCountsWithoutFactors ? fFactorCounts.UpdateWithoutFactors(r) : fFactorCounts.Update(r);
            if (!counted && fbEffectCountsShareDependent)
                StopSharingDependentCounts();
        }
        if (fbEffectCountsShareDependent) {
            if (fbEffectCountsHaveFactors)
                fEffectFactorCounts.UpdateFactors(r);
        } else if (fbCountEffectFactors) {
            if (fbEffectCountsHaveFactors)
                fEffectFactorCounts.Update(r);
            else
                fEffectFactorCounts.UpdateWithoutFactors(r);
        }
        // Counts set up for no events have none to count.
        if (fbCountEvents)
            fEventsCount.Update(r);
    }
    if (fbFirstPassFill) {
        if (copiedCovariates != nullptr)
            FinishPlainPackedRow(r, copiedCovariates);
        else
            FillPackedRow(r);
    }
    return true;
}

AkStatus GZLDesignMatrix::InputRecord(const Record& r) {
    AkStatus refused;
    AcceptRecord(r, refused);
    return refused;
}

AkStatus GZLDesignMatrix::InputData(AkCommon_820::RecordIterator& source) {
    // The dependent's categories are counted once, by the factor counts, while the first pass
    // runs; the effects' counts take them at its end.
    fbEffectCountsShareDependent =
        fbCountFactors && fbCountEffectFactors && fEffectFactorCounts.CanTakeDependentCountsOf(fFactorCounts);
    const AkStatus status = ReadFirstPass(source);
    StopSharingDependentCounts();
    if (status.IsError())
        DropPackedRows();
    return status;
}

void GZLDesignMatrix::StopSharingDependentCounts() {
    if (!fbEffectCountsShareDependent)
        return;
    fEffectFactorCounts.TakeDependentCountsOf(fFactorCounts);
    fbEffectCountsShareDependent = false;
}

AkStatus GZLDesignMatrix::ReadFirstPass(AkCommon_820::RecordIterator& source) {
    if (!source.HasMore())
        return GZLStatus::Error(GZLStatus::kNoValidRecords);
    Record* r = source.Next();
    if (r != nullptr && r->Size() <= fSettings.GetMaxIndex())
        return GZLStatus::Error(GZLStatus::kNoValidRecords);
    if (Cancelled(fSettings))
        return CancelledStatus();
    // A design matrix whose record check is this class's own checks each record without the
    // call and the status.
    fbOwnRecordCheck = typeid(*this) == typeid(GZLDesignMatrix);
    StartFirstPassFill();

    AkCommon_820::ProgressListener* listener = fSettings.GetRecProgressListener();
    int countdown = fSettings.GetNSkippedReports();
    GZLReporter reporter;
    reporter.SetStartTime(GZLReporter::ClockMicroseconds());
    // A design matrix of this class (whose InputRecord is then this class's too) takes each
    // record in line, without a status for each.
    AkStatus refused;
    while (r != nullptr) {
        if (fbOwnRecordCheck) {
            if (!AcceptRecord(*r, refused) && refused.IsError())
                return refused;
        } else {
            const AkStatus status = InputRecord(*r);
            if (status.IsError())
                return status;
        }
        if (listener != nullptr && --countdown <= 0) {
            reporter.SetValues("records", fNumOfRecords, GZLReporter::ClockMicroseconds());
            listener->OnProgress(&reporter);
            countdown = fSettings.GetNSkippedReports();
        }
        if (Cancelled(fSettings))
            return CancelledStatus();
        // A single 0/1 dependent whose first records do not each have a pattern of their own
        // keeps its patterns in the dictionary: its rows are left to the first later pass.
        if (fNumOfRecords == GZLBIDep::kDistinctProbeRecords && fbFirstPassFill && !FirstPassRowsServePatterns())
            DropPackedRows();
        r = source.Next();
    }
    // The patterns are settled first: whether the rows kept may serve them.
    fpBIStrategy->EndInput();
    // A null record ends the first pass; a later pass reads past it.
    EndFirstPassFill(source.HasMore());
    if (fNumOfRecords == 0)
        return GZLStatus::Error(GZLStatus::kNoValidRecords);
    for (const DataStat& stat : fDataStats.GetCovariateStats()) {
        if (!IsFinite(stat.minimum) || !IsFinite(stat.maximum) || !IsFinite(stat.mean) || !IsFinite(stat.stdDev) ||
            !IsFinite(stat.sumOfSquares))
            return GZLStatus::Error(GZLStatus::kInvalidRecordsOverflow);
    }

    const bool ordinal = fDistType == AkConst::DIST_ORDINAL_MULTINOMIAL;
    const int thresholds = ordinal ? fDependentSize - 1 : 0;
    fParamSize = ordinal ? thresholds : (fbInterceptUse ? 1 : 0);
    fvCenteringValues.clear();
    fvScalingValues.clear();
    std::vector<double> centres, scales;
    for (GZLDesignMatrixEffect* effect : fvEffects) {
        const int s = effect->GetSize();
        effect->SortFactorTable();
        effect->SetStart(fParamSize - thresholds);
        if (fbTransformedScale) {
            effect->GetTransformingValues4Effect(fDataStats, centres, scales);
            for (int j = 0; j < s && j < static_cast<int>(centres.size()); ++j) {
                if (!IsFinite(centres[j]) || !IsFinite(scales[j]))
                    return GZLStatus::Error(GZLStatus::kInvalidRecordsOverflow);
                fvCenteringValues.push_back(centres[j]);
                fvScalingValues.push_back(scales[j]);
            }
        }
        fParamSize += s;
    }
    if (fDistType == AkConst::DIST_NOMINAL_MULTINOMIAL)
        fParamSizeNominal = (fDependentSize - 1) * fParamSize;
    // A factor of many levels makes a design whose information matrix no memory holds: that is
    // refused now, with the parameter count, before any pass or matrix is sized by it.
    const AkStatus size = CheckInformationMatrixSize();
    if (size.IsError())
        return size;
    SetRowLayout(fParamSize - thresholds);
    if (fbTransformedScale) {
        if (ordinal)
            ComputeExtendedScaleMatrix();
        else if (fDistType == AkConst::DIST_NOMINAL_MULTINOMIAL)
            ComputeExtendedScaleMatrixNominal();
        else
            ComputeScaleMatrix();
    }
    if (fPackState != PackState::kReady || fPackedWidth != fParamSize)
        PlanPackedRows();
    // Every rejected record is reported, not only a rejected last one.
    return GetSkippedRecordsStatus();
}

AkStatus GZLDesignMatrix::CheckInformationMatrixSize() const {
    // The parameters, with the scale or the negative binomial k that a fit may add, and the
    // packed lower triangle of their information matrix.
    const double n = static_cast<double>(GetParamSize()) + 1.0;
    const double neededKB = n * (n + 1.0) / 2.0 * sizeof(double) / 1024.0;
    const double allowedKB = std::max<double>(fSettings.GetMemCacheKB(), kDefaultInformationMatrixKB);
    if (neededKB <= allowedKB)
        return AkStatus();
    AkStatus refused = GZLStatus::Error(GZLStatus::kInformationMatrixTooLarge);
    refused.SetDiscreteDatum(0, GetParamSize());
    refused.SetDiscreteDatum(1, static_cast<long>(std::ceil(neededKB / 1024.0)));
    refused.SetDiscreteDatum(2, static_cast<long>(allowedKB / 1024.0));
    return refused;
}

AkStatus GZLDesignMatrix::GetSkippedRecordsStatus() const {
    if (fNumOfRecords >= fTotalRecords)
        return AkStatus();
    AkStatus skipped = GZLStatus::Warning(GZLStatus::kInvalidRecords);
    skipped.SetDiscreteDatum(0, fTotalRecords - fNumOfRecords);
    return skipped;
}

AkStatus GZLDesignMatrix::NewRow(const Record& r, GZLDesignMatrixRow& row, bool skipResponse) const {
    const AkStatus status = CheckRecord(r, skipResponse);
    if (!status.IsOK())
        return status;
    FillRow(r, row);
    return AkStatus();
}

void GZLDesignMatrix::FillRow(const Record& r, GZLDesignMatrixRow& row) const {
    const int size = fDistType == AkConst::DIST_ORDINAL_MULTINOMIAL ? fParamSize - fDependentSize + 1 : fParamSize;
    // Every column is written when the intercept and the plain columns take them all.
    if (fbPlainColumnsFillRow)
        row.InitializeForOverwrite(size);
    else
        row.Initialize(size);
    FillValues(r, row.effectValues.data(), row);
}

void GZLDesignMatrix::FillValues(const Record& r, double* x, GZLDesignMatrixRow& row) const {
    if (fDistType != AkConst::DIST_ORDINAL_MULTINOMIAL && fbInterceptUse && fParamSize > 0)
        x[0] = 1.0;
    if (fbTransformedScale) {
        for (const PlainColumn& c : fvPlainColumns) {
            const double v = c.variable < r.Size() ? r[c.variable] : AkMV::Missing();
            if (AkMV::IsMissing(v) || c.scale == 0.0) {
                x[c.column] = AkMV::Missing();
                row.invalid = true;
            } else {
                x[c.column] = (v - c.centre) / c.scale;
            }
        }
    } else if (fPlainRunVariable >= 0 && fPlainRunVariable + static_cast<int>(fvPlainColumns.size()) <= r.Size()) {
        // The plain columns side by side, from variables side by side: one copy. They are
        // covariates (the settings take no effect over a variable that is not one), so none is
        // missing in a record that passed its checks.
        std::memcpy(x + fPlainRunColumn, r.GetAll() + fPlainRunVariable, fvPlainColumns.size() * sizeof(double));
    } else {
        for (const PlainColumn& c : fvPlainColumns) {
            const double v = c.variable < r.Size() ? r[c.variable] : AkMV::Missing();
            x[c.column] = v;
            if (AkMV::IsMissing(v))
                row.invalid = true;
        }
    }
    // Other effects write the row's own values, which x is whenever there are other effects.
    for (const GZLDesignMatrixEffect* effect : fvOtherEffects) {
        const bool ok = fbTransformedScale ? effect->GetTransformedValues(r, row.effectValues)
                                           : effect->GetValues(r, row.effectValues);
        if (!ok)
            row.invalid = true;
    }
    fpDPStrategy->GetValues(r, row);
    if (fbReadOffset)
        fpOFStrategy->GetValue(r, row);
    if (fbTransformedResponse) {
        const DataStat& dep = fDataStats.GetDependentStat();
        if (dep.stdDev != 0.0) {
            row.dependent -= dep.mean;
            row.offset -= dep.mean;
        }
    }
    if (fbReadFrequency)
        fpFWStrategy->GetValue(r, row);
    if (fbReadScaleWeight)
        fpOWStrategy->GetValue(r, row);
    if (fbReadCategory)
        fpBIStrategy->GetValue(r, row);
}

void GZLDesignMatrix::SetRowLayout(int rowSize) {
    fvPlainColumns.clear();
    fvOtherEffects.clear();
    for (const GZLDesignMatrixEffect* effect : fvEffects) {
        const std::vector<int>& covariates = effect->GetCovariates();
        const int column = effect->GetStart();
        const bool plain = effect->GetNumOfFactors() == 0 && covariates.size() == 1 &&
                           effect->GetCovMultiplicities().size() == 1 && effect->GetCovMultiplicities()[0] == 1 &&
                           effect->GetSize() == 1 && covariates[0] >= 0 && covariates[0] <= fSettings.GetMaxIndex() &&
                           column >= 0 && column < rowSize &&
                           (!fbTransformedScale || (!effect->GetCentres().empty() && !effect->GetScales().empty()));
        if (plain)
            fvPlainColumns.push_back({covariates[0], column, fbTransformedScale ? effect->GetCentres()[0] : 0.0,
                                      fbTransformedScale ? effect->GetScales()[0] : 1.0});
        else
            fvOtherEffects.push_back(effect);
    }
    // Plain columns that are adjacent columns of adjacent variables, in order, are copied at once.
    bool run = !fvPlainColumns.empty();
    for (std::size_t i = 1; run && i < fvPlainColumns.size(); ++i) {
        const int k = static_cast<int>(i);
        run = fvPlainColumns[i].variable == fvPlainColumns[0].variable + k &&
              fvPlainColumns[i].column == fvPlainColumns[0].column + k;
    }
    fPlainRunVariable = run ? fvPlainColumns[0].variable : -1;
    fPlainRunColumn = run ? fvPlainColumns[0].column : -1;
    // Whether the intercept's column and the plain columns are every column of the row.
    std::vector<bool> written(static_cast<std::size_t>(std::max(rowSize, 0)), false);
    if (fDistType != AkConst::DIST_ORDINAL_MULTINOMIAL && fbInterceptUse && rowSize > 0)
        written[0] = true;
    for (const PlainColumn& c : fvPlainColumns)
        written[static_cast<std::size_t>(c.column)] = true;
    fbPlainColumnsFillRow =
        fvOtherEffects.empty() && std::find(written.begin(), written.end(), false) == written.end();
}

bool GZLDesignMatrix::NewPass() {
    if (fpMultiPassData == nullptr)
        return false;
    if (fPackState == PackState::kReady) {
        fPackedCursor = 0;
        fpBIStrategy->NewPass();
        return true;
    }
    if (fpBIStrategy->NeedsPatternPass() && !CountPatternsAgain())
        return false;
    const int reason = fpMultiPassData->NewPass();
    fpBIStrategy->NewPass();
    // A pass that starts from the first record keeps its rows; one left unfinished before is
    // started again.
    if (reason == 0 && (fPackState == PackState::kPlanned || fPackState == PackState::kFilling)) {
        fPackState = PackState::kFilling;
        fPackedRows = 0;
    }
    return reason == 0;
}

bool GZLDesignMatrix::CountPatternsAgain() {
    if (fpMultiPassData->NewPass() != 0)
        return false;
    fpBIStrategy->StartReInput();
    while (fpMultiPassData->HasMore()) {
        const Record* r = fpMultiPassData->Next();
        if (r != nullptr && RecordIsValid(*r, false))
            fpBIStrategy->InputRecord(*r);
    }
    fpBIStrategy->EndInput();
    return true;
}

void GZLDesignMatrix::PlanPackedRows() {
    DropPackedRows();
    const int kb = fSettings.GetMemCacheKB();
    if (kb <= 0 || !CanPackRows())
        return;
    fPackedWidth = fDistType == AkConst::DIST_ORDINAL_MULTINOMIAL ? fParamSize - fDependentSize + 1 : fParamSize;
    if (fPackedWidth < 0 || fNumOfRecords <= 0)
        return;
    const double limit = 1024.0 * static_cast<double>(kb);
    if (PackedBytes(kPackedScalars) <= limit) {
        fPackState = PackState::kPlanned;
        fPackedCapacity = fNumOfRecords;
    }
}

bool GZLDesignMatrix::RowKnownBeforeFirstPass() const {
    if (fbTransformedScale || fDistType == AkConst::DIST_ORDINAL_MULTINOMIAL ||
        fDistType == AkConst::DIST_NOMINAL_MULTINOMIAL)
        return false;
    for (const GZLDesignMatrixEffect* effect : fvEffects) {
        const std::vector<int>& covariates = effect->GetCovariates();
        if (effect->GetNumOfFactors() != 0 || covariates.size() != 1 || effect->GetCovMultiplicities().size() != 1 ||
            effect->GetCovMultiplicities()[0] != 1 || effect->GetSize() != 1 || covariates[0] < 0 ||
            covariates[0] > fSettings.GetMaxIndex())
            return false;
    }
    return true;
}

void GZLDesignMatrix::StartFirstPassFill() {
    DropPackedRows();
    const int kb = fSettings.GetMemCacheKB();
    if (kb <= 0 || !CanPackRows() || !RowKnownBeforeFirstPass())
        return;
    const int width = (fbInterceptUse ? 1 : 0) + fNEffects;
    // The most rows PlanPackedRows would keep under the limit.
    const double rowBytes = static_cast<double>(width + kPackedScalars) * sizeof(double) + 1.0 + fPackedRowExtraBytes;
    const double capacity = std::min(std::floor(1024.0 * static_cast<double>(kb) / rowBytes), double(INT_MAX));
    if (capacity < 1.0)
        return;
    // The layout the end of the first pass fixes: every effect one column, in order.
    int column = fbInterceptUse ? 1 : 0;
    for (GZLDesignMatrixEffect* effect : fvEffects)
        effect->SetStart(column++);
    fParamSize = width;
    SetRowLayout(width);
    fPackedWidth = width;
    fPackedCapacity = static_cast<int>(capacity);
    fbFirstPassFill = true;
    fpPackedValues = AllocatePackedRows(static_cast<std::size_t>(width));
    fpPackedInvalid = ReservePacked(PackedInvalidValues(static_cast<std::size_t>(fPackedCapacity)));
    if (!fpPackedValues || !fpPackedInvalid) {
        DropPackedRows();
        return;
    }
    fPackState = PackState::kFilling;
    fPackedRows = 0;
    // The intercept and one run of adjacent covariates make the whole row, and a single
    // response is the only scalar a strategy writes: such a row is the covariates copied and
    // the response stored. A single 0/1 dependent's strategy writes nothing into the row, and
    // the key its GetValue would load is the one its InputRecord has just loaded from the same
    // record.
    fpPlainRowResponse = nullptr;
    if (fbPlainColumnsFillRow && fPlainRunVariable >= 0 && fRowVaryingScalars == 1u << kPackedDependent &&
        !fbReadOffset && !fbReadFrequency && !fbReadScaleWeight && !fbCategoryWritesRow && !fbTransformedResponse &&
        typeid(*fpDPStrategy) == typeid(GZLDPSingle))
        fpPlainRowResponse = static_cast<const GZLDPSingle*>(fpDPStrategy);
    fbPlainCheckCopiesRow = fpPlainRowResponse != nullptr && fPlainCheck != kPlainNone &&
                            fAdjacentCovariates == fPlainRunVariable &&
                            fNCovariates == static_cast<int>(fvPlainColumns.size());
}

bool GZLDesignMatrix::FirstPassRowsServePatterns() const {
    // A single 0/1 dependent keeps the first pass's rows only when every record is its own
    // pattern (its aggregated rows are then the packed rows in their order). Repeated hashes call
    // for the patterns to be counted again from the records before the next pass, which a pass
    // over packed rows would not make; patterns kept in a dictionary leave the rows to the first
    // later pass, as before.
    if (fDistType != AkConst::DIST_BINOMIAL || !fSettings.IsSingleDependentForBinomial())
        return true;
    return fpBIStrategy->AggregateRowsAreRecordRows();
}

void GZLDesignMatrix::EndFirstPassFill(bool sourceStoppedEarly) {
    if (!fbFirstPassFill)
        return;
    fbFirstPassFill = false;
    fbPlainCheckCopiesRow = false;
    if (fPackState != PackState::kFilling || sourceStoppedEarly || fPackedRows != fNumOfRecords ||
        !FirstPassRowsServePatterns()) {
        DropPackedRows();
        return;
    }
    const std::size_t rows = static_cast<std::size_t>(fPackedRows);
    TrimPacked(fpPackedValues, rows * static_cast<std::size_t>(fPackedWidth));
    for (PackedBlock& column : fpPackedScalars) {
        if (column)
            TrimPacked(column, rows);
    }
    TrimPacked(fpPackedInvalid, PackedInvalidValues(rows));
    fPackedCapacity = fPackedRows;
    fPackState = PackState::kReady;
    fPackedCursor = fPackedRows;
}

double GZLDesignMatrix::PackedBytes(int scalarColumns) const {
    return static_cast<double>(fNumOfRecords) *
           (static_cast<double>(fPackedWidth + scalarColumns) * sizeof(double) + 1.0 + fPackedRowExtraBytes);
}

double GZLDesignMatrix::GetPackedBytes() const {
    if (fPackState != PackState::kReady)
        return fPackState == PackState::kOff ? 0.0 : PackedBytes(kPackedScalars);
    int stored = 0;
    for (const PackedBlock& column : fpPackedScalars)
        stored += column != nullptr ? 1 : 0;
    return PackedBytes(stored);
}

void GZLDesignMatrix::PackedFree::operator()(double* p) const {
#if defined(__linux__)
    if (mappedBytes > 0) {
        munmap(p, mappedBytes);
        return;
    }
#endif
    std::free(p);
}

namespace {

// Blocks of at least this size start on its boundary and ask for large pages.
constexpr std::size_t kLargePage = std::size_t(2) << 20;

std::size_t RoundUpToLargePage(std::size_t bytes) {
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

} // namespace

GZLDesignMatrix::PackedBlock GZLDesignMatrix::ReservePacked(std::size_t n) {
#if defined(__linux__)
    if (n > SIZE_MAX / sizeof(double) - 2 * kLargePage)
        return PackedBlock(nullptr);
    const std::size_t rounded = RoundUpToLargePage(std::max<std::size_t>(n, 1) * sizeof(double));
    const std::size_t span = rounded + kLargePage;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        return PackedBlock(nullptr);
    // The reservation's head and tail around the aligned block given back.
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
    if (aligned > start)
        munmap(p, aligned - start);
    const std::uintptr_t end = aligned + rounded;
    if (start + span > end)
        munmap(reinterpret_cast<void*>(end), start + span - end);
#if defined(MADV_HUGEPAGE)
    madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
#endif
    return PackedBlock(reinterpret_cast<double*>(aligned), PackedFree{rounded});
#else
    (void)n;
    return PackedBlock(nullptr);
#endif
}

void GZLDesignMatrix::TrimPacked(PackedBlock& block, std::size_t n) {
#if defined(__linux__)
    std::size_t& mapped = block.get_deleter().mappedBytes;
    const std::size_t keep = RoundUpToLargePage(std::max<std::size_t>(n, 1) * sizeof(double));
    if (!block || mapped == 0 || keep >= mapped)
        return;
    munmap(reinterpret_cast<char*>(block.get()) + keep, mapped - keep);
    mapped = keep;
#else
    (void)block;
    (void)n;
#endif
}

GZLDesignMatrix::PackedBlock GZLDesignMatrix::AllocatePackedRows(std::size_t valuesPerRow) const {
    const std::size_t n = static_cast<std::size_t>(fPackedCapacity) * valuesPerRow;
    return fbFirstPassFill ? ReservePacked(n) : AllocatePacked(n);
}

GZLDesignMatrix::PackedBlock GZLDesignMatrix::AllocatePacked(std::size_t n) {
    // Blocks of at least 2 MB start on a 2 MB boundary and ask for large pages: a million rows
    // of 21 columns fault in a hundred pages instead of fifty thousand.
    const std::size_t bytes = std::max<std::size_t>(n, 1) * sizeof(double);
    if (bytes < kLargePage)
        return PackedBlock(static_cast<double*>(std::malloc(bytes)));
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* p = std::aligned_alloc(kLargePage, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (p != nullptr)
        madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return PackedBlock(static_cast<double*>(p));
}

void GZLDesignMatrix::DropPackedRows() {
    fPackState = PackState::kOff;
    fPackedRows = 0;
    fPackedCursor = 0;
    fPackedCapacity = 0;
    fbFirstPassFill = false;
    fpPlainRowResponse = nullptr;
    fbPlainCheckCopiesRow = false;
    fpPackedValues.reset();
    for (PackedBlock& column : fpPackedScalars)
        column.reset();
    fpPackedInvalid.reset();
}

inline bool GZLDesignMatrix::StorePackedScalar(int which, std::size_t at, double value) {
    PackedBlock& column = fpPackedScalars[which];
    double& constant = fPackedScalarConstant[which];
    if (column) {
        column[at] = value;
        return true;
    }
    // Compared bit for bit, so that a missing value or a negative zero is kept as it came.
    if (at == 0 || std::memcmp(&value, &constant, sizeof(double)) == 0) {
        constant = value;
        return true;
    }
    return StartPackedScalarColumn(which, at, value);
}

bool GZLDesignMatrix::StartPackedScalarColumn(int which, std::size_t at, double value) {
    PackedBlock& column = fpPackedScalars[which];
    column = AllocatePackedRows(1);
    if (!column)
        return false;
    std::fill(column.get(), column.get() + at, fPackedScalarConstant[which]);
    column[at] = value;
    return true;
}

void GZLDesignMatrix::FillPackedRow(const Record& r) {
    if (fpPlainRowResponse != nullptr && fPackedRows > 0 && fPackedRows < fPackedCapacity &&
        fPlainRunVariable + static_cast<int>(fvPlainColumns.size()) <= r.Size()) {
        // FillValues and PackCurrentScalars of such a row, after the first one has kept the
        // scalars that every row shares.
        const int at = fPackedRows;
        double* covariates = fpPackedValues.get() +
                             static_cast<std::size_t>(at) * static_cast<std::size_t>(fPackedWidth) + fPlainRunColumn;
        std::memcpy(covariates, r.GetAll() + fPlainRunVariable, fvPlainColumns.size() * sizeof(double));
        FinishPlainPackedRow(r, covariates);
        // This class's own RowPacked does nothing; a row not kept dropped every row.
        if (!fbOwnRecordCheck && fPackedRows > at)
            RowPacked(at);
        return;
    }
    // A row of the first pass's layout with every column written goes straight into its place.
    if (!fbPlainColumnsFillRow || !fpPackedValues || fParamSize != fPackedWidth ||
        fDistType == AkConst::DIST_ORDINAL_MULTINOMIAL) {
        FillRow(r, fCurrentRow);
        PackCurrentRow(fRowVaryingScalars);
        return;
    }
    if (fPackedRows >= fPackedCapacity) {
        DropPackedRows();
        return;
    }
    const std::size_t at = static_cast<std::size_t>(fPackedRows);
    fCurrentRow.InitializeScalars();
    FillValues(r, fpPackedValues.get() + at * static_cast<std::size_t>(fPackedWidth), fCurrentRow);
    PackCurrentScalars(at, fRowVaryingScalars);
}

void GZLDesignMatrix::PackCurrentRow(unsigned varying) {
    const GZLDesignMatrixRow& row = fCurrentRow;
    // The first pass counted the rows a pass serves; more, or a row of another width, means the
    // records changed, and the rows are not kept. While the first pass fills them, more rows
    // than the memory limit allows are not kept either.
    if (fPackedRows >= fPackedCapacity || static_cast<int>(row.effectValues.size()) != fPackedWidth) {
        DropPackedRows();
        return;
    }
    const std::size_t at = static_cast<std::size_t>(fPackedRows);
    if (!fpPackedValues) {
        fpPackedValues = AllocatePackedRows(static_cast<std::size_t>(fPackedWidth));
        fpPackedInvalid = AllocatePacked(PackedInvalidValues(static_cast<std::size_t>(fPackedCapacity)));
        // Without the memory the rows are read from the records as before.
        if (!fpPackedValues || !fpPackedInvalid) {
            DropPackedRows();
            return;
        }
    }
    if (fPackedWidth > 0)
        std::memcpy(fpPackedValues.get() + at * static_cast<std::size_t>(fPackedWidth), row.effectValues.data(),
                    static_cast<std::size_t>(fPackedWidth) * sizeof(double));
    PackCurrentScalars(at, varying);
}

void GZLDesignMatrix::PackCurrentScalars(std::size_t at, unsigned varying) {
    const GZLDesignMatrixRow& row = fCurrentRow;
    // A scalar outside `varying` holds the same value in every row: after the first row's, it
    // is not looked at.
    const auto store = [this, at, varying](int which, double value) {
        return (at > 0 && (varying >> which & 1u) == 0) || StorePackedScalar(which, at, value);
    };
    if (!store(kPackedDependent, row.dependent) || !store(kPackedEvents, row.events) ||
        !store(kPackedTrials, row.trials) || !store(kPackedFrequency, row.frequencyWeight) ||
        !store(kPackedOmega, row.omegaWeight) || !store(kPackedOffset, row.offset)) {
        DropPackedRows();
        return;
    }
    PackedInvalid()[at] = row.invalid ? 1 : 0;
    ++fPackedRows;
    RowPacked(static_cast<int>(at));
}

void GZLDesignMatrix::EndPackedFill() {
    if (fPackState != PackState::kFilling)
        return;
    if (fPackedRows == fNumOfRecords) {
        fPackState = PackState::kReady;
        fPackedCursor = fPackedRows;
    } else {
        DropPackedRows();
    }
}

void GZLDesignMatrix::LoadPackedRow(int index) {
    LoadPackedRow(index, fCurrentRow);
}

void GZLDesignMatrix::LoadPackedRow(int index, GZLDesignMatrixRow& row) const {
    const std::size_t at = static_cast<std::size_t>(index);
    row.effectValues.resize(static_cast<std::size_t>(fPackedWidth));
    if (fPackedWidth > 0)
        std::memcpy(row.effectValues.data(), fpPackedValues.get() + at * static_cast<std::size_t>(fPackedWidth),
                    static_cast<std::size_t>(fPackedWidth) * sizeof(double));
    const auto scalar = [this, at](int which) {
        return fpPackedScalars[which] ? fpPackedScalars[which][at] : fPackedScalarConstant[which];
    };
    row.dependent = scalar(kPackedDependent);
    row.events = scalar(kPackedEvents);
    row.trials = scalar(kPackedTrials);
    row.frequencyWeight = scalar(kPackedFrequency);
    row.omegaWeight = scalar(kPackedOmega);
    row.offset = scalar(kPackedOffset);
    row.invalid = GetPackedInvalid()[at] != 0;
    TrimRow(row);
}

GZLDesignMatrixRow* GZLDesignMatrix::PackedRow(int index) {
    if (fPackState != PackState::kReady || index < 0 || index >= fPackedRows)
        return nullptr;
    LoadPackedRow(index);
    fPackedCursor = index + 1;
    return &fCurrentRow;
}

GZLDesignMatrixRow* GZLDesignMatrix::Next() {
    if (fpMultiPassData == nullptr)
        return nullptr;
    if (fPackState == PackState::kReady) {
        if (fPackedCursor >= fPackedRows)
            return nullptr;
        LoadPackedRow(fPackedCursor++);
        return &fCurrentRow;
    }
    for (;;) {
        if (!fpMultiPassData->HasMore()) {
            EndPackedFill();
            return nullptr;
        }
        const Record* r = fpMultiPassData->Next();
        if (r == nullptr)
            continue;
        if (NewRow(*r, fCurrentRow, false).IsOK())
            break;
    }
    if (fPackState == PackState::kFilling)
        PackCurrentRow();
    TrimCurrentRow();
    return &fCurrentRow;
}

void GZLDesignMatrix::TrimCurrentRow() {
    TrimRow(fCurrentRow);
}

void GZLDesignMatrix::TrimRow(GZLDesignMatrixRow& row) const {
    if (fbParamSizeSet) {
        const int n = fDistType == AkConst::DIST_ORDINAL_MULTINOMIAL ? fParamSizeOverride - fDependentSize + 1
                                                                      : fParamSizeOverride;
        if (n >= 0 && n < static_cast<int>(row.effectValues.size()))
            row.effectValues.resize(n);
    }
}

int GZLDesignMatrix::GetParamSize() const {
    if (fDistType == AkConst::DIST_NOMINAL_MULTINOMIAL)
        return fbParamSizeSet ? fParamSizeNominalOverride : fParamSizeNominal;
    return fbParamSizeSet ? fParamSizeOverride : fParamSize;
}

int GZLDesignMatrix::GetParamSizeNominal() const {
    return fbParamSizeSet ? fParamSizeNominalOverride : fParamSizeNominal;
}

bool GZLDesignMatrix::SetParamSize(int k) {
    if (k < 0 || k > fParamSize)
        return false;
    fbParamSizeSet = true;
    fParamSizeOverride = k;
    if (fDistType == AkConst::DIST_NOMINAL_MULTINOMIAL) {
        fParamSizeNominal = k * (fDependentSize - 1);
        fParamSizeNominalOverride = fParamSizeNominal;
    }
    return true;
}

void GZLDesignMatrix::ComputeScaleMatrix() {
    const std::vector<double>& c = fvCenteringValues;
    const std::vector<double>& s = fvScalingValues;
    const int n = fParamSize;
    Zeroed(fScaleMatrix, n, n);
    Zeroed(fScaleInvMatrix, n, n);
    if (fbInterceptUse) {
        if (n == 0)
            return;
        fScaleMatrix.SetElem(0, 0, 1.0);
        fScaleInvMatrix.SetElem(0, 0, 1.0);
        for (int i = 1; i < n && i - 1 < static_cast<int>(c.size()); ++i) {
            fScaleMatrix.SetElem(0, i, -c[i - 1] / s[i - 1]);
            fScaleMatrix.SetElem(i, i, 1.0 / s[i - 1]);
            fScaleInvMatrix.SetElem(0, i, c[i - 1]);
            fScaleInvMatrix.SetElem(i, i, s[i - 1]);
        }
    } else {
        for (int i = 0; i < n && i < static_cast<int>(c.size()); ++i) {
            fScaleMatrix.SetElem(i, i, 1.0 / s[i]);
            fScaleInvMatrix.SetElem(i, i, s[i]);
        }
    }
}

void GZLDesignMatrix::ComputeExtendedScaleMatrixNominal() {
    ComputeScaleMatrix();
    const int copies = fDependentSize - 1;
    if (copies < 1 || fScaleMatrix.GetNRows() == 0) {
        Zeroed(fExtendedScaleMatrixNominal, 0, 0);
        Zeroed(fExtendedScaleInvMatrixNominal, 0, 0);
        return;
    }
    fScaleMatrix.CreateBlockDiagonal(copies, fExtendedScaleMatrixNominal);
    fScaleInvMatrix.CreateBlockDiagonal(copies, fExtendedScaleInvMatrixNominal);
}

void GZLDesignMatrix::ComputeExtendedScaleMatrix() {
    const std::vector<double>& c = fvCenteringValues;
    const std::vector<double>& s = fvScalingValues;
    const int m = fDependentSize - 1;
    const int a = static_cast<int>(c.size());
    const int t = m + a;
    Zeroed(fExtendedScaleMatrix, t, t);
    Zeroed(fExtendedScaleInvMatrix, t, t);
    for (int i = 0; i < m; ++i) {
        fExtendedScaleMatrix.SetElem(i, i, 1.0);
        fExtendedScaleInvMatrix.SetElem(i, i, 1.0);
        for (int k = 0; k < a; ++k) {
            fExtendedScaleMatrix.SetElem(i, m + k, c[k] / s[k]);
            fExtendedScaleInvMatrix.SetElem(i, m + k, -c[k]);
        }
    }
    for (int k = 0; k < a; ++k) {
        fExtendedScaleMatrix.SetElem(m + k, m + k, 1.0 / s[k]);
        fExtendedScaleInvMatrix.SetElem(m + k, m + k, s[k]);
    }
    Zeroed(fAxScaleMatrix, a + 1, a + 1);
    Zeroed(fScaleMatrix, a + 1, a + 1);
    Zeroed(fScaleInvMatrix, a + 1, a + 1);
    fAxScaleMatrix.SetElem(0, 0, 1.0);
    fScaleMatrix.SetElem(0, 0, 1.0);
    fScaleInvMatrix.SetElem(0, 0, 1.0);
    for (int k = 0; k < a; ++k) {
        fAxScaleMatrix.SetElem(0, k + 1, c[k] / s[k]);
        fAxScaleMatrix.SetElem(k + 1, k + 1, 1.0 / s[k]);
        fScaleMatrix.SetElem(0, k + 1, -c[k] / s[k]);
        fScaleMatrix.SetElem(k + 1, k + 1, 1.0 / s[k]);
        fScaleInvMatrix.SetElem(0, k + 1, c[k]);
        fScaleInvMatrix.SetElem(k + 1, k + 1, s[k]);
    }
}

void GZLDesignMatrix::ComputeTypeIIIScaleMatrices(const AkBitSet& entered) {
    const std::vector<double>& c = fvCenteringValues;
    const std::vector<double>& s = fvScalingValues;
    const int nc = static_cast<int>(c.size());
    int n;
    if (fDistType == AkConst::DIST_ORDINAL_MULTINOMIAL)
        n = fParamSize + 2 - fSettings.GetDependentSize();
    else
        n = fParamSize;
    if (n < 0)
        n = 0;
    Zeroed(fTypeIIIScaleMatrix1, n, n);
    if (fTypeIIIScaleMatrix2.GetNRows() == n)
        fTypeIIIScaleMatrix2.Clear();
    else
        fTypeIIIScaleMatrix2.SetNRows(n, true);
    AkRectMatrix& r = fTypeIIIScaleMatrix1;
    AkSymMatrix& s2 = fTypeIIIScaleMatrix2;
    const bool leading = fDistType == AkConst::DIST_ORDINAL_MULTINOMIAL || fbInterceptUse;
    if (leading) {
        if (n == 0)
            return;
        r.SetElem(0, 0, 1.0);
        for (int i = 1; i < n && i - 1 < nc; ++i) {
            const int k = i - 1;
            if (entered.IsIn(i)) {
                r.SetElem(0, i, -c[k] / s[k]);
                r.SetElem(i, i, 1.0 / s[k]);
            } else {
                r.SetElem(i, i, s[k]);
                s2.SetElem(i, 0, c[k]);
            }
        }
        return;
    }
    for (int i = 0; i < n && i < nc; ++i) {
        if (entered.IsIn(i)) {
            r.SetElem(i, i, 1.0 / s[i]);
        } else {
            r.SetElem(i, i, s[i]);
            s2.SetElem(i, 0, c[i]);
        }
    }
}

void GZLDesignMatrix::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLDesignMatrix display start");
    DisplayText(1L, "Data statistics");
    fDataStats.Display();
    DisplayI("Total number of records in data set", fTotalRecords);
    DisplayI("Number of complete records", fNumOfRecords);
    DisplayI("Sum of frequency weights in complete cases", static_cast<int>(fNumOfCases));
    DisplayI("Parameter size", fParamSize);
    if (fParamSizeNominal > 0)
        DisplayI("Parameter size, nominal model", fParamSizeNominal);
    DisplayText(1L, "Effects: ");
    for (const GZLDesignMatrixEffect* effect : fvEffects)
        effect->Display();
    DisplayText(1L, "GZLDesignMatrix display end");
}

} // namespace GZLM_NAMESPACE_800
