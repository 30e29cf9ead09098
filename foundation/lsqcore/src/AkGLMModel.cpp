/*
 * Fits a weighted least-squares model by summing the cross products of the design columns and the
 * dependent into one matrix, Z'Z, and sweeping it. CreateParameters comes first, then
 * UpdateZPrimeZ for each record, SetDepMeanAndTotalW, BuildModel, and a second pass of
 * GetDResiduals closed by FinishErrors. A record takes one of two routes, a sparse row with one
 * entry per effect or a dense row over all parameters, and both must give the same numbers. The
 * row buffers are members that even const methods overwrite, so calls on one model must not
 * overlap.
 */
#include "lsqcore/AkGLMModel.h"

#include "lsqcore/AkFactorTables.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkRegSettings.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkCrossProductAccumulator.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

// Positions start out as the variable indices of the settings, which fits records laid out in that
// order; SetOffsets replaces them for another layout. The settings, their model effects and the
// cancel object are held by pointer and must outlive the model. The fit statistics start as
// missing, so a reader can tell that no fit has filled them yet.
AkGLMModel::AkGLMModel(const AkRegSettings* settings, AkCancelInfo* cancel)
    : fpSettings(settings),
      fpCancel(cancel),
      fvFactorPositions(settings->GetFactors()),
      fvCovariatePositions(settings->GetCovariates()),
      fFreqWeightPosition(settings->GetFrequencyWeightVar()),
      fRegrWeightPosition(settings->GetRegrWeightVar()),
      fDependentPosition(settings->GetDependent()),
      fpModelEffects(&settings->GetModelEffects()),
      fNRecordsAdded(0),
      fpFactorTables(nullptr),
      fRedundancy(1),
      fbParamsCreated(false),
      fbModelBuilt(false),
      fMultipleRSquare(AkMV::Missing()),
      fRootMSE(AkMV::Missing()),
      fDepMean(AkMV::Missing()),
      fTotalWeight(AkMV::Missing()),
      fResidualSS(0.0),
      fTotalSS(0.0),
      fNResidualRecords(0),
      fbSparseLayout(false),
      fSparseEntries(0) {
    SetOffsets(fvFactorPositions, fvCovariatePositions, fFreqWeightPosition, fRegrWeightPosition,
               fDependentPosition);
}

AkGLMModel::~AkGLMModel() = default;

// Tells the model where each variable sits in the value array and rebuilds all that is derived
// from those positions. The map turns a variable index into its slot in the covariate list:
// covariates {4, 7} give a map of 8 entries with map[4] = 0, map[7] = 1 and -1 elsewhere. The slot
// then picks the entry of fvCovariatePositions, so that list must run parallel to the covariates
// of the settings.
void AkGLMModel::SetOffsets(const std::vector<int>& factorPositions, const std::vector<int>& covariatePositions,
                            int freqWeightPosition, int regrWeightPosition, int dependentPosition) {
    // The constructor passes the members themselves, which need no copy.
    if (&factorPositions != &fvFactorPositions)
        fvFactorPositions = factorPositions;
    if (&covariatePositions != &fvCovariatePositions)
        fvCovariatePositions = covariatePositions;
    fFreqWeightPosition = freqWeightPosition;
    fRegrWeightPosition = regrWeightPosition;
    fDependentPosition = dependentPosition;

    // The covariates are named by variable index in the parameters; the map gives each its slot.
    const std::vector<int>& covariates = fpSettings->GetCovariates();
    // Starting at -1 makes the map empty when there are no covariates.
    int largest = -1;
    for (int c : covariates)
        largest = std::max(largest, c);
    fvCovariateMap.assign(static_cast<std::size_t>(largest + 1), -1);
    for (std::size_t k = 0; k < covariates.size(); ++k) {
        // A negative index has no place in the map; for a covariate listed twice the later slot
        // wins.
        if (covariates[k] >= 0)
            fvCovariateMap[static_cast<std::size_t>(covariates[k])] = static_cast<int>(k);
    }
    ResolveCovariatePositions();
}

