/*
 * Builds the L matrix whose rows turn parameter estimates into estimated marginal means, one row
 * per cell of the requested factors. Construction does the work that is shared by the requests:
 * present categories, index maps, covariate values and, for an incomplete design, tallies of the
 * combinations behind each cell. SetEmmeansData then selects a request, and BuildLMatrix fills
 * fRequest either by enumerating cells or from those tallies. Requests that compare two or more
 * factors pass through AkMultiCompareMarginals. fStatus holds errors that block the whole object,
 * fvSpecStatus those of a single request.
 */
#include "lsqcore/AkMarginals.h"

#include "lsqcore/AkContrasts.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkLsqSwitches.h"
#include "lsqcore/AkMultiCompareMarginals.h"
#include "statbase/core/AkConstDisplay.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <numeric>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

namespace {

const int kInitialBuckets = 89;

AkStatus Error(long code) {
    return AkStatus(code, false);
}

// Datum 0 carries the index of the request, so the receiver of the status can tell which one
// failed.
AkStatus ErrorWithSpec(long code, int spec) {
    AkStatus s(code, false);
    s.SetDiscreteDatum(0, spec);
    return s;
}

} // namespace

// Sets members only. Both other constructors delegate to it and must still call Init and
// ComputeEmmeans themselves. Without requests the p-value adjustment falls back to LSD; otherwise
// the first request supplies the initial one.
AkMarginals::AkMarginals(const AkRegSettings& settings, AkLiteDesignMatrix& design,
                         const std::vector<double>& estimates, AkCancelInfo& cancel,
                         const std::vector<double>& covariateMeans, const AkFactorCounts* counts,
                         const std::vector<AkEmmeansSpec>& specs)
    : fSettings(settings),
      fDesign(design),
      fvEstimates(estimates),
      fCancel(cancel),
      fvCovariateMeans(covariateMeans),
      fpCounts(counts),
      fvSpecs(specs),
      fvEffects(design.GetModelEffects()),
      fTolerance(settings.GetTolerance()),
      fTestType(settings.GetTestType()),
      fPAdjust(specs.empty() ? AkConst::PADJ_LSD : specs.front().GetPAdjust()),
      fNParams(static_cast<int>(estimates.size())),
      fNFactors(static_cast<int>(settings.GetFactors().size())),
      fFirstEffect(settings.GetInterceptUse() ? 1 : 0),
      fvSpecStatus(specs.size()) {}

AkMarginals::AkMarginals(const AkRegSettings& settings, const std::vector<AkEmmeansSpec>& specs,
                         AkLiteDesignMatrix& design, const std::vector<double>& estimates, AkCancelInfo& cancel,
                         const std::vector<double>& covariateMeans, const AkFactorCounts* counts,
                         AkConst::LinkType link, double linkParameter)
    : AkMarginals(settings, design, estimates, cancel, covariateMeans, counts, specs) {
    // After a failed check the object has no index maps and no L matrix. SetEmmeansData relies on
    // fStatus to return before it would touch them.
    fStatus = CheckConsistency();
    if (fStatus.IsError())
        return;
    // Must precede ComputeEmmeans, which reads the means by variable index when it completes the
    // covariate values of the requests.
    Init(covariateMeans);
    fpLink.reset(CreateLinkFunction(link, linkParameter));
    ComputeEmmeans();
}

// Serves uses without requests. The link function stays unset until SetLinkFunction is called.
AkMarginals::AkMarginals(const AkRegSettings& settings, AkLiteDesignMatrix& design,
                         const std::vector<double>& estimates, AkCancelInfo& cancel,
                         const std::vector<double>& covariateMeans, const AkFactorCounts* counts)
    : AkMarginals(settings, design, estimates, cancel, covariateMeans, counts, std::vector<AkEmmeansSpec>()) {
    Init(covariateMeans);
    ComputeEmmeans();
}

AkMarginals::~AkMarginals() = default;

// Spreads the weight of an effect evenly over the parameters that match the cell. For an effect
// A*B in a cell that fixes A, with 3 present categories of B, each of the three parameters gets
// 1/3; with a covariate product of 2.5 each gets 2.5/3. The cell's own categories must already be
// in values, and the enumeration overwrites the positions of the other factors.
void AkMarginals::FillCellRow(double* row, const std::vector<double>& c, std::vector<AkCombinations>& combinations,
                              const std::vector<char>& usable, std::vector<int>& values) const {
    if (fSettings.GetInterceptUse() && fNParams > 0)
        row[0] = 1.0;
    const int nEffects = static_cast<int>(combinations.size());
    for (int e = fFirstEffect; e < nEffects; ++e) {
        if (!usable[e])
            continue;
        AkCombinations& effect = combinations[e];
        const double w = c[e] / effect.GetNCombinations();
        // The same combinations object serves one row after another, so the enumeration has to
        // restart for each cell.
        effect.Reset();
        while (effect.Next(values)) {
            const int j = fDesign.GetEffectParameterIndex(e, values);
            // A combination without a parameter is passed over, and its share of the weight is not
            // given to the others.
            if (j >= 0 && j < fNParams)
                row[j] = w;
        }
    }
}

