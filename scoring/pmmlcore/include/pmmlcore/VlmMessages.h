#ifndef PMMLCORE_VLMMESSAGES_H
#define PMMLCORE_VLMMESSAGES_H

namespace ScoreContext {

/// One row of a message table: the message id and its text, a pattern for the message
/// formatter ("''" prints one apostrophe, "{n}" the n-th parameter).
struct MessageItem {
    int id;
    const char* text;
};

} // namespace ScoreContext

namespace AkVelmoraScore_820 {

/// Number of rows of the scoring core's message table.
constexpr int kVlmMessageCount = 136;

/// The scoring core's numbered messages, ids 260101 to 260307 with gaps. The texts are stored
/// exactly as callers and stored logs have always seen them, typos included.
extern const ScoreContext::MessageItem gVlmMessages[kVlmMessageCount];

} // namespace AkVelmoraScore_820

#endif
