#ifndef HOSTUTIL_AKPEERITERATOR_H
#define HOSTUTIL_AKPEERITERATOR_H

#include "hostutil/InputAdapter.h"

#include "hostservices/DataHelper.h"

#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"

#include <fstream>
#include <vector>

namespace AkTb_820 {

namespace detail {

/// What both record sources over the host share: the look-ahead record with its missing flags,
/// the counts and the skip rule. Read is the adapter's reading of one record form.
template <typename R>
class PeerReadAhead {
public:
    PeerReadAhead(TbCppHelperV1::DataHelper* helper, InputAdapter* adapter, bool skipMissing);
    PeerReadAhead(const PeerReadAhead&) = delete;
    PeerReadAhead& operator=(const PeerReadAhead&) = delete;

    /// Reads host records until one is accepted (0) or the source is exhausted (1).
    int ReadAhead();
    /// Rewinds the host source and reads the first record ahead; 1 when it cannot rewind.
    int NewPass();
    /// A new host source: counts cleared and the first record read ahead.
    int Rebind(TbCppHelperV1::DataHelper* helper);
    /// The look-ahead record handed out; null when exhausted.
    R* Advance();
    bool SetSkipMissingVector(const std::vector<bool>& flags);

    TbCppHelperV1::DataHelper* fpDataHelper;
    // Two records whose roles alternate: the one handed out and the look-ahead, so a record is
    // never copied.
    R fFirst;
    R fSecond;
    R* fpCurrent = &fFirst;
    R* fpAhead = &fSecond;
    int fFailReason = 0;
    long long fRead = 0;
    long long fDelivered = 0;
    InputAdapter* fpAdapter;
    bool fUniform = true;
    std::vector<bool> fvSkip;
    std::vector<bool> fvMissing;

private:
    bool Accepted() const;
};

} // namespace detail

/// The host's records as encoded records for a builder: a multi-pass source over the selected
/// fields of an adapter (one slot per field), skipping records with missing values by a uniform
/// rule (skipMissing: listwise deletion) or by a flag per field.
class AkPeerIterator : public AkCommon_820::MultiPassRecordIter {
public:
    /// Reads the first record ahead. Neither the helper nor the adapter is owned.
    AkPeerIterator(TbCppHelperV1::DataHelper* helper, InputAdapter* adapter, bool skipMissing);

    bool HasMore() const override { return fState.fFailReason == 0; }
    /// The next accepted record (valid until the next call); null when exhausted.
    AkCommon_820::Record* Next() override { return fState.Advance(); }
    int GetFailReason() const override { return fState.fFailReason; }
    int NewPass() override { return fState.NewPass(); }

    /// One flag per selected field: a record is skipped when a flagged field is missing.
    /// Refused (false, the rule unchanged) with any other number of flags.
    bool SetSkipMissingVector(const std::vector<bool>& flags) { return fState.SetSkipMissingVector(flags); }
    /// Host records read and records handed out in this pass.
    long long GetRecordsRead() const { return fState.fRead; }
    long long GetRecordsDelivered() const { return fState.fDelivered; }

    /// A line break, "Num=", n, "; Values=", then each value followed by ";".
    static void OutputRecord(std::ofstream& out, const AkCommon_820::Record& record, int n);

private:
    detail::PeerReadAhead<AkCommon_820::Record> fState;
};

/// The host's records as raw records (numbers and texts as the host holds them).
class AkPeerRawRecIterator : public AkCommon_820::MultiPassRawRecordIter {
public:
    AkPeerRawRecIterator(TbCppHelperV1::DataHelper* helper, InputAdapter* adapter, bool skipMissing);

    bool HasMore() const override { return fState.fFailReason == 0; }
    int GetFailReason() const override { return fState.fFailReason; }
    int NewPass() override { return fState.NewPass(); }
    AkCommon_820::RawRecord* NextRawRecord() override { return fState.Advance(); }

    bool SetSkipMissingVector(const std::vector<bool>& flags) { return fState.SetSkipMissingVector(flags); }
    /// Reads from a new host source with the same fields (the adapter's descriptors are rebound
    /// separately with InputAdapter::Rebind): counts cleared, the first record read ahead.
    int RebindDataHelper(TbCppHelperV1::DataHelper* helper) { return fState.Rebind(helper); }
    long long GetRecordsRead() const { return fState.fRead; }
    long long GetRecordsDelivered() const { return fState.fDelivered; }

    /// As AkPeerIterator::OutputRecord: integers as integers, texts as texts, the other numeric
    /// raw types as reals; other types are left out.
    static void OutputRawRecord(std::ofstream& out, const AkCommon_820::RawRecord& record, int n);

private:
    detail::PeerReadAhead<AkCommon_820::RawRecord> fState;
};

} // namespace AkTb_820

#endif
