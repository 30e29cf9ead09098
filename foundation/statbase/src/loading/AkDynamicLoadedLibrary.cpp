#include "statbase/loading/AkDynamicLoadedLibrary.h"

#include <dlfcn.h>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace AkCommon_820 {

namespace {

// The folder set by the host, and the lock that guards it. Function-local so that they
// exist whenever the first load happens, static initialisers of other libraries included.
struct PluginFolderState {
    std::mutex fLock;
    std::string fExplicitFolder;
};

PluginFolderState& FolderState() {
    static PluginFolderState state;
    return state;
}

// Anchor whose address dladdr maps back to the file of statbase.
void StatbaseAnchor() {}

// The absolute folder of the statbase library file, symbolic links resolved; empty when
// it cannot be determined.
std::string FindStatbaseFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&StatbaseAnchor), &info) == 0 || info.dli_fname == nullptr) {
        return std::string();
    }
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) == nullptr) {
        return std::string();
    }
    std::string file(resolved);
    std::string::size_type slash = file.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}

const std::string& StatbaseFolder() {
    static const std::string folder = FindStatbaseFolder();
    return folder;
}

// "lib" + base + "820r" + platform suffix.
std::string AkDecorateLibraryName(const std::string& name) {
    return "lib" + name + AkDynamicLoadedLibrary::kLibraryRelease +
           AkDynamicLoadedLibrary::kLibrarySuffix;
}

// The absolute path of a decorated file name in the plug-in folder, empty when the
// folder is unknown.
std::string AkGetFullPathName(const std::string& fileName) {
    std::string folder = AkDynamicLoadedLibrary::GetPluginFolder();
    if (folder.empty()) {
        return std::string();
    }
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder + fileName;
}

// The loader's message of the last failure, or a fallback when it has none.
std::string LoaderError(const char* fallback) {
    const char* text = dlerror();
    return text != nullptr ? std::string(text) : std::string(fallback);
}

} // namespace

bool AkDynamicLoadedLibrary::IsBaseName(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::string AkDynamicLoadedLibrary::AkDecorateDynamicPathName(const std::string& name) {
    if (!IsBaseName(name)) {
        return std::string();
    }
    return AkGetFullPathName(AkDecorateLibraryName(name));
}

bool AkDynamicLoadedLibrary::SetPluginFolder(const std::string& folder) {
    // A NUL would end the path the loader opens before the end of the folder checked here.
    if ((!folder.empty() && folder[0] != '/') || folder.find('\0') != std::string::npos) {
        return false;
    }
    PluginFolderState& state = FolderState();
    std::lock_guard<std::mutex> guard(state.fLock);
    state.fExplicitFolder = folder;
    return true;
}

std::string AkDynamicLoadedLibrary::GetPluginFolder() {
    PluginFolderState& state = FolderState();
    {
        std::lock_guard<std::mutex> guard(state.fLock);
        if (!state.fExplicitFolder.empty()) {
            std::string folder = state.fExplicitFolder;
            while (folder.size() > 1 && folder.back() == '/') {
                folder.pop_back();
            }
            return folder;
        }
    }
    return StatbaseFolder();
}

AkDynamicLoadedLibrary::AkDynamicLoadedLibrary(const std::string& name, int mode)
    : fpHandle(nullptr),
      fMode(mode),
      fFlags(RTLD_LOCAL | (mode == 1 ? RTLD_LAZY : RTLD_NOW)),
      fName(name) {}

AkDynamicLoadedLibrary::~AkDynamicLoadedLibrary() = default;

int AkDynamicLoadedLibrary::LoadLibraryNow() {
    fError.clear();
    if (fpHandle != nullptr) {
        return 0;
    }
    if (!IsBaseName(fName)) {
        fError = "refused library name \"" + fName +
                  "\": expected a bare base name of letters, digits, '_' and '-'";
        return -1;
    }
    fPath = AkDecorateDynamicPathName(fName);
    if (fPath.empty()) {
        fError = "cannot load library \"" + fName + "\": the plug-in folder is unknown";
        return -1;
    }
    fpHandle = dlopen(fPath.c_str(), fFlags);
    if (fpHandle == nullptr) {
        fError = LoaderError("dlopen failed");
        return -1;
    }
    return 0;
}

void* AkDynamicLoadedLibrary::GetSymbolAddress(const std::string& symbol) {
    fError.clear();
    if (LoadLibraryNow() != 0) {
        return nullptr;
    }
    dlerror();  // forget any earlier message so that the one read below is dlsym's
    void* address = dlsym(fpHandle, symbol.c_str());
    if (address == nullptr) {
        const char* text = dlerror();
        if (text != nullptr) {
            fError = text;
        }
    }
    return address;
}

} // namespace AkCommon_820
