#ifndef GENREGEVAL_PPCMATRIX_H
#define GENREGEVAL_PPCMATRIX_H

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class RegressionModel;
class ScoreValue;

/// The predictor-to-parameter cells of a regression model: one row per parameter, one column
/// per model predictor (offset and trials variables have none). A cell holds a factor's
/// category value or a covariate's exponent, or is empty (null). The matrix owns its values.
/// Sized once, from the model's maps, at construction; every access, by name or by index, is
/// bounded by the cells.
class PPCMatrix {
public:
    /// Takes the model's parameter and predictor maps and sizes the cells to parameters by
    /// predictors empty cells. The model must outlive the matrix.
    explicit PPCMatrix(RegressionModel* model);
    ~PPCMatrix();
    PPCMatrix(const PPCMatrix&) = delete;
    PPCMatrix& operator=(const PPCMatrix&) = delete;

    /// Stores value (taken over, replacing and deleting a value held before) in the cell of the
    /// parameter and the predictor; when either name is unknown or has no cell, deletes value
    /// and answers false.
    bool SetCell(const std::string& parameter, const std::string& predictor, ScoreValue* value);
    /// The cell's value, still owned by the matrix; null when empty, or when a name is unknown
    /// or has no cell.
    ScoreValue* GetCell(const std::string& parameter, const std::string& predictor);
    const ScoreValue* GetCell(const std::string& parameter, const std::string& predictor) const;
    /// The value at (row, col); null when empty or when either index lies outside the cells.
    const ScoreValue* GetCell(int row, int col) const;
    const ScoreValue* GetCell(int row, int col) { return static_cast<const PPCMatrix*>(this)->GetCell(row, col); }
    int GetNumOfRows() const { return static_cast<int>(fvCells.size()); }
    int GetNumOfColumns() const { return fColumns; }
    /// Writes the cells row by row ("\t<text>" per value, " Null\t" per empty cell).
    void Display(std::ostream& out) const;

private:
    std::vector<std::vector<ScoreValue*>> fvCells;
    [[maybe_unused]] RegressionModel* fpModel;
    const std::map<std::string, int>* fpParameterMap;
    const std::map<std::string, int>* fpPredictorMap;
    int fColumns = 0;
};

} // namespace AkVelmoraScore_820

#endif
