#ifndef PMMLCORE_VLMDYNAMICLOADEDLIBRARY_H
#define PMMLCORE_VLMDYNAMICLOADEDLIBRARY_H

// Model plug-ins: libraries loaded by the name of the model element they serve, and the entry
// points through which they hand the scoring core a translator.
//
// A plug-in for element E is the file "lib" + E + "820" + "r" + the platform suffix
// (AkDynamicLoadedLibrary::kLibrarySuffix) in the plug-in folder. The folder is the one from
// which the suite's libraries were loaded (they lie side by side) unless the host sets another
// with VlmDynamicLoadedLibrary::SetPluginFolder. Element names come from documents, so only a
// bare plug-in name is ever loaded (VlmIsPluginName) and it is opened by its absolute path:
// nothing is looked for in the working directory or along the loader's search path.
//
// Every model plug-in exports, unmangled:
//   ScoreTranslator* GiveMyTranslator();   a new translator, owned by the caller; never null
//   int DllMain();                         answers 1; never called by the scoring core
// and optionally
//   void PassModelNames(ScoreTranslator*, const std::vector<std::string>&);
//                                          the names list of the build, for nested builds

#include "statbase/loading/AkDynamicLoadedLibrary.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreTranslator;

/// Signatures and symbol names of the plug-in entry points.
using GiveMyTranslatorFunction = ScoreTranslator* (*)();
using PassModelNamesFunction = void (*)(ScoreTranslator*, const std::vector<std::string>&);
using DllMainFunction = int (*)();
constexpr char kGiveMyTranslatorSymbol[] = "GiveMyTranslator";
constexpr char kPassModelNamesSymbol[] = "PassModelNames";
constexpr char kDllMainSymbol[] = "DllMain";

/// The longest plug-in name accepted.
constexpr std::size_t kMaxPluginNameLength = 64;

/// True for a name a plug-in may be loaded by: 1 to 64 characters of A-Z, a-z, 0-9, "_" and
/// "-" ("GeneralRegressionModel", "discriminant-model"); never "/", "." or NUL.
bool VlmIsPluginName(const std::string& name);

/// True for the model elements the factory serves without consulting the names list:
/// "GeneralRegressionModel" and "TreeModel".
bool VlmIsFixedModelName(const std::string& element);

/// The element whose library serves `element` when it is not its own:
/// "AssociationModelLattice" -> "AssociationModel", "DecisionTree" -> "TreeModel",
/// "Regression" -> "RegressionModel"; empty for any other name. Which of these applies on which
/// route is the factory's business.
std::string VlmPluginAliasOf(const std::string& element);

/// The library file name of a file name: a name that ends in the platform suffix and is longer
/// than it is returned unchanged; otherwise the directory part (up to and with the last "/",
/// empty without one) + "lib" + the rest + the suffix.
std::string VlmDecorateLibraryName(const std::string& name);
/// The absolute path of a library file name in the plug-in folder; empty when the name holds a
/// "/" or a NUL, is empty, or the plug-in folder is unknown.
std::string VlmGetFullPathName(const std::string& name);
/// VlmGetFullPathName(VlmDecorateLibraryName(name)). For name = element + "820" + "r" this is
/// the path the plug-in of that element is loaded from.
std::string VlmDecorateDynamicPathName(const std::string& name);

/// A handle of one model plug-in, named by its model element. Loading runs the library's
/// initializers; a loaded library is never closed, also not when the handle is destroyed.
class VlmDynamicLoadedLibrary {
public:
    /// Sets the plug-in folder of every later load in the process (an absolute path; empty goes
    /// back to the folder of the suite's libraries). False, folder unchanged, otherwise.
    static bool SetPluginFolder(const std::string& folder);
    /// The plug-in folder in use, empty when it cannot be found.
    static std::string GetPluginFolder();

    /// Records the plug-in name (a model element name) and the binding mode (1 lazy, any other
    /// immediate; local binding always); loads nothing.
    VlmDynamicLoadedLibrary(const std::string& name, int mode);
    VlmDynamicLoadedLibrary(const VlmDynamicLoadedLibrary&) = delete;
    VlmDynamicLoadedLibrary& operator=(const VlmDynamicLoadedLibrary&) = delete;

    /// Clears the error text. 0 when the library is open already or opens now; -1 when the name
    /// is refused (VlmIsPluginName) or the file cannot be opened, with the error text set.
    int LoadLibraryNow();
    /// Clears the error text, loads the library when needed and looks the symbol up: its
    /// address, or null with the error text set (a failed load keeps the load's text).
    void* GetSymbolAddress(const std::string& symbol);

    const std::string& GetName() const { return fName; }
    int GetMode() const { return fMode; }
    /// The absolute path opened (or tried last); empty before a load or for a refused name.
    const std::string& GetPath() const { return fLoader.GetPath(); }
    /// The text of the last failure, empty after a success.
    const std::string& GetErrorText() const { return fError; }

private:
    AkCommon_820::AkDynamicLoadedLibrary fLoader;
    int fMode;
    std::string fName;
    std::string fError;
};

/// A new translator of the plug-in serving `element`, the model element name as it stands in
/// the document. `library` names the plug-in: `element` itself or VlmPluginAliasOf(element).
/// The element must stand in `names` or be a fixed name (VlmIsFixedModelName), and the plug-in
/// name must pass VlmIsPluginName. The library is loaded from the plug-in folder,
/// `GiveMyTranslator` is called and, when `passNames` is true and the plug-in exports it,
/// `PassModelNames` with the new translator and `names`.
/// Throws VlmException 260113 "Missing model dll of ''{0}''." naming `element` when the element
/// is not allowed, the name is refused, the library cannot be loaded, it lacks
/// `GiveMyTranslator` or that returns null. When the library was looked for (it cannot be
/// loaded, lacks `GiveMyTranslator` or that returns null), the detail text names the file and
/// the plug-in folder: "Missing model dll of 'TreeModel'. Looked for 'libTreeModel820r.so' in
/// '/opt/suite/lib'.". The loader's own text is not reported.
/// A route on which only listed names are allowed checks the list before calling.
std::unique_ptr<ScoreTranslator> VlmLoadTranslator(const std::vector<std::string>& names,
                                                   const std::string& element,
                                                   const std::string& library, bool passNames);

} // namespace AkVelmoraScore_820

#endif
