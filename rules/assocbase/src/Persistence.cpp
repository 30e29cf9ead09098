// The binary and savexml forms of the association core's objects: settings, item sets,
// counters, pairs, hash tables and the set dictionary. Binary fields are native 4-byte ints
// behind short ASCII tags. Readers check every count against what the rest of the stream can
// hold before they size anything, keep what they build in owners until it is stored, and change
// a settings record, a set or a counter only once the whole object has been read.
//
// Messages: the settings, sets, counters and pairs write theirs to the display stream; the
// tables and the dictionary write theirs to the standard error stream, as the savexml readers
// of the foundation do.

#include "assocbase/AssocExceptions.h"
#include "assocbase/AssociationSettings.h"
#include "assocbase/HashtablePair.h"
#include "assocbase/ItemSet.h"
#include "assocbase/SetCounter.h"
#include "assocbase/SetDictionary.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/xml/SaveXML.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace ASSOC_NAMESPACE_800 {

namespace {

using AkXML_820::XMLObj;

// Savexml depths of the objects.
constexpr int kDepthDictionary = 1;
constexpr int kDepthTable = 2;
constexpr int kDepthAlgorithmSettings = 2;
constexpr int kDepthPair = 3;
constexpr int kDepthPairPart = 4;

// The longest spill label a settings record accepts back, its NUL included.
constexpr int kMaxLabelBytes = 4096;
// The fewest bytes a saved pair takes: an empty set (8) and a plain counter (10).
constexpr long long kMinPairBytes = 18;
constexpr long long kIntBytes = 4;
// The most elements accepted when the stream cannot tell its size.
constexpr long long kUnsizedLimit = 1 << 20;

const char* const kSettingsMessage = "Error reading DictionarySettings!\n";
const char* const kAlgorithmMessage = "Error reading AssocAlgSettings!\n";
const char* const kItemSetMessage = "Failure reading ItemSet!\n";
const char* const kTableMessage = "Problem reading Hashtable.\n";
const char* const kDictionaryMessage = "Failure reading SetDictionary!\n";

std::ostream& Diagnostics() { return *AkDisplay_820::GetOutStream(); }

// The message to the display stream, then a new IOException.
[[noreturn]] void FailShown(const char* message) {
    Diagnostics() << message;
    Diagnostics().flush();
    throw new IOException();
}

// The message to the standard error stream, then a new IOException.
[[noreturn]] void FailError(const char* message) {
    std::cerr << message;
    std::cerr.flush();
    throw new IOException();
}

void WriteInt(std::ostream& out, int value) { out.write(reinterpret_cast<const char*>(&value), sizeof value); }

bool ReadInt(std::istream& in, int& value) {
    int read = 0;
    if (!in.read(reinterpret_cast<char*>(&read), sizeof read)) return false;
    value = read;
    return true;
}

// Reads n tag bytes into got (NUL-terminated) and answers whether they equal tag.
bool ReadTag(std::istream& in, const char* tag, std::size_t n, char (&got)[8]) {
    std::memset(got, 0, sizeof got);
    in.read(got, static_cast<std::streamsize>(n));
    return in.gcount() == static_cast<std::streamsize>(n) && std::memcmp(got, tag, n) == 0;
}

bool ReadTag(std::istream& in, const char* tag, std::size_t n) {
    char got[8];
    return ReadTag(in, tag, n, got);
}

// Bytes left in the stream, or -1 when it cannot tell.
long long RemainingBytes(std::istream& in) {
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1)) return -1;
    in.seekg(0, std::ios::end);
    const std::istream::pos_type last = in.tellg();
    in.clear();
    in.seekg(here);
    if (last == std::istream::pos_type(-1)) return -1;
    return static_cast<long long>(last - here);
}

// Whether count elements of at least each bytes fit in the rest of the stream.
bool CountFits(std::istream& in, int count, long long each) {
    if (count < 0) return false;
    const long long rest = RemainingBytes(in);
    if (rest < 0) return count <= kUnsizedLimit;
    return static_cast<long long>(count) * each <= rest;
}

bool StrictlyAscending(const std::vector<int>& items) {
    for (std::size_t j = 1; j < items.size(); ++j)
        if (items[j - 1] >= items[j]) return false;
    return true;
}

// Reads n binary ints (n already checked against the stream).
bool ReadInts(std::istream& in, int n, std::vector<int>& values) {
    values.resize(static_cast<std::size_t>(n));
    return n == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(values.data()),
                                                static_cast<std::streamsize>(sizeof(int)) * n));
}

