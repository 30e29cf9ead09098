#ifndef TESTSUPPORT_CHILDINTEMPDIR_H
#define TESTSUPPORT_CHILDINTEMPDIR_H

// A fresh temporary working directory per test, and a helper program run as a child process in
// it: for code that reads its configuration from the working directory once per process (the
// scoring traces), so each case starts from a clean process and a clean directory.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace childdir {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A temporary directory "<TMPDIR or /tmp>/<prefix>XXXXXX", removed with everything in it when
// the object goes.
class TempDir {
public:
    explicit TempDir(const char* prefix) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) fPath = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!fPath.empty()) fs::remove_all(fPath, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when the directory could not be made.
    const fs::path& Path() const { return fPath; }

private:
    fs::path fPath;
};

struct ChildRun {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string output; // its standard output
};

// Runs `program` with the one argument `mode` in `dir`; the caller's working directory stays as
// it is (only the child changes directory).
inline ChildRun RunIn(const fs::path& dir, const char* program, const char* mode) {
    ChildRun run;
    int fds[2];
    if (::pipe(fds) != 0) return run;
    const std::string where = dir.string();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], STDOUT_FILENO);
        if (::chdir(where.c_str()) != 0) ::_exit(126);
        char* const argv[] = {const_cast<char*>(program), const_cast<char*>(mode), nullptr};
        ::execv(program, argv);
        ::_exit(127);
    }
    ::close(fds[1]);
    char chunk[256];
    ssize_t got;
    while ((got = ::read(fds[0], chunk, sizeof chunk)) > 0) run.output.append(chunk, static_cast<size_t>(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace childdir

#endif
