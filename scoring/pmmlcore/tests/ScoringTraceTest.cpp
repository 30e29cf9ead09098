// The scoring trace, observed from outside: each case runs the trace probe as a child process
// in a fresh temporary working directory (the trace object reads "vl.cfg" from the working
// directory once, when it is made), then reads what the probe left there.
#include "pmmlcore/ScoringLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace scoring_trace_test {

namespace fs = std::filesystem;

struct ProbeRun {
    int exitCode = -1;
    int pid = 0;
    int level = -1;
    unsigned long mainThread = 0;
    unsigned long workerThread = 0;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A temporary working directory of its own, removed with everything in it at the end.
class TraceDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                              "/pmmlcore_trace_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        if (!fDir.empty()) fs::remove_all(fDir, ignored);
    }

    // Runs the probe with `mode` in the temporary directory; the test's own working directory
    // stays as it is (only the child changes directory).
    ProbeRun RunProbe(const char* mode) {
        ProbeRun run;
        int fds[2];
        if (::pipe(fds) != 0) return run;
        const std::string dir = fDir.string();
        const char* probe = AK_PMMLCORE_TRACE_PROBE;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            ::dup2(fds[1], STDOUT_FILENO);
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            char* const argv[] = {const_cast<char*>(probe), const_cast<char*>(mode), nullptr};
            ::execv(probe, argv);
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string out;
        char chunk[256];
        ssize_t got;
        while ((got = ::read(fds[0], chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<size_t>(got));
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream fields(out);
        fields >> run.pid >> run.level >> run.mainThread >> run.workerThread;
        return run;
    }

    fs::path LogDir(const ProbeRun& run) const { return fDir / ("log" + std::to_string(run.pid)); }
    static std::string TraceFile(unsigned long thread) {
        return std::to_string(thread) + "_scoring_trace.log";
    }

    fs::path fDir;
};

// The lines the probe's "lines" mode writes from its main thread, by configured level.
std::string MainLinesAt(int level) {
    std::string text = "Enter:probe\n";
    if (level >= 2) text += "Model name is :TreeModel\n";
    if (level >= 3) text += "Error message : bad value\n";
    return text + "Exit:probe\n";
}

struct ConfigCase {
    const char* what;
    const char* config; // nullptr: no vl.cfg at all
    int level;          // the level it switches on; 0 for off
};

TEST_F(TraceDirTest, ConfigurationFileSetsTheLevelAndTheLinesWritten) {
    const std::string longLine = std::string(70, 'a') + ", 3\ntrace_leve, 1\n";
    const std::string longTail = std::string(63, 'a') + "trace_leve, 3\n";
    const ConfigCase cases[] = {
        {"level 2", "trace_leve, 2\n", 2},
        {"eleven-character key", "trace_level, 3\n", 0},
        {"nine-character key", "trace_lev, 3\n", 0},
        {"upper case", "TRACE_LEVE, 3\n", 0},
        {"0, then 3", "trace_leve, 0\ntrace_leve, 3\n", 3},
        {"negative, other key, no comma, then 2",
         "trace_leve, -1\nloglevel, 3\ntrace_leve 3\ntrace_leve, 2\n", 2},
        {"first positive value wins", "trace_leve, 1\ntrace_leve, 3\n", 1},
        {"only invalid lines", "trace_leve, 0\ntrace_leve,\n", 0},
        {"no file", nullptr, 0},
        {"empty file", "", 0},
        {"blanks, tabs, form feeds trimmed", " \t\ftrace_leve \f\t,\t 3 \f\n", 3},
        {"carriage return in the key is not trimmed", "trace_leve\r, 2\n", 0},
        {"carriage return after the value: read like atoi", "trace_leve, 2\r\n", 2},
        {"value read like atoi", "trace_leve, 2abc\n", 2},
        {"no final newline", "trace_leve, 3", 3},
        {"second comma belongs to the value", "trace_leve, 2, 3\n", 2},
        {"a line over 63 characters is skipped, reading goes on", longLine.c_str(), 1},
        {"the tail of a long line is not a line of its own", longTail.c_str(), 0},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.config != nullptr) WriteFile(fDir / "vl.cfg", c.config);
        const ProbeRun run = RunProbe("lines");
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.level, c.level);
        const fs::path logDir = LogDir(run);
        if (c.level == 0) {
            // Off: not even the directory is made.
            EXPECT_FALSE(fs::exists(fs::symlink_status(logDir)));
            continue;
        }
        ASSERT_TRUE(fs::is_directory(fs::symlink_status(logDir)));
        struct stat info;
        ASSERT_EQ(::stat(logDir.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(ReadFile(logDir / TraceFile(run.mainThread)), MainLinesAt(c.level));
        // The worker thread writes to its own file.
        ASSERT_NE(run.workerThread, run.mainThread);
        EXPECT_EQ(ReadFile(logDir / TraceFile(run.workerThread)), "Enter:worker\n");
        ASSERT_EQ(::stat((logDir / TraceFile(run.mainThread)).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(logDir)) {
            (void)entry;
            ++files;
        }
        EXPECT_EQ(files, 2u);
    }
}

TEST_F(TraceDirTest, LongTextIsCutTo102399Bytes) {
    WriteFile(fDir / "vl.cfg", "trace_leve, 1\n");
    const ProbeRun run = RunProbe("long");
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.level, 1);
    const std::string expected = std::string(102399, 'x') + "\nExit:probe\n";
    const std::string written = ReadFile(LogDir(run) / TraceFile(run.mainThread));
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
}

TEST_F(TraceDirTest, SymlinkedLogDirectoryIsRefused) {
    WriteFile(fDir / "vl.cfg", "trace_leve, 3\n");
    fs::create_directory(fDir / "elsewhere");
    const ProbeRun run = RunProbe("plant-dir");
    ASSERT_EQ(run.exitCode, 0);
    // No trace at all, silently: the level reads off and nothing lands behind the link.
    EXPECT_EQ(run.level, 0);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(LogDir(run))));
    EXPECT_TRUE(fs::is_empty(fDir / "elsewhere"));
}

TEST_F(TraceDirTest, SymlinkedTraceFileIsRefused) {
    WriteFile(fDir / "vl.cfg", "trace_leve, 3\n");
    WriteFile(fDir / "victim.txt", "untouched\n");
    const ProbeRun run = RunProbe("plant-file");
    ASSERT_EQ(run.exitCode, 0);
    // The probe made log<pid> itself (0700) before the trace object: a real directory of this
    // user is reused, so tracing is on; only the linked file is refused.
    EXPECT_EQ(run.level, 3);
    EXPECT_EQ(ReadFile(fDir / "victim.txt"), "untouched\n");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(LogDir(run) / TraceFile(run.mainThread))));
    // Another thread's file is not affected by the planted link.
    EXPECT_EQ(ReadFile(LogDir(run) / TraceFile(run.workerThread)), "Enter:worker\n");
}

TEST(ScoringLog, TrimWhitespaceTrimsSpacesTabsAndFormFeedsOnly) {
    using AkVelmoraScore_820::ScoringLog;
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"", ""},
        {" \t\f", ""},
        {"a", "a"},
        {" \t a b \f", "a b"},
        {"\ra\n", "\ra\n"},
        {"\va\v", "\va\v"},
        {"\f\ra \t", "\ra"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScoringLog::TrimWhitespace(c.text), c.trimmed) << c.text;
}

}  // namespace scoring_trace_test
