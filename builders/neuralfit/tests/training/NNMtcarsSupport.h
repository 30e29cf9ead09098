/*
 * Turns the data file into weighted cases and the reference file into matching fits, both for use
 * by position. The two name lists fix that order: a coefficient vector is the constant followed by
 * kRegressors, and the fits are listed as in kDependents.
 */
#ifndef NEURALFIT_TESTS_NNMTCARSSUPPORT_H
#define NEURALFIT_TESTS_NNMTCARSSUPPORT_H

// The least-squares fixture of the regression and trainer tests: mpg and qsec on the other
// columns of testdata/mtcars.csv with wt repeated (an aliased regressor), and R's lm fits of
// it (tests/data/regression_lm.txt, from tools/refgen/neuralfit_regression.R).

#include "NNNetworkSupport.h"
#include "QuotedCsv.h"

#include <cmath>
#include <string>
#include <valarray>
#include <vector>

namespace nntest {

// Entry j belongs to coefficient j + 1, so the two wt columns are positions 5 and 6.
inline const std::vector<std::string> kRegressors = {"cyl", "disp", "hp", "drat", "wt", "wt", "vs", "am", "gear", "carb"};
inline const std::vector<std::string> kDependents = {"mpg", "qsec"};

struct MtcarsCase {
    std::valarray<double> x;
    std::valarray<double> y;
    double weight;
};

inline std::vector<MtcarsCase> MtcarsCases(bool weighted) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR) + "/mtcars.csv");
    std::vector<MtcarsCase> cases;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        // Weights run 1, 2, 3, 1 and so on by row: row 4 gets 1 + 4 % 3 = 2. The weighted
        // reference fit holds only for these weights.
        MtcarsCase c{std::valarray<double>(kRegressors.size()), std::valarray<double>(kDependents.size()),
               weighted ? 1.0 + static_cast<double>(r % 3) : 1.0};
        // Columns are found by name, so their order in the file does not matter.
        for (std::size_t j = 0; j < kRegressors.size(); ++j)
            c.x[j] = std::stod(table.rows[r][static_cast<std::size_t>(table.Column(kRegressors[j]))].text);
        for (std::size_t j = 0; j < kDependents.size(); ++j)
            c.y[j] = std::stod(table.rows[r][static_cast<std::size_t>(table.Column(kDependents[j]))].text);
        cases.push_back(c);
    }
    return cases;
}

struct LmFit {
    std::vector<std::vector<double>> coefficients; // NA as NaN
    std::vector<double> rss;
};

inline LmFit ReadLm(const std::string& label) {
    LmFit fit;
    bool inFit = false;
    for (const nntest::GoldenLine& line : nntest::ReadGolden("regression_lm.txt")) {
        // Each "fit" line opens or closes the wanted section. An unknown label gives an empty fit.
        if (line.key == "fit") inFit = line.words.at(0) == label;
        if (!inFit) continue;
        if (line.key == "coef") {
            std::vector<double> b;
            // Word 0 is not a coefficient, so the numbers start at word 1.
            for (std::size_t i = 1; i < line.words.size(); ++i)
                b.push_back(line.words[i] == "NA" ? std::nan("") : std::stod(line.words[i]));
            fit.coefficients.push_back(b);
        } else if (line.key == "rss") {
            fit.rss.push_back(std::stod(line.words.at(1)));
        }
    }
    return fit;
}

} // namespace nntest

#endif
