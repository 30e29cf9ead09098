#ifndef HOSTUTIL_CONTEXTINFO_H
#define HOSTUTIL_CONTEXTINFO_H

#include "hostservices/HostXML.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AkTb_820 {

/// What a component knows of the host context it runs in: the context's name, the library
/// path, the thread and memory limits for computation, the temporary directories and the random
/// seed, read from the host's context document.
class ContextInfo {
public:
    ContextInfo() = default;

    /// Reads the document's "Context" element: 0 when read; 5 when the context has no name (or an
    /// empty one), nothing changed then, or when the host's wrappers throw, what was stored before
    /// the failure kept. The last "LibraryDetail" gives the path; absent thread and memory numbers
    /// give 0; empty temporary paths are skipped. status is not written.
    int ConvertFromDocument(TbCppHelperV1::XMLDocument& document, int* status);

    const std::string& GetContextName() const { return fContextName; }
    void SetContextName(const std::string& name) { fContextName = name; }
    const std::string& GetLibraryPath() const { return fLibraryPath; }
    void SetLibraryPath(const std::string& path) { fLibraryPath = path; }
    int64_t GetMaxCompThreads() const { return fMaxCompThreads; }
    void SetMaxCompThreads(int64_t threads) { fMaxCompThreads = threads; }
    int64_t GetMemCacheKB() const { return fMemCacheKB; }
    void SetMemCacheKB(int64_t kilobytes) { fMemCacheKB = kilobytes; }
    int64_t GetContextSeed() const { return fContextSeed; }
    void SetContextSeed(int64_t seed) { fContextSeed = seed; }

    /// The i-th temporary directory; "" past the end.
    std::string GetTempDir(unsigned long i) const;
    /// The list becomes exactly that one directory.
    void SetTempDir(const std::string& dir) { fvTempDirs.assign(1, dir); }
    void SetTempDir(const std::vector<std::string>& dirs) { fvTempDirs = dirs; }

private:
    std::string fContextName;
    std::string fLibraryPath;
    int64_t fMaxCompThreads = 0;
    int64_t fMemCacheKB = 0;
    std::vector<std::string> fvTempDirs;
    int64_t fContextSeed = 0;
};

} // namespace AkTb_820

#endif