// Turns means listed by covariate position into a table indexed by variable. Covariates {4, 7}
// with means {1.5, 3.0} give 8 slots, with 1.5 in slot 4, 3.0 in slot 7 and 0 elsewhere. Without
// covariates the table is empty, so readers must check its size.
void AkMarginals::Init(const std::vector<double>& covariateMeans) {
    const std::vector<int>& covariates = fSettings.GetCovariates();
    int largest = -1;
    for (int c : covariates)
        largest = std::max(largest, c);
    fvCovMeansByIndex.assign(static_cast<std::size_t>(largest + 1), 0.0);
    for (std::size_t i = 0; i < covariates.size() && i < covariateMeans.size(); ++i) {
        if (covariates[i] >= 0)
            fvCovMeansByIndex[covariates[i]] = covariateMeans[i];
    }
}

// The empty design is ruled out first because the next test reads the front effect. The design may
// hold fewer effects than the settings plus intercept, but not more.
AkStatus AkMarginals::CheckConsistency() const {
    const int nEffects = fDesign.GetNEffects();
    if (nEffects == 0)
        return Error(AkLsqStatus::kInconsistentDesign);
    if (fSettings.GetInterceptUse() != fDesign.GetModelEffects().front().IsIntercept())
        return Error(AkLsqStatus::kInconsistentDesign);
    if (nEffects > fSettings.GetNModelEffects() + (fSettings.GetInterceptUse() ? 1 : 0))
        return Error(AkLsqStatus::kInconsistentDesign);
    return AkStatus();
}

// Returns the position of a variable in the factor list, or -1. fvLocalIndex is shared with the
// covariates, whose positions also start at 0, hence the comparison with the factor list. If
// variable 2 is the first factor and variable 7 the first covariate, looking up 7 finds position
// 0, but the factor there is 2, so the result is -1.
int AkMarginals::FactorPosition(int variable) const {
    if (variable < 0 || variable >= static_cast<int>(fvLocalIndex.size()))
        return -1;
    const int pos = fvLocalIndex[variable];
    if (pos < 0 || pos >= fNFactors || fSettings.GetFactors()[pos] != variable)
        return -1;
    return pos;
}

// Needs a filled fvLocalIndex, because the positions come from FactorPosition.
void AkMarginals::SetLocalEffectFactors() {
    fvEffectFactors.assign(fvEffects.size(), std::vector<int>());
    for (std::size_t e = 0; e < fvEffects.size(); ++e)
        GetOriginalOrderFactorIndices(static_cast<int>(e), fvEffectFactors[e]);
}

// Lists the factors of an effect by rising level, and the stable sort keeps ties in their given
// order. Factors {5, 2} with levels {1, 0} come out as 2, then 5. A factor without a level counts
// as level 0, and one unknown to the settings leaves a -1 in the list.
void AkMarginals::GetOriginalOrderFactorIndices(int effect, std::vector<int>& positions) const {
    positions.clear();
    const std::vector<int> factors = fvEffects[effect].GetFactors();
    const std::vector<int> levels = fvEffects[effect].GetFactorLevels();
    std::vector<int> order(factors.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int la = a < static_cast<int>(levels.size()) ? levels[a] : 0;
        const int lb = b < static_cast<int>(levels.size()) ? levels[b] : 0;
        return la < lb;
    });
    for (int i : order)
        positions.push_back(FactorPosition(factors[i]));
}

