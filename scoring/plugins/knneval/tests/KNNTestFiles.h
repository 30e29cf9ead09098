#ifndef KNNEVAL_TESTS_KNNTESTFILES_H
#define KNNEVAL_TESTS_KNNTESTFILES_H

#include <fstream>
#include <sstream>
#include <string>

namespace knntest {

// The whole content of a file, empty when it cannot be read.
inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace knntest

#endif
