// The parameter table, the covariance matrix in its three layouts and the predictor-to-parameter
// cells: addressing by name, refusals that change nothing, symmetry, and by-index access bounded
// by the cells the table was sized with (also after a name is added to the model's maps).
#include "TestRegressionModel.h"

#include "genregeval/PCovMatrix.h"
#include "genregeval/PPCMatrix.h"
#include "genregeval/ParamTable.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace param_tables_test {

using namespace AkVelmoraScore_820;

// A model with categories c0..c(n-1), parameters p0..p(m-1) and predictors x0..x(k-1).
void Fill(TestRegressionModel& model, int categories, int parameters, int predictors) {
    // Each name carries its own index, which lets the tests move between names and positions: "c1"
    // is expected in row 1 and "p2" in column 2. A count of zero adds nothing of that kind.
    for (int c = 0; c < categories; ++c) model.AddCategory("c" + std::to_string(c));
    for (int p = 0; p < parameters; ++p) model.AddParameter("p" + std::to_string(p), "label" + std::to_string(p));
    for (int x = 0; x < predictors; ++x) model.AddPredictor("x" + std::to_string(x));
}

// A value that reports its destruction.
class WatchedValue : public NumericValue {
public:
    // The flag is borrowed, so it must outlive the value. It is only ever set to true, never
    // cleared, so a test that reuses one flag has to reset it first.
    WatchedValue(double x, bool* deleted) : NumericValue(x), fpDeleted(deleted) {}
    ~WatchedValue() override { *fpDeleted = true; }

private:
    bool* fpDeleted;
};

TEST(ParamTable, AddressesCellsByNameAndRefusesUnknownNames) {
    TestRegressionModel model;
    Fill(model, 2, 3, 0);
    ParamTable table(&model);
    EXPECT_EQ(table.GetNumOfRows(), 2);
    EXPECT_EQ(table.GetNumOfParameters(), 3);
    EXPECT_EQ(table.GetParameterIndex("p2"), 2);
    // An unknown name gives -1, which is also an index that GetCell refuses.
    EXPECT_EQ(table.GetParameterIndex("q"), -1);

    EXPECT_TRUE(table.SetCell("c1", "p2", ParamTableCell(2.5, 7)));
    const ParamTableCell* cell = table.GetCell(1, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetBeta(), 2.5);
    EXPECT_EQ(cell->GetDf(), 7);
    // This compares pointers, not contents: access by name and by index must reach the same cell
    // object.
    EXPECT_EQ(table.GetCell("c1", "p2"), cell);
    // A cell that was never set still exists and reads as zero. A null pointer therefore means
    // that there is no such cell, not that it is unset.
    EXPECT_EQ(table.GetCell("c0", "p0")->GetBeta(), 0.0);

    struct Case { const char* category; const char* parameter; };
    // The cases cover an unknown parameter under a known category, an unknown category with a
    // known parameter, and both names empty.
    for (const Case& c : {Case{"c0", "q"}, Case{"d", "p0"}, Case{"", ""}}) {
        SCOPED_TRACE(std::string(c.category) + "/" + c.parameter);
        EXPECT_EQ(table.GetCell(c.category, c.parameter), nullptr);
        EXPECT_FALSE(table.SetCell(c.category, c.parameter, ParamTableCell(9.0, 9)));
    }
    // The sweep would reveal a refused write that landed anywhere, since those writes carried 9.0
    // while only (1, 2) may differ from zero.
    for (int row = 0; row < 2; ++row) {
        for (int p = 0; p < 3; ++p) {
            const double expected = (row == 1 && p == 2) ? 2.5 : 0.0;
            EXPECT_EQ(table.GetCell(row, p)->GetBeta(), expected);
        }
    }
}

TEST(ParamTable, IndexAccessIsBoundedByTheCellsNotTheCurrentMaps) {
    TestRegressionModel model;
    Fill(model, 2, 2, 0);
    ParamTable table(&model);
    // Names added after construction are known to the maps but have no cells.
    model.AddParameter("late", "");
    model.AddCategory("lateCategory");
    // The parameter count follows the model's current map, so it grows to 3 while the cells stay 2
    // by 2. It must not be used as the bound for a cell index.
    EXPECT_EQ(table.GetNumOfParameters(), 3);
    EXPECT_EQ(table.GetCell("c0", "late"), nullptr);
    EXPECT_FALSE(table.SetCell("c0", "late", ParamTableCell(1.0, 1)));
    EXPECT_FALSE(table.SetCell("lateCategory", "p0", ParamTableCell(1.0, 1)));
    struct Index { int row; int parameter; };
    // Index 2 is one past the last cell in either direction, yet it is a valid position in the
    // maps, where the late names now sit. A bound taken from the maps would let {0, 2} and {2, 0}
    // through to cells that don't exist.
    for (const Index& i : {Index{0, 2}, Index{2, 0}, Index{-1, 0}, Index{0, -1}}) {
        EXPECT_EQ(table.GetCell(i.row, i.parameter), nullptr) << i.row << "," << i.parameter;
    }
    EXPECT_NE(table.GetCell(1, 1), nullptr);
}