// The order of the steps matters: categories and index map come first because FactorPosition and
// the request checks read them, then the requests are completed, and the tallies of an incomplete
// design come last because they need the factor positions of effects and requests.
void AkMarginals::ComputeEmmeans() {
    fIncompleteEffect = fDesign.GetIncompleteEffectIndex();
    fbComplete = fIncompleteEffect < 0;

    // Present categories of every factor, and the local index map.
    const std::vector<int>& factors = fSettings.GetFactors();
    const std::vector<int>& sizes = fSettings.GetFactorSizes();
    const std::vector<int>& covariates = fSettings.GetCovariates();
    fvFactorCategories.assign(static_cast<std::size_t>(fNFactors), std::vector<int>());
    for (int i = 0; i < fNFactors; ++i) {
        // With counts, categories without a positive count are left out: counts 12, 0, 5 leave {0,
        // 2}. Without counts, each category up to the factor size is taken as present. The entries
        // are ascending either way, which ReferencePosition depends on.
        if (fpCounts != nullptr) {
            const AkFactorCounts::CountList* counts = fpCounts->GetCountsPtr(i);
            if (counts == nullptr)
                continue;
            for (std::size_t c = 0; c < counts->size(); ++c) {
                if ((*counts)[c].first > 0.0)
                    fvFactorCategories[i].push_back(static_cast<int>(c));
            }
        } else {
            const int n = i < static_cast<int>(sizes.size()) ? sizes[i] : 0;
            for (int c = 0; c < n; ++c)
                fvFactorCategories[i].push_back(c);
        }
    }
    int largest = -1;
    for (int f : factors)
        largest = std::max(largest, f);
    for (int c : covariates)
        largest = std::max(largest, c);
    // One table serves factors and covariates, so it is sized by the largest variable index of
    // both; slots of other variables stay at -1.
    fvLocalIndex.assign(static_cast<std::size_t>(largest + 1), -1);
    for (int i = 0; i < fNFactors; ++i) {
        if (factors[i] >= 0)
            fvLocalIndex[factors[i]] = i;
    }
    for (std::size_t i = 0; i < covariates.size(); ++i) {
        if (covariates[i] >= 0)
            fvLocalIndex[covariates[i]] = static_cast<int>(i);
    }

    SetLocalEffectFactors();

    // Preparation of every request on the engine's copy.
    for (std::size_t si = 0; si < fvSpecs.size(); ++si) {
        AkEmmeansSpec& spec = fvSpecs[si];
        AkStatus& st = fvSpecStatus[si];
        const std::vector<int>& compare = spec.GetCompareFactors();
        const int comparePos = !compare.empty() && compare.front() >= 0 ? FactorPosition(compare.front()) : -1;
        const int k = comparePos >= 0 ? static_cast<int>(fvFactorCategories[comparePos].size()) : 0;
        // One present category leaves nothing to compare. The error is stored for this request
        // alone, so the others remain usable.
        if (comparePos >= 0 && k == 1) {
            st = ErrorWithSpec(AkLsqStatus::kSingleCategory, static_cast<int>(si));
        } else if (comparePos >= 0 && spec.GetContrastType() == AkConst::CONTRAST_POLYNOMIAL) {
            std::vector<double>& metric = spec.GetMetricValueList();
            // The default metric is equally spaced: three present categories get 1, 2, 3. Given
            // values are counted against the present categories, not the declared ones; too few
            // make the request an error.
            if (metric.empty()) {
                for (int i = 1; i <= k; ++i)
                    metric.push_back(i);
            } else if (static_cast<int>(metric.size()) < k) {
                st = Error(AkLsqStatus::kTooFewMetricValues);
            } else if (static_cast<int>(metric.size()) > k) {
                st = AkStatus(AkLsqStatus::kTooManyMetricValues, true);
            }
        } else if (comparePos >= 0 && spec.GetContrastType() == AkConst::CONTRAST_SIMPLE && spec.GetRefCateg() >= 0) {
            const std::vector<int>& cats = fvFactorCategories[comparePos];
            // The status is noted but the request goes on, since ReferencePosition later falls
            // back to the last present category.
            if (std::find(cats.begin(), cats.end(), spec.GetRefCateg()) == cats.end()) {
                st = AkStatus(AkLsqStatus::kContrastReferenceAbsent, true);
                st.SetDiscreteDatum(0, static_cast<long>(si));
            }
        }
        std::vector<std::pair<int, double>>& values = spec.GetCovariates();
        // A missing value stands for the mean of the covariate, and covariates the request does
        // not name are added with their means below. ComputeCovarExpressions would take an
        // unlisted covariate as 0 and so cancel each effect that contains it.
        for (auto& v : values) {
            if (AkMV::IsMissing(v.second))
                v.second = v.first < static_cast<int>(fvCovMeansByIndex.size()) ? fvCovMeansByIndex[v.first] : 0.0;
        }
        for (int c : covariates) {
            const bool named =
                std::any_of(values.begin(), values.end(), [c](const std::pair<int, double>& v) { return v.first == c; });
            if (!named)
                values.emplace_back(c, c >= 0 && c < static_cast<int>(fvCovMeansByIndex.size()) ? fvCovMeansByIndex[c]
                                                                                                 : 0.0);
        }
    }

    // The tallies cover the valid requests in one walk over the design, so switching between
    // requests later needs no new walk.
    if (!fbComplete) {
        fvEffectNParams.assign(fvEffects.size(), 0);
        for (std::size_t e = 0; e < fvEffects.size(); ++e)
            fvEffectNParams[e] = GetNEffectParameters(static_cast<int>(e));
        ComputeIncompleteCounts(fIncompleteEffect);
    }

    fRequest.fpEMLMatrix = std::make_unique<AkRectMatrix>();
    if (bDisplayMarginals.load())
        Display();
}

// Replaces the former link function even if no new one could be created; false reports that case.
bool AkMarginals::SetLinkFunction(AkConst::LinkType link, double parameter) {
    fpLink.reset(CreateLinkFunction(link, parameter));
    // The model tests must never keep the replaced object.
    if (fpModelTests)
        fpModelTests->SetLinkFunction(fpLink.get());
    return fpLink != nullptr;
}

// Unlike fvFactorCategories, the size from the settings includes categories that have no cases.
// Without counts, an unknown position gives -1.
int AkMarginals::GetNCategories(int factorPosition) const {
    if (fpCounts != nullptr)
        return fpCounts->GetNCategories(factorPosition);
    const std::vector<int>& sizes = fSettings.GetFactorSizes();
    if (factorPosition < 0 || factorPosition >= static_cast<int>(sizes.size()))
        return -1;
    return sizes[factorPosition];
}

