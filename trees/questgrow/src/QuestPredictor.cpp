/*
 * Finds a predictor's best split of a node, either as a competitor judged by a p-value or as a
 * surrogate that imitates the primary split. A pass starts with InitializeState, takes records
 * through Update, is asked for GetBestSplit and ends with Compact, which frees the statistics. The
 * competitor path tests the predictor against the target and then places the cut by discriminant
 * analysis. The surrogate path fills a SurrDataStore and lets SurrWork score trial cuts. Nominal
 * and ordered predictors differ in their statistics and in how they walk through the cuts.
 */
#include "questgrow/QuestPredictor.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "questgrow/DiscAnalysis.h"
#include "treecache/AlgSettingsUtil.h"
#include "treecache/ChiSquareTable.h"
#include "treecache/ContingencyTable.h"
#include "treecache/MathUtils.h"
#include "treecache/TreeDistributions.h"
#include "treecommon/SystemMissing.h"

namespace quest_800 {

using statcom_800::AlgSettingsUtil;
using statcom_800::MathUtils;
using statcom_800::StatPredictor;
using tree_800::SplitRuleImp;

namespace {

// Null when the settings are absent or of another type, which ComputeBestSurrogate takes as having
// no surrogate.
const tree_800::QuestSettingsImp* QuestSettings(const StatPredictor& p) {
    return dynamic_cast<const tree_800::QuestSettingsImp*>(p.GetSettings());
}

// The frequency weight of an observation (1 without a weight column).
double WeightOf(const skg_800::Observation& o) { return o.GetFreqWeight(); }

} // namespace

// ---- QuestPredictor ----

void QuestPredictor::Init(const StatPredictor* parent) {
    StatPredictor::Init(parent);
    if (const auto* q = dynamic_cast<const QuestPredictor*>(parent)) {
        fpNodeCls = q->fpNodeCls;
        if (q->fpQuestData != nullptr) fpQuestData = q->fpQuestData;
        if (q->fpRootCls != nullptr) fpRootCls = q->fpRootCls;
    }
}

// A null node clears the node's counts, whereas null data or root leaves the present ones in
// place.
void QuestPredictor::InitQuestData(const tree_800::ClsInfoImp* node, const QuestNodeData* data,
                                   const tree_800::ClsInfoImp* root) {
    fpNodeCls = node;
    if (data != nullptr) fpQuestData = data;
    if (root != nullptr) fpRootCls = root;
}

bool QuestPredictor::InitializeState(const skg_800::ViewTemplate* view, UpdateFlags kind,
                                     const SplitRuleImp* rule, bool missing) {
    const bool on = StatPredictor::InitializeState(view, kind, rule, missing);
    // A surrogate pass starts with an empty store, so nothing from an earlier pass is mixed in.
    if (on && kind == kUpdate4) fpStore = std::make_unique<SurrDataStore>();
    return on;
}

bool QuestPredictor::Update(const skg_800::Observation& o, int child) {
    if (!StatPredictor::Update(o, child)) return false;
    if (HasState(kUpdate4 | kUpdate8) && child >= 0 && fpStore != nullptr) {
        // With kUpdate8 the predictor's own value does not matter: records all go in at value 0
        // and share the cell that ComputeDumbRule reads.
        const double x = HasState(kUpdate8) ? 0.0 : o.GetPredictorByIndex(GetViewPosition());
        const double y = o.GetTarget();
        // The class code indexes the count rows, so a target that names no class is left out.
        if (IsValidClassCode(y)) fpStore->Update(static_cast<int>(y), x, WeightOf(o), child);
    }
    return true;
}

// The range is stored first, because GetMinValue and GetMaxValue of the derived classes read
// statistics that they free after this call.
void QuestPredictor::Compact(const skg_800::ViewTemplate* view) {
    if (!IsRegisteredWithTemplate(view)) return;
    if (HasState(kUpdate1) && !IsConstant()) {
        const double low = GetMinValue();
        const double high = GetMaxValue();
        SetValueRange(low, high);
        // A range no wider than TOLERANCE leaves nothing to split, so the predictor is marked
        // constant.
        if (high <= low + MathUtils::TOLERANCE) AddState(kConstant);
    }
    fpStore.reset();
    StatPredictor::Compact(view);
}

// Either pointer may be null. Before kPerformed1 is set nothing is written and the result is
// false.
bool QuestPredictor::GetValueRange(double* low, double* high) const {
    if (!HasState(kPerformed1)) return false;
    if (low != nullptr) *low = GetMinValue();
    if (high != nullptr) *high = GetMaxValue();
    return true;
}

// The low end is accepted and the high end refused: in a range from 1 to 5, 1 passes and 5 does
// not, as a cut there would have no value above it.
bool QuestPredictor::IsValueInRange(double x) const {
    return x > GetMinValue() - MathUtils::TOLERANCE && x < GetMaxValue() - MathUtils::TOLERANCE;
}

void QuestPredictor::Merge(const QuestPredictor& other) {
    // The merged node has seen the other's missing values as well.
    if (other.HasMissingValues()) AddState(kHasMissing);
}

// Without settings for this predictor it is treated as continuous.
global_800::MeasurementLevel QuestPredictor::GetMeasurementLevel() const {
    const tree_800::VariableSettings* v = AlgSettingsUtil::GetPredictor(GetSettings(), GetIndex());
    return v != nullptr ? v->GetMeasureLevel() : global_800::kContinuous;
}

// Without priors it returns null and a count of 0, so a range built from the pair is empty.
const double* QuestPredictor::GetPriorValues(int* n) const {
    const tree_800::PriorsImp* priors = AlgSettingsUtil::GetPriors(GetSettings());
    if (priors == nullptr || priors->GetNumClasses() <= 0) {
        *n = 0;
        return nullptr;
    }
    *n = priors->GetNumClasses();
    return priors->GetValues(2);
}

// Scales each prior by the share of the root's class that reached this node: prior 0.4 with 50 of
// 200 cases gives 0.1. The results need not add up to 1. A class without a root count keeps its
// prior unscaled.
std::vector<double> QuestPredictor::GetProbabilities() const {
    std::vector<double> pi;
    int numPriors = 0;
    const double* priors = GetPriorValues(&numPriors);
    const tree_800::AlgSettings* s = GetSettings();
    if (priors == nullptr || s == nullptr) return pi;
    const int k = std::min(s->GetCoreSettings().GetTargetSettings()->GetNumValues(), numPriors);
    for (int i = 0; i < k; ++i) {
        double p = priors[i];
        const double root = fpRootCls != nullptr && i < fpRootCls->GetNumClasses() ? fpRootCls->GetClassCount(i) : 0.0;
        if (root > 0.0) {
            const double node = fpNodeCls != nullptr && i < fpNodeCls->GetNumClasses() ? fpNodeCls->GetClassCount(i) : 0.0;
            p = p * node / root;
        }
        pi.push_back(p);
    }
    return pi;
}

// Finds the child that takes the larger part of the node, for cases no other rule can place. Sums
// of 0.3 for child 0 and 0.5 for child 1 choose child 1 with 0.5 / 0.8 = 0.625; a tie also goes to
// child 1. On an early return the primary rule is left unchanged.
void QuestPredictor::ComputeDumbRule(SplitRuleImp& primary) const {
    if (fpStore == nullptr || fpQuestData == nullptr || fpStore->GetNumCells() == 0) return;
    int numPriors = 0;
    const double* priors = GetPriorValues(&numPriors);
    if (priors == nullptr) return;
    // One cell is enough, as records collected under kUpdate8 share the value 0.
    const SurrDataCell& cell = *fpStore->GetCells().begin();
    double s0 = 0.0;
    double s1 = 0.0;
    for (int i = 0; i < numPriors; ++i) {
        const double n = fpQuestData->GetValidCasesCount(GetIndex(), i);
        // Written as a negation so that a NaN count is skipped along with zero.
        if (!(n > 0.0)) continue;
        s0 += priors[i] * cell.GetCount(0, static_cast<std::size_t>(i)) / n;
        s1 += priors[i] * cell.GetCount(1, static_cast<std::size_t>(i)) / n;
    }
    if (!(s0 + s1 > 0.0)) return;
    if (s0 <= s1)
        primary.SetDumbRule(1, s1 / (s0 + s1));
    else
        primary.SetDumbRule(0, s0 / (s0 + s1));
}

// Prepares a SurrWork whose totals already cover all cells. It points into the caller's priors
// vector, which must stay alive and unchanged while the work is used. The primary rule's
// larger-child probability is read here, so it has to be set beforehand. Returns null if data,
// primary rule or priors are absent.
std::unique_ptr<SurrWork> QuestPredictor::StartSurrogateSearch(std::vector<double>& priors) const {
    const SplitRuleImp* primary = GetUpdateRule();
    if (fpStore == nullptr || fpQuestData == nullptr || primary == nullptr) return nullptr;
    int numPriors = 0;
    const double* pi = GetPriorValues(&numPriors);
    if (pi == nullptr) return nullptr;
    priors.assign(pi, pi + numPriors);
    PairwiseCounts counts(fpQuestData->GetPairCounts(), GetIndex(), primary->GetPredictorIndex());
    auto work = std::make_unique<SurrWork>(priors.data(), counts, numPriors, primary->GetDumbChildProb());
    const std::size_t k = fpStore->GetNumClasses();
    for (std::size_t i = 0; i < fpStore->GetNumCells(); ++i) work->AddCellToTotals(fpStore->GetOrderedCounts(i), k);
    return work;
}

// The kind of pass decides the search, with a competitor pass taking precedence. Both kinds return
// a newly allocated rule that the caller owns, or null if there is no usable split.
SplitRuleImp* QuestPredictor::GetBestSplit() {
    // A nominal candidate is dropped only for too many categories (in its
    // ComputeBestCompetitor), not because the last observation of the pass was skipped.
    if (HasState(kUpdate2)) return ComputeBestCompetitor();
    if (HasState(kUpdate4)) return ComputeBestSurrogate();
    return nullptr;
}

// Bonferroni correction, capped at 1: p = 0.004 with multiplier 12 becomes 0.048.
double QuestPredictor::Adjust(double p, double multiplier) { return std::min(1.0, p * multiplier); }

// ---- QuestNomPredictor ----

bool QuestNomPredictor::InitializeState(const skg_800::ViewTemplate* view, UpdateFlags kind,
                                        const SplitRuleImp* rule, bool missing) {
    const bool on = QuestPredictor::InitializeState(view, kind, rule, missing);
    if (on && kind == kUpdate2) {
        fpStats = std::make_unique<QuestNominalPredStats>();
        // The view keeps a pointer to the statistics, so they are created first, and Compact frees
        // the view first.
        fpView = std::make_unique<VolatileNomStats>(fpStats.get());
    }
    return on;
}

bool QuestNomPredictor::Update(const skg_800::Observation& o, int child) {
    bool result = QuestPredictor::Update(o, child);
    if (result && HasState(kUpdate2) && fpView != nullptr) {
        // The first refused record marks the predictor with kTooManyCategories, which
        // ComputeBestCompetitor later takes as a reason to drop it.
        if (!fpView->Update(o.GetTarget(), o.GetPredictorByIndex(GetViewPosition()), WeightOf(o))) {
            AddState(kTooManyCategories);
            result = false;
        }
    }
    fUpdateResult = result;
    return result;
}

// Does for a value read from a column what Update does for an observation. It uses fpView
// unchecked, so a kUpdate2 pass must have been started.
void QuestNomPredictor::UpdateFromColumn(double target, double x, double w, bool missing) {
    if (missing) {
        AddState(kHasMissing);
        fUpdateResult = false;
        return;
    }
    bool result = true;
    if (!fpView->Update(target, x, w)) {
        AddState(kTooManyCategories);
        result = false;
    }
    fUpdateResult = result;
}

void QuestNomPredictor::SetFromColumnCounts(const NominalCounts& counts) {
    // A node without records keeps its earlier state, including fUpdateResult.
    if (!counts.any) return;
    ApplyNominalCounts(*fpStats, counts);
    if (counts.missing) AddState(kHasMissing);
    if (counts.tooMany) AddState(kTooManyCategories);
    fUpdateResult = counts.last;
}

void QuestNomPredictor::Merge(const QuestPredictor& other) {
    QuestPredictor::Merge(other);
    const auto* nom = dynamic_cast<const QuestNomPredictor*>(&other);
    // Statistics are joined while both sides still hold them; after Compact on either side just
    // the missing-value state is merged.
    if (nom != nullptr && fpStats != nullptr && nom->fpStats != nullptr) fpStats->Merge(*nom->fpStats);
}

void QuestNomPredictor::Compact(const skg_800::ViewTemplate* view) {
    if (!IsRegisteredWithTemplate(view)) return;
    // The categories are saved and the base class reads the range while the statistics exist;
    // freeing them earlier would lose both.
    if (fpStats != nullptr && !fpStats->fPredictorValues.empty()) SaveStatistics();
    QuestPredictor::Compact(view);
    fpView.reset();
    fpStats.reset();
}

void QuestNomPredictor::SaveStatistics() {
    fSaved.assign(fpStats->fPredictorValues.begin(), fpStats->fPredictorValues.end());
}

// The clone belongs to the caller and begins without statistics.
StatPredictor* QuestNomPredictor::ChildClone() const {
    auto* p = new QuestNomPredictor();
    p->Init(this);
    return p;
}

SplitRuleImp* QuestNomPredictor::ComputeBestCompetitor() {
    if (fpStats == nullptr) return nullptr;
    // Until kPerformed1 is set, the states that rule out a split are worked out from this pass;
    // afterwards those already recorded are relied on.
    if (!HasState(kPerformed1)) {
        if (fpStats->fTargetValues.size() < 2) AddState(kConstantTarget);
        if (fpStats->fPredictorValues.size() < 2) AddState(kConstant);
        const tree_800::AlgSettings* s = GetSettings();
        // A negative limit is taken as 0; without this the conversion to an unsigned type would
        // turn it into a huge one.
        if (s != nullptr && fpStats->fPredictorValues.size() > static_cast<std::size_t>(std::max(s->GetMaxCategories(), 0)))
            AddState(kTooManyCategories);
    }
    if (HasState(kConstant | kConstantTarget | kTooManyCategories)) return nullptr;
    // The test uses the whole table of categories; the two children are formed later, in
    // ComputeCutOffPoint.
    const double chi = fpView->GetChiSquared();
    const double df = fpView->GetDegreeOfFreedom();
    const double p = ChiSquareTable::GetPValue(chi, df);
    if (p == systemMissingValue() || p < 0.0) return nullptr;
    const int k = GetSettings()->GetCoreSettings().GetNumPredictors();
    auto rule = std::make_unique<tree_800::NSplitRule>(GetIndex(), 2);
    rule->SetProperty(tree_800::kRuleProperty1, true);
    rule->SetStatistic(tree_800::kChiSquare, chi);
    // The p-value is adjusted for the number of predictors, one test each.
    rule->SetStatistic(tree_800::kAdjustedPValue, Adjust(p, k));
    rule->SetStatistic(tree_800::kDF1, df);
    const SplitRuleImp* forced = GetUpdateRule();
    // When an update rule with children is already given, the test statistics are enough and no
    // cut is placed. Otherwise a failed cut drops the candidate, and the smart pointer frees the
    // rule.
    if (forced == nullptr || forced->GetNumChildren() == 0) {
        if (ComputeCutOffPoint(rule.get()) != 0) return nullptr;
    }
    return rule.release();
}

// Turns categories into numbers by their projection, lets the discriminant analysis find a cut on
// that scale, and maps the categories to two children by it. Returns 0 on success and 1 if the
// rule type, the statistics or the mapping fails.
int QuestNomPredictor::ComputeCutOffPoint(SplitRuleImp* rule) const {
    auto* nominal = dynamic_cast<tree_800::NSplitRule*>(rule);
    if (nominal == nullptr || fpStats == nullptr || fpQuestData == nullptr) return 1;
    // Subtracting the ordered rank gives the index of this predictor's projection;
    // InsertProjDirects must have been called with the same numbering.
    const int rank = GetIndex() - AlgSettingsUtil::GetOrderedPredictorRank(GetSettings(), GetIndex());
    const std::vector<double> coordinates = fpQuestData->GetProjDirects(static_cast<std::size_t>(rank));
    const std::vector<double> weights = NominalDiscAnalysis::GetWeights(*fpStats);
    const std::vector<double> means = NominalDiscAnalysis::GetMeans(*fpStats, coordinates);
    const std::vector<Superclass> superclasses = GetSuperclasses(weights, means);
    const std::vector<double> probabilities = GetProbabilities();
    NominalDiscAnalysis analysis(probabilities, superclasses, *fpStats, coordinates);
    const double split = analysis.DoComputation();
    int numPriors = 0;
    const double* pi = GetPriorValues(&numPriors);
    const std::vector<double> priors(pi, pi + numPriors);
    std::vector<double> valid(static_cast<std::size_t>(numPriors), 0.0);
    for (int c = 0; c < numPriors; ++c) valid[static_cast<std::size_t>(c)] = fpQuestData->GetValidCasesCount(GetIndex(), c);
    DumbRule dumb;
    if (MapNominalCategories(*fpStats, coordinates, split, priors, valid, *nominal, dumb) != 0) return 1;
    nominal->SetNumChildren(2);
    // The mapping also finds the larger child, so a nominal rule gets its fallback child here.
    nominal->SetDumbRule(dumb.child, dumb.probability);
    return 0;
}

// Tries subsets of categories as the group sent to one child and keeps the two that agree most
// with the primary split, directly and reversed.
SplitRuleImp* QuestNomPredictor::ComputeBestSurrogate() const {
    const auto* s = QuestSettings(*this);
    if (fpStore == nullptr || s == nullptr) return nullptr;
    const std::size_t cells = fpStore->GetNumCells();
    // The number of subsets doubles with each category, hence the limit. Fewer than two values
    // cannot be split.
    if (cells < 2 || cells > static_cast<std::size_t>(std::max(s->GetNomSurrogateCategoryLimit(), 0))) return nullptr;
    std::vector<double> priors;
    std::unique_ptr<SurrWork> work = StartSurrogateSearch(priors);
    if (work == nullptr) return nullptr;
    const std::vector<const SurrDataCell*> list = [this] {
        std::vector<const SurrDataCell*> out;
        for (const SurrDataCell& c : fpStore->GetCells()) out.push_back(&c);
        return out;
    }();
    // The last category stays out of the subset, because a subset and its complement are the same
    // split with the children swapped, which the reversed direction covers. Four categories leave
    // 3 free ones, with 7 non-empty subsets instead of 15.
    const int n = static_cast<int>(cells) - 1;
    std::vector<int> best(static_cast<std::size_t>(n), 0);
    std::vector<int> worst(static_cast<std::size_t>(n), 0);
    statcom_800::SetIterator subsets;
    subsets.Init(n);
    for (int step = subsets.Advance(); step != 0; step = subsets.Advance()) {
        const int changed = subsets.GetLastChanged();
        if (changed < 0 || changed >= n) continue;
        // One category changes per step, so just its counts have to be moved. A negative step
        // takes it out of the subset, which reverses the earlier subtraction.
        work->UpdateDeltaCounts(*list[static_cast<std::size_t>(changed)], step < 0);
        const int r = work->UpdateDeltaCorrelation();
        // The highest difference belongs to the direct direction and the lowest to the reversed
        // one; a result of 2 updates both.
        if (r == 0 || r == 2) best.assign(subsets.GetSet(), subsets.GetSet() + n);
        if (r == 1 || r == 2) worst.assign(subsets.GetSet(), subsets.GetSet() + n);
    }
    // Matters just when the two directions tie within TOLERANCE.
    const bool preferPositive = statcom_800::SetIterator::Compare(n - 1, best.data(), worst.data()) <= 0;
    double measure = 0.0;
    bool positive = true;
    work->GetAssociation(&measure, &positive, preferPositive);
    if (measure <= MathUtils::TOLERANCE) return nullptr;
    auto* rule = new tree_800::NSplitRule(GetIndex(), 2);
    rule->SetProperty(tree_800::kRuleProperty1, true);
    rule->SetStatistic(tree_800::kAssociation, measure);
    const std::vector<int>& chosen = positive ? best : worst;
    // In the direct direction the subset goes to child 0, in the reversed one to child 1. A subset
    // of the first and third of four categories maps them to 0, 1, 0, 1 when direct.
    const int inside = positive ? 0 : 1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The size test covers the last category, which has no entry in chosen and so lands
        // outside the subset.
        const bool in = i < chosen.size() && chosen[i] != 0;
        rule->SetCatMapping(static_cast<int>(list[i]->GetValue()), in ? inside : 1 - inside);
    }
    return rule;
}