TEST(ParamTable, TableWithoutCategoriesHasNoCells) {
    TestRegressionModel model;
    Fill(model, 0, 2, 0);
    ParamTable table(&model);
    // Two parameters are known here, but with no rows even (0, 0) is out of range.
    EXPECT_EQ(table.GetCell(0, 0), nullptr);
    EXPECT_FALSE(table.SetCell("c0", "p0", ParamTableCell()));
}

TEST(ParamTable, DisplayListsEveryCell) {
    TestRegressionModel model;
    Fill(model, 2, 2, 0);
    ParamTable table(&model);
    // The cell lies off the diagonal on purpose: with rows and columns swapped, it would print at
    // the start of the second row instead of the end of the first.
    table.SetCell("c0", "p1", ParamTableCell(-1.5, 2));
    std::ostringstream out;
    table.Display(out);
    EXPECT_EQ(out.str(),
              "Begin display of ParamTable object.\n"
              "Number of categories = 2, number of parameters = 2\n"
              "\tBeta=0 df=0\tBeta=-1.5 df=2\n"
              "\tBeta=0 df=0\tBeta=0 df=0\n"
              "\n"
              "End display of ParamTable object.\n");
}

TEST(PCovMatrix, LayoutAndSizeFollowTheModelType) {
    struct Case { int modelType; PCovMatrix::Layout layout; int size; };
    // 3 categories, 4 parameters.
    for (const Case& c : {Case{5, PCovMatrix::kPlain, 4}, Case{6, PCovMatrix::kPlain, 4},
                          Case{1, PCovMatrix::kMultinomial, 12}, Case{7, PCovMatrix::kOrdinal, 5}}) {
        TestRegressionModel model(c.modelType);
        Fill(model, 3, 4, 0);
        PCovMatrix matrix(&model);
        EXPECT_EQ(matrix.GetLayout(), c.layout) << c.modelType;
        EXPECT_EQ(matrix.GetSize(), c.size) << c.modelType;
    }
    // An ordinal model with one category would have a negative size: it gets none.
    TestRegressionModel tiny(7);
    // The ordinal size is categories + parameters - 2, so the case above gives 3 + 4 - 2 = 5 and
    // this one 1 + 0 - 2 = -1, which must come out as 0.
    Fill(tiny, 1, 0, 0);
    EXPECT_EQ(PCovMatrix(&tiny).GetSize(), 0);
}

TEST(PCovMatrix, PlainCellsAreSymmetricWhateverTheOrder) {
    TestRegressionModel model;
    Fill(model, 1, 3, 0);
    // Both matrices receive the same entries, but with the names in opposite order. Comparing all
    // their cells shows that one write fills both (0, 2) and (2, 0).
    PCovMatrix ab(&model);
    PCovMatrix ba(&model);
    EXPECT_TRUE(ab.SetCell("p0", "p2", 0.25));
    EXPECT_TRUE(ba.SetCell("p2", "p0", 0.25));
    EXPECT_TRUE(ab.SetCell("p1", "p1", 4.0));
    EXPECT_TRUE(ba.SetCell("p1", "p1", 4.0));
    EXPECT_EQ(ab.GetCells(), ba.GetCells());
    EXPECT_EQ(ab.GetCell(0, 2), 0.25);
    EXPECT_EQ(ab.GetCell(2, 0), 0.25);
    EXPECT_EQ(ab.GetCell("p2", "p0"), 0.25);
    EXPECT_EQ(ab.GetCell("p1", "p1"), 4.0);
    // An unknown name reads as 0.0, just like an unset cell, so only the return value of SetCell
    // tells the two apart.
    EXPECT_EQ(ab.GetCell("p1", "nope"), 0.0);
    EXPECT_FALSE(ab.SetCell("p0", "nope", 1.0));
    // The four-name and the threshold forms belong to the other layouts.
    EXPECT_FALSE(ab.SetCell("p0", "p1", "c0", "c0", 1.0));
    EXPECT_FALSE(ab.SetCell("p0", "p1", "c0", true, 1.0));
    // None of the refused writes went to the second matrix, so it serves as the unchanged
    // reference.
    EXPECT_EQ(ab.GetCells(), ba.GetCells());
}

