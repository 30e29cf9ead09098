// The design of ~ A + B + A:B + A:X over a 500-record fixture against R's model.matrix with full
// indicator coding (tools/refgen/lsqcore_design_matrix.R): factor A codes 0..2, factor B codes
// 0..3 with the cell (A = 2, B = 3) empty, covariate X, dependent Y.

#include "lsqcore/AkDesignMatrix.h"
#include "lsqcore/AkLiteDesignMatrix.h"

#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/core/AkWarnings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ReVero_820 {
namespace design_matrix_golden_test {

// The two row lists run in parallel: rows[i] is the expected expansion of records[i], and
// designColumns[j] names entry j of every row.
struct Golden {
    std::vector<std::string> designColumns;   // names of the design columns
    std::vector<std::vector<double>> records; // A, B, X, Y
    std::vector<std::vector<double>> rows;    // the design rows
};

std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ','))
        out.push_back(cell);
    return out;
}

// The classic locale fixes the decimal point, so the fixture reads the same under any global
// locale. Text that is not a number gives 0.
double ToDouble(const std::string& s) {
    std::istringstream in(s);
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    return v;
}

// The first four cells of a line are the record and the rest are its design row, so every line
// needs at least four cells. An unreadable file returns an empty Golden, which the size checks in
// SetUp turn into a failure.
Golden ReadGolden() {
    Golden g;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/design_matrix_golden.csv");
    std::string line;
    if (!std::getline(in, line))
        return g;
    const std::vector<std::string> header = SplitCsv(line);
    g.designColumns.assign(header.begin() + 4, header.end());
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = SplitCsv(line);
        std::vector<double> values;
        for (const std::string& c : cells)
            values.push_back(ToDouble(c));
        g.records.emplace_back(values.begin(), values.begin() + 4);
        g.rows.emplace_back(values.begin() + 4, values.end());
    }
    return g;
}

AkCommon_820::Record ToRecord(const std::vector<double>& v) {
    AkCommon_820::Record r(static_cast<int>(v.size()));
    for (int i = 0; i < r.Size(); ++i)
        r[i] = v[i];
    return r;
}

class DesignMatrixGolden : public ::testing::Test {
protected:
    // The order matters: variables are declared first, then the effects that use them, then every
    // record passes through the factor tables, and only then are the parameters created. An ASSERT
    // that fails here keeps the test body from running.
    void SetUp() override {
        golden = ReadGolden();
        ASSERT_EQ(golden.records.size(), 500u);
        ASSERT_EQ(golden.designColumns.size(), 22u);

        // Record layout: 0 A, 1 B, 2 X, 3 Y.
        const std::vector<int> slots = {0, 1, 2};
        ASSERT_TRUE(settings.SetDependent(3));
        ASSERT_EQ(settings.AddFactor(0, 3), 1);
        ASSERT_EQ(settings.AddFactor(1, 4), 2);
        ASSERT_EQ(settings.AddCovariate(2), 1);
        // The slots map each index to itself, so 0, 1 and 2 below mean A, B and X both as
        // positions in slots and as positions in the record.
        AkModelEffect a(2, 1, &slots), b(2, 1, &slots), ab(2, 1, &slots), ax(2, 1, &slots);
        a.AddNewFactor(0, false);
        b.AddNewFactor(1, false);
        ab.AddNewFactor(0, false);
        ab.AddNewFactor(1, false);
        ax.AddNewFactor(0, false);
        ax.AddCovariate(2);
        for (const AkModelEffect& e : {a, b, ab, ax})
            ASSERT_TRUE(settings.AddModelEffect(e));

        design = std::make_unique<AkDesignMatrix>(settings, cancel, warnings);
        // The tables must see all records before CreateParameters, since the cells that occur
        // decide which parameters exist: A:B has 3 * 4 = 12 possible cells, and with (2, 3) empty
        // 11 remain.
        for (const std::vector<double>& r : golden.records)
            ASSERT_TRUE(design->GetFactorTables()->UpdateAll(ToRecord(r)));
        ASSERT_TRUE(design->CreateParameters().IsOK());
    }

    Golden golden;
    AkRegSettings settings;
    AkCancelInfo cancel;
    AkCommon_820::AkWarnings warnings;
    std::unique_ptr<AkDesignMatrix> design;
};

// Rebuilds each column name from the parameter itself and compares it in order, so a swapped or
// missing parameter shows up by name. Factor position 0 becomes A and any other B, followed by the
// category: category 2 of A with the covariate gives "A2:X".
TEST_F(DesignMatrixGolden, ParametersFollowTheColumnsOfTheReference) {
    const std::vector<AkRegrParameter>& params = design->GetFixedParameters();
    ASSERT_EQ(design->GetNFixedParameters(), 22);
    for (int j = 0; j < 22; ++j) {
        const AkRegrParameter& p = params[j];
        std::string name;
        if (p.IsIntercept()) {
            name = "(Intercept)";
        } else {
            for (int k = 0; k < p.GetNFactors(); ++k) {
                if (k > 0)
                    name += ":";
                name += (p.GetFactors()[k] == 0 ? "A" : "B") + std::to_string(p.GetCategories()[k]);
            }
            if (p.GetNCovariates() > 0)
                name += ":X";
        }
        EXPECT_EQ(name, golden.designColumns[j]) << "parameter " << j;
    }
    // Each first index is the running sum of the counts before it, with the intercept as effect 0:
    // 0, 0 + 1 = 1, 1 + 3 = 4, 4 + 4 = 8, 8 + 11 = 19, and 19 + 3 = 22 closes the list.
    const int expectedFirst[] = {0, 1, 4, 8, 19};
    const int expectedCount[] = {1, 3, 4, 11, 3};
    for (int e = 0; e < 5; ++e) {
        int first = -1, count = -1;
        ASSERT_TRUE(design->GetParamsForFixedEffect(e, first, count));
        EXPECT_EQ(first, expectedFirst[e]);
        EXPECT_EQ(count, expectedCount[e]);
    }
}

