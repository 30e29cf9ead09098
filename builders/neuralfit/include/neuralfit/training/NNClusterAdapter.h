#ifndef NEURALFIT_NNCLUSTERADAPTER_H
#define NEURALFIT_NNCLUSTERADAPTER_H

#include "clusterfit/ClusterFit.h"
#include "statbase/core/RecordIterator.h"

#include <vector>

namespace AkNeural_820 {

/// The network's encoded records as the cluster library reads them: one value per field, a
/// continuous field's unit as it is, a categorical field's category (1 to n) of the first of its
/// units that is exactly 1.0, -1 when none is.
class NNClusterAdapter : public AkCluster_820::RecordIterator {
public:
    /// The unit count of each cluster variable (1 for a continuous field).
    NNClusterAdapter(AkCommon_820::RecordIterator& source, std::vector<int> unitCounts);
    bool HasMore() const override { return fpSource->HasMore(); }
    AkCluster_820::Record* Next() override;
    /// 0 none, 1 asked past the end, 2 failed or nothing to read.
    int GetFailReason() const override { return fFailReason; }
    int GetRecordCount() const { return fCount; }

private:
    AkCommon_820::RecordIterator* fpSource;
    std::vector<int> fvUnitCounts;
    int fFailReason;
    AkCluster_820::Record fRecord;
    int fCount;
};

} // namespace AkNeural_820

#endif
