#ifndef TREECACHE_TESTS_TABLESGOLDEN_H
#define TREECACHE_TESTS_TABLESGOLDEN_H

#include "TaggedGoldenLines.h"

#include <string>
#include <vector>

// The lines of tree_tables_r.txt (tools/refgen/tree_target_tables.R) that begin with tag, each
// as its numbers.
inline std::vector<std::vector<double>> GoldenLines(const std::string& tag) {
    return GoldenLines("tree_tables_r.txt", tag);
}

#endif