// Flattens the covariate terms of all parameters into two parallel arrays, so that a record is
// evaluated without any lookup by variable. The terms of parameter j lie from fvParamCovStart[j]
// up to, not including, fvParamCovStart[j + 1]. An intercept, x and x*x*w give the starts 0, 0, 1,
// 3 and the modes one, position of x and product. It must run again whenever the parameters or the
// positions change.
void AkGLMModel::ResolveCovariatePositions() {
    fvParamCovStart.assign(fvParameters.size() + 1, 0);
    fvParamCovPosition.clear();
    fvParamCovPower.clear();
    fvParamDesignMode.assign(fvParameters.size(), kDesignOne);
    for (std::size_t j = 0; j < fvParameters.size(); ++j) {
        const std::vector<int>& covariates = fvParameters[j].GetCovariates();
        const std::vector<int>& powers = fvParameters[j].GetCovariateMultiplicities();
        for (std::size_t k = 0; k < covariates.size(); ++k) {
            const int variable = covariates[k];
            int slot = -1;
            // A variable that is not in the map keeps slot -1, and its own index then serves as
            // its position.
            if (variable >= 0 && variable < static_cast<int>(fvCovariateMap.size()))
                slot = fvCovariateMap[static_cast<std::size_t>(variable)];
            fvParamCovPosition.push_back(slot >= 0 ? fvCovariatePositions[static_cast<std::size_t>(slot)] : variable);
            fvParamCovPower.push_back(powers[k]);
        }
        fvParamCovStart[j + 1] = static_cast<int>(fvParamCovPosition.size());
        // 1 x x is x exactly, so a lone covariate to the power 1 is read as it is.
        const int first = fvParamCovStart[j];
        // The mode is either a position, 0 or above, or one of the two constants.
        // ResolveSparseLayout tells them apart by sign, so the constants must stay negative.
        const int count = fvParamCovStart[j + 1] - first;
        if (count == 1 && fvParamCovPower[static_cast<std::size_t>(first)] == 1)
            fvParamDesignMode[j] = fvParamCovPosition[static_cast<std::size_t>(first)];
        else if (count > 0)
            fvParamDesignMode[j] = kDesignProduct;
    }
    ResolveSparseLayout();
}

// Works out once what is the same for every record: entry t of the sparse row belongs to effect t,
// and each entry is sorted by where its index and its value come from. Fixed indices and the
// constant value 1.0 are written into the buffers here and not touched again by BuildSparseRow.
// Any return before the end leaves fbSparseLayout false, and rows are then put together entry by
// entry in BuildSparseRowFromIndices.
void AkGLMModel::ResolveSparseLayout() {
    fbSparseLayout = false;
    fvSparseFactorEntries.clear();
    fvSparseFactorLow.clear();
    fvSparseFactorHigh.clear();
    fvSparseCovEntries.clear();
    fvSparseCovPositions.clear();
    fvSparseProductEntries.clear();
    const int effects = static_cast<int>(fvEffectFirst.size());
    const int n = static_cast<int>(fvParameters.size());
    // The first call comes from the constructor, before there are tables or buffers, and ends
    // here.
    if (fpFactorTables == nullptr || fpFactorTables->GetNModelEffects() != effects ||
        static_cast<int>(fvSparseIndices.size()) < effects + 1 || fvParamDesignMode.size() != fvParameters.size())
        return;
    const std::vector<int>& local = fpFactorTables->GetLocalEffectIndices();
    const std::vector<int> noLevels;
    int last = -1;
    for (int t = 0; t < effects; ++t) {
        int low = 0, high = 0;
        const bool factors = local[static_cast<std::size_t>(t)] >= 0;
        if (factors) {
            low = fvEffectFirst[static_cast<std::size_t>(t)];
            high = low + fvEffectCount[static_cast<std::size_t>(t)];
        } else {
            // An effect without factors has one parameter whatever the record holds, so its index
            // is asked for once, with an empty level list.
            low = fpFactorTables->GetEffectParameterIndex(t, noLevels);
            high = low + 1;
        }
        // The ranges must be non-empty, ascend and not overlap, because the row's indices have to
        // ascend for any choice of levels. Ranges 0 to 1, 1 to 4 and 4 to 5 (end excluded) pass; a
        // second range starting at 0 would not.
        if (low <= last || high <= low || high > n)
            return;
        last = high - 1;
        const int mode = fvParamDesignMode[static_cast<std::size_t>(low)];
        // One entry has one source for its value, so all parameters of the effect must share the
        // same mode.
        for (int j = low + 1; j < high; ++j) {
            if (fvParamDesignMode[static_cast<std::size_t>(j)] != mode)
                return;
        }
        if (factors) {
            fvSparseFactorEntries.push_back(t);
            fvSparseFactorLow.push_back(low);
            fvSparseFactorHigh.push_back(high);
        } else {
            fvSparseIndices[static_cast<std::size_t>(t)] = low;
        }
        if (mode >= 0) {
            fvSparseCovEntries.push_back(t);
            fvSparseCovPositions.push_back(mode);
        } else if (mode == kDesignProduct) {
            fvSparseProductEntries.push_back(t);
        } else {
            fvSparseValues[static_cast<std::size_t>(t)] = 1.0;
        }
    }
    // The dependent takes the entry after the last effect, with index n: 3 effects and 5
    // parameters give 4 entries, the last one with index 5.
    fSparseEntries = effects;
    if (fDependentPosition >= 0)
        fvSparseIndices[static_cast<std::size_t>(fSparseEntries++)] = n;
    fbSparseLayout = fSparseEntries > 0;
}

