// Entry points of the nearest-neighbour scoring plug-in.
#include "knneval/KNNTranslator.h"

#define AK_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

AK_PLUGIN_EXPORT AkVelmoraScore_820::ScoreTranslator* GiveMyTranslator() {
    return new AkVelmoraScore_820::KNNTranslator();
}

AK_PLUGIN_EXPORT int DllMain() { return 1; }