// The caller owns the returned copy and gets null if there are no counts for the factor. Absent
// categories keep their zero entries, so the index remains the category.
std::unique_ptr<std::vector<double>> AkMarginals::GetCountsPtr(int factorPosition) const {
    if (fpCounts == nullptr)
        return nullptr;
    const AkFactorCounts::CountList* counts = fpCounts->GetCountsPtr(factorPosition);
    if (counts == nullptr)
        return nullptr;
    auto out = std::make_unique<std::vector<double>>();
    out->reserve(counts->size());
    for (const auto& c : *counts)
        out->push_back(c.first);
    return out;
}

int AkMarginals::GetNEffectParameters(int effect) const {
    int first = 0, count = 0;
    return fDesign.GetParamsForEffect(effect, first, count) ? count : 0;
}

bool AkMarginals::UsesMultiCompare(int spec) const {
    return spec >= 0 && spec < static_cast<int>(fvSpecs.size()) && fvSpecs[spec].GetCompareFactors().size() >= 2;
}

// The helper is created on first need and works on this object, so callers run this before they
// use fpMultiCompare.
void AkMarginals::EnsureMultiCompare() {
    if (!fpMultiCompare)
        fpMultiCompare = std::make_unique<AkMultiCompareMarginals>(*this);
}

// Setting the index to -1 makes the next SetEmmeansData build again even for the same request,
// because no valid index equals -1.
void AkMarginals::ForgetCurrentSpec() {
    fRequest.fCurrentSpec = -1;
    fRequest.fvCellCats.clear();
    fRequest.fNTests = 0;
    fvTestCats.clear();
    fRequest.fvBlockStarts.clear();
}

void AkMarginals::DropMultiCompare() {
    fpMultiCompare.reset();
}

// Puts factors with higher nest levels first and keeps ties in order: factors {3, 8, 5} with
// levels {0, 2, 0} become {8, 3, 5}. Without levels the order is unchanged. A length mismatch
// fails and leaves ordered empty.
bool AkMarginals::ReorderFactors(const std::vector<int>& factors, const std::vector<int>& nestLevels,
                                 std::vector<int>& ordered) {
    ordered.clear();
    if (nestLevels.empty()) {
        ordered = factors;
        return true;
    }
    if (nestLevels.size() != factors.size())
        return false;
    std::vector<int> order(factors.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return nestLevels[a] > nestLevels[b]; });
    for (int i : order)
        ordered.push_back(factors[i]);
    return true;
}

// Moves the compared factor to the end of positions, so that cells differing in it alone form one
// block of rows. Local positions {2, 0, 1} with 0 compared give {2, 1, 0}.
bool AkMarginals::GetEmmeansFactorIndices(int spec, std::vector<int>& positions, bool rememberTestFactor) {
    positions.clear();
    if (spec < 0 || spec >= static_cast<int>(fvSpecs.size()))
        return false;
    const AkEmmeansSpec& s = fvSpecs[spec];
    if (s.GetCompareFactors().size() >= 2) {
        EnsureMultiCompare();
        return fpMultiCompare->GetEmmeansFactorIndices(spec, positions, rememberTestFactor);
    }
    std::vector<int> ordered;
    if (!ReorderFactors(s.GetFactors(), s.GetFactorsNestLevel(), ordered))
        return false;
    std::vector<int> local(ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        local[i] = FactorPosition(ordered[i]);
        // A factor the settings do not know has no categories to enumerate.
        if (local[i] < 0)
            return false;
    }
    const int compare = s.GetCompareFactors().empty() ? -1 : s.GetCompareFactors().front();
    int index = -1;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (compare >= 0 && ordered[i] == compare)
            index = static_cast<int>(i);
        else
            positions.push_back(local[i]);
    }
    if (index >= 0)
        positions.push_back(local[index]);
    // The request's own factor order is kept beside the row order because category lists are
    // stored in it. ComputeIncompleteCounts passes false, so its loop over requests leaves
    // fRequest untouched.
    if (rememberTestFactor) {
        fRequest.fvOrdered = local;
        fRequest.fTestFactorIndex = index;
        fRequest.fTestFactorPos = index >= 0 ? local[index] : -1;
    }
    return true;
}

// Yields for each effect the product of its covariate values raised to their powers. With x = 3 at
// power 2 and z = 0.5 the factor is 3 * 3 * 0.5 = 4.5, while an effect without covariates keeps 1.
// A negative spec takes the covariate means instead of a request's values.
void AkMarginals::ComputeCovarExpressions(int spec, std::vector<double>& values) const {
    values.assign(fvEffects.size(), 1.0);
    const std::vector<int>& settingsCovariates = fSettings.GetCovariates();
    for (std::size_t e = 0; e < fvEffects.size(); ++e) {
        const std::vector<int> covariates = fvEffects[e].GetCovariates();
        const std::vector<int> powers = fvEffects[e].GetCovMultiplicities();
        for (std::size_t c = 0; c < covariates.size(); ++c) {
            const int var = covariates[c];
            double value = 0.0;
            if (spec >= 0) {
                for (const auto& v : fvSpecs[spec].GetCovariates()) {
                    if (v.first == var) {
                        value = v.second;
                        break;
                    }
                }
            } else if (std::find(settingsCovariates.begin(), settingsCovariates.end(), var) !=
                           settingsCovariates.end() &&
                       var < static_cast<int>(fvCovMeansByIndex.size())) {
                value = fvCovMeansByIndex[var];
            }
            const int m = c < powers.size() ? powers[c] : 1;
            for (int k = 0; k < m; ++k)
                values[e] *= value;
        }
    }
}

