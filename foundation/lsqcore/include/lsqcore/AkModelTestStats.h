#ifndef LSQCORE_AKMODELTESTSTATS_H
#define LSQCORE_AKMODELTESTSTATS_H

#include "lsqcore/AkTestStats.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/core/AkStatus.h"

#include <memory>
#include <vector>

namespace ReVero_820 {

// The results of a series of hypothesis tests: four independent sequences (test results, the
// tested L matrices, the row indices of each L and the test statuses), each holding copies of
// what was appended. Entry i of each belongs to the same test because the producers append to
// all of them once per test. The list only grows; pointers handed out stay valid until the
// next append to the same sequence or the destruction of the list.
class AkModelTestStats {
public:
    AkModelTestStats();
    AkModelTestStats(const AkModelTestStats&) = delete;
    AkModelTestStats& operator=(const AkModelTestStats&) = delete;
    virtual ~AkModelTestStats();

    void AddTestStats(const AkTestStats& stats);
    void AddLMatrix(const AkRectMatrix& l);
    void AddStatus(const AkCommon_820::AkStatus& status);
    void AddRowIndices(const std::vector<int>& rowIndices);
    // The pointer must not be null.
    void AddTestStatsAndLMatrix(const AkTestStats* stats, const AkRectMatrix& l);
    void AddTestStatsAndLMatrixAndStatus(const AkTestStats* stats, const AkRectMatrix& l,
                                         const AkCommon_820::AkStatus& status);

    // The number of test results.
    int GetNTests() const { return static_cast<int>(fvTestStats.size()); }
    // Element i of the sequence concerned; null outside it.
    const AkTestStats* GetTestStats(int i) const;
    const AkRectMatrix* GetLMatrix(int i) const;
    const std::vector<int>* GetRowIndices(int i) const;
    const AkCommon_820::AkStatus* GetStatus(int i) const;

    void Display() const;

private:
    // Elements are held through pointers so that growing a sequence never moves them.
    std::vector<std::unique_ptr<AkTestStats>> fvTestStats;
    std::vector<std::unique_ptr<AkRectMatrix>> fvLMatrices;
    std::vector<std::unique_ptr<std::vector<int>>> fvRowIndices;
    std::vector<std::unique_ptr<AkCommon_820::AkStatus>> fvStatuses;
};

} // namespace ReVero_820

#endif
