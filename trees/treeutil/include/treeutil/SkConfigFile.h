#ifndef TREEUTIL_SKCONFIGFILE_H
#define TREEUTIL_SKCONFIGFILE_H

#include <fstream>
#include <map>
#include <ostream>
#include <string>

namespace tree_800 {

// A key/value file: each line "key=value" (text up to the first "=", then to the end of the
// line); a later key replaces an earlier one; keys and values are not trimmed.
class SkConfigFile : public std::ifstream {
public:
    explicit SkConfigFile(const std::string& fileName);
    // The value, or an empty text.
    std::string Read(const std::string& key) const;
    const std::map<std::string, std::string>& Entries() const { return fEntries; }

private:
    std::map<std::string, std::string> fEntries;
};

// Each key, a blank, its value and a newline, in ascending key order.
std::ostream& operator<<(std::ostream& out, SkConfigFile& file);

} // namespace tree_800

#endif
