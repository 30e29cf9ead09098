// The plug-in's entry points, looked up by their plain names by the model factory's loader.
#include "seqeval/SequentialTranslator.h"

#define AK_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

/// A new translator, owned by the caller, which deletes it through the virtual destructor.
AK_PLUGIN_EXPORT AkVelmoraScore_820::ScoreTranslator* GiveMyTranslator() {
    return new AkVelmoraScore_820::SequentialTranslator();
}

/// Part of the plug-in protocol; the loader does not call it.
AK_PLUGIN_EXPORT int DllMain() { return 1; }
