#ifndef HOSTUTIL_AKSETTINGSFACTORY_H
#define HOSTUTIL_AKSETTINGSFACTORY_H

#include "hostservices/HostXML.h"

#include "statbase/settings/AkSettings.h"

#include <string>

namespace AkCommon_820 {

/// Turns the host's model-settings document into statbase's settings tree: one setting per
/// "Parameter" below the root (a "Value" attribute gives a text; a "StructuredValue" nested
/// settings; a "ListValue" a list of texts and/or a list of nested settings), each with an empty
/// type text and in document order.
class AkSettingsFactory {
public:
    /// 0 when every parameter was read; 5 for a parameter without a name (the reading stops
    /// there, the settings added so far stay) or when the host's XML helpers throw. error is not
    /// written.
    static int MakeModelSettings(TbCppHelperV1::XMLDocument& document, AkXML_820::AkSettings& out, int* error);
    /// The "Attribute" children of a structured value into out; a nameless one is skipped.
    static void ParseStructuredValues(TbCppHelperV1::XMLElement& element, AkXML_820::AkSettings& out);
    /// The "Value" texts, then the "StructuredValue" settings, of a list value under name.
    static void ParseListValues(const std::string& name, TbCppHelperV1::XMLElement& list, AkXML_820::AkSettings& out);
};

} // namespace AkCommon_820

#endif
