#ifndef AUTOLINFIT_ALMRECORDITERATOR_H
#define AUTOLINFIT_ALMRECORDITERATOR_H

#include "statbase/core/RecordIterator.h"

namespace AkALM_820 {

/// A record source that also delivers each record's identifier text, implemented by the
/// caller when the record identifier of the settings is a text field. The residual diagnostics
/// pass finds it with dynamic_cast on the source it is given, so the class is exported with
/// default visibility and its destructor, the key function, is defined in the library.
///
/// The virtual slot order after the base's is fixed: ReservedOperation, NextWithLabel,
/// NewPassWithLabels.
class __attribute__((visibility("default"))) ALMRecordIterator : public AkCommon_820::MultiPassRecordIter {
public:
    ~ALMRecordIterator() override;

    /// Holds the interface's slot; the library never calls it. Answers 0.
    virtual int ReservedOperation();
    /// The next record (null when none is available) and, in label, its identifier text or
    /// null. The record and the text belong to the source and stay valid until the next call.
    virtual AkCommon_820::Record* NextWithLabel(const char*& label) = 0;
    /// Restarts the records for a pass that delivers identifier texts: 0 on success, any other
    /// value on failure.
    virtual int NewPassWithLabels() = 0;
};

} // namespace AkALM_820

#endif
