#ifndef SCOREHUB_MESSAGECOLLECTOR_H
#define SCOREHUB_MESSAGECOLLECTOR_H

#include "pmmlcore/VlmErrorFormater.h"

#include "statbase/protocol/IAkScoreParser.h"

namespace ScoreContext {

/// The caller's scoring context: where the scoring road sends its numbered messages.
struct Context {
    /// The message formatter; may be null (then no message is sent). Must stay the first member.
    IErrorFormater* errorFormater = nullptr;
};

} // namespace ScoreContext

namespace AkScoring_820 {

/// Carries the caller's scoring context and sends numbered messages to its formatter. The
/// factory, the scoring-side PMML reader and the parser classes of the score parsers derive
/// from it.
class MessageCollector {
public:
    MessageCollector() = default;
    virtual ~MessageCollector() = default;

    /// Keeps `context` (not owned, may be null) and its formatter (none for a null context).
    virtual void SetContext(ScoreContext::Context* context);

    /// The context given last; null when none.
    ScoreContext::Context* GetContext() const { return fpContext; }

    /// Sends the message `code` with its argument texts (const char* or std::string; checked at
    /// compile time, so no count can disagree with the arguments) to the formatter, which fills
    /// as many placeholders as the message has; the formatted text is discarded (what becomes
    /// of the message is the formatter's business). Without a formatter nothing is sent.
    template <typename... Texts>
    void CollectMsgs(int code, const Texts&... texts) const {
        if (fpFormater == nullptr) return;
        (void)fpFormater->FormatV(code, texts...);
    }

protected:
    ScoreContext::Context* fpContext = nullptr;
    ScoreContext::IErrorFormater* fpFormater = nullptr;
};

} // namespace AkScoring_820

#endif
