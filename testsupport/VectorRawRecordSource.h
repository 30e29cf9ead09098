#ifndef AK_TESTSUPPORT_VECTORRAWRECORDSOURCE_H
#define AK_TESTSUPPORT_VECTORRAWRECORDSOURCE_H

// A multi-pass source of raw records held in memory, as a host would hand them to a component
// that reads raw field values. Test hooks make a pass end with a reason of its own or a null
// record, and make NewPass refuse.

#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace aktest {

// Raw field makers: a field of each storage type, and a missing field of a type.
inline AkCommon_820::RawData RawInteger(int64_t x) {
    AkCommon_820::RawData d;
    d.storageType = 1;
    d.missing = false;
    d.intValue = x;
    return d;
}
inline AkCommon_820::RawData RawReal(double x, int type = 2) {
    AkCommon_820::RawData d;
    d.storageType = type;
    d.missing = false;
    d.realValue = x;
    return d;
}
inline AkCommon_820::RawData RawText(const std::string& text) {
    AkCommon_820::RawData d;
    d.storageType = 3;
    d.missing = false;
    d.text = text;
    return d;
}
inline AkCommon_820::RawData RawMissing(int type) {
    AkCommon_820::RawData d;
    d.storageType = type;
    d.missing = true;
    return d;
}

class VectorRawRecordSource : public AkCommon_820::MultiPassRawRecordIter {
public:
    using Row = std::vector<AkCommon_820::RawData>;

    VectorRawRecordSource() = default;
    explicit VectorRawRecordSource(std::vector<Row> rows) : fvRows(std::move(rows)) {}

    void Add(const Row& row) { fvRows.push_back(row); }
    const std::vector<Row>& Rows() const { return fvRows; }

    // Test hooks: the next NewPass answers this reason instead of restarting (0 = restart); the
    // pass ends at this position with this reason (-1 = never); NextRawRecord answers null at
    // this position (-1 = never).
    void FailNewPassWith(int reason) { fNewPassReason = reason; }
    void EndAt(long position, int reason) {
        fEndAt = position;
        fEndReason = reason;
    }
    void NullRecordAt(long position) { fNullAt = position; }
    int PassCount() const { return fPasses; }
    long Position() const { return fNext; }

    int NewPass() override {
        if (fNewPassReason != 0) return fNewPassReason;
        fNext = 0;
        ++fPasses;
        return GetFailReason();
    }
    bool HasMore() const override { return GetFailReason() == 0; }
    int GetFailReason() const override {
        if (fEndAt >= 0 && fNext >= fEndAt) return fEndReason;
        return fNext < static_cast<long>(fvRows.size()) ? 0 : 1;
    }
    AkCommon_820::RawRecord* NextRawRecord() override {
        if (!HasMore()) return nullptr;
        const long at = fNext++;
        if (at == fNullAt) return nullptr;
        const Row& row = fvRows[static_cast<size_t>(at)];
        if (fRecord.Size() != static_cast<int>(row.size())) fRecord.Resize(static_cast<int>(row.size()));
        for (int i = 0; i < static_cast<int>(row.size()); ++i) fRecord[i] = row[static_cast<size_t>(i)];
        return &fRecord;
    }

private:
    std::vector<Row> fvRows;
    AkCommon_820::RawRecord fRecord{0};
    long fNext = 0;
    int fNewPassReason = 0;
    long fEndAt = -1;
    int fEndReason = 1;
    long fNullAt = -1;
    int fPasses = 0;
};

} // namespace aktest

#endif
