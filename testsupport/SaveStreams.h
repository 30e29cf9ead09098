#ifndef TESTSUPPORT_SAVESTREAMS_H
#define TESTSUPPORT_SAVESTREAMS_H

// Files and stream buffers for the tests of saved states: a temporary file of a test's own, a
// buffer that fails every write, and one that calls back on the first write.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <streambuf>
#include <string>
#include <unistd.h>

namespace savestreams {

/// A file of its own in the temporary folder, removed at the end.
class TempFile {
public:
    TempFile() {
        char name[] = "/tmp/ak_save_testXXXXXX";
        const int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        close(fd);
        fPath = name;
    }
    ~TempFile() { std::remove(fPath.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return fPath; }
    std::string Read() const {
        std::ifstream in(fPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& bytes) const {
        std::ofstream out(fPath, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

private:
    std::string fPath;
};

/// Fails every write without throwing.
class FailingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

/// Calls back once, on the first write; what is written goes nowhere.
class CallbackBuffer : public std::streambuf {
public:
    explicit CallbackBuffer(std::function<void()> f) : fCall(std::move(f)) {}

protected:
    int_type overflow(int_type c) override {
        Once();
        return c;
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        Once();
        return n;
    }

private:
    void Once() {
        if (fCall) {
            auto f = std::move(fCall);
            fCall = nullptr;
            f();
        }
    }
    std::function<void()> fCall;
};

} // namespace savestreams

#endif
