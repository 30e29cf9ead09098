#ifndef PMMLCORE_VORNTRANSLATOR_H
#define PMMLCORE_VORNTRANSLATOR_H

#include "pmmlcore/BaseTranslator.h"

namespace AkVelmoraScore_820 {

class ScoreDictionary;
class ScoreDictVar;

/// The base of the translators of the older vorn-ml model documents (the regression and the
/// discriminant plug-ins): it reads the format's "dictionary" element into a data dictionary
/// and gives category fields their encoders. It has no document entry of its own: each derived
/// translator serves the whole-document entry of its model element.
class VORNTranslator : public BaseTranslator {
public:
    VORNTranslator() = default;
    ~VORNTranslator() override = default;

    /// Reads a "dictionary" element into a new dictionary owned by the caller: one DictVar per
    /// "variable", in document order, under its name, with storage, level, label, value labels
    /// ("categories"), missing values ("missing-values": single values and closed ranges),
    /// statistics ("var-stats") and print format ("format-spec"); string fields get a category
    /// encoder holding their categories in order. Texts are converted to UTF-8 with the
    /// translator's transcoder, which is made for "UTF-8" when there is none yet.
    ///
    /// "var-stats": an attribute that is absent, empty or not a number leaves that statistic
    /// system-missing; it is never a failure. "format-spec": an absent or empty "decimals" or
    /// "width" leaves the field's value (-1, not given); any other text must be a whole decimal
    /// integer (VerifyInt), else message 260151 (the text, "integer").
    ///
    /// A null element throws message 260115 ("dictionary", "vorn-ml"); a dictionary without
    /// any variable throws 260283. Any failure while a named variable is read carries, after
    /// its own message, 260223 ("variable", the name); a failure inside a missing-value
    /// "range" carries 260223 ("range", the name) before that. Nothing built is returned on
    /// failure.
    ScoreDictionary* ParseDictionary(const DOMElement* dictionary);

    /// Gives a categorical or ordinal field a category encoder when it has none (numeric for a
    /// numeric field, else a string encoder with the field's trimming and empty-text options)
    /// and encodes its value labels in order, so that codes follow the declared categories. The
    /// same steps as the PMML translator's. False, changing nothing, for a null field or a
    /// field of another measure level.
    static bool SetupCatEncoder(ScoreDictVar* field);
};

} // namespace AkVelmoraScore_820

#endif
