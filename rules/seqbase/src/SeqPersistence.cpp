// The binary and savexml forms of the sequence core's objects. Readers check every count
// against what the rest of the stream can hold before they size anything, check that each key
// fits its level and its boundary pattern, and hold what they build in owners until it is
// stored, so that a failed read leaks nothing.

#include "SeqEncoding.h"
#include "seqbase/HashtableSQPair.h"
#include "seqbase/SeqDictionarySettings.h"
#include "seqbase/SeqExceptions.h"
#include "seqbase/SequenceDictionary.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/xml/SaveXML.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace SEQUENCE_NAMESPACE_800 {

namespace {

using AkXML_820::XMLObj;

// Binary tags; the counter's and the compact sequence's carry their zero byte.
constexpr char kTagDictionary[] = "SD";
constexpr std::size_t kTagDictionaryLength = 2;
constexpr char kTagSettings[] = "DS";
constexpr char kTagTable[] = "HT";
constexpr char kTagSequence[] = "NT:";
constexpr std::size_t kTagSequenceLength = 4;
constexpr char kTagCounter[] = "SD";
constexpr std::size_t kTagCounterLength = 3;
constexpr char kTagBucket[] = "SB";
constexpr std::size_t kShortTagLength = 2;

// Savexml depths of the objects.
constexpr int kDepthDictionary = 1;
constexpr int kDepthSettings = 2;
constexpr int kDepthTable = 2;
constexpr int kDepthEntry = 4;
constexpr int kDepthBucket = 5;

// The fewest bytes a binary table entry takes (an empty key and a bare counter), and an
// adjacency pair.
constexpr long long kMinEntryBytes = 4 + 8 + 4 + 4 + 3 + 4 * 4 + 4;
constexpr long long kPairBytes = 8;
constexpr long long kItemBytes = 4;
// The most elements accepted when the stream cannot tell its size.
constexpr long long kUnsizedLimit = 1 << 20;

// The version of saved dictionaries that hold no minimum support.
constexpr char kVersionWithoutMinSupport[] = "1.0";

[[noreturn]] void Fail(const char* message) {
    if (message != nullptr) std::cerr << message;
    throw new SeqExceptions::IOException();
}

template <typename T>
void WriteRaw(std::ostream& out, const T& value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

template <typename T>
bool ReadRaw(std::istream& in, T& value) {
    T read{};
    if (!in.read(reinterpret_cast<char*>(&read), sizeof(T))) return false;
    value = read;
    return true;
}

bool ReadTag(std::istream& in, const char* tag, std::size_t length) {
    char buffer[8] = {};
    if (!in.read(buffer, static_cast<std::streamsize>(length))) return false;
    return std::memcmp(buffer, tag, length) == 0;
}

// Bytes left in the stream, or -1 when it cannot tell.
long long RemainingBytes(std::istream& in) {
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1)) return -1;
    in.seekg(0, std::ios::end);
    const std::istream::pos_type last = in.tellg();
    in.seekg(here);
    if (last == std::istream::pos_type(-1) || !in) {
        in.clear();
        in.seekg(here);
        return -1;
    }
    return static_cast<long long>(last - here);
}

// Whether count elements of at least each bytes fit in the rest of the stream.
bool CountFits(std::istream& in, int count, long long each) {
    if (count < 0) return false;
    const long long rest = RemainingBytes(in);
    if (rest < 0) return count <= kUnsizedLimit;
    return static_cast<long long>(count) * each <= rest;
}

// A key's boundary pattern fits its items: no bits above them, the last item ends a set, and
// one bit per set.
bool PatternFits(std::int64_t pattern, int itemCount, int setCount) {
    const std::uint64_t bits = static_cast<std::uint64_t>(pattern);
    if (itemCount == 0) return bits == 0 && setCount == 0;
    if ((bits >> itemCount) != 0 || (bits & 1u) == 0) return false;
    return SeqEncoding::CountSets(pattern) == setCount;
}

} // namespace

