// Dense X | Z | y rows of three classical mixed-model data sets against the fixed design
// (full indicator coding) and the random design of the reference fits written by
// tools/refgen/glmmfit_design_matrix.R.

#include "DesignFixture.h"
#include "QuotedCsv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace glmm_design_reference_test {

using namespace glmmdesigntest;

// One data set in the form the record source and the comparison both read: each row holds its
// values in the order of the requested columns, not of the file. The keys of levels are positions
// in that same list, so key 3 is the fourth requested column.
struct DataSet {
    std::vector<std::vector<double>> rows;
    // Per text column, its levels in sorted order (the code of a level is its position).
    std::map<int, std::vector<std::string>> levels;
};

// Numbers as they are; every text column and every grouping column coded by the sorted order
// of its texts (sleepstudy's subjects are numbers, 308 ... 372).
DataSet ReadData(const std::string& name, const std::vector<std::string>& columns,
                 const std::string& grouping) {
    // Two passes over the table are needed: whether a column is text, and which codes its texts
    // get, is known only after all its cells have been seen.
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR) + "/" + name);
    DataSet d;
    std::vector<int> at;
    for (const std::string& c : columns) at.push_back(t.Column(c));
    std::vector<bool> text(columns.size(), false);
    for (std::size_t k = 0; k < columns.size(); ++k) {
        std::set<std::string> seen;
        for (const auto& row : t.rows) {
            const std::string& s = row[at[k]].text;
            // One cell with a character outside this set turns the whole column into codes, so a
            // column never mixes numbers and codes. "-1.5e-3" stays a number, while "Male" does
            // not. The grouping column is coded even when all its cells are numeric.
            if (columns[k] == grouping || s.find_first_not_of("0123456789.-e") != std::string::npos) text[k] = true;
            seen.insert(s);
        }
        // A std::set iterates in ascending order without duplicates, which gives the sorted vector
        // that the binary search below requires.
        if (text[k]) d.levels[static_cast<int>(k)] = std::vector<std::string>(seen.begin(), seen.end());
    }
    for (const auto& row : t.rows) {
        std::vector<double> values;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const std::string& s = row[at[k]].text;
            if (!text[k]) {
                values.push_back(quotedcsv::ParseNumber(s));
                continue;
            }
            const std::vector<std::string>& lv = d.levels[static_cast<int>(k)];
            // The search hits exactly, because every text of the column was collected in the first
            // pass. With levels Female and Male, "Male" is at offset 1 and is stored as 1.0.
            values.push_back(static_cast<double>(std::lower_bound(lv.begin(), lv.end(), s) - lv.begin()));
        }
        d.rows.push_back(values);
    }
    return d;
}

// The header replaces whatever the caller passed in, and header[j] names column j of each returned
// row. Every field has to be numeric, since nothing is coded here.
std::vector<std::vector<double>> ReadMatrix(const std::string& name, std::vector<std::string>& header) {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name);
    header = t.header;
    std::vector<std::vector<double>> m;
    for (const auto& row : t.rows) {
        std::vector<double> values;
        for (const auto& field : row) values.push_back(quotedcsv::ParseNumber(field.text));
        m.push_back(values);
    }
    return m;
}

// Every dense row equals the reference: fixed columns through fixedColumns (our column ->
// reference column name), random columns in the layout order, the response last.
void ExpectRowsEqualReference(const GLMMDesignMatrix& dm, const DataSet& d, const std::string& set,
                              const std::vector<std::string>& fixedColumns, int response) {
    std::vector<std::string> fixedHeader, randomHeader;
    const auto fixed = ReadMatrix(set + "_fixed_r.csv", fixedHeader);
    const auto random = ReadMatrix(set + "_random_r.csv", randomHeader);
    // The sizes are compared first because the loop below indexes both references by data row. A
    // failed ASSERT leaves only this helper, not the calling test.
    ASSERT_EQ(fixed.size(), d.rows.size());
    ASSERT_EQ(random.size(), d.rows.size());
    const int nFixed = dm.GetNFixedParameters();
    const int nRandom = dm.GetNTotRandomParams();
    ASSERT_EQ(nFixed, static_cast<int>(fixedColumns.size()));
    // Random columns are matched by count and position alone; the reference names serve only in
    // the failure messages.
    ASSERT_EQ(nRandom, static_cast<int>(randomHeader.size()));
    // Position in the reference header of each of our fixed columns, so the two sides may order
    // their fixed columns differently.
    std::vector<int> map;
    for (const std::string& name : fixedColumns)
        map.push_back(static_cast<int>(std::find(fixedHeader.begin(), fixedHeader.end(), name) - fixedHeader.begin()));
    std::vector<double> row;
    for (std::size_t r = 0; r < d.rows.size(); ++r) {
        ASSERT_TRUE(dm.ExpandRowXZNu(d.rows[r].data(), row, false, false, false, -1)) << r;
        // An expanded row is the fixed part, the random part and one response. For sleepstudy that
        // is 2 + 36 + 1 = 39 values, with the response at index 38.
        ASSERT_EQ(row.size(), static_cast<std::size_t>(nFixed + nRandom + 1));
        // Equality is exact, without a tolerance, so a reference file has to carry its values in
        // full precision.
        for (int j = 0; j < nFixed; ++j) EXPECT_EQ(row[j], fixed[r][map[j]]) << set << " row " << r << " " << fixedColumns[j];
        for (int j = 0; j < nRandom; ++j) EXPECT_EQ(row[nFixed + j], random[r][j]) << set << " row " << r << " " << randomHeader[j];
        EXPECT_EQ(row[nFixed + nRandom], d.rows[r][response]);
    }
}