// Multiplies the covariates of parameter j, each raised to its power by repeated multiplication: x
// = 3 squared times w = 2 gives 18. A parameter without covariates gives 1.0. The factor levels
// are not tested; the caller has already picked j by them.
double AkGLMModel::ResolvedDesignValue(const double* values, int j) const {
    double v = 1.0;
    const int end = fvParamCovStart[static_cast<std::size_t>(j) + 1];
    for (int t = fvParamCovStart[static_cast<std::size_t>(j)]; t < end; ++t) {
        const double x = values[fvParamCovPosition[static_cast<std::size_t>(t)]];
        for (int p = 0; p < fvParamCovPower[static_cast<std::size_t>(t)]; ++p)
            v *= x;
    }
    return v;
}

// Lays out the parameters with the intercept first and then each effect's parameters in one block,
// whose start and length are recorded, and allocates Z'Z and the row buffers to match. The tables
// are kept by pointer and read for each later record, so they must outlive their use here.
// fbParamsCreated is set only at the very end, and until then UpdateZPrimeZ refuses records.
AkStatus AkGLMModel::CreateParameters(AkFactorTables* tables) {
    fpFactorTables = tables;
    fvParameters.clear();
    const bool intercept = fpSettings->GetInterceptUse();
    const int nModelEffects = static_cast<int>(fpModelEffects->size());
    const int nEffects = nModelEffects + (intercept ? 1 : 0);
    fvEffectFirst.assign(static_cast<std::size_t>(nEffects), 0);
    fvEffectCount.assign(static_cast<std::size_t>(nEffects), 0);

    bool cancelled = fpCancel->IsCancel();
    if (intercept && !cancelled) {
        fvParameters.emplace_back();
        fvEffectCount[0] = 1;
    }
    AkRegrParameter parameter;
    std::vector<int> levels;
    for (int e = 0; e < nModelEffects && !cancelled; ++e) {
        if (fpCancel->IsCancel()) {
            cancelled = true;
            break;
        }
        parameter.Reset();
        parameter.SetupFromEffect((*fpModelEffects)[static_cast<std::size_t>(e)], e, 0);
        // The tables count the intercept as effect 0, so model effect 2 is their effect 3 when
        // there is an intercept.
        const int t = intercept ? e + 1 : e;
        const int count = tables->GetNEffectParameters(t);
        fvEffectFirst[static_cast<std::size_t>(t)] = static_cast<int>(fvParameters.size());
        fvEffectCount[static_cast<std::size_t>(t)] = count;
        // An effect of covariates alone has no categories to fetch.
        if (count == 1 && parameter.GetNFactors() == 0) {
            fvParameters.push_back(parameter);
            continue;
        }
        for (int k = 0; k < count; ++k) {
            tables->GetParameterFactorValues(levels, t, k);
            parameter.GetCategories() = levels;
            fvParameters.push_back(parameter);
            // Stopping just past the limit keeps a huge crossing of factors from filling memory.
            // The n reported below then tells where building stopped, not the full count.
            if (static_cast<int>(fvParameters.size()) > kMaxParameters)
                break;
        }
        if (static_cast<int>(fvParameters.size()) > kMaxParameters)
            break;
    }
    if (cancelled) {
        fStatus = AkStatus(AkLsqStatus::kCancelled, false);
        return fStatus;
    }

    const int n = static_cast<int>(fvParameters.size());
    if (n > kMaxParameters) {
        fStatus = AkStatus(AkLsqStatus::kTooManyParameters, false);
        fStatus.SetDiscreteDatum(0, n);
        fStatus.SetDiscreteDatum(1, kMaxParameters);
        return fStatus;
    }
    // The accumulator was built on the old matrix and has to go before that matrix is replaced.
    fpAccumulator.reset();
    try {
        // The extra row and column n hold the dependent.
        fpZPrimeZ = std::make_unique<AkSymMatrix>(n + 1, true);
        fvRow.assign(static_cast<std::size_t>(n + 1), 0.0);
        // One entry for each effect and one for the dependent.
        const std::size_t entries = static_cast<std::size_t>(std::max(tables->GetNModelEffects(), 0)) + 1;
        fvSparseIndices.assign(entries, 0);
        fvSparseValues.assign(entries, 0.0);
    } catch (const std::bad_alloc&) {
        fpZPrimeZ.reset();
    }
    // Without the row buffer (no memory for it) the records go to Z'Z one by one, as dense rows.
    try {
        if (fpZPrimeZ && fpZPrimeZ->IsValidMatrix())
            fpAccumulator = std::make_unique<AkCrossProductAccumulator>(*fpZPrimeZ);
    } catch (const std::bad_alloc&) {
        fpAccumulator.reset();
    }
    // Lack of memory is reported with the same code as too many parameters, so n can be within the
    // limit here.
    if (!fpZPrimeZ || !fpZPrimeZ->IsValidMatrix()) {
        fpZPrimeZ.reset();
        fStatus = AkStatus(AkLsqStatus::kTooManyParameters, false);
        fStatus.SetDiscreteDatum(0, n);
        fStatus.SetDiscreteDatum(1, kMaxParameters);
        return fStatus;
    }
    // This has to follow the filling of fvParameters and the sizing of the sparse buffers, since
    // the layout writes its constant entries into them.
    ResolveCovariatePositions();
    fbParamsCreated = true;
    return fStatus;
}