// --- StatsBucket ------------------------------------------------------------------------

int StatsBucket::writeObject(std::ostream& out) const {
    out.write(kTagBucket, kShortTagLength);
    WriteRaw(out, fNOfGaps);
    WriteRaw(out, fSumOfGaps);
    WriteRaw(out, fMinOfGaps);
    WriteRaw(out, fMaxOfGaps);
    return 1;
}

int StatsBucket::readObject(std::istream& in) {
    static const char* const kMessage = "Error reading StatsBucket!\n";
    double values[4];
    if (!ReadTag(in, kTagBucket, kShortTagLength)) Fail(kMessage);
    for (double& value : values)
        if (!ReadRaw(in, value)) Fail(kMessage);
    fNOfGaps = values[0];
    fSumOfGaps = values[1];
    fMinOfGaps = values[2];
    fMaxOfGaps = values[3];
    return 1;
}

int StatsBucket::writeObjectXML(std::ostream& out) const {
    const XMLObj obj("StatsBucket", kDepthBucket);
    obj.StartObj(out);
    obj.WriteSubElement(out, fNOfGaps);
    obj.WriteSubElement(out, fSumOfGaps);
    obj.WriteSubElement(out, fMinOfGaps);
    obj.WriteSubElement(out, fMaxOfGaps);
    obj.EndObj(out);
    return 1;
}

int StatsBucket::readObjectXML(std::istream& in) {
    static const char* const kMessage = "Error reading StatsBucket!\n";
    double values[4];
    if (!AkXML_820::ParseStartObj(in, "StatsBucket")) Fail(kMessage);
    for (double& value : values)
        if (!AkXML_820::ParseValue(in, value)) Fail(kMessage);
    if (!AkXML_820::ParseEndObj(in)) Fail(kMessage);
    fNOfGaps = values[0];
    fSumOfGaps = values[1];
    fMinOfGaps = values[2];
    fMaxOfGaps = values[3];
    return 1;
}

// --- SequenceCounter --------------------------------------------------------------------

int SequenceCounter::writeObject(std::ostream& out) const {
    out.write(kTagCounter, kTagCounterLength);
    WriteRaw(out, fCount);
    WriteRaw(out, fOrdinalOfEntry);
    WriteRaw(out, fMaxMissed);
    WriteRaw(out, static_cast<std::int32_t>(getNAdjacent()));
    if (fpAdjacentItems != nullptr) {
        for (const auto& pair : *fpAdjacentItems) {
            WriteRaw(out, static_cast<std::int32_t>(pair.first));
            WriteRaw(out, static_cast<std::int32_t>(pair.second));
        }
    }
    WriteRaw(out, static_cast<std::int32_t>(fpStatsBucket != nullptr ? 1 : 0));
    if (fpStatsBucket != nullptr) fpStatsBucket->writeObject(out);
    return 1;
}

int SequenceCounter::readObject(std::istream& in) {
    static const char* const kMessage = "Error reading SequenceCounter!\n";
    if (!ReadTag(in, kTagCounter, kTagCounterLength)) Fail(kMessage);
    int count = 0;
    int ordinal = 0;
    int maxMissed = 0;
    int pairs = 0;
    if (!ReadRaw(in, count) || !ReadRaw(in, ordinal) || !ReadRaw(in, maxMissed) || !ReadRaw(in, pairs)) Fail(kMessage);
    if (!CountFits(in, pairs, kPairBytes)) Fail("Error reading Sequence!\n");
    std::unique_ptr<AdjacencySet> adjacent;
    if (pairs > 0) {
        adjacent.reset(new AdjacencySet);
        for (int i = 0; i < pairs; ++i) {
            int item = 0;
            int position = 0;
            if (!ReadRaw(in, item) || !ReadRaw(in, position)) Fail(kMessage);
            adjacent->insert(std::make_pair(item, position));
        }
    }
    int flag = 0;
    if (!ReadRaw(in, flag)) Fail(kMessage);
    if (flag < 0) Fail("Error reading StatsBucket!\n");
    std::unique_ptr<StatsBucket> bucket;
    if (flag > 0) {
        bucket.reset(new StatsBucket);
        bucket->readObject(in);
    }
    fCount = count;
    fOrdinalOfEntry = ordinal;
    fMaxMissed = maxMissed;
    setAdjacentItems(adjacent.release());
    setStatsBucket(bucket.release());
    return 1;
}

