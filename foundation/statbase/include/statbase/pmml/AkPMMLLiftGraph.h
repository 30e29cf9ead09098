#ifndef STATBASE_AKPMMLLIFTGRAPH_H
#define STATBASE_AKPMMLLIFTGRAPH_H

#include "statbase/stats/GainsChart.h"
#include "statbase/xml/XMLElement.h"

#include <vector>

namespace AkCommon_820 {

// The ModelLiftGraph of a PMML LiftData element from the rows of a gains chart: one LiftGraph
// holding XCoordinates (the cumulative counts, an "int" Array), YCoordinates (the responses),
// BoundaryValues (the lowest scores) and BoundaryValueMeans (the mean scores), each one Array in
// row order. Without rows the four arrays are empty (n = 0). The caller owns the element.
AkXML_820::XMLElement* ExportModelLiftGraph(const std::vector<ReVero_820::LiftInfo>& rows);

} // namespace AkCommon_820

#endif
