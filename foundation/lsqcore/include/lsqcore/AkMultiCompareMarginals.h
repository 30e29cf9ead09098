#ifndef LSQCORE_AKMULTICOMPAREMARGINALS_H
#define LSQCORE_AKMULTICOMPAREMARGINALS_H

#include "lsqcore/AkEmmeansStats.h"
#include "lsqcore/AkHashtable.h"
#include "lsqcore/AkMarginalsRequest.h"
#include "statbase/core/AkHashKey.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/core/AkStatus.h"

#include <utility>
#include <vector>

namespace ReVero_820 {

class AkMarginals;

// The steps of AkMarginals that differ for a request with two or more compare factors:
// comparisons are between combinations of the compare factors' categories (last compare factor
// fastest) within each combination of the other factors. Created and owned by the engine; it
// fills the compare-factor parts of the engine's current request (AkMarginalsRequest) and
// otherwise uses the engine's public steps.
class AkMultiCompareMarginals {
public:
    explicit AkMultiCompareMarginals(AkMarginals& owner);
    AkMultiCompareMarginals(const AkMultiCompareMarginals&) = delete;
    AkMultiCompareMarginals& operator=(const AkMultiCompareMarginals&) = delete;
    ~AkMultiCompareMarginals();

    // Local positions of the factors that are not compared (request order), then of the
    // compare factors (compare-list order). False when a factor is not a settings factor or a
    // compare factor is not among the request's factors.
    bool GetEmmeansFactorIndices(int spec, std::vector<int>& positions, bool rememberTestFactors);
    // Cell categories of a complete-design row, in the request's factor order, from the
    // categories by local position.
    void SetCompleteEMCellCats(int row, const std::vector<int>& values, const std::vector<int>& positions);
    AkCommon_820::AkStatus DoAfterCompleteLMatrix(int spec);
    // Cell categories of an incomplete-design row from its key; starts a new block when the
    // non-compared part of the key differs from the previous entry's.
    void ProcessIncompleteTestFactors(int row, int keyLength, const AkHashKey* key,
                                      const std::vector<const AkHashPair<std::vector<double>>*>& entries);
    AkCommon_820::AkStatus DoAfterSetEmmeansTest(int test);
    AkCommon_820::AkStatus GetTableFactors(int spec, std::vector<std::pair<int, int>>& tableFactors);
    AkCommon_820::AkStatus GetPairwiseEmmeansTests(int spec, int test, int comparison,
                                                   std::vector<std::pair<int, int>>& tableFactors,
                                                   std::vector<int>& categories, AkEmmeansStats& stats);
    int GetNPairwiseEmmeansTests(int spec, int test);

    int GetTestCatsSize() const { return static_cast<int>(fvTestCats.size()); }
    const std::vector<int>& GetTestFactors() const { return fvTestFactors; }
    const std::vector<int>& GetEMTestFactors() const { return fvEMTestFactors; }
    const std::vector<std::vector<int>>& GetTestCats() const { return fvTestCats; }
    void PushCompareFactors(int i, std::vector<int>& out) const;

    // (i, j) of the k-th ordered pair among m: i = k div (m - 1), r = k mod (m - 1), j = r + 1
    // when r >= i, else r.
    static void ComputePairIndices(int k, int m, std::vector<int>& pair);
    // Rows offset + rows[i] of a; false, stopping there, for a row outside a.
    static bool GetNRowsFromAMatrix(const AkRectMatrix& a, const std::vector<int>& rows, AkRectMatrix& out,
                                    int offset);
    // Row 0 minus row 1 of a, as a one-row matrix; false when a has fewer than two rows.
    static bool SubtractPairMatrix(const AkRectMatrix& a, AkRectMatrix& out);
    // Position of value in list, -1 when absent.
    static int GetPos(std::vector<int> list, int value);
    // Every combination of one category from each list, as category codes, the last list
    // fastest; nothing when a list is empty.
    static void ListCodeCombinations(const std::vector<std::vector<int>>& lists, std::vector<std::vector<int>>& out);

private:
    // Compare categories of an L row (category values, compare-list order).
    void RowCompareCats(int row, std::vector<int>& out) const;

    std::vector<int> fvTestFactors;
    std::vector<int> fvEMTestFactors;
    std::vector<std::vector<int>> fvTestCats;
    AkMarginals& fOwner;
    AkMarginalsRequest& fRequest;
};

} // namespace ReVero_820

#endif
