#include "hostutil/ContextInfo.h"

#include "hostutil/HostStatus.h"

#include "hostservices/XMLVocabulary.h"

namespace AkTb_820 {

namespace E = TbCppHelperV1::XMLElements;
namespace A = TbCppHelperV1::XMLAttributes;

namespace {

// The attribute as a 64-bit integer; 0 when absent or unreadable.
int64_t Integer(const TbCppHelperV1::XMLElement& element, const char* name) {
    long long value = 0;
    return element.getAttribute(name, value) ? static_cast<int64_t>(value) : 0;
}

} // namespace

int ContextInfo::ConvertFromDocument(TbCppHelperV1::XMLDocument& document, int* /*status*/) {
    try {
        const TbCppHelperV1::XMLElement context = document.getElement(E::Context);
        const std::string name = context.getAttribute(A::Name);
        if (name.empty()) return HostStatus::kDocumentUnreadable;
        fContextName = name;
        for (auto it = context.getElements(E::LibraryDetail); it.hasMore();) fLibraryPath = it.next().getAttribute(A::Path);
        for (auto it = context.getElements(E::MultithreadingParms); it.hasMore();) {
            const TbCppHelperV1::XMLElement parms = it.next();
            fMaxCompThreads = Integer(parms, A::MaxCompThreads);
            fMemCacheKB = Integer(parms, A::MemCacheKB);
        }
        fvTempDirs.clear();
        for (auto it = context.getElements(E::TempDir); it.hasMore();) {
            const std::string path = it.next().getAttribute(A::Path);
            if (!path.empty()) fvTempDirs.push_back(path);
        }
        for (auto it = context.getElements(E::ContextSeed); it.hasMore();) fContextSeed = Integer(it.next(), A::Value);
        return 0;
    } catch (const TbCppHelperV1::XMLException&) {
        return HostStatus::kDocumentUnreadable;
    }
}

std::string ContextInfo::GetTempDir(unsigned long i) const { return i < fvTempDirs.size() ? fvTempDirs[i] : std::string(); }

} // namespace AkTb_820
