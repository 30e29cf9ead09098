// Fuzz target: the savexml restore of AkURandom. See RestoreFuzz.h.

#include "SaveXMLSamples.h"

#include "RestoreFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return savexmlfuzz::RestoreOne(data, size, savexmlsamples::Random);
}
