/*
 * Builds and applies a multinomial logistic model whose reference category is stored last and has
 * no parameters. Every other category owns a block of fNBasic parameters, so parameter j of local
 * category k sits at k * fNBasic + j. Calls go from SetDepCatInfo to CreateParameters, then
 * UpdateXPrimeX per pattern row, IdentifyRedundancy and SetInitialEstimates; UncompressEstimates
 * brings fitted values back to full length for Score and GetDResiduals, and FinishErrors closes
 * the build. Pattern rows and data records have different layouts, hence two sets of offsets.
 * Errors stored in fStatus persist and make CreateParameters and FinishErrors return at once.
 */
#include "lsqcore/AkLogModel.h"

#include "lsqcore/AkFactorTables.h"
#include "lsqcore/AkLogRegSettings.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

namespace {

// The by-variable table: length variable count + 1, -1 but at the settings' covariates.
void FillByVariable(std::vector<int>& byVar, const AkLogRegSettings& settings, const std::vector<int>& offsets) {
    // With four variables, covariates {3, 1} and offsets {5, 6}, the table becomes {-1, 6, -1, 5,
    // -1}. A variable number can then be looked up directly instead of being searched for among
    // the covariates.
    byVar.assign(settings.GetVariableTypes().size() + 1, -1);
    const std::vector<int>& covariates = settings.GetCovariates();
    // The loop ends with the shorter list, so a covariate without an offset keeps -1.
    for (std::size_t i = 0; i < covariates.size() && i < offsets.size(); ++i) {
        const int c = covariates[i];
        if (c >= 0 && static_cast<std::size_t>(c) < byVar.size())
            byVar[c] = offsets[i];
    }
}

} // namespace

// The settings, their effect list and the cancel object are held by address and must outlive the
// model. An offset of -1 means that the column is absent. fNEffects counts the intercept as an
// effect of its own.
AkLogModel::AkLogModel(const AkLogRegSettings& settings, AkCancelInfo& cancel)
    : fpSettings(&settings),
      fRowFreqWeightOffset(-1),
      fRowRegrWeightOffset(-1),
      fRowDependentOffset(-1),
      fRecFreqWeightOffset(-1),
      fRecRegrWeightOffset(-1),
      fRecDependentOffset(-1),
      fpModelEffects(&settings.GetModelEffects()),
      fNEffects(settings.GetNModelEffects() + (settings.GetInterceptUse() ? 1 : 0)),
      fpFactorTables(nullptr),
      fRowsAdded(0),
      fNBasic(0),
      fNBasicNonRed(0),
      fNNonRed(0),
      fbParamsCreated(false),
      fbModelBuilt(false),
      fTotalWeight(0.0),
      fSampleSize(0.0),
      fWeightedRows(0),
      fpCancel(&cancel) {}

// The copy points to the same settings, effects, factor tables and cancel object, but has its own
// vectors. The X'X, Hessian and classification matrices are not carried over and both progress
// flags start false, so UpdateXPrimeX and SetInitialEstimates refuse the copy. Score still works,
// as it needs only the copied estimates, counts and positions.
AkLogModel::AkLogModel(const AkLogModel& other)
    : IAkRegModel(other),
      fpSettings(other.fpSettings),
      fvRowCovOffsets(other.fvRowCovOffsets),
      fvRowCovOffsetsByVar(other.fvRowCovOffsetsByVar),
      fRowFreqWeightOffset(other.fRowFreqWeightOffset),
      fRowRegrWeightOffset(other.fRowRegrWeightOffset),
      fRowDependentOffset(other.fRowDependentOffset),
      fvRecFactorOffsets(other.fvRecFactorOffsets),
      fvRecCovOffsets(other.fvRecCovOffsets),
      fvRecCovOffsetsByVar(other.fvRecCovOffsetsByVar),
      fRecFreqWeightOffset(other.fRecFreqWeightOffset),
      fRecRegrWeightOffset(other.fRecRegrWeightOffset),
      fRecDependentOffset(other.fRecDependentOffset),
      fvDepCategories(other.fvDepCategories),
      fvLocalIndices(other.fvLocalIndices),
      fvWeightedCounts(other.fvWeightedCounts),
      fvUnweightedCounts(other.fvUnweightedCounts),
      fpModelEffects(other.fpModelEffects),
      fNEffects(other.fNEffects),
      fpFactorTables(other.fpFactorTables),
      fRowsAdded(other.fRowsAdded),
      fBasicRedundancy(other.fBasicRedundancy),
      fRedundancy(other.fRedundancy),
      fvParameters(other.fvParameters),
      fvBasicParams(other.fvBasicParams),
      fNBasic(other.fNBasic),
      fNBasicNonRed(other.fNBasicNonRed),
      fNNonRed(other.fNNonRed),
      fvBasicNonRedLocal(other.fvBasicNonRedLocal),
      fbParamsCreated(false),
      fbModelBuilt(false),
      fvEstimates(other.fvEstimates),
      fvDesignRow(other.fvDesignRow),
      fvProbabilities(other.fvProbabilities),
      fTotalWeight(other.fTotalWeight),
      fSampleSize(other.fSampleSize),
      fWeightedRows(other.fWeightedRows),
      fvEffectFirst(other.fvEffectFirst),
      fvEffectCount(other.fvEffectCount),
      fpCancel(other.fpCancel),
      fStatus(other.fStatus),
      fvPosStart(other.fvPosStart),
      fvRowPos(other.fvRowPos),
      fvRecPos(other.fvRecPos),
      fvRowSinglePos(other.fvRowSinglePos) {}