// Fills the sparse buffers for one record and returns the number of entries. 0 means that the
// record has no row and is to be left out; -1 means that the caller must use the dense row
// instead. The entries hold until the next call.
int AkGLMModel::BuildSparseRow(const double* values) const {
    if (fpFactorTables == nullptr)
        return 0;
    bool ok = false;
    const std::vector<int>& indices = fpFactorTables->GetRowParameterIndices(values, ok);
    if (!ok)
        return 0;
    if (!fbSparseLayout || indices.size() != fvEffectFirst.size())
        return BuildSparseRowFromIndices(indices, values);
    int* idx = fvSparseIndices.data();
    double* val = fvSparseValues.data();
    const int factorEntries = static_cast<int>(fvSparseFactorEntries.size());
    // Only the indices of factor effects change from record to record; the others stand as the
    // layout wrote them.
    for (int k = 0; k < factorEntries; ++k) {
        const int t = fvSparseFactorEntries[static_cast<std::size_t>(k)];
        const int index = indices[static_cast<std::size_t>(t)];
        // An index outside the effect's own parameters: the dense row sorts it out.
        const std::size_t u = static_cast<std::size_t>(k);
        if (index < fvSparseFactorLow[u] || index >= fvSparseFactorHigh[u])
            return -1;
        idx[t] = index;
    }
    const int covEntries = static_cast<int>(fvSparseCovEntries.size());
    const int* covEntry = fvSparseCovEntries.data();
    const int* covPosition = fvSparseCovPositions.data();
    for (int k = 0; k < covEntries; ++k)
        val[covEntry[k]] = values[covPosition[k]];
    // The product is looked up through idx[t], so the factor indices must be in place before this
    // loop.
    for (const int t : fvSparseProductEntries)
        val[t] = ResolvedDesignValue(values, idx[t]);
    // The dependent is read for scoring too, so the value array must reach its position. A
    // negative position leaves the entry out.
    if (fDependentPosition >= 0)
        val[fSparseEntries - 1] = values[fDependentPosition];
    return fSparseEntries;
}

