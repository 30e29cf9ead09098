/*
 * Finds the plug-in library for a model element and obtains a ScoreTranslator from it.
 * VlmLoadTranslator checks the element and library names, then asks a VlmDynamicLoadedLibrary for
 * the factory symbol and calls it. The wrapper goes through its load step on each symbol request
 * and keeps the error text of the last one. The free functions turn a base name into a decorated
 * file name and then into a path inside the plug-in folder.
 */
#include "pmmlcore/VlmDynamicLoadedLibrary.h"

#include "pmmlcore/ScoreTranslator.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/VlmErrorFormater.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include "pmmlcore/RaiseMessage.h"

#include <algorithm>
#include <cstring>

namespace AkVelmoraScore_820 {

using AkCommon_820::AkDynamicLoadedLibrary;

namespace {

constexpr char kSymbolTrace[] = "GetSymbolAddress";

[[noreturn]] void RaiseMissingModelDll(const std::string& element) { RaiseMessage(VlmMessageId::kMissingModelLibrary, element); }

// 260113 for an element whose plug-in was looked for: the detail names the file and the folder,
// so that a host with its plug-ins in the wrong place sees where they were expected.
[[noreturn]] void RaiseMissingModelDll(const std::string& element, const std::string& library) {
    const std::string file = VlmDecorateLibraryName(library + AkDynamicLoadedLibrary::kLibraryRelease);
    const std::string folder = AkDynamicLoadedLibrary::GetPluginFolder();
    VlmException error(&gErrorFormater);
    error.SetDetail(folder.empty() ? " Looked for '" + file + "'; the plug-in folder is unknown."
                                   : " Looked for '" + file + "' in '" + folder + "'.");
    error.PutErrorMessage(VlmMessageId::kMissingModelLibrary, element);
    throw error;
}

} // namespace

bool VlmIsPluginName(const std::string& name) {
    // The character rule is the loader's own; the length is checked here.
    return name.size() <= kMaxPluginNameLength && AkDynamicLoadedLibrary::IsBaseName(name);
}

bool VlmIsFixedModelName(const std::string& element) {
    return element == "GeneralRegressionModel" || element == "TreeModel";
}

// Gives the second library name accepted for an element, so Regression may be served by
// RegressionModel. An empty result means that the element has no alias.
std::string VlmPluginAliasOf(const std::string& element) {
    if (element == "AssociationModelLattice") return "AssociationModel";
    if (element == "DecisionTree") return "TreeModel";
    if (element == "Regression") return "RegressionModel";
    return std::string();
}

std::string VlmDecorateLibraryName(const std::string& name) {
    const std::string suffix = AkDynamicLoadedLibrary::kLibrarySuffix;
    // A name that already ends in the suffix comes back unchanged, so decorating twice does no
    // harm.
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return name;
    }
    // The prefix belongs to the file name and not to the folder: "a/b" becomes "a/libb" plus the
    // suffix.
    const std::size_t slash = name.rfind('/');
    const std::size_t split = slash == std::string::npos ? 0 : slash + 1;
    return name.substr(0, split) + "lib" + name.substr(split) + suffix;
}

std::string VlmGetFullPathName(const std::string& name) {
    // Only a file name of the plug-in folder: a "/" would reach another folder, and a NUL would
    // end the path the loader opens early.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
        return std::string();
    }
    std::string folder = AkDynamicLoadedLibrary::GetPluginFolder();
    if (folder.empty()) return std::string();
    // Both "/p" and "/p/" as the folder give "/p/name".
    if (folder.back() != '/') folder += '/';
    return folder + name;
}

std::string VlmDecorateDynamicPathName(const std::string& name) {
    return VlmGetFullPathName(VlmDecorateLibraryName(name));
}

bool VlmDynamicLoadedLibrary::SetPluginFolder(const std::string& folder) {
    return AkDynamicLoadedLibrary::SetPluginFolder(folder);
}

std::string VlmDynamicLoadedLibrary::GetPluginFolder() {
    return AkDynamicLoadedLibrary::GetPluginFolder();
}

VlmDynamicLoadedLibrary::VlmDynamicLoadedLibrary(const std::string& name, int mode)
    : fLoader(name, mode), fMode(mode), fName(name) {}

int VlmDynamicLoadedLibrary::LoadLibraryNow() {
    // Clearing first makes fError describe this attempt alone. A refused name returns -1 before
    // the loader is called.
    fError.clear();
    if (!VlmIsPluginName(fName)) {
        fError = "plug-in name refused";
        return -1;
    }
    const int rc = fLoader.LoadLibraryNow();
    if (rc != 0) fError = fLoader.GetErrorText();
    return rc;
}

void* VlmDynamicLoadedLibrary::GetSymbolAddress(const std::string& symbol) {
    ScoringLog* log = ScoringLog::GetInstance();
    log->TraceText(1, "Enter:%s", kSymbolTrace);
    void* address = nullptr;
    // Null is the result of a failed load as well as of a missing symbol; fError then holds the
    // text of whichever step failed.
    if (LoadLibraryNow() == 0) {
        address = fLoader.GetSymbolAddress(symbol);
        if (address == nullptr) fError = fLoader.GetErrorText();
    }
    log->TraceText(1, "Exit:%s", kSymbolTrace);
    return address;
}

std::unique_ptr<ScoreTranslator> VlmLoadTranslator(const std::vector<std::string>& names,
                                                   const std::string& element,
                                                   const std::string& library, bool passNames) {
    const bool listed = std::find(names.begin(), names.end(), element) != names.end();
    // The checks up to the plug-in name run before anything is loaded, and their message names the
    // element alone. Failures after the load attempt also name the file and the folder.
    if (!listed && !VlmIsFixedModelName(element)) RaiseMissingModelDll(element);
    // DecisionTree may be served by a library called DecisionTree or TreeModel and by no other, so
    // a caller cannot pair an element with an unrelated plug-in.
    if (library != element && library != VlmPluginAliasOf(element)) RaiseMissingModelDll(element);
    if (!VlmIsPluginName(library)) RaiseMissingModelDll(element);

    VlmDynamicLoadedLibrary plugin(library, 1);
    auto give = reinterpret_cast<GiveMyTranslatorFunction>(plugin.GetSymbolAddress(kGiveMyTranslatorSymbol));
    if (give == nullptr) RaiseMissingModelDll(element, library);
    std::unique_ptr<ScoreTranslator> translator(give());
    if (!translator) RaiseMissingModelDll(element, library);
    if (passNames) {
        auto pass = reinterpret_cast<PassModelNamesFunction>(plugin.GetSymbolAddress(kPassModelNamesSymbol));
        // This symbol is optional: a plug-in that does not export it is still used, just without
        // being told the model names.
        if (pass != nullptr) pass(translator.get(), names);
    }
    return translator;
}

} // namespace AkVelmoraScore_820
