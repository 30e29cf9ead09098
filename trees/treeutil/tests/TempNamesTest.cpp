/*
 * Checks how temporary names, files and folders are made, and how files are opened. A generated
 * name joins the folder, a prefix, the process id in hex and a counter in hex; generating it
 * creates nothing, while the create functions claim a name on disk. The tests work in scratch
 * folders and rely on the counter moving on only when a name is taken. Permissions, links and
 * failures are checked along with the names.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TreeUtilFixture.h"
#include "treeutil/SkUtils.h"
#include "treeutil/SkUtilsException.h"

namespace temp_names_test {

using namespace skg_800;

// The buffer has ample room: a 32-bit value takes at most eight hex digits and the terminator.
std::string Hex(unsigned x) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", x);
    return buf;
}

// The counter part of a name made by GenerateTempName with prefix "skf" and extension "tmp".
std::string CounterOf(const std::string& name, const std::string& dirPart) {
    // With process id 4660, which is 1234 in hex, and folder part "/d/", the head is "/d/skf1234";
    // from "/d/skf12340.tmp" the counter left over is "0".
    const std::string head = dirPart + "skf" + Hex(static_cast<unsigned>(getpid()));
    EXPECT_EQ(name.compare(0, head.size(), head), 0) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp") << name;
    return name.substr(head.size(), name.size() - head.size() - 4);
}

// The stream closes before the function returns, so the file is there for the next call.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// Comparing whole names works because each call repeats the same counter as long as no file of
// that name exists.
TEST(TreeTempNames, FolderPartsAndCounter) {
    ScratchDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string withSlash = dir.Path() + "/";
    const std::string first = GenerateTempName(dir.Path().c_str(), "skf", "tmp");
    const std::string counter = CounterOf(first, withSlash);
    // The same name with a trailing slash; nothing created, so the counter has not moved.
    EXPECT_EQ(GenerateTempName(withSlash.c_str(), "skf", "tmp"), first);
    // A folder ending with a backslash gets no "/" added; no folder gives a bare name.
    const std::string back = GenerateTempName("C:\\tmp\\", "skf", "tmp");
    EXPECT_EQ(back.compare(0, 7, "C:\\tmp\\"), 0) << back;
    EXPECT_EQ(back.substr(7), first.substr(withSlash.size()));
    EXPECT_EQ(GenerateTempName(nullptr, "skf", "tmp"), first.substr(withSlash.size()));
    EXPECT_EQ(GenerateTempName("", "skf", "tmp"), first.substr(withSlash.size()));
    // Without an extension the dot goes too, hence four characters less than with ".tmp".
    EXPECT_EQ(GenerateTempName(dir.Path().c_str(), "skf", nullptr), first.substr(0, first.size() - 4));

    // When the file exists the next counter is used, and it stays there.
    Touch(first);
    const std::string second = GenerateTempName(dir.Path().c_str(), "skf", "tmp");
    // The counter is hex, so it is parsed in base 16 before adding one: "f" is followed by "10".
    EXPECT_EQ(CounterOf(second, withSlash), Hex(static_cast<unsigned>(std::stoul(counter, nullptr, 16)) + 1));
    // The second name was not created on disk, so asking again gives it once more.
    EXPECT_EQ(GenerateTempName(dir.Path().c_str(), "skf", "tmp"), second);
    // Too long a name is refused.
    EXPECT_EQ(GenerateTempName(std::string(1100, 'd').c_str(), "skf", "tmp"), "");
}

// Eight threads create 500 files each in one folder. A name handed out twice would make the set
// smaller than 4000.
TEST(TreeTempFiles, ThreadsGetDistinctPrivateFiles) {
    ScratchDir dir;
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::vector<std::vector<std::string>> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread appends to its own list, and the outer vector was sized beforehand, so
            // nothing shared is resized.
            for (int i = 0; i < kEach; ++i) names[t].push_back(CreateTempFile(dir.Path().c_str(), "skf", "tmp"));
        });
    }
    for (std::thread& th : threads) th.join();
    std::set<std::string> all;
    for (const auto& list : names) all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    std::size_t onDisk = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        ++onDisk;
        // Files must be readable and writable by their owner alone.
        EXPECT_EQ(ModeOf(entry.path().string()), 0600u) << entry.path();
        EXPECT_EQ(all.count(entry.path().string()), 1u);
    }
    EXPECT_EQ(onDisk, all.size());
}

// A link is placed at the very name that would be used next. Creation must pass over it and leave
// both the link and what it points to unchanged, whether or not the target exists.
TEST(TreeTempFiles, PlantedSymlinksAreSkipped) {
    ScratchDir dir;
    const std::string target = dir / "target";
    std::ofstream(target) << "keep";
    for (bool dangling : {false, true}) {
        // Generating does not use the name up, so this is the one CreateTempFile would try first.
        const std::string next = GenerateTempName(dir.Path().c_str(), "skf", "tmp");
        const std::string pointsTo = dangling ? dir / "nothing-here" : target;
        ASSERT_EQ(symlink(pointsTo.c_str(), next.c_str()), 0);
        int fd = -1;
        const std::string made = CreateTempFile(dir.Path().c_str(), "skf", "tmp", &fd);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(write(fd, "abc", 3), 3);
        close(fd);
        EXPECT_NE(made, next);
        EXPECT_EQ(ModeOf(made), 0600u);
        EXPECT_TRUE(std::filesystem::is_symlink(next));
        // Opening through the dangling link with creation allowed would have made this file.
        EXPECT_FALSE(std::filesystem::exists(dir / "nothing-here"));
    }
    std::ifstream in(target);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
}

// FAIL is reached only if the call returns, so a missing exception cannot pass unnoticed.
TEST(TreeTempFiles, FailureThrows) {
    try {
        CreateTempFile("/nonexistent-folder-for-tree-tests", "skf", "tmp");
        FAIL() << "no exception";
    } catch (const SkUtilsException& e) {
        EXPECT_STREQ(e.what(), "Error opening file");
    }
}

TEST(TreeTempFolders, PrivateFolderInTheChosenPlace) {
    ScratchDir dir;
    const std::string made = CreateTempSubDirectory(dir.Path());
    ASSERT_FALSE(made.empty());
    // Four more characters than the folder path cover the slash and the three-letter prefix.
    EXPECT_EQ(made.compare(0, dir.Path().size() + 4, dir.Path() + "/skd"), 0) << made;
    EXPECT_TRUE(IsValidDirectory(made));
    EXPECT_EQ(ModeOf(made), 0700u);
    const std::string other = CreateTempSubDirectory(dir.Path(), "atd");
    EXPECT_NE(other, made);
    EXPECT_EQ(other.compare(0, dir.Path().size() + 4, dir.Path() + "/atd"), 0) << other;
    // Failure answers an empty name.
    EXPECT_EQ(CreateTempSubDirectory(dir.Path(), "missing/skd"), "");
    // A folder that is not valid falls back to the working folder.
    const std::string saved = GetCurrentFolder();
    // The working folder belongs to the whole process, so it is moved into the scratch folder for
    // the fallback check and put back below.
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    const std::string here = CreateTempSubDirectory(dir / "no-such-folder");
    EXPECT_EQ(here.compare(0, 3, "skd"), 0) << here;
    EXPECT_TRUE(IsValidDirectory(dir / here));
    // The scratch path may contain links, while the working folder is reported with links
    // resolved; canonical makes the two comparable.
    EXPECT_EQ(GetCurrentFolder(), std::filesystem::canonical(dir.Path()).string());
    ASSERT_EQ(chdir(saved.c_str()), 0);
    // RemoveFolder removes only an empty folder.
    Touch(made + "/f");
    // The folder still holds f, so removal is refused; once f is gone the same call returns 0.
    EXPECT_EQ(RemoveFolder(made), -1);
    std::filesystem::remove(made + "/f");
    EXPECT_EQ(RemoveFolder(made), 0);
    EXPECT_FALSE(IsValidDirectory(made));
    EXPECT_FALSE(IsValidDirectory(""));
    EXPECT_FALSE(IsValidDirectory(dir / "target-file-missing"));
}

// Mode "wb" adds to an existing file instead of emptying it, so two writes of two bytes leave
// four.
TEST(TreeOpenFile, AppendsCreatesPrivateAndNeverFollowsLinks) {
    ScratchDir dir;
    const std::string name = dir / "data.bin";
    int fd = OpenFile(name, "wb");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "ab", 2), 2);
    close(fd);
    EXPECT_EQ(ModeOf(name), 0600u);
    fd = OpenFile(name, "wb");
    EXPECT_EQ(write(fd, "cd", 2), 2);
    close(fd);
    fd = OpenFile(name, "rb");
    // Zero-filled, so the four bytes read are followed by a terminator and can be compared as a
    // string.
    char buf[8] = {};
    EXPECT_EQ(read(fd, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(write(fd, "x", 1), -1);  // read-only
    close(fd);
    fd = OpenFile(name, "rb");
    // The descriptor must not be inherited by a program started with exec.
    EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    close(fd);
    const std::string link = dir / "link.bin";
    ASSERT_EQ(symlink(name.c_str(), link.c_str()), 0);
    // The link points to a good file that opens under its own name, so the refusal is due to the
    // link alone.
    EXPECT_EQ(OpenFile(link, "wb"), -1);
    EXPECT_EQ(OpenFile(link, "rb"), -1);
    EXPECT_GT(GetMaxOpenFiles(), 2);
}

}  // namespace temp_names_test
