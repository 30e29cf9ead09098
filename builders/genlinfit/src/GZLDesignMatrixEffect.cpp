/*
 * Maps a data record to the design-matrix columns of one model effect, which may have factors,
 * covariates or both. While the data are read, AddFactorTableElem numbers each factor combination
 * as it first appears, and UpdateInteractionStat gathers a mean and spread per column under those
 * numbers. SortFactorTable then renumbers the combinations into sorted order and keeps the way
 * back to the insertion numbers, so both gathering steps have to come before it.
 * GetTransformingValues4Effect turns the statistics into a centre and scale per column and stores
 * them for GetTransformedValues, while GetValues writes untransformed values. Nearly all of these
 * go through LookupIndex, whose result means insertion order before the sort and column order
 * after it.
 */
#include "genlinfit/GZLDesignMatrixEffect.h"

#include "genlinfit/FindElement.h"
#include "genlinfit/GZLCategoryCode.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"

#include <climits>
#include <cmath>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::Record;
using ReVero_820::AkPower;

namespace {

// Effects with at most this many possible combinations find a record's combination in a dense
// table (4 bytes per possible combination); larger ones in a hash of the codes.
constexpr int64_t kDenseCombinationLimit = int64_t(1) << 20;
// Mixed-radix codes stay below this bound, far from overflowing 64 bits.
constexpr int64_t kMaxCombinationCode = int64_t(1) << 62;
// A running mean that cancels to within 2 x this of zero, relative to the old mean, is 0.
constexpr double kMachineEpsilon = 2.220446049250313e-16;

// Adds the record's weight to the running total of earlier records when the update is done.
struct WeightAdder {
    // A reference to the caller's running total, so the destructor changes the total itself on
    // whichever path the scope is left.
    double& total;
    double w;
    ~WeightAdder() { total += w; }
};

} // namespace

// Chooses how combinations will be looked up: a dense array when the product of the factor sizes
// is small, a hash of the codes when it is larger, or the key table itself when no usable code
// exists. With no factors the effect is a single column, hence the initial size of 1.
GZLDesignMatrixEffect::GZLDesignMatrixEffect(const GZLSettings& settings, const ReVero_820::AkModelEffect& effect)
    : fvEffectFactors(effect.GetFactors()),
      fvEffectFactorLevels(effect.GetFactorLevels()),
      fNEffectFactors(static_cast<int>(fvEffectFactors.size())),
      fMaxFactorCombinations(0),
      fvEffectCovariates(effect.GetCovariates()),
      fvCovMultiplicities(effect.GetCovMultiplicities()),
      fStart(-1),
      fSize(1),
      fFreqWeightVar(settings.GetFrequencyWeightVar()),
      fbInterceptUse(settings.GetInterceptUse()),
      fSettings(settings),
      fbUseTable(false),
      fPriorWeight(0.0) {
    if (fNEffectFactors > 0)
        fFactorTable.SetSortingLevels(fvEffectFactorLevels);
    SetMaxFactorCombs(settings);

    // The code of a combination: factor codes in effect order, mixed radix over their sizes.
    // A size the settings do not give, or a product beyond 64 bits, falls back to the table.
    fvFactorSizes.assign(fNEffectFactors, INT_MAX);
    int64_t product = 1;
    for (int i = 0; i < fNEffectFactors; ++i) {
        const int at = FindElement(fvEffectFactors[i], settings.GetFactors());
        const int size = at >= 0 && at < static_cast<int>(settings.GetFactorSizes().size())
                             ? settings.GetFactorSizes()[at]
                             : 0;
        // Dividing the bound by size tests the product before it is formed, so the multiplication
        // below cannot overflow. The loop goes on after a fallback so that later factors still get
        // their real sizes, which FillKey needs in every mode.
        if (size <= 0 || product > kMaxCombinationCode / size) {
            fbUseTable = true;
            continue;
        }
        fvFactorSizes[i] = size;
        product *= size;
    }
    // One slot per possible code, with -1 for a combination not seen yet. Sizes 3 and 4 give 12
    // slots, for codes 0 to 11.
    if (fNEffectFactors > 0 && !fbUseTable && product <= kDenseCombinationLimit)
        fvDenseIndex.assign(static_cast<std::size_t>(product), -1);
    fvKeyBuffer.resize(fNEffectFactors);
}

