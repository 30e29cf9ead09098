/*
 * Keeps one coefficient cell, beta and degrees of freedom, for each target category and parameter.
 * Lookups by name go through the model's maps to a position, and the lookup by position does the
 * range check for them all, so an unknown name ends as a null cell.
 */
#include "genregeval/ParamTable.h"

#include "genregeval/RegressionModel.h"

#include "NameIndex.h"

namespace AkVelmoraScore_820 {

// The dimensions are copied from the maps as they stand now. Categories or parameters registered
// afterwards have no cell, and lookups for them return null.
ParamTable::ParamTable(RegressionModel* model)
    : fpModel(model),
      fpCategoryMap(&model->GetCategoryMap()),
      fpParameterMap(&model->GetParameterMap()),
      fColumns(static_cast<int>(model->GetParameterMap().size())) {
    fvCells.assign(fpCategoryMap->size(), std::vector<ParamTableCell>(fpParameterMap->size()));
}

const ParamTableCell* ParamTable::GetCell(int row, int parameter) const {
    if (row < 0 || parameter < 0 || row >= GetNumOfRows() || parameter >= fColumns) return nullptr;
    // The pointer leads into the table itself, so it is valid only as long as the table lives.
    return &fvCells[static_cast<size_t>(row)][static_cast<size_t>(parameter)];
}

ParamTableCell* ParamTable::GetCell(const std::string& category, const std::string& parameter) {
    return const_cast<ParamTableCell*>(static_cast<const ParamTable*>(this)->GetCell(category, parameter));
}

const ParamTableCell* ParamTable::GetCell(const std::string& category, const std::string& parameter) const {
    return GetCell(IndexIn(*fpCategoryMap, category), IndexIn(*fpParameterMap, parameter));
}

// Copies beta and df alone into the existing cell and returns false, changing nothing, when either
// name has no place in the table.
bool ParamTable::SetCell(const std::string& category, const std::string& parameter, const ParamTableCell& cell) {
    ParamTableCell* target = GetCell(category, parameter);
    if (target == nullptr) return false;
    target->SetBeta(cell.GetBeta());
    target->SetDf(cell.GetDf());
    return true;
}

int ParamTable::GetParameterIndex(const std::string& parameter) const {
    return IndexIn(*fpParameterMap, parameter);
}

int ParamTable::GetNumOfParameters() const { return static_cast<int>(fpParameterMap->size()); }

void ParamTable::Display(std::ostream& out) const {
    out << "Begin display of ParamTable object.\n";
    out << "Number of categories = " << fpCategoryMap->size() << ", number of parameters = "
        << fpParameterMap->size() << "\n";
    for (const auto& row : fvCells) {
        for (const ParamTableCell& cell : row) out << "\tBeta=" << cell.GetBeta() << " df=" << cell.GetDf();
        out << "\n";
    }
    out << "\n";
    out << "End display of ParamTable object.\n";
}

} // namespace AkVelmoraScore_820
