#ifndef AK_TESTSUPPORT_DESCRIPTORCAPTURE_H
#define AK_TESTSUPPORT_DESCRIPTORCAPTURE_H

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace aktest {

// While it lives, one file descriptor (standard output unless told otherwise) points at a
// temporary file made with mkstemp, so that printf, std::cout, fprintf and raw writes to the
// descriptor are all caught. Text() flushes the C and C++ streams, puts the descriptor back and
// answers what was written. A failed expectation made while the capture runs is printed into the
// captured text, so a test asserts on the text after Text().
class DescriptorCapture {
public:
    explicit DescriptorCapture(int fd = STDOUT_FILENO) : fFd(fd) {
        Flush();
        std::string path = (std::filesystem::temp_directory_path() / "ak_capture_XXXXXX").string();
        fFile = ::mkstemp(path.data());
        if (fFile < 0) return;
        ::unlink(path.c_str());
        fSaved = ::dup(fFd);
        if (fSaved >= 0 && ::dup2(fFile, fFd) >= 0) fOk = true;
    }
    ~DescriptorCapture() { Text(); }
    DescriptorCapture(const DescriptorCapture&) = delete;
    DescriptorCapture& operator=(const DescriptorCapture&) = delete;

    // False when the temporary file or the descriptor copy could not be made.
    bool Ok() const { return fOk; }

    // Ends the capture (on the first call) and answers what was written meanwhile.
    const std::string& Text() {
        if (fDone) return fText;
        fDone = true;
        Flush();
        if (fSaved >= 0) {
            ::dup2(fSaved, fFd);
            ::close(fSaved);
        }
        if (fFile >= 0) {
            ::lseek(fFile, 0, SEEK_SET);
            char buf[4096];
            ssize_t got = 0;
            while ((got = ::read(fFile, buf, sizeof buf)) > 0) fText.append(buf, static_cast<std::size_t>(got));
            ::close(fFile);
        }
        return fText;
    }

private:
    static void Flush() {
        std::cout.flush();
        std::cerr.flush();
        std::clog.flush();
        std::fflush(nullptr);
    }

    int fFd;
    int fFile = -1;
    int fSaved = -1;
    bool fOk = false;
    bool fDone = false;
    std::string fText;
};

} // namespace aktest

#endif
