#ifndef TESTSUPPORT_VARIANTRECORDSOURCE_H
#define TESTSUPPORT_VARIANTRECORDSOURCE_H

#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

#include "treecommon/AIterator.h"
#include "treecommon/TRecord.h"
#include "treemeta/Variant.h"

// An in-memory multi-pass source of host records (one Variant per column) for the tree input
// adapter's tests, examples and benchmarks. The record handed out borrows the row's values. Fail
// hooks: after a given number of records of a pass HasMore answers a chosen reason; NewPass can
// be made to fail or to throw.
class VariantRecordSource : public AkTree_800::AMultiPassIterator<AkTree_800::TRecord<mdt_800::Variant>> {
public:
    VariantRecordSource() = default;
    explicit VariantRecordSource(std::vector<std::vector<mdt_800::Variant>> rows) : fRows(std::move(rows)) {}

    void AddRow(std::vector<mdt_800::Variant> row) { fRows.push_back(std::move(row)); }
    const std::vector<std::vector<mdt_800::Variant>>& Rows() const { return fRows; }

    void FailAfter(std::size_t records, int reason) {
        fFailAfter = records;
        fFailReason = reason;
    }
    void FailNewPass(bool fail) { fFailNewPass = fail; }
    void ThrowOnNewPass(bool on) { fThrowNewPass = on; }
    int GetPasses() const { return fPasses; }
    // Records handed out by Next over all passes.
    std::size_t GetRecordsRead() const { return fRead; }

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
            auto& row = const_cast<std::vector<mdt_800::Variant>&>(fRows[fNext]);
            fRecord.Borrow(row.data(), row.size());
            ++fNext;
            fReady = true;
            return 0;
        }
        fReady = false;
        return fReason;
    }
    AkTree_800::TRecord<mdt_800::Variant>* Next() override {
        if (!fReady) return nullptr;
        fReady = false;
        ++fRead;
        return &fRecord;
    }
    int GetFailReason() const override { return fReason; }
    bool NewPass() override {
        if (fThrowNewPass) throw std::runtime_error("no new pass");
        if (fFailNewPass) return false;
        fNext = 0;
        fReady = false;
        fReason = 0;
        ++fPasses;
        fStarted = true;
        return true;
    }

private:
    std::vector<std::vector<mdt_800::Variant>> fRows;
    std::size_t fFailAfter = static_cast<std::size_t>(-1);
    int fFailReason = 1;
    bool fFailNewPass = false;
    bool fThrowNewPass = false;
    mutable std::size_t fNext = 0;
    mutable bool fReady = false;
    mutable bool fStarted = false;
    mutable int fReason = 0;
    mutable int fPasses = 0;
    std::size_t fRead = 0;
    mutable AkTree_800::TRecord<mdt_800::Variant> fRecord;
};

// A host source that is a single-pass iterator only.
class SinglePassVariantSource : public AkTree_800::AIterator<AkTree_800::TRecord<mdt_800::Variant>> {
public:
    explicit SinglePassVariantSource(std::vector<std::vector<mdt_800::Variant>> rows) : fInner(std::move(rows)) {}
    int HasMore() const override { return fInner.HasMore(); }
    AkTree_800::TRecord<mdt_800::Variant>* Next() override { return fInner.Next(); }
    int GetFailReason() const override { return fInner.GetFailReason(); }

private:
    VariantRecordSource fInner;
};

#endif
