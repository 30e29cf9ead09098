#include "cartgrow/CatSearch.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

#include "treecache/ContingencyTable.h"
#include "treecache/MathUtils.h"

namespace cart_800 {

using statcom_800::MathUtils;
using statcom_800::RegTargetStats;
using statcom_800::SetIterator;

namespace {

// Maps each present category of a binary partition: present[i] is in the candidate set when
// i < m - 1 and set[i] is 1 (the last present category is never in it); the set goes to child 0
// when setLeft, else to child 1, the other categories to the other child.
void MapPartition(tree_800::NSplitRule& rule, const int* present, int m, const int* set, bool setLeft) {
    for (int i = 0; i < m; ++i) {
        const bool inSet = i < m - 1 && set[i] != 0;
        rule.SetCatMapping(present[i], inSet == setLeft ? 0 : 1);
    }
}

int MaxCategoriesOf(const tree_800::AlgSettings* s) {
    return s != nullptr ? s->GetMaxCategories() : INT_MAX;
}

// The block of a record in a pass: every record counts in block 0 in a competitor pass; in a
// surrogate pass block 0 left, 1 right, 2 not placed by the primary.
int BlockOf(bool surrogate, int child) {
    if (!surrogate) return 0;
    return child < 0 ? 2 : (child >= 1 ? 1 : 0);
}

// The columns among the first cols (at most the used ones) with a positive cell: the classes
// among the records counted.
int CountPositiveColumns(const TMatrix<double>& m, int cols) {
    int n = 0;
    for (int j = 0; j < std::min(cols, m.GetUsedCols()); ++j) {
        bool used = false;
        for (int r = 0; r < m.GetUsedRows() && !used; ++r) used = m.GetRow(r)[j] > 0;
        n += used ? 1 : 0;
    }
    return n;
}

// Whether the exhaustive search's loop takes a partition of improvement g over the best so far:
// the classification loop takes g >= best + TOLERANCE, the regression loop g > best +
// TOLERANCE.
bool LoopTakes(double g, double best, bool strict) {
    return strict ? g > best + MathUtils::TOLERANCE : g >= best + MathUtils::TOLERANCE;
}

// The positions of present[0 .. m - 1] sorted by key (ties by position) and each position's
// rank in that order.
void OrderByKey(const std::vector<double>& key, std::vector<int>& order, std::vector<int>& rankOf) {
    const std::size_t m = key.size();
    order.resize(m);
    rankOf.resize(m);
    for (std::size_t i = 0; i < m; ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&key](int a, int b) {
        return key[static_cast<std::size_t>(a)] < key[static_cast<std::size_t>(b)];
    });
    for (std::size_t r = 0; r < m; ++r) rankOf[static_cast<std::size_t>(order[r])] = static_cast<int>(r);
}

// The partition that puts the first `cut` positions of the order on one side, as the Gray
// iterator's membership array of the first m - 1 positions: the side without position m - 1.
void OrderedSet(const std::vector<int>& rankOf, int cut, std::vector<int>& set) {
    const std::size_t m = rankOf.size();
    const bool lastInCut = rankOf[m - 1] < cut;
    set.assign(m - 1, 0);
    for (std::size_t i = 0; i + 1 < m; ++i) set[i] = (rankOf[i] < cut) != lastInCut ? 1 : 0;
}

// For at most two classes that weigh in the search (a prior and root count above 0 and records
// in the node): each present category's share of the first of them, weighed as the engine
// weighs the classes. False when more classes weigh, or with two when a category holds neither.
bool TwoClassShares(const ClsEngine& engine, const double* N, const double* totals, int k,
                    const TMatrix<double>& counts, const std::vector<int>& present, std::vector<double>& key) {
    const double* priors = engine.GetPriors();
    int a = -1, b = -1, n = 0;
    for (int j = 0; j < k; ++j) {
        if (!(priors[j] > 0 && N[j] > 0 && totals[j] > 0)) continue;
        if (++n > 2) return false;
        (a < 0 ? a : b) = j;
    }
    key.resize(present.size());
    for (std::size_t i = 0; i < present.size(); ++i) {
        const double* row = counts.GetRow(present[i]);
        const double da = a >= 0 ? priors[a] * row[a] / N[a] : 0.0;
        const double db = b >= 0 ? priors[b] * row[b] / N[b] : 0.0;
        if (n == 2 && !(da + db > 0)) return false;
        key[i] = da + db > 0 ? da / (da + db) : 0.0;
    }
    return true;
}

// The partition the exhaustive search keeps, found among the m - 1 ordered splits: g[j - 1] is
// the improvement of the first j positions of the order, first that of the loop's first
// partition (position m - 2 alone). The best partition is an ordered split, and every partition
// that is not one measures below it, so the loop ends on a partition within TOLERANCE of the
// best ordered one. When none reaches the first partition's improvement plus TOLERANCE the loop
// keeps the first; otherwise the splits within twice the tolerance of the best (those whose order
// can decide) run through the loop's rule in Gray order. set: the chosen membership array; false
// when the loop takes no partition or ends on one whose improvement is below 0 (the first
// partition's improvement comes to the same bits as in the loop: both measure it alone).
bool PickAsGrayLoop(const std::vector<int>& rankOf, const std::vector<double>& g, double first, bool strict,
                    std::vector<int>& set) {
    const int m = static_cast<int>(rankOf.size());
    double top = first;
    for (double x : g) {
        if (x > top || std::isnan(top)) top = x;
    }
    if (std::isnan(top)) return false;
    if (LoopTakes(first, -1, strict) && !LoopTakes(top, first, strict)) {
        if (first < 0) return false;
        set.assign(static_cast<std::size_t>(m - 1), 0);
        set[static_cast<std::size_t>(m - 2)] = 1;
        return true;
    }
    struct Candidate {
        double g;
        std::vector<int> set;
    };
    std::vector<Candidate> near;
    const double floor = top - 2 * MathUtils::TOLERANCE;
    if (first >= floor) {
        std::vector<int> s(static_cast<std::size_t>(m - 1), 0);
        s[static_cast<std::size_t>(m - 2)] = 1;
        near.push_back({first, std::move(s)});
    }
    for (int j = 1; j < m; ++j) {
        if (!(g[static_cast<std::size_t>(j - 1)] >= floor)) continue;
        near.push_back({g[static_cast<std::size_t>(j - 1)], {}});
        OrderedSet(rankOf, j, near.back().set);
    }
    std::stable_sort(near.begin(), near.end(), [m](const Candidate& a, const Candidate& b) {
        return SetIterator::Compare(m - 2, a.set.data(), b.set.data()) < 0;
    });
    double best = -1;
    const Candidate* kept = nullptr;
    const Candidate* previous = nullptr;
    for (const Candidate& c : near) {
        // The first partition may also be an ordered split: the loop measures it once.
        const bool again = previous != nullptr && SetIterator::Compare(m - 2, c.set.data(), previous->set.data()) == 0;
        previous = &c;
        if (again) continue;
        if (LoopTakes(c.g, best, strict)) {
            best = c.g;
            kept = &c;
        }
    }
    if (kept == nullptr || kept->g < 0) return false;
    set = kept->set;
    return true;
}

// The candidates of a surrogate search that finds its best partitions without visiting every
// one. A partition's agreement with the primary adds up category by category: value[i] is what
// category present[i] (of the first m - 1, the last never moves) adds to the candidate set's
// measure when it enters the set. The sets that measure highest hold every category of positive
// value and any of those within `freeWithin` of 0; the lowest the mirror. Of either family the
// search over every partition keeps the first it visits in Gray order (the others measure within
// TOLERANCE of it and come later): at each free category the choice that keeps the Gray code's
// rank smallest, its bit at that category 0. A family with no category in it takes the free
// category visited first, the last one alone; with none free either (every value on the other
// side) its extreme is a single category, and those within `nearBest` of the best are
// candidates. The candidates come back in Gray order, each once (membership arrays of m - 1
// elements plus one of padding), for the caller to run through its loop's own rule. Categories
// visited are added to steps.
void ExtremeSetCandidates(const std::vector<double>& value, double freeWithin, double nearBest,
                          std::vector<std::vector<int>>& candidates, std::uint64_t& steps) {
    const std::size_t n = value.size();
    candidates.clear();
    for (const double sign : {1.0, -1.0}) {
        std::vector<int> set(n + 1, 0);
        int parity = 0;
        int lastFree = -1;
        for (std::size_t i = 0; i < n; ++i) {
            const double v = sign * value[i];
            if (v > freeWithin) {
                set[i] = 1;
            } else if (v >= -freeWithin) {
                set[i] = parity;
                lastFree = static_cast<int>(i);
            }
            parity ^= set[i];
        }
        steps += n;
        if (std::find(set.begin(), set.end(), 1) != set.end()) {
            candidates.push_back(std::move(set));
        } else if (lastFree >= 0) {
            set[static_cast<std::size_t>(lastFree)] = 1;
            candidates.push_back(std::move(set));
        } else if (n > 0) {
            double best = sign * value[0];
            for (double x : value) best = std::max(best, sign * x);
            for (std::size_t i = 0; i < n; ++i) {
                if (!(sign * value[i] >= best - nearBest)) continue;
                candidates.emplace_back(n + 1, 0);
                candidates.back()[i] = 1;
            }
            steps += 2 * n;
        }
    }
    const int last = static_cast<int>(n) - 1;
    std::sort(candidates.begin(), candidates.end(), [last](const std::vector<int>& a, const std::vector<int>& b) {
        return SetIterator::Compare(last, a.data(), b.data()) < 0;
    });
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
}

// The regression surrogate's rule over the partitions in the order they are offered: agree is
// the weight of the records on which the candidate set's side agrees with the primary when the
// set goes left. Keeps the best association (starting at -1) and the set's direction.
struct RegSurrogateChoice {
    double q;       // the primary's default-child probability
    double weight;  // the weighted count of the records the primary placed
    double best = -1;