// Computes an upper bound on the number of combinations, capped at INT_MAX so that the final cast
// is valid. Because the running product never exceeds INT_MAX, multiplying it by another int stays
// within 64 bits. A factor without a listed size leaves the bound unchanged.
void GZLDesignMatrixEffect::SetMaxFactorCombs(const GZLSettings& settings) {
    int64_t product = 1;
    const std::vector<int>& factors = settings.GetEffectFactors();
    const std::vector<int>& sizes = settings.GetEffectFactorSizes();
    for (int f : fvEffectFactors) {
        const int at = FindElement(f, factors);
        if (at >= 0 && at < static_cast<int>(sizes.size()))
            product = std::min<int64_t>(product * sizes[at], INT_MAX);
    }
    fMaxFactorCombinations = static_cast<int>(product);
}

// Returns false if any factor value has no code. Otherwise each combination gets its own number:
// with sizes 3 and 4, codes (2, 1) become 2 * 4 + 1 = 9. Valid only when fbUseTable is false,
// since only then do the sizes keep the result within 64 bits.
bool GZLDesignMatrixEffect::CombinationCode(const Record& r, int64_t& code) const {
    code = 0;
    if (!FillKey(r))
        return false;
    for (int i = 0; i < fNEffectFactors; ++i)
        code = code * fvFactorSizes[i] + fvKeyBuffer[i];
    return true;
}

// Leaves the key in fvKeyBuffer, a scratch buffer shared by all lookups on this object, so it must
// be used before the next call. After a false return the buffer may be partly overwritten.
bool GZLDesignMatrixEffect::FillKey(const Record& r) const {
    for (int i = 0; i < fNEffectFactors; ++i) {
        const int var = fvEffectFactors[i];
        if (var < 0 || var >= r.Size())
            return false;
        const int c = GZLCategoryCode(r[var], fvFactorSizes[i]);
        if (c < 0)
            return false;
        fvKeyBuffer[i] = c;
    }
    return true;
}

// Gives 0 for an effect without factors, and -1 when the record has no valid key or, in the dense
// and hash modes, its combination was never added.
int GZLDesignMatrixEffect::LookupIndex(const Record& r) const {
    if (fNEffectFactors == 0)
        return 0;
    if (fbUseTable)
        return FillKey(r) ? fFactorTable.GetIndex(fvKeyBuffer) : -1;
    int64_t code;
    if (!CombinationCode(r, code))
        return -1;
    if (!fvDenseIndex.empty())
        return fvDenseIndex[static_cast<std::size_t>(code)];
    const auto it = fCodeIndex.find(code);
    return it == fCodeIndex.end() ? -1 : it->second;
}

// Registers the record's combination once; repeats and records without a valid key change nothing.
// The new index is the number of keys before insertion, so combinations are numbered 0, 1, 2 in
// order of first appearance.
void GZLDesignMatrixEffect::AddFactorTableElem(const Record& r) {
    if (fNEffectFactors == 0)
        return;
    if (fbUseTable) {
        if (FillKey(r))
            fFactorTable.Insert(fvKeyBuffer, 0);
        fSize = fFactorTable.GetNKeys();
        return;
    }
    int64_t code;
    if (!CombinationCode(r, code))
        return;
    int* slot;
    if (!fvDenseIndex.empty()) {
        slot = &fvDenseIndex[static_cast<std::size_t>(code)];
    } else {
        // emplace leaves an existing entry alone, so the slot holds -1 only for a new code.
        const auto inserted = fCodeIndex.emplace(code, -1);
        slot = &inserted.first->second;
    }
    if (*slot >= 0)
        return;
    FillKey(r);
    fFactorTable.Insert(fvKeyBuffer, 0);
    *slot = fFactorTable.GetNKeys() - 1;
    fSize = fFactorTable.GetNKeys();
}

