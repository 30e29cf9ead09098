/*
 * Keeps the storage for the nearest rows found in a search and can display the active ones with
 * their distances.
 */
#include "knnfit/search/KNNMinKValues.h"

#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace KNN_800 {

// A negative capacity counts as 0. There is one slot more than the capacity, whose member must be
// declared before fvNodes.
KNNMinKValues::KNNMinKValues(int capacity)
    : fCapacity(std::max(capacity, 0)), fActiveNum(0), fvNodes(static_cast<size_t>(fCapacity) + 1) {}

void KNNMinKValues::display(int originalCase) const {
    using namespace AkDisplay_820;
    DisplayText(1, "KNNMinKValues display start");
    DisplayI("Original case index is ", originalCase);
    for (int i = 0; i < fActiveNum; ++i) {
        DisplayI("Nearst neighbour case index is:  ", fvNodes[static_cast<size_t>(i)].row);
        DisplayD("Distance is:  ", fvNodes[static_cast<size_t>(i)].distance);
    }
    DisplayText(1, "KNNMinKValues display end");
}

} // namespace KNN_800