AkLogModel::~AkLogModel() = default;

// Takes the layout of data records, which ExpandRow, Score and GetDResiduals read.
void AkLogModel::SetOffsets(const std::vector<int>& factorOffsets, const std::vector<int>& covariateOffsets,
                            int freqWeight, int regrWeight, int dependent) {
    fvRecFactorOffsets = factorOffsets;
    fvRecCovOffsets = covariateOffsets;
    fRecFreqWeightOffset = freqWeight;
    fRecRegrWeightOffset = regrWeight;
    fRecDependentOffset = dependent;
    FillByVariable(fvRecCovOffsetsByVar, *fpSettings, covariateOffsets);
    // Positions depend on both the offsets and the basic parameters. If the parameters do not
    // exist yet, CreateParameters builds the positions at its end, so offsets may be set before or
    // after it.
    if (!fvBasicParams.empty())
        BuildDesignPositions();
}

// Takes the layout of covariate-pattern rows, which UpdateXPrimeX and ExpandAndCompressRow read.
// Using a record here, or a pattern row in Score, would pick up the wrong columns.
void AkLogModel::SetPatternOffsets(const std::vector<int>& covariateOffsets, int freqWeight, int regrWeight,
                                   int dependent) {
    fvRowCovOffsets = covariateOffsets;
    fRowFreqWeightOffset = freqWeight;
    fRowRegrWeightOffset = regrWeight;
    fRowDependentOffset = dependent;
    FillByVariable(fvRowCovOffsetsByVar, *fpSettings, covariateOffsets);
    if (!fvBasicParams.empty())
        BuildDesignPositions();
}

// Flattens the covariate factors of each basic parameter into one list, a covariate of
// multiplicity m appearing m times. For an intercept, x, and x*x*z with x at 4 and z at 7,
// fvPosStart is {0, 0, 1, 4} and the positions are {4, 4, 4, 7}. The pattern and record lists
// share fvPosStart, so both must be filled in step.
void AkLogModel::BuildDesignPositions() {
    fvPosStart.assign(1, 0);
    fvRowPos.clear();
    fvRecPos.clear();
    auto at = [](const std::vector<int>& byVar, int c) {
        return c >= 0 && static_cast<std::size_t>(c) < byVar.size() ? byVar[c] : -1;
    };
    for (const AkRegrParameter& p : fvBasicParams) {
        const std::vector<int>& covs = p.GetCovariates();
        const std::vector<int>& mults = p.GetCovariateMultiplicities();
        for (std::size_t i = 0; i < covs.size(); ++i) {
            for (int m = 0; m < mults[i]; ++m) {
                fvRowPos.push_back(at(fvRowCovOffsetsByVar, covs[i]));
                fvRecPos.push_back(at(fvRecCovOffsetsByVar, covs[i]));
            }
        }
        fvPosStart.push_back(static_cast<int>(fvRowPos.size()));
    }
    const int n = static_cast<int>(fvBasicParams.size());
    // A shortcut for the row loops: most work with DesignValue is avoided when a parameter has no
    // covariate or exactly one. Parameters with more keep the kSeveralCovariates mark set here.
    fvRowSinglePos.assign(static_cast<std::size_t>(n), kSeveralCovariates);
    for (int j = 0; j < n; ++j) {
        // A single covariate without a position is stored as -1, which the row loops turn into a
        // NaN, just as DesignValue would.
        const int count = fvPosStart[j + 1] - fvPosStart[j];
        if (count == 0)
            fvRowSinglePos[j] = kNoCovariate;
        else if (count == 1)
            fvRowSinglePos[j] = std::max(fvRowPos[fvPosStart[j]], -1);
    }
}

// A covariate without a position gives a NaN, which the accumulator refuses.
double AkLogModel::DesignValue(const double* values, const std::vector<int>& positions, int basic) const {
    // An empty range leaves 1, the value of an intercept or of a parameter made of factors alone.
    // Positions {4, 4, 7} over values 2 at 4 and 5 at 7 give 2 * 2 * 5 = 20.
    double v = 1.0;
    for (int k = fvPosStart[basic]; k < fvPosStart[basic + 1]; ++k) {
        const int pos = positions[k];
        v *= pos >= 0 ? values[pos] : std::numeric_limits<double>::quiet_NaN();
    }
    return v;
}

// An absent weight column counts as 1. A frequency weight of 3 and a regression weight of 0.5 give
// 1.5.
double AkLogModel::RowWeight(const double* row) const {
    double w = fRowFreqWeightOffset >= 0 ? row[fRowFreqWeightOffset] : 1.0;
    if (fRowRegrWeightOffset >= 0)
        w *= row[fRowRegrWeightOffset];
    return w;
}

