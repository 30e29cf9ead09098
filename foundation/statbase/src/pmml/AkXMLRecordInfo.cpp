#include "statbase/pmml/AkXMLRecordInfo.h"

#include "statbase/core/AkDisplay.h"

#include "pmml/AkChartDataTexts.h"

namespace AkXML_820 {

namespace dsp = AkDisplay_820;
namespace txt = AkChartDataTexts;

namespace {

// Integer value lists in the layout the display stream gives real and text lists: the label
// line (or the label and " <none>" when there are no lists), then one sized dump per list
// labelled "vec[i]".
void DisplayIntLists(std::string const& label, std::vector<std::vector<int>> const& lists) {
    if (lists.empty()) {
        dsp::DisplayText(1L, label + txt::kRecordNone);
        return;
    }
    dsp::DisplayText(1L, label);
    std::string itemLabel;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        itemLabel = txt::kRecordVectorPrefix;
        itemLabel += std::to_string(i);
        itemLabel += txt::kRecordVectorSuffix;
        dsp::DisplayIV(itemLabel, lists[i]);
    }
}

} // namespace

AkXMLRecordInfo::~AkXMLRecordInfo() = default;

void AkXMLRecordInfo::Display() const {
    dsp::DisplayText(1L, txt::kRecordInfoStart);
    dsp::DisplayS(txt::kRecordId, fRecordId);
    dsp::DisplayS(txt::kRecordLabel, fRecordLabel);
    switch (fType) {
    case 0:
        DisplayIntLists(txt::kRecordValue, fIntValues);
        break;
    case 1:
        dsp::DisplayDVV(txt::kRecordValue, fDoubleValues, false);
        break;
    case 2:
        dsp::DisplaySVV(txt::kRecordValue, fStringValues);
        break;
    case 3:
        dsp::DisplayText(1L, txt::kError);
        break;
    default:
        break;
    }
    dsp::DisplayText(1L, txt::kRecordInfoEnd);
}

} // namespace AkXML_820
