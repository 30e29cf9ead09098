#include "pmmlcore/sfMutex.h"

namespace AkVelmoraScore_820 {

sfMutex XercesLock;

sfMutex::sfMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&fMutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

sfMutex::~sfMutex() { pthread_mutex_destroy(&fMutex); }

bool sfMutex::lock(LockType type, const char* /*file*/, unsigned long /*line*/) {
    switch (type) {
    case kTry:
        return pthread_mutex_trylock(&fMutex) == 0;
    case kBlocking:
        return pthread_mutex_lock(&fMutex) == 0;
    }
    return false;
}

bool sfMutex::trylock(const char* /*file*/, unsigned long /*line*/) { return pthread_mutex_trylock(&fMutex) == 0; }

bool sfMutex::unlock(const char* /*file*/, unsigned long /*line*/) { return pthread_mutex_unlock(&fMutex) == 0; }

// The guard names its caller by this file's name alone: __FILE__ would put the path of the source
// folder into the installed library.
constexpr const char* kGuardFile = "sfMutex.cpp";

sfGuard::sfGuard(sfMutex& mutex, sfMutex::LockType type)
    : fMutex(mutex), fLocked(mutex.lock(type, kGuardFile, __LINE__)) {}

sfGuard::~sfGuard() {
    if (fLocked) fMutex.unlock(kGuardFile, __LINE__);
}

} // namespace AkVelmoraScore_820
