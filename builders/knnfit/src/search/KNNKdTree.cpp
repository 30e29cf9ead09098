/*
 * Builds a k-d tree over the training rows for a chosen set of features, fold and weights, and
 * finds the k nearest rows to a query. Optimize does the build: it lists the usable rows in
 * fvIndex, bounds them in fvBox, splits both recursively and copies the finished nodes into fFlat.
 * During the build the box and cut values are in weighted units; nodes and the final box are
 * turned back to raw units. FindNN needs a finished Optimize: it measures the query against the
 * box, searches fFlat and takes roots at the end.
 */
#include "knnfit/search/KNNKdTree.h"

#include "knnfit/data/KNNDataPreparation.h"
#include "knnfit/settings/KNNSettings.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkPower.h"
#include "statbase/variables/AkVarList.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace KNN_800 {

using AkCommon_820::AkStatus;
using namespace AkDisplay_820;

namespace {

// A feature is a cut candidate when its box is at least this share of the longest box.
constexpr double kCandidateShare = 0.999;
constexpr int kDefaultBucketSize = 1;
constexpr int kNoFold = -1;
constexpr double kUnitWeight = 1.0;

} // namespace

bool SortUsingGreaterThan(double a, double b) { return a > b; }
bool SortUsingLessThan(double a, double b) { return a < b; }

// Returns nullptr when no k-d tree is asked for, so callers must be ready for it; otherwise the
// caller owns the new object.
IKNNNearestNeighbor* IKNNNearestNeighbor::CreateNearestNeighbor(bool kdTree, KNNDataPreparation const& preparation) {
    if (!kdTree) return nullptr;
    return new KNNKdTree(preparation);
}

// The preparation and its rows are borrowed and must outlive the tree. fvWeights is sized from
// fColumnCount and fpDistance chosen by fEuclidean, so those two must be declared first in the
// class.
KNNKdTree::KNNKdTree(KNNDataPreparation const& preparation)
    : fpPreparation(&preparation),
      fPointCount(0),
      fBucketSize(kDefaultBucketSize),
      fColumnCount(preparation.GetVarList().Size()),
      fpRows(&preparation.GetTrainingDataSetIndex()),
      fpRoot(nullptr),
      fEuclidean(preparation.GetSettings().GetDistanceMetric() == KNNConst_800::Euclidean),
      fvWeights(static_cast<size_t>(fColumnCount), kUnitWeight),
      fpNeighbours(nullptr),
      fpDistance(KNNDistance::CreateDistance(fEuclidean)),
      fLastK(0),
      fFoldColumn(preparation.GetSettings().GetVFoldVariable()),
      fCaseIdColumn(preparation.GetSettings().GetCaseIDVar()) {}

KNNKdTree::~KNNKdTree() {
    Clear();
    delete fpNeighbours;
    delete fpDistance;
}

// The flat index is emptied together with the nodes, so it never describes rows of a tree that is
// gone. The weights are kept.
void KNNKdTree::Clear() {
    delete fpRoot;
    fpRoot = nullptr;
    fFlat.Reset(KNNFeatureList(), fvWeights, fEuclidean, fCaseIdColumn);
    fvIndex.clear();
    fvFeatures.clear();
    fvCatTable.clear();
    fPointCount = 0;
}

// The factor that puts a column into weighted units. Under the Euclidean metric it is the root of
// the weight, because the difference is squared later: weight 4 gives factor 2, a difference of 3
// becomes 6, and 36 equals 4 * 9.
double KNNKdTree::Scale(int column) const {
    const double w = fvWeights[static_cast<size_t>(column)];
    return fEuclidean ? std::sqrt(w) : w;
}

// Here position is a place in fvIndex, not a row number; the row is looked up through fvIndex,
// which the splits keep reordering.
double KNNKdTree::Weighted(int position, int column) const {
    return (*fpRows)[static_cast<size_t>(fvIndex[static_cast<size_t>(position)])][column] * Scale(column);
}

// A column that is not among the current features is reported as continuous.
bool KNNKdTree::IsContOrCat(int column) const {
    for (const auto& feature : fvFeatures)
        if (feature.first == column) return feature.second;
    return true;
}