int SequenceCounter::writeObjectXML(std::ostream& out) const {
    const XMLObj obj("SequenceCounter", kDepthEntry);
    obj.StartObj(out);
    obj.WriteSubElement(out, fCount);
    obj.WriteSubElement(out, fOrdinalOfEntry);
    obj.WriteSubElement(out, fMaxMissed);
    obj.WriteSubElement(out, getNAdjacent());
    if (fpAdjacentItems != nullptr) {
        for (const auto& pair : *fpAdjacentItems) {
            obj.WriteSubElement(out, pair.first);
            obj.WriteSubElement(out, pair.second);
        }
    }
    obj.WriteSubElement(out, fpStatsBucket != nullptr ? 1 : 0);
    if (fpStatsBucket != nullptr) fpStatsBucket->writeObjectXML(out);
    obj.EndObj(out);
    return 1;
}

int SequenceCounter::readObjectXML(std::istream& in) {
    static const char* const kMessage = "Error reading SequenceCounter!\n";
    if (!AkXML_820::ParseStartObj(in, "SequenceCounter")) Fail(kMessage);
    int count = 0;
    int ordinal = 0;
    int maxMissed = 0;
    int pairs = 0;
    if (!AkXML_820::ParseValue(in, count) || !AkXML_820::ParseValue(in, ordinal) ||
        !AkXML_820::ParseValue(in, maxMissed) || !AkXML_820::ParseCount(in, pairs))
        Fail(kMessage);
    std::unique_ptr<AdjacencySet> adjacent;
    if (pairs > 0) {
        adjacent.reset(new AdjacencySet);
        for (int i = 0; i < pairs; ++i) {
            int item = 0;
            int position = 0;
            if (!AkXML_820::ParseValue(in, item) || !AkXML_820::ParseValue(in, position)) Fail(kMessage);
            adjacent->insert(std::make_pair(item, position));
        }
    }
    int flag = 0;
    if (!AkXML_820::ParseValue(in, flag) || flag < 0) Fail(kMessage);
    std::unique_ptr<StatsBucket> bucket;
    if (flag > 0) {
        bucket.reset(new StatsBucket);
        bucket->readObjectXML(in);
    }
    if (!AkXML_820::ParseEndObj(in)) Fail(kMessage);
    fCount = count;
    fOrdinalOfEntry = ordinal;
    fMaxMissed = maxMissed;
    setAdjacentItems(adjacent.release());
    setStatsBucket(bucket.release());
    return 1;
}

// --- NTSequence -------------------------------------------------------------------------

void NTSequence::AssignRead(const int* items, int itemCount, int setCount, std::int64_t pattern) {
    int* fresh = new int[itemCount > 0 ? itemCount : 1];
    std::memcpy(fresh, items, sizeof(int) * static_cast<std::size_t>(itemCount));
    delete[] fpItems;
    fpItems = fresh;
    fCapacity = itemCount > 0 ? itemCount : 1;
    fItemCount = itemCount;
    fSetCount = setCount;
    fPattern = pattern;
    computeHash();
}

int NTSequence::writeObject(std::ostream& out) const {
    out.write(kTagSequence, kTagSequenceLength);
    WriteRaw(out, fPattern);
    WriteRaw(out, fItemCount);
    for (int j = 0; j < fItemCount && out.good(); ++j) WriteRaw(out, fpItems[j]);
    WriteRaw(out, fSetCount);
    return 1;
}

