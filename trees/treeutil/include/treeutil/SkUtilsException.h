#ifndef TREEUTIL_SKUTILSEXCEPTION_H
#define TREEUTIL_SKUTILSEXCEPTION_H

#include <stdexcept>
#include <string>

namespace SkUtils_800 {
extern const char* const FileOpenError;   // "Error opening file"
extern const char* const FileSeekError;   // "Error seeking in file"
extern const char* const FileReadError;   // "Error reading from file"
extern const char* const FileWriteError;  // "Error writing to file"
} // namespace SkUtils_800

namespace skg_800 {

// The tree utilities' exception: a failure of a temporary file or folder ("Error opening file").
class SkUtilsException : public std::runtime_error {
public:
    explicit SkUtilsException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace skg_800

#endif