// Two random effects for each of 18 subjects give the 36 random columns, each subject having its
// own intercept and slope.
TEST(GLMMDesignReference, SleepstudyRandomInterceptAndSlope) {
    // 0 Reaction, 1 Days, 2 Subject.
    DataSet d = ReadData("sleepstudy.csv", {"Reaction", "Days", "Subject"}, "Subject");
    const std::vector<int> vars = {1};
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(0));
    ASSERT_GT(s.AddCovariate(1), 0);
    ASSERT_TRUE(s.AddModelEffect(Effect(vars, 0, {}, {1})));
    GLMMRandomSpec block;
    // The effect without any variable is the intercept; together with Days it makes the two random
    // parameters per super-subject expected below.
    block.AddEffect(AkModelEffect());
    block.AddEffect(Effect(vars, 0, {}, {1}));
    block.AddSubjectVar(2);
    ASSERT_TRUE(s.AddRandomSpec(block));
    aktest::VectorRecordSource source(d.rows);
    BuiltDesign b;
    // The map gives variable 2 its 18 categories, matching the codes 0 to 17 that ReadData assigns
    // to the subjects.
    Build(b, s, source, {{2, 18}});
    ASSERT_TRUE(b.status.IsOK());
    const GLMMDesignMatrix& dm = *b.design;
    EXPECT_EQ(dm.GetNFixedParameters(), 2);
    EXPECT_EQ(dm.GetNRandParamsInSS(), 2);
    EXPECT_EQ(dm.GetNSuperSubjects(), 18);
    EXPECT_EQ(dm.GetNTotRandomParams(), 36);
    ExpectRowsEqualReference(dm, d, "sleepstudy", {"(Intercept)", "Days"}, 0);
}

// The smallest layout: no model effect is added, so the intercept is the only fixed column, and
// one random intercept for each of 6 batches makes a row of 1 + 6 + 1 = 8 values.
TEST(GLMMDesignReference, DyestuffRandomIntercept) {
    DataSet d = ReadData("Dyestuff.csv", {"Yield", "Batch"}, "Batch");
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(0));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(1);
    ASSERT_TRUE(s.AddRandomSpec(block));
    aktest::VectorRecordSource source(d.rows);
    BuiltDesign b;
    Build(b, s, source, {{1, 6}});
    ASSERT_TRUE(b.status.IsOK());
    EXPECT_EQ(b.design->GetNSuperSubjects(), 6);
    ExpectRowsEqualReference(*b.design, d, "Dyestuff", {"(Intercept)"}, 0);
}

// Both sexes keep their own column, in the main effect as well as in the interaction, giving 1 + 1
// + 2 + 2 = 6 fixed columns. The two Sex columns add up to the intercept, so the design is
// deliberately not of full rank.
TEST(GLMMDesignReference, OrthodontInteractionWithFactor) {
    // 0 distance, 1 age, 2 Subject, 3 Sex.
    DataSet d = ReadData("Orthodont.csv", {"distance", "age", "Subject", "Sex"}, "Subject");
    // Fixes the coding that the rest of the test relies on: Female is 0 and Male is 1.
    ASSERT_EQ(d.levels[3], (std::vector<std::string>{"Female", "Male"}));
    const std::vector<int> vars = {3, 1};
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(0));
    ASSERT_GT(s.AddFactor(3, 2), 0);
    ASSERT_GT(s.AddCovariate(1), 0);
    // The order of these three effects, age, Sex, then Sex with age, has to agree with the order
    // of the column names given to the comparison at the end.
    ASSERT_TRUE(s.AddModelEffect(Effect(vars, 1, {}, {1})));
    ASSERT_TRUE(s.AddModelEffect(Effect(vars, 1, {3})));
    ASSERT_TRUE(s.AddModelEffect(Effect(vars, 1, {3}, {1})));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddEffect(Effect(vars, 1, {}, {1}));
    block.AddSubjectVar(2);
    ASSERT_TRUE(s.AddRandomSpec(block));
    aktest::VectorRecordSource source(d.rows);
    BuiltDesign b;
    Build(b, s, source, {{2, 27}});
    ASSERT_TRUE(b.status.IsOK());
    const GLMMDesignMatrix& dm = *b.design;
    // The factor columns are matched by level: Sex 0 is Female.
    const auto& fixedParams = dm.GetFixedParameters();
    // Stops the test before the indexing below if the parameter count differs. Parameter 2 is then
    // the Female main effect and parameter 5 the age slope of Male.
    ASSERT_EQ(fixedParams.size(), 6u);
    EXPECT_EQ(fixedParams[2].GetCategories(), std::vector<int>{0});
    EXPECT_EQ(fixedParams[5].GetCategories(), std::vector<int>{1});
    EXPECT_EQ(dm.GetNSuperSubjects(), 27);
    ExpectRowsEqualReference(dm, d, "Orthodont",
                             {"(Intercept)", "age", "SexFemale", "SexMale", "age:SexFemale", "age:SexMale"}, 0);
}

}  // namespace glmm_design_reference_test
