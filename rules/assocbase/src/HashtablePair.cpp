// The item-set hash table: chains of recycled nodes, grown by relinking.
#include "assocbase/HashtablePair.h"

#include "statbase/core/AkDisplay.h"

namespace ASSOC_NAMESPACE_800 {

// Stores item sets with their counters in bucket chains, beside an index keyed by a 64-bit packed
// form of the sets that fit one. Lookups of packable sets go through the index alone and the
// others walk a chain, so each change to a chain must keep the index in step. Removed nodes go to
// a free stack and are reused by later inserts until the destructor releases them. The table
// deletes its sets and counters in clearDeep and the destructor, while clear drops only the nodes.
void PairNodeStack::release() {
    while (head != nullptr) {
        PairNode* next = head->next;
        delete head;
        head = next;
    }
}

// The mixed hash is cached in the node, so a later rehash can place it without touching the set.
void listHeadInsert(PairNode*& head, const ISCPair& p, PairNodeStack& s) {
    PairNode* node = s.take();
    node->pair = p;
    node->hash = p.set->GetMixedHash();
    node->next = head;
    head = node;
}

void listInsert(PairNode* after, const ISCPair& p, PairNodeStack& s) {
    PairNode* node = s.take();
    node->pair = p;
    node->hash = p.set->GetMixedHash();
    node->next = after->next;
    after->next = node;
}

PairNode* listSearch(PairNode* head, const ISCPair& p) {
    for (PairNode* n = head; n != nullptr; n = n->next) {
        if (*n->pair.set == *p.set) return n;
    }
    return nullptr;
}

PairNode* listCopy(PairNode* head, PairNodeStack& s) {
    PairNode* first = nullptr;
    PairNode* last = nullptr;
    for (PairNode* n = head; n != nullptr; n = n->next) {
        PairNode* copy = s.take();
        copy->pair = n->pair;
        copy->hash = n->hash;
        copy->next = nullptr;
        if (last == nullptr) first = copy;
        else last->next = copy;
        last = copy;
    }
    return first;
}

void listClearSimple(PairNode*& head, PairNodeStack& s) {
    while (head != nullptr) listHeadRemove(head, s);
}

// The list must not be empty: head is dereferenced at once. The node is recycled, but its set and
// counter are left alone.
void listHeadRemove(PairNode*& head, PairNodeStack& s) {
    PairNode* node = head;
    head = node->next;
    s.push(node);
}

// A singly linked node can't be unlinked without its predecessor, so n takes over the head's pair
// and the head node goes instead. Removing B from A, B, C leaves A, C with A now in B's old node;
// pointers to the old head node no longer lead to A.
void listRemove(PairNode*& head, PairNode* n, PairNodeStack& s) {
    if (n != head) {
        n->pair = head->pair;
        n->hash = head->hash;
    }
    listHeadRemove(head, s);
}

// Deletes the sets and counters as well as recycling the nodes, so the list must be their owner;
// listClearSimple is the form for borrowed pairs.
void listClear(PairNode*& head, PairNodeStack& s) {
    while (head != nullptr) {
        delete head->pair.set;
        delete head->pair.counter;
        listHeadRemove(head, s);
    }
}

void showList(PairNode* head, std::ostream& out) {
    for (PairNode* n = head; n != nullptr; n = n->next) {
        out << "ISCPair:  ItemSet: ";
        n->pair.set->Display(out);
        n->pair.counter->Display(out);
    }
}

void showList(PairNode* head) {
    std::ostream& out = *AkDisplay_820::GetOutStream();
    for (PairNode* n = head; n != nullptr; n = n->next) {
        out << "ISCPair: count=" << n->pair.counter->getCount() << ", ItemSet: ";
        n->pair.set->Display(out);
    }
}

namespace {
// One step of an iteration: the next node of the chain, else the head of the next non-empty
// bucket, else the end (no node, the bucket count).
void Advance(const HashtablePair& table, PairNode*& node, int& bucket) {
    // At the end the node is null and the bucket equals the bucket count. Another step stays
    // there, because NextNonEmptyBucket caps its result.
    if (node != nullptr) node = node->next;
    if (node == nullptr) {
        bucket = table.NextNonEmptyBucket(bucket + 1);
        node = bucket < table.getBucketCount() ? table.BucketHead(bucket) : nullptr;
    }
}
} // namespace

HashIterator& HashIterator::operator++() {
    Advance(*fpTable, fpNode, fBucket);
    return *this;
}

const_HashIterator& const_HashIterator::operator++() {
    Advance(*fpTable, fpNode, fBucket);
    return *this;
}

// A set that PackSet refuses gets no index entry and is found by its chain instead.
void HashtablePair::IndexNode(PairNode* node) {
    if (std::uint64_t key = 0; PackSet(*node->pair.set, key)) fIndex.insert(key, PackedEntry{node, node->pair.counter});
}

// A table of no bucket would take a remainder by zero: it gets one bucket.
HashtablePair::HashtablePair(int n)
    : fpBuckets(new PairNode*[n > 0 ? n : 1]()), fBucketCount(n > 0 ? n : 1),
      fThreshold(ThresholdOf(fBucketCount, 0.75f)) {}

// Entries still present are deleted with their sets and counters. A table that only borrows its
// pairs must therefore be emptied with clear() before it is destroyed.
HashtablePair::~HashtablePair() {
    if (fEntryCount > 0) clearDeep();
    delete[] fpBuckets;
    fFreeNodes.release();
}

// Copies the chains in order, but only the pointers in each pair, so both tables then refer to the
// same sets and counters. The two tables need equal bucket counts, since chain i goes straight to
// bucket i.
void HashtablePair::CopyChainsFrom(const HashtablePair& other, PairNodeStack& nodes) {
    for (int i = 0; i < fBucketCount; ++i) {
        PairNode* first = nullptr;
        PairNode* last = nullptr;
        for (PairNode* n = other.fpBuckets[i]; n != nullptr; n = n->next) {
            PairNode* copy = nodes.take();
            copy->pair = n->pair;
            copy->hash = n->hash;
            copy->next = nullptr;
            if (last == nullptr) first = copy;
            else last->next = copy;
            last = copy;
        }
        fpBuckets[i] = first;
    }
    // The index stores node addresses, so it is rebuilt from the new nodes rather than copied.
    fIndex.clear();
    for (int i = 0; i < fBucketCount; ++i) {
        for (PairNode* n = fpBuckets[i]; n != nullptr; n = n->next) IndexNode(n);
    }
}

HashtablePair::HashtablePair(HashtablePair& other)
    : fpBuckets(new PairNode*[other.fBucketCount]()), fBucketCount(other.fBucketCount),
      fEntryCount(other.fEntryCount), fThreshold(other.fThreshold), fLoadFactor(other.fLoadFactor) {
    // The new nodes are drawn from the source's free stack, which is why the source is not const.
    CopyChainsFrom(other, other.fFreeNodes);
}

HashtablePair& HashtablePair::operator=(const HashtablePair& other) {
    // Without this test clearDeep would delete the very sets that are about to be copied.
    if (this == &other) return *this;
    clearDeep();
    fLoadFactor = other.fLoadFactor;
    fThreshold = other.fThreshold;
    fRehashCount = 0;
    if (fBucketCount != other.fBucketCount) {
        delete[] fpBuckets;
        fpBuckets = new PairNode*[other.fBucketCount]();
        fBucketCount = other.fBucketCount;
    }
    CopyChainsFrom(other, fFreeNodes);
    fEntryCount = other.fEntryCount;
    return *this;
}

PairNode* HashtablePair::findInBucket(PairNode* chain, const ItemSet* s) const {
    for (PairNode* n = chain; n != nullptr; n = n->next) {
        // Both hashes are compared before the items, so most unequal sets are rejected without
        // reading their arrays.
        if (n->hash == s->GetMixedHash() && n->pair.set->getHash() == s->getHash() && *n->pair.set == *s) return n;
    }
    return nullptr;
}

ISCPair* HashtablePair::get(const ItemSet* s) const {
    // The index answer is final: a packable set missing from it counts as absent, even if a chain
    // holds it.
    if (std::uint64_t key = 0; PackSet(*s, key)) return FindPacked(key);
    PairNode* n = findInBucket(fpBuckets[BucketOf(s)], s);
    return n != nullptr ? &n->pair : nullptr;
}

// Returns false for a set already held and then takes neither pointer, so the caller still owns
// both. On true the table keeps them.
bool HashtablePair::put(ItemSet* s, SetCounter* c) {
    if (get(s) != nullptr) return false;
    if (fEntryCount + 1 > fThreshold) rehash();
    // The bucket is computed after the possible rehash, which changes the bucket count and with it
    // the set's position.
    PairNode*& head = fpBuckets[BucketOf(s)];
    listHeadInsert(head, ISCPair{s, c}, fFreeNodes);
    IndexNode(head);
    ++fEntryCount;
    return true;
}

// Replaces the pair of an equal set, deleting the old set and counter unless the same pointer is
// passed again. A caller can thus swap just the counter by handing back the stored set, which
// moves no node and leaves iteration intact.
bool HashtablePair::putOverwrite(ItemSet* s, SetCounter* c) {
    PairNode* n = findInBucket(fpBuckets[BucketOf(s)], s);
    if (n == nullptr) return put(s, c);
    if (n->pair.set != s) delete n->pair.set;
    if (n->pair.counter != c) delete n->pair.counter;
    n->pair = ISCPair{s, c};
    n->hash = s->GetMixedHash();
    // The set is equal, so its key is the same: only the entry's counter changes.
    if (std::uint64_t key = 0; PackSet(*s, key)) {
        if (PackedEntry* entry = fIndex.find(key)) entry->counter = c;
    }
    return true;
}

// Returns a heap-allocated pair that the caller must delete, or null when the set is absent. The
// set and counter in it are not deleted and pass to the caller too.
ISCPair* HashtablePair::remove(ItemSet* s) {
    PairNode*& head = fpBuckets[BucketOf(s)];
    PairNode* n = findInBucket(head, s);
    if (n == nullptr) return nullptr;
    auto* out = new ISCPair(n->pair);
    std::uint64_t key = 0;
    if (PackSet(*n->pair.set, key)) fIndex.erase(key);
    // A node other than the head takes the head's pair, and the head node goes.
    if (n != head && PackSet(*head->pair.set, key)) {
        // This must precede listRemove, while head still names the node whose pair moves.
        // Otherwise the index entry would go on pointing to a recycled node.
        if (PackedEntry* at = fIndex.find(key)) at->node = n;
    }
    listRemove(head, n, fFreeNodes);
    --fEntryCount;
    return out;
}

// Sets and counters survive this call, and the nodes go to the free stack.
void HashtablePair::clear() {
    if (fEntryCount == 0) return;
    for (int i = 0; i < fBucketCount; ++i) listClearSimple(fpBuckets[i], fFreeNodes);
    fEntryCount = 0;
    fIndex.clear();
}

void HashtablePair::clearDeep() {
    for (int i = 0; i < fBucketCount; ++i) listClear(fpBuckets[i], fFreeNodes);
    fEntryCount = 0;
    fIndex.clear();
}

// Grows from n to 2n + 1 buckets, for example 5 to 11, and relinks the existing nodes using their
// cached hashes. Node addresses don't change, so the index stays valid, but iterators hold an old
// bucket number and must not be used afterwards.
void HashtablePair::rehash() {
    const int oldCount = fBucketCount;
    PairNode** old = fpBuckets;
    fBucketCount = 2 * oldCount + 1;
    fpBuckets = new PairNode*[fBucketCount]();
    fThreshold = ThresholdOf(fBucketCount, fLoadFactor);
    ++fRehashCount;
    for (int i = 0; i < oldCount; ++i) {
        while (old[i] != nullptr) {
            PairNode* node = old[i];
            old[i] = node->next;
            PairNode*& head = fpBuckets[BucketOf(node->hash)];
            node->next = head;
            head = node;
        }
    }
    delete[] old;
}

// Hooks the other stack's nodes onto the end of this one. The other head is then cleared, or both
// tables would release the same nodes.
void HashtablePair::moveFreeStack(HashtablePair& other) {
    if (other.fFreeNodes.head == nullptr) return;
    if (fFreeNodes.head == nullptr) {
        fFreeNodes.head = other.fFreeNodes.head;
    } else {
        PairNode* last = fFreeNodes.head;
        while (last->next != nullptr) last = last->next;
        last->next = other.fFreeNodes.head;
    }
    other.fFreeNodes.head = nullptr;
}

int HashtablePair::FreeNodeCount() const {
    int n = 0;
    for (PairNode* p = fFreeNodes.head; p != nullptr; p = p->next) ++n;
    return n;
}

// Returns the bucket count when no filled bucket remains, which the iterators use as their end
// position.
int HashtablePair::NextNonEmptyBucket(int i) const {
    while (i < fBucketCount && fpBuckets[i] == nullptr) ++i;
    return i < fBucketCount ? i : fBucketCount;
}

HashIterator HashtablePair::begin() {
    const int b = NextNonEmptyBucket(0);
    return HashIterator(this, b < fBucketCount ? fpBuckets[b] : nullptr, b);
}

const_HashIterator HashtablePair::begin() const {
    const int b = NextNonEmptyBucket(0);
    return const_HashIterator(this, b < fBucketCount ? fpBuckets[b] : nullptr, b);
}

void HashtablePair::display() const {
    std::ostream& out = *AkDisplay_820::GetOutStream();
    for (int i = 0; i < fBucketCount; ++i) {
        if (fpBuckets[i] == nullptr) continue;
        out << "Bucket " << i << " : ";
        showList(fpBuckets[i]);
        out << "\n";
    }
    out << "End of Hashtable.\n";
    out.flush();
}

void HashtablePair::Display(std::ostream& out) const {
    out << "\nBegin Hashtable display.\n";
    for (int i = 0; i < fBucketCount; ++i) {
        if (fpBuckets[i] == nullptr) continue;
        out << "Bucket " << i << " : ";
        showList(fpBuckets[i], out);
        out << "\n";
    }
    out << "End of Hashtable.\n";
    out.flush();
}

} // namespace ASSOC_NAMESPACE_800
