#ifndef GENREGEVAL_CATEGORYFILL_H
#define GENREGEVAL_CATEGORYFILL_H

#include <string>

namespace AkVelmoraScore_820 {

class BaseTranslator;
class ScoreDictVar;

/// Makes sure a factor's value text is one of its categories and gives its encoder index: a
/// value of the variable's type made from the text is added to its value labels (labelled with
/// the text; a value already there changes nothing) and, when the variable has an encoder,
/// index becomes the encoder's index of the text (else it is left). False, doing nothing,
/// without a transcoder, for a null variable, a variable declared without category values, or
/// an empty text. Throws 260126 (the variable's name) when the variable has a value-label set
/// that is empty afterwards; a text that is not a value of the variable's type throws its
/// number check.
bool FillCategoryValue(const BaseTranslator& translator, ScoreDictVar* var, const std::string& text, int& index);

} // namespace AkVelmoraScore_820

#endif
