#ifndef GENREGEVAL_PCOVMATRIX_H
#define GENREGEVAL_PCOVMATRIX_H

#include <map>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class RegressionModel;

/// The covariance of a regression model's parameters: a square symmetric matrix, 0 by default,
/// laid out by the model's type. Plain (0): parameter p at position p, n = parameters.
/// Ordinal (1, model type 7): the threshold of category c at position c, parameter p at
/// p + categories - 2, n = parameters + categories - 2. Multinomial (2, model type 1):
/// parameter p of category c at c * parameters + p, n = categories * parameters. Sized once at
/// construction from the model's maps; every access is bounded by the cells, and every write
/// also sets the mirror cell.
class PCovMatrix {
public:
    enum Layout : int { kPlain = 0, kOrdinal = 1, kMultinomial = 2 };

    /// Chooses the layout from the model's GetModelType and sizes the cells. The model must
    /// outlive the matrix.
    explicit PCovMatrix(RegressionModel* model);

    /// The covariance of two parameters (plain and ordinal layouts); false, nothing changed,
    /// for the multinomial layout or an unknown name.
    bool SetCell(const std::string& pCol, const std::string& pRow, double value);
    /// The covariance of parameters of two target categories: multinomial layout, or in the
    /// ordinal layout two thresholds (both parameters the first one, index 0); false, nothing
    /// changed, otherwise or for an unknown name.
    bool SetCell(const std::string& pCol, const std::string& pRow, const std::string& tRow,
                 const std::string& tCol, double value);
    /// The same for a literal category name, which would otherwise convert to the bool of the
    /// threshold form below.
    bool SetCell(const std::string& pCol, const std::string& pRow, const std::string& tRow, const char* tCol,
                 double value) {
        return SetCell(pCol, pRow, tRow, std::string(tCol), value);
    }
    /// The covariance of a threshold and a parameter (ordinal layout only): with categoryIsRow
    /// the cell (pCol + categories - 2, category), else (category, pRow + categories - 2);
    /// false, nothing changed, otherwise or for an unknown name.
    bool SetCell(const std::string& pCol, const std::string& pRow, const std::string& category,
                 bool categoryIsRow, double value);
    /// The covariance of two parameters by name (plain layout only); 0 otherwise or for an
    /// unknown name.
    double GetCell(const std::string& p1, const std::string& p2) const;
    /// The cell at (row, col); 0 when either index lies outside the cells.
    double GetCell(int row, int col) const;

    Layout GetLayout() const { return fLayout; }
    /// The side of the square matrix.
    int GetSize() const { return static_cast<int>(fvCells.size()); }
    const std::vector<std::vector<double>>& GetCells() const { return fvCells; }

private:
    bool SetPair(int a, int b, double value);
    int ParameterIndex(const std::string& name) const;
    int CategoryIndex(const std::string& name) const;

    [[maybe_unused]] RegressionModel* fpModel;
    std::vector<std::vector<double>> fvCells;
    const std::map<std::string, int>* fpParameterMap;
    const std::map<std::string, int>* fpCategoryMap = nullptr;
    Layout fLayout = kPlain;
    int fParamCount = 0;
    int fCategoryCount = 2;
};

} // namespace AkVelmoraScore_820

#endif