int NTSequence::readObject(std::istream& in) {
    static const char* const kMessage = "Failure reading NTSequence!\n";
    if (!ReadTag(in, kTagSequence, kTagSequenceLength) || in.bad()) Fail(kMessage);
    std::int64_t pattern = 0;
    int itemCount = 0;
    if (!ReadRaw(in, pattern) || !ReadRaw(in, itemCount)) Fail(kMessage);
    if (itemCount < 0 || itemCount > kMaxItems || !CountFits(in, itemCount, kItemBytes)) Fail(kMessage);
    int items[kMaxItems];
    for (int j = 0; j < itemCount; ++j)
        if (!ReadRaw(in, items[j])) Fail(kMessage);
    int setCount = 0;
    if (!ReadRaw(in, setCount) || !PatternFits(pattern, itemCount, setCount)) Fail(kMessage);
    AssignRead(items, itemCount, setCount, pattern);
    return 1;
}

int NTSequence::writeObjectXML(std::ostream& out) const {
    const XMLObj obj("NTSequence", kDepthEntry);
    obj.StartObj(out);
    obj.WriteSubElement(out, static_cast<long>(fPattern));
    obj.WriteSubElement(out, fItemCount);
    for (int j = 0; j < fItemCount; ++j) obj.WriteSubElement(out, fpItems[j]);
    obj.WriteSubElement(out, fSetCount);
    obj.EndObj(out);
    return 1;
}

int NTSequence::readObjectXML(std::istream& in) {
    static const char* const kMessage = "Failure reading NTSequence!\n";
    long pattern = 0;
    int itemCount = 0;
    if (!AkXML_820::ParseStartObj(in, "NTSequence") || !AkXML_820::ParseValue(in, pattern) ||
        !AkXML_820::ParseCount(in, itemCount) || itemCount > kMaxItems)
        Fail(kMessage);
    int items[kMaxItems];
    for (int j = 0; j < itemCount; ++j)
        if (!AkXML_820::ParseValue(in, items[j])) Fail(kMessage);
    int setCount = 0;
    if (!AkXML_820::ParseValue(in, setCount) || !AkXML_820::ParseEndObj(in) ||
        !PatternFits(pattern, itemCount, setCount))
        Fail(kMessage);
    AssignRead(items, itemCount, setCount, pattern);
    return 1;
}

// --- ISQCPair and HashtableSQPair -------------------------------------------------------

int ISQCPair::writeObject(std::ostream& out) const {
    if (sequence == nullptr || counter == nullptr) Fail(nullptr);
    sequence->writeObject(out);
    counter->writeObject(out);
    return 1;
}

int ISQCPair::writeObjectXML(std::ostream& out) const {
    if (sequence == nullptr || counter == nullptr) Fail(nullptr);
    sequence->writeObjectXML(out);
    counter->writeObjectXML(out);
    return 1;
}

void HashtableSQPair::checkCounters() const {
    for (const_iterator it = begin(); it != end(); ++it)
        if (it->sequence == nullptr || it->counter == nullptr) Fail(nullptr);
}

int HashtableSQPair::writeObject(std::ostream& out) const {
    checkCounters();
    out.write(kTagTable, kShortTagLength);
    WriteRaw(out, fEntryCount);
    for (const_iterator it = begin(); it != end(); ++it) it->writeObject(out);
    return 1;
}

int HashtableSQPair::writeObjectXML(std::ostream& out) const {
    checkCounters();
    const XMLObj obj("HashtableSQPair", kDepthTable);
    obj.StartObj(out);
    obj.WriteSubElement(out, fEntryCount);
    for (const_iterator it = begin(); it != end(); ++it) it->writeObjectXML(out);
    obj.EndObj(out);
    return 1;
}

