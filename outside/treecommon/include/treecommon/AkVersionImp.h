/*
 * Holds four version numbers and a text, set by the constructor and read through getters.
 */
#ifndef TREECOMMON_AKVERSIONIMP_H
#define TREECOMMON_AKVERSIONIMP_H

#include <string>

namespace AkTree_800 {

// A version record: four numbers and a build-date text.
class AkVersionImp {
public:
    // A null stamp becomes an empty text, as std::string must not be built from a null pointer.
    // The text is copied, so the caller's buffer may go away.
    AkVersionImp(int major, int minor, int revision, int build, const char* stamp)
        : fMajor(major), fMinor(minor), fRevision(revision), fBuild(build),
          fStamp(stamp != nullptr ? stamp : "") {}
    virtual ~AkVersionImp() = default;

    int GetMajor() const { return fMajor; }
    int GetMinor() const { return fMinor; }
    int GetRevision() const { return fRevision; }
    int GetBuild() const { return fBuild; }
    const std::string& GetStamp() const { return fStamp; }

private:
    int fMajor;
    int fMinor;
    int fRevision;
    int fBuild;
    std::string fStamp;
};

} // namespace AkTree_800

#endif