// Reads n savexml Int values.
bool ParseInts(std::istream& in, int n, std::vector<int>& values) {
    values.resize(static_cast<std::size_t>(n));
    for (int& v : values)
        if (!AkXML_820::ParseValue(in, v)) return false;
    return true;
}

// A new counter of the class a descriptor type names (count 1, ordinal 0, nothing missed);
// null for an unknown type.
SetCounter* NewCounter(char descType) {
    switch (descType) {
    case kDescPlain: return new SetCounter(1, 0);
    case kDescCarma: return new CarmaSetDescriptor(1, 0, 0);
    case kDescLattice: return new LatticeSetDescriptor();
    default: return nullptr;
    }
}

// The descriptor type of the binary counter whose tag comes next; the stream is left where it
// was. 0 when no known tag follows.
char PeekCounterType(std::istream& in) {
    const std::istream::pos_type here = in.tellg();
    char got[8] = {};
    in.read(got, 3);
    const std::streamsize n = in.gcount();
    in.clear();
    in.seekg(here);
    if (n >= 2 && got[0] == 'S' && got[1] == 'C') return kDescPlain;
    if (n == 3 && std::memcmp(got, "CSD", 3) == 0) return kDescCarma;
    if (n == 3 && std::memcmp(got, "LSD", 3) == 0) return kDescLattice;
    return 0;
}

} // namespace

// --- settings ------------------------------------------------------------------------------

int DictionarySettings::WriteObject(std::ostream& out) const {
    const int length = static_cast<int>(fSpillFileName.size()) + 1;
    out.write("DS", 2);
    WriteInt(out, length);
    out.write(fSpillFileName.c_str(), length);
    for (int v : {fNumberOfFixedSets, fInitialSetSize, fInitialBoundarySize, fInitialBoundarySearchSize,
                  fInitialHashtableSet23Size, fInitialRulesSize, fReportFrequency, fMaxInStoreSets,
                  fLeaveInMainStoreCount})
        WriteInt(out, v);
    return length + 42;
}

namespace {
// The nine saved ints of a DictionarySettings record, in their saved order.
void AssignSizes(DictionarySettings& s, const std::vector<int>& v) {
    s.SetNumberOfFixedSets(v[0]);
    s.SetInitialSetSize(v[1]);
    s.SetInitialBoundarySize(v[2]);
    s.SetInitialBoundarySearchSize(v[3]);
    s.SetInitialHashtableSet23Size(v[4]);
    s.SetInitialRulesSize(v[5]);
    s.SetReportFrequency(v[6]);
    s.SetMaxInStoreSets(v[7]);
    s.SetLeaveInMainStoreCount(v[8]);
}
constexpr int kSettingsInts = 9;
} // namespace

int DictionarySettings::ReadObject(std::istream& in) {
    int length = 0;
    if (!ReadTag(in, "DS", 2) || !ReadInt(in, length) || length < 1 || length > kMaxLabelBytes ||
        !CountFits(in, length, 1))
        FailShown(kSettingsMessage);
    std::vector<char> label(static_cast<std::size_t>(length));
    std::vector<int> sizes;
    if (!in.read(label.data(), length) || label.back() != '\0' || !ReadInts(in, kSettingsInts, sizes))
        FailShown(kSettingsMessage);
    fSpillFileName = label.data();
    AssignSizes(*this, sizes);
    return length + 42;
}

int DictionarySettings::WriteObjectXML(std::ostream& out, int depth) const {
    const XMLObj obj("DictionarySettings", depth);
    obj.StartObj(out);
    obj.WriteSubElement(out, static_cast<int>(fSpillFileName.size()) + 1);
    obj.WriteSubElement(out, fSpillFileName);
    for (int v : {fNumberOfFixedSets, fInitialSetSize, fInitialBoundarySize, fInitialBoundarySearchSize,
                  fInitialHashtableSet23Size, fInitialRulesSize, fReportFrequency, fMaxInStoreSets,
                  fLeaveInMainStoreCount})
        obj.WriteSubElement(out, v);
    obj.EndObj(out);
    return static_cast<int>(fSpillFileName.size()) + 43;
}

int DictionarySettings::ReadObjectXML(std::istream& in) {
    int length = 0;
    std::string label;
    std::vector<int> sizes;
    if (!AkXML_820::ParseStartObj(in, "DictionarySettings") || !AkXML_820::ParseValue(in, length) || length < 1 ||
        length > kMaxLabelBytes || !AkXML_820::ParseValue(in, label) ||
        label.size() + 1 != static_cast<std::size_t>(length) || label.find('\0') != std::string::npos ||
        !ParseInts(in, kSettingsInts, sizes) || !AkXML_820::ParseEndObj(in))
        FailShown(kSettingsMessage);
    fSpillFileName = label;
    AssignSizes(*this, sizes);
    return length + 42;
}