// Keeps the categories with a positive weighted count and moves the reference to the end. If
// categories 0, 2 and 3 of four are present and 2 is the reference, fvDepCategories is {0, 3, 2}
// and fvLocalIndices is {0, -1, 2, 1}. This is also where the factor tables are attached, without
// which CreateParameters answers kBadRequest.
AkStatus AkLogModel::SetDepCatInfo(AkFactorTables* tables) {
    fpFactorTables = tables;
    const AkFactorCounts::CountList* counts = tables != nullptr ? tables->GetDependCountsPtr() : nullptr;
    if (counts == nullptr || counts->empty()) {
        fStatus = AkStatus(AkLsqStatus::kTooFewCategories, false);
        return fStatus;
    }
    std::vector<int> present;
    for (std::size_t c = 0; c < counts->size(); ++c) {
        if ((*counts)[c].first > 0.0)
            present.push_back(static_cast<int>(c));
    }
    // A single category leaves nothing to contrast with the reference, so at least two are
    // required.
    if (present.size() <= 1) {
        fStatus = AkStatus(AkLsqStatus::kTooFewCategories, false);
        return fStatus;
    }
    const int setting = fpSettings->GetDependentRefCateg();
    int ref = -1;
    for (int c : present) {
        if (c == setting)
            ref = c;
    }
    // The setting was not found among the present categories. The value -2 takes the first present
    // category and other values take the last. Only a setting of 0 or more names a category, so
    // only then is its absence recorded in the status.
    if (ref < 0) {
        if (setting == -2) {
            ref = present.front();
        } else {
            ref = present.back();
            if (setting >= 0)
                fStatus = AkStatus(AkLsqStatus::kDependentReferenceAbsent, true);
        }
    }
    // The other categories keep their ascending order. The two count lists are filled in the same
    // order, since Score and SetInitialEstimates index them by local category.
    fvDepCategories.clear();
    fvWeightedCounts.clear();
    fvUnweightedCounts.clear();
    for (int c : present) {
        if (c == ref)
            continue;
        fvDepCategories.push_back(c);
        fvWeightedCounts.push_back((*counts)[c].first);
        fvUnweightedCounts.push_back((*counts)[c].second);
    }
    fvDepCategories.push_back(ref);
    fvWeightedCounts.push_back((*counts)[ref].first);
    fvUnweightedCounts.push_back((*counts)[ref].second);
    // Categories that are not present keep -1, by which GetDResiduals recognises a record that has
    // no place in the model.
    fvLocalIndices.assign(static_cast<std::size_t>(std::max(0, fpSettings->GetDependentNCategs())), -1);
    for (std::size_t k = 0; k < fvDepCategories.size(); ++k) {
        const int c = fvDepCategories[k];
        if (c < static_cast<int>(fvLocalIndices.size()))
            fvLocalIndices[c] = static_cast<int>(k);
    }
    fvProbabilities.assign(fvDepCategories.size(), 0.0);
    return fStatus;
}

