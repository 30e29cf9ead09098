/*
 * Creates a uniquely named temporary file open for binary writing, and removes one by name. The
 * name stays empty on failure and removal skips an empty name, so a caller can clean up either
 * way.
 */
#include "knneval/KNNTempFile.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace AkVelmoraScore_820 {

std::FILE* KNNMakeTempFile(const std::string& prefix, const std::string& stem, const std::string& extension,
                           std::string& name) {
    name.clear();
    std::string base = prefix;
    if (base.empty()) {
        const char* dir = std::getenv("TMPDIR");
        base = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
        if (base.back() != '/') base += '/';
    }
    const std::string suffix = "." + extension;
    // The six X characters are replaced by mkstemps. Prefix "/tmp/", stem "a" and extension "csv"
    // give "/tmp/aXXXXXX.csv" and a suffix length of 4, dot included.
    std::string pattern = base + stem + "XXXXXX" + suffix;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkstemps opens with O_CREAT | O_EXCL and mode 0600, so a planted file or link fails.
    const int fd = ::mkstemps(buffer.data(), static_cast<int>(suffix.size()));
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::unlink(buffer.data());
        ::close(fd);
        return nullptr;
    }
    name.assign(buffer.data());
    return file;
}

void KNNRemoveTempFile(const std::string& name) {
    if (!name.empty()) std::remove(name.c_str());
}

} // namespace AkVelmoraScore_820
