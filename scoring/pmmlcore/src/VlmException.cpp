/*
 * Composes the exception's text from the recorded messages, or from the error code when there are
 * none, and appends the detail. GetErrorMessage builds the text on each call and traces it, while
 * what() builds it once and keeps it in fWhat.
 */
#include "pmmlcore/VlmException.h"

#include "pmmlcore/ScoringLog.h"

namespace AkVelmoraScore_820 {

VlmException::VlmException(ScoreContext::IErrorFormater* formater)
    : fErrorCode(0), fpFormater(formater) {}

VlmException::VlmException(int errorCode, const std::string& detail,
                           ScoreContext::IErrorFormater* formater)
    : fErrorCode(errorCode), fDetail(detail), fpFormater(formater) {}

std::string VlmException::ConstructMessage() const {
    std::string text;
    if (!fvMessages.empty()) {
        if (fpFormater == nullptr) return text;
        for (const ErrorInfo& info : fvMessages) text += fpFormater->Format(info.messageId, info.params);
        return text;
    }
    if (fErrorCode != 0 && fpFormater != nullptr) return fpFormater->FormatN(fErrorCode, 0);
    return text;
}

std::string VlmException::GetErrorMessage() const {
    std::string text = ConstructMessage();
    text += fDetail;
    ScoringLog::GetInstance()->TraceText(3, "Error message : %s", text.c_str());
    return text;
}

const char* VlmException::what() const noexcept {
    // The composed text starts with the code and so is never empty, which lets an empty fWhat mean
    // "not built yet". Code 7 with detail "x" and no formatter gives "7 x".
    if (fWhat.empty()) {
        try {
            std::string text = ConstructMessage() + fDetail;
            fWhat = std::to_string(fErrorCode);
            if (!text.empty()) fWhat += " " + text;
        } catch (...) {
            // Out of memory while composing: the bare class name, which needs no allocation.
            fWhat.clear();
            return "VlmException";
        }
    }
    return fWhat.c_str();
}

} // namespace AkVelmoraScore_820
