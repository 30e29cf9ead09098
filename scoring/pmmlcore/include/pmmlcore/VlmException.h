#ifndef PMMLCORE_VLMEXCEPTION_H
#define PMMLCORE_VLMEXCEPTION_H

#include "pmmlcore/VlmErrorFormater.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

/// The one exception of the scoring core and its plug-ins: an error code, a free detail text
/// (a parser's or the platform's message) and a list of numbered messages with their texts.
/// Built on the stack, bound to &gErrorFormater, and thrown by value. A host that catches
/// std::exception catches it too: what() gives the code and the message text.
class VlmException : public std::exception {
public:
    /// One numbered message and its parameter texts, in placeholder order.
    struct ErrorInfo {
        int messageId = 0;
        std::vector<std::string> params;
    };

    /// Code 0, empty detail, no messages. `formater` is not owned and may be null.
    explicit VlmException(ScoreContext::IErrorFormater* formater);
    /// The given code and detail, no messages.
    VlmException(int errorCode, const std::string& detail, ScoreContext::IErrorFormater* formater);
    VlmException(const VlmException&) = default;
    VlmException& operator=(const VlmException&) = default;
    ~VlmException() override = default;

    int GetErrorCode() const { return fErrorCode; }
    const std::string& GetDetail() const { return fDetail; }
    void SetDetail(const std::string& detail) {
        fDetail = detail;
        fWhat.clear();
    }
    const std::vector<ErrorInfo>& GetMessages() const { return fvMessages; }

    /// Sets the code to `id` and appends the message `id` with as many of the texts as it has
    /// placeholders (extra texts are ignored, a null text ends the list, missing ones stay
    /// unreplaced when formatted). Only texts are accepted (const char*, std::string). False,
    /// and no message added, without a formatter.
    template <typename... Texts>
    bool PutErrorMessage(int id, const Texts&... texts) {
        fErrorCode = id;
        fWhat.clear();
        if (fpFormater == nullptr) return false;
        ErrorInfo info;
        info.messageId = id;
        ScoreContext::detail::CollectMessageTexts(info.params, fpFormater->GetParameterNumber(id),
                                                  texts...);
        fvMessages.push_back(std::move(info));
        return true;
    }

    /// The formatted messages back to back, without the detail; with no messages, the code's
    /// stored text (unformatted) when the code is not 0 and a formatter is set; else empty.
    std::string ConstructMessage() const;
    /// ConstructMessage() directly followed by the detail text; traced at level 3.
    std::string GetErrorMessage() const;
    /// The code, a blank and ConstructMessage() followed by the detail ("260113 Missing model dll
    /// of 'TreeModel'. ..."); the code alone when there is no text. Not traced. The text stays
    /// valid until the exception is changed or destroyed.
    const char* what() const noexcept override;

private:
    int fErrorCode;
    std::string fDetail;
    ScoreContext::IErrorFormater* fpFormater;
    std::vector<ErrorInfo> fvMessages;
    // The text what() answers, composed at its first call.
    mutable std::string fWhat;
};

} // namespace AkVelmoraScore_820

#endif
