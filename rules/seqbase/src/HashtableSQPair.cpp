/*
 * Maps sequences to counters with a chained hash table that owns both objects of each stored pair.
 * The list functions work on single chains, while the class picks a chain from the key's hash and
 * passes its head to them. Lookups and changes by key go through Find first, and Insert relies on
 * that lookup to keep keys unique. Adding an entry may grow the bucket array before the new node
 * is placed. A stored key must not be altered, because both its bucket and its equality test
 * depend on its hash.
 */
#include "seqbase/HashtableSQPair.h"

#include "statbase/core/AkDisplay.h"

#include <atomic>
#include <cstdint>
#include <ostream>
#include <stdexcept>

namespace SEQUENCE_NAMESPACE_800 {

namespace {
constexpr float kLoadFactor = 0.75f;
// Chains of this length or longer are counted together by freqTable.
constexpr int kLongestChainTallied = 99;

// Rounds to the nearest count by adding 0.5 before truncating: 3 buckets give 2.25 + 0.5, so 2,
// and 10 buckets give 7.5 + 0.5, so 8. One bucket gives 1, so even the smallest table takes an
// entry before it grows.
int ThresholdOf(int bucketCount, float loadFactor) {
    const float product = static_cast<float>(bucketCount) * loadFactor;
    return static_cast<int>(static_cast<double>(product) + 0.5);
}
} // namespace

// The pointers are nulled after the deletes, so a second call does nothing.
void ISQCPair::clear() {
    delete sequence;
    delete counter;
    sequence = nullptr;
    counter = nullptr;
}

SQCPairNode* listHeadInsert(SQCPairNode*& head, const ISQCPair& pair) {
    SQCPairNode* node = new SQCPairNode;
    node->pair = pair;
    node->next = head;
    head = node;
    return node;
}

SQCPairNode* listInsert(SQCPairNode* node, const ISQCPair& pair) {
    SQCPairNode* fresh = new SQCPairNode;
    fresh->pair = pair;
    fresh->next = node->next;
    node->next = fresh;
    return fresh;
}

// Walks the whole chain and returns the last equal node, where listFind stops at the first. With
// unique keys both return the same node.
SQCPairNode* listSearch(SQCPairNode* head, const ISQCPair& pair) {
    SQCPairNode* found = nullptr;
    for (SQCPairNode* node = head; node != nullptr; node = node->next) {
        if (node->pair.sequence->getHash() == pair.sequence->getHash() && *node->pair.sequence == *pair.sequence)
            found = node;
    }
    return found;
}

SQCPairNode* listFind(SQCPairNode* head, const ISQCPair& pair) {
    for (SQCPairNode* node = head; node != nullptr; node = node->next) {
        if (node->pair.sequence->getHash() == pair.sequence->getHash() && *node->pair.sequence == *pair.sequence)
            return node;
    }
    return nullptr;
}

void listHeadRemove(SQCPairNode*& head) {
    if (head == nullptr) return;
    SQCPairNode* old = head;
    head = head->next;
    delete old;
}

// Removes without searching for the predecessor: the head's pair moves into the freed node and the
// head node is dropped instead. Removing C from A, B, C leaves B, A. The node must belong to this
// chain, and a pointer to the head's pair is no longer valid afterwards.
void listRemove(SQCPairNode*& head, SQCPairNode* node) {
    node->pair.clear();
    if (node != head) node->pair = head->pair;
    listHeadRemove(head);
}

void listClear(SQCPairNode*& head) {
    while (head != nullptr) {
        head->pair.clear();
        listHeadRemove(head);
    }
}

// Frees the nodes without calling clear on their pairs, unlike listClear, so the sequences and
// counters are not deleted here.
void listClearSimple(SQCPairNode*& head) {
    while (head != nullptr) listHeadRemove(head);
}

int listCount(const SQCPairNode* head) {
    int count = 0;
    for (; head != nullptr; head = head->next) ++count;
    return count;
}

// Appends after the last node, so the copy keeps the order of the source. If an allocation fails,
// the nodes built so far are freed and the exception goes on to the caller.
SQCPairNode* listCopy(const SQCPairNode* head) {
    SQCPairNode* first = nullptr;
    SQCPairNode* last = nullptr;
    try {
        for (; head != nullptr; head = head->next) {
            last = last == nullptr ? listHeadInsert(first, head->pair) : listInsert(last, head->pair);
        }
    } catch (...) {
        listClearSimple(first);
        throw;
    }
    return first;
}

void showList(const SQCPairNode* head) {
    for (; head != nullptr; head = head->next) {
    }
}

namespace {

// The tables made so far: each table's first version number.
std::atomic<std::uint64_t> gTablesMade{0};

} // namespace

HashtableSQPair::HashtableSQPair(int n)
    : fpBuckets(nullptr), fBucketCount(n), fEntryCount(0), fThreshold(0), fLoadFactor(kLoadFactor), fRehashCount(0),
      fCreated(++gTablesMade) {
    // Thrown before the bucket array is allocated, so nothing has to be released.
    if (n < 1) throw std::invalid_argument("a hash table needs at least one bucket");
    // The trailing parentheses set all bucket heads to null, which the list functions read as
    // empty chains.
    fpBuckets = new SQCPairNode*[static_cast<std::size_t>(n)]();
    fThreshold = ThresholdOf(n, fLoadFactor);
}

HashtableSQPair::~HashtableSQPair() {
    clear();
    delete[] fpBuckets;
}

// The bucket count is a parameter so that Rehash can place nodes for the new size before the
// member changes. With 7 buckets a hash of -1 becomes 4294967295 and lands in bucket 3.
int HashtableSQPair::BucketOf(const NTSequence* key, int bucketCount) const {
    // The hash of a key may be negative (a one-item key is its item, the magnitude of the most
    // negative value stays negative): the bucket is the hash taken as unsigned.
    return static_cast<int>(static_cast<std::uint32_t>(key->getHash()) % static_cast<std::uint32_t>(bucketCount));
}

SQCPairNode* HashtableSQPair::Find(const NTSequence* key) const {
    ISQCPair probe;
    probe.sequence = const_cast<NTSequence*>(key);
    // The table stores each key once (put and putOverwrite look first): the first equal node is
    // the only one.
    return listFind(fpBuckets[BucketOf(key, fBucketCount)], probe);
}

// Moves the existing nodes to the new array instead of copying them, so pointers handed out by get
// stay valid. Sizes go 10, 21, 43 and so on.
void HashtableSQPair::Rehash() {
    const int count = 2 * fBucketCount + 1;
    SQCPairNode** fresh = new SQCPairNode*[static_cast<std::size_t>(count)]();
    for (int b = 0; b < fBucketCount; ++b) {
        SQCPairNode* node = fpBuckets[b];
        while (node != nullptr) {
            // The successor is saved first, because relinking the node overwrites its next
            // pointer.
            SQCPairNode* next = node->next;
            const int target = BucketOf(node->pair.sequence, count);
            node->next = fresh[target];
            fresh[target] = node;
            node = next;
        }
    }
    delete[] fpBuckets;
    fpBuckets = fresh;
    fBucketCount = count;
    ++fRehashCount;
    fThreshold = ThresholdOf(count, fLoadFactor);
}

void HashtableSQPair::Insert(NTSequence* key, SequenceCounter* counter) {
    // Growing comes before the bucket is computed, since the bucket depends on the current bucket
    // count.
    if (fEntryCount + 1 > fThreshold) Rehash();
    ISQCPair pair;
    pair.sequence = key;
    pair.counter = counter;
    listHeadInsert(fpBuckets[BucketOf(key, fBucketCount)], pair);
    ++fEntryCount;
    ++fChanges;
}

// On false the table has taken neither object, and both remain the caller's.
bool HashtableSQPair::put(NTSequence* key, SequenceCounter* counter) {
    if (Find(key) != nullptr) return false;
    Insert(key, counter);
    return true;
}

void HashtableSQPair::putOverwrite(NTSequence* key, SequenceCounter* counter) {
    SQCPairNode* node = Find(key);
    if (node == nullptr) {
        Insert(key, counter);
        return;
    }
    ++fChanges;
    // The passed objects may be the ones already stored; deleting them then would leave the node
    // pointing at freed memory.
    if (node->pair.sequence != key) delete node->pair.sequence;
    if (node->pair.counter != counter) delete node->pair.counter;
    node->pair.sequence = key;
    node->pair.counter = counter;
}

ISQCPair* HashtableSQPair::get(const NTSequence* key) {
    SQCPairNode* node = Find(key);
    return node == nullptr ? nullptr : &node->pair;
}

const ISQCPair* HashtableSQPair::get(const NTSequence* key) const {
    SQCPairNode* node = Find(key);
    return node == nullptr ? nullptr : &node->pair;
}

bool HashtableSQPair::containsKey(const NTSequence* key) const { return Find(key) != nullptr; }

bool HashtableSQPair::remove(const NTSequence* key) {
    SQCPairNode* node = Find(key);
    if (node == nullptr) return false;
    // The key may be the stored object itself. Its bucket is computed before listRemove deletes
    // it, and it is not read again.
    listRemove(fpBuckets[BucketOf(key, fBucketCount)], node);
    --fEntryCount;
    ++fChanges;
    return true;
}

// Empties the chains but keeps the bucket array at its current size.
void HashtableSQPair::clear() {
    for (int b = 0; b < fBucketCount; ++b) listClear(fpBuckets[b]);
    fEntryCount = 0;
    ++fChanges;
}

HashtableSQPair::iterator HashtableSQPair::begin() {
    for (int b = 0; b < fBucketCount; ++b)
        if (fpBuckets[b] != nullptr) return iterator(this, fpBuckets[b], b);
    return end();
}

HashtableSQPair::const_iterator HashtableSQPair::begin() const {
    for (int b = 0; b < fBucketCount; ++b)
        if (fpBuckets[b] != nullptr) return const_iterator(this, fpBuckets[b], b);
    return end();
}

void HashtableSQPair::display() const {
    std::ostream& os = *AkDisplay_820::GetOutStream();
    for (int b = 0; b < fBucketCount; ++b) os << "Bucket " << b << " : " << std::endl;
    os << "End of Hashtable." << std::endl;
}

// Prints how many buckets have each chain length, empty ones included, and returns the mean length
// of the non-empty chains. Chains of length 0, 2 and 1 give 3 entries in 2 chains, so 1.5.
double HashtableSQPair::freqTable() const {
    std::ostream& os = *AkDisplay_820::GetOutStream();
    long tally[kLongestChainTallied + 1] = {};
    long nonEmpty = 0;
    long entries = 0;
    for (int b = 0; b < fBucketCount; ++b) {
        const int length = listCount(fpBuckets[b]);
        ++tally[length < kLongestChainTallied ? length : kLongestChainTallied];
        if (length > 0) {
            ++nonEmpty;
            entries += length;
        }
    }
    for (int length = 0; length <= kLongestChainTallied; ++length)
        if (tally[length] != 0) os << length << " : " << tally[length] << std::endl;
    os << "END OF TABLE" << std::endl;
    // A table without entries returns 0.0 instead of dividing by zero.
    return nonEmpty == 0 ? 0.0 : static_cast<double>(entries) / static_cast<double>(nonEmpty);
}

} // namespace SEQUENCE_NAMESPACE_800