void GZLDesignMatrixEffect::SortFactorTable() {
    if (fNEffectFactors == 0)
        return;
    std::vector<std::vector<int>> insertionKeys;
    // The keys have to be taken before Sort, because their old positions are what links the
    // statistics to the sorted columns.
    fFactorTable.ExportKeys(insertionKeys, true);
    fFactorTable.Sort();
    const int n = static_cast<int>(insertionKeys.size());
    std::vector<int> insertionToSorted(n, -1);
    fvSortedToInsertion.assign(n, -1);
    for (int k = 0; k < n; ++k) {
        // If the keys inserted as 0, 1, 2 sort to positions 2, 0, 1, insertionToSorted is {2, 0,
        // 1} and fvSortedToInsertion is its inverse {1, 2, 0}.
        const int sorted = fFactorTable.GetIndex(insertionKeys[k]);
        insertionToSorted[k] = sorted;
        if (sorted >= 0)
            fvSortedToInsertion[sorted] = k;
    }
    // The lookup structures are rewritten in place, so from here on LookupIndex returns column
    // offsets. fvStatPosition is not rewritten and stays keyed by insertion index.
    for (int& index : fvDenseIndex) {
        if (index >= 0)
            index = insertionToSorted[index];
    }
    for (auto& entry : fCodeIndex) {
        if (entry.second >= 0)
            entry.second = insertionToSorted[entry.second];
    }
    fSize = n;
}

// Weighted running update of mean and sum of squares, needing no second pass over the data. From
// mean 2 with weight 1, adding x = 4 with weight 1 gives d = 1, mean 3 and a sum of squares of 1 *
// (2 * 1) * 1 = 2, the same as (2-3)^2 + (4-3)^2.
void GZLDesignMatrixEffect::DoUpdateInteractionStat(DataStat& stat, double x, double w) {
    const double w0 = stat.weightedCount;
    const double total = w0 + w;
    stat.weightedCount = total;
    stat.unweightedCount += 1.0;
    if (x < stat.minimum)
        stat.minimum = x;
    if (x > stat.maximum)
        stat.maximum = x;
    // Both values are divisors below. A zero-weight record therefore still counts in
    // unweightedCount, minimum and maximum, but leaves mean and spread alone.
    if (total == 0.0 || w == 0.0)
        return;
    const double d = (x - stat.mean) * w / total;
    const double newMean = stat.mean + d;
    stat.sumOfSquares += w0 * (total / w * d) * d;
    stat.mean = std::fabs(newMean) < 2.0 * kMachineEpsilon * std::fabs(stat.mean) ? 0.0 : newMean;
    if (total > 1.0)
        stat.stdDev = std::sqrt(stat.sumOfSquares / (total - 1.0));
}

// n is the 1-based number of the record. A covariate product without factors has one statistic.
// With factors there is one per combination, and every record feeds all of them: its value goes to
// its own column and 0 to the others. A single covariate without factors is skipped, as its
// statistic comes from GZLDataStats.
void GZLDesignMatrixEffect::UpdateInteractionStat(const Record& r, int n) {
    const int nCov = static_cast<int>(fvEffectCovariates.size());
    const double w = fFreqWeightVar >= 0 && fFreqWeightVar < r.Size() ? r[fFreqWeightVar] : 1.0;
    const double v = GetCovValue(r);
    if (nCov >= 2 && fNEffectFactors == 0) {
        if (fvInteractionStats.empty()) {
            fvInteractionStats.emplace_back(0);
            fvInteractionStatIndex.push_back(0);
        }
        if (!AkMV::IsMissing(v))
            DoUpdateInteractionStat(fvInteractionStats[0], v, w);
        return;
    }
    if (nCov == 0 || fNEffectFactors == 0)
        return;
    const int i = LookupIndex(r);
    if (i < 0)
        return;
    // Declared before the branches so that the weight is added on both exits, and only after the
    // backfill below has read the total of the earlier records.
    const WeightAdder addWeight{fPriorWeight, w};
    if (i >= static_cast<int>(fvStatPosition.size()))
        fvStatPosition.resize(i + 1, -1);
    if (fvStatPosition[i] < 0) {
        // The n - 1 earlier records enter the new column as zeros, each with its own weight:
        // the closed form of that many updates with 0 (count and weight, mean and spread 0).
        DataStat stat(i);
        // With unit weights and a first value of 6 in record 3, the column starts at weight 2 and
        // mean 0, then moves to mean 2 and sum of squares 24, exactly as for the data 0, 0, 6.
        if (n > 1) {
            stat.weightedCount = fPriorWeight;
            stat.unweightedCount = n - 1;
            stat.minimum = 0.0;
            stat.maximum = 0.0;
        }
        if (!AkMV::IsMissing(v))
            DoUpdateInteractionStat(stat, v, w);
        fvStatPosition[i] = static_cast<int>(fvInteractionStats.size());
        fvInteractionStatIndex.push_back(i);
        fvInteractionStats.push_back(stat);
        // The columns that already existed get this record as a zero; the one just appended is
        // left out because it has its own value.
        for (std::size_t j = 0; j + 1 < fvInteractionStats.size(); ++j)
            DoUpdateInteractionStat(fvInteractionStats[j], 0.0, w);
        return;
    }
    const int own = fvStatPosition[i];
    for (int j = 0; j < static_cast<int>(fvInteractionStats.size()); ++j) {
        // A missing value is left out of its own column only; the other columns still receive
        // their zero.
        if (j != own)
            DoUpdateInteractionStat(fvInteractionStats[j], 0.0, w);
        else if (!AkMV::IsMissing(v))
            DoUpdateInteractionStat(fvInteractionStats[j], v, w);
    }
}

