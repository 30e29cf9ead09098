#include "statbase/pmml/AkXMLCoordinates.h"

#include "statbase/core/AkDisplay.h"

#include "pmml/AkChartDataTexts.h"

namespace AkXML_820 {

namespace dsp = AkDisplay_820;
namespace txt = AkChartDataTexts;

AkXMLCoordinates::~AkXMLCoordinates() = default;

void AkXMLCoordinates::Display() const {
    dsp::DisplayText(1L, txt::kCoordinatesStart);
    if (!fFeature.empty()) dsp::DisplayS(txt::kFeature, fFeature);
    if (!fField.empty()) dsp::DisplayS(txt::kField, fField);
    if (!fStatistic.empty()) dsp::DisplayS(txt::kStatistic, fStatistic);
    switch (fType) {
    case 0:
        dsp::DisplayIV(txt::kValues, fIntValues);
        break;
    case 1:
        dsp::DisplayDV(txt::kValues, fDoubleValues, false);
        break;
    case 2:
        dsp::DisplaySV(txt::kValues, fStringValues);
        break;
    case 3:
        dsp::DisplayText(1L, txt::kError);
        break;
    default:
        break;
    }
    dsp::DisplayText(1L, txt::kCoordinatesEnd);
}

} // namespace AkXML_820
