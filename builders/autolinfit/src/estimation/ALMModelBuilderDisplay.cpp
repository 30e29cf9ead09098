// Diagnostic lines of the model builder for a developer following a selection.

#include "autolinfit/component/ALMComponentDisplay.h"
#include "autolinfit/estimation/ALMBuilderUtils.h"
#include "autolinfit/estimation/ALMModelBuilder.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/xml/AkXMLFormat.h"

#include <cstddef>
#include <string>
#include <vector>

namespace AkALM_820 {

namespace {

// A label followed by the number (15 significant digits) or "SYSMIS".
void LabelledNumber(const char* label, double value) {
    // The missing test comes before the formatting, so the marker for a missing value is printed
    // as a word and not as an ordinary number.
    AkDisplay_820::DisplayText(1L, std::string(label) +
                                       (AkCommon_820::AkMV::IsMissing(value) ? "SYSMIS" : AkXML_820::ReplaceSep(value)));
}

} // namespace

// The heading is printed before the index is checked, so an effect outside the list gives a
// heading with no variables under it.
void ALMModelBuilder::DisplayOneEffVars(int effect) const {
    AkDisplay_820::DisplayText(1L, " effect includes: ");
    // The searches answer -1 when they find no effect; cast to size_t that would become a huge
    // subscript, so it has to stop here.
    if (effect < 0 || effect >= static_cast<int>(fvvEffectVars.size()))
        return;
    for (int variable : fvvEffectVars[static_cast<std::size_t>(effect)])
        AkDisplay_820::DisplayText(1L, " Variable : " + GetOneEffectName(variable));
}

void ALMModelBuilder::DisplayOneEffSelected(int effect, bool enter, double value, double second,
                                            ALMConst_820::ValueStatus status) const {
    AkDisplay_820::DisplayText(1L, enter ? " Effect selected to enter includes:  "
                                         : " Effect selected to remove includes:  ");
    DisplayOneEffVars(effect);
    // Under the F criterion the value is the significance and second is the F statistic, and
    // status is not consulted. The other criteria have one number, and its status decides whether
    // a word replaces it.
    if (fCriterion == ALMConst_820::kFStats) {
        LabelledNumber(" F value of the effect is ", second);
        LabelledNumber(" Probability of the effect is ", value);
        return;
    }
    switch (status) {
    case ALMConst_820::kNegInfinity: AkDisplay_820::DisplayText(1L, " value is -INFINITY  "); break;
    case ALMConst_820::kSysmis: AkDisplay_820::DisplayText(1L, " value is SYSMIS  "); break;
    case ALMConst_820::kPosInfinity: AkDisplay_820::DisplayText(1L, " value is +INFINITY  "); break;
    default: LabelledNumber(" value is ", value); break;
    }
}

void ALMModelBuilder::DisplayModelEffsAndBeta() const {
    // Stands in for the coefficients while fvvBeta is empty, so that element 0 is not read from an
    // empty list.
    static const std::vector<double> kNone;
    ALMBuilderUtils::DisplayEffectsAndBeta(fIntercept, fSelectedEffects, fvvBeta.empty() ? kNone : fvvBeta[0]);
}

void ALMModelBuilder::DisplayNParamsInCurrentModel() const {
    AkDisplay_820::DisplayI(" Number of effects in model is ", fSelectedEffects.InSet());
    // The intercept counts as a parameter here. With fIntercept 1 and selected effects of 2 and 3
    // parameters the line shows 6.
    int parameters = fIntercept;
    for (int e = 0; e < fNEffects && e < static_cast<int>(fvEffParamCount.size()); ++e) {
        if (fSelectedEffects.IsIn(e))
            parameters += fvEffParamCount[static_cast<std::size_t>(e)];
    }
    AkDisplay_820::DisplayI(" Number of params in model is ", parameters);
}

void ALMModelBuilder::DisplayUnusualEnd() const {
    ALMComponentDisplay_820::DisplayStatus(" Selection ended before its rules stopped it; status", fStatus);
}

} // namespace AkALM_820
