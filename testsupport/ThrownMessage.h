#ifndef TESTSUPPORT_THROWNMESSAGE_H
#define TESTSUPPORT_THROWNMESSAGE_H

// The numbered message of a translator exception in one short text, for tables of expected
// refusals: "E<id>(<params joined by ';'>)".
#include "pmmlcore/VlmException.h"

#include <string>
#include <vector>

namespace thrown {

inline std::string Join(const std::vector<std::string>& texts, const char* separator) {
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) out += (i > 0 ? separator : "") + texts[i];
    return out;
}

// The exception's only message as "E<id>(<params>)"; several messages are shown in full.
inline std::string MessageText(const AkVelmoraScore_820::VlmException& e) {
    if (e.GetMessages().size() != 1) return "several messages: " + e.GetErrorMessage();
    return "E" + std::to_string(e.GetMessages()[0].messageId) + "(" + Join(e.GetMessages()[0].params, ";") + ")";
}

// "ok" when action returns, else the message it threw.
template <typename Action>
std::string Outcome(Action&& action) {
    try {
        action();
        return "ok";
    } catch (const AkVelmoraScore_820::VlmException& e) {
        return MessageText(e);
    }
}

} // namespace thrown

#endif