// Live statistics are used during a pass and the saved categories after Compact, so the answer
// stays available.
bool QuestNomPredictor::GetNumValues(int* n) const {
    *n = fpStats != nullptr ? static_cast<int>(fpStats->fPredictorValues.size()) : static_cast<int>(fSaved.size());
    return true;
}

// Writes at most n values and leaves the rest of the array alone; ask GetNumValues for the size
// first.
bool QuestNomPredictor::GetValues(double* values, int n) const {
    if (fpStats != nullptr) {
        int i = 0;
        for (auto it = fpStats->fPredictorValues.begin(); it != fpStats->fPredictorValues.end() && i < n; ++it) values[i++] = *it;
        return true;
    }
    for (int i = 0; i < n && static_cast<std::size_t>(i) < fSaved.size(); ++i) values[i] = fSaved[static_cast<std::size_t>(i)];
    return true;
}

// Falls back to the stored range once the statistics are gone or if they hold no category.
double QuestNomPredictor::GetMinValue() const {
    if (fpStats != nullptr && !fpStats->fPredictorValues.empty()) return *fpStats->fPredictorValues.begin();
    return GetLow();
}

double QuestNomPredictor::GetMaxValue() const {
    if (fpStats != nullptr && !fpStats->fPredictorValues.empty()) return *fpStats->fPredictorValues.rbegin();
    return GetHigh();
}

