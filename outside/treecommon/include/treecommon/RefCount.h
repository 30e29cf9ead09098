#ifndef TREECOMMON_REFCOUNT_H
#define TREECOMMON_REFCOUNT_H

#include <string>

namespace AkTree_800 {

// A reference-counted base. A new object, and a copy, start with count 0; AddRef counts a
// holder and Release drops one, destroying the object through Unreferenced when none is left.
class RefCount {
public:
    RefCount() = default;
    RefCount(const RefCount&) : fCount(0) {}
    RefCount& operator=(const RefCount&) { return *this; }
    virtual ~RefCount() = default;

    static void AddRef(RefCount* object) {
        if (object != nullptr) ++object->fCount;
    }
    static void Release(RefCount* object) {
        if (object != nullptr && --object->fCount <= 0) object->Unreferenced();
    }
    long GetRefCount() const { return fCount; }

protected:
    // Called when the last holder released the object; deletes it by default.
    virtual void Unreferenced() { delete this; }

private:
    long fCount = 0;
};

// An output text converter the host may lend to the tree writers.
class Transcoder {
public:
    virtual ~Transcoder() = default;
    virtual int Convert(const std::string& in, std::string& out) = 0;
};

} // namespace AkTree_800

#endif
