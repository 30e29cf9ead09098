// The trace file, observed from outside: each case runs in a child process (the level is read
// once per process) in a fresh working directory, then the parent reads what is left there.

#include "neuralfit/common/NNTrace.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace nn_trace_test {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so comparisons with expected text fail
// without a separate check.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the child prepares or removes around its trace calls: a link in place of the log file, a
// link in place of the log folder, or the configuration deleted between two lines.
enum class Plant { kNothing, kFileLink, kFolderLink, kConfigRemoved };

class NNTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "neuralfit_trace_XXXXXX").string();
        // mkdtemp writes the final name into its argument, so the pattern must be modifiable and
        // is copied to fDir only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    void TearDown() override {
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ignored;
        fs::remove_all(fDir, ignored);
    }

    // Runs the trace calls in a child working in the temporary folder; the child's process id.
    pid_t Run(const char* config, Plant plant) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(fDir.c_str()) != 0) ::_exit(2);
            // The temporary stream is closed at the end of this statement, so the configuration is
            // complete on disk before the first trace call.
            if (config != nullptr) std::ofstream("component.cfg") << config;
            // The names contain the process id and the thread handle, so only the child can build
            // them, and it must do so before tracing to plant a link at the right place.
            const std::string folder = "log" + std::to_string(::getpid());
            const std::string file = std::to_string(static_cast<unsigned long>(::pthread_self())) + "_NNlog.log";
            if (plant == Plant::kFileLink) {
                ::mkdir(folder.c_str(), 0700);
                // A relative link target is resolved from the folder that holds the link, so
                // "../victim" leads back to the file in the working folder.
                if (::symlink("../victim", (folder + "/" + file).c_str()) != 0) ::_exit(3);
            }
            if (plant == Plant::kFolderLink) {
                ::mkdir("elsewhere", 0700);
                if (::symlink("elsewhere", folder.c_str()) != 0) ::_exit(3);
            }
            // With level 5 configured, the calls at 5 and 3 are written and the one at 6 is
            // dropped.
            AkNeural_820::logTrace(AkNeural_820::kNNTraceFile, 5, "Stop by Stopping Rule %d", 3);
            AkNeural_820::logTrace(AkNeural_820::kNNTraceFile, 6, "too detailed");
            if (plant == Plant::kConfigRemoved) std::remove("component.cfg");
            // The "%d" sits in an argument, not in the format, and must reach the file unchanged.
            AkNeural_820::logTrace(AkNeural_820::kNNTraceFile, 3, "%s", "a text with %d in it");
            AkNeural_820::logTrace("", 3, "no file name");
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Exit codes 2 and 3 mean that the setup failed; a crash while tracing fails here as well.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return child;
    }

    fs::path fDir;
};

TEST_F(NNTraceTest, LinesLandInAPrivateFileOfAPrivateFolder) {
    const pid_t child = Run("loglevel, 5\n", Plant::kNothing);
    const fs::path folder = fDir / ("log" + std::to_string(child));
    ASSERT_TRUE(fs::is_directory(folder));
    struct stat info;
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        ++files;
        const std::string name = entry.path().filename().string();
        // The part before the underscore is the child's thread handle, which the parent does not
        // know.
        EXPECT_EQ(name.substr(name.find('_')), "_NNlog.log");
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(ReadFile(entry.path()), "Stop by Stopping Rule 3\na text with %d in it\n");
    }
    EXPECT_EQ(files, 1);
}

TEST_F(NNTraceTest, WithoutTheConfigurationNothingIsWritten) {
    // The case without a file must come first, because later runs leave component.cfg in the
    // shared folder. The cast gives the list one element type, which a bare nullptr beside string
    // literals would prevent.
    for (const char* config : {static_cast<const char*>(nullptr), "loglevel, 0\n", "level, 5\n"}) {
        const pid_t child = Run(config, Plant::kNothing);
        EXPECT_FALSE(fs::exists(fDir / ("log" + std::to_string(child))));
    }
}

TEST_F(NNTraceTest, ARemovedConfigurationStopsTheLines) {
    const pid_t child = Run("loglevel, 5\n", Plant::kConfigRemoved);
    const fs::path folder = fDir / ("log" + std::to_string(child));
    ASSERT_TRUE(fs::is_directory(folder));
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        EXPECT_EQ(ReadFile(entry.path()), "Stop by Stopping Rule 3\n");
}

TEST_F(NNTraceTest, PlantedLinksAreNotFollowed) {
    std::ofstream(fDir / "victim") << "untouched\n";
    Run("loglevel, 5\n", Plant::kFileLink);
    EXPECT_EQ(ReadFile(fDir / "victim"), "untouched\n");
    // The second child has its own process id, so its link does not collide with the log folder
    // left by the first.
    Run("loglevel, 5\n", Plant::kFolderLink);
    EXPECT_TRUE(fs::is_empty(fDir / "elsewhere"));
}

}  // namespace nn_trace_test
