/*
 * Holds, for each parameter and predictor, the factor level or covariate exponent that the
 * predictor brings to the parameter, with null where it plays no part. Names become positions
 * through the model's own maps, while the matrix owns the values in its cells and deletes them on
 * replacement and destruction.
 */
#include "genregeval/PPCMatrix.h"

#include "genregeval/RegressionModel.h"
#include "pmmlcore/ScoreValue.h"

#include "NameIndex.h"

namespace AkVelmoraScore_820 {

// Rows and columns are counted once, here. A name added to the model's maps later gets an index
// beyond the cells, which the range checks turn into null or false.
PPCMatrix::PPCMatrix(RegressionModel* model)
    : fpModel(model),
      fpParameterMap(&model->GetParameterMap()),
      fpPredictorMap(&model->GetPredictorMap()),
      fColumns(static_cast<int>(model->GetPredictorMap().size())) {
    fvCells.assign(fpParameterMap->size(), std::vector<ScoreValue*>(fpPredictorMap->size(), nullptr));
}

PPCMatrix::~PPCMatrix() {
    for (auto& row : fvCells) {
        for (ScoreValue* value : row) delete value;
    }
}

const ScoreValue* PPCMatrix::GetCell(int row, int col) const {
    if (row < 0 || col < 0 || row >= GetNumOfRows() || col >= fColumns) return nullptr;
    return fvCells[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

// Takes ownership of value whatever the outcome: a refused value is deleted, so the caller must
// not touch it after a false return.
bool PPCMatrix::SetCell(const std::string& parameter, const std::string& predictor, ScoreValue* value) {
    const int row = IndexIn(*fpParameterMap, parameter);
    const int col = IndexIn(*fpPredictorMap, predictor);
    if (row < 0 || col < 0 || row >= GetNumOfRows() || col >= fColumns) {
        delete value;
        return false;
    }
    ScoreValue*& cell = fvCells[static_cast<size_t>(row)][static_cast<size_t>(col)];
    // Storing the pointer the cell already holds must not delete it, or the cell would be left
    // pointing at freed memory.
    if (cell != value) delete cell;
    cell = value;
    return true;
}

ScoreValue* PPCMatrix::GetCell(const std::string& parameter, const std::string& predictor) {
    return const_cast<ScoreValue*>(static_cast<const PPCMatrix*>(this)->GetCell(parameter, predictor));
}

const ScoreValue* PPCMatrix::GetCell(const std::string& parameter, const std::string& predictor) const {
    return GetCell(IndexIn(*fpParameterMap, parameter), IndexIn(*fpPredictorMap, predictor));
}

void PPCMatrix::Display(std::ostream& out) const {
    out << "Begin display of PPCMatrix object.\n";
    out << "Number of parameters = " << fpParameterMap->size() << ", number of predictors = "
        << fpPredictorMap->size() << "\n";
    for (const auto& row : fvCells) {
        for (const ScoreValue* value : row) {
            if (value == nullptr) {
                out << " Null\t";
            } else {
                out << "\t" << value->GetString();
            }
        }
        out << "\n";
    }
    out << "\n";
    out << "End display of PPCMatrix object.\n";
}

} // namespace AkVelmoraScore_820