// Writes only the slots of the factors that belong to the parameter; the caller must fill the
// others. A false result can leave some slots already changed.
bool AkMarginals::GetParameterFactorValues(std::vector<int>& values, int effect, int parameter) const {
    int first = 0, count = 0;
    if (!fDesign.GetParamsForEffect(effect, first, count) || parameter < first || parameter >= first + count)
        return false;
    const AkRegrParameter& p = fDesign.GetParameters()[parameter];
    const std::vector<int>& factors = p.GetFactors();
    const std::vector<int>& categories = p.GetCategories();
    for (std::size_t i = 0; i < factors.size() && i < categories.size(); ++i) {
        const int pos = FactorPosition(factors[i]);
        if (pos < 0 || pos >= static_cast<int>(values.size()))
            return false;
        values[pos] = categories[i];
    }
    return true;
}

const std::vector<int>& AkMarginals::GetParameterIndices(const std::vector<int>& values, bool& ok) const {
    return fDesign.GetParameterIndices(values, ok);
}

// Counts one factor combination into its cell. The first fNParams slots count how often a
// parameter occurs, and the extra last slot counts the combinations. After 4 combinations, 3 of
// them with parameter 5, v[5] is 3 and v[fNParams] is 4.
void AkMarginals::UpdateHashtable(int spec, AkHashKey& key, const std::vector<int>& parameterIndices) {
    AkHashtable<std::vector<double>>& table = *fvCellTables[spec];
    // The caller overwrites the key's elements in place, so the hash code must be renewed before
    // the lookup. A new entry gets a copy of the key for the same reason.
    key.ComputeHashCode();
    AkHashPair<std::vector<double>>* entry = table.Get(&key);
    if (entry == nullptr)
        entry = table.PutEntry(new AkHashKey(key), new std::vector<double>(static_cast<std::size_t>(fNParams) + 1, 0.0));
    if (entry == nullptr)
        return;
    std::vector<double>& v = *entry->value;
    for (int j : parameterIndices) {
        if (j >= 0 && j < fNParams)
            v[j] += 1.0;
    }
    v[fNParams] += 1.0;
}

// Walks the combinations that exist in the design: each parameter of the incomplete effect fixes
// the categories of its factors, and the remaining factors run through their present categories.
// Each combination found is counted into one cell per usable request.
AkStatus AkMarginals::ComputeIncompleteCounts(int effect) {
    const int nSpecs = static_cast<int>(fvSpecs.size());
    fvCellTables.clear();
    fvCellTables.resize(nSpecs);
    fvCellEntries.assign(nSpecs, std::vector<const CellEntry*>());
    std::vector<std::vector<int>> positions(nSpecs);
    std::vector<AkHashKey> keys;
    keys.reserve(nSpecs);
    for (int s = 0; s < nSpecs; ++s) {
        if (GetEmmeansFactorIndices(s, positions[s], false)) {
            fvCellTables[s] = std::make_unique<AkHashtable<std::vector<double>>>(kInitialBuckets);
        } else if (!fvSpecStatus[s].IsError()) {
            fvSpecStatus[s] = Error(AkLsqStatus::kBadRequest);
        }
        // A key is added for a failed request too, so that keys and requests share the same index.
        keys.emplace_back(static_cast<int>(positions[s].size()));
    }

    std::vector<int> vary(static_cast<std::size_t>(fNFactors));
    std::iota(vary.begin(), vary.end(), 0);
    std::vector<int> exclude = fvEffectFactors[effect];
    AkCombinations others;
    const bool canVary = others.Set(&fvFactorCategories, vary, exclude);
    int first = 0, count = 0;
    fDesign.GetParamsForEffect(effect, first, count);
    std::vector<int> values(static_cast<std::size_t>(fNFactors), 0);
    bool cancelled = false;
    for (int q = 0; canVary && q < count && !cancelled; ++q) {
        if (fCancel.IsCancel()) {
            cancelled = true;
            break;
        }
        // Fixes the categories of the effect's factors in values before the inner loop varies the
        // others around them.
        if (!GetParameterFactorValues(values, effect, first + q))
            continue;
        others.Reset();
        while (others.Next(values)) {
            if (fCancel.IsCancel()) {
                cancelled = true;
                break;
            }
            bool ok = false;
            const std::vector<int>& indices = GetParameterIndices(values, ok);
            if (!ok)
                continue;
            for (int s = 0; s < nSpecs; ++s) {
                if (!fvCellTables[s])
                    continue;
                AkHashKey& key = keys[s];
                for (std::size_t i = 0; i < positions[s].size(); ++i)
                    key[static_cast<int>(i)] = values[positions[s][i]];
                UpdateHashtable(s, key, indices);
            }
        }
    }
    if (cancelled) {
        // Storing the cancellation in fStatus blocks later requests, since the tallies are
        // incomplete.
        fStatus = Error(AkLsqStatus::kCancelled);
        return fStatus;
    }
    for (int s = 0; s < nSpecs; ++s) {
        if (!fvCellTables[s])
            continue;
        // The list points at entries inside the table, so table and list must be rebuilt together.
        // Sorting gives the rows a fixed order, on which the block search in SetIncompleteLMatrix
        // relies.
        for (const CellEntry& entry : *fvCellTables[s])
            fvCellEntries[s].push_back(&entry);
        std::sort(fvCellEntries[s].begin(), fvCellEntries[s].end(), AkHashPairPointerLess());
    }
    return AkStatus();
}