int AssociationAlgorithmSettings::WriteObject(std::ostream& out) const {
    out.write("AAS", 3);
    WriteInt(out, fMaxTranLength);
    WriteInt(out, fMaxLengthSet);
    const int n = 11 + fDictionarySettings.WriteObject(out);
    out.flush();
    return n;
}

int AssociationAlgorithmSettings::ReadObject(std::istream& in) {
    int maxTranLength = 0;
    int maxLengthSet = 0;
    if (!ReadTag(in, "AAS", 3) || !ReadInt(in, maxTranLength) || !ReadInt(in, maxLengthSet)) {
        Diagnostics() << kAlgorithmMessage;
        Diagnostics().flush();
        return 0;
    }
    DictionarySettings settings(fDictionarySettings);
    const int n = 11 + settings.ReadObject(in);
    fDictionarySettings = settings;
    fMaxTranLength = maxTranLength;
    fMaxLengthSet = maxLengthSet;
    return n;
}

int AssociationAlgorithmSettings::WriteObjectXML(std::ostream& out) const {
    const XMLObj obj("AssociationAlgorithmSettings", kDepthAlgorithmSettings);
    obj.StartObj(out);
    obj.WriteSubElement(out, fMaxTranLength);
    obj.WriteSubElement(out, fMaxLengthSet);
    const int n = 11 + fDictionarySettings.WriteObjectXML(out, kDepthAlgorithmSettings + 1);
    obj.EndObj(out);
    return n;
}

int AssociationAlgorithmSettings::ReadObjectXML(std::istream& in) {
    int maxTranLength = 0;
    int maxLengthSet = 0;
    DictionarySettings settings(fDictionarySettings);
    int n = 0;
    if (AkXML_820::ParseStartObj(in, "AssociationAlgorithmSettings") && AkXML_820::ParseValue(in, maxTranLength) &&
        AkXML_820::ParseValue(in, maxLengthSet)) {
        n = 11 + settings.ReadObjectXML(in);
    }
    if (n == 0 || !AkXML_820::ParseEndObj(in)) {
        Diagnostics() << kAlgorithmMessage;
        Diagnostics().flush();
        return 0;
    }
    fDictionarySettings = settings;
    fMaxTranLength = maxTranLength;
    fMaxLengthSet = maxLengthSet;
    return n;
}

// --- item sets -----------------------------------------------------------------------------

void ItemSet::AssignRead(const int* items, int n) {
    Reserve(n);
    if (n > 0) std::memcpy(fpItems, items, sizeof(int) * static_cast<std::size_t>(n));
    Rehash();
    fpNext = nullptr;
    fpPrevious = nullptr;
}

int ItemSet::writeObject(std::ostream& out) const {
    out.write("IS:\0", 4);
    WriteInt(out, fSize);
    for (int j = 0; j < fSize; ++j) WriteInt(out, fpItems[j]);
    return 8 + 4 * fSize;
}

int ItemSet::readObject(std::istream& in) {
    int n = 0;
    if (in.bad() || !ReadTag(in, "IS:\0", 4) || !ReadInt(in, n)) {
        Diagnostics() << kItemSetMessage;
        return 0;
    }
    if (!CountFits(in, n, kIntBytes)) FailShown(kItemSetMessage);
    std::vector<int> items;
    if (!ReadInts(in, n, items)) {
        Diagnostics() << kItemSetMessage;
        return 0;
    }
    if (!StrictlyAscending(items)) FailShown(kItemSetMessage);
    AssignRead(items.data(), n);
    return 8 + 4 * n;
}

int ItemSet::writeObjectXML(std::ostream& out, int depth) const {
    const XMLObj obj("ItemSet", depth);
    obj.StartObj(out);
    obj.WriteSubElement(out, fSize);
    for (int j = 0; j < fSize; ++j) obj.WriteSubElement(out, fpItems[j]);
    obj.EndObj(out);
    return 8 + 4 * fSize;
}

int ItemSet::readObjectXML(std::istream& in) {
    int n = 0;
    if (!AkXML_820::ParseStartObj(in, "ItemSet") || !AkXML_820::ParseValue(in, n)) {
        Diagnostics() << kItemSetMessage;
        return 0;
    }
    // The count line was read as a plain value so that a negative or oversized count throws
    // rather than reading as a mere miss.
    if (!CountFits(in, n, 17)) FailShown(kItemSetMessage);
    std::vector<int> items;
    if (!ParseInts(in, n, items) || !AkXML_820::ParseEndObj(in)) {
        Diagnostics() << kItemSetMessage;
        return 0;
    }
    if (!StrictlyAscending(items)) FailShown(kItemSetMessage);
    AssignRead(items.data(), n);
    return 8 + 4 * n;
}