// ---- QuestOrdPredictor ----

void QuestOrdPredictor::AllowLevenesDataPass() {
    if (HasState(kUpdate2)) fLeveneMode = kLeveneRequested;
}

bool QuestOrdPredictor::InitializeState(const skg_800::ViewTemplate* view, UpdateFlags kind,
                                        const SplitRuleImp* rule, bool missing) {
    const bool on = QuestPredictor::InitializeState(view, kind, rule, missing);
    if (on && kind == kUpdate2) {
        // The second pass reuses the statistics and view of the first, because deviations are
        // taken from its class means. Any other start begins afresh.
        if (fLeveneMode == kLeveneRequested && fpStats != nullptr) {
            fLeveneMode = kLeveneRunning;
        } else {
            fLeveneMode = kAnova;
            fpStats = std::make_unique<QuestOrdinalPredStats>();
            fpView = std::make_unique<VolatileOrdStats>(fpStats.get());
        }
    }
    return on;
}

bool QuestOrdPredictor::Update(const skg_800::Observation& o, int child) {
    if (!QuestPredictor::Update(o, child)) return false;
    if (HasState(kUpdate2) && fpView != nullptr) {
        const double x = o.GetPredictorByIndex(GetViewPosition());
        if (fLeveneMode != kAnova)
            fpView->UpdateLevineFStats(o.GetTarget(), x, WeightOf(o));
        else
            fpView->UpdateANOVAFStats(o.GetTarget(), x, WeightOf(o), GetMeasurementLevel() == global_800::kOrdinal);
    }
    return true;
}

