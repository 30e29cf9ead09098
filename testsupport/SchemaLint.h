#ifndef AK_TESTSUPPORT_SCHEMALINT_H
#define AK_TESTSUPPORT_SCHEMALINT_H

// Validation of written documents against an XML schema with xmllint, for the test suites that
// check their output against the published schemas. The tests skip when xmllint is not there.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace aktest {

// The xmllint program on the PATH, empty when there is none.
inline std::string FindXmllint() {
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/xmllint";
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

struct LintResult {
    int exitCode = -1;
    std::string output;
};

// Validates the text against the schema with xmllint; the text goes through a private
// temporary file, removed afterwards.
inline LintResult Validate(const std::string& xmllint, const std::string& schema, const std::string& text) {
    LintResult result;
    std::string path = (std::filesystem::temp_directory_path() / "aklintXXXXXX").string();
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        result.output = "mkstemp failed";
        return result;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (written) {
        const std::string command =
            "'" + xmllint + "' --noout --nonet --schema '" + schema + "' '" + path + "' 2>&1";
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buf[512];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
                result.output.append(buf, n);
            const int status = ::pclose(pipe);
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    std::remove(path.c_str());
    return result;
}

} // namespace aktest

#endif