// Builds the row without the precomputed layout, dropping effects that have no parameter for this
// record, so entry numbers and effect numbers may differ. Once it has run, later records come this
// way as well until the layout is resolved again.
int AkGLMModel::BuildSparseRowFromIndices(const std::vector<int>& indices, const double* values) const {
    // The entries written here overwrite the layout's constant ones.
    fbSparseLayout = false;
    const int effects = static_cast<int>(indices.size());
    if (effects + 1 > static_cast<int>(fvSparseIndices.size()))
        return -1;
    const int n = static_cast<int>(fvParameters.size());
    int* idx = fvSparseIndices.data();
    double* val = fvSparseValues.data();
    int m = 0;
    int last = -1;
    for (int t = 0; t < effects; ++t) {
        const int index = indices[static_cast<std::size_t>(t)];
        if (index < 0 || index >= n)
            continue;
        // Indices must rise strictly: 0, 3, 3 or 0, 4, 2 sends the record to the dense row.
        if (index <= last)
            return -1;
        last = index;
        idx[m] = index;
        val[m] = DesignValue(values, index);
        ++m;
    }
    if (fDependentPosition >= 0) {
        idx[m] = n;
        val[m] = values[fDependentPosition];
        ++m;
    }
    // Every effect found its row, so a row without entries is still in the fit: 0 would say
    // otherwise, and the dense row takes it instead.
    return m > 0 ? m : -1;
}

// Adds one record to Z'Z. False means that the model takes no records now, because it has no
// parameters, no matrix or is already built. A record that is merely left out still returns true,
// so the caller's pass goes on.
bool AkGLMModel::UpdateZPrimeZ(const double* values) {
    if (!fbParamsCreated || fbModelBuilt || values == nullptr || !fpZPrimeZ)
        return false;
    // A combination without a parameter row would enter Z'Z with its factor columns zeroed
    // while the total weight leaves it out: such a record takes no part in the fit.
    const int m = fpAccumulator ? BuildSparseRow(values) : -1;
    if (m == 0)
        return true;
    const double w = CaseWeight(values);
    if (m > 0) {
        // The packed update ignores a weight that is not above 0; so does this one.
        if (w > 0.0)
            fpAccumulator->AddSparseRow(fvSparseIndices.data(), fvSparseValues.data(), m, w);
    } else {
        if (!ExpandRow(fvRow, values))
            return true;
        // Buffered rows go in first, so that the matrix receives the records in the order they
        // came.
        FlushZPrimeZ();
        fpZPrimeZ->UpdateXX(fvRow, w);
    }
    // This counts records that have a row, even those with weight 0. BuildModel uses it to tell
    // whether there was anything to fit.
    ++fNRecordsAdded;
    return true;
}

// Moves the rows still held by the accumulator into the matrix. It must run before fpZPrimeZ is
// read or changed directly; without an accumulator there is nothing pending.
void AkGLMModel::FlushZPrimeZ() {
    if (fpAccumulator)
        fpAccumulator->Flush();
}

// Before BuildModel this is the plain cross-product matrix, afterwards the swept and scaled one.
// The model owns it, and the result is null once ClearZPrimeZMatrix has run.
const AkSymMatrix* AkGLMModel::GetZPrimeZ() const {
    // Only buffered rows change: the matrix as seen is every record added.
    if (fpAccumulator)
        fpAccumulator->Flush();
    return fpZPrimeZ.get();
}

