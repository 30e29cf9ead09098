/*
 * Builds the gains table of a tree: one row per leaf, running totals over the sorted leaves, or
 * one row per percentile of cases. The constructor settles the settings, then the column layout,
 * then fills the rows; the cumulative and percentile forms first build a basic table and derive
 * their rows from it in its order. Rows store fractions and raw scores, and GetValue turns them
 * into percentages and rounded counts on reading. Unavailable values are carried as one missing
 * value that must be tested for before any arithmetic. The rows point into the tree, so the tree
 * must outlive the table.
 */
#include "treecache/GainsImp.h"

#include <algorithm>
#include <cmath>

#include "treecache/AlgSettingsUtil.h"
#include "treecache/MathUtils.h"
#include "treecommon/SystemMissing.h"

namespace statcom_800 {

using tree_800::DataSample;

namespace {

const double kMissing = systemMissingValue();

bool Missing(double v) { return v == kMissing; }

// The prior vector of a sample: 1 for training, 3 for test.
const double* Priors(const StatNodeImp& node, DataSample s) {
    // Fewer priors than classes count as no priors, which keeps a later index by class inside the
    // vector.
    const tree_800::PriorsImp* p = AlgSettingsUtil::GetPriors(node.GetAlgSettings());
    const StatClsInfoImp* info = node.GetStatClsInfoImp(s);
    if (p == nullptr || info == nullptr || p->GetNumClasses() < info->GetNumClasses()) return nullptr;
    return p->GetValues(s == tree_800::kTestSample ? 3 : 1);
}

} // namespace

void GainsRowStorage::Init(int n) {
    fValues.assign(static_cast<std::size_t>(std::max(n, 0)), kMissing);
    fNodes.clear();
}

void GainsRowStorage::ClearStats() {
    fNodes.clear();
    std::fill(fValues.begin(), fValues.end(), kMissing);
}

// Drops a repeat only when it directly follows, which suffices for a leaf carried over from one
// percentile to the next.
void GainsRowStorage::AddLinkToNode(const tree_800::Node* node) {
    if (fNodes.empty() || fNodes.back() != node) fNodes.push_back(node);
}

GainsImp::GainsImp(const tree_800::GainsSettings& settings, const StatNodeImp& root) : GainsImp(settings, root, false) {}

// With basic set, both derived forms are switched off. This ends the recursion after one level,
// since the inner table takes the BuildBasic path.
GainsImp::GainsImp(const tree_800::GainsSettings& settings, const StatNodeImp& root, bool basic)
    : fSettings(settings), fpRoot(&root) {
    if (basic) {
        fSettings.SetCumulativeStatistics(false);
        fSettings.SetPercentileStatistics(false);
    }
    // Both asked: the cumulative table with its own layout.
    if (fSettings.GetCumulativeStatistics()) fSettings.SetPercentileStatistics(false);
    // Without classes there is no category to report; -1 selects the score over the whole node
    // throughout the builders.
    if (!root.IsClassificationNode()) fSettings.SetTargetCategory(-1);
    // Test figures sorted by learning results need two extra slots at the front of each row, for
    // the learning score and the learning size. All other positions move up by 2.
    fOffset = fSettings.GetDataSample() == tree_800::kTestSample && fSettings.GetSortSample() == tree_800::kLearningSample
                  ? 2
                  : 0;
    SetPositions(root.IsClassificationNode());
    if (fSettings.GetCumulativeStatistics() || fSettings.GetPercentileStatistics()) {
        // Gets the caller's settings rather than fSettings and adjusts its own copy. It is needed
        // only during the build, as the derived rows copy its numbers and node links.
        const GainsImp table(settings, root, true);
        if (fSettings.GetCumulativeStatistics()) {
            BuildCumulative(table);
        } else {
            BuildPercentiles(table);
        }
        return;
    }
    BuildBasic();
}

// Maps column codes to slots, and some codes share one: 4 with 10 or 11, 2 with 8, 3 with 9. A
// plain category table without offset has 4 in slot 0, 5 in 1, 0 in 2, 1 in 3, 2 in 4 and 3 in 5.
// It reads fOffset and the settings, so both must be final before the call.
void GainsImp::SetPositions(bool classification) {
    std::fill(fPos, fPos + 14, -1);
    const int o = fOffset;
    fPos[4] = o;
    fPos[fSettings.GetAverageStatistics() ? 11 : 10] = o;
    fPos[5] = o + 1;
    int next;
    if (!fSettings.GetPercentileStatistics()) {
        fPos[0] = o + 2;
        fPos[1] = o + 3;
        next = o + 4;
    } else {
        fPos[7] = o + 2;
        next = o + 3;
    }
    if (!fSettings.GetAverageStatistics()) {
        fPos[2] = fPos[8] = next;
        fPos[3] = fPos[9] = next + 1;
    } else if (classification) {
        fPos[12] = next;
    }
}

// Codes 6 and 13 have no slot of their own, because GetValue computes them; 13 needs the expense
// in slot 12 to exist.
bool GainsImp::HasColumn(int code) const {
    if (code == 6) return fSettings.GetPercentileStatistics();
    if (code == 13) return fPos[12] >= 0;
    if (code < 0 || code > 13) return false;
    return fPos[code] >= 0;
}

// Counts codes, not slots: a plain category table without offset has 9 columns over 6 slots.
int GainsImp::GetNumColumns() const {
    int n = 0;
    for (int code = 0; code <= 13; ++code) n += HasColumn(code) ? 1 : 0;
    return n + (fOffset == 2 ? 2 : 0);
}

int GainsImp::GetNumNodes(int row) const {
    return row >= 0 && row < GetNumRows() ? static_cast<int>(fRows[static_cast<std::size_t>(row)].fNodes.size()) : 0;
}

const tree_800::Node* GainsImp::GetNode(int row, int i) const {
    if (row < 0 || row >= GetNumRows()) return nullptr;
    const auto& nodes = fRows[static_cast<std::size_t>(row)].fNodes;
    return i >= 0 && static_cast<std::size_t>(i) < nodes.size() ? nodes[static_cast<std::size_t>(i)] : nullptr;
}

double GainsImp::Get(const GainsRowStorage& row, int code) const {
    const int pos = GetColumnPos(code);
    if (pos < 0 || static_cast<std::size_t>(pos) >= row.fValues.size()) return kMissing;
    return row.fValues[static_cast<std::size_t>(pos)];
}

// A code that has no slot in this layout is ignored, so the builders can set a value without
// asking whether its column exists.
void GainsImp::Set(GainsRowStorage& row, int code, double v) const {
    const int pos = GetColumnPos(code);
    if (pos >= 0 && static_cast<std::size_t>(pos) < row.fValues.size()) row.fValues[static_cast<std::size_t>(pos)] = v;
}

double GainsImp::GetValue(int row, int code) const {
    if (row < 0 || row >= GetNumRows() || !HasColumn(code)) return kMissing;
    const GainsRowStorage& r = fRows[static_cast<std::size_t>(row)];
    // Row 2 with an increment of 10 stands for the 30 percent mark.
    if (code == 6) return (row + 1.0) * fSettings.GetPercentileIncrement();
    if (code == 13) {
        const double profit = Get(r, 11);
        const double expense = Get(r, 12);
        if (Missing(profit) || Missing(expense) || expense == 0) return kMissing;
        // Profit 2 on expense 8 gives 25 percent. Both are averages over the same cases, so no
        // sizes are needed.
        return 100 * profit / expense;
    }
    const double v = Get(r, code);
    // Must come before the scaling: 100 times the missing value would no longer be recognised as
    // missing.
    if (Missing(v)) return v;
    switch (code) {
    case 1:
    case 3:
    case 5:
    case 9:
    case 10: return 100 * v;
    case 4: return fSettings.GetTargetCategory() >= 0 ? 100 * v : v;
    case 2:
    case 8: return std::floor(v + 0.5);
    default: return v;
    }
}

double GainsImp::ComputeClassGainScore(const StatNodeImp& node, int c, DataSample s, double x) {
    const StatClsInfoImp* info = node.GetStatClsInfoImp(s);
    const StatClsInfoImp* rootInfo = node.GetRoot()->GetStatClsInfoImp(s);
    const double* pi = Priors(node, s);
    if (info == nullptr || rootInfo == nullptr || pi == nullptr) return kMissing;
    const double share = info->GetClassPercent(pi, *rootInfo, c);
    return Missing(share) ? kMissing : x * share;
}

// For a regression node the score is the mean, whatever profit says. Otherwise it is the sum of
// class shares times profit or expense: shares 0.25 and 0.75 with profits 1 and 3 give 2.5.
// Classes with a missing share add nothing.
double GainsImp::ComputeNodeGainScore(const StatNodeImp& node, DataSample s, bool profit) const {
    if (const StatRegInfoImp* reg = node.GetStatRegInfoImp(s)) return reg->GetMean();
    const StatClsInfoImp* info = node.GetStatClsInfoImp(s);
    if (info == nullptr) return kMissing;
    double sum = 0;
    for (int i = 0; i < info->GetNumClasses() && i < fSettings.GetNumClasses(); ++i) {
        const double x = profit ? fSettings.GetProfit(i) : fSettings.GetExpense(i);
        const double v = ComputeClassGainScore(node, i, s, x);
        if (!Missing(v)) sum += v;
    }
    return sum;
}

// Relates the node to the whole tree: 0.6 against 0.4 at the root is 1.5, shown as 150. A root
// score of 0 has no ratio and gives missing.
double GainsImp::ComputeNodeGainIndex(const StatNodeImp& node, DataSample s) const {
    const double root = ComputeNodeGainScore(*node.GetRoot(), s, true);
    const double v = ComputeNodeGainScore(node, s, true);
    if (Missing(root) || root == 0 || Missing(v)) return kMissing;
    return v / root;
}

// The profit cancels out of the ratio unless it is 0; then the root score is 0 and the index is
// missing.
double GainsImp::ComputeClassGainIndex(const StatNodeImp& node, int c, DataSample s) const {
    const double x = c < fSettings.GetNumClasses() ? fSettings.GetProfit(c) : 0.0;
    const double root = ComputeClassGainScore(*node.GetRoot(), c, s, x);
    const double v = ComputeClassGainScore(node, c, s, x);
    if (Missing(root) || root == 0 || Missing(v)) return kMissing;
    return v / root;
}

void GainsImp::BuildBasic() {
    const DataSample s = fSettings.GetDataSample();
    const int c = fSettings.GetTargetCategory();
    const bool classification = fpRoot->IsClassificationNode();
    for (const StatNodeImp* node = ConstPrefixStatNodeIterator::PrefixFindNext(fpRoot, nullptr); node != nullptr;
         node = ConstPrefixStatNodeIterator::PrefixFindNext(fpRoot, node)) {
        // Leaves alone make rows; together they cover each case of the tree once, which the
        // running sums of the derived tables depend on.
        if (node->GetNumChildren() != 0) continue;
        GainsRowStorage row;
        InitRowStorage(&row);
        row.AddLinkToNode(node);
        Set(row, 0, node->GetNodeSize(s));
        Set(row, 1, node->GetPercentageNodeSize(s));
        auto score = [&](DataSample t) {
            if (c < 0) return ComputeNodeGainScore(*node, t, true);
            return ComputeClassGainScore(*node, c, t, c < fSettings.GetNumClasses() ? fSettings.GetProfit(c) : 0.0);
        };
        Set(row, 4, score(s));
        if (c < 0) {
            Set(row, 5, ComputeNodeGainIndex(*node, s));
            if (classification) Set(row, 12, ComputeNodeGainScore(*node, s, false));
        } else {
            const StatClsInfoImp* info = node->GetStatClsInfoImp(s);
            const StatClsInfoImp* rootInfo = fpRoot->GetStatClsInfoImp(s);
            Set(row, 2, info != nullptr ? info->GetCountOf(c) : kMissing);
            Set(row, 3, info != nullptr && rootInfo != nullptr ? info->GetPercentRespondents(*rootInfo, c) : kMissing);
            Set(row, 5, ComputeClassGainIndex(*node, c, s));
        }
        // Filled by slot number because these two have no column code; they serve as sort keys
        // below.
        if (fOffset == 2) {
            row.fValues[0] = score(tree_800::kLearningSample);
            row.fValues[1] = node->GetNodeSize(tree_800::kLearningSample);
        }
        fRows.push_back(std::move(row));
    }
    // The keys are score and size, taken from the learning sample when the front slots are in use.
    const std::size_t primary = static_cast<std::size_t>(fOffset == 2 ? 0 : fPos[4]);
    const std::size_t secondary = static_cast<std::size_t>(fOffset == 2 ? 1 : fPos[0]);
    auto at = [](const GainsRowStorage& r, std::size_t i) { return i < r.fValues.size() ? r.fValues[i] : kMissing; };
    const double tol = MathUtils::TOLERANCE;
    // Tolerant comparisons are no strict weak ordering: only a stable merge sort is safe.
    std::stable_sort(fRows.begin(), fRows.end(), [&](const GainsRowStorage& a, const GainsRowStorage& b) {
        // Puts the higher score first and, for scores within the tolerance, the larger node.
        // Leaves equal in both keep their tree order.
        const double pa = at(a, primary);
        const double pb = at(b, primary);
        if (pb < pa - tol) return true;
        if (std::fabs(pa - pb) <= tol) return at(b, secondary) < at(a, secondary) - tol;
        return false;
    });
    // Order 0 is ascending. Reversing also turns the ties round: smaller nodes come first, and
    // full ties stand in reverse tree order.
    if (fSettings.GetSortOrder() == 0) std::reverse(fRows.begin(), fRows.end());
}

// Each row holds the totals of all basic rows up to it, but links only the nodes of its own basic
// row. The index is taken against r, which is the root score or, for a category, its prior.
void GainsImp::BuildCumulative(const GainsImp& b) {
    const DataSample s = fSettings.GetDataSample();
    const int c = fSettings.GetTargetCategory();
    const bool classification = fpRoot->IsClassificationNode();
    double r;
    if (c < 0) {
        r = ComputeNodeGainScore(*fpRoot, s, true);
    } else {
        const double* pi = Priors(*fpRoot, s);
        r = pi != nullptr ? pi[c] : kMissing;
    }
    double n = 0;
    double count = 0;
    double share = 0;
    bool shareMissing = false;
    double p = 0;
    double m = 0;
    double e = 0;
    for (const GainsRowStorage& br : b.fRows) {
        GainsRowStorage row;
        InitRowStorage(&row);
        for (const tree_800::Node* node : br.fNodes) row.AddLinkToNode(node);
        n += b.Get(br, 0);
        Set(row, 0, n);
        if (c >= 0) {
            count += b.Get(br, 2);
            Set(row, 2, count);
            const double s3 = b.Get(br, 3);
            // One missing share makes this column missing from here to the last row, since a sum
            // with a gap in it would mislead.
            if (Missing(s3)) shareMissing = true;
            share += shareMissing ? 0.0 : s3;
            Set(row, 3, shareMissing ? kMissing : share);
        }
        const double f = b.Get(br, 1);
        p += f;
        Set(row, 1, p);
        // Running mean weighted by node size, kept without a separate sum. Score 0.8 on a quarter
        // of the cases, then 0.4 on the rest: 0.8, then 0.8 - 0.4 * 0.75 / 1 = 0.5. Empty leading
        // nodes leave p at 0 and must not divide.
        if (p > 0) m += (b.Get(br, 4) - m) * f / p;
        Set(row, 4, m);
        Set(row, 5, Missing(r) || r == 0 ? kMissing : m / r);
        if (c < 0 && classification) {
            if (p > 0) e += (b.Get(br, 12) - e) * f / p;
            Set(row, 12, e);
        }
        fRows.push_back(std::move(row));
    }
}

// Cuts the sorted leaves at even shares of the cases and splits a leaf in proportion where a cut
// falls inside it. The sums h, f, count, scores and expenses carry over from one percentile to the
// next, so the leaves are passed through once.
void GainsImp::BuildPercentiles(const GainsImp& b) {
    const DataSample s = fSettings.GetDataSample();
    const int c = fSettings.GetTargetCategory();
    const bool classification = fpRoot->IsClassificationNode();
    const int increment = fSettings.GetPercentileIncrement();
    if (increment <= 0 || b.fRows.empty()) return;
    const double total = fpRoot->GetNodeSize(s);
    // Whole division: an increment of 30 gives 3 rows and ends at 90 percent; one above 100 gives
    // none.
    const int k = 100 / increment;
    double r;
    double big = 0;
    if (c < 0) {
        r = ComputeNodeGainScore(*fpRoot, s, true);
    } else {
        const double* pi = Priors(*fpRoot, s);
        r = pi != nullptr ? pi[c] : kMissing;
        const StatClsInfoImp* info = fpRoot->GetStatClsInfoImp(s);
        big = info != nullptr ? info->GetCountOf(c) : 0.0;
    }
    const std::size_t last = b.fRows.size() - 1;
    std::size_t j = 0;
    double h = 0;       // cases of the rows before the current one
    double f = 0;       // their size fraction
    double count = 0;   // their category count
    double scores = 0;  // their size-weighted score sum
    double expenses = 0;
    const tree_800::Node* leftOver = nullptr;
    for (int i = 1; i <= k; ++i) {
        const double t = i * (increment / 100.0) * total;
        GainsRowStorage row;
        InitRowStorage(&row);
        Set(row, 7, std::floor(t + 0.5));
        if (leftOver != nullptr) row.AddLinkToNode(leftOver);
        // Takes in the leaves that end before the cut. A leaf that ends exactly on it stays
        // current and is then counted in full below. Stopping at last keeps j valid even if
        // rounding puts t slightly above the total.
        while (j < last && h + b.Get(b.fRows[j], 0) < t) {
            const GainsRowStorage& br = b.fRows[j];
            for (const tree_800::Node* node : br.fNodes) row.AddLinkToNode(node);
            const double fr = b.Get(br, 1);
            h += b.Get(br, 0);
            f += fr;
            if (c >= 0) count += b.Get(br, 2);
            scores += b.Get(br, 4) * fr;
            if (c < 0 && classification) expenses += b.Get(br, 12) * fr;
            ++j;
        }
        const GainsRowStorage& cur = b.fRows[j];
        for (const tree_800::Node* node : cur.fNodes) row.AddLinkToNode(node);
        const double cases = b.Get(cur, 0);
        // Size fraction up to the cut, assuming cases are spread evenly within the leaf. With
        // leaves of 30 and 70 cases and t = 50, it is 0.3 + 20 * 0.7 / 70 = 0.5.
        const double v = cases > 0 ? f + (t - h) * b.Get(cur, 1) / cases : f;
        const double before = f > 0 ? scores / f : 0.0;
        // Moves the mean of the finished leaves towards the current one by its part of v. If those
        // leaves score 0.9 and 0.5, this gives 0.9 - 0.4 * 0.2 / 0.5 = 0.74.
        const double score = v > 0 ? before + (b.Get(cur, 4) - before) * (v - f) / v : b.Get(cur, 4);
        Set(row, 4, score);
        Set(row, 5, Missing(r) || r == 0 ? kMissing : score / r);
        if (c < 0 && classification) {
            // The same weighted mean as for the score, written as sum over size; nothing covered
            // yet gives 0.
            Set(row, 12, t <= 0 || v <= 0 ? 0.0 : ((v - f) * b.Get(cur, 12) + expenses) / v);
        } else if (c >= 0) {
            // Takes the category's cases from the current leaf in the same proportion: 20 of its
            // 70 cases bring 20/70 of its count.
            const double n = count + (cases > 0 ? (t - h) * b.Get(cur, 2) / cases : 0.0);
            Set(row, 2, n);
            Set(row, 3, big == 0 ? kMissing : n / big);
        }
        // The current row goes on into the next percentile unless this one ended at its end.
        leftOver = (h + cases > t) ? cur.fNodes.empty() ? nullptr : cur.fNodes.back() : nullptr;
        fRows.push_back(std::move(row));
    }
}

} // namespace statcom_800
