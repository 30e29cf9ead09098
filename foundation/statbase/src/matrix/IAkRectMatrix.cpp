#include "statbase/matrix/IAkRectMatrix.h"

#include "matrix/IAkRectMatrixUtil.h"
#include "statbase/core/AkDisplay.h"

#include <string>
#include <vector>

namespace ReVero_820 {

// Defined out of line so that the interface's virtual table lives in this library.
IAkRectMatrix::~IAkRectMatrix() = default;

namespace rectkinds {

void DisplayFullRows(const IAkRectMatrix& m, const char* kindName) {
    const std::string kind(kindName);
    AkDisplay_820::DisplayText(1, kind + " full matrix display start");
    AkDisplay_820::DisplayI("Number of rows", m.GetNRows());
    AkDisplay_820::DisplayI("Number of columns", m.GetNCols());
    std::vector<double> row;
    for (int i = 0; i < m.GetNRows(); ++i) {
        m.GetRow(i, row);
        AkDisplay_820::DisplayDV("row " + std::to_string(i) + ": ", row, false);
    }
    AkDisplay_820::DisplayText(1, kind + " display end");
}

} // namespace rectkinds
} // namespace ReVero_820