// Writes the record's full design row, with zeros for every parameter its levels do not select.
// The row may have n entries or n + 1; only the longer one receives the dependent. On false the
// content may be partly filled and is not to be used.
bool AkGLMModel::ExpandRow(std::vector<double>& row, const double* values) const {
    std::fill(row.begin(), row.end(), 0.0);
    if (fpFactorTables == nullptr)
        return false;
    bool ok = false;
    const std::vector<int>& indices = fpFactorTables->GetRowParameterIndices(values, ok);
    const int n = static_cast<int>(fvParameters.size());
    const int size = static_cast<int>(row.size());
    for (int index : indices) {
        if (index >= 0 && index < n && index < size)
            row[static_cast<std::size_t>(index)] = ResolvedDesignValue(values, index);
    }
    if (size > n && fDependentPosition >= 0)
        row[static_cast<std::size_t>(size - 1)] = values[fDependentPosition];
    return ok;
}

// Forms the same product as ResolvedDesignValue, but from the parameter itself and with a lookup
// for each covariate, so it also serves a parameter that is not in fvParameters. A change to one
// rule must be made in both.
double AkGLMModel::ComputeDesignRowValue2(const double* values, const AkRegrParameter& parameter) const {
    const std::vector<int>& covariates = parameter.GetCovariates();
    const std::vector<int>& powers = parameter.GetCovariateMultiplicities();
    double v = 1.0;
    for (std::size_t k = 0; k < covariates.size(); ++k) {
        const int variable = covariates[k];
        int slot = -1;
        if (variable >= 0 && variable < static_cast<int>(fvCovariateMap.size()))
            slot = fvCovariateMap[static_cast<std::size_t>(variable)];
        const int position = slot >= 0 ? fvCovariatePositions[static_cast<std::size_t>(slot)] : variable;
        const double x = values[position];
        for (int p = 0; p < powers[k]; ++p)
            v *= x;
    }
    return v;
}

// Gives the covariate product when the record has the parameter's category in each of its factors,
// and 0 otherwise.
double AkGLMModel::ComputeDesignRowValue(const double* values, const AkRegrParameter& parameter) const {
    const std::vector<int>& factors = parameter.GetFactors();
    const std::vector<int>& categories = parameter.GetCategories();
    const std::vector<int>& settingsFactors = fpSettings->GetFactors();
    for (std::size_t k = 0; k < factors.size(); ++k) {
        const auto it = std::find(settingsFactors.begin(), settingsFactors.end(), factors[k]);
        if (it == settingsFactors.end())
            return 0.0;
        const int position = fvFactorPositions[static_cast<std::size_t>(it - settingsFactors.begin())];
        const double value = values[position];
        // Codes are rounded to the nearest whole number before they are compared: 1.9999 + 0.5 is
        // cut to 2, and -0.3 counts as category 0. The negated test also turns away NaN.
        if (!(value > -0.5) || static_cast<int>(value + 0.5) != categories[k])
            return 0.0;
    }
    return ComputeDesignRowValue2(values, parameter);
}

// Must be called before BuildModel, which divides by the total weight, and before GetDResiduals,
// which centres the dependent on the mean.
void AkGLMModel::SetDepMeanAndTotalW(double depMean, double totalWeight) {
    fDepMean = depMean;
    fTotalWeight = totalWeight;
}

