#ifndef PMMLCORE_SCORINGLOG_H
#define PMMLCORE_SCORINGLOG_H

#include <cstddef>
#include <string>

namespace AkVelmoraScore_820 {

/// The process-wide diagnostic trace of the scoring core and the model plug-ins.
///
/// Off unless the file "vl.cfg" in the working directory holds a line "trace_leve, <n>" with a
/// positive n when the trace object is made. When on, every thread appends its lines to its
/// own file "log<pid>/<thread id>_scoring_trace.log" in the working directory. The directory is
/// made private (0700) or reused only when it is a real directory owned by this process's user;
/// files are opened without following symbolic links and made 0600. Tracing never reports a
/// failure: a refused directory or file means the lines are lost.
class ScoringLog {
public:
    /// The one trace object, made on the first call (safely when several threads make the first
    /// call at once); never null, never destroyed.
    static ScoringLog* GetInstance();

    /// A trace object of its own: level 0, no directory, then Initialize().
    ScoringLog();
    ~ScoringLog();
    ScoringLog(const ScoringLog&) = delete;
    ScoringLog& operator=(const ScoringLog&) = delete;

    /// Reads "vl.cfg" from the working directory; when it sets a positive level, makes the log
    /// directory. A missing file, no valid line or a refused directory leave tracing off.
    void Initialize();

    /// Makes (or reuses) "log<pid>" in the working directory and keeps it open for the trace
    /// files. Answers the directory name, or an empty text when the directory was refused (it
    /// cannot be made, is not a directory, is a symbolic link or belongs to another user).
    std::string MakeLogDir();

    /// The text without leading and trailing spaces, tabs and form feeds (nothing else).
    static std::string TrimWhitespace(const std::string& text);

    /// Appends one line, formatted like printf and cut to 102,399 bytes, to the calling thread's
    /// file when the configured level is positive and at least `level`. Returns after comparing
    /// the levels, before reading the format, when it is not. The format must be a literal:
    /// texts taken from documents go in as "%s" arguments.
    void TraceText(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    /// Appends the text and a newline to "<dir>/<thread id>_<name>.log" (perThread) or
    /// "<dir>/<name>.log" when the configured level is positive and at least `level`; the file
    /// is opened and closed for this one line. A file that cannot be opened loses the line.
    void Trace(const std::string& text, int level, bool perThread, const char* name);

    /// The highest level written; 0 means off.
    int GetLevel() const { return fLevel; }
    /// The log directory's name; empty while tracing is off.
    const std::string& GetLogDir() const { return fLogDir; }

    /// Size of the formatting buffer; a formatted text is cut to one byte less.
    static constexpr size_t kTraceBufferSize = 102400;

private:
    /// Opens the line's file relative to the log directory, appends text + newline, closes it.
    void WriteLine(const char* text, size_t size, bool perThread, const char* name);

    int fLevel = 0;
    std::string fLogDir;
    int fLogDirFd = -1; ///< the log directory, opened once; trace files are opened relative to it
};

} // namespace AkVelmoraScore_820

#endif
