#ifndef AK_TESTSUPPORT_VECTORRECORDSOURCE_H
#define AK_TESTSUPPORT_VECTORRECORDSOURCE_H

// A multi-pass record source over rows held in memory, as a host would hand them to a builder.
// Used by the test suites, the examples and the benchmarks.

#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"

#include <initializer_list>
#include <vector>

namespace aktest {

class VectorRecordSource : public AkCommon_820::MultiPassRecordIter {
public:
    VectorRecordSource() = default;
    explicit VectorRecordSource(std::vector<std::vector<double>> rows) : fvRows(std::move(rows)) {}

    void Add(std::initializer_list<double> row) { fvRows.emplace_back(row); }
    void Add(const std::vector<double>& row) { fvRows.push_back(row); }
    const std::vector<std::vector<double>>& Rows() const { return fvRows; }
    std::vector<std::vector<double>>& Rows() { return fvRows; }

    // Test hooks: the next NewPass answers this reason instead of restarting (0 = restart), and
    // Next answers null at this position (-1 = never).
    void FailNewPassWith(int reason) { fNewPassReason = reason; }
    void NullRecordAt(long position) { fNullAt = position; }
    int PassCount() const { return fPasses; }
    // The records handed out (or refused as null) since the last restart.
    long Position() const { return fNext; }

    int NewPass() override {
        if (fNewPassReason != 0) return fNewPassReason;
        fNext = 0;
        ++fPasses;
        return GetFailReason();
    }
    bool HasMore() const override { return fNext < static_cast<long>(fvRows.size()); }
    int GetFailReason() const override { return HasMore() ? 0 : 1; }
    AkCommon_820::Record* Next() override {
        if (!HasMore()) return nullptr;
        const long at = fNext++;
        if (at == fNullAt) return nullptr;
        const std::vector<double>& row = fvRows[static_cast<size_t>(at)];
        if (fRecord.Size() != static_cast<int>(row.size()))
            fRecord = AkCommon_820::Record(static_cast<int>(row.size()));
        for (int i = 0; i < static_cast<int>(row.size()); ++i)
            fRecord[i] = row[static_cast<size_t>(i)];
        return &fRecord;
    }

private:
    std::vector<std::vector<double>> fvRows;
    AkCommon_820::Record fRecord{0};
    long fNext = 0;
    int fNewPassReason = 0;
    long fNullAt = -1;
    int fPasses = 0;
};

} // namespace aktest

#endif
