#ifndef AUTOLINFIT_TESTS_ALMMTCARSFIXTURE_H
#define AUTOLINFIT_TESTS_ALMMTCARSFIXTURE_H

// The mtcars model of the scoring and diagnostics tests: records read from testdata/mtcars.csv,
// the light design of mpg ~ cyl + gear + disp + hp + wt with one indicator per factor level,
// and R's fits of it (tools/refgen/autolinfit_scoring.R): coefficients, G = (X'WX)^-1, MSE and
// the per-row predictions and diagnostics.

#include "CsvRecordSource.h"
#include "QuotedCsv.h"

#include "autolinfit/output/ALMScorer.h"
#include "lsqcore/AkLiteDesignMatrix.h"
#include "lsqcore/AkRegrParameter.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace almtest {

// Record layout of the mtcars records.
enum MtcarsColumn : int { kModel = 0, kMpg, kCyl, kGear, kDisp, kHp, kWt, kCarb, kNColumns };

inline std::string ScoringMtcarsPath() { return std::string(AK_TESTDATA_DIR) + "/mtcars.csv"; }
inline std::string RefPath(const std::string& name) { return std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name; }

inline const std::vector<std::string>& ScoringMtcarsColumns() {
    static const std::vector<std::string> columns{"model", "mpg", "cyl", "gear", "disp", "hp", "wt", "carb"};
    return columns;
}

// The host's dictionary: model, cyl and gear as text categorical variables (sorted texts, so
// cyl 4, 6, 8 and gear 3, 4, 5 have the codes 0, 1, 2), the rest continuous over their range.
inline AkXML_820::AkVarList ScoringMtcarsVarList() {
    return aktest::CsvVarList(ScoringMtcarsPath(), ScoringMtcarsColumns(), {"model", "cyl", "gear"});
}

// The 32 encoded records in R's order.
inline std::vector<std::vector<double>> ScoringMtcarsRows(const AkXML_820::AkVarList& vars) {
    aktest::CsvRecordSource source(ScoringMtcarsPath(), ScoringMtcarsColumns(), vars);
    return source.ReadAll();
}

// The car names in R's order.
inline std::vector<std::string> ScoringMtcarsNames() {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(ScoringMtcarsPath());
    std::vector<std::string> names;
    for (const quotedcsv::CsvRow& row : table.rows) names.push_back(row[0].text);
    return names;
}

// Parameters: intercept, cyl 0..2, gear 0..2, disp, hp, wt (the last level of a factor is the
// redundant one).
inline std::unique_ptr<ReVero_820::AkLiteDesignMatrix> MtcarsDesign() {
    auto design = std::make_unique<ReVero_820::AkLiteDesignMatrix>(std::vector<int>{kCyl, kGear},
                                                                   std::vector<int>{3, 3},
                                                                   std::vector<int>{kDisp, kHp, kWt});
    design->SetDepVar(kMpg);
    EXPECT_TRUE(design->AddRegrParameter(ReVero_820::AkRegrParameter()));
    for (int factor : {kCyl, kGear}) {
        for (int level = 0; level < 3; ++level) {
            ReVero_820::AkRegrParameter p;
            p.AddFactor(factor, level, 0);
            EXPECT_TRUE(design->AddRegrParameter(p));
        }
    }
    for (int covariate : {kDisp, kHp, kWt}) {
        ReVero_820::AkRegrParameter p;
        p.AddCovariate(covariate, 1);
        EXPECT_TRUE(design->AddRegrParameter(p));
    }
    return design;
}

constexpr int kMtcarsParams = 10;
constexpr int kMtcarsNonRedundant = 8;

// R's fit 0 (unweighted) or 1 (regression weights carb).
struct MtcarsFit {
    std::vector<double> beta;
    ReVero_820::AkSymMatrix g{kMtcarsParams, true};
    double mse = 0.0;
};

inline MtcarsFit ReadMtcarsFit(int fit) {
    MtcarsFit out;
    out.beta.assign(kMtcarsParams, 0.0);
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(RefPath("alm_scoring_model_r.csv"));
    for (const quotedcsv::CsvRow& row : table.rows) {
        if (std::stoi(row[0].text) != fit) continue;
        const int i = std::stoi(row[2].text), j = std::stoi(row[3].text);
        const double v = quotedcsv::ParseNumber(row[4].text);
        if (row[1].text == "beta") out.beta[static_cast<size_t>(i)] = v;
        else if (row[1].text == "G") out.g.SetElem(i, j, v);
        else out.mse = v;
    }
    return out;
}

// R's per-row results of a fit: pred, resid, rstandard, hat, cooks.
inline std::vector<std::vector<double>> ReadMtcarsScores(int fit) {
    std::vector<std::vector<double>> rows;
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(RefPath("alm_scoring_r.csv"));
    for (const quotedcsv::CsvRow& row : table.rows) {
        if (std::stoi(row[0].text) != fit) continue;
        std::vector<double> values;
        for (size_t c = 2; c < row.size(); ++c) values.push_back(quotedcsv::ParseNumber(row[c].text));
        rows.push_back(values);
    }
    return rows;
}

// A scorer set up the way the builder sets it up, over R's fit; it owns a copy of G and the
// design.
inline std::unique_ptr<ALMSCORE_NAMESPACE_820::ALMScorer> MtcarsScorer(int fit) {
    const MtcarsFit r = ReadMtcarsFit(fit);
    auto scorer = std::make_unique<ALMSCORE_NAMESPACE_820::ALMScorer>(MtcarsDesign().release(), true, true);
    EXPECT_TRUE(scorer->SetEstimatedParameters(r.beta, kMtcarsNonRedundant));
    scorer->SetGMatrix(new ReVero_820::AkSymMatrix(r.g));
    scorer->SetMeanSquareError(r.mse);
    if (fit == 1) scorer->SetRegWeightVar(kCarb);
    scorer->SetIfComputeCooksDist(true);
    return scorer;
}

} // namespace almtest

#endif
