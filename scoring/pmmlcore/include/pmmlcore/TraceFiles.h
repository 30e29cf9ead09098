#ifndef PMMLCORE_TRACEFILES_H
#define PMMLCORE_TRACEFILES_H

#include <cstddef>
#include <string>

namespace AkVelmoraScore_820 {

/// The file handling that every diagnostic trace of the scoring side shares: the configuration
/// file that switches a trace on, and the private directory and files its lines go to. A trace
/// never reports a failure: what cannot be read or written is lost silently.
namespace TraceFiles {

/// The text without leading and trailing spaces, tabs and form feeds (nothing else); empty when
/// nothing else is in it.
std::string TrimWhitespace(const std::string& text);

/// The level that `configFile` (opened by that name, so relative to the working directory) sets:
/// the first line "key, n" whose trimmed key equals `key` exactly and whose value, read like
/// atoi (saturated instead of overflowing), is positive. Lines longer than 63 characters are
/// skipped whole. 0 when the file cannot be read or no line qualifies.
int ReadConfiguredLevel(const char* configFile, const char* key);

/// Makes the directory `name` private to this user (0700) or reuses it when it is a real
/// directory owned by this user, and answers an open descriptor of it (the caller closes it);
/// -1 when it cannot be made, is not a directory, is a symbolic link or belongs to another user.
/// Opening it without following a link and checking the opened directory leaves no gap between
/// the check and the use.
int OpenPrivateDir(const char* name);

/// Appends the text and a newline, in one write, to `fileName` relative to the directory
/// `dirFd`; the file is created 0600 and never opened through a symbolic link. A file that
/// cannot be opened loses the line.
void AppendLine(int dirFd, const char* fileName, const char* text, size_t size);

} // namespace TraceFiles
} // namespace AkVelmoraScore_820

#endif
