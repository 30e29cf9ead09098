// Fuzz target: the univariate statistics reader. Every input is parsed; in a document that
// parses, every child element of the root after the dictionaries is taken as the model
// element and its UnivariateStats entries are read one by one until the end or a failure.

#include "xmlparse/AkPMMLParser.h"
#include "xmlparse/AkXPlatformInit.h"

#include "statbase/stats/AkUniStats.h"

#include <xercesc/dom/DOM.hpp>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

using namespace AkXML_820;
XERCES_CPP_NAMESPACE_USE

namespace {

// Keeps the parser library initialised across inputs.
AkXPlatformInit gPlatform;

// Entries read per model element at most; a document cannot hold more than its size allows,
// this only keeps one input short.
constexpr int kMaxEntries = 10000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AkPMMLParser reader;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (!reader.ParseToDOM(in).IsOK()) return 0;

    for (DOMElement* model = reader.GetRootElement()->getFirstElementChild(); model != nullptr;
         model = model->getNextElementSibling()) {
        if (!reader.SetModelElmt(model)) continue;
        AkUniStats record;
        DOMElement* cursor = nullptr;
        for (int i = 0; i < kMaxEntries; ++i) {
            const auto status = reader.FillUniStats(record, cursor);
            if (!status.IsOK() || cursor == nullptr) break;
            record.IsValid();
        }
    }
    return 0;
}
