#ifndef STATBASE_AKCONSTDISPLAY_H
#define STATBASE_AKCONSTDISPLAY_H

#include "statbase/core/AkConst.h"

#include <string>

// One diagnostic line naming an enumeration value: the label, " = " and the value's display
// text (or the enumeration's fallback text for a value without one), written after one line
// break to the process-wide display stream.
namespace AkDisplay_820 {

void DisplayC(std::string label, AkConst::AkVariableType value);
void DisplayC(std::string label, AkConst::AkContrastType value);
void DisplayC(std::string label, AkConst::DistType value);
void DisplayC(std::string label, AkConst::LinkType value);
void DisplayC(std::string label, AkConst::AkHessianCompMethod value);
void DisplayC(std::string label, AkConst::AkTestType value);
void DisplayC(std::string label, AkConst::AkPAdjustMethod value);
void DisplayC(std::string label, AkConst::AkEmmScaleType value);
void DisplayC(std::string label, AkConst::AkCategOrder value);
void DisplayC(std::string label, AkConst::AkCategRef value);
void DisplayC(std::string label, AkConst::AkClassMissing value);
void DisplayC(std::string label, AkConst::AkConvType value);
void DisplayC(std::string label, AkConst::AkDependentType value);
void DisplayC(std::string label, AkConst::AkEffectAnalysisType value);
void DisplayC(std::string label, AkConst::AkOffsetType value);
void DisplayC(std::string label, AkConst::AkCovbType value);

} // namespace AkDisplay_820

#endif
