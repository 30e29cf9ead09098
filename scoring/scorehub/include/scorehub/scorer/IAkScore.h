#ifndef SCOREHUB_IAKSCORE_H
#define SCOREHUB_IAKSCORE_H

#include "statbase/core/AkStatus.h"
#include "statbase/core/ValueRecord.h"

#include <string>

namespace AkCommon_820 {

/// A scorer: what a score parser restores from a document and a scoring model drives record by
/// record. Owned by its caller and deleted through the virtual destructor; the slot order is
/// fixed, as scorers cross library boundaries.
class IAkScore {
public:
    virtual ~IAkScore() = default;

    /// True when the scorer can score.
    virtual bool IsReady() = 0;
    /// Scores one record: reads `input`, fills the fields Scorable declared in `output`.
    /// Answers an error status when the record cannot be scored.
    virtual AkStatus Score(const ValueRecord& input, ValueRecord& output) = 0;
    /// Adds to `output` the fields Score will fill, with null values.
    virtual AkStatus Scorable(ValueRecord& output) = 0;
    /// The kind of scorer.
    virtual std::string GetType() = 0;
    /// A new empty record with room for `size` values, owned by the caller.
    virtual ValueRecord* GetValueRecord(int size) = 0;
};

} // namespace AkCommon_820

#endif