// --- counters ------------------------------------------------------------------------------

namespace {

// The fields every counter saves, with the bound and the adjacent items of the descriptors.
struct CounterFields {
    int count = 0;
    int ordinal = 0;
    int maxMissed = 0;
    std::vector<int> adjacent;
};

// The class-specific part of the counters' forms.
struct CounterForm {
    const char* tag;
    std::size_t tagLength;
    const char* name;
    const char* message;
    bool bound;     // saves maxMissed
    bool adjacent;  // saves the adjacent items
};

const CounterForm kPlainForm{"SC", 2, "SetCounter", "Error reading SetCounter!\n", false, false};
const CounterForm kCarmaForm{"CSD", 3, "CarmaSetDescriptor", "Error reading CarmaSetDescriptor!\n", true, false};
const CounterForm kLatticeForm{"LSD", 3, "LatticeSetDescriptor", "Error reading LatticeSetDescriptor!\n", true, true};

int CounterBytes(const CounterForm& form, int adjacent) {
    return static_cast<int>(form.tagLength) + 8 + (form.bound ? 4 : 0) + (form.adjacent ? 4 + 4 * adjacent : 0);
}

int WriteCounter(std::ostream& out, const CounterForm& form, const CounterFields& f) {
    out.write(form.tag, static_cast<std::streamsize>(form.tagLength));
    WriteInt(out, f.count);
    WriteInt(out, f.ordinal);
    if (form.bound) WriteInt(out, f.maxMissed);
    if (form.adjacent) {
        WriteInt(out, static_cast<int>(f.adjacent.size()));
        for (int item : f.adjacent) WriteInt(out, item);
    }
    return CounterBytes(form, static_cast<int>(f.adjacent.size()));
}

// Reads the binary form; throws after the class's message on any miss.
CounterFields ReadCounter(std::istream& in, const CounterForm& form) {
    CounterFields f;
    if (!ReadTag(in, form.tag, form.tagLength) || !ReadInt(in, f.count) || !ReadInt(in, f.ordinal) ||
        (form.bound && !ReadInt(in, f.maxMissed)))
        FailShown(form.message);
    if (form.adjacent) {
        int n = 0;
        if (!ReadInt(in, n) || !CountFits(in, n, kIntBytes) || !ReadInts(in, n, f.adjacent) ||
            !StrictlyAscending(f.adjacent))
            FailShown(form.message);
    }
    return f;
}

int WriteCounterXML(std::ostream& out, const CounterForm& form, const CounterFields& f) {
    const XMLObj obj(form.name, kDepthPairPart);
    obj.StartObj(out);
    obj.WriteSubElement(out, f.count);
    obj.WriteSubElement(out, f.ordinal);
    if (form.bound) obj.WriteSubElement(out, f.maxMissed);
    if (form.adjacent) {
        obj.WriteSubElement(out, static_cast<int>(f.adjacent.size()));
        for (int item : f.adjacent) obj.WriteSubElement(out, item);
    }
    obj.EndObj(out);
    return CounterBytes(form, static_cast<int>(f.adjacent.size()));
}

// Reads the savexml form into f: false (after the class's message) on a miss; throws after the
// message for a negative or oversized adjacent count or unsorted adjacent items.
bool ReadCounterXML(std::istream& in, const CounterForm& form, CounterFields& f) {
    bool ok = AkXML_820::ParseStartObj(in, form.name) && AkXML_820::ParseValue(in, f.count) &&
              AkXML_820::ParseValue(in, f.ordinal) && (!form.bound || AkXML_820::ParseValue(in, f.maxMissed));
    if (ok && form.adjacent) {
        int n = 0;
        ok = AkXML_820::ParseValue(in, n);
        if (ok && !CountFits(in, n, 17)) FailShown(form.message);
        ok = ok && ParseInts(in, n, f.adjacent);
        if (ok && !StrictlyAscending(f.adjacent)) FailShown(form.message);
    }
    if (!ok || !AkXML_820::ParseEndObj(in)) {
        Diagnostics() << form.message;
        return false;
    }
    return true;
}

CounterFields FieldsOf(const SetCounter& c) {
    CounterFields f;
    f.count = c.getCount();
    f.ordinal = c.getOrdinalOfEntry();
    f.maxMissed = c.getMaxMissed();
    return f;
}

CounterFields FieldsOf(const LatticeSetDescriptor& c) {
    CounterFields f = FieldsOf(static_cast<const SetCounter&>(c));
    const OrderedArray& items = c.getAdjacentItems();
    f.adjacent.assign(items.getData(), items.getData() + items.getSize());
    return f;
}

} // namespace