// Creates the basic parameters for local category 0 first and then repeats them for the other
// non-reference categories. With 4 basic parameters and 3 categories there are 8 parameters, and
// basic parameter 1 of category 1 has index 5.
AkStatus AkLogModel::CreateParameters() {
    if (fStatus.IsError())
        return fStatus;
    const int nCat = GetDependentNCategs();
    if (fpFactorTables == nullptr || nCat < 2)
        return AkStatus(AkLsqStatus::kBadRequest, false);
    const int nBasic = fpFactorTables->CreateParameterIndices(0);
    // The product is formed in 64 bits because 50000 basic parameters times 50000 categories would
    // already overflow an int. The limit is tested before any parameter is created.
    const int64_t total = static_cast<int64_t>(nBasic) * (nCat - 1);
    if (total > GetMaxNMatrixRows()) {
        AkStatus st(AkLsqStatus::kTooManyParameters, false);
        st.SetDiscreteDatum(0, static_cast<long>(total));
        st.SetDiscreteDatum(1, GetMaxNMatrixRows());
        fStatus = st;
        return fStatus;
    }

    const bool intercept = fpSettings->GetInterceptUse();
    const int nSettingsEffects = static_cast<int>(fpModelEffects->size());
    fvEffectFirst.assign(nSettingsEffects, 0);
    fvEffectCount.assign(nSettingsEffects, 0);
    AkRegrParameter tmpl;
    tmpl.SetTargetCategory(0);
    // The intercept has to be pushed first: SetInitialEstimates and GetParamsForEffect both take
    // it to be parameter 0.
    if (intercept && !fpCancel->WillCancel()) {
        fvParameters.push_back(tmpl);
        fvBasicParams.push_back(tmpl);
    }
    std::vector<int> levels;
    for (int d = 0; d < nSettingsEffects; ++d) {
        if (fpCancel->IsCancel())
            break;
        AkRegrParameter p;
        p.SetTargetCategory(0);
        p.SetupFromEffect((*fpModelEffects)[d], d, 0);
        // The factor tables number the intercept as effect 0 when there is one, so the settings'
        // effect d is their effect d + 1. The effect vectors here are indexed by d itself.
        const int t = intercept ? d + 1 : d;
        const int n = fpFactorTables->GetNEffectParameters(t);
        fvEffectFirst[d] = static_cast<int>(fvParameters.size());
        fvEffectCount[d] = n;
        // An effect of covariates alone has one parameter and no levels to look up.
        if (n == 1 && p.GetNFactors() == 0) {
            fvParameters.push_back(p);
            fvBasicParams.push_back(p);
        } else {
            for (int i = 0; i < n; ++i) {
                AkRegrParameter q(p);
                // The levels are stored only if there is one for each factor of the effect;
                // otherwise the parameter keeps the categories it got from SetupFromEffect.
                if (fpFactorTables->GetParameterFactorValues(levels, t, i) &&
                    static_cast<int>(levels.size()) == q.GetNFactors())
                    q.GetCategories() = levels;
                fvParameters.push_back(q);
                fvBasicParams.push_back(q);
            }
        }
    }
    fNBasic = static_cast<int>(fvBasicParams.size());
    // The block for category 0 already exists and the reference, at nCat - 1, gets none. With two
    // categories the loop adds nothing.
    for (int k = 1; k <= nCat - 2; ++k) {
        for (int j = 0; j < fNBasic; ++j) {
            AkRegrParameter q(fvBasicParams[j]);
            q.SetTargetCategory(k);
            fvParameters.push_back(q);
        }
    }
    // The design row is the same for every category, so one matrix over the basic parameters is
    // enough to find the redundant ones.
    fpXPrimeX = std::make_unique<AkSymMatrix>(fNBasic, true);
    if (!fpXPrimeX->IsValidMatrix()) {
        AkStatus st(AkLsqStatus::kTooManyParameters, false);
        st.SetDiscreteDatum(0, static_cast<long>(fvParameters.size()));
        fStatus = st;
        return fStatus;
    }
    fvDesignRow.assign(fNBasic, 0.0);
    fvEstimates.assign(fvParameters.size(), 0.0);
    fbParamsCreated = true;
    fpClassification = std::make_unique<AkRectMatrix>(nCat, nCat, true);
    // This has to follow the creation of the basic parameters, as it reads their covariates; it
    // also puts into effect offsets that were set earlier.
    BuildDesignPositions();
    return fStatus;
}

// Adds weight * x * x' for one pattern row, where indices lists the basic parameters that apply to
// the row. A false return for a null row, a cancel, the wrong build stage or an index out of range
// comes before the matrix is touched, so such a row leaves no partial sum.
bool AkLogModel::UpdateXPrimeX(const double* row, const std::vector<int>& indices) {
    if (!fbParamsCreated || fbModelBuilt || row == nullptr || !fpXPrimeX || fpCancel->WillCancel())
        return false;
    const int n = static_cast<int>(indices.size());
    // The buffer only grows, so that it can be reused and never falls below what Score needs.
    fvDesignRow.resize(std::max<std::size_t>(fvDesignRow.size(), indices.size()));
    const int* single = fvRowSinglePos.size() >= static_cast<std::size_t>(fNBasic) ? fvRowSinglePos.data() : nullptr;
    bool ascending = true;
    for (int i = 0; i < n; ++i) {
        const int j = indices[i];
        if (j < 0 || j >= fNBasic)
            return false;
        // Without a complete shortcut table every parameter goes through DesignValue, which gives
        // the same values more slowly.
        const int pos = single != nullptr ? single[j] : kSeveralCovariates;
        fvDesignRow[i] = pos >= 0                   ? row[pos]
                         : pos == kNoCovariate      ? 1.0
                         : pos == kSeveralCovariates ? DesignValue(row, fvRowPos, j)
                                                     : std::numeric_limits<double>::quiet_NaN();
        // The test is strict, so a repeated index also sends the row to the general update.
        ascending = ascending && (i == 0 || j > indices[i - 1]);
    }
    const double w = RowWeight(row);
    if (ascending && w > 0.0 && fpXPrimeX->GetNRows() == fNBasic) {
        // Ascending indices (the usual layout): the pairs at or before each entry are exactly
        // those the general update adds to its row, in the same order and with the same products
        // (value times weight, times the other value).
        double* p = fpXPrimeX->AsVector().data();
        const int* ix = indices.data();
        const double* v = fvDesignRow.data();
        for (int i = 0; i < n; ++i) {
            const double vw = v[i] * w;
            // Only entries up to the diagonal are stored. Ascending indices guarantee ix[k] <=
            // ix[i], which keeps the writes inside this matrix row. With values {1, 2} and weight
            // 3, the second pass has vw = 6 and adds 6 and 12.
            double* rowStart = p + AkSymMatrix::PackedIndex(ix[i], 0);
            for (int k = 0; k <= i; ++k)
                rowStart[ix[k]] += vw * v[k];
        }
    } else if (!fpXPrimeX->UpdateXXSparse(n, indices, fvDesignRow, w)) {
        return false;
    }
    // IdentifyRedundancy reports kNothingToFit while this count is zero, so only rows really added
    // may raise it.
    ++fRowsAdded;
    return true;
}

