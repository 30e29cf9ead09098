#ifndef CLUSTERFIT_CLUSTERSTATUS_H
#define CLUSTERFIT_CLUSTERSTATUS_H

// The status codes of the cluster library; every call answers an AkStatus that is OK or an
// error with one of these codes.

#include "statbase/core/AkStatus.h"

namespace AkCluster_820 {
namespace ClusterStatus {

constexpr long kNoRecords = 7001;          // the pre-clustering read no record
constexpr long kNotPreClustered = 7002;    // a clustering was asked before the pre-clustering
constexpr long kBadClusterCount = 7003;    // a number of clusters below 1, or a range with hi < lo
constexpr long kBadRecord = 7004;          // a record shorter than the variable list
constexpr long kSourceFailed = 7005;       // the record source answered no record while it had more

inline AkCommon_820::AkStatus Error(long code) { return AkCommon_820::AkStatus(code, false); }

} // namespace ClusterStatus
} // namespace AkCluster_820

#endif
