/*
 * Gathers, for one predictor in one tree node, the statistics of its categories and turns them
 * into the split the CHAID search proposes. Records come in through Update, which notes the
 * distinct values during a kUpdate1 pass and fills the tables or sums during a kUpdate2 pass;
 * Compact closes a pass and drops those statistics, so GetBestSplit has to run before it.
 * GetBestSplit first rules out constant predictors and targets, then hands the data to
 * SearchSplit, which the classification and the scale target share. The kPerformed1 state, set by
 * Compact, tells later calls that the values of the predictor are already known.
 */
#include "chaidgrow/ChaidPredictor.h"

#include <algorithm>
#include <memory>

#include "chaidgrow/MergeAlg.h"
#include "treecache/MathUtils.h"
#include "treecommon/SystemMissing.h"
#include "treeutil/SkUtils.h"

namespace chaid_800 {

using statcom_800::MathUtils;
using statcom_800::StatPredictor;

namespace {

// The reference cast throws std::bad_cast when the predictor was given settings of another
// algorithm, and the pointer is dereferenced unchecked, so settings must be set before a split is
// searched.
const tree_800::ChaidSettings& ChaidSettingsOf(const StatPredictor& p) {
    return dynamic_cast<const tree_800::ChaidSettings&>(*p.GetSettings());
}

// The largest category code a table or statistics vector is indexed by.
constexpr double kLargestCode = 65535.0;

// The range is tested before the cast because converting a double beyond the int range is
// undefined; NaN fails the first comparison. 3.0 passes, 3.5 does not, as its cast gives 3.
bool IsCategoryCode(double x) { return x >= 0.0 && x <= kLargestCode && x == static_cast<double>(static_cast<int>(x)); }

} // namespace

// ---- common part -----------------------------------------------------------------------------

void ChaidPredictor::Init(const StatPredictor* parent) {
    // A predictor without a ChaidPredictor parent keeps its own fMinChildSize: dynamic_cast yields
    // null for a null parent as well.
    StatPredictor::Init(parent);
    if (const auto* p = dynamic_cast<const ChaidPredictor*>(parent)) fMinChildSize = p->fMinChildSize;
}

// Returns null when there is nothing to propose, so callers must expect it. The algorithm object
// is freed on return, and only the competitor it made lives on.
tree_800::SplitRuleImp* ChaidPredictor::SearchSplit(const PredictorData& data) const {
    const tree_800::ChaidSettings& s = ChaidSettingsOf(*this);
    std::unique_ptr<MergeAlg> alg(CreateMergeAlgorithm(s, static_cast<unsigned>(GetIndex()), data));
    const tree_800::SplitRuleImp* rule = GetUpdateRule();
    // A rule given from outside comes before the merge flag: its grouping is evaluated as it
    // stands and no search is made. A rule without children names no grouping and falls through to
    // the normal search.
    if (rule != nullptr && rule->GetNumChildren() > 0) {
        alg->ForceSplit(*rule);
    } else if (s.GetCoreSettings().GetPredictorSettings(GetIndex())->GetMergeFlag()) {
        alg->MergeCategories(fMinChildSize);
    } else {
        // With merging switched off, the categories are tested as they are, one group each.
        alg->ComputeStats();
    }
    // The system-missing value stands for a p-value that could not be computed; it must be caught
    // before a competitor is built from it.
    if (alg->GetPValue() == systemMissingValue()) return nullptr;
    tree_800::SplitRuleImp* split = alg->GetCompetitor();
    // The mark of a split the search found itself (the node's stop rule reads it).
    if (split != nullptr) split->SetProperty(tree_800::kRuleProperty1, true);
    return split;
}

// ---- classification target -------------------------------------------------------------------

ClsChaidPredictor::Data::Data() : minimum(skg_800::GetInfinity()), maximum(-skg_800::GetInfinity()) {}

// The range is reported only once a pass has been closed; before that the bounds may still be the
// infinities they start from. Either pointer may be null when the caller wants one end.
bool ClsChaidPredictor::GetValueRange(double* low, double* high) const {
    if (!HasState(kPerformed1)) return false;
    if (low != nullptr) *low = fData.minimum;
    if (high != nullptr) *high = fData.maximum;
    return true;
}

// The value set also holds the code that stands for missing, which is no value of the predictor,
// hence the one taken off. With {0, 1, missing} the answer is 2.
bool ClsChaidPredictor::GetNumValues(int* n) const {
    *n = static_cast<int>(fData.table.predictorValues.size()) - (HasMissingValues() ? 1 : 0);
    return true;
}

// Writes at most n values in ascending order, leaving out the missing code; entries beyond the
// values found stay as the caller had them.
bool ClsChaidPredictor::GetValues(double* values, int n) const {
    int k = 0;
    for (double v : fData.table.predictorValues) {
        if (v == fData.table.missingCode) continue;
        if (k >= n) break;
        values[k++] = v;
    }
    return true;
}

bool ClsChaidPredictor::IsValueInRange(double x) const {
    const double tol = MathUtils::TOLERANCE;
    return x > fData.minimum - tol && x < fData.maximum - tol;
}

// The result tells the caller whether this predictor still collects. It turns false when there are
// too many categories, a code does not fit the tables or a table reports a failure.
bool ClsChaidPredictor::Update(const skg_800::Observation& o, int arg) {
    if (!StatPredictor::Update(o, arg)) return false;
    ClassificationData& d = fData.table;
    double x = o.GetPredictorByIndex(GetViewPosition());
    // The missing code of the settings is replaced by the one the tables use, so all later
    // comparisons are made with d.missingCode.
    if (x == GetMissingValue()) x = d.missingCode;
    const double y = o.GetTarget();
    if (HasState(kUpdate1)) {
        // Missing must stay out of the range, or its code would widen minimum and maximum, though
        // it does count as a category in the set below.
        if (x != d.missingCode) {
            fData.minimum = std::min(fData.minimum, x);
            fData.maximum = std::max(fData.maximum, x);
        }
        d.predictorValues.insert(x);
        d.targetValues.insert(y);
        if (d.predictorValues.size() >= kMaxValues) AddState(kTooManyCategories);
        // Too many target values also end the collecting, but only too many predictor values set
        // kTooManyCategories above.
        fData.collecting = d.predictorValues.size() < kMaxValues && d.targetValues.size() < kMaxValues;
    }
    if (fData.collecting && HasState(kUpdate2)) {
        if (d.predictorValues.size() >= kMaxValues) {
            AddState(kTooManyCategories);
            fData.collecting = false;
        } else if ((x != d.missingCode && !IsCategoryCode(x)) || !IsCategoryCode(y)) {
            // Codes the tables cannot hold: the record was refused when the root was filled.
            fData.collecting = false;
        } else {
            // The target is the first index of both tables and the predictor the second.
            const int dep = static_cast<int>(y);
            const int pred = static_cast<int>(x);
            const double f = o.GetFreqWeight();
            const int a = d.freqTable.Update(dep, pred, f);
            // The two tables differ in the weight alone: a record with frequency 3 and case weight
            // 0.5 adds 3 to freqTable and 1.5 to weightTable.
            const int b = d.weightTable.Update(dep, pred, f * o.GetCaseWeight());
            fData.collecting = a == 0 && b == 0;
        }
    }
    return fData.collecting;
}

// Closes a pass: the cells are reset while the range stays, so GetValueRange can still answer.
void ClsChaidPredictor::Compact(const skg_800::ViewTemplate* view) {
    if (!IsRegisteredWithTemplate(view)) return;
    AddState(kPerformed1);
    // Without a single non-missing value the bounds are still crossed, minimum above maximum, and
    // the test holds then too.
    if (fData.minimum + MathUtils::TOLERANCE >= fData.maximum) AddState(kConstant);
    fData.table.freqTable.Reset(0.0);
    fData.table.weightTable.Reset(0.0);
    StatPredictor::Compact(view);
}

// Init with this predictor as the parent is what passes fMinChildSize on; without it the child
// would merge with its default size. The caller receives a new object.
StatPredictor* ClsChaidPredictor::ChildClone() const {
    auto* p = new ClsChaidPredictor();
    p->Init(this);
    return p;
}

// Gives each class the score the ordinal test works with. For an ordinal target the scores are
// rescaled so that the classes seen in the node span 0 to 100: scores 1, 2, 4 with all classes
// seen become 0, 33.3 and 100. Otherwise each class seen gets its own code as score.
void ClsChaidPredictor::FillTargetScores(const tree_800::ChaidSettings& s, ClassificationData& data) {
    std::vector<double>& out = data.targetScores;
    if (s.GetCoreSettings().GetTargetSettings()->GetMeasureLevel() == global_800::kOrdinal) {
        const tree_800::ScoresImp& scores = s.GetScores();
        const int n = scores.GetNumScores();
        out.assign(static_cast<size_t>(std::max(n, 0)), 0.0);
        // The range over the classes seen in the node; classes beyond the score table have none.
        double lo = 0.0;
        double hi = 0.0;
        bool any = false;
        // Only classes seen set the range, so an unseen one may end up outside 0 to 100: with
        // scores 1, 2, 4 and only the last two classes seen, lo is 2, hi is 4 and the first class
        // gets -50.
        for (double c : data.targetValues) {
            if (!(c >= 0.0 && c < n)) continue;
            const double v = scores.Get(static_cast<int>(c));
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
        // Equal scores leave every scaled score 0: the ordinal test then finds no effect.
        if (!any || !(hi > lo)) return;
        for (int j = 0; j < n; ++j) out[static_cast<size_t>(j)] = (scores.Get(j) - lo) * 100.0 / (hi - lo);
        return;
    }
    // Sized by the largest code, so classes not seen get a slot with 0: codes {0, 2} give {0, 0,
    // 2}. An empty set gives -1 + 1, an empty vector.
    const double largest = data.targetValues.empty() ? -1.0 : *data.targetValues.rbegin();
    out.assign(static_cast<size_t>(largest + 1.0), 0.0);
    for (double c : data.targetValues) {
        if (c >= 0.0) out[static_cast<size_t>(c)] = c;
    }
}

tree_800::SplitRuleImp* ClsChaidPredictor::GetBestSplit() {
    ClassificationData& d = fData.table;
    // Until a pass has been closed, constancy is judged here from the sets. The missing code
    // counts as a value, so one category plus missing can still be split.
    if (!HasState(kPerformed1)) {
        if (d.targetValues.size() <= 1) AddState(kConstantTarget);
        if (d.predictorValues.size() <= 1) AddState(kConstant);
    }
    if (IsConstant() || SeesTargetConstant() || HasTooManyCategories()) return nullptr;
    // Must come before the search, since the method for an ordinal target reads targetScores.
    FillTargetScores(ChaidSettingsOf(*this), d);
    return SearchSplit(d);
}

// ---- scale target ----------------------------------------------------------------------------

bool RegChaidPredictor::KeepsFrequencyCount() const {
    // Under case weights the F test's error degrees of freedom count records, not the sum of
    // the case weights (which rescaling the weights would change): the frequency count is kept
    // then too (1 per record without a frequency weight).
    if (GetSettings() == nullptr) return false;
    const tree_800::CoreSettings& core = GetSettings()->GetCoreSettings();
    return core.GetFreqWeightFlag() || core.GetCaseWeightFlag();
}

// The set is ordered, so its first and last element are the extremes. An empty set gives false and
// leaves the outputs untouched, which IsValueInRange relies on.
bool RegChaidPredictor::GetValueRange(double* low, double* high) const {
    if (!HasState(kPerformed1) || fData.predictorValues.empty()) return false;
    if (low != nullptr) *low = *fData.predictorValues.begin();
    if (high != nullptr) *high = *fData.predictorValues.rbegin();
    return true;
}

// Nothing is taken off for missing here: Update keeps the missing code out of this set.
bool RegChaidPredictor::GetNumValues(int* n) const {
    *n = static_cast<int>(fData.predictorValues.size());
    return true;
}

bool RegChaidPredictor::GetValues(double* values, int n) const {
    if (!HasState(kPerformed1)) return false;
    int k = 0;
    for (double v : fData.predictorValues) {
        if (k >= n) break;
        values[k++] = v;
    }
    return true;
}

bool RegChaidPredictor::IsValueInRange(double x) const {
    double lo = 0.0;
    double hi = 0.0;
    if (!GetValueRange(&lo, &hi)) return false;
    const double tol = MathUtils::TOLERANCE;
    return x > lo - tol && x < hi + tol;
}

// Readies the statistics for a pass. The starting size comes from the rule's children if a rule is
// given, else from the values of an earlier pass, else it is 2, and Update enlarges it when a
// larger code turns up.
bool RegChaidPredictor::InitializeState(const skg_800::ViewTemplate* view, UpdateFlags kind,
                                        const tree_800::SplitRuleImp* rule, bool flag) {
    if (!StatPredictor::InitializeState(view, kind, rule, flag)) return false;
    size_t n = 2;
    if (rule != nullptr && rule->GetNumChildren() > 0) {
        n = static_cast<size_t>(rule->GetNumChildren());
    } else if (HasState(kPerformed1)) {
        // Slots are indexed by category code, so the largest code counts and not the number of
        // values: {0, 3, 7} needs 8.
        n = fData.predictorValues.empty() ? 0 : static_cast<size_t>(*fData.predictorValues.rbegin()) + 1;
    }
    const bool freq = KeepsFrequencyCount();
    fData.categoryStats.resize(n);
    InitRegTargetStats(fData.categoryStats, 0, n, freq);
    // The missing statistics can be left alone only when an earlier pass has shown that there are
    // no missing values.
    if (!(HasState(kPerformed1) && !HasMissingValues())) InitRegTargetStats(fData.missingStats, freq);
    return true;
}

bool RegChaidPredictor::Update(const skg_800::Observation& o, int arg) {
    if (!StatPredictor::Update(o, arg)) return false;
    const double x = o.GetPredictorByIndex(GetViewPosition());
    const bool missing = x == GetMissingValue();
    // Codes the statistics cannot be indexed by were refused when the root was filled.
    if (!missing && !IsCategoryCode(x)) return true;
    if (HasState(kUpdate2)) {
        statcom_800::RegTargetStats* s = &fData.missingStats;
        if (!missing) {
            const auto c = static_cast<size_t>(x);
            if (c >= fData.categoryStats.size()) {
                const size_t from = fData.categoryStats.size();
                // Only the new slots are initialised, so sums already collected survive: with 2
                // slots and code 5, slots 2 to 5 are set up and 0 and 1 stay as they are.
                fData.categoryStats.resize(c + 1);
                InitRegTargetStats(fData.categoryStats, from, c + 1, KeepsFrequencyCount());
            }
            s = &fData.categoryStats[c];
        }
        s->Update(o.GetTarget(), o.GetFreqWeight(), o.GetCaseWeight());
    }
    if (HasState(kUpdate1) && !missing) fData.predictorValues.insert(x);
    return true;
}

// Frees the sums but keeps the set of values, from which the next InitializeState takes its size
// and GetValueRange its answer.
void RegChaidPredictor::Compact(const skg_800::ViewTemplate* view) {
    if (!IsRegisteredWithTemplate(view)) return;
    fData.categoryStats.clear();
    fData.missingStats.Init(0u);
    if (HasState(kUpdate1)) {
        AddState(kPerformed1);
        if (fData.CheckIsConstantPredictor(HasMissingValues())) AddState(kConstant);
    }
    StatPredictor::Compact(view);
}

StatPredictor* RegChaidPredictor::ChildClone() const {
    auto* p = new RegChaidPredictor();
    p->Init(this);
    return p;
}

tree_800::SplitRuleImp* RegChaidPredictor::GetBestSplit() {
    if (!HasState(kPerformed1)) {
        // The target can be judged only if this pass filled the statistics, hence the kUpdate2
        // test.
        if (HasState(kUpdate2) && fData.CheckIsConstantTarget()) AddState(kConstantTarget);
        // A single value is still worth a search if there are missing records, since these form a
        // second category.
        if (fData.predictorValues.empty() ||
            (fData.predictorValues.size() == 1 && fData.missingStats.IsEmpty()))
            AddState(kConstant);
    }
    if (IsConstant() || SeesTargetConstant()) return nullptr;
    return SearchSplit(fData);
}

} // namespace chaid_800
