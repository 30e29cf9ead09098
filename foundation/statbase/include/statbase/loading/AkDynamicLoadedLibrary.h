#ifndef STATBASE_AKDYNAMICLOADEDLIBRARY_H
#define STATBASE_AKDYNAMICLOADEDLIBRARY_H

#include <string>

namespace AkCommon_820 {

// Loads a library of the suite by its base name and looks up symbols in it.
//
// Only a bare base name is accepted: one or more letters, digits, underscores and hyphens
// ("knnfit", "discriminant-model"), never a path. The name is decorated as
// "lib" + base + "820" + "r" + the platform suffix and the library is opened by its
// absolute path in the plug-in folder. That folder is the folder from which statbase
// itself was loaded (the installed libraries lie side by side) unless the host sets
// another with SetPluginFolder. Nothing is ever searched for in the working directory or
// along the loader's search path. Libraries are never unloaded.
class AkDynamicLoadedLibrary {
public:
    // The release decoration and the platform suffix of library file names.
    static constexpr const char kLibraryRelease[] = "820r";
#ifdef __APPLE__
    static constexpr const char kLibrarySuffix[] = ".dylib";
#else
    static constexpr const char kLibrarySuffix[] = ".so";
#endif

    // True when the name is a bare base name (see above).
    static bool IsBaseName(const std::string& name);

    // The absolute path of the library with this base name in the plug-in folder:
    // folder + "/lib" + name + "820r" + suffix. Empty when the name is not a bare base
    // name or the plug-in folder is unknown.
    static std::string AkDecorateDynamicPathName(const std::string& name);

    // Sets the plug-in folder for every later load of the process. The folder must be an
    // absolute path; an empty text goes back to the folder of statbase. False, with the
    // folder unchanged, for a relative path or one holding a NUL character. Hosts call it once, before loading.
    static bool SetPluginFolder(const std::string& folder);
    // The plug-in folder in use (without a trailing "/"), empty when it cannot be found.
    static std::string GetPluginFolder();

    // Records the base name and the binding mode (1 lazy, anything else immediate);
    // loads nothing.
    AkDynamicLoadedLibrary(const std::string& name, int mode);
    ~AkDynamicLoadedLibrary();  // the library stays loaded

    AkDynamicLoadedLibrary(const AkDynamicLoadedLibrary&) = delete;
    AkDynamicLoadedLibrary& operator=(const AkDynamicLoadedLibrary&) = delete;

    // Clears the error text. 0 when the library is open already or opens now; -1 when the
    // name is refused or the library cannot be opened, with the error text set (the
    // loader's own message when it failed to open the file). A later call tries again.
    int LoadLibraryNow();

    // Clears the error text and loads the library when needed; the address of the symbol,
    // or null with the error text set when the library cannot be loaded or has no such
    // symbol.
    void* GetSymbolAddress(const std::string& symbol);

    // The message of the last failure, empty after a success.
    const std::string& GetErrorText() const { return fError; }
    // The absolute file path opened (or tried last), empty before the first attempt.
    const std::string& GetPath() const { return fPath; }

private:
    void* fpHandle;
    [[maybe_unused]] int fMode;
    int fFlags;
    std::string fName;
    std::string fPath;
    std::string fError;
};

} // namespace AkCommon_820

#endif