bool AkLogModel::UpdateXPrimeX(const double* row) {
    if (fpFactorTables == nullptr || row == nullptr)
        return false;
    bool ok = false;
    // The tables translate the row's factor levels into basic parameter indices; when they report
    // failure the row is not added.
    const std::vector<int>& indices = fpFactorTables->GetRowParameterIndices(row, ok);
    if (!ok)
        return false;
    return UpdateXPrimeX(row, indices);
}

// Sweeps X'X to find which basic parameters can be estimated, then repeats the answer for each
// category. Membership in either redundancy set means the parameter is kept. With 3 basic
// parameters, the second redundant, and 3 categories, fRedundancy holds {0, 2, 3, 5},
// fvBasicNonRedLocal is {0, -1, 1}, fNBasicNonRed is 2 and fNNonRed is 4.
AkStatus AkLogModel::IdentifyRedundancy() {
    if (fRowsAdded == 0)
        fStatus = AkStatus(AkLsqStatus::kNothingToFit, false);
    else if (fbModelBuilt)
        fStatus = AkStatus(AkLsqStatus::kModelAlreadyBuilt, false);
    // The set needs its full size even when the sweeps are skipped for an error or a cancel,
    // because the loops below read it for every basic parameter.
    if (fBasicRedundancy.Size() != fNBasic)
        fBasicRedundancy.Resize(fNBasic, false);
    if (!fStatus.IsError() && fpXPrimeX && !fpCancel->WillCancel()) {
        // The diagonal is read before the first sweep because sweeping changes the matrix, and the
        // tolerance test needs the values from before.
        std::vector<double> diag;
        fpXPrimeX->GetDiagonal(diag);
        fBasicRedundancy.Resize(fNBasic, false);
        const double tol = fpSettings->GetTolerance();
        for (int j = 0; j < fNBasic; ++j)
            fpXPrimeX->Sweep(j, tol, diag, fBasicRedundancy, false);
    }
    const int nCat = GetDependentNCategs();
    fNBasicNonRed = 0;
    fNNonRed = 0;
    fRedundancy.Resize(static_cast<int>(fvParameters.size()), false);
    fvBasicNonRedLocal.assign(fNBasic, -1);
    for (int k = 0; k < nCat - 1; ++k) {
        for (int j = 0; j < fNBasic; ++j) {
            const bool kept = fBasicRedundancy.IsIn(j);
            fRedundancy.Set(k * fNBasic + j, kept);
            // Local numbers are given out once, in the first block, since they are the same for
            // each category.
            if (k == 0 && kept)
                fvBasicNonRedLocal[j] = fNBasicNonRed++;
        }
    }
    fNNonRed = fRedundancy.InSet();
    if (fpCancel->WillCancel())
        fStatus = AkStatus(AkLsqStatus::kCancelled, false);
    return fStatus;
}

// Starts from the intercept-only solution: each intercept is the log of its category's weighted
// count over that of the reference, and other estimates are 0. Counts of 20 and 30 against a
// reference of 50 give log 0.4 = -0.916 and log 0.6 = -0.511. IdentifyRedundancy must have run, as
// it sets the compressed length and block size.
AkStatus AkLogModel::SetInitialEstimates(std::vector<double>& estimates) {
    if (!fbParamsCreated)
        return AkStatus(AkLsqStatus::kBadRequest, false);
    if (fbModelBuilt)
        return AkStatus(AkLsqStatus::kModelAlreadyBuilt, false);
    if (fpCancel->WillCancel())
        return fStatus;
    estimates.assign(static_cast<std::size_t>(fNNonRed), 0.0);
    // The counts are divided and passed to a logarithm below. The negated test turns away a NaN as
    // well as zero and negative counts.
    for (double w : fvWeightedCounts) {
        if (!(w > 0.0))
            return AkStatus(AkLsqStatus::kBadRequest, false);
    }
    // The intercept is basic parameter 0; it leads every compressed block when it is kept.
    if (fNBasicNonRed > 0 && fpSettings->GetInterceptUse() && fBasicRedundancy.IsIn(0)) {
        const int nCat = GetDependentNCategs();
        const double ref = fvWeightedCounts[nCat - 1];
        for (int k = 0; k < nCat - 1; ++k)
            estimates[static_cast<std::size_t>(k) * fNBasicNonRed] = std::log(fvWeightedCounts[k] / ref);
    }
    return fStatus;
}

// Puts compressed results back at their full parameter positions, with 0 for redundant parameters.
// If fRedundancy holds {0, 2, 3, 5}, compressed {1, 2, 3, 4} becomes {1, 0, 2, 3, 0, 4}. Score
// depends on this full layout to find each category's block.
AkStatus AkLogModel::UncompressEstimates(const std::vector<double>& compressed, const AkSymMatrix& compressedInverse) {
    if (fpCancel->WillCancel())
        return AkStatus(AkLsqStatus::kCancelled, false);
    const int n = static_cast<int>(fvParameters.size());
    fvEstimates.assign(n, 0.0);
    std::size_t c = 0;
    // The second condition guards against a compressed vector that is too short; the remaining
    // estimates then stay 0.
    for (int i = 0; i < n && c < compressed.size(); ++i) {
        if (fRedundancy.IsIn(i))
            fvEstimates[i] = compressed[c++];
    }
    fpHessianGI = std::make_unique<AkSymMatrix>();
    compressedInverse.Expand(fRedundancy, *fpHessianGI);
    return fStatus;
}