// Gives access to the view so that it can be filled from outside Update. When null is returned the
// two flags are not set.
VolatileOrdStats* QuestOrdPredictor::GetDeferredStats(bool* levene, bool* ordinal) const {
    if (!DefersStats()) return nullptr;
    *levene = fLeveneMode != kAnova;
    *ordinal = GetMeasurementLevel() == global_800::kOrdinal;
    return fpView.get();
}

void QuestOrdPredictor::Merge(const QuestPredictor& other) {
    QuestPredictor::Merge(other);
    const auto* ord = dynamic_cast<const QuestOrdPredictor*>(&other);
    if (ord != nullptr && fpStats != nullptr && ord->fpStats != nullptr) fpStats->Merge(*ord->fpStats);
}

void QuestOrdPredictor::Compact(const skg_800::ViewTemplate* view) {
    if (!IsRegisteredWithTemplate(view)) return;
    QuestPredictor::Compact(view);
    // A requested Levene pass still needs the statistics. In the other modes they are freed and
    // the mode returns to kAnova, which ends the cycle.
    if (fLeveneMode != kLeveneRequested) {
        fpView.reset();
        fpStats.reset();
        fLeveneMode = kAnova;
    }
}

StatPredictor* QuestOrdPredictor::ChildClone() const {
    auto* p = new QuestOrdPredictor();
    p->Init(this);
    return p;
}

