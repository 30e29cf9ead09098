// A library under a plug-in's file name that must never be loaded: its initializer leaves the
// file "decoy-ran" in the working directory, so a test sees whether it ran.

#include <cstdio>

namespace {

__attribute__((constructor)) void LeaveMarker() {
    if (std::FILE* marker = std::fopen("decoy-ran", "w")) {
        std::fputs("ran\n", marker);
        std::fclose(marker);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) void* GiveMyTranslator() { return nullptr; }
extern "C" __attribute__((visibility("default"))) int DllMain() { return 1; }