// Gives the full design row of a data record, one value per basic parameter. The caller must
// supply at least fNBasic elements, as the vector is not enlarged here. A pending cancel also
// returns false, which Score reports as missing probabilities.
bool AkLogModel::ExpandRow(std::vector<double>& design, const double* record) {
    if (fpCancel->WillCancel() || fpFactorTables == nullptr || record == nullptr || fvPosStart.empty())
        return false;
    bool ok = false;
    const std::vector<int>& indices = fpFactorTables->GetRowParameterIndices(record, ok);
    if (!ok || design.size() < static_cast<std::size_t>(fNBasic))
        return false;
    // The indices name only the parameters that apply to this record, so values left from the
    // previous record would otherwise remain in the others.
    std::fill(design.begin(), design.begin() + fNBasic, 0.0);
    for (int j : indices) {
        if (j >= 0 && j < fNBasic)
            design[j] = DesignValue(record, fvRecPos, j);
    }
    return true;
}

// The sparse form: values[e] belongs to indices[e], and redundant parameters are still included.
// An index out of range keeps the value 0, and the outputs are filled even when the return value
// is false.
bool AkLogModel::ExpandRow(const double* record, std::vector<int>& indices, std::vector<double>& values) {
    if (fpFactorTables == nullptr || record == nullptr || fvPosStart.empty())
        return false;
    bool ok = false;
    indices = fpFactorTables->GetRowParameterIndices(record, ok);
    values.assign(indices.size(), 0.0);
    for (std::size_t e = 0; e < indices.size(); ++e) {
        const int j = indices[e];
        if (j >= 0 && j < fNBasic)
            values[e] = DesignValue(record, fvRecPos, j);
    }
    return ok;
}

// Gives a pattern row in the compressed numbering of the kept basic parameters. With local numbers
// {0, -1, 1} and design values 1, 7 and 4, the result is indices {0, 1} and values {1, 4}, with n
// = 2.
bool AkLogModel::ExpandAndCompressRow(const double* row, const std::vector<int>& indices, int& n,
                                      std::vector<int>& outIndices, std::vector<double>& outValues) const {
    n = 0;
    // Before IdentifyRedundancy has filled the local numbers the row counts as empty, and the call
    // still succeeds.
    if (fvBasicNonRedLocal.empty() || fvRowSinglePos.size() < fvBasicNonRedLocal.size()) {
        outIndices.clear();
        outValues.clear();
        return true;
    }
    // The outputs are written through their storage (grown once to the row's length, so that
    // later rows reuse it) and cut to the entries kept. A design value with one covariate
    // factor is that value (1 times it, exactly); one without is 1.
    outIndices.resize(indices.size());
    outValues.resize(indices.size());
    int* outIdx = outIndices.data();
    double* outVal = outValues.data();
    const int* local = fvBasicNonRedLocal.data();
    const int* single = fvRowSinglePos.data();
    for (int j : indices) {
        // The range tests must come first, since j indexes local in the last one.
        if (j < 0 || j >= fNBasic || local[j] < 0)
            continue;
        const int pos = single[j];
        const double v = pos >= 0                   ? row[pos]
                         : pos == kNoCovariate      ? 1.0
                         : pos == kSeveralCovariates ? DesignValue(row, fvRowPos, j)
                                                     : std::numeric_limits<double>::quiet_NaN();
        // A zero contributes nothing to sums over the row, so leaving it out saves work. A NaN
        // does not equal zero and is passed on.
        if (v == 0.0)
            continue;
        outIdx[n] = local[j];
        outVal[n] = v;
        ++n;
    }
    outIndices.resize(static_cast<std::size_t>(n));
    outValues.resize(static_cast<std::size_t>(n));
    return true;
}

bool AkLogModel::ExpandAndCompressRow(const double* row, int& n, std::vector<int>& outIndices,
                                      std::vector<double>& outValues) const {
    // On failure here or in the index lookup, n and the two output vectors are left as they were.
    if (fpFactorTables == nullptr || row == nullptr)
        return false;
    bool ok = false;
    const std::vector<int>& indices = fpFactorTables->GetRowParameterIndices(row, ok);
    if (!ok)
        return false;
    return ExpandAndCompressRow(row, indices, n, outIndices, outValues);
}

