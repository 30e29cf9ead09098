#ifndef AUTOLINFIT_TESTS_ALMMODELRECORDS_H
#define AUTOLINFIT_TESTS_ALMMODELRECORDS_H

// Candidate model records written compactly for the ranking and model manager tests.

#include "autolinfit/estimation/ALMModelInfo.h"
#include "statbase/matrix/AkBitSet.h"

#include <string>

namespace almtest {

// Flags from a text of '0' and '1', first flag first.
inline ReVero_820::AkBitSet Bits(const std::string& text) {
    ReVero_820::AkBitSet bits(static_cast<int>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i)
        bits.Set(static_cast<int>(i), text[i] == '1');
    return bits;
}

inline std::string Text(const ReVero_820::AkBitSet& bits) {
    std::string text;
    for (int i = 0; i < bits.Size(); ++i)
        text += bits.IsIn(i) ? '1' : '0';
    return text;
}

// A record with the effects and parameter exclusion flags given as texts.
inline AkALM_820::ALMModelInfo Record(double value, const std::string& effects,
                                      const std::string& exclusion, double second = 0.0,
                                      bool ascending = true, int scanStart = 0) {
    AkALM_820::ALMModelInfo r;
    r.SetCriterionValue(value);
    r.SetSecondValue(second);
    r.SetEffects(Bits(effects));
    r.SetExclusionFlags(Bits(exclusion));
    r.SetAscending(ascending);
    r.SetScanStart(scanStart);
    return r;
}

} // namespace almtest

#endif
