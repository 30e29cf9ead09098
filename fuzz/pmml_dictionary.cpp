// Fuzz target: the PMML dictionary reader. Every input is parsed; a document that parses has
// its data dictionary read into variable lists, whole and by name, with and without bins,
// and the bins of every field looked up in the transformation dictionary.

#include "xmlparse/AkPMMLParser.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXPlatformInit.h"

#include "statbase/variables/AkVarList.h"

#include <xercesc/dom/DOM.hpp>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using namespace AkXML_820;
XERCES_CPP_NAMESPACE_USE

namespace {

// Keeps the parser library initialised across inputs.
AkXPlatformInit gPlatform;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AkPMMLParser reader;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (!reader.ParseToDOM(in).IsOK()) return 0;

    std::vector<std::string> fields;
    DOMElement* dictionary = GetFirstChildElmt(reader.GetRootElement(), "DataDictionary");
    for (DOMElement* field = GetFirstChildElmt(dictionary, "DataField"); field != nullptr;
         field = GetNextSiblingElmt(field, "DataField")) {
        fields.push_back(ToUTF8(field->getAttribute(u"name")));
    }
    for (bool useBins : {false, true}) {
        AkVarList all;
        reader.FillVarList(all, {}, useBins);
        std::vector<std::string> reversed(fields.rbegin(), fields.rend());
        reversed.push_back("nosuch");
        AkVarList named;
        reader.FillVarList(named, reversed, useBins);
    }
    std::vector<double> cuts;
    std::vector<std::string> binValues;
    for (const auto& field : fields) reader.SetBinsFrTransDict(field, cuts, binValues);
    return 0;
}