// Computes the category probabilities in the order of fvDepCategories, reference last, and returns
// the predicted category as its original code, not its local index. The design row is left in
// fvDesignRow, where GetDResiduals picks it up.
AkStatus AkLogModel::Score(const double* record, std::vector<double>& probabilities, int& predicted) {
    const int nCat = GetDependentNCategs();
    if (probabilities.size() < static_cast<std::size_t>(nCat))
        probabilities.resize(static_cast<std::size_t>(nCat));
    // A record that cannot be expanded is not an error: it gets missing probabilities and the
    // category -1, by which callers recognise it.
    if (nCat < 1 || !ExpandRow(fvDesignRow, record)) {
        predicted = -1;
        std::fill(probabilities.begin(), probabilities.end(), AkMV::Missing());
        return AkStatus();
    }
    const int ref = nCat - 1;
    fvEta.assign(static_cast<std::size_t>(nCat), 0.0);
    for (int k = 0; k < ref; ++k) {
        // The estimates of category k begin k full blocks in, redundant ones included as zeros.
        const double* b = fvEstimates.data() + static_cast<std::size_t>(k) * fNBasic;
        double eta = 0.0;
        for (int j = 0; j < fNBasic; ++j)
            eta += fvDesignRow[j] * b[j];
        fvEta[k] = eta;
    }
    const double eps = AkPower::gMachineEpsilon;
    // The reference has a linear predictor of 0, so it starts as the leading candidate with top =
    // 0. Categories within machine epsilon of the top are held as ties, and a clearly larger one
    // restarts the list.
    fvCandidates.assign(1, ref);
    double top = 0.0;
    for (int k = 0; k < ref; ++k) {
        if (fvEta[k] > top + eps) {
            fvCandidates.assign(1, k);
            top = fvEta[k];
        } else if (fvEta[k] > top - eps) {
            fvCandidates.push_back(k);
        }
    }
    // Subtracting the top keeps the exponents at about 0 or below, so large predictors do not
    // overflow and the sum is not zero. Predictors {800, 799, 0} become exponentials 1, 0.368 and
    // practically 0, giving probabilities 0.731, 0.269 and 0.
    double sum = 0.0;
    for (int k = 0; k < nCat; ++k) {
        double e = 0.0;
        AkPower::Exponent(fvEta[k] - top, e);
        probabilities[k] = e;
        sum += e;
    }
    for (int k = 0; k < nCat; ++k)
        probabilities[k] /= sum;

    // Ties go to the larger weighted count, then to the larger unweighted count, then to the lower
    // category code, so the outcome does not depend on where the reference is stored.
    int best = fvCandidates.front();
    for (std::size_t i = 1; i < fvCandidates.size(); ++i) {
        const int k = fvCandidates[i];
        if (fvWeightedCounts[k] > fvWeightedCounts[best] ||
            (fvWeightedCounts[k] == fvWeightedCounts[best] &&
             (fvUnweightedCounts[k] > fvUnweightedCounts[best] ||
              (fvUnweightedCounts[k] == fvUnweightedCounts[best] && fvDepCategories[k] < fvDepCategories[best]))))
            best = k;
    }
    predicted = fvDepCategories[best];
    return AkStatus();
}

// Writes one record's contribution to the score vector: (observed indicator - probability) *
// frequency weight * design value, in full parameter order. It also counts the record and adds it
// to the classification table, so calling it twice for a record counts that record twice.
void AkLogModel::GetDResiduals(std::vector<double>& out, const double* record) {
    if (fpCancel->WillCancel() || record == nullptr)
        return;
    const int nCat = GetDependentNCategs();
    int predicted = -1;
    // This must come before the loops below, because it fills both the probabilities and
    // fvDesignRow.
    Score(record, fvProbabilities, predicted);
    const double w = fRecFreqWeightOffset >= 0 ? record[fRecFreqWeightOffset] : 1.0;
    const double y = fRecDependentOffset >= 0 ? record[fRecDependentOffset] : AkMV::Missing();
    const long code = std::lround(y);
    const int observed =
        code >= 0 && code < static_cast<long>(fvLocalIndices.size()) ? fvLocalIndices[code] : -1;
    const std::size_t n = static_cast<std::size_t>(fNBasic) * (nCat > 1 ? nCat - 1 : 0);
    // An output vector that is too short is left untouched, and the record is not counted.
    if (out.size() < n)
        return;
    // A record without a local category or without a known level combination has no residual.
    if (observed < 0 || predicted < 0) {
        std::fill(out.begin(), out.begin() + n, 0.0);
        return;
    }
    for (int k = 0; k < nCat - 1; ++k) {
        // With category 0 observed, probabilities {0.7, 0.2} and weight 2, the factors are 0.6 and
        // -0.4. When the reference is observed no indicator is 1, so every factor is minus the
        // weighted probability.
        const double r = ((k == observed ? 1.0 : 0.0) - fvProbabilities[k]) * w;
        for (int j = 0; j < fNBasic; ++j)
            out[static_cast<std::size_t>(k) * fNBasic + j] = fvDesignRow[j] * r;
    }
    if (w != 0.0)
        ++fWeightedRows;
    // Score returns an original category code, while the table is indexed by local categories:
    // observed in rows, predicted in columns. Cells add up frequency weights, not record counts.
    const int predLocal = fvLocalIndices[predicted];
    if (fpClassification && predLocal >= 0)
        fpClassification->SetElem(observed, predLocal, fpClassification->GetElem(observed, predLocal) + w);
}