// Rebuilds everything from the given features. The order of the steps is fixed: rows must be
// listed before the fold is taken out, the box needs the final rows, the recursion needs the box,
// and the flat copy needs the finished nodes.
AkStatus KNNKdTree::Optimize(std::vector<int> const& features, int fold, std::vector<double> const* weights) {
    fStatus = AkStatus();
    Clear();
    const auto& kinds = fpPreparation->GetVariablesInf();
    const auto& handlers = fpPreparation->GetVariables();
    size_t largestCategoryCount = 0;
    for (int field : features) {
        // Field numbers outside the known variables or columns are passed over without an error.
        if (field < 0 || field >= static_cast<int>(kinds.size()) || field >= fColumnCount) continue;
        fvFeatures.push_back(kinds[static_cast<size_t>(field)]);
        if (!kinds[static_cast<size_t>(field)].second) {
            const std::vector<int>* counts = handlers[static_cast<size_t>(field)]->GetTrainingCombinOfCat();
            const size_t n = counts != nullptr ? counts->size() : 0;
            // fvFeatures and fvCatTable are filled together, so a categorical feature in the one
            // always has its category count in the other; KdSplitter relies on this.
            fvCatTable.emplace_back(field, static_cast<int>(n));
            largestCategoryCount = std::max(largestCategoryCount, n);
        }
    }
    // One scratch buffer, long enough for the feature with the most categories, serves each
    // CatSpreadPoint call without a new allocation.
    fvCategoryCounts.assign(largestCategoryCount, 0);
    // Weights are matched to the features kept above by their order, then stored by column number.
    if (weights != nullptr && !features.empty())
        for (size_t k = 0; k < fvFeatures.size() && k < weights->size(); ++k)
            fvWeights[static_cast<size_t>(fvFeatures[k].first)] = (*weights)[k];

    SkeletonTree();
    GetRealPtsNumAndIndx(fold);
    ComputeBndBoxWithWeight();
    fpRoot = recursiveKdTree(0, fPointCount, 0);
    RestoreBndBoxWithoutWeight();
    fFlat.Reset(fvFeatures, fvWeights, fEuclidean, fCaseIdColumn);
    fFlat.Reserve(fPointCount);
    if (fpRoot != nullptr) fpRoot->AppendTo(fFlat);
    return fStatus;
}

// Starts with every training row in its own order and an empty box for each column. It sets fpRoot
// to null without deleting, so Clear must have run before.
void KNNKdTree::SkeletonTree() {
    fPointCount = static_cast<int>(fpRows->size());
    fvIndex.resize(static_cast<size_t>(fPointCount));
    for (int i = 0; i < fPointCount; ++i) fvIndex[static_cast<size_t>(i)] = i;
    fvBox.assign(static_cast<size_t>(fColumnCount), Bound(0.0, 0.0));
    fpRoot = nullptr;
}

// Drops the rows whose fold value equals the given fold, so that the tree holds just the rows to
// learn from. Without a fold field, or with fold -1, all rows stay. The comparison allows for
// machine epsilon because fold numbers are stored as doubles.
void KNNKdTree::GetRealPtsNumAndIndx(int fold) {
    if (fFoldColumn == KNNSettings::kNoField || fold == kNoFold) return;
    std::vector<int> kept;
    for (int position : fvIndex)
        if (std::fabs((*fpRows)[static_cast<size_t>(position)][fFoldColumn] - fold) > ReVero_820::AkPower::gMachineEpsilon)
            kept.push_back(position);
    fvIndex.swap(kept);
    fPointCount = static_cast<int>(fvIndex.size());
}

void KNNKdTree::ComputeBndBoxWithWeight() {
    for (const auto& feature : fvFeatures) {
        if (feature.second)
            ContBndItem(feature.first, 0, fPointCount);
        else
            CatBndItem(feature.first, 0, fPointCount);
    }
}

// A Bound holds the high end in first and the low end in second, the reverse of the argument order
// of ComputeMaxMinVal. No rows give an empty box at 0.
void KNNKdTree::ContBndItem(int column, int start, int count) {
    if (count <= 0) {
        fvBox[static_cast<size_t>(column)] = Bound(0.0, 0.0);
        return;
    }
    double lo = 0.0, hi = 0.0;
    ComputeMaxMinVal(column, start, count, lo, hi);
    fvBox[static_cast<size_t>(column)] = Bound(hi, lo);
}

