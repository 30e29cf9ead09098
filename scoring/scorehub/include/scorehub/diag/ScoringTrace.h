#ifndef SCOREHUB_SCORINGTRACE_H
#define SCOREHUB_SCORINGTRACE_H

#include <cstddef>
#include <string>

// The diagnostic trace of the scoring road: printf-style lines appended to text files when the
// optional file "component.cfg" in the working directory names a positive "loglevel". scorehub
// alone exports these functions; the score parsers and the front end call scorehub's, so one
// process has one cached level for all of them.
//
// A line is written when the cached level is positive and at least the line's level, and
// "component.cfg" still exists when the line is written (removing the file stops tracing at once;
// a changed level is not seen after the first read). Lines go to "log<pid>/<file>" or, with the
// thread prefix, "log<pid>/<thread number>_<file>" in the working directory. The directory is
// made private (0700) or reused only when it is a real directory of this user; files are created
// 0600 and never opened through a symbolic link. Nothing is reported: a line that cannot be
// written is lost.

/// Size of the message buffer of logTrace and logTraceFile; a message is cut to one byte less.
constexpr size_t kAkTraceBufferSize = 10240;
/// Size of the message buffer of logTraceData; a message is cut to one byte less.
constexpr size_t kAkTraceDataBufferSize = 102400;

/// The text without leading and trailing spaces, tabs and form feeds; empty when nothing else.
std::string trimWhitespace(const std::string& text);
/// True when "component.cfg" can be opened for reading.
bool isConfigFileExist();
/// The level "component.cfg" configures: the first "loglevel" line with a positive value; 0 when
/// the file is absent or names none. Caches nothing.
int GetConfigTraceLevel();
/// The same reading as GetConfigTraceLevel.
int log_Level();
/// Reads the level with GetConfigTraceLevel, caches it for the formatting calls and answers it.
int SetLogLevel();
/// Makes (or reuses) the trace directory "log<pid>" and answers its name; empty when it was
/// refused (cannot be made, not a directory, a symbolic link, another user's).
std::string makeLogDir();
/// Writes `message` and a newline as one line of `fileName` (with the thread prefix when
/// `threadPrefix`) when "component.cfg" exists and the cached level is positive and at least
/// `level`. Before the level was read (by a formatting call or SetLogLevel) nothing is written.
/// Always answers 0.
int Log_Trace(const std::string& fileName, bool threadPrefix, int level, const std::string& message);
/// Formats like printf into a 10240-byte buffer and writes the line with the thread prefix;
/// the level is read from "component.cfg" on the first call. Nothing is formatted when the
/// level does not allow the line; an empty file name writes nothing.
void logTrace(const char* fileName, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
/// As logTrace, with the thread prefix chosen by the caller.
void logTraceFile(const char* fileName, bool threadPrefix, int level, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
/// As logTraceFile, with a 102400-byte buffer for long dumps.
void logTraceData(const char* fileName, bool threadPrefix, int level, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

#endif