// Sweeps the parameters one after another and reads the estimates from the dependent's column. The
// dependent itself, row n, is not swept. An earlier error is returned as it is, while a second
// call gets a status of its own and leaves fStatus and the model alone.
AkStatus AkGLMModel::BuildModel() {
    if (fStatus.IsError())
        return fStatus;
    if (fbModelBuilt)
        return AkStatus(AkLsqStatus::kModelAlreadyBuilt, false);
    if (fNRecordsAdded == 0 || !fpZPrimeZ) {
        fStatus = AkStatus(AkLsqStatus::kNothingToFit, false);
        return fStatus;
    }
    FlushZPrimeZ();
    const int n = static_cast<int>(fvParameters.size());
    bool cancelled = fpCancel->IsCancel();
    if (!cancelled) {
        const double tolerance = fpSettings->GetTolerance();
        std::vector<double> diagonal;
        // Sweeping overwrites the diagonal, so the original values are saved first.
        fpZPrimeZ->GetDiagonal(diagonal);
        // Bit n is there for the dependent's row, which is marked as kept further down.
        fRedundancy = AkBitSet(n + 1);
        for (int i = 0; i < n; ++i) {
            if (fpCancel->IsCancel()) {
                cancelled = true;
                break;
            }
            fpZPrimeZ->Sweep(i, tolerance, diagonal, fRedundancy, true);
        }
    }
    if (!cancelled) {
        // The estimates are taken before the matrix is scaled, which would change them with
        // everything else.
        fpZPrimeZ->GetRegCoeffs(fvEstimates, fRedundancy);
        // Zero the rows and columns of the unswept parameters; the dependent's row stays.
        AkBitSet keep = fRedundancy;
        keep.Set(n, true);
        fpZPrimeZ->ZeroOutRedundant(keep);
        fpZPrimeZ->MultiplyByNumber(1.0 / fTotalWeight);
        fbModelBuilt = true;
        // No row is added to a built model: the row buffer is no longer needed.
        fpAccumulator.reset();
        // The sums start from zero for the second pass over the data.
        fResidualSS = 0.0;
        fTotalSS = 0.0;
        fNResidualRecords = 0;
    }
    // A cancel that arrives after the sweeps still gives a cancelled status, although fbModelBuilt
    // is already set.
    if (cancelled || fpCancel->IsCancel())
        fStatus = AkStatus(AkLsqStatus::kCancelled, false);
    return fStatus;
}

// Handles one record of the second pass: it adds to the residual and total sums of squares and
// writes each parameter's value times residual times weight. With y = 5, prediction 4, mean 3,
// weight 2 and an intercept, the sums grow by 2 and 8, and a parameter whose value is 3 gets 6. A
// record without a row leaves out and the sums untouched.
void AkGLMModel::GetDResiduals(std::vector<double>& out, const double* values) {
    if (fpCancel->WillCancel())
        return;
    const int m = BuildSparseRow(values);
    if (m == 0)
        return;
    if (m < 0) {
        GetDResidualsDense(out, values);
        return;
    }
    const int n = static_cast<int>(fvParameters.size());
    // The parameters' entries ascend, so the prediction sums them in the dense row's order (the
    // zero entries it leaves out add nothing); the dependent, when present, is the last entry.
    const int* idx = fvSparseIndices.data();
    const double* val = fvSparseValues.data();
    const int entries = idx[m - 1] == n ? m - 1 : m;
    double prediction = 0.0;
    for (int t = 0; t < entries; ++t)
        prediction += val[t] * fvEstimates[static_cast<std::size_t>(idx[t])];
    const double y = entries < m ? val[m - 1] : 0.0;
    const double a = CaseWeight(values);
    const double e = y - prediction;
    fResidualSS += a * e * e;
    // Without an intercept the total is taken about zero, not about the mean: the record above
    // would add 50.
    const double d = fpSettings->GetInterceptUse() ? y - fDepMean : y;
    fTotalSS += a * d * d;
    // A shorter out receives just the leading parameters.
    const int size = std::min(n, static_cast<int>(out.size()));
    if (size > 0) {
        // A parameter outside the row gets what the dense row's 0 would give.
        std::fill(out.begin(), out.begin() + size, 0.0 * e * a);
        for (int t = 0; t < entries && idx[t] < size; ++t)
            out[static_cast<std::size_t>(idx[t])] = val[t] * e * a;
    }
    // FinishErrors needs to know whether any record carried weight.
    if (a != 0.0)
        ++fNResidualRecords;
}

