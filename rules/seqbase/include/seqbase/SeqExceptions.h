#ifndef SEQBASE_SEQEXCEPTIONS_H
#define SEQBASE_SEQEXCEPTIONS_H

namespace SeqExceptions {

// Thrown by value when the dictionary cannot allocate, or is asked for something it cannot
// hold (a level count outside 1..32, a bucket count below 1, a sequence of more than 31 items).
class DictionaryFailure {
public:
    DictionaryFailure() = default;
};

// Thrown as a pointer to a new object when a saved state cannot be written or read; the
// catcher deletes it. The thrower has written its one-line message first.
class IOException {
public:
    IOException() = default;
    virtual ~IOException() = default;
};

} // namespace SeqExceptions

#endif