void GZLDesignMatrixEffect::GetTransformingVal4Var(double mean, double sd, bool transform, double& centre,
                                                   double& scale) const {
    if (!transform) {
        centre = 0.0;
        scale = 1.0;
        return;
    }
    // NaN counts as non-zero: the comparisons below are false for it.
    const bool sdZero = sd == 0.0;
    // A constant column is divided by its own value and becomes 1, for example 5 / 5. Centring it
    // would turn it into zeros, and its sd cannot serve as a divisor. A column of zeros keeps
    // scale 1.
    if (sdZero) {
        centre = 0.0;
        scale = mean == 0.0 ? 1.0 : mean;
        return;
    }
    const int dist = fSettings.GetDistType();
    // The ordinal model centres through its thresholds, and a model with an intercept through
    // the intercept. Any other model without an intercept (the nominal one included) has nothing
    // to absorb a centre, so it is only scaled, by the root mean square.
    const bool centred = dist == AkConst::DIST_ORDINAL_MULTINOMIAL || fbInterceptUse;
    if (centred) {
        centre = mean;
        scale = sd;
    } else {
        centre = 0.0;
        scale = std::sqrt(mean * mean + sd * sd);
    }
}

// Produces one centre and scale per column, also kept in fvCentres and fvScales, which
// GetTransformedValues reads; call this first. Effects with factors only get centre 0 and scale 1,
// so their indicators stay unchanged.
void GZLDesignMatrixEffect::GetTransformingValues4Effect(const GZLDataStats& stats, std::vector<double>& centres,
                                                         std::vector<double>& scales) {
    fvCentres.clear();
    fvScales.clear();
    const int nCov = static_cast<int>(fvEffectCovariates.size());
    if (fNEffectFactors == 0) {
        double c = 0.0, s = 1.0;
        if (nCov == 1) {
            const DataStat stat = stats.GetCovariateStat(fvEffectCovariates[0]);
            GetTransformingVal4Var(stat.mean, stat.stdDev, true, c, s);
        } else if (nCov >= 2 && !fvInteractionStats.empty()) {
            GetTransformingVal4Var(fvInteractionStats[0].mean, fvInteractionStats[0].stdDev, true, c, s);
        } else if (nCov >= 2) {
            GetTransformingVal4Var(0.0, 0.0, true, c, s);
        }
        fvCentres.push_back(c);
        fvScales.push_back(s);
    } else if (nCov > 0) {
        // Column j is the combination of sorted index j; its statistic is the one collected for
        // that combination, found through the insertion index.
        for (int j = 0; j < fSize; ++j) {
            double c = 0.0, s = 1.0;
            // Goes from column to insertion index to statistic position. If any step finds
            // nothing, mean and sd are taken as 0, which yields centre 0 and scale 1.
            const int k = j < static_cast<int>(fvSortedToInsertion.size()) ? fvSortedToInsertion[j] : -1;
            const int at = k >= 0 && k < static_cast<int>(fvStatPosition.size()) ? fvStatPosition[k] : -1;
            if (at >= 0)
                GetTransformingVal4Var(fvInteractionStats[at].mean, fvInteractionStats[at].stdDev, true, c, s);
            else
                GetTransformingVal4Var(0.0, 0.0, true, c, s);
            fvCentres.push_back(c);
            fvScales.push_back(s);
        }
    } else {
        fvCentres.assign(fSize, 0.0);
        fvScales.assign(fSize, 1.0);
    }
    centres = fvCentres;
    scales = fvScales;
}

