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
// The bytes of the bucket pointers that a dictionary's level tables may start with. One bound
// serves a run and a restore: settings that ask for more make no dictionary, and a saved state
// whose settings do is refused before any table is made, so that every state a builder saves
// restores and a small damaged state allocates at most this much before its sequences are read
// (within the 64 MB a hostile input may cost beyond its size).
constexpr long long kMaxTableBytes = 48LL << 20;

class SeqDictionarySettings {
public:
    SeqDictionarySettings();

    // The initial bucket count of level k.
    int TableSizeOfLevel(int k) const { return k < kSizedLevels ? initialTableSizes[k] : defaultTableSize; }
    // Whether a dictionary can be made: levelCount in 1..32, every used bucket count at least 1
    // and their pointers within kMaxTableBytes.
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
