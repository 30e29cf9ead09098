/*
 * Holds the nodes of the k-d tree: a split cuts one column into a low and a high subtree, a leaf
 * keeps the positions of its rows. KNNKdTree builds the nodes from the bottom up, then AppendTo
 * walks them once to copy the whole tree into a KNNKdFlatIndex. Print and Dump walk the same nodes
 * for display.
 */
#include "knnfit/search/KNNKdNode.h"

#include "statbase/core/AkDisplay.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace KNN_800 {

using namespace AkDisplay_820;

namespace {

std::string Indent(int depth) {
    std::string text = "    ";
    for (int i = 0; i < depth; ++i) text += "..";
    return text;
}

// A number as the display helpers write it ("%g", classic locale).
std::string Number(double v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    return out.str();
}

} // namespace

KNNKdSplit::KNNKdSplit(int cutColumn, double cutValue, double lowBound, double highBound, bool continuous,
                       int nodeNumber, KNNKdNode* low, KNNKdNode* high)
    : fCutColumn(cutColumn),
      fCutValue(cutValue),
      fHighBound(highBound),
      fLowBound(lowBound),
      fpLow(low),
      fpHigh(high),
      fContinuous(continuous),
      fNodeNumber(nodeNumber) {}

// A split owns both children, so deleting the root frees the whole tree.
KNNKdSplit::~KNNKdSplit() {
    delete fpLow;
    delete fpHigh;
}

// Writes in preorder: the split, its whole low subtree, then its high subtree. Where the high side
// begins is known only once the low side is written, so SetHigh fills it in between the two calls.
void KNNKdSplit::AppendTo(KNNKdFlatIndex& index) const {
    const int self = index.AddSplit(fCutColumn, fCutValue, fLowBound, fHighBound, fContinuous);
    fpLow->AppendTo(index);
    index.SetHigh(self, index.Size());
    fpHigh->AppendTo(index);
}

void KNNKdSplit::Print(int depth) const {
    fpHigh->Print(depth + 1);
    DisplayText(1, Indent(depth) + "Node Num " + std::to_string(fNodeNumber) + " Split cd " + std::to_string(fCutColumn) +
                       " cv " + Number(fCutValue) + " lbnd " + Number(fLowBound) + " hbnd " + Number(fHighBound));
    fpLow->Print(depth + 1);
}

void KNNKdSplit::Dump() const {
    DisplayI("Split", fCutColumn);
    DisplayD("cv", fCutValue);
    DisplayD("lbnd", fLowBound);
    DisplayD("hbnd", fHighBound);
    fpLow->Dump();
    fpHigh->Dump();
}

// The size is read before the move empties bucket; members initialise in declaration order, so
// fPointCount must be declared ahead of fvBucket. The rows are only pointed to and must outlive
// the leaf.
KNNKdLeaf::KNNKdLeaf(std::vector<int> bucket, const std::vector<const double*>* rows, int nodeNumber)
    : fPointCount(static_cast<int>(bucket.size())),
      fvBucket(std::move(bucket)),
      fpRows(rows),
      fNodeNumber(nodeNumber) {}

void KNNKdLeaf::AppendTo(KNNKdFlatIndex& index) const { index.AddLeaf(fvBucket, *fpRows); }

void KNNKdLeaf::Print(int depth) const {
    std::string bucket;
    for (int position : fvBucket) bucket += " " + std::to_string(position);
    DisplayText(1, Indent(depth) + "Leaf n " + std::to_string(fPointCount) + " Node Num " + std::to_string(fNodeNumber) +
                       " Leaves are" + bucket);
}

void KNNKdLeaf::Dump() const {
    DisplayText(1, "Dump the entire leaves start");
    DisplayI("The leaves numbers are", fPointCount);
    DisplayIV("The leaves are", fvBucket);
    DisplayText(1, "End of dump the entire leaves");
    DisplayText(1, "");
}

} // namespace KNN_800