// Without covariates the result is 1, the indicator value for a factor effect. Any missing
// covariate makes the whole product missing.
double GZLDesignMatrixEffect::GetCovValue(const Record& r) const {
    // Products and integer powers are formed by plain multiplication, so that a design value is
    // exactly x, x*x, x*z, ... as the data give them; a product that overflows (or a power the
    // library cannot form) is the missing value.
    double v = 1.0;
    for (std::size_t i = 0; i < fvEffectCovariates.size(); ++i) {
        const int var = fvEffectCovariates[i];
        double x = var >= 0 && var < r.Size() ? r[var] : AkMV::Missing();
        if (AkMV::IsMissing(x))
            return AkMV::Missing();
        const int p = fvCovMultiplicities[i];
        for (int k = 0; k < p; ++k) {
            const double product = v * x;
            // Only an overflow from finite operands becomes missing; an infinity already in the
            // data is carried through.
            if (std::isinf(product) && std::isfinite(v) && std::isfinite(x))
                return AkMV::Missing();
            v = product;
        }
        if (p < 1) {
            double powered;
            AkPower::Power(x, p, powered);
            if (AkMV::IsMissing(powered))
                return AkMV::Missing();
            v = AkPower::Multiply(v, powered);
            if (AkMV::IsMissing(v))
                return AkMV::Missing();
        }
    }
    return v;
}

int GZLDesignMatrixEffect::GetParameterOffset(const Record& r) const {
    return LookupIndex(r);
}

// Writes just the cell of the record's combination, so the caller has to have zeroed the effect's
// other cells. A missing value is still stored, but the return is false.
bool GZLDesignMatrixEffect::GetValues(const Record& r, std::vector<double>& row) const {
    const double v = GetCovValue(r);
    const int index = LookupIndex(r);
    if (index < 0)
        return false;
    const int column = fStart + index;
    if (column < 0 || column >= static_cast<int>(row.size()))
        return false;
    row[column] = v;
    return !AkMV::IsMissing(v);
}

// Writes the centred and scaled values, using the same column order as GetValues. A record whose
// combination is unknown leaves the row untouched and still returns true when the effect has
// factors.
bool GZLDesignMatrixEffect::GetTransformedValues(const Record& r, std::vector<double>& row) const {
    const double v = GetCovValue(r);
    const int o = LookupIndex(r);
    const int rowSize = static_cast<int>(row.size());
    if (fNEffectFactors == 0) {
        if (fvScales.empty() || fStart < 0 || fStart >= rowSize)
            return false;
        const double s = fvScales[0];
        const double t = AkMV::IsMissing(v) || s == 0.0 ? AkMV::Missing() : (v - fvCentres[0]) / s;
        row[fStart] = t;
        return !AkMV::IsMissing(t);
    }
    if (fvEffectCovariates.empty()) {
        if (o < 0)
            return true;
        if (fStart + o >= rowSize)
            return false;
        row[fStart + o] = v;
        return !AkMV::IsMissing(v);
    }
    if (o < 0 || fSize == 0)
        return true;
    bool ok = true;
    const int n = std::min<int>(fSize, static_cast<int>(fvScales.size()));
    // All columns are written, because centring also shifts the zeros: with centre 2 and scale 4,
    // a value of 6 becomes 1 and a zero becomes -0.5. A missing cell makes the result false
    // without stopping the loop, so the remaining columns are still filled.
    for (int i = 0; i < n && fStart + i < rowSize; ++i) {
        const double x = i == o ? v : 0.0;
        const double s = fvScales[i];
        const double t = AkMV::IsMissing(x) || s == 0.0 ? AkMV::Missing() : (x - fvCentres[i]) / s;
        row[fStart + i] = t;
        if (AkMV::IsMissing(t))
            ok = false;
    }
    return ok;
}

void GZLDesignMatrixEffect::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLDesignMatrixEffect display start");
    DisplayIV("Factors", fvEffectFactors);
    DisplayIV("Covariates", fvEffectCovariates);
    DisplayIV("Multiplicities", fvCovMultiplicities);
    DisplayI("Start", fStart);
    DisplayI("Size", fSize);
    fFactorTable.Display();
    DisplayText(1L, "GZLDesignMatrixEffect display end");
}

} // namespace GZLM_NAMESPACE_800
