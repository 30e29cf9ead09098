#ifndef GENLINFIT_GZLMULTICOMPAREMARGINALS_H
#define GENLINFIT_GZLMULTICOMPAREMARGINALS_H

#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLHashTable.h"
#include "genlinfit/GZLKey.h"
#include "lsqcore/AkEmmeansStats.h"
#include "lsqcore/AkSimpleCombination.h"
#include "statbase/core/AkStatus.h"

#include <utility>
#include <vector>

namespace GZLM_NAMESPACE_800 {

class GZLMarginals;

// Mixed-radix combinations of category positions, the last size fastest.
using GZLSimpleCombination = ReVero_820::AkSimpleCombination;

// The steps of GZLMarginals that differ for a request with two or more compare factors: the cells
// of a test are the combinations of the compare factors' categories within one combination of
// the other factors, and compare levels are reported as category codes (in complete and
// incomplete designs alike). Created and owned by GZLMarginals while the selected request has two
// or more compare factors; it reads and fills the owner's L-matrix state.
class GZLMultiCompareMarginals {
public:
    using TableFactors = std::vector<std::pair<int, int>>;
    using CellList = std::vector<PairNode<int, std::vector<double>>*>;

    explicit GZLMultiCompareMarginals(GZLMarginals& owner);
    GZLMultiCompareMarginals(const GZLMultiCompareMarginals&) = delete;
    GZLMultiCompareMarginals& operator=(const GZLMultiCompareMarginals&) = delete;

    /// Local indices of the request's non-compare factors (request order), then of its compare
    /// factors (compare-list order). With setMembers the compare factors' local indices and
    /// their positions in the request's factor list are kept. Answers true.
    bool GetEmmeansFactorIndices(int s, std::vector<int>& out, bool setMembers);
    /// Cell categories of complete-design L row `row`, in request-factor order, from the full
    /// level vector (indexed by local factor) and the factor indices F of GetEmmeansFactorIndices.
    void SetCompleteEMCellCats(int row, const std::vector<int>& levels, const std::vector<int>& factors);
    /// After a complete-design L matrix of request s: the compare-level combinations of a test
    /// and the owner's number of tests.
    AkCommon_820::AkStatus DoAfterCompleteLMatrix(int s);
    /// Cell categories of incomplete-design L row `row` from its key (n values, compare levels
    /// last); a change of the non-compare values starts a new test group in the owner.
    void ProcessIncompleteTestFactors(int row, int n, const GZLKey<int>& key, const CellList& list);
    /// Test selection of an incomplete design: the compare levels of the test's rows.
    AkCommon_820::AkStatus DoAfterSetEmmeansTest(int t);
    /// The non-compare factors of the current test with their levels.
    AkCommon_820::AkStatus GetTableFactors(int s, TableFactors& out);
    /// One pair of one test; the owner fills its cache from these results.
    AkCommon_820::AkStatus GetPairwiseEmmeansTests(int s, int t, int j, TableFactors& tableFactors,
                                                   std::vector<int>& categories, ReVero_820::AkEmmeansStats& stats);
    int GetNPairwiseEmmeansTests(int s, int t);

    const std::vector<int>& GetTestFactors() const { return fvTestFactors; }
    const std::vector<int>& GetEMTestFactors() const { return fvEMTestFactors; }
    const std::vector<std::vector<int>>& GetTestCats() const { return fvTestCats; }
    int GetTestCatsSize() const { return static_cast<int>(fvTestCats.size()); }
    /// Appends the compare levels of cell i of the current test to out.
    void PushCompareFactors(int i, std::vector<int>& out) const;
    /// Error 130039 for request index s of nSpecs requests (data: s, the last valid index).
    static AkCommon_820::AkStatus InvalidRequestError(int s, int nSpecs);

private:
    std::vector<int> fvTestFactors;
    std::vector<int> fvEMTestFactors;
    std::vector<std::vector<int>> fvTestCats;
    GZLMarginals& fMarginals;
};

} // namespace GZLM_NAMESPACE_800

#endif
