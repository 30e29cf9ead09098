// Fuzz target: the savexml restore of AkURandom. See RestoreFuzz.h.

#include "statbase/random/AkURandom.h"

#include "RestoreFuzz.h"

#include <string>
#include <vector>

namespace {

namespace ax = AkXML_820;

ReVero_820::AkURandom Make() { return ReVero_820::AkURandom(99, true, true, nullptr); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return savexmlfuzz::RestoreOne(data, size, Make);
}
