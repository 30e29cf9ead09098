#ifndef DISCRIMEVAL_DISCRIMINANTTRANSLATOR_H
#define DISCRIMEVAL_DISCRIMINANTTRANSLATOR_H

#include "pmmlcore/VORNTranslator.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// Reads a discriminant model of the older vorn-ml documents (root "vorn-ml", "dictionary" and
/// "model"/"discriminant-model") into a DAModel: the dictionary through the base's
/// ParseDictionary, then the function coefficients and constants, the category centroids
/// ("fgc-matrix"), the optional inverse covariance matrices and the priors. Every failure is a
/// VlmException with one numbered message; the partly built model is deleted first.
class DiscriminantTranslator : public VORNTranslator {
public:
    DiscriminantTranslator() = default;
    ~DiscriminantTranslator() override = default;

    /// A new DAModel owned by the caller, or a VlmException: 260114 for a missing "model",
    /// "discriminant-model", "dictionary", "function-coefficients", "fgc-matrix" or
    /// "prior-vector"; 260120 for a missing required attribute; 260151 for a number that is
    /// not one; 260124 for a target or coefficient row that is no variable or predictor;
    /// 260187 for a predictor that is not numeric; 260134 without predictors; 260178 for a
    /// child of the wrong name; 260252 when the functions named are not "number-functions";
    /// 260123 for a centroid row that is none of the target's categories; 260126 without any
    /// category; 260153 for a row, column or category name not found; 260255, 260163 and
    /// 260101 when the model refuses a matrix or the priors.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    using VORNTranslator::ParseFromTree;

    /// The position of the first name that matches the text in the output encoding, -1 for
    /// none: equal texts, or with numeric equal numbers (the texts read as numbers, so "1" and
    /// "1.0" match).
    int IndexOf(const std::vector<std::string>& names, const XMLCh* text, bool numeric) const;
    int IndexOf(const std::vector<std::string>& names, const std::string& text, bool numeric) const;
};

} // namespace AkVelmoraScore_820

#endif
