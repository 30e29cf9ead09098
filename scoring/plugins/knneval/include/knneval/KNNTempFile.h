#ifndef KNNEVAL_KNNTEMPFILE_H
#define KNNEVAL_KNNTEMPFILE_H

#include <cstdio>
#include <string>

namespace AkVelmoraScore_820 {

// Creates a new temporary file exclusively with mode 0600 and opens it for writing. With a
// prefix the name is prefix + stem + six random characters + "." + extension (a directory
// prefix ends with its separator); without one the file goes into $TMPDIR, else /tmp. Never
// follows a link and never reuses a file. On failure the name is empty and null is returned.
std::FILE* KNNMakeTempFile(const std::string& prefix, const std::string& stem, const std::string& extension,
                           std::string& name);

// Removes a temporary file by name; an empty name or a missing file is ignored.
void KNNRemoveTempFile(const std::string& name);

} // namespace AkVelmoraScore_820

#endif
