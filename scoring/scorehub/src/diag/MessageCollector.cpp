#include "scorehub/diag/MessageCollector.h"

namespace AkScoring_820 {

void MessageCollector::SetContext(ScoreContext::Context* context) {
    fpContext = context;
    // Without a context nothing is sent, so a null context also drops the formatter.
    fpFormater = (context != nullptr) ? context->errorFormater : nullptr;
}

} // namespace AkScoring_820
