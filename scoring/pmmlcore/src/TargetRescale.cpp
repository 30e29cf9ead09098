/*
 * Reads the rescaling of a model's target from its Targets element and applies it to predicted
 * numbers. Read picks the matching Target element and passes its attribute texts to FromTexts,
 * which fills in defaults, resolves the cast through CastOf and builds the object. Apply then
 * clamps, scales, shifts and finally rounds a number. Read must come before Apply for a document's
 * settings to take effect, and it replaces whatever the object held.
 */
#include "pmmlcore/TargetRescale.h"

#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/VlmMessageIds.h"

#include <algorithm>
#include <cmath>

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = PMMLModelTags;
using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;

constexpr const char* kRescaleFactor = "rescaleFactor";
constexpr const char* kRescaleConstant = "rescaleConstant";
constexpr const char* kMinimum = "min";
constexpr const char* kMaximum = "max";
constexpr const char* kCastInteger = "castInteger";

struct CastText {
    const char* text;
    TargetRescale::Cast cast;
};

// Names are matched exactly, including case. A new cast needs an entry here and a case in Apply,
// whose default branch leaves the number unrounded.
const CastText kCasts[] = {
    {"round", TargetRescale::kCastRound},
    {"ceiling", TargetRescale::kCastCeiling},
    {"floor", TargetRescale::kCastFloor},
};

} // namespace

// fIdentity lets Apply return early. It holds only for factor 1, constant 0, no cast and bounds
// that are infinite on their proper sides, so a new setting that changes the result must be added
// to this test.
TargetRescale::TargetRescale(double factor, double constant, double minimum, double maximum, Cast cast)
    : fFactor(factor), fConstant(constant), fMinimum(minimum), fMaximum(maximum), fCast(cast),
      fIdentity(factor == 1.0 && constant == 0.0 && std::isinf(minimum) && minimum < 0 && std::isinf(maximum) &&
                maximum > 0 && cast == kCastNone) {}

// An empty text is valid and means no cast. An unknown one returns false with cast set to
// kCastNone.
bool TargetRescale::CastOf(const std::string& text, Cast& cast) {
    cast = kCastNone;
    if (text.empty()) return true;
    const auto known =
        std::find_if(std::begin(kCasts), std::end(kCasts), [&text](const CastText& c) { return text == c.text; });
    if (known == std::end(kCasts)) return false;
    cast = known->cast;
    return true;
}

void TargetRescale::Read(const BaseTranslator& translator, const DOMElement* modelElement, const std::string& target) {
    *this = TargetRescale();
    auto* model = const_cast<DOMElement*>(modelElement);
    DOMElement* targets = model != nullptr ? BaseTranslator::GetChildByTag(model, Tags::XML_ELE_TARGETS) : nullptr;
    if (targets == nullptr) return;
    const DOMElement* chosen = nullptr;
    for (DOMElement* child = BaseTranslator::GetFirstChildElt(targets); child != nullptr;
         child = BaseTranslator::GetNextSiblingElt(child)) {
        if (!BaseTranslator::IsEqual(child->getTagName(), Tags::XML_ELE_TARGET)) continue;
        const std::string field = translator.ToString(BaseTranslator::GetAttribute(child, Tags::XML_ATT_FIELD));
        // An element naming the target wins and ends the search; the first one without a field
        // serves as fallback. For target "y" and fields "", "y", the first is chosen and then
        // replaced by the second.
        if (field == target || (field.empty() && chosen == nullptr)) {
            chosen = child;
            if (field == target) break;
        }
    }
    if (chosen == nullptr) return;
    const auto text = [&](const char* attribute) {
        return translator.ToString(BaseTranslator::GetAttribute(chosen, attribute));
    };
    *this = FromTexts(text(kRescaleFactor), text(kRescaleConstant), text(kMinimum), text(kMaximum), text(kCastInteger));
}

TargetRescale TargetRescale::FromTexts(const std::string& factor, const std::string& constant,
                                       const std::string& minimum, const std::string& maximum,
                                       const std::string& cast) {
    // Numbers that cannot be read are refused (260151), as everywhere in a document.
    const auto number = [](const std::string& text, double absent) {
        // An absent attribute takes the value that has no effect: factor 1, constant 0, or an
        // infinite bound.
        return text.empty() ? absent : BaseTranslator::VerifyDouble(text);
    };
    Cast castKind = kCastNone;
    if (!CastOf(cast, castKind)) {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, cast, std::string(kCastInteger),
                     std::string(Tags::XML_ELE_TARGET));
    }
    return TargetRescale(number(factor, 1.0), number(constant, 0.0),
                         number(minimum, -std::numeric_limits<double>::infinity()),
                         number(maximum, std::numeric_limits<double>::infinity()), castKind);
}

double TargetRescale::Apply(double x) const {
    // The system-missing number is returned as it is, because scaling could turn it into an
    // ordinary number.
    if (fIdentity || std::isnan(x) || NumericValue::IsSystemMissingValue(x)) return x;
    // The bounds limit x before scaling, so the result itself may lie outside them. With bounds 0
    // and 10, factor 0.25 and constant 1, x = 12 becomes 10 * 0.25 + 1 = 3.5; round and ceiling
    // then give 4, floor gives 3.
    double y = std::min(std::max(x, fMinimum), fMaximum) * fFactor + fConstant;
    switch (fCast) {
    case kCastRound: y = std::round(y); break;
    case kCastCeiling: y = std::ceil(y); break;
    case kCastFloor: y = std::floor(y); break;
    default: break;
    }
    return y;
}

} // namespace AkVelmoraScore_820
