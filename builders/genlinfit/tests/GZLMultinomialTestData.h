/*
 * Parses the fixture text in one pass into data rows and keyed number lists; tests replay the rows
 * and look up the expected results through Get.
 */
#ifndef GENLINFIT_TESTS_GZLMULTINOMIALTESTDATA_H
#define GENLINFIT_TESTS_GZLMULTINOMIALTESTDATA_H

// The 50-row fixture and the numpy references of tests/data/multinomial_numpy.txt: "row x1 x2 c
// f w o" lines, then "<model> <key> values..." lines.

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct GZLMultinomialTestData {
    struct Row {
        double x1, x2, c, f, w, o;
    };
    std::vector<Row> rows;
    std::map<std::string, std::vector<double>> values;   // "<model> <key>" -> numbers

    // Throws std::out_of_range for an absent pair; the reference lives only as long as this
    // struct.
    const std::vector<double>& Get(const std::string& model, const std::string& key) const {
        return values.at(model + " " + key);
    }
};

inline GZLMultinomialTestData ReadMultinomialTestData() {
    GZLMultinomialTestData d;
    // If the file cannot be opened, the loop never runs and the result is empty, which a check of
    // the row count reveals.
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/multinomial_numpy.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        // Keeps the point as decimal separator whatever the global locale.
        s.imbue(std::locale::classic());
        std::string first, key;
        s >> first;
        std::vector<double> v;
        if (first == "row") {
            double x;
            while (s >> x)
                v.push_back(x);
            // A row without exactly six leading numbers is dropped silently.
            if (v.size() == 6)
                d.rows.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
            continue;
        }
        s >> key;
        double x;
        while (s >> x)
            v.push_back(x);
        // A repeated model and key replaces the earlier list.
        d.values[first + " " + key] = v;
    }
    return d;
}

#endif
