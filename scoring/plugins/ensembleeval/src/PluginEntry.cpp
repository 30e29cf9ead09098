// The plug-in's entry points, looked up by their plain names by the model factory's loader.
#include "ensembleeval/MiningTranslator.h"

#include <string>
#include <vector>

#define AK_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The model names the loader last passed on this thread; kept for the plug-in protocol, read
// by nothing (members are built with the factory's own list). One list per thread, as the
// factory keeps its own: threads that build ensembles at once each assign only theirs.
thread_local std::vector<std::string> gModelNames;
} // namespace

/// A new translator, owned by the caller, which deletes it through the virtual destructor.
AK_PLUGIN_EXPORT AkVelmoraScore_820::ScoreTranslator* GiveMyTranslator() {
    return new AkVelmoraScore_820::MiningTranslator();
}

/// Part of the plug-in protocol; the loader does not call it.
AK_PLUGIN_EXPORT int DllMain() { return 1; }

/// Keeps a copy of the loader's model names (called after GiveMyTranslator, before parsing).
AK_PLUGIN_EXPORT void PassModelNames(AkVelmoraScore_820::ScoreTranslator*, const std::vector<std::string>& names) {
    gModelNames = names;
}
