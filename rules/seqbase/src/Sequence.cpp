/*
 * Stores time-stamped item sets and ordered lists of them, each behind an implementation pointer
 * owned by the outer object. An item set keeps its items ascending and without repeats, so two
 * sets can be compared element by element. A sequence holds its own heap copy of each set it is
 * given, and code that drops a set must delete it. Ordering looks at items alone, while equality
 * looks at times as well.
 */
#include "seqbase/Sequence.h"

#include "seqbase/SeqStatus.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>
#include <cmath>
#include <ios>
#include <ostream>
#include <vector>

namespace SEQUENCE_NAMESPACE_800 {

// Equals 2^-52, the gap between 1.0 and the next double. Because operator== compares with a strict
// less-than, times of magnitude 1 or more must match exactly, while below 1 neighbouring doubles
// can still count as equal.
const long double epsilon = 2.220446049250313080847263336181640625e-16L;

class TimedItemSet::TimedItemSetImp {
public:
    std::vector<int> fvItems;
    double fTime = 0.0;
};

class Sequence::SequenceImp {
public:
    // Owning pointers, but the struct has no destructor that frees them: Clear must run before an
    // imp that still holds sets is destroyed.
    std::vector<TimedItemSet*> fvSets;

    // Appends deep copies and leaves the present sets in place. JoinTemporal relies on this, and
    // assignment therefore starts from an empty imp.
    void CopyFrom(const SequenceImp& other) {
        fvSets.reserve(fvSets.size() + other.fvSets.size());
        for (const TimedItemSet* set : other.fvSets) fvSets.push_back(new TimedItemSet(*set));
    }
    void Clear() {
        for (TimedItemSet* set : fvSets) delete set;
        fvSets.clear();
    }
};

// --- TimedItemSet -----------------------------------------------------------------------

TimedItemSet::TimedItemSet() : fpImp(new TimedItemSetImp) {}

TimedItemSet::TimedItemSet(int, double time) : fpImp(new TimedItemSetImp) { fpImp->fTime = time; }

TimedItemSet::TimedItemSet(const TimedItemSet& other) : fpImp(new TimedItemSetImp(*other.fpImp)) {}

TimedItemSet& TimedItemSet::operator=(const TimedItemSet& other) {
    if (this != &other) *fpImp = *other.fpImp;
    return *this;
}

TimedItemSet::~TimedItemSet() { delete fpImp; }

int TimedItemSet::Size() const { return static_cast<int>(fpImp->fvItems.size()); }
double TimedItemSet::GetTime() const { return fpImp->fTime; }
const int* TimedItemSet::Begin() const { return fpImp->fvItems.data(); }
const int* TimedItemSet::End() const { return fpImp->fvItems.data() + fpImp->fvItems.size(); }

// Walks to the first item not smaller than the new one, so the order holds after each insertion
// and a repeat is dropped. Adding 5 to {3, 7} stops at 7 and gives {3, 5, 7}.
void TimedItemSet::AddItem(int item) {
    std::vector<int>& items = fpImp->fvItems;
    auto at = items.begin();
    while (at != items.end() && *at < item) ++at;
    if (at != items.end() && *at == item) return;
    items.insert(at, item);
}

// Replaces the old content. The input may be unsorted or hold repeats, since each item passes
// through AddItem.
void TimedItemSet::AddAllItems(const int* items, int n, double time) {
    fpImp->fvItems.clear();
    for (int i = 0; i < n; ++i) AddItem(items[i]);
    fpImp->fTime = time;
}

void TimedItemSet::SetTime(double time) { fpImp->fTime = time; }

void TimedItemSet::Clear() {
    fpImp->fvItems.clear();
    fpImp->fTime = 0.0;
}

void TimedItemSet::Display(bool withTime) const {
    std::ostream& os = *AkDisplay_820::GetOutStream();
    os << "(";
    for (std::size_t i = 0; i < fpImp->fvItems.size(); ++i) {
        if (i > 0) os << " ";
        os << fpImp->fvItems[i];
    }
    if (withTime) {
        // Left in fixed notation with precision 0: later dumps rely on it.
        os << std::fixed;
        os.precision(0);
        os << "[" << fpImp->fTime << "]";
    }
    os << ")";
}

bool TimedItemSet::operator==(const TimedItemSet& other) const {
    const long double diff = static_cast<long double>(fpImp->fTime) - static_cast<long double>(other.fpImp->fTime);
    return std::fabs(diff) < epsilon && fpImp->fvItems == other.fpImp->fvItems;
}

// Time takes no part here, so sets with equal items are equivalent as keys of an ordered container
// even when operator== tells them apart.
bool TimedItemSet::operator<(const TimedItemSet& other) const {
    return fpImp->fvItems < other.fpImp->fvItems;
}

// --- Sequence ---------------------------------------------------------------------------

Sequence::Sequence() : Sequence(2) {}

// The number only reserves room; Length is 0 afterwards.
Sequence::Sequence(int n) : fpImp(new SequenceImp) {
    if (n > 0) fpImp->fvSets.reserve(static_cast<std::size_t>(n));
}

Sequence::Sequence(const Sequence& other) : fpImp(new SequenceImp) { fpImp->CopyFrom(*other.fpImp); }

Sequence& Sequence::operator=(const Sequence& other) {
    if (this != &other) {
        // The copy is built before the old sets are freed, so the source is fully read first.
        // Clear has to precede the swap, or the old pointers would end up in the local imp and
        // leak.
        SequenceImp copy;
        copy.CopyFrom(*other.fpImp);
        fpImp->Clear();
        fpImp->fvSets.swap(copy.fvSets);
    }
    return *this;
}

Sequence::~Sequence() {
    fpImp->Clear();
    delete fpImp;
}

int Sequence::Length() const { return static_cast<int>(fpImp->fvSets.size()); }

// Counts items over all sets, while Length counts sets: <(3 7)(3)> has Size 3 and Length 2.
int Sequence::Size() const {
    int size = 0;
    for (const TimedItemSet* set : fpImp->fvSets) size += set->Size();
    return size;
}

const TimedItemSet& Sequence::operator[](int i) const {
    if (i < 0 || i >= Length()) {
        AkCommon_820::AkStatus status = SeqStatus::Error(SeqStatus::kSetOutOfRange);
        status.SetDiscreteDatum(0, i);
        status.SetDiscreteDatum(1, Length());
        throw status;
    }
    return *fpImp->fvSets[static_cast<std::size_t>(i)];
}

double Sequence::GetTimeOfTimedItemSet(int i) const {
    if (i < 0 || i >= Length()) {
        AkCommon_820::AkStatus status = SeqStatus::Error(SeqStatus::kSetOutOfRange);
        status.SetDiscreteDatum(0, i);
        throw status;
    }
    return fpImp->fvSets[static_cast<std::size_t>(i)]->GetTime();
}

void Sequence::AddTimedItemSet(const TimedItemSet* set) { fpImp->fvSets.push_back(new TimedItemSet(*set)); }

// Merges the first set of the other sequence into the last set here and appends the rest: <(1)(2)>
// joined with <(2 3)(4)> becomes <(1)(2 3)(4)>. The merged set keeps the time of the last set
// here. If this sequence is empty, all sets are simply copied.
void Sequence::JoinCurrent(const Sequence* other) {
    const std::vector<TimedItemSet*>& theirs = other->fpImp->fvSets;
    if (theirs.empty()) return;
    std::vector<TimedItemSet*>& sets = fpImp->fvSets;
    std::size_t from = 0;
    if (!sets.empty()) {
        TimedItemSet* merged = new TimedItemSet(*sets.back());
        for (const int* it = theirs[0]->Begin(); it != theirs[0]->End(); ++it) merged->AddItem(*it);
        delete sets.back();
        sets.back() = merged;
        from = 1;
    }
    for (std::size_t i = from; i < theirs.size(); ++i) sets.push_back(new TimedItemSet(*theirs[i]));
}

void Sequence::JoinTemporal(const Sequence* other) {
    // Appending a sequence to itself would walk the same vector that is growing, so a separate
    // copy serves as the source.
    if (other == this) {
        Sequence copy(*other);
        fpImp->CopyFrom(*copy.fpImp);
        return;
    }
    fpImp->CopyFrom(*other->fpImp);
}

void Sequence::Clear() { fpImp->Clear(); }

void Sequence::Display(bool withTimes) const {
    std::ostream& os = *AkDisplay_820::GetOutStream();
    os << "<";
    for (const TimedItemSet* set : fpImp->fvSets) set->Display(withTimes);
    os << ">\n";
}

bool Sequence::operator==(const Sequence& other) const {
    if (Length() != other.Length()) return false;
    for (std::size_t i = 0; i < fpImp->fvSets.size(); ++i)
        if (!(*fpImp->fvSets[i] == *other.fpImp->fvSets[i])) return false;
    return true;
}

// Lexicographic by sets, with a prefix sorting first: <(1)> comes before <(1)(2)>, which comes
// before <(1 2)>.
bool Sequence::operator<(const Sequence& other) const {
    const std::size_t n = std::min(fpImp->fvSets.size(), other.fpImp->fvSets.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (*fpImp->fvSets[i] < *other.fpImp->fvSets[i]) return true;
        if (*other.fpImp->fvSets[i] < *fpImp->fvSets[i]) return false;
    }
    return fpImp->fvSets.size() < other.fpImp->fvSets.size();
}

} // namespace SEQUENCE_NAMESPACE_800
