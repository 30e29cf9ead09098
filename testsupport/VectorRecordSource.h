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
    explicit VectorRecordSource(std::vector<std::vector<double>> rows) : m_rows(std::move(rows)) {}

    void Add(std::initializer_list<double> row) { m_rows.emplace_back(row); }
    void Add(const std::vector<double>& row) { m_rows.push_back(row); }
    const std::vector<std::vector<double>>& Rows() const { return m_rows; }
    std::vector<std::vector<double>>& Rows() { return m_rows; }

    // Test hooks: the next NewPass answers this reason instead of restarting (0 = restart), and
    // Next answers null at this position (-1 = never).
    void FailNewPassWith(int reason) { m_newPassReason = reason; }
    void NullRecordAt(long position) { m_nullAt = position; }
    int PassCount() const { return m_passes; }
    // The records handed out (or refused as null) since the last restart.
    long Position() const { return m_next; }

    int NewPass() override {
        if (m_newPassReason != 0) return m_newPassReason;
        m_next = 0;
        ++m_passes;
        return GetFailReason();
    }
    bool HasMore() const override { return m_next < static_cast<long>(m_rows.size()); }
    int GetFailReason() const override { return HasMore() ? 0 : 1; }
    AkCommon_820::Record* Next() override {
        if (!HasMore()) return nullptr;
        const long at = m_next++;
        if (at == m_nullAt) return nullptr;
        const std::vector<double>& row = m_rows[static_cast<size_t>(at)];
        if (m_record.Size() != static_cast<int>(row.size()))
            m_record = AkCommon_820::Record(static_cast<int>(row.size()));
        for (int i = 0; i < static_cast<int>(row.size()); ++i)
            m_record[i] = row[static_cast<size_t>(i)];
        return &m_record;
    }

private:
    std::vector<std::vector<double>> m_rows;
    AkCommon_820::Record m_record{0};
    long m_next = 0;
    int m_newPassReason = 0;
    long m_nullAt = -1;
    int m_passes = 0;
};

} // namespace aktest

#endif
