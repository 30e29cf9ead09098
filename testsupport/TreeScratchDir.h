#ifndef TESTSUPPORT_TREESCRATCHDIR_H
#define TESTSUPPORT_TREESCRATCHDIR_H

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

// A private temporary folder for the tree tests (mkdtemp under the system's temporary
// folder), removed with everything in it when the object goes.
class TreeScratchDir {
public:
    TreeScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tree-testXXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) != nullptr) fPath = buf.data();
    }
    ~TreeScratchDir() {
        std::error_code ec;
        if (!fPath.empty()) std::filesystem::remove_all(fPath, ec);
    }
    TreeScratchDir(const TreeScratchDir&) = delete;
    TreeScratchDir& operator=(const TreeScratchDir&) = delete;

    const std::string& Path() const { return fPath; }
    std::string operator/(const std::string& name) const { return fPath + "/" + name; }

    // Entries whose names begin with "skf" or "skd", anywhere below the folder.
    int CacheEntries() const {
        int n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(fPath)) {
            const std::string name = e.path().filename().string();
            if (name.compare(0, 3, "skf") == 0 || name.compare(0, 3, "skd") == 0) ++n;
        }
        return n;
    }
    // True when every folder below is 0700 and every file 0600.
    bool PrivateModes() const {
        for (const auto& e : std::filesystem::recursive_directory_iterator(fPath)) {
            struct stat info;
            if (lstat(e.path().c_str(), &info) != 0) return false;
            const unsigned mode = info.st_mode & 07777;
            if (S_ISDIR(info.st_mode) ? mode != 0700 : mode != 0600) return false;
        }
        return true;
    }

    std::string fPath;
};

#endif
