#ifndef STATBASE_AKTOPNKEEPER_H
#define STATBASE_AKTOPNKEEPER_H

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ReVero_820 {

/// Two values closer than this are a tie: their items decide the ranking.
inline constexpr double kTopNTieTolerance = 1e-12;

/// Keeps the N best-ranked of a stream of (value, item) pairs. Ascending, a smaller value ranks
/// first; descending, a larger one. Values within kTopNTieTolerance of each other tie, and the
/// items break the tie through T's operator<: ascending the smaller item ranks first,
/// descending the larger.
///
/// While fewer than N pairs are held every offered pair is appended in the order offered; the
/// N-th pair turns the storage into a heap whose top (element 0) is the last-ranked pair, so
/// that a full keeper decides on an offer by one comparison and replaces in logarithmic time.
/// An item is copied only when it is kept.
template <typename T>
class AkTopNKeeper {
public:
    using Pair = std::pair<double, T>;

    /// A keeper of at most `capacity` pairs; a capacity below 1 keeps nothing.
    AkTopNKeeper(int capacity, bool ascending) : fCapacity(capacity), fbAscending(ascending) {}

    /// Whether pair a ranks before pair b in an ascending keeper.
    static bool compareAsc(const Pair& a, const Pair& b) {
        return RanksBefore(a.first, a.second, b.first, b.second, true);
    }
    /// Whether pair a ranks before pair b in a descending keeper.
    static bool compareDesc(const Pair& a, const Pair& b) {
        return RanksBefore(a.first, a.second, b.first, b.second, false);
    }

    /// Offers a pair. Below capacity it is appended. When full it replaces the last-ranked
    /// kept pair when it ranks before it: its value is better beyond the tie tolerance
    /// (smaller ascending, larger descending), or the values tie and its item ranks before;
    /// otherwise it is dropped.
    void UpdateOneValue(double value, const T& item) { Offer(value, item); }
    void UpdateOneValue(double value, T&& item) { Offer(value, std::move(item)); }

    /// Whether UpdateOneValue would keep the pair now: below capacity always; when full,
    /// whether it ranks before the last-ranked kept pair (true, without deciding, while the
    /// storage is sorted). Lets a caller skip work for an item the keeper would drop.
    bool WouldKeep(double value, const T& item) const {
        if (fCapacity < 1)
            return false;
        if (GetCount() < fCapacity || fbSorted)
            return true;
        const Pair& last = fvPairs.front();
        return RanksBefore(value, item, last.first, last.second, fbAscending);
    }

    /// Whether some item offered with this value could be kept now: false only when the keeper
    /// is full (and not sorted) and the value is worse than the last-ranked kept value beyond
    /// the tie tolerance, so that no item can rescue it. One comparison, no item needed: a
    /// caller tests it before it builds the item.
    bool CanKeepValue(double value) const {
        if (fCapacity < 1)
            return false;
        if (GetCount() < fCapacity || fbSorted)
            return true;
        const double last = fvPairs.front().first;
        return std::fabs(value - last) < kTopNTieTolerance || (fbAscending ? value < last : value > last);
    }

    /// The last-ranked kept value while CanKeepValue can refuse (full and not sorted): a value
    /// can then be kept only when it beats this one beyond the tie tolerance. False, value
    /// untouched, while every value can be kept.
    bool GetLastRankedValue(double& value) const {
        if (fCapacity < 1 || GetCount() < fCapacity || fbSorted)
            return false;
        value = fvPairs.front().first;
        return true;
    }

    /// Sorts the kept pairs best first and answers them. The keeper stays usable: the next
    /// offer to a full keeper first turns the sorted storage back into a heap.
    const std::vector<Pair>& GetTopNValues() {
        // A merge sort: the tie tolerance is not transitive over chains of near values, and
        // a merge sort's loops stay within the vector whatever the comparison answers; pairs
        // that rank alike keep their storage order.
        if (fbAscending)
            std::stable_sort(fvPairs.begin(), fvPairs.end(), compareAsc);
        else
            std::stable_sort(fvPairs.begin(), fvPairs.end(), compareDesc);
        fbSorted = true;
        return fvPairs;
    }

    /// The kept pairs in storage order: the order offered below capacity, a heap (last-ranked
    /// first) when full, best first after GetTopNValues.
    const std::vector<Pair>& GetValues() const { return fvPairs; }
    /// Pair i in storage order; null when i is outside 0 .. count - 1. Changing the item's
    /// ranking through the pointer is the caller's responsibility.
    Pair* GetPair(int i) { return InRange(i) ? &fvPairs[static_cast<std::size_t>(i)] : nullptr; }
    const Pair* GetPair(int i) const {
        return InRange(i) ? &fvPairs[static_cast<std::size_t>(i)] : nullptr;
    }

    int GetCount() const { return static_cast<int>(fvPairs.size()); }
    int GetCapacity() const { return fCapacity; }
    bool IsAscending() const { return fbAscending; }

private:
    bool InRange(int i) const { return i >= 0 && i < GetCount(); }

    // Whether (va, ia) ranks before (vb, ib) in the given direction.
    static bool RanksBefore(double va, const T& ia, double vb, const T& ib, bool ascending) {
        if (std::fabs(va - vb) < kTopNTieTolerance)
            return ascending ? ia < ib : ib < ia;
        return ascending ? va < vb : va > vb;
    }

    void MakeHeap() {
        if (fbAscending)
            std::make_heap(fvPairs.begin(), fvPairs.end(), compareAsc);
        else
            std::make_heap(fvPairs.begin(), fvPairs.end(), compareDesc);
    }

    template <typename U>
    void Offer(double value, U&& item) {
        if (fCapacity < 1)
            return;
        if (GetCount() < fCapacity) {
            fvPairs.emplace_back(value, std::forward<U>(item));
            fbSorted = false;
            if (GetCount() == fCapacity)
                MakeHeap();
            return;
        }
        if (fbSorted) {
            MakeHeap();
            fbSorted = false;
        }
        // Compare against the top before building a pair, so that a dropped item is never
        // copied.
        const Pair& last = fvPairs.front();
        if (!RanksBefore(value, item, last.first, last.second, fbAscending))
            return;
        if (fbAscending)
            std::pop_heap(fvPairs.begin(), fvPairs.end(), compareAsc);
        else
            std::pop_heap(fvPairs.begin(), fvPairs.end(), compareDesc);
        fvPairs.back().first = value;
        fvPairs.back().second = std::forward<U>(item);
        if (fbAscending)
            std::push_heap(fvPairs.begin(), fvPairs.end(), compareAsc);
        else
            std::push_heap(fvPairs.begin(), fvPairs.end(), compareDesc);
    }

    int fCapacity;
    bool fbAscending;
    // Whether the storage is sorted best first rather than a heap (after GetTopNValues).
    bool fbSorted = false;
    std::vector<Pair> fvPairs;
};

} // namespace ReVero_820

#endif
