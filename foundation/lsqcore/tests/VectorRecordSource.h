#ifndef LSQCORE_TESTS_VECTORRECORDSOURCE_H
#define LSQCORE_TESTS_VECTORRECORDSOURCE_H

#include "statbase/RecordIterator.h"

#include <vector>

namespace lsqtest {

// A multi-pass record source over records held in memory. The records may be changed between
// passes (rows() is the live list), which lets a test hand a later pass data the first one never
// saw. passes() counts the NewPass calls.
class VectorRecordSource : public AkCommon_820::MultiPassRecordIter {
public:
    explicit VectorRecordSource(std::vector<std::vector<double>> rows) : fRows(std::move(rows)), fCurrent(0) {}

    bool HasMore() const override { return fNext < fRows.size(); }
    AkCommon_820::Record* Next() override {
        if (fNext >= fRows.size())
            return nullptr;
        const std::vector<double>& row = fRows[fNext++];
        fCurrent = AkCommon_820::Record(static_cast<int>(row.size()));
        for (std::size_t i = 0; i < row.size(); ++i)
            fCurrent[static_cast<int>(i)] = row[i];
        return &fCurrent;
    }
    int GetFailReason() const override { return HasMore() ? 0 : 1; }
    int NewPass() override {
        fNext = 0;
        ++fPasses;
        return GetFailReason();
    }

    std::vector<std::vector<double>>& rows() { return fRows; }
    int passes() const { return fPasses; }

private:
    std::vector<std::vector<double>> fRows;
    AkCommon_820::Record fCurrent;
    std::size_t fNext = 0;
    int fPasses = 0;
};

} // namespace lsqtest

#endif
