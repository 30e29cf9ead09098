#include "statbase/pmml/AkXMLCoordinatesGroup.h"

#include "statbase/core/AkDisplay.h"

#include "pmml/AkChartDataTexts.h"

namespace AkXML_820 {

namespace dsp = AkDisplay_820;
namespace txt = AkChartDataTexts;

AkXMLCoordinatesGroup::~AkXMLCoordinatesGroup() = default;

void AkXMLCoordinatesGroup::Display() const {
    dsp::DisplayText(1L, txt::kGroupStart);
    if (!fDescription.empty()) dsp::DisplayS(txt::kGroupDescription, fDescription);
    for (AkXMLCoordinates const& c : fCoordinates) c.Display();
    dsp::DisplayText(1L, txt::kGroupEnd);
}

} // namespace AkXML_820
