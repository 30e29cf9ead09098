#include "statbase/pmml/AkVariateData.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include "pmml/AkChartDataTexts.h"

namespace AkXML_820 {

namespace dsp = AkDisplay_820;
namespace txt = AkChartDataTexts;
using AkCommon_820::AkMV;

AkVariateData::~AkVariateData() = default;

void AkVariateData::Display() const {
    dsp::DisplayText(1L, txt::kVariateStart);
    dsp::DisplayS(txt::kVariateDescription, fDescription);

    if (!fCounts.empty()) {
        dsp::DisplayText(1L, txt::kCountsLine);
        // The cardinality is not part of the dump.
        for (AkXMLCounts const& c : fCounts) {
            if (!AkMV::IsMissing(c.fTotalFreq)) dsp::DisplayD(txt::kTotalFreq, c.fTotalFreq);
            if (!AkMV::IsMissing(c.fMissingFreq)) dsp::DisplayD(txt::kMissingFreq, c.fMissingFreq);
            if (!AkMV::IsMissing(c.fInvalidFreq)) dsp::DisplayD(txt::kInvalidFreq, c.fInvalidFreq);
        }
    }

    dsp::DisplayText(1L, txt::kStatisticsLine);
    dsp::DisplaySV(txt::kStatNames, fStatNames);
    if (fStatIsText) {
        dsp::DisplaySV(txt::kStatValues, fStatTexts);
    } else {
        dsp::DisplayDV(txt::kStatValues, fStatValues, false);
    }

    dsp::DisplayText(1L, txt::kCoordinatesLine);
    for (AkXMLCoordinates const& c : fCoordinates) c.Display();
    for (AkXMLCoordinatesGroup const& g : fCoordinatesGroups) g.Display();

    if (!fRecordInfos.empty()) {
        dsp::DisplayText(1L, txt::kRecordInfoLine);
        for (AkXMLRecordInfo const& r : fRecordInfos) r.Display();
    }

    dsp::DisplayText(1L, txt::kVariateEnd);
}

} // namespace AkXML_820