// Makes a request current and builds its matrix, unless it is current already. The p-value
// adjustment is passed on before that shortcut, so it follows the request even when the matrix is
// kept.
AkStatus AkMarginals::SetEmmeansData(int spec) {
    if (spec < 0 || spec >= static_cast<int>(fvSpecs.size()))
        return fStatus.IsError() ? fStatus : Error(AkLsqStatus::kBadSpecIndex);
    // The helper stays in place only while the current request compares several factors.
    if (UsesMultiCompare(spec))
        EnsureMultiCompare();
    else
        DropMultiCompare();
    if (fpModelTests)
        fpModelTests->SetPAdjustment(fvSpecs[spec].GetPAdjust());
    if (fStatus.IsError() || spec == fRequest.fCurrentSpec)
        return fStatus;
    const AkStatus built = BuildLMatrix(spec);
    // A build error is returned for this call without becoming permanent, except for a
    // cancellation, which BuildLMatrix copies to fStatus.
    return built.IsError() ? built : fStatus;
}

AkStatus AkMarginals::BuildLMatrix(int spec) {
    const AkStatus st = fbComplete ? SetCompleteLMatrix(spec) : SetIncompleteLMatrix(spec);
    if (st.IsError()) {
        // Nothing of a failed build may pass for the request's matrix.
        ForgetCurrentSpec();
        fRequest.fpEMLMatrix->SetNRowsCols(0, 0, true);
        if (!fStatus.IsError() && st.GetErrorCode() == AkLsqStatus::kCancelled)
            fStatus = st;
    }
    return st;
}

// Builds one row for each combination of present categories of the requested factors. A failed
// contrast does not fail the build: it goes to fvSpecStatus, and the matrix of means remains
// available.
AkStatus AkMarginals::SetCompleteLMatrix(int spec) {
    fRequest.fCurrentSpec = spec;
    fRequest.fvCellCats.clear();
    fRequest.fNTests = 0;
    fvTestCats.clear();
    fRequest.fvBlockStarts.clear();
    std::vector<double> c;
    ComputeCovarExpressions(spec, c);
    std::vector<int> positions;
    if (!GetEmmeansFactorIndices(spec, positions, true)) {
        if (!fvSpecStatus[spec].IsError())
            fvSpecStatus[spec] = Error(AkLsqStatus::kBadRequest);
        return Error(AkLsqStatus::kBadRequest);
    }
    const bool multi = UsesMultiCompare(spec);
    const int nEffects = static_cast<int>(fvEffects.size());

    std::vector<AkCombinations> effectCombinations(static_cast<std::size_t>(nEffects));
    std::vector<char> effectUsable(static_cast<std::size_t>(nEffects), 0);
    for (int e = fFirstEffect; e < nEffects; ++e) {
        // Factors fixed by the cell are excluded, so each effect is averaged over its remaining
        // factors. The setup does not depend on the row and is done once.
        std::vector<int> vary = fvEffectFactors[e];
        effectUsable[e] = effectCombinations[e].Set(&fvFactorCategories, vary, positions) ? 1 : 0;
    }
    AkCombinations cells;
    const bool cellsUsable = cells.Set(&fvFactorCategories, positions);
    const int rows = cellsUsable ? static_cast<int>(cells.GetNCombinations()) : 0;
    fRequest.fpEMLMatrix->SetNRowsCols(rows, fNParams, true);
    fRequest.fvCellCats.assign(static_cast<std::size_t>(rows), std::vector<int>());

    std::vector<int> values(static_cast<std::size_t>(fNFactors), 0);
    bool cancelled = false;
    for (int r = 0; r < rows; ++r) {
        if (fCancel.IsCancel()) {
            cancelled = true;
            break;
        }
        // Must advance once per row, because row r and the categories in values have to describe
        // the same cell.
        cells.Next(values);
        FillCellRow(fRequest.fpEMLMatrix->GetRowPtr(r), c, effectCombinations, effectUsable, values);
        if (multi) {
            fpMultiCompare->SetCompleteEMCellCats(r, values, positions);
        } else {
            std::vector<int>& cats = fRequest.fvCellCats[r];
            cats.resize(fRequest.fvOrdered.size());
            for (std::size_t k = 0; k < fRequest.fvOrdered.size(); ++k)
                cats[k] = values[fRequest.fvOrdered[k]];
        }
    }
    if (cancelled)
        return Error(AkLsqStatus::kCancelled);

    if (multi)
        return fpMultiCompare->DoAfterCompleteLMatrix(spec);
    AkStatus& specStatus = fvSpecStatus[spec];
    // A request already in error gets no contrast and no tests, though its matrix rows are in
    // place.
    if (fRequest.fTestFactorPos >= 0 && !specStatus.IsError()) {
        fvTestCats = fvFactorCategories[fRequest.fTestFactorPos];
        const int m = static_cast<int>(fvTestCats.size());
        if (m > 1) {
            // The compared factor comes last in the row order, so its m rows form one test: 12
            // rows with 3 categories give 4 tests.
            fRequest.fNTests = rows / m;
            const AkStatus contrast = ComputeContrast(fvSpecs[spec], fvTestCats, fContrast);
            // A successful contrast must not wipe out an earlier note, such as an absent reference
            // category; an error replaces it.
            if (contrast.IsError() || specStatus.IsOK())
                specStatus = contrast;
        }
    }
    return AkStatus();
}

