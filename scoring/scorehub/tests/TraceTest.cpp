// The scoring trace, observed from outside: each case runs the trace probe as a child process
// in a fresh temporary working directory (the level is read from "component.cfg" there on the
// first trace call of the process), then reads the files the probe left.
#include "scorehub/diag/ScoringTrace.h"

#include <gtest/gtest.h>

#include "ChildInTempDir.h"

#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

namespace trace_test {

namespace fs = std::filesystem;
using childdir::ReadFile;
using childdir::WriteFile;

struct ProbeRun {
    int exitCode = -1;
    int pid = 0;
    int thread = 0;
};

class ScoringTraceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(fDir.Path().empty()); }

    void Configure(const char* config) {
        if (config != nullptr) WriteFile(fDir.Path() / "component.cfg", config);
    }
    ProbeRun Run(const char* mode) {
        const childdir::ChildRun child = childdir::RunIn(fDir.Path(), AK_SCOREHUB_TRACE_PROBE, mode);
        ProbeRun run;
        run.exitCode = child.exitCode;
        std::istringstream fields(child.output);
        fields >> run.pid >> run.thread;
        return run;
    }
    fs::path LogDir(const ProbeRun& run) const { return fDir.Path() / ("log" + std::to_string(run.pid)); }
    fs::path ThreadFile(const ProbeRun& run, const char* name) const {
        return LogDir(run) / (std::to_string(run.thread) + "_" + name);
    }

    childdir::TempDir fDir{"scorehub_trace_"};
};

// The lines of the "levels" mode that a configured level lets through.
std::string LevelLines(int level) {
    std::string text;
    for (int line = 0; line <= 5; ++line)
        if (line <= level) text += "L" + std::to_string(line) + "\n";
    return text;
}

struct ConfigCase {
    const char* what;
    const char* config; // nullptr: no component.cfg
    int level;          // 0: off
};

TEST_F(ScoringTraceTest, ConfiguredLevelDecidesTheLinesWritten) {
    const std::vector<ConfigCase> cases = {
        {"no file", nullptr, 0},
        {"0 then 3", "loglevel,0\nloglevel,3\n", 3},
        {"negative", "loglevel,-2\n", 0},
        {"blanks, tabs and form feeds around", " \tloglevel\f ,\t 2 \n", 2},
        {"capitals", "LogLevel,3\n", 0},
        {"equals sign for the comma", "loglevel=3\n", 0},
        {"digits then letters", "loglevel,2abc\n", 2},
        {"letters", "loglevel,abc\n", 0},
        {"first positive wins", "other,9\nloglevel,4\nloglevel,1\n", 4},
        {"carriage return after the value", "loglevel,1\r\n", 1},
        {"a line past 63 characters is skipped", "loglevel,5                                                               x\nloglevel,1\n", 1},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.what);
        childdir::TempDir dir("scorehub_trace_");
        if (c.config != nullptr) WriteFile(dir.Path() / "component.cfg", c.config);
        const childdir::ChildRun child = childdir::RunIn(dir.Path(), AK_SCOREHUB_TRACE_PROBE, "levels");
        ASSERT_EQ(child.exitCode, 0);
        ProbeRun run;
        std::istringstream(child.output) >> run.pid >> run.thread;
        const fs::path logDir = dir.Path() / ("log" + std::to_string(run.pid));
        if (c.level <= 0) {
            EXPECT_FALSE(fs::exists(logDir)) << "no directory when tracing is off";
            continue;
        }
        EXPECT_EQ(ReadFile(logDir / (std::to_string(run.thread) + "_scoring.log")), LevelLines(c.level));
        EXPECT_EQ(ReadFile(logDir / "shared.log"), "shared\n");
        // Only the two files: the nameless line went nowhere.
        EXPECT_EQ(std::distance(fs::directory_iterator(logDir), fs::directory_iterator()), 2);
        struct stat info{};
        ASSERT_EQ(::stat(logDir.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat((logDir / "shared.log").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

TEST_F(ScoringTraceTest, RemovingTheFileStopsLinesAndTheFirstLevelHolds) {
    Configure("loglevel,3\n");
    const ProbeRun run = Run("remove");
    ASSERT_EQ(run.exitCode, 0);
    // "while-removed" is lost; the file rewritten with level 1 does not lower the level read
    // first, so the level-2 line "after" is written.
    EXPECT_EQ(ReadFile(ThreadFile(run, "scoring.log")), "before\nafter\n");
}

TEST_F(ScoringTraceTest, LongMessagesAreCutToTheirBuffer) {
    Configure("loglevel,1\n");
    const ProbeRun run = Run("long");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFile(LogDir(run) / "short.log"), std::string(kAkTraceBufferSize - 1, 'x') + "\n");
    EXPECT_EQ(ReadFile(LogDir(run) / "file.log"), std::string(kAkTraceBufferSize - 1, 'x') + "\n");
    EXPECT_EQ(ReadFile(LogDir(run) / "data.log"), std::string(20000, 'x') + "\n");
}

TEST_F(ScoringTraceTest, DirectLineBeforeTheLevelWasReadWritesNothing) {
    Configure("loglevel,1\n");
    const ProbeRun run = Run("direct");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFile(LogDir(run) / "direct.log"), "read\n");
}

TEST_F(ScoringTraceTest, PlantedLinksAreRefused) {
    Configure("loglevel,1\n");
    // A link in place of the directory: nothing lands where it points.
    ProbeRun run = Run("plant-dir");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_FALSE(fs::exists(fDir.Path() / "elsewhere"));
    EXPECT_TRUE(fs::is_symlink(LogDir(run)));

    // A link in place of the file: the victim is neither created nor written.
    WriteFile(fDir.Path() / "victim.txt", "untouched");
    run = Run("plant-file");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFile(fDir.Path() / "victim.txt"), "untouched");
}

TEST(ScoringTraceText, TrimmingTakesSpacesTabsAndFormFeedsOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""}, {" \t\f", ""}, {" a b ", "a b"}, {"\tloglevel\f", "loglevel"}, {"x\r", "x\r"}, {"\nx", "\nx"},
    };
    for (const auto& c : cases) EXPECT_EQ(trimWhitespace(c.first), c.second) << c.first;
}

}  // namespace trace_test
