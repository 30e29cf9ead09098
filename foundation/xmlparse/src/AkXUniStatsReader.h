#ifndef XMLPARSE_SRC_AKXUNISTATSREADER_H
#define XMLPARSE_SRC_AKXUNISTATSREADER_H

// Reading of the UnivariateStats entries of a PMML model element, one at a time, into a plain
// record; AkPMMLParser::FillUniStats turns the record into the foundation's statistics record.

#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatus.h"

#include <xercesc/dom/DOMElement.hpp>

#include <string>
#include <vector>

namespace AkXML_820 {

// What one UnivariateStats entry says.
struct AkXUniStatsData {
    std::string name;
    double totalFreq = 0.0;
    bool categorical = true;
    // minimum, maximum, mean, standard deviation; the system-missing value when absent
    double summary[4] = {AkCommon_820::AkMV::kMissing, AkCommon_820::AkMV::kMissing, AkCommon_820::AkMV::kMissing,
                         AkCommon_820::AkMV::kMissing};
    std::vector<double> cutPoints;  // an open end is the system-missing value
    std::vector<double> frequencies;
    bool openLeft = true;
};

// Moves the cursor to the next entry below the model element (the first one when the cursor
// is null; null when there is none, or no ModelStats) and reads it into data, which is
// changed only when the answer is OK. Statuses: 108 a required attribute absent ("field",
// "totalFreq", "closure", "type", or an interval with neither margin); 109 a number that does
// not read, a negative "totalFreq", an interval whose left margin is not below its right, an
// Array type other than "real" or "int"; 113 Counts, DiscrStats, its Array, or the Array of a
// ContStats with intervals absent; 114 a frequency list that does not read or holds a
// negative number; 115 an inconsistent histogram; 116 a negative standard deviation.
// Answers OK with entryRead false when there is no further entry.
AkCommon_820::AkStatus ReadNextUniStats(const XERCES_CPP_NAMESPACE::DOMElement* modelElement,
                                        XERCES_CPP_NAMESPACE::DOMElement*& cursor, AkXUniStatsData& data,
                                        bool& entryRead);

// The histogram of a ContStats element: cut points (the first left margin, the right margins,
// and the left margin of an interval after a gap), the frequencies from its Array, and
// whether the intervals are open on the left.
AkCommon_820::AkStatus ReadCutPointsFreqs(const XERCES_CPP_NAMESPACE::DOMElement* contStats,
                                          std::vector<double>& cutPoints, std::vector<double>& frequencies,
                                          bool& openLeft);

} // namespace AkXML_820

#endif
