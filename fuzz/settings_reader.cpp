// Fuzz target: the build-settings reader. Every input is parsed; a document that parses is
// asked every question the reader answers, for every parameter it holds (found by walking
// the Parameters element and its groups) and for the dictionaries.

#include "xmlparse/AkSettingsParser.h"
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

// Asks for one name in every form, whatever type the document gives it, so conversions that do not
// fit are run too. The answers are dropped. A null parent stands for the top level.
void AskParameter(const AkSettingsParser& reader, const std::string& name, DOMElement* parent) {
    std::string text;
    int integer = 0;
    double real = 0.0;
    bool flag = false;
    reader.GetParameter(name, text, parent);
    reader.GetParameter(name, integer, parent);
    reader.GetParameter(name, real, parent);
    reader.GetParameter(name, flag, parent);
    std::vector<std::string> texts;
    std::vector<int> integers;
    std::vector<double> reals;
    reader.GetArray(name, texts, parent);
    reader.GetArray(name, integers, parent);
    reader.GetArray(name, reals, parent);
    std::vector<std::vector<std::string> > textRows;
    std::vector<std::vector<int> > integerRows;
    std::vector<std::vector<double> > realRows;
    reader.GetMatrix(name, textRows, parent);
    reader.GetMatrix(name, integerRows, parent);
    reader.GetMatrix(name, realRows, parent);
    reader.GetParameterType(name, parent);
    // GetVariables takes no parent, so it is asked only for top-level names.
    if (parent == nullptr) {
        std::vector<std::string> names;
        std::string field;
        reader.GetVariables(name, names);
        reader.GetVariables(name, field);
    }
}

// Walks the children of group but looks each one up by name under parent. The top call passes null
// as parent; deeper calls pass the inner group as both. Depths 0 to 4 are walked, which bounds the
// recursion on deeply nested input.
void AskGroup(const AkSettingsParser& reader, DOMElement* group, DOMElement* parent, int depth) {
    if (group == nullptr || depth > 4) return;
    for (DOMElement* item = group->getFirstElementChild(); item != nullptr; item = item->getNextElementSibling()) {
        // An item without the attribute yields an empty name, which is asked as well.
        const std::string name = ToUTF8(item->getAttribute(u"name"));
        AskParameter(reader, name, parent);
        if (DOMElement* inner = reader.GetComplexParameter(name, parent)) AskGroup(reader, inner, inner, depth + 1);
    }
}

} // namespace

// The reader is made anew for each input, so no document carries over to the next; only gPlatform
// outlives the call.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AkSettingsParser reader;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (!reader.ParseToDOM(in).IsOK()) return 0;

    DOMElement* parameters = GetFirstChildElmt(reader.GetRootElement(), "MiningBuildTask");
    parameters = GetFirstChildElmt(parameters, "Extension");
    parameters = GetFirstChildElmt(parameters, "Parameters");
    AskGroup(reader, parameters, nullptr, 0);
    // Runs even when there was no group to walk, and tries a name the document need not hold.
    AskParameter(reader, "nosuch", nullptr);

    std::vector<std::string> names;
    std::string name;
    // The getters share one list that is not cleared in between, so a later one may be handed
    // names left by an earlier one.
    reader.GetTargetVars(names);
    reader.GetPredictors(names);
    reader.GetCatResponseVars(names);
    reader.GetContResponseVars(names);
    reader.GetCatPredictors(names);
    reader.GetContPredictors(names);
    reader.GetFrequencyWeight(name);
    for (bool useBins : {false, true}) {
        // A fresh list for each setting of useBins keeps the second fill apart from the first.
        // FillTransDict then works on whatever FillVarList left, as its answer is not checked.
        AkVarList list;
        reader.FillVarList(list, useBins);
        reader.FillTransDict(list);
    }
    return 0;
}
