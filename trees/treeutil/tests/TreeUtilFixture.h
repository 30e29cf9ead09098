/*
 * Gives the tests a scratch folder type and a reader of permission bits.
 */
#ifndef TREEUTIL_TESTS_TREEUTILFIXTURE_H
#define TREEUTIL_TESTS_TREEUTILFIXTURE_H

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TreeScratchDir.h"

using ScratchDir = TreeScratchDir;

/* lstat describes a link itself. 0xFFFF exceeds the mask, so a failed call matches no real mode. */
inline unsigned ModeOf(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return 0xFFFFu;
    return static_cast<unsigned>(info.st_mode & 07777);
}

#endif
