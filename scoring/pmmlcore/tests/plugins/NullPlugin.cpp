// A model plug-in that breaks the protocol: its GiveMyTranslator answers null.

namespace AkVelmoraScore_820 {
class ScoreTranslator;
}

extern "C" __attribute__((visibility("default"))) AkVelmoraScore_820::ScoreTranslator* GiveMyTranslator() {
    return nullptr;
}
extern "C" __attribute__((visibility("default"))) int DllMain() { return 1; }