// Does the same work from the dense row. The formulas must stay in step with the sparse route,
// since records of one pass may take either.
void AkGLMModel::GetDResidualsDense(std::vector<double>& out, const double* values) {
    if (!ExpandRow(fvRow, values))
        return;
    const int n = static_cast<int>(fvParameters.size());
    double prediction = 0.0;
    for (int j = 0; j < n; ++j)
        prediction += fvRow[static_cast<std::size_t>(j)] * fvEstimates[static_cast<std::size_t>(j)];
    const double y = fvRow[static_cast<std::size_t>(n)];
    const double a = CaseWeight(values);
    const double e = y - prediction;
    fResidualSS += a * e * e;
    const double d = fpSettings->GetInterceptUse() ? y - fDepMean : y;
    fTotalSS += a * d * d;
    const int m = std::min(n, static_cast<int>(out.size()));
    for (int j = 0; j < m; ++j)
        out[static_cast<std::size_t>(j)] = fvRow[static_cast<std::size_t>(j)] * e * a;
    if (a != 0.0)
        ++fNResidualRecords;
}

AkStatus AkGLMModel::FinishErrors() {
    if (fTotalWeight > 0.0)
        fRootMSE = std::sqrt(fResidualSS);
    // A total of 10 and a residual of 4 give 0.6. A residual at or above the total gives 0, not a
    // negative number, and a zero total leaves the value missing.
    if (fTotalSS > 0.0)
        fMultipleRSquare = fTotalSS > fResidualSS ? 1.0 - fResidualSS / fTotalSS : 0.0;
    if (fNResidualRecords == 0 || !(fTotalWeight > 0.0))
        fStatus = AkStatus(AkLsqStatus::kNoWeight, false);
    return fStatus;
}

// Sums the design values times the estimates, and gives missing when the tables have no row for
// the record. The estimates are indexed unchecked, so BuildModel must have succeeded.
double AkGLMModel::Score(const double* values) const {
    const int m = BuildSparseRow(values);
    if (m == 0)
        return AkMV::Missing();
    const int n = static_cast<int>(fvParameters.size());
    if (m > 0) {
        double value = 0.0;
        // Index n marks the dependent's entry, where the sum stops.
        for (int t = 0; t < m && fvSparseIndices[static_cast<std::size_t>(t)] < n; ++t) {
            value += fvSparseValues[static_cast<std::size_t>(t)] *
                     fvEstimates[static_cast<std::size_t>(fvSparseIndices[static_cast<std::size_t>(t)])];
        }
        return value;
    }
    if (!ExpandRow(fvRow, values))
        return AkMV::Missing();
    double value = 0.0;
    for (int j = 0; j < n; ++j)
        value += fvRow[static_cast<std::size_t>(j)] * fvEstimates[static_cast<std::size_t>(j)];
    return value;
}

// Effects are numbered with the intercept as 0 when there is one. On false the two outputs are
// left as they were.
bool AkGLMModel::GetParamsForEffect(int effect, int& first, int& count) const {
    if (effect < 0 || effect >= static_cast<int>(fvEffectFirst.size()))
        return false;
    first = fvEffectFirst[static_cast<std::size_t>(effect)];
    count = fvEffectCount[static_cast<std::size_t>(effect)];
    return true;
}

// Drops the accumulator first because it works on the matrix. Scoring goes on working, as it needs
// just the estimates and the tables.
void AkGLMModel::ClearZPrimeZMatrix() {
    fpAccumulator.reset();
    fpZPrimeZ.reset();
}

void AkGLMModel::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkGLMModel display start");
    DisplayIV("Covariate offsets:", fvCovariateMap);
    if (fpFactorTables != nullptr)
        DisplayText(1L, "Factor Tables pointer is non-zero");
    DisplayIV("Vector of first parameter indices", fvEffectFirst);
    DisplayIV("Vector of numbers of parameters for each effect", fvEffectCount);
    if (fpAccumulator)
        fpAccumulator->Flush();
    if (fpZPrimeZ) {
        DisplayText(1L, "ZPrimeZMatrix:");
        fpZPrimeZ->Display();
    } else {
        DisplayText(1L, "ZPrimeZMatrix pointer is 0");
    }
    DisplayI("Records added to matrix", fNRecordsAdded);
    DisplayText(1L, "Redundancy indicators");
    fRedundancy.Display();
    DisplayDV("Parameter estimates", fvEstimates, false);
    DisplayD("MultipleRSquare", fMultipleRSquare);
    DisplayD("RootMeanSquareError", fRootMSE);
    DisplayText(1L, "AkGLMModel display end");
}

} // namespace ReVero_820