// Ends the build. Once fbModelBuilt is set, UpdateXPrimeX takes no more rows, and
// IdentifyRedundancy and SetInitialEstimates answer kModelAlreadyBuilt.
AkStatus AkLogModel::FinishErrors() {
    if (fStatus.IsError())
        return fStatus;
    // GetDResiduals raises fWeightedRows for records with a nonzero weight, so it has to run over
    // the data before this check. The negated comparison also catches a NaN total.
    if (fWeightedRows == 0 || fSampleSize == 0.0 || !(fTotalWeight > 0.0)) {
        fStatus = AkStatus(AkLsqStatus::kNoWeight, false);
        return fStatus;
    }
    fbModelBuilt = true;
    return fStatus;
}

// Effects are numbered with the intercept as 0 when it is used. For an intercept, a factor with 3
// parameters and a covariate, effect 1 gives first 1 and count 3, and effect 2 gives first 4 and
// count 1. The range lies in the block of category 0; add k * fNBasic for category k. On false the
// outputs are unchanged.
bool AkLogModel::GetParamsForEffect(int effect, int& first, int& count) const {
    const bool intercept = fpSettings->GetInterceptUse();
    if (intercept && effect == 0) {
        first = 0;
        count = 1;
        return true;
    }
    const int e = intercept ? effect - 1 : effect;
    if (e < 0 || e >= static_cast<int>(fvEffectFirst.size()))
        return false;
    first = fvEffectFirst[e];
    count = fvEffectCount[e];
    return true;
}

// Relies on SetDepCatInfo storing the reference last; with fewer than two categories there is no
// reference and the answer is 0.
int AkLogModel::GetDependentRefCateg() const {
    return fvDepCategories.size() < 2 ? 0 : fvDepCategories.back();
}

// Can be called at any stage of the build: each matrix is tested before it is printed, as it does
// not exist until its own step has run.
void AkLogModel::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkLogModel display start");
    // This prints the by-variable table, so the place in the list is the variable number and -1
    // marks a variable that has no covariate position.
    DisplayIV("Covariate pattern offsets:", fvRowCovOffsetsByVar);
    DisplayI("fRowFreqWeightOffset", fRowFreqWeightOffset);
    DisplayI("fRowRegrWeightOffset", fRowRegrWeightOffset);
    DisplayI("fRowDependentOffset", fRowDependentOffset);
    DisplayIV("fvRecFactorOffsets", fvRecFactorOffsets);
    DisplayIV("Covariate offsets:", fvRecCovOffsetsByVar);
    DisplayI("fRecFreqWeightOffset", fRecFreqWeightOffset);
    DisplayI("fRecRegrWeightOffset", fRecRegrWeightOffset);
    DisplayI("fRecDependentOffset", fRecDependentOffset);
    DisplayIV("Dependent categories in subpopulation, reference last", fvDepCategories);
    DisplayIV("Local indices of the dependent categories in subpopulation in consecutive numeration", fvLocalIndices);
    DisplayI("Reference category for dependent variable in subpopulation", GetDependentRefCateg());
    DisplayDV("Weighted counts of dependent categories in subpopulation, reference last", fvWeightedCounts, false);
    DisplayDV("Unweighted counts of dependent categories in subpopulation, reference last", fvUnweightedCounts,
              false);
    DisplayI("Total number of model effects", fNEffects);
    if (fpFactorTables != nullptr)
        DisplayText(1L, "Factor Tables pointer is non-zero");
    if (fpXPrimeX) {
        DisplayText(1L, "XPrimeXMatrix:");
        fpXPrimeX->Display();
    } else {
        DisplayText(1L, "XPrimeXMatrix pointer is 0");
    }
    DisplayI("Records added to matrix", fRowsAdded);
    DisplayText(1L, "Redundancy indicators for basic parameters");
    fBasicRedundancy.Display();
    DisplayText(1L, "Redundancy indicators for all parameters");
    fRedundancy.Display();
    if (fpHessianGI) {
        DisplayText(1L, "Pointer to the generalized inverse of Hessian (uncompressed)");
        fpHessianGI->Display();
    } else {
        DisplayText(1L, "fpHessianGI is 0");
    }
    DisplayI("Number of basic regression parameters", fNBasic);
    DisplayI("Number of all regression parameters", static_cast<int>(fvParameters.size()));
    DisplayI("Number of basic non-redundand parameters", fNBasicNonRed);
    DisplayI("Number of all non-redundand parameters", fNNonRed);
    DisplayIV("Vector of basic non-redundant parameter local indices", fvBasicNonRedLocal);
    DisplayB("fbParamsCreated", fbParamsCreated);
    DisplayB("fbModelBuilt", fbModelBuilt);
    DisplayDV("Parameter estimates", fvEstimates, false);
    DisplayD("fTotalWeight", fTotalWeight);
    DisplayD("fSampleSize", fSampleSize);
    DisplayI("fNWeightedRows", fWeightedRows);
    DisplayIV("Vector of first parameter indices", fvEffectFirst);
    DisplayIV("Vector of numbers of parameters for each effect", fvEffectCount);
    if (fpClassification) {
        DisplayText(1L, "Misclassification matrix");
        fpClassification->Display();
    } else {
        DisplayText(1L, "fpClassificationTable is 0");
    }
    DisplayText(1L, "AkLogModel display end");
}

} // namespace ReVero_820
