#ifndef TESTSUPPORT_VECTORTREERECORDS_H
#define TESTSUPPORT_VECTORTREERECORDS_H

#include <cstddef>
#include <utility>
#include <vector>

#include "treecommon/AIterator.h"
#include "treecommon/TRecord.h"

// An in-memory multi-pass source of double records for the tree tests, examples and benchmarks.
// The record handed out borrows the row's values. Fail hooks: after a given number of records
// of a pass HasMore answers a chosen reason; NewPass can be made to fail.
class VectorTreeRecords : public AkTree_800::ARecordIterator {
public:
    VectorTreeRecords() = default;
    explicit VectorTreeRecords(std::vector<std::vector<double>> rows) : fRows(std::move(rows)) {}

    void AddRow(std::vector<double> row) { fRows.push_back(std::move(row)); }
    const std::vector<std::vector<double>>& Rows() const { return fRows; }

    // From the next pass on, HasMore answers `reason` once `records` records were read.
    void FailAfter(std::size_t records, int reason) {
        fFailAfter = records;
        fFailReason = reason;
    }
    void FailNewPass(bool fail) { fFailNewPass = fail; }
    // Number of passes started (the first read counts as one).
    int GetPasses() const { return fPasses; }

    int HasMore() const override {
        if (fNext == 0 && !fStarted) {
            fStarted = true;
            ++fPasses;
        }
        if (fNext >= fFailAfter) {
            fReason = fFailReason;
        } else if (fNext >= fRows.size()) {
            fReason = 1;
        } else {
            fReason = 0;
            std::vector<double>& row = const_cast<std::vector<double>&>(fRows[fNext]);
            fRecord.Borrow(row.data(), row.size());
            ++fNext;
            fReady = true;
            return 0;
        }
        fReady = false;
        return fReason;
    }
    AkTree_800::TRecord<double>* Next() override {
        if (!fReady) return nullptr;
        fReady = false;
        return &fRecord;
    }
    int GetFailReason() const override { return fReason; }
    bool NewPass() override {
        if (fFailNewPass) return false;
        fNext = 0;
        fReady = false;
        fReason = 0;
        ++fPasses;
        fStarted = true;
        return true;
    }

private:
    std::vector<std::vector<double>> fRows;
    std::size_t fFailAfter = static_cast<std::size_t>(-1);
    int fFailReason = 1;
    bool fFailNewPass = false;
    mutable std::size_t fNext = 0;
    mutable bool fReady = false;
    mutable bool fStarted = false;
    mutable int fReason = 0;
    mutable int fPasses = 0;
    mutable AkTree_800::TRecord<double> fRecord;
};

#endif