int SetCounter::writeObject(std::ostream& out) const { return WriteCounter(out, kPlainForm, FieldsOf(*this)); }

int SetCounter::readObject(std::istream& in) {
    const CounterFields f = ReadCounter(in, kPlainForm);
    fCount = f.count;
    fOrdinalOfEntry = f.ordinal;
    return CounterBytes(kPlainForm, 0);
}

int SetCounter::writeObjectXML(std::ostream& out) const { return WriteCounterXML(out, kPlainForm, FieldsOf(*this)); }

int SetCounter::readObjectXML(std::istream& in) {
    CounterFields f;
    if (!ReadCounterXML(in, kPlainForm, f)) return 0;
    fCount = f.count;
    fOrdinalOfEntry = f.ordinal;
    return CounterBytes(kPlainForm, 0);
}

int CarmaSetDescriptor::writeObject(std::ostream& out) const { return WriteCounter(out, kCarmaForm, FieldsOf(*this)); }

int CarmaSetDescriptor::readObject(std::istream& in) {
    const CounterFields f = ReadCounter(in, kCarmaForm);
    fCount = f.count;
    fOrdinalOfEntry = f.ordinal;
    fMaxMissed = f.maxMissed;
    return CounterBytes(kCarmaForm, 0);
}

int CarmaSetDescriptor::writeObjectXML(std::ostream& out) const {
    return WriteCounterXML(out, kCarmaForm, FieldsOf(*this));
}

int CarmaSetDescriptor::readObjectXML(std::istream& in) {
    CounterFields f;
    if (!ReadCounterXML(in, kCarmaForm, f)) return 0;
    fCount = f.count;
    fOrdinalOfEntry = f.ordinal;
    fMaxMissed = f.maxMissed;
    return CounterBytes(kCarmaForm, 0);
}

namespace {
// Replaces the adjacent items by the n read ones.
void AssignAdjacent(OrderedArray& array, const std::vector<int>& items) {
    array.clear();
    array.resize(static_cast<int>(items.size()));
    for (int item : items) array.add(item);
}
} // namespace

int LatticeSetDescriptor::writeObject(std::ostream& out) const {
    return WriteCounter(out, kLatticeForm, FieldsOf(*this));
}

int LatticeSetDescriptor::readObject(std::istream& in) {
    const CounterFields f = ReadCounter(in, kLatticeForm);
    fCount = f.count;
    fOrdinalOfEntry = f.ordinal;
    fMaxMissed = f.maxMissed;
    AssignAdjacent(fAdjacentItems, f.adjacent);
    return CounterBytes(kLatticeForm, static_cast<int>(f.adjacent.size()));
}

int LatticeSetDescriptor::writeObjectXML(std::ostream& out) const {
    return WriteCounterXML(out, kLatticeForm, FieldsOf(*this));
}

int LatticeSetDescriptor::readObjectXML(std::istream& in) {
    CounterFields f;
    if (!ReadCounterXML(in, kLatticeForm, f)) return 0;
    fCount = f.count;
    fOrdinalOfEntry = f.ordinal;
    fMaxMissed = f.maxMissed;
    AssignAdjacent(fAdjacentItems, f.adjacent);
    return CounterBytes(kLatticeForm, static_cast<int>(f.adjacent.size()));
}

// --- pairs ---------------------------------------------------------------------------------

namespace {
const char* const kUnknownType = "Error in ISCPair::readObject: unknown descType\n";

// Reads a set, then a counter of the class the type function names once the set is read, into
// the pair; 0 and nothing kept on a miss.
template <typename ReadSet, typename TypeOf, typename ReadCounter>
int ReadPair(ISCPair& pair, ReadSet readSet, TypeOf typeOf, ReadCounter readCounter) {
    pair.set = nullptr;
    pair.counter = nullptr;
    std::unique_ptr<ItemSet> set(new ItemSet());
    const int setBytes = readSet(*set);
    if (setBytes == 0) return 0;
    std::unique_ptr<SetCounter> counter(NewCounter(typeOf()));
    if (counter == nullptr) {
        Diagnostics() << kUnknownType;
        return 0;
    }
    const int counterBytes = readCounter(*counter);
    if (counterBytes == 0) return 0;
    pair.set = set.release();
    pair.counter = counter.release();
    return setBytes + counterBytes;
}
} // namespace