namespace {

// Reads count entries with the given key and counter readers and stores them.
template <typename ReadKey, typename ReadCounter>
void ReadEntries(HashtableSQPair& table, int count, int level, ReadKey readKey, ReadCounter readCounter) {
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<NTSequence> key(new NTSequence);
        readKey(*key);
        if (level >= 0 && key->size() != level) Fail("Error reading HashtableSQPair!\n");
        std::unique_ptr<SequenceCounter> counter(new SequenceCounter(0, 0, nullptr));
        readCounter(*counter);
        table.putOverwrite(key.get(), counter.get());
        key.release();
        counter.release();
    }
}

} // namespace

int HashtableSQPair::readObject(std::istream& in, int level) {
    static const char* const kMessage = "Error reading HashtableSQPair!\n";
    int count = 0;
    if (!ReadTag(in, kTagTable, kShortTagLength) || !ReadRaw(in, count) || !CountFits(in, count, kMinEntryBytes))
        Fail(kMessage);
    ReadEntries(*this, count, level, [&](NTSequence& key) { key.readObject(in); },
                [&](SequenceCounter& counter) { counter.readObject(in); });
    return 1;
}

int HashtableSQPair::readObjectXML(std::istream& in, int level) {
    static const char* const kMessage = "Error reading HashtableSQPair!\n";
    int count = 0;
    if (!AkXML_820::ParseStartObj(in, "HashtableSQPair") || !AkXML_820::ParseCount(in, count)) Fail(kMessage);
    ReadEntries(*this, count, level, [&](NTSequence& key) { key.readObjectXML(in); },
                [&](SequenceCounter& counter) { counter.readObjectXML(in); });
    if (!AkXML_820::ParseEndObj(in)) Fail(kMessage);
    return 1;
}

// --- SeqDictionarySettings --------------------------------------------------------------

int SeqDictionarySettings::writeObject(std::ostream& out) const {
    out.write(kTagSettings, kShortTagLength);
    for (int size : initialTableSizes) WriteRaw(out, size);
    WriteRaw(out, levelCount);
    WriteRaw(out, defaultTableSize);
    return 1;
}

int SeqDictionarySettings::readObject(std::istream& in) {
    static const char* const kMessage = "Error reading SeqDictionarySettings!\n";
    SeqDictionarySettings read;
    if (!ReadTag(in, kTagSettings, kShortTagLength)) Fail(kMessage);
    for (int& size : read.initialTableSizes)
        if (!ReadRaw(in, size)) Fail(kMessage);
    if (!ReadRaw(in, read.levelCount) || !ReadRaw(in, read.defaultTableSize) || !read.IsUsable()) Fail(kMessage);
    *this = read;
    return 1;
}

int SeqDictionarySettings::writeObjectXML(std::ostream& out) const {
    const XMLObj obj("DictionarySettings", kDepthSettings);
    obj.StartObj(out);
    for (int size : initialTableSizes) obj.WriteSubElement(out, size);
    obj.WriteSubElement(out, levelCount);
    obj.WriteSubElement(out, defaultTableSize);
    obj.EndObj(out);
    return 1;
}

int SeqDictionarySettings::readObjectXML(std::istream& in) {
    SeqDictionarySettings read;
    if (!AkXML_820::ParseStartObj(in, "DictionarySettings")) Fail(nullptr);
    for (int& size : read.initialTableSizes)
        if (!AkXML_820::ParseValue(in, size)) Fail(nullptr);
    if (!AkXML_820::ParseValue(in, read.levelCount) || !AkXML_820::ParseValue(in, read.defaultTableSize) ||
        !AkXML_820::ParseEndObj(in) || !read.IsUsable())
        Fail(nullptr);
    *this = read;
    return 1;
}

// --- SequenceDictionary -----------------------------------------------------------------

void SequenceDictionary::CheckWritable(std::ostream& out, const char* message) const {
    if (out.bad()) {
        *AkDisplay_820::GetOutStream() << message;
        Fail(nullptr);
    }
}