int KNNKdTree::CatValDist(int column, int start, int count) const {
    // How many different category codes the rows show, counted up to two.
    if (count <= 0) return 0;
    // Stops at the first row that differs from the first one, since the callers need to know just
    // whether there is more than one category.
    const double* firstRow = (*fpRows)[static_cast<size_t>(fvIndex[static_cast<size_t>(start)])];
    for (int i = start + 1; i < start + count; ++i)
        if ((*fpRows)[static_cast<size_t>(fvIndex[static_cast<size_t>(i)])][column] != firstRow[column]) return 2;
    return 1;
}

// Codes have no order, so the box length says only whether the rows differ: the column's factor if
// they show two or more codes, otherwise 0. That makes it comparable with the weighted lengths of
// continuous columns.
void KNNKdTree::CatBndItem(int column, int start, int count) {
    fvBox[static_cast<size_t>(column)] = CatValDist(column, start, count) >= 2 ? Bound(Scale(column), 0.0) : Bound(0.0, 0.0);
}

// Looks at the box, not at the rows. After a cut, a continuous box can still have length although
// all its rows are equal; such rows are then split further.
bool KNNKdTree::CheckIfAllSpreadRZero() const {
    for (const auto& feature : fvFeatures) {
        const Bound& b = fvBox[static_cast<size_t>(feature.first)];
        if (b.first - b.second > ReVero_820::AkPower::gMachineEpsilon) return false;
    }
    return true;
}

// Builds the subtree for count entries of fvIndex from start on, inside the current fvBox. The
// root is node 0 and node n has children 2n+1 and 2n+2, so node 2 has 5 and 6. On return fvBox is
// as it was on entry, which the caller depends on.
KNNKdNode* KNNKdTree::recursiveKdTree(int start, int count, int nodeNumber) {
    // An empty range also ends here, as a leaf without rows. Past this point at least one box has
    // length, which KdSplitter needs to find a column.
    if (count <= fBucketSize || CheckIfAllSpreadRZero())
        return new KNNKdLeaf(std::vector<int>(fvIndex.begin() + start, fvIndex.begin() + start + count), fpRows,
                             nodeNumber);

    int cutColumn = 0, lowCount = 0;
    double cutValue = 0.0;
    bool continuous = true;
    KdSplitter(start, count, cutColumn, cutValue, continuous, lowCount);

    // Both children start from the parent's box, so it is copied before the low side narrows it.
    const std::vector<Bound> saved = fvBox;
    if (continuous) fvBox[static_cast<size_t>(cutColumn)].first = cutValue;
    // Categorical boxes cannot be derived from the cut; they are worked out again from the rows of
    // the child.
    UpdateCatFeatureBndBox(start, lowCount);
    KNNKdNode* low = recursiveKdTree(start, lowCount, 2 * nodeNumber + 1);

    fvBox = saved;
    if (continuous) fvBox[static_cast<size_t>(cutColumn)].second = cutValue;
    UpdateCatFeatureBndBox(start + lowCount, count - lowCount);
    // The high side of a categorical cut holds the one chosen category, so that column has no
    // length left there.
    if (!continuous) fvBox[static_cast<size_t>(cutColumn)].first = 0.0;
    KNNKdNode* high = recursiveKdTree(start + lowCount, count - lowCount, 2 * nodeNumber + 2);

    fvBox = saved;
    // Nodes store raw units because queries are not weighted. The factor cannot be 0 here: a
    // column of weight 0 has a box of no length and is never picked as the cut. Categorical cuts
    // are plain codes and need no division.
    const double m = continuous ? Scale(cutColumn) : 1.0;
    const Bound& b = fvBox[static_cast<size_t>(cutColumn)];
    return new KNNKdSplit(cutColumn, cutValue / m, b.second / m, b.first / m, continuous, nodeNumber, low, high);
}

void KNNKdTree::ModiBndBoxForChild(int start, int count) { UpdateCatFeatureBndBox(start, count); }

void KNNKdTree::UpdateCatFeatureBndBox(int start, int count) {
    for (const auto& feature : fvFeatures)
        if (!feature.second) CatBndItem(feature.first, start, count);
}