int ISCPair::writeObject(std::ostream& out) const { return set->writeObject(out) + counter->writeObject(out); }

int ISCPair::readObject(std::istream& in, char descType) {
    return ReadPair(
        *this, [&](ItemSet& s) { return s.readObject(in); },
        [&] {
            // By tag: the class the saved counter names; an unknown tag is left to the plain
            // counter's reader, which reports it.
            if (descType != kDescByTag) return descType;
            const char tagged = PeekCounterType(in);
            return tagged != 0 ? tagged : kDescPlain;
        },
        [&](SetCounter& c) { return c.readObject(in); });
}

int ISCPair::writeObjectXML(std::ostream& out) const {
    const XMLObj obj("ISCPair", kDepthPair);
    obj.StartObj(out);
    const int n = set->writeObjectXML(out, kDepthPairPart) + counter->writeObjectXML(out);
    obj.EndObj(out);
    return n;
}

int ISCPair::readObjectXML(std::istream& in, char descType) {
    if (!AkXML_820::ParseStartObj(in, "ISCPair")) return 0;
    const int n = ReadPair(
        *this, [&](ItemSet& s) { return s.readObjectXML(in); }, [&] { return descType; },
        [&](SetCounter& c) { return c.readObjectXML(in); });
    if (n == 0) return 0;
    if (!AkXML_820::ParseEndObj(in)) {
        delete set;
        delete counter;
        set = nullptr;
        counter = nullptr;
        return 0;
    }
    return n;
}

// --- hash tables ---------------------------------------------------------------------------

int HashtablePair::RestoredBucketCount(int n) {
    int b = static_cast<int>(n * 1.55);
    switch (b % 6) {
    case 0:
    case 4: b += 1; break;
    case 2: b -= 1; break;
    case 3: b += 2; break;
    default: break;
    }
    return b > 0 ? b : 1;
}

void HashtablePair::ResetBuckets(int b) {
    clear();
    if (b != fBucketCount) {
        delete[] fpBuckets;
        fpBuckets = new PairNode*[b]();
        fBucketCount = b;
    }
    fRehashCount = 0;
    fThreshold = ThresholdOf(fBucketCount, fLoadFactor);
}

namespace {
void CheckCounters(const HashtablePair& table) {
    for (const_HashIterator it = table.begin(); it != table.end(); ++it)
        if (it->set == nullptr || it->counter == nullptr)
            FailShown("Problem writing Hashtable: a set without a counter.\n");
}

// Reads count pairs with the reader and stores them; a pair that does not read or a set saved
// twice throws.
template <typename ReadOne>
void ReadPairs(HashtablePair& table, int count, ReadOne readOne) {
    for (int i = 0; i < count; ++i) {
        ISCPair pair{nullptr, nullptr};
        if (readOne(pair) < 1) FailError(kTableMessage);
        std::unique_ptr<ItemSet> set(pair.set);
        std::unique_ptr<SetCounter> counter(pair.counter);
        if (!table.put(set.get(), counter.get())) FailError(kTableMessage);
        set.release();
        counter.release();
    }
}
} // namespace

int HashtablePair::writeObject(std::ostream& out) const {
    CheckCounters(*this);
    out.write("HT", 2);
    WriteInt(out, fEntryCount);
    int n = 6;
    for (const_HashIterator it = begin(); it != end(); ++it) n += it->writeObject(out);
    return n;
}

int HashtablePair::readObject(std::istream& in, char descType) {
    if (in.bad()) FailError("bad stream in HashtablePair::readObject!\n");
    char got[8];
    if (!ReadTag(in, "HT", 2, got) || in.bad()) {
        std::cerr << "Failure reading Hashtable!\n" << "inputStr: " << got << "\n";
        std::cerr.flush();
        throw new IOException();
    }
    clear();
    int count = 0;
    if (!ReadInt(in, count) || !CountFits(in, count, kMinPairBytes)) FailError(kTableMessage);
    if (count < 1) return 6;
    ResetBuckets(RestoredBucketCount(count));
    int n = 6;
    ReadPairs(*this, count, [&](ISCPair& pair) {
        const int bytes = pair.readObject(in, descType);
        n += bytes;
        return bytes;
    });
    return n;
}

int HashtablePair::writeObjectXML(std::ostream& out) const {
    CheckCounters(*this);
    const XMLObj obj("HashtablePair", kDepthTable);
    obj.StartObj(out);
    obj.WriteSubElement(out, fEntryCount);
    int n = 6;
    for (const_HashIterator it = begin(); it != end(); ++it) n += it->writeObjectXML(out);
    obj.EndObj(out);
    return n;
}

