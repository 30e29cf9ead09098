/*
 * Rebuilds generated data sets from a golden text file, creates the root of a CHAID tree over
 * each, and compares the root's competitor splits with the reference results in the same file.
 * Cases joins the tagged lines of a data set by case id, RootSettings turns a case and a merging
 * and chi-square choice into settings, and the test runs the four combinations per case.
 * CreateRoot alone fills the competitors that are read here, so the tree is never grown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ChaidFixtures.h"
#include "TaggedGoldenLines.h"

namespace chaid_root_generated_test {

using namespace chaidtest;

const char* const kGolden = "chaid_root_r.txt";

struct RootCase {
    int id = 0;
    int classes = 0;
    std::vector<global_800::MeasurementLevel> levels;
    std::vector<std::vector<double>> rows;  // class, predictor codes (-1 missing), frequency weight
};

// Each "pred" and "row" line names its case in field 0, so both tags are filtered per case.
// Predictors keep file order, which is what makes their position usable as the predictor index
// later.
std::vector<RootCase> Cases() {
    std::vector<RootCase> cases;
    for (const auto& c : GoldenLines(kGolden, "case")) {
        RootCase rc;
        rc.id = static_cast<int>(c[0]);
        rc.classes = static_cast<int>(c[1]);
        for (const auto& p : GoldenLines(kGolden, "pred")) {
            if (p[0] == c[0]) rc.levels.push_back(p[2] != 0 ? global_800::kOrdinal : global_800::kNominal);
        }
        for (const auto& r : GoldenLines(kGolden, "row")) {
            if (r[0] != c[0]) continue;
            // A golden row is case id, frequency, class, codes, while the grower wants the
            // frequency last. For example 3, 7, 1, 0, 2 becomes 1, 0, 2, 7.
            std::vector<double> row(r.begin() + 2, r.end());
            row.push_back(r[1]);
            rc.rows.push_back(row);
        }
        cases.push_back(rc);
    }
    return cases;
}

// ClsSettings already applies a depth limit of 3, so the limit of 1 has to be set after it. The
// competitor limit of 10 matters because the test looks up predictors that did not win the split
// as well.
std::unique_ptr<tree_800::CChaidSettingsImp> RootSettings(const RootCase& c, int alg, int kind) {
    auto s = std::make_unique<tree_800::CChaidSettingsImp>(ClsSettings(c.classes, c.levels, true, false));
    s->GetScores().Resize(c.classes);
    s->GetScores().SetDefault();
    s->SetSplitMergeMethod(alg);
    s->SetChiSquareKind(kind);
    s->SetMergeLevel(0.05);
    s->SetSplitLevel(0.05);
    s->SetBonferroniFlag(true);
    s->SetMaxCompetitors(10);
    s->GetStopRule().SetMaxDepth(1);
    return s;
}

// The tolerance scales with the wanted value, as a fixed one would accept any tiny p-value:
// wanting 1e-20 at 1e-8 allows an error of 1e-28. A wanted zero demands exact equality, and a NaN
// result fails.
void ExpectRel(double want, double got, double tol, const std::string& what) {
    EXPECT_LE(std::fabs(want - got), tol * std::fabs(want)) << what << " want " << want << " got " << got;
}

// Every predictor at the root of generated data sets (2 to 5 classes, nominal and ordinal
// predictors of 3 to 12 categories, missing values, frequency weights) under Kass and the
// exhaustive merging, Pearson and likelihood-ratio chi-square: the merged groups, the
// statistic, its degrees of freedom and the Bonferroni-adjusted p-value equal the R
// transcription's (chisq.test and pchisq's upper tail), p-values far below 1e-16 included.
TEST(ChaidRootGenerated, EveryPredictorAsR) {
    const auto lines = GoldenLines(kGolden, "c");
    ASSERT_FALSE(lines.empty());
    std::size_t small = 0;
    for (const RootCase& c : Cases()) {
        for (int alg = 0; alg <= 1; ++alg) {
            for (int kind = 0; kind <= 1; ++kind) {
                const std::string name = "case " + std::to_string(c.id) + " alg " + std::to_string(alg) + " kind " +
                                         std::to_string(kind);
                auto settings = RootSettings(c, alg, kind);
                ChaidGrower g(*settings, c.rows);
                ASSERT_NE(g.fAlg, nullptr) << name;
                ASSERT_EQ(g.fAlg->CreateRoot().GetErrorCode(), 0) << name;
                const statcom_800::StatNodeImp& root = *g.Root();
                std::size_t seen = 0;
                for (const auto& line : lines) {
                    if (line[0] != c.id || line[1] != alg || line[2] != kind) continue;
                    // Counted before the no-split branch can skip the line, so that predictors
                    // without a split count towards the total checked at the end.
                    ++seen;
                    const int predictor = static_cast<int>(line[3]);
                    const std::string where = name + " predictor " + std::to_string(predictor);
                    const tree_800::SplitRuleImp* rule = nullptr;
                    // Competitors are matched by predictor index, not by position in the list;
                    // rule stays null when the predictor has no split.
                    for (unsigned i = 0; i < root.GetNumCompetitors(); ++i) {
                        if (root.GetCompetitorImp(i)->GetPredictorIndex() == predictor) rule = root.GetCompetitorImp(i);
                    }
                    // A negative statistic marks a predictor for which the reference has no split.
                    if (line[4] < 0) {
                        EXPECT_EQ(rule, nullptr) << where;
                        continue;
                    }
                    ASSERT_NE(rule, nullptr) << where;
                    double stat = 0, df = 0, p = 0;
                    ASSERT_TRUE(rule->GetStatistic(tree_800::kChiSquare, &stat)) << where;
                    ASSERT_TRUE(rule->GetStatistic(tree_800::kDF1, &df)) << where;
                    ASSERT_TRUE(rule->GetStatistic(tree_800::kAdjustedPValue, &p)) << where;
                    ExpectRel(line[4], stat, 1e-10, where + " statistic");
                    EXPECT_EQ(df, line[5]) << where;
                    ExpectRel(line[7], p, 1e-8, where + " adjusted p");
                    // Doubles just below 1 are about 1.1e-16 apart, so a p-value under 1e-16 can't
                    // come from subtracting a distribution function from 1.
                    small += line[7] < 1e-16 ? 1 : 0;
                    // Every category present goes to the transcription's child.
                    std::vector<double> values(c.levels.size(), 0.0);
                    // Fields from 8 up to the last but one give the child of codes 0, 1, 2 and so
                    // on, and the last field that of missing values. In a line of 12 fields,
                    // line[10] belongs to code 2 and line[11] to missing values. A negative entry
                    // has nothing to compare.
                    const std::size_t first = 8;
                    const std::size_t missing = line.size() - 1;
                    for (std::size_t k = first; k < missing; ++k) {
                        if (line[k] < 0) continue;
                        values[static_cast<std::size_t>(predictor)] = static_cast<double>(k - first);
                        EXPECT_EQ(rule->Route(values.data()), static_cast<int>(line[k])) << where << " code " << k - first;
                    }
                    if (line[missing] >= 0) {
                        EXPECT_EQ(rule->GetMissingValueMapping(), static_cast<int>(line[missing])) << where;
                    }
                }
                // Without this count, a predictor lacking its golden line would pass unchecked.
                EXPECT_EQ(seen, c.levels.size()) << name;
            }
        }
    }
    // The data sets reach below the digits one minus a distribution function keeps.
    EXPECT_GE(small, 8u);
}

}  // namespace chaid_root_generated_test
