/*
 * Loads key=value lines into a lookup table during construction; a repeated key keeps its last
 * value. An unopened file leaves the table empty, and Read answers an empty string for unknown
 * keys.
 */
#include "treeutil/SkConfigFile.h"

namespace tree_800 {

SkConfigFile::SkConfigFile(const std::string& fileName) : std::ifstream(fileName) {
    if (!is_open()) return;
    std::string key, value;
    while (std::getline(*this, key, '=') && std::getline(*this, value)) fEntries[key] = value;
}

std::string SkConfigFile::Read(const std::string& key) const {
    auto it = fEntries.find(key);
    return it == fEntries.end() ? std::string() : it->second;
}

std::ostream& operator<<(std::ostream& out, SkConfigFile& file) {
    for (const auto& entry : file.Entries()) out << entry.first << ' ' << entry.second << '\n';
    return out;
}

} // namespace tree_800
