#ifndef STATBASE_AKXMLCOUNTS_H
#define STATBASE_AKXMLCOUNTS_H

#include "statbase/core/AkMV.h"

namespace AkXML_820 {

// The frequency counts of one chart or table; becomes a "Counts" element
// (AkTabrixUtil::CreateElemCounts). Every count starts as the system-missing value.
class AkXMLCounts {
public:
    AkXMLCounts() = default;
    AkXMLCounts(AkXMLCounts const&) = default;
    AkXMLCounts(AkXMLCounts&&) = default;
    AkXMLCounts& operator=(AkXMLCounts const&) = default;
    AkXMLCounts& operator=(AkXMLCounts&&) = default;
    virtual ~AkXMLCounts() = default;

    double fTotalFreq = AkCommon_820::AkMV::kMissing;    // total frequency
    double fMissingFreq = AkCommon_820::AkMV::kMissing;  // frequency of missing values
    double fInvalidFreq = AkCommon_820::AkMV::kMissing;  // frequency of invalid values
    double fCardinality = AkCommon_820::AkMV::kMissing;  // number of distinct values
};

} // namespace AkXML_820

#endif