SplitRuleImp* QuestOrdPredictor::ComputeBestCompetitor() {
    if (fpView == nullptr) return nullptr;
    if (HasState(kConstant | kConstantTarget | kTooManyCategories)) return nullptr;
    const bool levene = fLeveneMode != kAnova;
    const double f = levene ? fpView->GetLevineFstatistic() : fpView->GetANOVAFstatistic();
    const double df1 = fpView->GetFirstDegreeOfFreedom();
    const double df2 = fpView->GetSecondDegreeOfFreedom();
    double p;
    // A missing F has to be recognized before it reaches the distribution function. An infinite
    // one means perfect separation and gets p = 0 directly.
    if (f == systemMissingValue()) {
        p = systemMissingValue();
    } else if (std::isinf(f)) {
        p = 0.0;
    } else {
        // From the upper tail itself: one minus the distribution function would make every
        // significance below about 1e-16 zero, tied with the others.
        p = statcom_800::sigf(f, df1, df2);
    }
    if (p == systemMissingValue() || p < 0.0) return nullptr;
    const tree_800::AlgSettings* s = GetSettings();
    const int k = s->GetCoreSettings().GetNumPredictors();
    // The Levene round counts one test per predictor plus a second for each one that is not
    // nominal: 10 predictors with 4 nominal give 20 - 4 = 16. The ANOVA round counts 10.
    const double multiplier = levene ? 2.0 * k - AlgSettingsUtil::GetNumNominalPredictors(s) : k;
    const tree_800::VariableSettings* var = AlgSettingsUtil::GetPredictor(s, GetIndex());
    auto rule = std::make_unique<tree_800::OSplitRule>(*var, GetIndex());
    rule->SetProperty(tree_800::kRuleProperty1, true);
    rule->SetStatistic(levene ? tree_800::kLeveneF : tree_800::kFStatistic, f);
    rule->SetStatistic(tree_800::kAdjustedPValue, Adjust(p, multiplier));
    rule->SetStatistic(tree_800::kDF1, df1);
    rule->SetStatistic(tree_800::kDF2, df2);
    const SplitRuleImp* forced = GetUpdateRule();
    // The cut comes from the class means in both rounds, so a predictor chosen by Levene's test is
    // also cut by its means.
    if (forced == nullptr || forced->GetNumChildren() == 0) ComputeCutOffPoint(rule.get());
    return rule.release();
}

