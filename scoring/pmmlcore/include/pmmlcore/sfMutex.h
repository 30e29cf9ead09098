#ifndef PMMLCORE_SFMUTEX_H
#define PMMLCORE_SFMUTEX_H

#include <pthread.h>

namespace AkVelmoraScore_820 {

/// A recursive POSIX mutex: the thread that holds it may lock it again and must unlock it as
/// often as it locked it.
class sfMutex {
public:
    /// How `lock` takes the mutex.
    enum LockType {
        kTry = 0,      ///< take it only when it is free now
        kBlocking = 1  ///< wait until it is free
    };

    sfMutex();
    ~sfMutex();
    sfMutex(const sfMutex&) = delete;
    sfMutex& operator=(const sfMutex&) = delete;

    /// Takes the mutex as `type` says; true when it was taken. Any other type takes nothing and
    /// answers false. `file` and `line` name the caller and are not used.
    bool lock(LockType type, const char* file, unsigned long line);
    /// Takes the mutex if it is free now; true when it was taken.
    bool trylock(const char* file, unsigned long line);
    /// Releases one hold of the calling thread; true when that succeeded.
    bool unlock(const char* file, unsigned long line);

private:
    pthread_mutex_t fMutex;
};

/// Holds an sfMutex for its lifetime: the constructor locks it with the given lock type, the
/// destructor releases it when the constructor took it.
class sfGuard {
public:
    explicit sfGuard(sfMutex& mutex, sfMutex::LockType type = sfMutex::kBlocking);
    ~sfGuard();
    sfGuard(const sfGuard&) = delete;
    sfGuard& operator=(const sfGuard&) = delete;

    /// Whether the constructor took the mutex.
    bool IsLocked() const { return fLocked; }

private:
    sfMutex& fMutex;
    bool fLocked;
};

/// The scoring core's one process-wide parser lock. It serialises the parser platform's
/// Initialize and Terminate calls, which are not safe against each other, and nothing else:
/// parsing runs without it.
extern sfMutex XercesLock;

} // namespace AkVelmoraScore_820

#endif
