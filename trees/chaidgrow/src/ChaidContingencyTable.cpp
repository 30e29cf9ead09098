#include "chaidgrow/ChaidContingencyTable.h"

namespace chaid_800 {

namespace {

// The code of v in coder, -1 when it is not coded.
int CodeOf(const statcom_800::IncrementMap& coder, int v) {
    unsigned char code = 0;
    return coder.GetEncoding(v, code) ? code : -1;
}

} // namespace

void ContingencyTable::MergeCategories(const std::vector<int>& codes) {
    if (codes.empty() || fCells.empty()) return;
    const std::vector<int> deps = GetDependentValues(nullptr);
    if (deps.empty()) return;
    // Code the target column first when it is new (the totals below do not read it then).
    if (CodeOf(fPredCoder, codes[0]) < 0 && Update(deps[0], codes[0], 0.0) != 0) return;
    const int p = CodeOf(fPredCoder, codes[0]);
    std::vector<double>& row = fCells[p];
    std::vector<double> totals(row.size());
    for (size_t d = 0; d < row.size(); ++d) totals[d] = GetDepTotal(static_cast<unsigned char>(d), &codes);
    row = totals;
}

void ContingencyTable::CopyFrom(int a, int b, const ContingencyTable& other) {
    for (int dep : GetDependentValues(nullptr)) {
        if (Update(dep, a, 0.0) != 0) return;
        const int d = CodeOf(fDepCoder, dep), p = CodeOf(fPredCoder, a);
        fCells[p][d] = other.GetCellValue(dep, b);
    }
}

} // namespace chaid_800
