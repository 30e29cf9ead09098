#ifndef GENREGEVAL_PARAMTABLE_H
#define GENREGEVAL_PARAMTABLE_H

#include "genregeval/ParamTableCell.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class RegressionModel;

/// The coefficients of a regression model by target category row and parameter. Addressed by
/// the names of the model's category and parameter maps (read as they are at each call) and
/// sized once, from those maps, at construction: a name added to a map later is found but has
/// no cell, and every access, by name or by index, is bounded by the cells.
class ParamTable {
public:
    /// Takes the model's category and parameter maps and sizes the table to categories by
    /// parameters default cells (beta 0, df 0). The model must outlive the table.
    explicit ParamTable(RegressionModel* model);

    /// The cell of the category row and the parameter; null when either name is unknown or
    /// has no cell.
    ParamTableCell* GetCell(const std::string& category, const std::string& parameter);
    const ParamTableCell* GetCell(const std::string& category, const std::string& parameter) const;
    /// The cell at (row, parameter); null when either index lies outside the cells.
    const ParamTableCell* GetCell(int row, int parameter) const;
    ParamTableCell* GetCell(int row, int parameter) {
        return const_cast<ParamTableCell*>(static_cast<const ParamTable*>(this)->GetCell(row, parameter));
    }
    /// Copies beta and df into the addressed cell; false, nothing changed, when either name is
    /// unknown or has no cell.
    bool SetCell(const std::string& category, const std::string& parameter, const ParamTableCell& cell);
    /// The parameter's index in the model's parameter map; -1 when unknown.
    int GetParameterIndex(const std::string& parameter) const;
    /// The current size of the model's parameter map.
    int GetNumOfParameters() const;
    /// The number of category rows and of parameter columns the table was sized with.
    int GetNumOfRows() const { return static_cast<int>(fvCells.size()); }
    int GetNumOfColumns() const { return fColumns; }
    /// Writes the cells row by row ("\tBeta=<beta> df=<df>" per cell).
    void Display(std::ostream& out) const;

private:
    int Locate(const std::string& category, const std::string& parameter) const;

    RegressionModel* fpModel;
    std::vector<std::vector<ParamTableCell>> fvCells;
    const std::map<std::string, int>* fpCategoryMap;
    const std::map<std::string, int>* fpParameterMap;
    int fColumns = 0;
};

} // namespace AkVelmoraScore_820

#endif