TEST(PCovMatrix, MultinomialCellsSitInCategoryBlocks) {
    TestRegressionModel model(1);
    Fill(model, 2, 3, 0);
    PCovMatrix matrix(&model);
    // Parameter p of category c sits at c * 3 + p.
    EXPECT_TRUE(matrix.SetCell("p2", "p1", "c0", "c1", 0.5));
    // The categories pair crosswise with the parameters: c1 goes with p2 and c0 with p1. The value
    // therefore sits at (5, 1) and its mirror (1, 5), not at (2, 4).
    EXPECT_EQ(matrix.GetCell(1 * 3 + 2, 0 * 3 + 1), 0.5);
    EXPECT_EQ(matrix.GetCell(0 * 3 + 1, 1 * 3 + 2), 0.5);
    EXPECT_FALSE(matrix.SetCell("p0", "p1", 1.0));
    EXPECT_FALSE(matrix.SetCell("p0", "p1", "c0", true, 1.0));
    EXPECT_FALSE(matrix.SetCell("p0", "p1", "c0", "c9", 1.0));
    EXPECT_FALSE(matrix.SetCell("p9", "p1", "c0", "c1", 1.0));
    EXPECT_EQ(matrix.GetCell("p2", "p1"), 0.0);  // names address the plain layout only
    // Indexes reach the whole matrix (beyond the parameter count) and stop at its side.
    EXPECT_EQ(matrix.GetCell(5, 1), 0.5);
    // The side is 2 categories * 3 parameters = 6, so 5 is the last valid index and 6 the first
    // outside.
    EXPECT_EQ(matrix.GetCell(6, 1), 0.0);
    EXPECT_EQ(matrix.GetCell(-1, 1), 0.0);
}

TEST(PCovMatrix, OrdinalThresholdsPrecedeTheParameters) {
    TestRegressionModel model(7);
    Fill(model, 3, 3, 0);  // n = 3 + 3 - 2 = 4; parameter p at p + 1
    PCovMatrix matrix(&model);
    EXPECT_TRUE(matrix.SetCell("p2", "p1", 0.75));
    EXPECT_EQ(matrix.GetCell(3, 2), 0.75);
    EXPECT_EQ(matrix.GetCell(2, 3), 0.75);
    // Two thresholds: both parameters the first one.
    EXPECT_TRUE(matrix.SetCell("p0", "p0", "c0", "c2", 0.125));
    // The threshold of category c sits at index c, so c0 and c2 give the pair (0, 2).
    EXPECT_EQ(matrix.GetCell(2, 0), 0.125);
    EXPECT_EQ(matrix.GetCell(0, 2), 0.125);
    // A parameter other than the first: refused, nothing changed.
    const std::vector<std::vector<double>> before = matrix.GetCells();
    // The two refusals put the wrong parameter first in one argument, then in the other, so both
    // positions are checked.
    EXPECT_FALSE(matrix.SetCell("p1", "p0", "c0", "c1", 9.0));
    EXPECT_FALSE(matrix.SetCell("p0", "p2", "c0", "c1", 9.0));
    EXPECT_EQ(matrix.GetCells(), before);
    // Threshold and parameter, both orientations.
    EXPECT_TRUE(matrix.SetCell("p2", "p0", "c1", true, 0.5));   // (2 + 1, 1)
    // The flag tells which side the threshold is on: true puts it in the column, false in the row.
    // The parameter named on that side is p0 in both calls.
    EXPECT_EQ(matrix.GetCell(3, 1), 0.5);
    EXPECT_EQ(matrix.GetCell(1, 3), 0.5);
    EXPECT_TRUE(matrix.SetCell("p0", "p1", "c0", false, 0.25)); // (0, 1 + 1)
    // This replaces the 0.125 stored earlier, because c2 as a threshold and p1 as a parameter both
    // map to index 2.
    EXPECT_EQ(matrix.GetCell(0, 2), 0.25);
    EXPECT_EQ(matrix.GetCell(2, 0), 0.25);
    EXPECT_FALSE(matrix.SetCell("p0", "p1", "c9", false, 1.0));
    // The lookup by name gives 0.0 although (3, 2) holds 0.75, since names address the plain
    // layout only.
    EXPECT_EQ(matrix.GetCell("p2", "p1"), 0.0);
    EXPECT_EQ(matrix.GetCell(4, 0), 0.0);
}

