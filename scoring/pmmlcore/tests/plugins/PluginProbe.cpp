// Loads one plug-in in a process of its own, so that a test controls the environment the
// process starts with (working directory, LD_LIBRARY_PATH).
//
//   pmmlcore_plugin_probe load <plug-in folder> <element>
//       points the loader at the folder and asks for a translator of the element (listed);
//       prints "ok" or the exception's message id.
//   pmmlcore_plugin_probe dlopen <file name>
//       opens the file name through the platform search, as a loader without a folder would;
//       prints "opened" or "failed".

#include "pmmlcore/ScoreTranslator.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace AkVelmoraScore_820;

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "load" && argc == 4) {
        if (!VlmDynamicLoadedLibrary::SetPluginFolder(argv[2])) {
            std::printf("folder refused\n");
            return 2;
        }
        const std::string element = argv[3];
        try {
            auto translator = VlmLoadTranslator({element}, element, element, true);
            std::printf("ok\n");
        } catch (const VlmException& e) {
            std::printf("%d\n", e.GetErrorCode());
        }
        return 0;
    }
    if (mode == "dlopen" && argc == 3) {
        std::printf(dlopen(argv[2], RTLD_LAZY | RTLD_LOCAL) != nullptr ? "opened\n" : "failed\n");
        return 0;
    }
    std::fprintf(stderr, "usage: pmmlcore_plugin_probe load <folder> <element> | dlopen <file>\n");
    return 2;
}