// Checks the dense, the dense-with-dependent and the sparse expansion against the same reference
// row. Comparison is exact, with no tolerance, because a design entry here is 0, 1 or the value of
// X itself, and no rounding arises.
TEST_F(DesignMatrixGolden, RowsEqualTheReferenceDesign) {
    // One entry longer than x: the dependent value follows the 22 design entries.
    std::vector<double> x(22), xy(23);
    std::vector<int> indices;
    std::vector<double> values;
    for (std::size_t i = 0; i < golden.records.size(); ++i) {
        const double* rec = golden.records[i].data();
        ASSERT_TRUE(design->ExpandRowX(rec, x.data(), false));
        EXPECT_EQ(x, golden.rows[i]) << "record " << i;
        ASSERT_TRUE(design->ExpandRowXY(rec, xy.data(), false));
        EXPECT_EQ(std::vector<double>(xy.begin(), xy.end() - 1), golden.rows[i]);
        EXPECT_EQ(xy.back(), golden.records[i][3]);

        ASSERT_TRUE(design->ExpandRowX(rec, indices, values, false));
        // Starts from zeros because the sparse form gives only positions and values; a nonzero
        // entry it left out would stay 0 here and break the comparison.
        std::vector<double> scattered(22, 0.0);
        for (std::size_t k = 0; k < indices.size(); ++k)
            scattered[indices[k]] = values[k];
        EXPECT_EQ(scattered, golden.rows[i]);
    }
}

// Both codes are valid on their own, but no record has this combination, so A:B has no column for
// it and the expansion must report failure instead of returning a row without its cell.
TEST_F(DesignMatrixGolden, TheEmptyCellIsNotExpanded) {
    const double emptyCell[] = {2, 3, 1.0, 0.0};
    std::vector<double> x(22, 0.0);
    EXPECT_FALSE(design->ExpandRowX(emptyCell, x.data(), false));
}

// The light design gets no data pass; it learns the cells only from the parameters handed to it,
// which is why they must come from a design whose parameters are already created.
TEST_F(DesignMatrixGolden, LightDesignFromTheParameterListGivesTheSameRows) {
    AkLiteDesignMatrix lite(settings.GetFactors(), settings.GetFactorSizes(), settings.GetCovariates());
    lite.SetDepVar(3);
    for (const AkRegrParameter& p : design->GetFixedParameters())
        EXPECT_TRUE(lite.AddRegrParameter(p));
    ASSERT_EQ(lite.GetNParameters(), 22);
    ASSERT_EQ(lite.GetNEffects(), 5);
    // Effects count from the intercept at 0, so index 3 is A:B, the one effect lacking a cell (11
    // of 12).
    EXPECT_EQ(lite.GetIncompleteEffectIndex(), 3);

    std::vector<double> x, xy, expanded;
    std::vector<AkHashKey> keys = lite.GetEffectsKeys();
    std::vector<int> levels;
    for (std::size_t i = 0; i < golden.records.size(); ++i) {
        const double* rec = golden.records[i].data();
        // Filled with -1, a value no indicator takes, so that an entry the call fails to write,
        // zeros included, does not pass by chance.
        x.assign(22, -1.0);
        ASSERT_TRUE(lite.ExpandRowX(rec, x));
        EXPECT_EQ(x, golden.rows[i]) << "record " << i;
        ASSERT_TRUE(lite.ExpandRowXY(rec, xy));
        EXPECT_EQ(std::vector<double>(xy.begin(), xy.end() - 1), golden.rows[i]);
        EXPECT_EQ(xy.back(), golden.records[i][3]);
        // Emptied for each record so that the size of 23 checked below, 22 design entries and the
        // dependent, comes from this record alone.
        expanded.clear();
        ASSERT_TRUE(lite.ExpandRow(rec, expanded, keys, levels, true));
        ASSERT_EQ(expanded.size(), 23u);
        EXPECT_EQ(std::vector<double>(expanded.begin(), expanded.end() - 1), golden.rows[i]);
        // Besides the row, the call hands back the record's factor codes, A then B; the covariate
        // is not among them.
        EXPECT_EQ(levels, (std::vector<int>{static_cast<int>(rec[0]), static_cast<int>(rec[1])}));
    }
}

}  // namespace design_matrix_golden_test
} // namespace ReVero_820