int HashtablePair::readObjectXML(std::istream& in, char descType) {
    if (in.bad()) FailError("bad stream in HashtablePair::readObject!\n");
    clear();
    int count = 0;
    if (!AkXML_820::ParseStartObj(in, "HashtablePair") || !AkXML_820::ParseCount(in, count)) FailError(kTableMessage);
    if (count > 0) ResetBuckets(RestoredBucketCount(count));
    int n = 6;
    ReadPairs(*this, count, [&](ISCPair& pair) {
        const int bytes = pair.readObjectXML(in, descType);
        n += bytes;
        return bytes;
    });
    if (!AkXML_820::ParseEndObj(in)) FailError(kTableMessage);
    return n;
}

// --- the set dictionary --------------------------------------------------------------------

void SetDictionary::ClearForRead() {
    fpDiskStore.reset();
    fpSmallQueueHead = nullptr;
    for (HashtablePair* level : fvLevels) level->clearDeep();
    clearSignature();
}

void SetDictionary::FinishRead(const char* message, int levels) {
    // The level being counted lies in 1..maxLevel (1 for a dictionary of the empty set alone).
    if (fDictLevel < 1 || fDictLevel > std::max(fMaxLevel, 1)) FailError(message);
    for (int k = 0; k < levels; ++k) {
        const HashtablePair& table = *fvLevels[static_cast<std::size_t>(k)];
        for (const_HashIterator it = table.begin(); it != table.end(); ++it)
            if (it->set->getSize() != k) FailError(message);
    }
    const int marked = fDictLevel - 1;
    if (!fCarmaMode && !fLatticeBuilt && marked >= 0 && marked <= fMaxLevel) setSignature(marked);
}

int SetDictionary::writeObject(std::ostream& out) const {
    if (out.bad()) FailError("Bad stream for saving SetDictionary!\n");
    for (const HashtablePair* level : fvLevels) CheckCounters(*level);
    out.write("SD", 2);
    for (int v : {fMaxLevel, fDictLevel, fSetsInStore, fMaxInStoreSets, fLeaveInMainStoreCount, fNumberOfFixedSets})
        WriteInt(out, v);
    out.put(fSpillToDisk ? '1' : '0');
    out.put(fCarmaMode ? '1' : '0');
    int n = 28;
    for (const HashtablePair* level : fvLevels) n += level->writeObject(out);
    out.flush();
    return n;
}

int SetDictionary::readObject(std::istream& in) {
    if (in.bad()) FailError("Bad stream for reading SetDictionary!\n");
    char got[8];
    std::vector<int> v;
    char flags[2] = {};
    if (!ReadTag(in, "SD", 2, got) || in.bad()) {
        std::cerr << kDictionaryMessage << "inputStr: " << got << "\n";
        std::cerr.flush();
        throw new IOException();
    }
    if (!ReadInts(in, 6, v) || !in.read(flags, 2)) FailError(kDictionaryMessage);
    // The level tables and the fixed keys are sized by this dictionary's own maxLevel and
    // numberOfFixedSets: a file of other sizes does not fit it.
    if (v[0] != fMaxLevel || v[5] != fNumberOfFixedSets) FailError(kDictionaryMessage);
    for (char flag : flags)
        if (flag != '0' && flag != '1') FailError(kDictionaryMessage);
    ClearForRead();
    fLatticeBuilt = false;
    fDictLevel = v[1];
    fSetsInStore = v[2];
    fMaxInStoreSets = v[3];
    fLeaveInMainStoreCount = v[4];
    fSpillToDisk = flags[0] == '1';
    fCarmaMode = flags[1] == '1';
    int n = 28;
    for (HashtablePair* level : fvLevels) n += level->readObject(in, kDescByTag);
    for (const HashtablePair* level : fvLevels)
        for (const_HashIterator it = level->begin(); it != level->end(); ++it)
            if (dynamic_cast<const LatticeSetDescriptor*>(it->counter) != nullptr) fLatticeBuilt = true;
    FinishRead(kDictionaryMessage, fMaxLevel + 1);
    return n;
}

int SetDictionary::writeObjectXML(std::ostream& out) const {
    const int longest = LongestSet();
    for (int k = 0; k <= longest; ++k) CheckCounters(*fvLevels[static_cast<std::size_t>(k)]);
    const XMLObj obj("SetDictionary", kDepthDictionary);
    obj.StartObj(out);
    for (int v : {fLatticeBuilt ? 1 : 0, fMaxLevel, fDictLevel, fSetsInStore, fMaxInStoreSets, fLeaveInMainStoreCount,
                  longest, fSpillToDisk ? 1 : 0, fCarmaMode ? 1 : 0})
        obj.WriteSubElement(out, v);
    int n = 28;
    for (int k = 0; k <= longest; ++k) n += fvLevels[static_cast<std::size_t>(k)]->writeObjectXML(out);
    obj.EndObj(out);
    return n;
}

