/*
 * Loads expected binning and rounding results from a text file into three case lists, so that
 * tests can replay them. Load reads the file line by line, lets the first word choose the kind of
 * record, and passes the remaining words through Number and Numbers. Number throws on text it
 * can't use in full, while Numbers stops quietly when the line runs out. A missing file throws as
 * well.
 */
#ifndef STATBASE_TESTS_BINNINGREFERENCE_H
#define STATBASE_TESTS_BINNINGREFERENCE_H

// The reference values of tools/refgen/binning_reference.py (Python's bisect.bisect_left,
// equal-width cut points in double arithmetic, math.floor(x + 0.5)), read from
// tests/data/binning_reference.txt.

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace binningref {

// bisect_left counts the cuts strictly below x, so a value equal to a cut goes to the lower bin:
// cuts 1, 2, 3 with x = 2 give bin 1.
struct BisectCase {
    std::vector<double> cuts;
    double x;
    int bin;
};

// n bins are separated by n - 1 inner cuts; min and max are not among them.
struct WidthCase {
    double min;
    double max;
    int n;
    std::vector<double> cuts;
};

// Halves go up, not away from zero: 2.5 becomes 3 and -2.5 becomes -2.
struct RoundCase {
    double x;
    double rounded;
};

struct Reference {
    std::vector<BisectCase> bisect;
    std::vector<WidthCase> width;
    std::vector<RoundCase> round;
};

// Python's repr text: the shortest text that reads back as the same double.
inline double Number(const std::string& text) {
    double v = 0.0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // Both tests are needed: from_chars stops at the first character it can't use and still
    // reports success, so "1.5x" would otherwise pass as 1.5.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
        throw std::runtime_error("bad number in the binning reference: " + text);
    }
    return v;
}

inline std::vector<double> Numbers(std::istringstream& in, int count) {
    std::vector<double> v;
    std::string word;
    // The count is tested before the read, so the word behind the last number stays in the stream
    // for the caller.
    for (int i = 0; i < count && in >> word; ++i) v.push_back(Number(word));
    return v;
}

inline Reference Load() {
    std::ifstream file(std::string(AK_SOURCE_TESTS_DIR) + "/data/binning_reference.txt");
    if (!file) throw std::runtime_error("binning_reference.txt not found");
    Reference ref;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        std::string word;
        // A blank line, or one with another first word, matches no branch and adds no case.
        if (kind == "bisect") {
            BisectCase c;
            int k = 0;
            in >> k;
            c.cuts = Numbers(in, k);
            in >> word;  // |
            in >> word;
            c.x = Number(word);
            in >> c.bin;
            ref.bisect.push_back(c);
        } else if (kind == "width") {
            WidthCase c;
            in >> word;
            c.min = Number(word);
            in >> word;
            c.max = Number(word);
            in >> c.n >> word;  // |
            // A line "width 0 10 5 | 2 4 6 8" has n = 5 and therefore four cuts to read.
            c.cuts = Numbers(in, c.n - 1);
            ref.width.push_back(c);
        } else if (kind == "round") {
            RoundCase c;
            in >> word;
            c.x = Number(word);
            in >> word;
            c.rounded = Number(word);
            ref.round.push_back(c);
        }
    }
    return ref;
}

} // namespace binningref

#endif
