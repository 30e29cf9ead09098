#ifndef STATBASE_IAKALGORITHM_H
#define STATBASE_IAKALGORITHM_H

#include "statbase/xml/AkApplicInfo4XML.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/core/AkStatus.h"
#include "statbase/protocol/ProgressListener.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"

#include <ostream>
#include <string>
#include <vector>

namespace AkCommon_820 {

/// A model builder as the host drives it. Created by a factory (IAkFactory) and owned by the
/// caller, who deletes it through the virtual destructor. Calling order: optionally
/// SetProgressListener and SetCancelPtr; BuildModel; GetStatus and GetWarnings; ExportModel and
/// the builder's own exports; Score per record.
///
/// Status codes shared by every builder: 1 (error) cancelled, 6 (error) no model built. All other
/// codes come from the builder's own range. No exception crosses this interface. A builder may
/// add operations of its own after Display.
class IAkAlgorithm {
public:
    virtual ~IAkAlgorithm() = default;

    /// Clears the warning list for the host, answers a status that is already an error at once,
    /// then reads the training records in as many passes as the algorithm needs (NewPass before
    /// every pass after the first). An empty training source is an error of the builder's range.
    /// The second source (validation or test records) is read only by builders whose settings
    /// ask for it; others accept null. The answer is also kept for GetStatus; success makes
    /// IsModelBuilt true. A cancel seen during the passes stops the build with the error 1.
    virtual AkStatus BuildModel(MultiPassRecordIter& training, MultiPassRecordIter* second) = 0;
    /// True once a BuildModel has succeeded.
    virtual bool IsModelBuilt() const = 0;
    /// Fills the two outputs with the builder's scores of the record; the error 6 before a build.
    virtual AkStatus Score(const Record& record, std::vector<double>& values,
                           std::vector<std::vector<double>>& valueLists) const = 0;
    /// Writes the model's PMML document; the error 6 before a build. A null application means
    /// the writers' defaults for the header.
    virtual AkStatus ExportModel(std::ostream& out, AkApplicInfo4XML* application) const = 0;
    /// The builder's status: an error found when it was created, else the answer of the last
    /// BuildModel.
    virtual AkStatus GetStatus() const = 0;
    /// Both keep the host's object (not owned) for BuildModel and ExportModel; null is ignored
    /// and leaves an object set earlier in place.
    virtual void SetProgressListener(ProgressListener* listener) = 0;
    virtual void SetCancelPtr(AkQueryCancel* cancel) = 0;
    /// Marks the builder cancelled: its next poll stops the work with the error 1 without asking
    /// the host.
    virtual void Cancel() = 0;
    /// The component's name, version and copyright text.
    virtual std::string GetComponentVersion() const = 0;
    /// The warnings for the host (the first list of the builder's AkWarnings).
    virtual const std::vector<AkStatus>& GetWarnings() const = 0;
    /// A diagnostic dump.
    virtual void Display(std::ostream& out) const = 0;
};

} // namespace AkCommon_820

#endif