void KNNKdTree::ComputeMaxMinVal(int column, int start, int count, double& minValue, double& maxValue) const {
    minValue = maxValue = Weighted(start, column);
    for (int i = start + 1; i < start + count; ++i) {
        const double v = Weighted(i, column);
        if (v < minValue) minValue = v;
        if (v > maxValue) maxValue = v;
    }
}

// Measures the rows themselves, while the box may reach further than they do. The factor is
// applied once to the difference instead of to each value.
double KNNKdTree::ContSpreadPoint(int column, int start, int count) const {
    const double* first = (*fpRows)[static_cast<size_t>(fvIndex[static_cast<size_t>(start)])];
    double lo = first[column], hi = first[column];
    for (int i = start + 1; i < start + count; ++i) {
        const double v = (*fpRows)[static_cast<size_t>(fvIndex[static_cast<size_t>(i)])][column];
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    return (hi - lo) * Scale(column);
}

// Finds the category whose row count is closest to half of the rows. With 10 rows counted 7, 2 and
// 1 the distances from 5 are 2, 3 and 4, so the first category wins with score 10 - 2 = 8. An
// equal distance leaves the earlier category in place.
int KNNKdTree::CatSpreadPoint(int column, int categories, int start, int count, double& score) const {
    std::vector<int>& counts = fvCategoryCounts;
    std::fill(counts.begin(), counts.begin() + categories, 0);
    for (int i = start; i < start + count; ++i) {
        const double v = (*fpRows)[static_cast<size_t>(fvIndex[static_cast<size_t>(i)])][column];
        // Codes outside the table are not counted, which also keeps the index within the buffer.
        if (v >= 0.0 && v < categories) ++counts[static_cast<size_t>(v)];
    }
    int best = 0;
    double bestDistance = 0.0;
    for (int c = 0; c < categories; ++c) {
        const double d = std::fabs(0.5 * count - counts[static_cast<size_t>(c)]);
        if (c == 0 || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    score = count - bestDistance;
    return best;
}

// Chooses the cut column, reorders the rows in fvIndex around the cut and returns how many go to
// the low side. Columns whose box is nearly the longest are candidates, and a continuous candidate
// always goes before a categorical one.
void KNNKdTree::KdSplitter(int start, int count, int& cutColumn, double& cutValue, bool& continuous, int& lowCount) {
    double longest = 0.0;
    for (const auto& feature : fvFeatures) {
        const Bound& b = fvBox[static_cast<size_t>(feature.first)];
        longest = std::max(longest, b.first - b.second);
    }
    const double threshold = kCandidateShare * longest;

    // A continuous candidate: the first with the widest spread of its rows.
    int contColumn = -1;
    double widest = 0.0;
    for (const auto& feature : fvFeatures) {
        const Bound& b = fvBox[static_cast<size_t>(feature.first)];
        if (!feature.second || b.first - b.second < threshold) continue;
        const double spread = ContSpreadPoint(feature.first, start, count);
        if (contColumn < 0 || spread > widest) {
            contColumn = feature.first;
            widest = spread;
        }
    }
    if (contColumn >= 0) {
        continuous = true;
        cutColumn = contColumn;
        const Bound& b = fvBox[static_cast<size_t>(cutColumn)];
        // The cut aims at the middle of the box but is moved to the nearest row value when all
        // rows lie on one side. With box 0 to 10 and rows 6 and 8, the middle 5 becomes 6 and one
        // row goes low.
        const double ideal = (b.first + b.second) / 2.0;
        double lo = 0.0, hi = 0.0;
        ComputeMaxMinVal(cutColumn, start, count, lo, hi);
        cutValue = ideal < lo ? lo : (ideal > hi ? hi : ideal);
        int br1 = 0, br2 = 0;
        ContDoSplit(cutColumn, cutValue, start, count, br1, br2);
        // Rows equal to the cut may land on either side. Sorting them by row number, largest
        // first, makes that choice independent of the swaps made before.
        PtsIndxSort(start + br1, br2 - br1);
        // Keeps both sides non-empty, so the recursion ends, and comes as near to half as the cut
        // allows. Weighted values 1, 2, 3, 10 in box 1 to 10 are cut at 5.5; br1 is 3, above 4 /
        // 2, so lowCount is 3. If br1 is 1 and br2 is 4 out of 5 rows, the ties are divided and
        // lowCount is 2.
        if (ideal < lo)
            lowCount = 1;
        else if (ideal > hi)
            lowCount = count - 1;
        else if (br1 > count / 2)
            lowCount = br1;
        else if (br2 < count / 2)
            lowCount = br2;
        else
            lowCount = count / 2;
        return;
    }

    // Only categorical candidates: the one whose best category splits the rows most evenly.
    continuous = false;
    int catColumn = -1, catValue = 0;
    double bestScore = 0.0;
    for (const auto& entry : fvCatTable) {
        const Bound& b = fvBox[static_cast<size_t>(entry.first)];
        if (b.first - b.second < threshold) continue;
        double score = 0.0;
        const int category = CatSpreadPoint(entry.first, entry.second, start, count, score);
        if (catColumn < 0 || score > bestScore) {
            catColumn = entry.first;
            catValue = category;
            bestScore = score;
        }
    }
    // Some column is found here: the longest box passes the threshold, and if no continuous column
    // has it, a categorical one does.
    cutColumn = catColumn;
    cutValue = catValue;
    lowCount = CatDoSplit(cutColumn, cutValue, start, count);
}

// After both passes, entries before br1 are below the cut, those from br1 up to br2 equal it, and
// those from br2 on are above it. Both counts are relative to start.
void KNNKdTree::ContDoSplit(int column, double cutValue, int start, int count, int& br1, int& br2) {
    // Below the cut first, then at the cut, then above it.
    int l = 0, r = count - 1;
    for (;;) {
        while (l < count && Weighted(start + l, column) < cutValue) ++l;
        while (r >= 0 && Weighted(start + r, column) >= cutValue) --r;
        if (l > r) break;
        std::swap(fvIndex[static_cast<size_t>(start + l)], fvIndex[static_cast<size_t>(start + r)]);
        ++l;
        --r;
    }
    // The second pass leaves the rows below the cut alone and sorts out only the remaining ones.
    br1 = l;
    r = count - 1;
    for (;;) {
        while (l < count && Weighted(start + l, column) <= cutValue) ++l;
        while (r >= br1 && Weighted(start + r, column) > cutValue) --r;
        if (l > r) break;
        std::swap(fvIndex[static_cast<size_t>(start + l)], fvIndex[static_cast<size_t>(start + r)]);
        ++l;
        --r;
    }
    br2 = l;
}

void KNNKdTree::PtsIndxSort(int start, int count) {
    std::sort(fvIndex.begin() + start, fvIndex.begin() + start + count, std::greater<int>());
}

// Moves the rows of the chosen category to the end and returns how many others stand before them.
// For category 1 and codes 1, 0, 2, 1 the result is 2, 0, 1, 1 and the count 2.
int KNNKdTree::CatDoSplit(int column, double cutValue, int start, int count) {
    const double epsilon = ReVero_820::AkPower::gMachineEpsilon;
    auto category = [&](int i) { return (*fpRows)[static_cast<size_t>(fvIndex[static_cast<size_t>(start + i)])][column]; };
    int l = 0, r = count - 1;
    for (;;) {
        while (l <= r && std::fabs(category(l) - cutValue) > epsilon) ++l;
        while (r >= l && std::fabs(category(r) - cutValue) <= epsilon) --r;
        if (l >= r) break;
        std::swap(fvIndex[static_cast<size_t>(start + l)], fvIndex[static_cast<size_t>(start + r)]);
        ++l;
        --r;
    }
    return l;
}

// Runs after the recursion, when fvBox is again the box of all rows, and turns it to raw units for
// CompBoxDistance.
void KNNKdTree::RestoreBndBoxWithoutWeight() {
    for (const auto& feature : fvFeatures) {
        const double m = Scale(feature.first);
        if (m == 0.0) continue;  // a feature of weight 0 keeps the empty box
        Bound& b = fvBox[static_cast<size_t>(feature.first)];
        b.first /= m;
        b.second /= m;
    }
}

// Adds up how far the query lies outside the box of all rows, as the starting distance for the
// search. For box 2 to 5 a query value of 7 has a gap of 2 and a value of 3 adds nothing.
// Categorical features are left out. On an error the partial sum is returned with the status set.
double KNNKdTree::CompBoxDistance(double const* query, AkStatus& status) const {
    double distance = 0.0;
    for (const auto& feature : fvFeatures) {
        if (!feature.second) continue;
        const Bound& b = fvBox[static_cast<size_t>(feature.first)];
        const double q = query[feature.first];
        const double w = fvWeights[static_cast<size_t>(feature.first)];
        double term = 0.0;
        if (q < b.second)
            status = fpDistance->CompPow(b.second - q, w, true, term);
        else if (q > b.first)
            status = fpDistance->CompPow(q - b.first, w, true, term);
        if (status.IsError()) return distance;
        distance += term;
    }
    return distance;
}

// The result belongs to the tree and is reused: the next call overwrites it, and a call with
// another k deletes it. It is empty if there is no tree, if k is below 1 or if an error occurs;
// the error is then kept in fStatus.
KNNMinKValues* KNNKdTree::FindNN(double const* query, int k, bool ownCase) {
    if (fpNeighbours == nullptr || k != fLastK) {
        delete fpNeighbours;
        fpNeighbours = new KNNMinKValues(k);
        fLastK = k;
    }
    fpNeighbours->SetActiveNum(0);
    if (fpRoot == nullptr || k < 1) return fpNeighbours;

    AkStatus status;
    const double start = CompBoxDistance(query, status);
    if (!status.IsError()) status = fFlat.Search(start, query, fpNeighbours, ownCase);
    if (status.IsError()) {
        fpNeighbours->SetActiveNum(0);
        fStatus = status;
        return fpNeighbours;
    }
    // The search works on distances before the root is taken, so the kept ones are converted here,
    // once each.
    std::vector<KNNMKnode>& nodes = fpNeighbours->GetNodes();
    for (int i = 0; i < fpNeighbours->GetActiveNum(); ++i)
        nodes[static_cast<size_t>(i)].distance = fpDistance->CompRoot(nodes[static_cast<size_t>(i)].distance, 1.0);
    return fpNeighbours;
}

// Rows are listed in the order of fvIndex, which after a build puts the rows of each leaf side by
// side.
void KNNKdTree::Display() const {
    DisplayText(1, "Display all used points");
    for (int i = 0; i < fPointCount; ++i)
        DisplayDA("one point", (*fpRows)[static_cast<size_t>(fvIndex[static_cast<size_t>(i)])], fColumnCount, false);
    DisplayText(1, "Points display end");
    DisplayText(1, "Bound display");
    DisplayVPD("Bound", fvBox);
    DisplayText(1, "Bound display end");
    DisplayText(1, "Tree discription");
    DisplayI("Tree number", fPointCount);
    DisplayI("Point size", fColumnCount);
    DisplayI("bucket size", fBucketSize);
    DisplayText(1, "Tree discription end");
    if (fpRoot != nullptr)
        fpRoot->Print(0);
    else
        DisplayS("Tree status", "  Null tree.");
}

void KNNKdTree::Print(bool withPoints) const {
    if (withPoints) {
        DisplayText(1, "All used points");
        for (int i = 0; i < fPointCount; ++i)
            DisplayDA("one point", (*fpRows)[static_cast<size_t>(fvIndex[static_cast<size_t>(i)])], fColumnCount, false);
    }
    if (fpRoot != nullptr)
        fpRoot->Print(0);
    else
        DisplayS("Tree status", "    Null tree.");
}

void KNNKdTree::Dump(bool withPoints) const {
    if (withPoints) {
        DisplayText(1, "All used points");
        for (int i = 0; i < fPointCount; ++i)
            DisplayDA("one point", (*fpRows)[static_cast<size_t>(fvIndex[static_cast<size_t>(i)])], fColumnCount, false);
    }
    DisplayText(1, "Bound display");
    DisplayVPD("Bound", fvBox);
    DisplayText(1, "Bound display end");
    DisplayI("Tree number", fPointCount);
    DisplayI("Point size", fColumnCount);
    DisplayI("bucket size", fBucketSize);
    if (fpRoot != nullptr) fpRoot->Dump();
}

} // namespace KNN_800
