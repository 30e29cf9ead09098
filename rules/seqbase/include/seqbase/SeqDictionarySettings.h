#ifndef SEQBASE_SEQDICTIONARYSETTINGS_H
#define SEQBASE_SEQDICTIONARYSETTINGS_H

// How many levels a sequence dictionary has and with how many buckets each level's table starts.

#include <iosfwd>

namespace SEQUENCE_NAMESPACE_800 {

// Levels a dictionary may have: level 0 holds the empty sequence, and a compact sequence holds
// at most 31 items.
constexpr int kMinLevelCount = 1;
constexpr int kMaxLevelCount = 32;
// Levels whose initial bucket count is set one by one; the others take defaultTableSize.
constexpr int kSizedLevels = 8;

class SeqDictionarySettings {
public:
    SeqDictionarySettings();

    // The initial bucket count of level k.
    int TableSizeOfLevel(int k) const { return k < kSizedLevels ? initialTableSizes[k] : defaultTableSize; }
    // Whether a dictionary can be made: levelCount in 1..32 and every used bucket count at least 1.
    bool IsUsable() const;

    // Persistence: binary tag "DS", savexml object "DictionarySettings". The readers throw
    // IOException on a malformed object or settings a dictionary cannot be made with.
    int writeObject(std::ostream& out) const;
    int readObject(std::istream& in);
    int writeObjectXML(std::ostream& out) const;
    int readObjectXML(std::istream& in);

    int initialTableSizes[kSizedLevels];
    int defaultTableSize;
    int levelCount;
};

} // namespace SEQUENCE_NAMESPACE_800

#endif
