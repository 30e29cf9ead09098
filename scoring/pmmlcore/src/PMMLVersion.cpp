#include "pmmlcore/PMMLVersion.h"

namespace AkVelmoraScore_820 {

namespace {

// A part longer than this is no version number (and would overflow a long).
constexpr size_t kMaxVersionDigits = 9;

// The last minor version of PMML 3 (3.2).
constexpr long kLastPMMLVersion3Minor = 2;

// The whole number of decimal digits at position at (at moves past it); false without a digit
// or with more than kMaxVersionDigits of them.
bool ReadPart(const std::string& text, size_t& at, long& value) {
    const size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        if (at - start == kMaxVersionDigits) return false;
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    return at > start;
}

} // namespace

bool ReadPMMLVersion(const std::string& text, PMMLVersion& version) {
    PMMLVersion read;
    size_t at = 0;
    if (!ReadPart(text, at, read.major)) return false;
    if (at == text.size() || text[at] != '.') return false;
    ++at;
    if (!ReadPart(text, at, read.minor)) return false;
    if (at < text.size()) {
        if (text[at] != '.') return false;
        ++at;
        if (!ReadPart(text, at, read.revision) || at != text.size()) return false;
    }
    version = read;
    return true;
}

PMMLVersionClass ClassifyPMMLVersion(const std::string& text) {
    PMMLVersion version;
    if (!ReadPMMLVersion(text, version)) return kPMMLVersionUnknown;
    if (version.major == 4) return kPMMLVersion4;
    // PMML 3 has three versions: 3.0, 3.1 and 3.2 (with or without a revision).
    if (version.major == 3 && version.minor <= kLastPMMLVersion3Minor) return kPMMLVersion3;
    return kPMMLVersionUnknown;
}

bool IsPMMLVersion3Or4(const std::string& text) { return ClassifyPMMLVersion(text) != kPMMLVersionUnknown; }

int ComparePMMLVersions(const PMMLVersion& a, const PMMLVersion& b) {
    if (a.major != b.major) return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
    if (a.revision != b.revision) return a.revision < b.revision ? -1 : 1;
    return 0;
}

bool IsVersionAbove41(const std::string& text) {
    PMMLVersion version;
    return ReadPMMLVersion(text, version) && (version.major > 4 || (version.major == 4 && version.minor > 1));
}

bool IsVersionAtLeast41(const std::string& text) {
    PMMLVersion version;
    return ReadPMMLVersion(text, version) && (version.major > 4 || (version.major == 4 && version.minor >= 1));
}

} // namespace AkVelmoraScore_820