    // True when the partition is the best so far; setLeft: whether its set goes left.
    bool Offer(double agree, bool* setLeft) {
        const double g = agree / weight;
        const double lambdaLeft = (g - q) / (1 - q);
        const double lambdaRight = (1 - g - q) / (1 - q);
        if (lambdaLeft <= 0 && lambdaRight <= 0) return false;
        const double lambda = lambdaRight >= lambdaLeft + MathUtils::TOLERANCE ? lambdaRight : lambdaLeft;
        if (!(lambda >= best + MathUtils::TOLERANCE)) return false;
        best = lambda;
        *setLeft = !(lambdaLeft < lambdaRight);
        return true;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Classification

void ClsCatPredictor::Init(const statcom_800::StatPredictor* src) {
    CatPredictor::Init(src);
    const auto* cls = dynamic_cast<const ClsCatPredictor*>(src);
    if (cls != nullptr && fpEngine == nullptr) fpEngine = cls->fpEngine;
}

bool ClsCatPredictor::SetComputationEngine(const ClsEngine* engine) {
    if (fpEngine != nullptr) return false;
    fpEngine = engine;
    return true;
}

statcom_800::StatPredictor* ClsCatPredictor::ChildClone() const {
    auto* p = new ClsCatPredictor;
    p->Init(this);
    return p;
}

int ClsCatPredictor::MaxCategories() const { return MaxCategoriesOf(GetSettings()); }

bool ClsCatPredictor::InitializeState(const skg_800::ViewTemplate* t, UpdateFlags mode,
                                      const tree_800::SplitRuleImp* rule, bool primaryMissing) {
    if (!CatPredictor::InitializeState(t, mode, rule, primaryMissing)) return false;
    if (!InCompetitorPass() && !InSurrogatePass()) return true;
    // At the root the competitor pass runs with the root's own data pass, before the engine
    // learns the tree's classes: then fK is 0 and the counts grow one column per class as the
    // classes arrive (a competitor pass has one block). A surrogate pass always knows them.
    fK = fpEngine != nullptr ? std::max(0, fpEngine->GetNumClasses()) : 0;
    fBlocks = InCompetitorPass() ? 1 : (primaryMissing ? 3 : 2);
    fCounts.Free();
    if (fK < 1 && !InCompetitorPass()) return true;
    fCounts.Init(std::max(1, GetNumCategoryEntries()), std::max(1, fK * fBlocks));
    return true;
}

bool ClsCatPredictor::Update(const skg_800::Observation& o, int child) {
    if (!CatPredictor::Update(o, child)) return false;
    const double v = CategoryOf(o);
    if (!(v >= 0 && v < INT_MAX)) return true;  // not a category code
    const int c = static_cast<int>(v);
    if (InCompetitorPass() || InSurrogatePass()) {
        const int block = BlockOf(InSurrogatePass(), child);
        const double target = o.GetTarget();
        // Classes outside the tree's k have no root counts and could not be weighed; while k is
        // not known yet every class is counted and those outside are left out when weighed.
        if (block >= fBlocks || !(target >= 0 && target < (fK > 0 ? fK : kMaxClassCode))) return true;
        fCounts.AddAtGrow(c, static_cast<int>(target) + block * fK, WeightOf(o));
    } else if (InFirstPass()) {
        MarkSeen(c);
    }
    return true;
}

void ClsCatPredictor::UpdateRows(const skg_800::ViewTemplate& t, const double* rows, std::size_t n,
                                 const signed char* children) {
    const int at = GetViewPosition();
    const bool counts = InCompetitorPass() || InSurrogatePass();
    const bool surrogate = InSurrogatePass();
    const tree_800::SplitRuleImp* rule = GetUpdateRule();
    const bool mapped = InCompetitorPass() && rule != nullptr && rule->GetNumChildren() > 0;
    if (!IsRegisteredWithTemplate(&t) || ProcessesMissingValues() || at < 0 || at >= t.GetNumPredictors() || mapped ||
        !(counts || InFirstPass())) {
        StatPredictor::UpdateRows(t, rows, n, children);
        return;
    }
    const std::size_t width = static_cast<std::size_t>(t.GetNumColumns());
    const std::size_t valueAt = static_cast<std::size_t>(t.GetPredictorLocalIndex(at));
    const std::size_t targetAt = static_cast<std::size_t>(t.GetTargetPosition());
    const int freqAt = t.GetFreqWeightPosition();
    const int caseAt = t.GetCaseWeightPosition();
    const double missing = GetMissingValue();
    const double classes = fK > 0 ? fK : kMaxClassCode;
    bool hasMissing = false;
    // The highest cell added to in place: the table's used size is noted once, after the loop.
    int highestRow = -1;
    int highestCol = -1;
    for (std::size_t r = 0; r < n; ++r) {
        const double* row = rows + r * width;
        const double v = row[valueAt];
        if (v == missing) {
            hasMissing = true;
            continue;
        }
        if (!(v >= 0 && v < INT_MAX)) continue;  // not a category code
        const int c = static_cast<int>(v);
        if (counts) {
            const int block = BlockOf(surrogate, children != nullptr ? children[r] : -1);
            const double target = row[targetAt];
            if (block >= fBlocks || !(target >= 0 && target < classes)) continue;
            const double w = WeightOfRow(row, caseAt, freqAt);
            const int cell = static_cast<int>(target) + block * fK;
            // Inside the table the cell is added to in place; a new category or class grows it.
            if (c < fCounts.GetRowCapacity() && cell < fCounts.GetColCapacity()) {
                fCounts.GetRow(c)[cell] += w;
                highestRow = std::max(highestRow, c);
                highestCol = std::max(highestCol, cell);
            } else {
                fCounts.AddAtGrow(c, cell, w);
            }
        } else {
            MarkSeen(c);
        }
    }
    if (highestRow >= 0) fCounts.MarkUsed(highestRow, highestCol);
    if (hasMissing) AddState(kHasMissing);
}

void ClsCatPredictor::ComputeTotalStats() {
    if (HasState(kPerformed1)) return;
    if (InCompetitorPass()) {
        const int rows = fCounts.GetUsedRows(), cols = fCounts.GetUsedCols();
        Seen().Init(std::max(1, rows), false);
        int seen = 0;
        for (int r = 0; r < rows; ++r) {
            const double* row = fCounts.GetRow(r);
            if (std::any_of(row, row + cols, [](double x) { return x > 0; })) {
                MarkSeen(r);
                ++seen;
            }
        }
        if (CountPositiveColumns(fCounts, cols) <= 1) {
            AddState(kConstantTarget);
        } else if (seen > MaxCategories()) {
            AddState(kTooManyCategories);
        } else if (seen <= 1) {
            AddState(kConstant);
        }
    }
    AddState(kPerformed1);
}

void ClsCatPredictor::Compact(const skg_800::ViewTemplate* t) {
    if (!IsRegisteredWithTemplate(t)) return;
    ComputeTotalStats();
    fCounts.Free();
    CatPredictor::Compact(t);
}

tree_800::SplitRuleImp* ClsCatPredictor::GetBestSplit() {
    if (fpEngine == nullptr) return nullptr;
    if (InCompetitorPass()) return ComputeBestCompetitor();
    if (InSurrogatePass()) return ComputeBestSurrogate();
    return nullptr;
}

int ClsCatPredictor::GetNumPresentLevels(const TMatrix<double>& m, int rows, int cols) {
    const int usedRows = m.GetUsedRows();
    const int r = (rows >= 1 && rows < usedRows) ? rows : usedRows;
    const int c = (cols < 1 || cols >= m.GetUsedCols()) ? m.GetUsedCols() : cols;
    int n = 0;
    for (int i = 0; i < r; ++i) {
        const double* row = m.GetRow(i);
        if (row != nullptr && std::any_of(row, row + c, [](double x) { return x > 0; })) ++n;
    }
    return n;
}

void ClsCatPredictor::ComputeAggregateCounts(int m, const TMatrix<double>& c, int k, double* totals, int* present) {
    std::fill(totals, totals + k, 0.0);
    std::fill(present, present + m, -1);
    int n = 0;
    for (int r = 0; r < c.GetUsedRows(); ++r) {
        const double* row = c.GetRow(r);
        bool positive = false;
        for (int j = 0; j < k; ++j) {
            totals[j] += row[j];
            positive = positive || row[j] > 0;
        }
        if (positive && n < m) present[n++] = r;
    }
}

tree_800::NSplitRule* ClsCatPredictor::ComputeBestCompetitor() {
    // The engine's classes: the counts may have been gathered before it knew them. Every row is
    // widened to k columns, so that the engine reads no further than the counts reach.
    const int k = fpEngine->GetNumClasses();
    if (k < 1 || !fCounts.Grow(fCounts.GetRowCapacity(), k)) return nullptr;
    fK = k;
    const int m = GetNumPresentLevels(fCounts, -1, k);
    if (CountPositiveColumns(fCounts, k) < 2 || m < 2 || m > MaxCategories()) return nullptr;
    std::vector<double> totals(static_cast<std::size_t>(k));
    std::vector<int> present(static_cast<std::size_t>(m));
    ComputeAggregateCounts(m, fCounts, k, totals.data(), present.data());

    const double* N = GetRootCounts()->GetPredTWCounts(GetIndex());
    std::vector<double> key;
    if (!UsesExhaustiveSearch() && TwoClassShares(*fpEngine, N, totals.data(), k, fCounts, present, key)) {
        return ComputeOrderedCompetitor(present, key, totals.data());
    }

    SetIterator it;
    it.Init(m - 1);
    ClsWork w(N, totals.data(), k);
    fpEngine->Set(w);
    auto rule = std::make_unique<tree_800::NSplitRule>(GetIndex(), 2);
    double best = -1;
    for (int step = it.Advance(); step != 0; step = it.Advance()) {
        const int e = it.GetLastChanged();
        fpEngine->Update(w, fCounts.GetRow(present[static_cast<std::size_t>(e)]), step < 0);
        const double g = fpEngine->GetImprovement(w);
        if (g >= best + MathUtils::TOLERANCE) {
            best = g;
            MapPartition(*rule, present.data(), m, it.GetSet(), true);
            int dumb = 1;
            double prob = 0;
            fpEngine->GetDumbRule(w, &dumb, &prob);
            rule->SetDumbRule(dumb, prob);
        }
    }
    if (best < 0) return nullptr;
    rule->SetStatistic(tree_800::kImprovement, best);
    return rule.release();
}

tree_800::NSplitRule* ClsCatPredictor::ComputeOrderedCompetitor(const std::vector<int>& present,
                                                                const std::vector<double>& key, const double* totals) {
    const int m = static_cast<int>(present.size());
    const int k = fK;
    const double* N = GetRootCounts()->GetPredTWCounts(GetIndex());
    std::vector<int> order, rankOf;
    OrderByKey(key, order, rankOf);
    std::vector<double> g(static_cast<std::size_t>(m - 1));
    {
        ClsWork w(N, totals, k);
        fpEngine->Set(w);
        for (int j = 0; j + 1 < m; ++j) {
            fpEngine->Update(w, fCounts.GetRow(present[static_cast<std::size_t>(order[static_cast<std::size_t>(j)])]), false);
            g[static_cast<std::size_t>(j)] = fpEngine->GetImprovement(w);
        }
    }
    std::vector<int> set;
    {
        ClsWork w(N, totals, k);
        fpEngine->Set(w);
        fpEngine->Update(w, fCounts.GetRow(present[static_cast<std::size_t>(m - 2)]), false);
        if (!PickAsGrayLoop(rankOf, g, fpEngine->GetImprovement(w), false, set)) return nullptr;
    }
    ClsWork w(N, totals, k);
    fpEngine->Set(w);
    for (int i = 0; i + 1 < m; ++i) {
        if (set[static_cast<std::size_t>(i)] != 0) fpEngine->Update(w, fCounts.GetRow(present[static_cast<std::size_t>(i)]), false);
    }
    auto rule = std::make_unique<tree_800::NSplitRule>(GetIndex(), 2);
    MapPartition(*rule, present.data(), m, set.data(), true);
    int dumb = 1;
    double prob = 0;
    fpEngine->GetDumbRule(w, &dumb, &prob);
    rule->SetDumbRule(dumb, prob);
    rule->SetStatistic(tree_800::kImprovement, fpEngine->GetImprovement(w));
    return rule.release();
}

tree_800::NSplitRule* ClsCatPredictor::ComputeBestSurrogate() {
    const tree_800::SplitRuleImp* primary = GetUpdateRule();
    if (primary == nullptr) return nullptr;
    const int k = fK;
    const int m = GetNumPresentLevels(fCounts, fCounts.GetUsedRows(), 2 * k);
    if (m <= 1 || m > MaxCategories()) return nullptr;

    SurrWork s(fpEngine->GetPriors(), GetRootCounts()->GetPairTWCounts(GetIndex(), primary->GetPredictorIndex()), k,
               primary->GetDumbChildProb(), false);
    std::vector<int> present;
    present.reserve(static_cast<std::size_t>(m));
    for (int r = 0; r < fCounts.GetUsedRows(); ++r) {
        const double* row = fCounts.GetRow(r);
        bool positive = false;
        for (int j = 0; j < k; ++j) {
            s.AddCounts(j, row[j], row[k + j]);
            positive = positive || row[j] > 0 || row[k + j] > 0;
        }
        if (positive) present.push_back(r);
    }

    // The sets carry one padding element so that the Gray-order comparison of m elements reads
    // no further than they reach.
    std::vector<int> highest(static_cast<std::size_t>(m), 0), lowest(static_cast<std::size_t>(m), 0);
    ResetSurrogateSteps();
    if (UsesExhaustiveSearch()) {
        SetIterator it;
        it.Init(m - 1);
        for (int step = it.Advance(); step != 0; step = it.Advance()) {
            const double* row = fCounts.GetRow(present[static_cast<std::size_t>(it.GetLastChanged())]);
            s.UpdateDeltaCounts(row, row + k, step < 0);
            const int c = s.UpdateDeltaCorrelation();
            if (c == 0 || c == 2) std::copy(it.GetSet(), it.GetSet() + (m - 1), highest.begin());
            if (c == 1 || c == 2) std::copy(it.GetSet(), it.GetSet() + (m - 1), lowest.begin());
            CountSurrogateSteps(1);
        }
    } else {
        // The measure is linear in the set's class sums: each category adds the measure of its
        // left cells less its right ones.
        const double* priors = fpEngine->GetPriors();
        const double* pairs = GetRootCounts()->GetPairTWCounts(GetIndex(), primary->GetPredictorIndex());
        std::vector<double> value(static_cast<std::size_t>(m - 1)), delta(static_cast<std::size_t>(k));
        for (int i = 0; i + 1 < m; ++i) {
            const double* row = fCounts.GetRow(present[static_cast<std::size_t>(i)]);
            for (int j = 0; j < k; ++j) delta[static_cast<std::size_t>(j)] = row[j] - row[k + j];
            value[static_cast<std::size_t>(i)] = SurrWork::ComputeCorrelationMeasure(priors, pairs, delta.data(), k);
        }
        CountSurrogateSteps(static_cast<std::uint64_t>(m - 1));
        std::vector<std::vector<int>> candidates;
        std::uint64_t steps = 0;
        ExtremeSetCandidates(value, MathUtils::TOLERANCE / m, MathUtils::TOLERANCE, candidates, steps);
        CountSurrogateSteps(steps);
        for (const std::vector<int>& set : candidates) {
            std::fill(delta.begin(), delta.end(), 0.0);
            for (int i = 0; i + 1 < m; ++i) {
                if (set[static_cast<std::size_t>(i)] == 0) continue;
                const double* row = fCounts.GetRow(present[static_cast<std::size_t>(i)]);
                for (int j = 0; j < k; ++j) delta[static_cast<std::size_t>(j)] += row[j] - row[k + j];
            }
            const int c = s.UpdateCorrelationOf(delta.data());
            if (c == 0 || c == 2) std::copy(set.begin(), set.begin() + (m - 1), highest.begin());
            if (c == 1 || c == 2) std::copy(set.begin(), set.begin() + (m - 1), lowest.begin());
            CountSurrogateSteps(static_cast<std::uint64_t>(m - 1));
        }
    }
    const bool preferSame = SetIterator::Compare(m - 1, highest.data(), lowest.data()) <= 0;
    double lambda = 0;
    bool same = true;
    s.GetAssociation(&lambda, &same, preferSame);
    if (!(lambda > MathUtils::TOLERANCE)) return nullptr;

    auto rule = std::make_unique<tree_800::NSplitRule>(GetIndex(), 2);
    rule->SetStatistic(tree_800::kAssociation, lambda);
    MapPartition(*rule, present.data(), m, same ? highest.data() : lowest.data(), same);
    ComputeSurrogateImprovement(*rule);
    return rule.release();
}

void ClsCatPredictor::ComputeSurrogateImprovement(tree_800::NSplitRule& rule) {
    const int k = fK;
    std::vector<double> node(static_cast<std::size_t>(k), 0.0), left(static_cast<std::size_t>(k), 0.0);
    for (int r = 0; r < fCounts.GetUsedRows(); ++r) {
        const int child = rule.GetCatMapping(r);
        if (child < 0) continue;
        const double* row = fCounts.GetRow(r);
        for (int b = 0; b < fBlocks; ++b) {
            for (int j = 0; j < k; ++j) {
                node[static_cast<std::size_t>(j)] += row[b * k + j];
                if (child == 0) left[static_cast<std::size_t>(j)] += row[b * k + j];
            }
        }
    }
    ClsWork w(GetRootCounts()->GetPredTWCounts(GetIndex()), node.data(), k);
    fpEngine->Set(w);
    fpEngine->Update(w, left.data(), false);
    rule.SetStatistic(tree_800::kImprovement, std::max(0.0, fpEngine->GetImprovement(w)));
    int dumb = 1;
    double prob = 0;
    fpEngine->GetDumbRule(w, &dumb, &prob);
    rule.SetDumbRule(dumb, prob);
}

// ---------------------------------------------------------------------------------------------
// Regression

RegCatPredictor::RegCatPredictor(const statcom_800::StatRegInfoImp* root) : fpRoot(root) {}

void RegCatPredictor::Init(const statcom_800::StatPredictor* src) {
    CatPredictor::Init(src);
    const auto* reg = dynamic_cast<const RegCatPredictor*>(src);
    if (reg != nullptr) fpRoot = reg->fpRoot;
}

statcom_800::StatPredictor* RegCatPredictor::ChildClone() const {
    auto* p = new RegCatPredictor(fpRoot);
    p->Init(this);
    return p;
}

int RegCatPredictor::MaxCategories() const { return MaxCategoriesOf(GetSettings()); }

bool RegCatPredictor::InitializeState(const skg_800::ViewTemplate* t, UpdateFlags mode,
                                      const tree_800::SplitRuleImp* rule, bool primaryMissing) {
    if (!CatPredictor::InitializeState(t, mode, rule, primaryMissing)) return false;
    if (!InCompetitorPass() && !InSurrogatePass()) return true;
    fN = std::max(1, GetNumCategoryEntries());
    fBlocks = InCompetitorPass() ? 1 : (primaryMissing ? 3 : 2);
    fStats.assign(static_cast<std::size_t>(fN * fBlocks), RegTargetStats());
    InitRegTargetStats(fStats, 0, fN * fBlocks);
    return true;
}

void RegCatPredictor::GrowCategories(int c) {
    const int n = std::max(c + 1, 2 * fN);
    std::vector<RegTargetStats> grown(static_cast<std::size_t>(n * fBlocks));
    InitRegTargetStats(grown, 0, n * fBlocks);
    for (int b = 0; b < fBlocks; ++b) {
        for (int i = 0; i < fN; ++i) grown[static_cast<std::size_t>(i + b * n)] = fStats[static_cast<std::size_t>(i + b * fN)];
    }
    fStats.swap(grown);
    fN = n;
}

bool RegCatPredictor::Update(const skg_800::Observation& o, int child) {
    if (!CatPredictor::Update(o, child)) return false;
    const double v = CategoryOf(o);
    if (!(v >= 0 && v < INT_MAX)) return true;  // not a category code
    const int c = static_cast<int>(v);
    if (InCompetitorPass() || InSurrogatePass()) {
        const int block = BlockOf(InSurrogatePass(), child);
        if (block >= fBlocks) return true;
        if (c >= fN) GrowCategories(c);
        fStats[static_cast<std::size_t>(c + block * fN)].Update(o.GetTarget(), o.GetFreqWeight(), o.GetCaseWeight());
    } else if (InFirstPass()) {
        MarkSeen(c);
    }
    return true;
}

double RegCatPredictor::Weight(int category, int block) const {
    if (block >= fBlocks || category >= fN) return 0;
    return fStats[static_cast<std::size_t>(category + block * fN)].GetValue(RegTargetStats::kWeightedCount);
}

bool RegCatPredictor::IsPresentCategory(int c) const {
    return Weight(c, 0) > 0 || (InSurrogatePass() && Weight(c, 1) > 0);
}

int RegCatPredictor::CheckNumPresentLevels() const {
    int m = 0;
    for (int c = 0; c < fN; ++c) m += IsPresentCategory(c) ? 1 : 0;
    return m;
}

void RegCatPredictor::ComputeAggregateCounts(RegTargetStats& total, std::vector<int>* present,
                                             double* rightWeight) const {
    InitRegTargetStats(total);
    if (rightWeight != nullptr) *rightWeight = 0;
    for (int c = 0; c < fN; ++c) {
        if (!IsPresentCategory(c)) continue;
        if (present != nullptr) present->push_back(c);
        const int blocks = InSurrogatePass() ? 2 : 1;
        for (int b = 0; b < blocks; ++b) {
            if (Weight(c, b) > 0) total.Update(fStats[static_cast<std::size_t>(c + b * fN)], true);
        }
        if (InSurrogatePass() && rightWeight != nullptr) *rightWeight += Weight(c, 1);
    }
}

void RegCatPredictor::ComputeTotalStats() {
    if (HasState(kPerformed1)) return;
    if (InCompetitorPass()) {
        int last = -1;
        for (int c = 0; c < fN; ++c) {
            if (Weight(c, 0) > 0) last = c;
        }
        Seen().Init(std::max(1, last + 1), false);
        for (int c = 0; c <= last; ++c) {
            if (Weight(c, 0) > 0) MarkSeen(c);
        }
    }
    AddState(kPerformed1);
}

void RegCatPredictor::Compact(const skg_800::ViewTemplate* t) {
    if (!IsRegisteredWithTemplate(t)) return;
    ComputeTotalStats();
    fStats.clear();
    CatPredictor::Compact(t);
}

tree_800::SplitRuleImp* RegCatPredictor::GetBestSplit() {
    if (InCompetitorPass()) {
        ComputeTotalStats();
        return ComputeBestCompetitor();
    }
    if (InSurrogatePass()) return ComputeBestSurrogate();
    return nullptr;
}

tree_800::NSplitRule* RegCatPredictor::ComputeBestCompetitor() {
    const int m = CheckNumPresentLevels();
    if (m > 1 && m > MaxCategories()) AddState(kTooManyCategories);
    if (m <= 1) AddState(kConstant);
    if (m <= 1 || m > MaxCategories()) return nullptr;
    RegTargetStats total;
    std::vector<int> present;
    present.reserve(static_cast<std::size_t>(m));
    ComputeAggregateCounts(total, &present, nullptr);
    if (!UsesExhaustiveSearch()) return ComputeOrderedCompetitor(total, present);

    SetIterator it;
    it.Init(m - 1);
    RegTargetStats left;
    InitRegTargetStats(left);
    auto rule = std::make_unique<tree_800::NSplitRule>(GetIndex(), 2);
    const double n = RootCount();
    double best = -1;
    for (int step = it.Advance(); step != 0; step = it.Advance()) {
        const int c = present[static_cast<std::size_t>(it.GetLastChanged())];
        left.Update(fStats[static_cast<std::size_t>(c)], step > 0);
        const double g = std::max(0.0, RegTargetStats::GetImprovement(total, left, n));
        if (g > best + MathUtils::TOLERANCE) {
            best = g;
            MapPartition(*rule, present.data(), m, it.GetSet(), true);
            int dumb = 1;
            double prob = 0;
            RegTargetStats::GetDumbRule(total, left, &dumb, &prob);
            rule->SetDumbRule(dumb, prob);
        }
    }
    if (best < 0) return nullptr;
    rule->SetStatistic(tree_800::kImprovement, best);
    return rule.release();
}

tree_800::NSplitRule* RegCatPredictor::ComputeOrderedCompetitor(const RegTargetStats& total,
                                                                const std::vector<int>& present) {
    const int m = static_cast<int>(present.size());
    const double n = RootCount();
    std::vector<double> key(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        key[static_cast<std::size_t>(i)] = fStats[static_cast<std::size_t>(present[static_cast<std::size_t>(i)])].GetValue(RegTargetStats::kMean);
    }
    std::vector<int> order, rankOf;
    OrderByKey(key, order, rankOf);
    std::vector<double> g(static_cast<std::size_t>(m - 1));
    RegTargetStats left;
    InitRegTargetStats(left);
    for (int j = 0; j + 1 < m; ++j) {
        left.Update(fStats[static_cast<std::size_t>(present[static_cast<std::size_t>(order[static_cast<std::size_t>(j)])])], true);
        g[static_cast<std::size_t>(j)] = std::max(0.0, RegTargetStats::GetImprovement(total, left, n));
    }
    const double first = std::max(0.0, RegTargetStats::GetImprovement(total, fStats[static_cast<std::size_t>(present[static_cast<std::size_t>(m - 2)])], n));
    std::vector<int> set;
    if (!PickAsGrayLoop(rankOf, g, first, true, set)) return nullptr;
    InitRegTargetStats(left);
    for (int i = 0; i + 1 < m; ++i) {
        if (set[static_cast<std::size_t>(i)] != 0) left.Update(fStats[static_cast<std::size_t>(present[static_cast<std::size_t>(i)])], true);
    }
    auto rule = std::make_unique<tree_800::NSplitRule>(GetIndex(), 2);
    MapPartition(*rule, present.data(), m, set.data(), true);
    int dumb = 1;
    double prob = 0;
    RegTargetStats::GetDumbRule(total, left, &dumb, &prob);
    rule->SetDumbRule(dumb, prob);
    rule->SetStatistic(tree_800::kImprovement, std::max(0.0, RegTargetStats::GetImprovement(total, left, n)));
    return rule.release();
}

tree_800::NSplitRule* RegCatPredictor::ComputeBestSurrogate() {
    const tree_800::SplitRuleImp* primary = GetUpdateRule();
    if (primary == nullptr) return nullptr;
    const int m = CheckNumPresentLevels();
    if (m <= 1 || m > MaxCategories()) return nullptr;
    RegTargetStats total;
    std::vector<int> present;
    present.reserve(static_cast<std::size_t>(m));
    double right = 0;
    ComputeAggregateCounts(total, &present, &right);
    const double q = primary->GetDumbChildProb();
    const double weight = total.GetValue(RegTargetStats::kWeightedCount);
    auto rule = std::make_unique<tree_800::NSplitRule>(GetIndex(), 2);
    RegSurrogateChoice choice{q, weight};
    bool setLeft = true;
    ResetSurrogateSteps();
    if (UsesExhaustiveSearch()) {
        SetIterator it;
        it.Init(m - 1);
        double agree = right;  // the set empty: every right record agrees
        for (int step = it.Advance(); step != 0; step = it.Advance()) {
            const int c = present[static_cast<std::size_t>(it.GetLastChanged())];
            agree += (Weight(c, 0) - Weight(c, 1)) * step;
            if (choice.Offer(agree, &setLeft)) MapPartition(*rule, present.data(), m, it.GetSet(), setLeft);
            CountSurrogateSteps(1);
        }
    } else if (q < 1) {
        // The agreement adds up category by category: a category in the set agrees on its left
        // weight instead of its right one. (A default child of probability 1 leaves every
        // association undefined: no partition is taken.)
        std::vector<double> value(static_cast<std::size_t>(m - 1));
        for (int i = 0; i + 1 < m; ++i) {
            const int c = present[static_cast<std::size_t>(i)];
            value[static_cast<std::size_t>(i)] = Weight(c, 0) - Weight(c, 1);
        }
        CountSurrogateSteps(static_cast<std::uint64_t>(m - 1));
        // TOLERANCE on the association is this much agreeing weight.
        const double scale = MathUtils::TOLERANCE * weight * (1 - q);
        std::vector<std::vector<int>> candidates;
        std::uint64_t steps = 0;
        ExtremeSetCandidates(value, scale / m, scale, candidates, steps);
        CountSurrogateSteps(steps);
        for (const std::vector<int>& set : candidates) {
            double agree = right;
            for (int i = 0; i + 1 < m; ++i) {
                if (set[static_cast<std::size_t>(i)] != 0) agree += value[static_cast<std::size_t>(i)];
            }
            if (choice.Offer(agree, &setLeft)) MapPartition(*rule, present.data(), m, set.data(), setLeft);
            CountSurrogateSteps(static_cast<std::uint64_t>(m - 1));
        }
    }
    if (choice.best < MathUtils::TOLERANCE) return nullptr;
    rule->SetStatistic(tree_800::kAssociation, choice.best);
    ComputeSurrogateImprovement(*rule);
    return rule.release();
}

void RegCatPredictor::ComputeSurrogateImprovement(tree_800::NSplitRule& rule) {
    RegTargetStats total, left;
    InitRegTargetStats(total);
    InitRegTargetStats(left);
    for (int c = 0; c < fN; ++c) {
        const int child = rule.GetCatMapping(c);
        if (child < 0) continue;
        for (int b = 0; b < fBlocks; ++b) {
            if (Weight(c, b) <= 0) continue;
            const RegTargetStats& s = fStats[static_cast<std::size_t>(c + b * fN)];
            total.Update(s, true);
            if (child == 0) left.Update(s, true);
        }
    }
    rule.SetStatistic(tree_800::kImprovement, std::max(0.0, RegTargetStats::GetImprovement(total, left, RootCount())));
    int dumb = 1;
    double prob = 0;
    RegTargetStats::GetDumbRule(total, left, &dumb, &prob);
    rule.SetDumbRule(dumb, prob);
}

} // namespace cart_800