TEST(PCovMatrix, ParameterAddedAfterConstructionHasNoCell) {
    TestRegressionModel model;
    Fill(model, 1, 2, 0);
    PCovMatrix matrix(&model);
    model.AddParameter("late", "");
    // The map gives "late" index 2, but the matrix was sized 2 by 2 before the name was added.
    EXPECT_FALSE(matrix.SetCell("late", "p0", 1.0));
    EXPECT_EQ(matrix.GetCell(2, 2), 0.0);
    EXPECT_EQ(matrix.GetCell("late", "late"), 0.0);
    EXPECT_EQ(matrix.GetSize(), 2);
}

TEST(PPCMatrix, StoresValuesByNameAndDeletesWhatItCannotStore) {
    TestRegressionModel model;
    Fill(model, 1, 2, 2);
    bool deleted = false;
    {
        // The inner scope destroys the matrix before the last check, while the flag declared
        // outside it is still alive.
        PPCMatrix matrix(&model);
        EXPECT_TRUE(matrix.SetCell("p1", "x0", new StringValue("a")));
        EXPECT_TRUE(matrix.SetCell("p0", "x1", new WatchedValue(2.0, &deleted)));
        EXPECT_EQ(matrix.GetCell("p1", "x0")->GetString(), "a");
        EXPECT_EQ(matrix.GetCell(0, 1)->GetDouble(), 2.0);
        // An empty cell reads as null, the same answer as for an unknown name or an index out of
        // range.
        EXPECT_EQ(matrix.GetCell(0, 0), nullptr);
        EXPECT_EQ(matrix.GetCell("p0", "nope"), nullptr);

        bool refused = false;
        // SetCell takes over the value even when it refuses it, so the caller must neither delete
        // it nor use it after the call.
        EXPECT_FALSE(matrix.SetCell("p0", "nope", new WatchedValue(1.0, &refused)));
        EXPECT_TRUE(refused);
        refused = false;
        EXPECT_FALSE(matrix.SetCell("nope", "x0", new WatchedValue(1.0, &refused)));
        EXPECT_TRUE(refused);
        // A predictor added later (an offset's place) has no column.
        model.AddPredictor("offset");
        refused = false;
        EXPECT_FALSE(matrix.SetCell("p0", "offset", new WatchedValue(1.0, &refused)));
        EXPECT_TRUE(refused);
        EXPECT_EQ(matrix.GetCell(0, 2), nullptr);
        EXPECT_EQ(matrix.GetCell(2, 0), nullptr);
        EXPECT_EQ(matrix.GetCell(-1, 0), nullptr);
        // The refused calls must not have disturbed the value stored at (0, 1).
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);  // the matrix owns its values
}

TEST(PPCMatrix, ReplacingACellDeletesTheFormerValue) {
    TestRegressionModel model;
    Fill(model, 1, 1, 1);
    PPCMatrix matrix(&model);
    bool deleted = false;
    matrix.SetCell("p0", "x0", new WatchedValue(1.0, &deleted));
    matrix.SetCell("p0", "x0", new NumericValue(2.0));
    // The former value goes at the moment of replacement, while the matrix is still alive.
    EXPECT_TRUE(deleted);
    EXPECT_EQ(matrix.GetCell(0, 0)->GetDouble(), 2.0);
}

TEST(PPCMatrix, DisplayShowsValuesAndEmptyCells) {
    TestRegressionModel model;
    Fill(model, 1, 2, 2);
    PPCMatrix matrix(&model);
    // Filling only the diagonal shows both forms in each row: a value prints as a tab and its
    // text, an empty cell as " Null" and a tab.
    matrix.SetCell("p0", "x0", new StringValue("a"));
    matrix.SetCell("p1", "x1", new NumericValue(2.0));
    std::ostringstream out;
    matrix.Display(out);
    EXPECT_EQ(out.str(),
              "Begin display of PPCMatrix object.\n"
              "Number of parameters = 2, number of predictors = 2\n"
              "\ta Null\t\n"
              " Null\t\t2\n"
              "\n"
              "End display of PPCMatrix object.\n");
}

}  // namespace param_tables_test
