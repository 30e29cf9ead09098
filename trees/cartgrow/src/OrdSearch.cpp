#include "cartgrow/OrdSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "statbase/matrix/AkLanePair.h"
#include "treecache/MathUtils.h"
#include "treecommon/SystemMissing.h"

namespace cart_800 {

using statcom_800::MathUtils;

namespace {

double GetImprovementOf(const tree_800::SplitRuleImp& r) {
    double g = -1;
    r.GetStatistic(tree_800::kImprovement, &g);
    return g;
}

// Two sums of the two-class search side by side, added lane by lane (each lane's sum as a
// double alone would be).
typedef ReVero_820::AkLanePair SumPair;

// The measures name the side at or below the cut child 0; a reversed surrogate (sameSide false)
// sends that side to child 1.
int SurrogateChild(int lowSideChild, bool sameSide) { return sameSide ? lowSideChild : 1 - lowSideChild; }

} // namespace

ClsOrdPredictor::~ClsOrdPredictor() { FreeWork(); }

void ClsOrdPredictor::FreeWork() {
    delete fpWork;
    delete fpSurr;
    fpWork = nullptr;
    fpSurr = nullptr;
}

void ClsOrdPredictor::Init(const statcom_800::StatPredictor* src) {
    OrdPredictor::Init(src);
    const auto* cls = dynamic_cast<const ClsOrdPredictor*>(src);
    if (cls != nullptr) fpEngine = cls->fpEngine;
    fClassTotals.Free();
    if (NumClasses() > 0) fClassTotals.Init(NumClasses(), false);
}

bool ClsOrdPredictor::SetComputationEngine(const ClsEngine* engine) {
    if (fpEngine != nullptr) return false;
    fpEngine = engine;
    return true;
}

statcom_800::StatPredictor* ClsOrdPredictor::ChildClone() const {
    auto* p = new ClsOrdPredictor;
    p->Init(this);
    return p;
}

bool ClsOrdPredictor::InitializeState(const skg_800::ViewTemplate* t, UpdateFlags mode,
                                      const tree_800::SplitRuleImp* rule, bool primaryMissing) {
    if (!HasState(kPerformed1)) mode = kUpdate1;
    if (!OrdPredictor::InitializeState(t, mode, rule, primaryMissing)) return false;
    const int k = NumClasses();
    if (InCompetitorPass() && fpEngine != nullptr) {
        fClassTotals.Grow(k);  // the work reads k totals
        fpWork = new ClsWork(GetRootCounts()->GetPredTWCounts(GetIndex()), fClassTotals.GetData(), k);
        fpWork->SetLastValue(fMin);
        fpEngine->Set(*fpWork);
        delete fpBest;
        fpBest = new tree_800::OSplitRule(GetIndex(), fMin);
        fpBest->SetStatistic(tree_800::kImprovement, -1);
        fBestImprovement = -1;
    } else if (InSurrogatePass() && fpEngine != nullptr && rule != nullptr) {
        fpSurr = new SurrWork(fpEngine->GetPriors(), GetRootCounts()->GetPairTWCounts(GetIndex(), rule->GetPredictorIndex()),
                              k, rule->GetDumbChildProb(), true);
        fpSurr->SetLastValue(systemMissingValue());
        DeleteRules();
        fpBest = new tree_800::OSplitRule(GetIndex(), fMin);
        fpBest->SetStatistic(tree_800::kAssociation, -1);
        fpSecond = new tree_800::OSplitRule(GetIndex(), fMin);
        fpSecond->SetStatistic(tree_800::kAssociation, -1);
    } else if (InFirstPass() && fClassTotals.GetCapacity() == 0) {
        fClassTotals.Init(4, false);
    }
    return true;
}

// The steps of one row of the competitor and surrogate passes, defined before their callers
// and inline so that the row loops of UpdateRows run them without a call per row.
__attribute__((always_inline)) inline void ClsOrdPredictor::UpdateCompetitors(double target, double v, double w, const tree_800::OSplitRule* user) {
    const double last = fpWork->GetLastValue();
    if (v > last) {
        const double g = fpEngine->GetImprovement(*fpWork);
        if (g >= fBestImprovement + MathUtils::TOLERANCE) {
            fpBest->SetStatistic(tree_800::kImprovement, g);
            fBestImprovement = g;
            fpBest->SetCutPoint(IsContinuous() ? (last + v) / 2 : last);
            int dumb = 1;
            double prob = 0;
            fpEngine->GetDumbRule(*fpWork, &dumb, &prob);
            fpBest->SetDumbRule(dumb, prob);
        }
        fpWork->SetLastValue(v);
    }
    // The user's cut: the highest value at or below it against the rest. Checked before the
    // stop at the maximum, so that a cut whose next value is the maximum is still honoured.
    if (user != nullptr && last < fMax && v > user->GetCutPoint()) {
        int dumb = 1;
        double prob = 0;
        fBestImprovement = fpEngine->GetImprovement(*fpWork);
        fpBest->SetStatistic(tree_800::kImprovement, fBestImprovement);
        fpBest->SetCutPoint(IsContinuous() ? (last + v) / 2 : last);
        fpEngine->GetDumbRule(*fpWork, &dumb, &prob);
        fpBest->SetDumbRule(dumb, prob);
        fpWork->SetLastValue(fMax);
        return;
    }
    if (!(v < fMax)) return;  // records with the maximum stay right: no cut above it
    fpEngine->Update(*fpWork, static_cast<int>(target), w, false);
}

__attribute__((always_inline)) inline void ClsOrdPredictor::UpdateSurrogates(double target, double v, double w, int child, double sysmis) {
    if (fpSurr->GetLastValue() == sysmis) fpSurr->SetLastValue(v);
    const double last = fpSurr->GetLastValue();
    if (v > last) {
        const double cut = IsContinuous() ? (last + v) / 2 : last;
        const int s = fpSurr->UpdateDeltaCorrelation();
        if (s == 0 || s == 2) {
            fpBest->SetCutPoint(cut);
            fpSurr->SaveBestCounts(true);
        }
        if (s == 1 || s == 2) {
            fpSecond->SetCutPoint(cut);
            fpSurr->SaveBestCounts(false);
        }
        fpSurr->SetLastValue(v);
    }
    const int j = static_cast<int>(target);
    if (j < 0 || j >= NumClasses()) return;
    fpSurr->AddTotal(j, w);
    if (child == 0) {
        fpSurr->AddCounts(j, w, 0);
        if (v < fMax) fpSurr->AddDelta(j, w);
    } else if (child == 1) {
        fpSurr->AddCounts(j, 0, w);
        if (v < fMax) fpSurr->AddDelta(j, -w);
    }
}

bool ClsOrdPredictor::Update(const skg_800::Observation& o, int child) {
    if (!OrdPredictor::Update(o, child)) return false;
    const double target = o.GetTarget();
    if (InFirstPass()) {
        fClassTotals.AddAtGrow(static_cast<int>(target), WeightOf(o));
    } else if (InCompetitorPass() && fpWork != nullptr) {
        UpdateCompetitors(target, ValueOf(o), WeightOf(o), UserCut());
    } else if (InSurrogatePass() && fpSurr != nullptr) {
        UpdateSurrogates(target, ValueOf(o), WeightOf(o), child, systemMissingValue());
    }
    return true;
}

const tree_800::OSplitRule* ClsOrdPredictor::UserCut() const {
    const auto* user = dynamic_cast<const tree_800::OSplitRule*>(GetUpdateRule());
    return user != nullptr && user->HasProperty(tree_800::kRuleCustom) ? user : nullptr;
}

bool ClsOrdPredictor::LoopsOverRows(const skg_800::ViewTemplate& t) const {
    const std::uint32_t pending = GetState() & kPendingMask;
    const int at = GetViewPosition();
    // Anything but one pass of a known kind over this view goes row by row.
    const bool known = pending == kUpdate1 || (pending == kUpdate2 && fpWork != nullptr) ||
                       (pending == kUpdate4 && fpSurr != nullptr);
    return IsRegisteredWithTemplate(&t) && !ProcessesMissingValues() && at >= 0 && at < t.GetNumPredictors() && known;
}

template <typename Read>
void ClsOrdPredictor::LoopOverRows(const Read& read, std::size_t n, const signed char* children) {
    const std::uint32_t pending = GetState() & kPendingMask;
    const bool first = pending == kUpdate1;
    const bool competitors = pending == kUpdate2;
    const double missing = GetMissingValue();
    const double sysmis = systemMissingValue();  // a call into another library: once a loop
    const tree_800::OSplitRule* user = competitors ? UserCut() : nullptr;
    bool hasMissing = false;
    for (std::size_t r = 0; r < n; ++r) {
        double v;
        double w;
        double target;
        read(r, &v, &w, &target);
        if (v == missing) {
            hasMissing = true;
            continue;
        }
        if (first) {
            NoteValue(v);
            fClassTotals.AddAtGrow(static_cast<int>(target), w);
        } else if (competitors) {
            UpdateCompetitors(target, v, w, user);
        } else {
            UpdateSurrogates(target, v, w, children != nullptr ? children[r] : -1, sysmis);
        }
    }
    if (hasMissing) AddState(kHasMissing);
}

void ClsOrdPredictor::UpdateRows(const skg_800::ViewTemplate& t, const double* rows, std::size_t n,
                                 const signed char* children) {
    if (!LoopsOverRows(t)) {
        StatPredictor::UpdateRows(t, rows, n, children);
        return;
    }
    const std::size_t width = static_cast<std::size_t>(t.GetNumColumns());
    const std::size_t valueAt = static_cast<std::size_t>(t.GetPredictorLocalIndex(GetViewPosition()));
    const std::size_t targetAt = static_cast<std::size_t>(t.GetTargetPosition());
    const int freqAt = t.GetFreqWeightPosition();
    const int caseAt = t.GetCaseWeightPosition();
    LoopOverRows(
        [=](std::size_t r, double* v, double* w, double* target) {
            const double* row = rows + r * width;
            *v = row[valueAt];
            *w = WeightOfRow(row, caseAt, freqAt);
            *target = row[targetAt];
        },
        n, children);
}

void ClsOrdPredictor::UpdatePackedRows(const skg_800::ViewTemplate& t, const skg_800::PackedRow* rows, std::size_t n,
                                       const signed char* children) {
    // A packed row's value is the view's sort column; it has no weights (1).
    if (!LoopsOverRows(t) || t.GetPredictorLocalIndex(GetViewPosition()) != t.GetSortColumn()) {
        StatPredictor::UpdatePackedRows(t, rows, n, children);
        return;
    }
    if ((GetState() & kPendingMask) == kUpdate1) {
        FirstPassPacked(rows, n);
        return;
    }
    if ((GetState() & kPendingMask) == kUpdate2 && CompetitorsPackedTwoClassGini(rows, n)) return;
    if ((GetState() & kPendingMask) == kUpdate4 && SurrogatesPacked(rows, n, children)) return;
    LoopOverRows(
        [=](std::size_t r, double* v, double* w, double* target) {
            *v = rows[r].value;
            *w = 1.0;
            *target = static_cast<double>(rows[r].target);
        },
        n, children);
}

bool ClsOrdPredictor::SurrogatesPacked(const skg_800::PackedRow* rows, std::size_t n, const signed char* children) {
    constexpr int kMaxClasses = 8;
    const int k = NumClasses();
    if (fpSurr == nullptr || k < 1 || k > kMaxClasses) return false;
    double* totalSums = fpSurr->TotalSums();
    double* leftSums = fpSurr->LeftSums();
    double* rightSums = fpSurr->RightSums();
    double* deltaSums = fpSurr->DeltaSums();
    // Every weight is 1, so each sum is a whole number (+0 when empty: an addition of 1 and -1
    // gives +0), held to the bit by an integer. sides[0] takes the records of no child.
    std::int64_t totals[kMaxClasses];
    std::int64_t sides[3][kMaxClasses] = {};
    std::int64_t deltas[kMaxClasses];
    auto whole = [](double x, std::int64_t* to) {
        if (!(x >= -9007199254740992.0 && x <= 9007199254740992.0) || (x == 0 && std::signbit(x))) return false;
        *to = static_cast<std::int64_t>(x);
        return static_cast<double>(*to) == x;
    };
    for (int j = 0; j < k; ++j) {
        if (!whole(totalSums[j], &totals[j]) || !whole(leftSums[j], &sides[1][j]) || !whole(rightSums[j], &sides[2][j]) ||
            !whole(deltaSums[j], &deltas[j])) {
            return false;
        }
    }
    auto storeTotals = [&]() {
        for (int j = 0; j < k; ++j) totalSums[j] = static_cast<double>(totals[j]);
    };
    // A record's change of the delta sum by its child's slot: left +1, right -1.
    constexpr std::int64_t kDeltaOfSide[3] = {0, 1, -1};
    const double missing = GetMissingValue();
    const double sysmis = systemMissingValue();
    const double highest = fMax;
    const bool continuous = IsContinuous();
    double last = fpSurr->GetLastValue();
    bool hasMissing = false;
    for (std::size_t r = 0; r < n; ++r) {
        const double v = rows[r].value;
        if (v == missing) {
            hasMissing = true;
            continue;
        }
        if (last == sysmis) last = v;
        if (v > last) {
            const double cut = continuous ? (last + v) / 2 : last;
            double d[kMaxClasses];
            for (int j = 0; j < k; ++j) d[j] = static_cast<double>(deltas[j]);
            const int s = fpSurr->UpdateCorrelationOf(d);
            if (s >= 0) storeTotals();
            if (s == 0 || s == 2) {
                fpBest->SetCutPoint(cut);
                fpSurr->SaveBestCounts(true);
            }
            if (s == 1 || s == 2) {
                fpSecond->SetCutPoint(cut);
                fpSurr->SaveBestCounts(false);
            }
            last = v;
        }
        const std::int32_t j = rows[r].target;
        if (j < 0 || j >= k) continue;
        // The side by arithmetic rather than a branch: the children's codes follow another
        // predictor's order, so a branch on them would be mispredicted half the time.
        const std::uint32_t code = static_cast<std::uint8_t>(children != nullptr ? children[r] : -1);
        const std::size_t side = (code + 1) * static_cast<std::size_t>(code < 2);
        ++totals[j];
        ++sides[side][j];
        deltas[j] += kDeltaOfSide[side] & -static_cast<std::int64_t>(v < highest);
    }
    storeTotals();
    for (int j = 0; j < k; ++j) {
        leftSums[j] = static_cast<double>(sides[1][j]);
        rightSums[j] = static_cast<double>(sides[2][j]);
        deltaSums[j] = static_cast<double>(deltas[j]);
    }
    fpSurr->SetLastValue(last);
    if (hasMissing) AddState(kHasMissing);
    return true;
}

void ClsOrdPredictor::FirstPassPacked(const skg_800::PackedRow* rows, std::size_t n) {
    // Every weight is 1, so the class totals are whole numbers and the same in any order of
    // addition. They are counted in integers in four lanes taken in turn, so that consecutive
    // rows of one class do not wait on each other's additions, and added to the totals once.
    constexpr std::size_t kLanes = 4;
    constexpr std::uint32_t kLaneCodes = 16;
    std::uint64_t counts[kLanes][kLaneCodes] = {};
    const double missing = GetMissingValue();
    std::size_t first = n;
    std::size_t last = n;
    bool hasMissing = false;
    for (std::size_t r = 0; r < n; ++r) {
        const skg_800::PackedRow& row = rows[r];
        if (row.value == missing) {
            hasMissing = true;
            continue;
        }
        if (first == n) first = r;
        last = r;
        const auto code = static_cast<std::uint32_t>(row.target);
        if (code < kLaneCodes) {
            ++counts[r % kLanes][code];
        } else {
            fClassTotals.AddAtGrow(row.target, 1.0);
        }
    }
    for (std::uint32_t j = 0; j < kLaneCodes; ++j) {
        const std::uint64_t c = counts[0][j] + counts[1][j] + counts[2][j] + counts[3][j];
        if (c > 0) fClassTotals.AddAtGrow(static_cast<int>(j), static_cast<double>(c));
    }
    if (hasMissing) AddState(kHasMissing);
    if (first == n) return;
    // The rows are sorted by value: the lowest is the first present, the highest the last. Row
    // by row the highest kept is the first of its ties (-0 and 0 are ties), so that is the one
    // noted. A NaN at either end leaves the order unknown: then every row is noted.
    const double high = rows[last].value;
    if (std::isnan(rows[first].value) || std::isnan(high)) {
        for (std::size_t r = first; r <= last; ++r) {
            if (rows[r].value != missing) NoteValue(rows[r].value);
        }
        return;
    }
    while (last > first && rows[last - 1].value == high) --last;
    NoteValue(rows[first].value);
    NoteValue(rows[last].value);
}

bool ClsOrdPredictor::CompetitorsPackedTwoClassGini(const skg_800::PackedRow* rows, std::size_t n) {
    // Only the Gini engine itself, not a class derived from it.
    if (fpWork == nullptr || fpEngine == nullptr || typeid(*fpEngine) != typeid(GiniEngine)) return false;
    const auto* gini = static_cast<const GiniEngine*>(fpEngine);
    if (!gini->IsUnitCost() || NumClasses() != 2 || UserCut() != nullptr) return false;
    ClsWork& work = *fpWork;
    // A row of class j moves priors[j] * 1 / N[j] from right to left (every weight is 1), as
    // ClsEngine::Update works it out; a class without prior or root count moves nothing.
    const double* priors = fpEngine->GetPriors();
    double move[2] = {0, 0};
    bool moves[2] = {false, false};
    for (int j = 0; j < 2; ++j) {
        moves[j] = !(priors[j] <= 0 || work.fpN[j] <= 0);
        if (moves[j]) move[j] = priors[j] * 1.0 / work.fpN[j];
    }
    const double node = work.fPT * work.fImpurity;
    const double missing = GetMissingValue();
    const bool continuous = IsContinuous();
    const double max = fMax;
    // The work's sums in pairs, each pair's two sums in one register: the left class sums, the
    // right ones, and pL with pR. A row adds its class's step to each: the move to the left
    // sums and pL, its negation to the right sums and pR (x - d is x + -d to the bit), and -0
    // to the other class's sums, which leaves every value as it is, -0 included. Step 2 adds
    // -0 everywhere: a row that moves nothing (its value the maximum, which stays right, or a
    // class that moves nothing or outside the two).
    constexpr double kNone = -0.0;
    const double m0 = moves[0] ? move[0] : kNone;
    const double m1 = moves[1] ? move[1] : kNone;
    const SumPair leftStep[3] = {{m0, kNone}, {kNone, m1}, {kNone, kNone}};
    const SumPair rightStep[3] = {{-m0, kNone}, {kNone, -m1}, {kNone, kNone}};
    const SumPair probStep[3] = {{m0, -m0}, {m1, -m1}, {kNone, kNone}};
    SumPair left = {work.fpLeft[0], work.fpLeft[1]};
    SumPair right = {work.fpRight[0], work.fpRight[1]};
    SumPair prob = {work.fPL, work.fPR};
    double last = work.fLastValue;
    bool hasMissing = false;
    // A new value's cut: GiniEngine::GetImprovement with unit costs, step for step, from the
    // sums before the row, and the best cut kept as UpdateCompetitors keeps it.
    auto evaluate = [&](const SumPair& l, const SumPair& r, const SumPair& p, double below, double v) {
        const double pL = p[0];
        const double pR = p[1];
        double g = 0.0;
        if (!(std::fabs(pL) < 1e-10 || std::fabs(pR) < 1e-10)) {
            const SumPair fl = l / SumPair{pL, pL};
            const SumPair fr = r / SumPair{pR, pR};
            const SumPair sl = fl * fl;
            const SumPair sr = fr * fr;
            double sumL = 0;
            sumL += sl[0];
            sumL += sl[1];
            double sumR = 0;
            sumR += sr[0];
            sumR += sr[1];
            g = node - pL * (1.0 - sumL) - pR * (1.0 - sumR);
        }
        if (g >= fBestImprovement + MathUtils::TOLERANCE) {
            fpBest->SetStatistic(tree_800::kImprovement, g);
            fBestImprovement = g;
            fpBest->SetCutPoint(continuous ? (below + v) / 2 : below);
            work.fPL = pL;
            work.fPR = pR;
            int dumb = 1;
            double p = 0;
            fpEngine->GetDumbRule(work, &dumb, &p);
            fpBest->SetDumbRule(dumb, p);
        }
    };
    // A block of rows in two steps. First the sums row by row without a branch on the row: the
    // sums before each row are written to the next free place of the block's record, which
    // moves on when the row's value is new, so that the record ends up with the sums before
    // each new value (the class follows no pattern, and in the lower nodes neither does a new
    // value among ties, so a branch on either would be mispredicted often). A value is new
    // when it is above the row before: the rows ascend, so that is the row by row test of a
    // value above the last new one, unless the block holds a missing value, a NaN or a value
    // below the one before, which the test catches; such a block is taken again from its
    // start row by row. Then the cut of every new value in the block's order.
    constexpr std::size_t kBlock = 256;
    SumPair leftAt[kBlock];
    SumPair rightAt[kBlock];
    SumPair probAt[kBlock];
    double valueAt[kBlock];
    for (std::size_t begin = 0; begin < n; begin += kBlock) {
        const std::size_t end = std::min(n, begin + kBlock);
        const SumPair leftBefore = left;
        const SumPair rightBefore = right;
        const SumPair probBefore = prob;
        std::size_t found = 0;
        double before = last;
        bool irregular = false;
        for (std::size_t r = begin; r < end; ++r) {
            const double v = rows[r].value;
            const auto j = static_cast<std::uint32_t>(rows[r].target);
            irregular |= (v == missing) | !(v >= before);
            leftAt[found] = left;
            rightAt[found] = right;
            probAt[found] = prob;
            valueAt[found] = v;
            found += v > before ? 1 : 0;
            before = v;
            const std::uint32_t step = ((v < max) & (j < 2)) ? j : 2;
            left += leftStep[step];
            right += rightStep[step];
            prob += probStep[step];
        }
        if (!irregular) {
            for (std::size_t k = 0; k < found; ++k) {
                evaluate(leftAt[k], rightAt[k], probAt[k], last, valueAt[k]);
                last = valueAt[k];
            }
            continue;
        }
        left = leftBefore;
        right = rightBefore;
        prob = probBefore;
        for (std::size_t r = begin; r < end; ++r) {
            const double v = rows[r].value;
            if (v == missing) {
                hasMissing = true;
                continue;
            }
            if (v > last) {
                evaluate(left, right, prob, last, v);
                last = v;
            }
            if (!(v < max)) continue;  // records with the maximum stay right: no cut above it
            const auto j = static_cast<std::uint32_t>(rows[r].target);
            const std::uint32_t step = j < 2 ? j : 2;
            left += leftStep[step];
            right += rightStep[step];
            prob += probStep[step];
        }
    }
    work.fPL = prob[0];
    work.fPR = prob[1];
    work.fpLeft[0] = left[0];
    work.fpLeft[1] = left[1];
    work.fpRight[0] = right[0];
    work.fpRight[1] = right[1];
    work.fLastValue = last;
    if (hasMissing) AddState(kHasMissing);
    return true;
}

void ClsOrdPredictor::ComputeBestSurrogate() {
    if (fpSurr == nullptr || fpBest == nullptr || fpSecond == nullptr) return;
    const bool preferSame = fpSecond->GetCutPoint() >= fpBest->GetCutPoint();
    double lambda = 0;
    bool same = true;
    fpSurr->GetAssociation(&lambda, &same, preferSame);
    if (lambda > MathUtils::TOLERANCE) {
        if (!same) {
            fpBest->SetReverse(true);
            fpBest->SetCutPoint(fpSecond->GetCutPoint());
        }
        const int k = NumClasses();
        ClsWork w(GetRootCounts()->GetPredTWCounts(GetIndex()), fpSurr->GetTotalUnivariateCounts(), k);
        fpEngine->Set(w);
        fpEngine->Update(w, fpSurr->GetBestUnivariateCounts(same), false);
        fpBest->SetStatistic(tree_800::kImprovement, std::max(0.0, fpEngine->GetImprovement(w)));
        fpBest->SetStatistic(tree_800::kAssociation, lambda);
        int dumb = 1;
        double prob = 0;
        fpEngine->GetDumbRule(w, &dumb, &prob);
        fpBest->SetDumbRule(SurrogateChild(dumb, same), prob);
    }
    EndSurrogateSearch(lambda > MathUtils::TOLERANCE);
}

tree_800::SplitRuleImp* ClsOrdPredictor::GetBestSplit() {
    if (InSurrogatePass()) ComputeBestSurrogate();
    return OrdPredictor::GetBestSplit();
}

void ClsOrdPredictor::Compact(const skg_800::ViewTemplate* t) {
    if (!IsRegisteredWithTemplate(t)) return;
    if (InFirstPass()) {
        int classes = 0;
        for (int j = 0; j < fClassTotals.GetCapacity(); ++j) classes += fClassTotals[j] > 0 ? 1 : 0;
        if (classes <= 1) AddState(kConstantTarget);
    }
    FreeWork();
    OrdPredictor::Compact(t);
}

} // namespace cart_800

