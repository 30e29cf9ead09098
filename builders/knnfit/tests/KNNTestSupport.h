#ifndef KNNFIT_TESTS_KNNTESTSUPPORT_H
#define KNNFIT_TESTS_KNNTESTSUPPORT_H

// Nearest-neighbour settings documents written from a field list and a parameter list, and the
// standard dictionary most tests use.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace knntest {

// One DataField: a continuous one with its Interval (or none), or a categorical one with its
// category values 0 .. categories - 1.
struct Field {
    std::string name;
    bool continuous = true;
    int categories = 0;
    bool withInterval = true;
    double left = 0.0;
    double right = 10.0;
};

inline Field Cont(const std::string& name, double left = 0.0, double right = 10.0) { return {name, true, 0, true, left, right}; }
inline Field ContNoInterval(const std::string& name) { return {name, true, 0, false, 0.0, 0.0}; }
inline Field Cat(const std::string& name, int categories) { return {name, false, categories, false, 0.0, 0.0}; }

// One Parameter: a single value, or a list when isList is set.
struct Param {
    std::string name;
    std::vector<std::string> values;
    bool isList = false;
};

inline Param P(const std::string& name, const std::string& value) { return {name, {value}, false}; }
inline Param L(const std::string& name, std::vector<std::string> values) { return {name, std::move(values), true}; }

inline std::string DataField(const Field& f) {
    std::string s = "<DataField name=\"" + f.name + "\" optype=\"" + (f.continuous ? "continuous" : "categorical") +
                    "\" dataType=\"" + (f.continuous ? "double" : "integer") + "\"";
    if (f.continuous && !f.withInterval) return s + "/>\n";
    s += ">";
    if (f.continuous) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "<Interval closure=\"closedClosed\" leftMargin=\"%.17g\" rightMargin=\"%.17g\"/>",
                      f.left, f.right);
        s += buf;
    } else {
        for (int i = 0; i < f.categories; ++i) s += "<Value value=\"" + std::to_string(i) + "\"/>";
    }
    return s + "</DataField>\n";
}

// A parameter written as the raw text given (for malformed ones).
inline Param Raw(const std::string& name, const std::string& xml) { return {name, {xml}, false}; }

inline std::string Parameter(const Param& p) {
    if (p.values.size() == 1 && !p.values[0].empty() && p.values[0][0] == '<') return p.values[0] + "\n";
    if (!p.isList) return "<Parameter name=\"" + p.name + "\" value=\"" + p.values[0] + "\"/>\n";
    std::string s = "<Parameter name=\"" + p.name + "\"><ListValue>";
    for (const std::string& v : p.values) s += "<Value value=\"" + v + "\"/>";
    return s + "</ListValue></Parameter>\n";
}

inline std::string Document(const std::vector<Field>& fields, const std::vector<Param>& params) {
    std::string s = "<?xml version=\"1.0\"?>\n<PMML version=\"4.1\">\n<DataDictionary numberOfFields=\"" +
                    std::to_string(fields.size()) + "\">\n";
    for (const Field& f : fields) s += DataField(f);
    s += "</DataDictionary>\n<MiningBuildTask><Extension><Parameters>\n";
    for (const Param& p : params) s += Parameter(p);
    return s + "</Parameters></Extension></MiningBuildTask>\n</PMML>\n";
}

// The standard dictionary: 0 id, 1 focal, 2 x1, 3 x2, 4 c1 (3 categories), 5 c2 (5),
// 6 y (2, a categorical target), 7 z (a continuous target), 8 fold (3 categories).
inline std::vector<Field> StandardFields() {
    return {Cont("id", 0, 100000), Cont("focal", 0, 1), Cont("x1"), Cont("x2"), Cat("c1", 3),
            Cat("c2", 5),          Cat("y", 2),          Cont("z", 0, 100), Cat("fold", 3)};
}

// The parameters every document needs: case identifier, focal field and the inputs.
inline std::vector<Param> BaseParams() {
    return {P("CaseIDVar", "id"), P("FocalVar", "focal"), L("inputs", {"x1", "x2", "c1", "c2"}), P("SpecifiedK", "3")};
}

// The parameters with one replaced (same name) or added.
inline std::vector<Param> With(std::vector<Param> params, const std::vector<Param>& changes) {
    for (const Param& c : changes) {
        bool replaced = false;
        for (Param& p : params)
            if (p.name == c.name) {
                p = c;
                replaced = true;
            }
        if (!replaced) params.push_back(c);
    }
    return params;
}

// The parameters without the named one.
inline std::vector<Param> Without(std::vector<Param> params, const std::string& name) {
    std::vector<Param> kept;
    for (Param& p : params)
        if (p.name != name) kept.push_back(std::move(p));
    return kept;
}

// The rows of a CSV file of numbers under tests/data/ (header skipped); a cell of several
// numbers separated by blanks gives them all, in order.
inline std::vector<std::vector<double>> ReadNumberCsv(const std::string& name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::string line;
    std::getline(in, line);  // header
    std::vector<std::vector<double>> rows;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<double> row;
        std::string cell;
        while (std::getline(fields, cell, ',')) {
            std::istringstream value(cell);
            value.imbue(std::locale::classic());
            double v = 0.0;
            while (value >> v) row.push_back(v);
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace knntest

#endif