// Builds the rows from the tallies made at construction, so cells that no existing combination
// reaches get no row.
AkStatus AkMarginals::SetIncompleteLMatrix(int spec) {
    if (spec >= static_cast<int>(fvCellTables.size()) || !fvCellTables[spec])
        return Error(AkLsqStatus::kBadRequest);
    fRequest.fCurrentSpec = spec;
    fRequest.fvCellCats.clear();
    fRequest.fNTests = 0;
    fvTestCats.clear();
    fRequest.fvBlockStarts.clear();
    std::vector<int> positions;
    if (!GetEmmeansFactorIndices(spec, positions, true)) {
        if (!fvSpecStatus[spec].IsError())
            fvSpecStatus[spec] = Error(AkLsqStatus::kBadRequest);
        return Error(AkLsqStatus::kBadRequest);
    }
    std::vector<double> c;
    ComputeCovarExpressions(spec, c);
    const bool multi = UsesMultiCompare(spec);
    const bool compare = multi || fRequest.fTestFactorPos >= 0;
    const std::vector<const CellEntry*>& entries = fvCellEntries[spec];
    const int rows = static_cast<int>(entries.size());
    fRequest.fpEMLMatrix->SetNRowsCols(rows, fNParams, true);
    fRequest.fvCellCats.assign(static_cast<std::size_t>(rows), std::vector<int>());
    fRequest.fvBlockStarts.assign(1, 0);
    const int nEffects = static_cast<int>(fvEffects.size());
    const int keyLength = static_cast<int>(positions.size());
    std::vector<int> byPosition(static_cast<std::size_t>(fNFactors), 0);
    bool cancelled = false;
    for (int r = 0; r < rows; ++r) {
        if (fCancel.IsCancel()) {
            cancelled = true;
            break;
        }
        const std::vector<double>& v = *entries[r]->value;
        const double t = v[fNParams];
        double* row = fRequest.fpEMLMatrix->GetRowPtr(r);
        if (fSettings.GetInterceptUse() && fNParams > 0)
            row[0] = 1.0;
        for (int e = fFirstEffect; e < nEffects; ++e) {
            int first = 0, count = 0;
            if (!fDesign.GetParamsForEffect(e, first, count))
                continue;
            for (int k = first; k < first + count && k < fNParams; ++k) {
                // Weights a parameter by its share of the cell's combinations: 3 of 4 with a
                // covariate product of 2 gives 3 * (2 / 4) = 1.5. The total t is at least 1, since
                // UpdateHashtable counts a combination as soon as it creates an entry.
                if (v[k] > 0.0)
                    row[k] = v[k] * (c[e] / t);
            }
        }
        const AkHashKey& key = *entries[r]->key;
        if (multi) {
            fpMultiCompare->ProcessIncompleteTestFactors(r, keyLength, &key, entries);
            continue;
        }
        // Key elements follow the row order, whereas the stored categories follow the request's
        // order; byPosition translates between the two.
        for (int i = 0; i < keyLength; ++i)
            byPosition[positions[i]] = key[i];
        std::vector<int>& cats = fRequest.fvCellCats[r];
        cats.resize(fRequest.fvOrdered.size());
        for (std::size_t k = 0; k < fRequest.fvOrdered.size(); ++k)
            cats[k] = byPosition[fRequest.fvOrdered[k]];
        // A new block starts where a key element other than the last, the compared factor,
        // changes. Sorted keys (0,0), (0,2), (1,1) start blocks at rows 0 and 2.
        if (compare && r > 0) {
            const AkHashKey& previous = *entries[r - 1]->key;
            for (int i = 0; i + 1 < keyLength; ++i) {
                if (key[i] != previous[i]) {
                    fRequest.fvBlockStarts.push_back(r);
                    break;
                }
            }
        }
    }
    if (cancelled)
        return Error(AkLsqStatus::kCancelled);
    if (compare && rows > 0) {
        // The closing entry lets test t span fvBlockStarts[t] up to fvBlockStarts[t + 1]. The
        // three keys above give {0, 2, 3} and thus 2 tests. Blocks can differ in length here,
        // unlike in a complete design.
        fRequest.fvBlockStarts.push_back(rows);
        fRequest.fNTests = static_cast<int>(fRequest.fvBlockStarts.size()) - 1;
    } else {
        fRequest.fNTests = 0;
    }
    AkStatus& specStatus = fvSpecStatus[spec];
    // One block with two rows is enough for the request to stand. If no block has them, there is
    // nothing to compare and the request gets the error.
    if (compare && !specStatus.IsError()) {
        bool longBlock = false;
        for (int t = 0; t < fRequest.fNTests; ++t)
            longBlock = longBlock || fRequest.fvBlockStarts[t + 1] - fRequest.fvBlockStarts[t] >= 2;
        if (!longBlock)
            specStatus = ErrorWithSpec(AkLsqStatus::kSingleCategory, spec);
    }
    return AkStatus();
}

