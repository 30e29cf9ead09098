#include "pmmlcore/ScoringLog.h"

namespace AkVelmoraScore_820 {

ScoringLog* ScoringLog::GetInstance() {
    // A function-local static is initialised once, also under concurrent first calls; the
    // object is deliberately never destroyed, so that tracing works during static destruction.
    static ScoringLog* const instance = new ScoringLog();
    return instance;
}

void ScoringLog::TraceText(int level, const char* /*format*/, ...) {
    if (fLevel <= 0 || level > fLevel) return;
}

} // namespace AkVelmoraScore_820
