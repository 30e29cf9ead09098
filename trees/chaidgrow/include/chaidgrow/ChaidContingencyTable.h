#ifndef CHAIDGROW_CHAIDCONTINGENCYTABLE_H
#define CHAIDGROW_CHAIDCONTINGENCYTABLE_H

#include <vector>

#include "treecache/ContingencyTable.h"

namespace chaid_800 {

// The framework's table (target class by predictor category) with the column operations that
// merging and splitting categories need.
class ContingencyTable : public statcom_800::ContingencyTable {
public:
    // The column of codes[0] becomes, for every target class, the total over all listed codes;
    // the other columns stay as they are.
    void MergeCategories(const std::vector<int>& codes);
    void CopyFrom(const ContingencyTable& other) { *this = other; }
    // For every target class of this table, the cell of column a takes other's cell of column b
    // for the same target value (0 where other lacks it).
    void CopyFrom(int a, int b, const ContingencyTable& other);
};

} // namespace chaid_800

#endif