// Finds the reference among the present categories. The list ascends without repeats, so a
// category cannot sit beyond the index equal to its own value, and the search can start there and
// go down. In {0, 2, 5} reference 2 gives position 1, while 3 or a negative reference gives the
// last position, 2.
int AkMarginals::ReferencePosition(int refCateg, const std::vector<int>& categories) {
    const int m = static_cast<int>(categories.size());
    if (refCateg >= 0) {
        for (int i = std::min(refCateg, m - 1); i >= 0; --i) {
            if (categories[i] == refCateg)
                return i;
        }
    }
    return m - 1;
}

// The contrast is sized by the present categories, so reference and metric values must be read
// against that list and not the declared one. For a type without a case the matrix is left
// untouched and the status is OK.
AkStatus AkMarginals::ComputeContrast(const AkEmmeansSpec& spec, const std::vector<int>& categories,
                                      AkRectMatrix& contrast) {
    const int m = static_cast<int>(categories.size());
    switch (spec.GetContrastType()) {
    case AkConst::CONTRAST_SIMPLE:
        return AkContrasts::ComputeSimpleContrast(m, ReferencePosition(spec.GetRefCateg(), categories), contrast);
    case AkConst::CONTRAST_DEVIATION:
        return AkContrasts::ComputeDeviationContrast(m, contrast);
    case AkConst::CONTRAST_HELMERT:
        return AkContrasts::ComputeHelmertContrast(m, contrast);
    case AkConst::CONTRAST_DIFFERENCE:
        return AkContrasts::ComputeDifferenceContrast(m, contrast);
    case AkConst::CONTRAST_REPEATED:
        return AkContrasts::ComputeRepeatedContrast(m, contrast);
    case AkConst::CONTRAST_POLYNOMIAL:
        return AkContrasts::ComputePolynomialContrast(m, spec.GetMetricValueList(), contrast);
    default:
        return AkStatus();
    }
}

void AkMarginals::DisplayFactorsAndTesting(int nFactors, const std::vector<std::vector<int>>& factorCategories,
                                           const std::vector<int>& localIndex, const AkSymMatrix* covariance,
                                           double percentile, double df) {
    using namespace AkDisplay_820;
    DisplayI("Number of factors", nFactors);
    DisplayText(1L, "Categories for each factor");
    for (const std::vector<int>& cats : factorCategories)
        DisplayIV("", cats);
    DisplayIV("Local factor and covariate indices", localIndex);
    if (covariance != nullptr) {
        DisplayText(1L, "Covariance matrix of parameter estimates:");
        covariance->Display();
    } else {
        DisplayText(1L, "fpPECovar is 0");
    }
    DisplayDF("Percentile of t-distribution", percentile);
    DisplayDF("Number of degrees of freedom", df);
}

// Can run before a request is current, as at the end of ComputeEmmeans, and on an object whose
// consistency check failed; the matrix and the model tests are therefore tested for null.
void AkMarginals::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkMarginals display start");
    DisplayText(1L, "Emmeans specifications");
    for (const AkEmmeansSpec& s : fvSpecs)
        s.Display();
    DisplayI("Number of emmeans specifications", static_cast<int>(fvSpecs.size()));
    DisplayB("True if model design is complete", fbComplete);
    DisplayI("Current emmeans specification index", fRequest.fCurrentSpec);
    if (fRequest.fpEMLMatrix) {
        DisplayText(1L, "L matrix pointer for the current specification");
        fRequest.fpEMLMatrix->Display();
    } else {
        DisplayText(1L, "fpEMLMatrix is 0");
    }
    DisplayI("The number of tests", fRequest.fNTests);
    DisplayI("Row of the L matrix where the current test begins", fRequest.fTestStart);
    DisplayI("Test factor index in the factor list", fRequest.fTestFactorPos);
    DisplayI("Test factor index in the emmeans specification", fRequest.fTestFactorIndex);
    DisplayIV("Vector of current categories for the test factor", fvTestCats);
    DisplayIV("Factor indices", fSettings.GetFactors());
    DisplayFactorsAndTesting(fNFactors, fvFactorCategories, fvLocalIndex, fpPECovar, fCritical, fDF);
    DisplayC("Statistical test type", fTestType);
    DisplayC("p-Adjustment method type", fPAdjust);
    DisplayText(1L, "Model effects");
    for (const AkModelEffect& e : fvEffects)
        e.Display();
    if (fpModelTests) {
        DisplayText(1L, "Pointer for the model testing object");
        fpModelTests->Display();
    } else {
        DisplayText(1L, "fpModelTests is 0");
    }
    DisplayText(1L, "AkMarginals display end");
}

} // namespace ReVero_820
