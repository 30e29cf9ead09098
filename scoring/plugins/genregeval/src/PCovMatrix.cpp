/*
 * Stores parameter covariances in one square matrix whose layout follows the model type. The
 * constructor picks the layout and size from the model's maps, and the SetCell overloads translate
 * names into positions for the layouts they accept and refuse the rest. Writes by name all end in
 * SetPair, which keeps the matrix symmetric.
 */
#include "genregeval/PCovMatrix.h"

#include "genregeval/RegressionModel.h"

#include "NameIndex.h"

namespace AkVelmoraScore_820 {

namespace {

// Model type codes that choose the larger layouts.
constexpr int kMultinomialModelType = 1;
constexpr int kOrdinalModelType = 7;

} // namespace

// The size is fixed here, so the model's maps must be complete. With 4 categories and 3 parameters
// the multinomial layout has 12 rows. The ordinal one has 3 + 4 - 2 = 5: thresholds at 0 to 2,
// then parameters 1 and 2 at 3 and 4.
PCovMatrix::PCovMatrix(RegressionModel* model)
    : fpModel(model),
      fpParameterMap(&model->GetParameterMap()),
      fParamCount(static_cast<int>(model->GetParameterMap().size())) {
    const int type = model->GetModelType();
    int n = fParamCount;
    if (type == kMultinomialModelType || type == kOrdinalModelType) {
        fpCategoryMap = &model->GetCategoryMap();
        fCategoryCount = static_cast<int>(fpCategoryMap->size());
        if (type == kMultinomialModelType) {
            fLayout = kMultinomial;
            n = fCategoryCount * fParamCount;
        } else {
            fLayout = kOrdinal;
            n = fParamCount + fCategoryCount - 2;
        }
    }
    // An ordinal model with too few parameters and categories would give a negative count, which
    // would turn into a huge size in the cast.
    if (n < 0) n = 0;
    fvCells.assign(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
}

int PCovMatrix::ParameterIndex(const std::string& name) const { return IndexIn(fpParameterMap, name); }

int PCovMatrix::CategoryIndex(const std::string& name) const { return IndexIn(fpCategoryMap, name); }

bool PCovMatrix::SetPair(int a, int b, double value) {
    if (a < 0 || b < 0 || a >= GetSize() || b >= GetSize()) return false;
    fvCells[static_cast<size_t>(a)][static_cast<size_t>(b)] = value;
    fvCells[static_cast<size_t>(b)][static_cast<size_t>(a)] = value;
    return true;
}

bool PCovMatrix::SetCell(const std::string& pCol, const std::string& pRow, double value) {
    // Parameter names alone do not fix a multinomial cell; that layout also needs both categories.
    if (fLayout == kMultinomial) return false;
    int a = ParameterIndex(pCol);
    int b = ParameterIndex(pRow);
    if (a < 0 || b < 0) return false;
    if (fLayout == kOrdinal) {
        a += fCategoryCount - 2;
        b += fCategoryCount - 2;
    }
    return SetPair(a, b, value);
}

bool PCovMatrix::SetCell(const std::string& pCol, const std::string& pRow, const std::string& tRow,
                         const std::string& tCol, double value) {
    if (fLayout == kPlain) return false;
    const int col = ParameterIndex(pCol);
    const int row = ParameterIndex(pRow);
    const int catRow = CategoryIndex(tRow);
    const int catCol = CategoryIndex(tCol);
    if (col < 0 || row < 0 || catRow < 0 || catCol < 0) return false;
    if (fLayout == kMultinomial) {
        // Each category owns a block of fParamCount rows: with 3 parameters, category 2 and
        // parameter 1 land at 2 * 3 + 1 = 7.
        return SetPair(catCol * fParamCount + col, catRow * fParamCount + row, value);
    }
    // Ordinal: only the covariance of two thresholds is addressed by categories.
    if (col != 0 || row != 0) return false;
    return SetPair(catCol, catRow, value);
}

bool PCovMatrix::SetCell(const std::string& pCol, const std::string& pRow, const std::string& category,
                         bool categoryIsRow, double value) {
    // Sets the covariance of a threshold with a parameter. Only the parameter name on the side
    // away from the category is looked up; the other name is ignored.
    if (fLayout != kOrdinal) return false;
    const int cat = CategoryIndex(category);
    if (cat < 0) return false;
    const int param = ParameterIndex(categoryIsRow ? pCol : pRow);
    if (param < 0) return false;
    const int position = param + fCategoryCount - 2;
    return categoryIsRow ? SetPair(position, cat, value) : SetPair(cat, position, value);
}

double PCovMatrix::GetCell(const std::string& p1, const std::string& p2) const {
    // Reading by name works for the plain layout only; the others give 0.0 here and are read by
    // position.
    if (fLayout != kPlain) return 0.0;
    return GetCell(ParameterIndex(p1), ParameterIndex(p2));
}

double PCovMatrix::GetCell(int row, int col) const {
    if (row < 0 || col < 0 || row >= GetSize() || col >= GetSize()) return 0.0;
    return fvCells[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

} // namespace AkVelmoraScore_820
