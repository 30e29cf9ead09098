#ifndef NEURALFIT_NNTRACE_H
#define NEURALFIT_NNTRACE_H

namespace AkNeural_820 {

/// The file the training drivers and optimizers trace to.
extern const char* const kNNTraceFile;
/// Level of the optimizers' stop and test-error lines.
constexpr int kTraceDetail = 5;
/// Level of the drivers' progress lines.
constexpr int kTraceProgress = 3;
/// The longest trace line, in characters; a longer text is cut.
constexpr int kTraceLineChars = 10240;

/// Appends one formatted line to "log<pid>/<thread id>_<fileName>" in the working directory.
/// The level comes, once per process, from the first line "loglevel, <n>" with a positive n of
/// the file "component.cfg" in the working directory (0, tracing off, without one); a line
/// above that level, an empty file name, or a configuration file removed since writes nothing.
/// The folder is made private to the user (0700) and must be the user's own real folder, the
/// trace file is made 0600 and never opened through a link. Never fails to the caller. Texts
/// known only at run time belong in the arguments ("%s"), never in the format.
void logTrace(const char* fileName, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

} // namespace AkNeural_820

#endif