namespace cart_800 {

using statcom_800::RegTargetStats;

RegOrdPredictor::RegOrdPredictor(const statcom_800::StatRegInfoImp* root) : fpRoot(root) {
    InitRegTargetStats(fNode);
}

void RegOrdPredictor::Init(const statcom_800::StatPredictor* src) {
    OrdPredictor::Init(src);
    const auto* reg = dynamic_cast<const RegOrdPredictor*>(src);
    if (reg != nullptr) fpRoot = reg->fpRoot;
}

statcom_800::StatPredictor* RegOrdPredictor::ChildClone() const {
    auto* p = new RegOrdPredictor(fpRoot);
    p->Init(this);
    return p;
}

void RegOrdPredictor::ResetSearch() {
    fStats.clear();
    fLastValue = systemMissingValue();
    fD = fHighestD = fLowestD = fR = fL = 0;
}

bool RegOrdPredictor::InitializeState(const skg_800::ViewTemplate* t, UpdateFlags mode,
                                      const tree_800::SplitRuleImp* rule, bool primaryMissing) {
    if (!HasState(kPerformed1)) mode = kUpdate1;
    if (!OrdPredictor::InitializeState(t, mode, rule, primaryMissing)) return false;
    if (InCompetitorPass()) {
        fLastValue = fMin;
        fStats.assign(1, RegTargetStats());
        InitRegTargetStats(fStats, 0, 1);
        delete fpBest;
        fpBest = new tree_800::OSplitRule(GetIndex(), fMin);
        fpBest->SetStatistic(tree_800::kImprovement, -1);
    } else if (InSurrogatePass()) {
        fStats.assign(3, RegTargetStats());
        InitRegTargetStats(fStats, 0, 3);
        fLastValue = systemMissingValue();
        fD = 0;
        fHighestD = -RootCount();
        fLowestD = RootCount();
        DeleteRules();
        fpBest = new tree_800::OSplitRule(GetIndex(), fMin);
        fpBest->SetStatistic(tree_800::kAssociation, -1);
        fpSecond = new tree_800::OSplitRule(GetIndex(), fMin);
        fpSecond->SetStatistic(tree_800::kAssociation, -1);
    }
    return true;
}

bool RegOrdPredictor::Update(const skg_800::Observation& o, int child) {
    if (!OrdPredictor::Update(o, child)) return false;
    const double target = o.GetTarget();
    if (InFirstPass()) {
        fNode.Update(target, o.GetFreqWeight(), o.GetCaseWeight());
    } else if (InCompetitorPass() && fStats.size() == 1) {
        UpdateCompetitors(target, o);
    } else if (InSurrogatePass() && fStats.size() == 3) {
        UpdateSurrogates(target, o, child);
    }
    return true;
}

void RegOrdPredictor::UpdateCompetitors(double target, const skg_800::Observation& o) {
    const double v = ValueOf(o);
    const double last = fLastValue;
    RegTargetStats& left = fStats[0];
    if (v > last) {
        const double g = RegTargetStats::GetImprovement(fNode, left, RootCount());
        if (g >= GetImprovementOf(*fpBest) + MathUtils::TOLERANCE) {
            fpBest->SetStatistic(tree_800::kImprovement, g);
            fpBest->SetCutPoint(IsContinuous() ? (last + v) / 2 : last);
            int dumb = 1;
            double prob = 0;
            RegTargetStats::GetDumbRule(fNode, left, &dumb, &prob);
            fpBest->SetDumbRule(dumb, prob);
        }
        fLastValue = v;
    }
    const auto* user = dynamic_cast<const tree_800::OSplitRule*>(GetUpdateRule());
    if (user != nullptr && user->HasProperty(tree_800::kRuleCustom) && last < fMax &&
        v > user->GetCutPoint()) {
        int dumb = 1;
        double prob = 0;
        fpBest->SetStatistic(tree_800::kImprovement, RegTargetStats::GetImprovement(fNode, left, RootCount()));
        fpBest->SetCutPoint(IsContinuous() ? (last + v) / 2 : last);
        RegTargetStats::GetDumbRule(fNode, left, &dumb, &prob);
        fpBest->SetDumbRule(dumb, prob);
        fLastValue = fMax;
        return;
    }
    if (!(v < fMax)) return;
    left.Update(target, o.GetFreqWeight(), o.GetCaseWeight());
}

void RegOrdPredictor::UpdateSurrogates(double target, const skg_800::Observation& o, int child) {
    const double v = ValueOf(o);
    if (fLastValue == systemMissingValue()) fLastValue = v;
    if (v > fLastValue) {
        const double cut = IsContinuous() ? (fLastValue + v) / 2 : fLastValue;
        if (fD > fHighestD) {
            fHighestD = fD;
            fpBest->SetCutPoint(cut);
            fStats[1] = fStats[0];
        }
        if (fD < fLowestD) {
            fLowestD = fD;
            fpSecond->SetCutPoint(cut);
            fStats[2] = fStats[0];
        }
        fLastValue = v;
    }
    const double w = WeightOf(o);
    fStats[0].Update(target, o.GetFreqWeight(), o.GetCaseWeight());
    if (child == 1) {
        fR += w;
        fD -= w;
    } else if (child == 0) {
        fL += w;
        fD += w;
    }
}

void RegOrdPredictor::ComputeBestSurrogate() {
    if (fpBest == nullptr || fpSecond == nullptr) return;
    const double t = fL + fR;
    double lambda = -1;
    bool same = true;
    if (t > 0) {
        const double q = GetUpdateRule() != nullptr ? GetUpdateRule()->GetDumbChildProb() : 0.0;
        double p = 0;
        if (fHighestD + fLowestD > fL - fR) {
            p = (fR + fHighestD) / t;
        } else {
            p = (fL - fLowestD) / t;
            same = false;
        }
        lambda = (p - q) / (1 - q);
    }
    if (lambda > MathUtils::TOLERANCE) {
        fpBest->SetStatistic(tree_800::kAssociation, lambda);
        if (!same) {
            fpBest->SetReverse(true);
            fpBest->SetCutPoint(fpSecond->GetCutPoint());
        }
        const RegTargetStats& side = fStats[same ? 1 : 2];
        fpBest->SetStatistic(tree_800::kImprovement,
                             std::max(0.0, RegTargetStats::GetImprovement(fStats[0], side, RootCount())));
        int dumb = 1;
        double prob = 0;
        RegTargetStats::GetDumbRule(fStats[0], side, &dumb, &prob);
        fpBest->SetDumbRule(SurrogateChild(dumb, same), prob);
    }
    EndSurrogateSearch(lambda > MathUtils::TOLERANCE);
}

tree_800::SplitRuleImp* RegOrdPredictor::GetBestSplit() {
    if (InSurrogatePass()) ComputeBestSurrogate();
    return OrdPredictor::GetBestSplit();
}

void RegOrdPredictor::Compact(const skg_800::ViewTemplate* t) {
    if (!IsRegisteredWithTemplate(t)) return;
    ResetSearch();
    OrdPredictor::Compact(t);
}

} // namespace cart_800