int SetDictionary::readObjectXML(std::istream& in) {
    if (in.bad()) FailError("Bad stream for reading SetDictionary!\n");
    std::vector<int> v;
    if (!AkXML_820::ParseStartObj(in, "SetDictionary") || !ParseInts(in, 9, v)) FailError(kDictionaryMessage);
    const int longest = v[6];
    if (v[1] != fMaxLevel || longest < 0 || longest > fMaxLevel) FailError(kDictionaryMessage);
    for (int flag : {v[0], v[7], v[8]})
        if (flag != 0 && flag != 1) FailError(kDictionaryMessage);
    ClearForRead();
    fLatticeBuilt = v[0] == 1;
    fDictLevel = v[2];
    fSetsInStore = v[3];
    fMaxInStoreSets = v[4];
    fLeaveInMainStoreCount = v[5];
    fSpillToDisk = v[7] == 1;
    fCarmaMode = v[8] == 1;
    const char descType = fLatticeBuilt ? kDescLattice : fCarmaMode ? kDescCarma : kDescPlain;
    int n = 28;
    for (int k = 0; k <= longest; ++k) n += fvLevels[static_cast<std::size_t>(k)]->readObjectXML(in, descType);
    if (!AkXML_820::ParseEndObj(in)) FailError(kDictionaryMessage);
    FinishRead(kDictionaryMessage, longest + 1);
    return n;
}

namespace {
// Whether a counter's count, entry ordinal and missed bound lie in 0..transactions.
bool CounterWithin(const SetCounter& c, int transactions) {
    const auto within = [transactions](int v) { return v >= 0 && v <= transactions; };
    return within(c.getCount()) && within(c.getOrdinalOfEntry()) && within(c.getMaxMissed());
}
} // namespace

bool SetDictionary::IsConsistentRead(int transactions) const {
    if (transactions < 0 || fvLevels[0]->size() != 1 || fvLevels[0]->get(&fEmptySet) == nullptr) return false;
    // The saved total is the sets read, within the memory cap.
    if (fSetsInStore != NumberOfSets() || fSetsInStore > fMaxInStoreSets) return false;
    std::vector<int> items;
    for (int k = 0; k <= fMaxLevel; ++k) {
        const HashtablePair& table = *fvLevels[static_cast<std::size_t>(k)];
        const HashtablePair* below = k > 0 ? fvLevels[static_cast<std::size_t>(k - 1)] : nullptr;
        const HashtablePair* above = k < fMaxLevel ? fvLevels[static_cast<std::size_t>(k + 1)] : nullptr;
        long long adjacentTotal = 0;
        for (const_HashIterator it = table.begin(); it != table.end(); ++it) {
            const ItemSet& set = *it->set;
            if (!CounterWithin(*it->counter, transactions)) return false;
            // Each subset one item shorter is stored, and can have occurred as often as the set:
            // a set counts no more than a subset's count and missed bound together.
            for (int j = 0; j < k && k > 1; ++j) {
                items.clear();
                for (int i = 0; i < k; ++i)
                    if (i != j) items.push_back(set.getItemAt(i));
                const ISCPair* subset = below->Find(items.data(), k - 1);
                if (subset == nullptr ||
                    it->counter->getCount() >
                        static_cast<long long>(subset->counter->getCount()) + subset->counter->getMaxMissed())
                    return false;
            }
            if (!fLatticeBuilt) continue;
            const auto* lattice = dynamic_cast<const LatticeSetDescriptor*>(it->counter);
            if (lattice == nullptr) return false;
            const int adjacent = lattice->getNumberOfAdjacent();
            adjacentTotal += adjacent;
            for (int a = 0; a < adjacent; ++a) {
                const ItemSet up(set, lattice->getAdjacentItem(a));
                if (above == nullptr || up.getSize() != k + 1 || above->get(&up) == nullptr) return false;
            }
        }
        // Every adjacent item names a stored extension, and no item appears twice in a list: the
        // lists are exactly the extensions when each set of k + 1 items is named by its k + 1
        // subsets.
        const long long extensions = above != nullptr ? static_cast<long long>(k + 1) * above->size() : 0;
        if (fLatticeBuilt && adjacentTotal != extensions) return false;
    }
    return true;
}

} // namespace ASSOC_NAMESPACE_800
