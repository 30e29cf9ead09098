#ifndef PMMLCORE_SCORINGLOG_H
#define PMMLCORE_SCORINGLOG_H

namespace AkVelmoraScore_820 {

/// The process-wide diagnostic trace of the scoring core and the model plug-ins. Tracing is
/// off in this build: TraceText returns before formatting anything.
class ScoringLog {
public:
    /// The one trace object, made on the first call (safely when several threads make the first
    /// call at once); never null, never destroyed.
    static ScoringLog* GetInstance();
    /// Appends one formatted line to the trace when its level is switched on; off here.
    void TraceText(int level, const char* format, ...);
    /// The highest level written; 0 means off.
    int GetLevel() const { return fLevel; }

private:
    ScoringLog() = default;
    int fLevel = 0;
};

} // namespace AkVelmoraScore_820

#endif
