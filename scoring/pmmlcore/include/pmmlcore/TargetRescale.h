#ifndef PMMLCORE_TARGETRESCALE_H
#define PMMLCORE_TARGETRESCALE_H

#include <xercesc/dom/DOMElement.hpp>

#include <limits>
#include <string>

namespace AkVelmoraScore_820 {

class BaseTranslator;

/// What a continuous target's Target element does to the value a model computes: the value is
/// held between "min" and "max" first, then multiplied by "rescaleFactor" and "rescaleConstant"
/// is added, and last it is made a whole number as "castInteger" says (round: to the nearest,
/// halves away from 0; ceiling; floor). A missing value stays missing. Read once when the model
/// is built; Apply is a few arithmetic operations per record.
class TargetRescale {
public:
    enum Cast : int { kCastNone = 0, kCastRound = 1, kCastCeiling = 2, kCastFloor = 3 };

    /// No bounds, factor 1, constant 0, no cast: Apply answers its argument.
    TargetRescale() = default;
    TargetRescale(double factor, double constant, double minimum, double maximum, Cast cast);

    /// Reads the Target of the model element's Targets whose "field" is target (a Target without
    /// "field" serves the model's one target, as a segment's model writes it); without one the
    /// rescale is the identity. A number that cannot be read is refused (260151), a
    /// "castInteger" other than the three texts with 260153.
    void Read(const BaseTranslator& translator, const XERCES_CPP_NAMESPACE::DOMElement* modelElement,
              const std::string& target);

    /// The rescale of a Target's attribute texts (an empty text: the attribute is absent), for
    /// readers that see the texts without the DOM; refused as Read refuses.
    static TargetRescale FromTexts(const std::string& factor, const std::string& constant, const std::string& minimum,
                                   const std::string& maximum, const std::string& cast);
    /// The cast a "castInteger" text names (the empty text: none); false for any other text.
    static bool CastOf(const std::string& text, Cast& cast);

    /// Whether Apply changes nothing (the model may then skip it).
    bool IsIdentity() const { return fIdentity; }
    /// The value the target answers for the model's value x; the system-missing number and NaN
    /// stay as they are.
    double Apply(double x) const;

    double GetFactor() const { return fFactor; }
    double GetConstant() const { return fConstant; }

private:
    double fFactor = 1.0;
    double fConstant = 0.0;
    double fMinimum = -std::numeric_limits<double>::infinity();
    double fMaximum = std::numeric_limits<double>::infinity();
    Cast fCast = kCastNone;
    bool fIdentity = true;
};

} // namespace AkVelmoraScore_820

#endif