// Groups the classes by weight and mean and lets the discriminant analysis place a cut between the
// groups. The result is 0 even if the rule has another type, in which case no cut is set.
int QuestOrdPredictor::ComputeCutOffPoint(SplitRuleImp* rule) const {
    auto* ordered = dynamic_cast<tree_800::OSplitRule*>(rule);
    if (ordered == nullptr || fpStats == nullptr) return 0;
    const std::vector<Superclass> superclasses = GetSuperclasses(fpStats->fWeights, fpStats->fMeans);
    const std::vector<double> probabilities = GetProbabilities();
    OrdinalDiscAnalysis analysis(probabilities, superclasses, *fpStats);
    double split = analysis.DoComputation();
    // An ordinal cut is fitted to the categories seen, since the analysis can return a number
    // between them.
    if (GetMeasurementLevel() == global_800::kOrdinal) split = SnapOrdinalCut(fpStats->fPredictorValues, split);
    ordered->SetCutPoint(split);
    return 0;
}

// Sweeps once through the values in ascending order, moving a cell at a time to the left side, and
// notes the cuts with the best direct and the best reversed agreement.
SplitRuleImp* QuestOrdPredictor::ComputeBestSurrogate() const {
    std::vector<double> priors;
    std::unique_ptr<SurrWork> work = StartSurrogateSearch(priors);
    if (work == nullptr) return nullptr;
    const tree_800::VariableSettings* var = AlgSettingsUtil::GetPredictor(GetSettings(), GetIndex());
    auto plus = std::make_unique<tree_800::OSplitRule>(*var, GetIndex());
    auto minus = std::make_unique<tree_800::OSplitRule>(*var, GetIndex());
    plus->SetStatistic(tree_800::kAssociation, -1.0);
    minus->SetStatistic(tree_800::kAssociation, -1.0);
    const bool ordinal = GetMeasurementLevel() == global_800::kOrdinal;
    bool first = true;
    double prev = 0.0;
    const std::size_t k = fpStore->GetNumClasses();
    for (std::size_t i = 0; i < fpStore->GetNumCells(); ++i) {
        const double v = fpStore->GetOrderedValue(i);
        if (!first) {
            // Evaluated before the current cell is moved, so the left side holds exactly the
            // values up to prev.
            const int r = work->UpdateDeltaCorrelation();
            if (r >= 0) {
                // Between values 2 and 5 a continuous predictor is cut at 3.5, an ordinal one at
                // the category 2.
                const double cut = ordinal ? prev : (prev + v) / 2.0;
                if (r == 0 || r == 2) plus->SetCutPoint(cut);
                if (r == 1 || r == 2) minus->SetCutPoint(cut);
            }
        }
        work->UpdateDeltaCounts(fpStore->GetOrderedCounts(i), k, false);
        prev = v;
        first = false;
    }
    // If both directions are equally good, the one with the lower cut wins, and the direct one if
    // the cuts are equal too.
    const bool preferPositive = minus->GetCutPoint() >= plus->GetCutPoint();
    double measure = 0.0;
    bool positive = true;
    work->GetAssociation(&measure, &positive, preferPositive);
    if (measure <= MathUtils::TOLERANCE) return nullptr;
    plus->SetProperty(tree_800::kRuleProperty1, true);
    plus->SetStatistic(tree_800::kAssociation, measure);
    // plus is returned in either case; for the reversed direction it takes over the cut kept in
    // minus, which is then discarded.
    if (!positive) {
        plus->SetReverse(true);
        plus->SetCutPoint(minus->GetCutPoint());
    }
    return plus.release();
}

// Is 0 after Compact, as no list is saved here, and also for a continuous predictor, whose values
// UpdateANOVAFStats does not collect.
bool QuestOrdPredictor::GetNumValues(int* n) const {
    *n = fpStats != nullptr ? static_cast<int>(fpStats->fPredictorValues.size()) : 0;
    return true;
}

// Without statistics the array is left untouched although the result is true.
bool QuestOrdPredictor::GetValues(double* values, int n) const {
    if (fpStats == nullptr) return true;
    int i = 0;
    for (auto it = fpStats->fPredictorValues.begin(); it != fpStats->fPredictorValues.end() && i < n; ++it) values[i++] = *it;
    return true;
}

// During a pass this is the running minimum, which is the largest double until a value arrives;
// afterwards the stored range answers.
double QuestOrdPredictor::GetMinValue() const { return fpStats != nullptr ? fpStats->fMinimum : GetLow(); }

double QuestOrdPredictor::GetMaxValue() const { return fpStats != nullptr ? fpStats->fMaximum : GetHigh(); }

} // namespace quest_800
