/*
 * Loads the reference fit into one GoldenClogit value for the tests to compare with.
 * ReadClogitGolden skips blank lines and lines starting with '#', and lets the first word of each
 * other line choose which field receives the rest. Entries keep the order they have in the file. A
 * file that cannot be opened, an unknown first word or a field that does not parse throws
 * std::runtime_error, so a damaged file stops a test with the offending text.
 */
#ifndef GENREGEVAL_TESTS_CLOGITGOLDEN_H
#define GENREGEVAL_TESTS_CLOGITGOLDEN_H

// The conditional logistic fit of tools/refgen/genregeval_clogit.R (tests/data/genreg_clogit_r.txt):
// the event category, the coefficients, the predictor-to-parameter cells, the factors and the
// rows with R's shares.

#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct ClogitGoldenRow {
    double a;
    double x;
    double share;
};

struct GoldenClogit {
    std::string event;
    std::vector<std::pair<std::string, double>> params;
    struct Cell {
        std::string param, predictor;
        // This is the token from which value is parsed.
        std::string text;  // the value as written
        double value;
    };
    std::vector<Cell> cells;
    std::vector<std::string> factors;
    std::vector<ClogitGoldenRow> rows;
};

inline GoldenClogit ReadClogitGolden() {
    const std::string path = AK_SOURCE_TESTS_DIR "/data/genreg_clogit_r.txt";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    GoldenClogit golden;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        // The classic locale keeps '.' as the decimal point whatever global locale the test
        // process has set.
        fields.imbue(std::locale::classic());
        std::string kind;
        fields >> kind;
        if (kind == "event") {
            fields >> golden.event;
        } else if (kind == "param") {
            std::string name;
            double beta = 0.0;
            fields >> name >> beta;
            golden.params.emplace_back(name, beta);
        } else if (kind == "ppcell") {
            GoldenClogit::Cell cell;
            fields >> cell.param >> cell.predictor >> cell.text;
            std::istringstream number(cell.text);
            number.imbue(std::locale::classic());
            number >> cell.value;
            golden.cells.push_back(cell);
        } else if (kind == "factor") {
            std::string name;
            fields >> name;
            golden.factors.push_back(name);
        } else if (kind == "row") {
            ClogitGoldenRow row{};
            fields >> row.a >> row.x >> row.share;
            golden.rows.push_back(row);
        } else {
            throw std::runtime_error("unknown line in " + path + ": " + line);
        }
        // One check serves the branches above, because a failed extraction from fields leaves its
        // failbit set. Reading the last word up to the end of the line sets only eofbit, so
        // complete lines pass.
        if (fields.fail()) throw std::runtime_error("bad line in " + path + ": " + line);
    }
    return golden;
}


#endif
