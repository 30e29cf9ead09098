#ifndef STATBASE_AKCHARTDATATEXTS_H
#define STATBASE_AKCHARTDATATEXTS_H

// The fixed texts of the chart data holders' dumps (private to statbase). The table lives in
// AkChartDataTexts.def.
namespace AkXML_820 {
namespace AkChartDataTexts {

#define AK_TEXT(name, value) constexpr char name[] = value;
#include "pmml/AkChartDataTexts.def"
#undef AK_TEXT

} // namespace AkChartDataTexts
} // namespace AkXML_820

#endif