int SequenceDictionary::writeObject(std::ostream& out) const {
    CheckWritable(out, "Bad stream for saving SequenceDictionary!\n");
    for (int k = 0; k < fLevelCount; ++k) fpLevels[k]->checkCounters();
    out.write(kTagDictionary, kTagDictionaryLength);
    out.put(fLatticeBuilt ? '1' : '0');
    fSettings.writeObject(out);
    for (int k = 0; k < fLevelCount; ++k) fpLevels[k]->writeObject(out);
    WriteRaw(out, fMinSupport);
    WriteRaw(out, fSlidingWindow);
    WriteRaw(out, fMinGap);
    WriteRaw(out, fMaxGap);
    out.flush();
    return 1;
}

int SequenceDictionary::readObject(std::istream& in) {
    static const char* const kMessage = "Error reading SequenceDictionary!\n";
    if (!ReadTag(in, kTagDictionary, kTagDictionaryLength)) Fail(kMessage);
    char flag = 0;
    if (!in.get(flag)) Fail(kMessage);
    fLatticeBuilt = flag == '1';
    SeqDictionarySettings settings;
    // The reader refuses settings that ask for tables past the bound a run meets.
    settings.readObject(in);
    createDictionary(settings);
    for (int k = 0; k < fLevelCount; ++k) fpLevels[k]->readObject(in, k);
    double values[4];
    for (double& value : values)
        if (!ReadRaw(in, value)) Fail(kMessage);
    fMinSupport = values[0];
    fSlidingWindow = values[1];
    fMinGap = values[2];
    fMaxGap = values[3];
    return 1;
}

int SequenceDictionary::writeObjectXML(std::ostream& out) const {
    CheckWritable(out, "Bad stream for saving SequenceDictionary to XML!\n");
    const int largest = LargestSequence();
    for (int k = 0; k <= largest; ++k) fpLevels[k]->checkCounters();
    const XMLObj obj("SequenceDictionary", kDepthDictionary);
    obj.StartObj(out);
    obj.WriteSubElement(out, fLatticeBuilt ? 1 : 0);
    obj.WriteSubElement(out, largest);
    fSettings.writeObjectXML(out);
    for (int k = 0; k <= largest; ++k) fpLevels[k]->writeObjectXML(out);
    obj.WriteSubElement(out, fMinSupport);
    obj.WriteSubElement(out, fSlidingWindow);
    obj.WriteSubElement(out, fMinGap);
    obj.WriteSubElement(out, fMaxGap);
    obj.EndObj(out);
    return 1;
}

int SequenceDictionary::readObjectXML(std::istream& in) { return readObjectXML(in, nullptr); }

int SequenceDictionary::readObjectXML(std::istream& in, const char* version) {
    int latticeBuilt = 0;
    int largest = 0;
    if (!AkXML_820::ParseStartObj(in, "SequenceDictionary") || !AkXML_820::ParseValue(in, latticeBuilt) ||
        !AkXML_820::ParseValue(in, largest))
        return 0;
    fLatticeBuilt = latticeBuilt == 1;
    SeqDictionarySettings settings;
    // The reader refuses settings that ask for tables past the bound a run meets.
    settings.readObjectXML(in);
    createDictionary(settings);
    if (largest >= fLevelCount) return 0;
    for (int k = 0; k <= largest; ++k) fpLevels[k]->readObjectXML(in, k);
    const bool withMinSupport = version == nullptr || std::strcmp(version, kVersionWithoutMinSupport) != 0;
    double minSupport = fMinSupport;
    double values[3];
    if (withMinSupport && !AkXML_820::ParseValue(in, minSupport)) return 0;
    for (double& value : values)
        if (!AkXML_820::ParseValue(in, value)) return 0;
    if (!AkXML_820::ParseEndObj(in)) return 0;
    fMinSupport = minSupport;
    fSlidingWindow = values[0];
    fMinGap = values[1];
    fMaxGap = values[2];
    return 1;
}

} // namespace SEQUENCE_NAMESPACE_800
